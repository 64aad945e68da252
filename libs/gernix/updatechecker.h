#ifndef UPDATECHECKER_H
#define UPDATECHECKER_H

#include "gernix_global.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

// The earlier update check: fetches "versioninfo/<product>.info" from the
// update server, reads "<product>:<version>" from it and reports by message
// box or, in quiet mode, by signal. It serves one query and then deletes
// itself. Nothing is fetched while no update server is configured.
class GERNIX_EXPORT UpdateChecker : public QObject
{
    Q_OBJECT

public:
    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    void queryForUpdates(QString productName, QString version, bool quiet);

signals:
    void newVersion(QString newVersion);

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    QNetworkAccessManager mManager;
    QString mProductName;
    QString mBoxTitle;
    QString mVersion;
    bool mQuiet = false;
};

#endif // UPDATECHECKER_H
