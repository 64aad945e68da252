#ifndef NEWUPDATECHECKER_H
#define NEWUPDATECHECKER_H

#include "gernix_global.h"
#include "tcpsocketclient.h"

#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QUrl>

class NewUpdateCheckerWorker;

// Asks the publisher's update server whether a newer version of the product
// exists. The request is an HTTPS POST of a framed, Base64-encoded
// QDataStream block; the network traffic runs in a thread of its own. No
// request is sent while no update server is configured (see
// UpdateServer::baseUrl). Non-interactive checks report through
// versionAvailable; interactive ones show their own message boxes.
class GERNIX_EXPORT newUpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Request code of the version query.
    static constexpr quint16 VersionRequestCode = 8202;

    explicit newUpdateChecker(QObject* parent = nullptr);
    ~newUpdateChecker() override;

    void checkForUpdates(QString productId, QString version, qint8 reportFlag, bool interactive);
    void sendList(const QStringList& strings, quint16 requestCode);
    void isx86(qint8 reportFlag);
    void connectToServer();

signals:
    void versionAvailable(QString, QString, bool);
    void networkReplyError(QNetworkReply::NetworkError);
    void post(QNetworkRequest request, QByteArray data);
    void post(QNetworkRequest request);

public slots:
    // Evaluates a finished reply that lives in this object's thread.
    void replyFinished(QNetworkReply* reply);
    void replyError(QNetworkReply::NetworkError error);

private slots:
    void readData(QByteArray receivedData);
    void checkNewerVersion(QMap<QString, QString> versionList);
    void noConnection(QUrl url);
    void handlePostResult(QByteArray body, QUrl url, QNetworkReply::NetworkError error);

private:
    void evaluateBody(const QByteArray& body, const QUrl& url);
    void ensureWorker();

    QThread mRequestThread;
    TcpSocketClient mSocket;
    quint16 mPort = 0;
    QString mHost;
    QString mVersion;
    QString mProductId;
    bool mInteractive = false;
    NewUpdateCheckerWorker* mWorker = nullptr; // lives in mRequestThread
};

#endif // NEWUPDATECHECKER_H
