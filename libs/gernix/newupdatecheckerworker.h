#ifndef NEWUPDATECHECKERWORKER_H
#define NEWUPDATECHECKERWORKER_H

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Performs the update check's HTTP traffic in the request thread. The reply
// body is read here, limited in size, and the reply released here, so no
// network object ever crosses into the checker's thread.
class NewUpdateCheckerWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // A finished request (error NoError; body empty when the request failed
    // or the reply was too large), or an error notice (body empty, error set)
    // that comes before the finished request.
    void resultReady(QByteArray body, QUrl url, QNetworkReply::NetworkError error);

public slots:
    void doWork(QNetworkRequest request, QByteArray block);
    void doGet(QNetworkRequest request);

private slots:
    void replyFinished(QNetworkReply* reply);
    void replyError(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager* manager();

    QNetworkAccessManager* mManager = nullptr;
};

#endif // NEWUPDATECHECKERWORKER_H
