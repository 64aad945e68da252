/*
 * Asks the update server for a product's version text and compares it with the version passed in.
 * queryForUpdates keeps its arguments in members because the answer arrives later, through the
 * event loop, in replyFinished. Both the path without a server and the one with a reply end in
 * deleteLater(), so the object must be created with new and not be used after its query.
 */
#include "updatechecker.h"

#include "updatecheckserver.h"

#include <QDebug>
#include <QMessageBox>
#include <QNetworkReply>
#include <QRegExp>

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
{
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::queryForUpdates(QString productName, QString version, bool quiet)
{
    mProductName = productName;
    mVersion = version;
    mQuiet = quiet;
    // A version of three characters such as "1.2" becomes "1.2.0", the three-part form.
    if (mVersion.size() == 3)
        mVersion += QStringLiteral(".0");
    mBoxTitle = tr("Update Check");

    // The product name becomes one path segment, never a path of its own.
    const QString file = QStringLiteral("versioninfo/")
                         + QString::fromLatin1(QUrl::toPercentEncoding(productName))
                         + QStringLiteral(".info");
    const QUrl url = UpdateServer::endpoint(file);
    if (url.isEmpty()) {
        qDebug() << "Update check: no update server configured, nothing sent";
        deleteLater();
        return;
    }
    // The unique connection keeps a repeated call from having replyFinished run twice for one
    // reply.
    connect(&mManager, &QNetworkAccessManager::finished, this, &UpdateChecker::replyFinished,
            Qt::UniqueConnection);
    QNetworkReply* reply = mManager.get(QNetworkRequest(url));
    // An oversized transfer is aborted, which finishes the reply with an error and so ends in the
    // failure branch of replyFinished.
    UpdateServer::limitReplySize(reply);
}

void UpdateChecker::replyFinished(QNetworkReply* reply)
{
    QMessageBox box;
    if (reply->error() != QNetworkReply::NoError) {
        box.setText(tr("Query for update has failed."));
        box.setInformativeText(tr("No connection to ") + reply->url().toString());
        box.setIcon(QMessageBox::Warning);
    } else {
        QByteArray body = UpdateServer::takeBody(reply);
        const int nul = body.indexOf('\0');
        if (nul >= 0)
            body.truncate(nul);
        const QString text = QString::fromLatin1(body);

        // "Foo:1.2.0" gives the name "Foo" and the version "1.2.0". Text without a colon leaves
        // both empty, and the name test below then reports invalid data for any non-empty product
        // name.
        QRegExp rx(QStringLiteral("(.*):([0-9]*\\.*[0-9]*\\.*[*-9]*)"));
        QString name;
        QString serverVersion;
        if (rx.indexIn(text) >= 0) {
            name = rx.cap(1);
            serverVersion = rx.cap(2);
        }

        if (name != mProductName) {
            box.setText(tr("Query for update has failed."));
            box.setInformativeText(tr("Invalid data received from update server:"));
            box.setIcon(QMessageBox::Warning);
        } else if (mVersion.compare(serverVersion, Qt::CaseInsensitive) < 0) {
            box.setText(tr("Query for update successful."));
            box.setInformativeText(tr("New version ") + serverVersion + tr(" is available."));
            box.setIcon(QMessageBox::Information);
            // The signal carries the whole sentence, not the bare version number. In quiet mode it
            // is the only report: failures and "no new version" pass silently.
            if (mQuiet)
                emit newVersion(box.informativeText());
        } else {
            box.setText(tr("Query for update successful."));
            box.setInformativeText(tr("No new version available. Version ") + serverVersion
                                   + tr(" is current version."));
            box.setIcon(QMessageBox::Warning);
        }
    }
    box.setWindowTitle(mBoxTitle);
    if (!mQuiet)
        box.exec();

    // The manager is still emitting finished() for this reply and is itself a member of this
    // object, so neither may be deleted directly here.
    reply->deleteLater();
    deleteLater();
}
