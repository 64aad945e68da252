/*
 * Asks a server for a product's current version and compares it with the local one.
 * checkForUpdates stores product, version and mode, posts a nested binary frame through a worker
 * thread and then starts the usage report. The answer returns through handlePostResult, is
 * unpacked by readData and ends in checkNewerVersion, which shows a message box or emits
 * versionAvailable, depending on mInteractive. Data from the TCP socket enters at readData too.
 * Network errors are passed on as a signal in both modes.
 */
#include "newupdatechecker.h"

#include "newupdatecheckerworker.h"
#include "updatecheckserver.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QSslSocket>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString VersionCheckPath = QStringLiteral("versioninfo/versionstest.php");
const QString UsageReportPath = QStringLiteral("versioninfo/x86access.php");

QNetworkRequest formRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

// Reads the version reply: 12 bytes of frame header, the reply code, and a
// payload of status and data block; the data block holds the map of product
// codes to version numbers when the code has bit 0x2000 set. Returns false
// for anything that does not read completely.
bool parseVersionReply(const QByteArray& bytes, qint16* code, qint8* status,
                       QMap<QString, QString>* map)
{
    // In the frame that sendList writes, the same 12 bytes are the 8-byte size and the 4-byte
    // length that QDataStream puts before a QByteArray.
    if (bytes.size() < 12)
        return false;
    QDataStream frame(bytes.mid(12));
    // The stream version fixes how strings and containers are encoded, so it has to match the
    // writer's in every layer.
    frame.setVersion(QDataStream::Qt_5_1);
    QByteArray payload;
    frame >> *code >> payload;
    if (frame.status() != QDataStream::Ok)
        return false;

    QDataStream payloadStream(payload);
    payloadStream.setVersion(QDataStream::Qt_5_1);
    QByteArray dataBlock;
    payloadStream >> *status >> dataBlock;
    if (payloadStream.status() != QDataStream::Ok)
        return false;

    map->clear();
    // Without this bit the map stays empty and the reply still counts as read.
    if (*code & 0x2000) {
        QDataStream dataStream(dataBlock);
        dataStream.setVersion(QDataStream::Qt_5_1);
        dataStream >> *map;
        if (dataStream.status() != QDataStream::Ok)
            return false;
    }
    return true;
}

} // namespace

newUpdateChecker::newUpdateChecker(QObject* parent)
    : QObject(parent)
{
    // Arguments of signals queued between threads are copied through the meta-type system, which
    // needs these types registered.
    qRegisterMetaType<QNetworkRequest>("QNetworkRequest");
    qRegisterMetaType<QNetworkReply*>("QNetworkReply*");
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");

    qDebug() << "SSL support:" << (QSslSocket::supportsSsl() ? "true" : "false")
             << QSslSocket::sslLibraryBuildVersionString()
             << QSslSocket::sslLibraryVersionString();

    connect(&mSocket, &TcpSocketClient::receivedData, this, &newUpdateChecker::readData);
    mSocket.setSocketOption(QAbstractSocket::KeepAliveOption, 0);
}

newUpdateChecker::~newUpdateChecker()
{
    // Destroying a running QThread aborts the program, so its event loop is ended and the thread
    // waited for first.
    mRequestThread.quit();
    mRequestThread.wait();
}

void newUpdateChecker::checkForUpdates(QString productId, QString version, qint8 reportFlag,
                                       bool interactive)
{
    mProductId = productId;
    mVersion = version;
    mInteractive = interactive;
    // Must come before isx86, which emits post but relies on sendList to have created the worker,
    // its connection and the running thread.
    sendList(QStringList{productId}, VersionRequestCode);
    isx86(reportFlag);
}

void newUpdateChecker::ensureWorker()
{
    if (mWorker)
        return;
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    mWorker = new NewUpdateCheckerWorker;
    mWorker->moveToThread(&mRequestThread);
    connect(&mRequestThread, &QThread::finished, mWorker, &QObject::deleteLater);
    // The worker belongs to the other thread, so the call is queued and doWork runs there.
    // qOverload selects the signal by its argument types.
    connect(this, qOverload<QNetworkRequest, QByteArray>(&newUpdateChecker::post), mWorker,
            &NewUpdateCheckerWorker::doWork, Qt::UniqueConnection);
    connect(mWorker, &NewUpdateCheckerWorker::resultReady, this,
            &newUpdateChecker::handlePostResult);
}

void newUpdateChecker::sendList(const QStringList& strings, quint16 requestCode)
{
    // The message is built from the inside out: count and strings, then code and block, then size
    // and block. For the single string "AB" the inner block takes 4 + 4 + 4 = 12 bytes, the middle
    // one 2 + 4 + 12 = 18 and the frame 8 + 4 + 18 = 30.
    QByteArray inner;
    {
        QDataStream out(&inner, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_1);
        out << qint32(strings.size());
        for (const QString& s : strings)
            out << s;
    }
    QByteArray middle;
    {
        QDataStream out(&middle, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_1);
        out << qint16(requestCode) << inner;
    }
    QByteArray frame;
    {
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_5_1);
        // The size is not known yet; the zero holds its place until it is overwritten at position
        // 0.
        out << qint64(0) << middle;
        buffer.seek(0);
        // The size field does not count itself: a frame of 30 bytes stores 22.
        out << qint64(frame.size() - qint64(sizeof(qint64)));
    }

    const QUrl url = UpdateServer::endpoint(VersionCheckPath);
    if (url.isEmpty()) {
        qDebug() << "Update check: no update server configured, nothing sent";
        return;
    }
    // The Base64 text goes into the form body as it is, without percent-encoding.
    const QByteArray body = QByteArrayLiteral("productid=") + frame.toBase64();

    // The connection has to exist before post is emitted, or the request reaches nobody. Starting
    // a thread that already runs does nothing.
    ensureWorker();
    mRequestThread.start();
    emit post(formRequest(url), body);
}

void newUpdateChecker::isx86(qint8 reportFlag)
{
    // The usage report exists for 32-bit Windows only; elsewhere it is never sent.
#ifdef Q_OS_WIN
    BOOL wow64 = FALSE;
    // The flag is true for a 32-bit process on 64-bit Windows, which sends no report.
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
        return;
    const QUrl url = UpdateServer::endpoint(UsageReportPath);
    if (url.isEmpty())
        return;
    const QByteArray body = QStringLiteral("productid=%1,%2,%3")
                                .arg(mProductId, mVersion)
                                .arg(int(reportFlag))
                                .toLatin1();
    emit post(formRequest(url), body);
#else
    Q_UNUSED(reportFlag)
#endif
}

void newUpdateChecker::connectToServer()
{
    if (mHost.isEmpty())
        return;
    // QHostAddress parses numeric addresses and resolves no names, so mHost has to hold an IP
    // address.
    mSocket.connectToHost(QHostAddress(mHost), mPort, QIODevice::ReadWrite);
}

void newUpdateChecker::handlePostResult(QByteArray body, QUrl url,
                                        QNetworkReply::NetworkError error)
{
    if (error != QNetworkReply::NoError) {
        emit networkReplyError(error);
        return;
    }
    evaluateBody(body, url);
}

void newUpdateChecker::replyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    const QByteArray body = UpdateServer::takeBody(reply);
    const QUrl url = reply->url();
    // Body and URL are taken out first. Deletion waits for the event loop, as the reply may still
    // be emitting the signal that led here.
    reply->deleteLater();
    evaluateBody(body, url);
}

void newUpdateChecker::evaluateBody(const QByteArray& body, const QUrl& url)
{
    // An empty body counts as a failed connection, which is shown only in interactive mode.
    if (!body.isEmpty())
        readData(body);
    else if (mInteractive)
        noConnection(url);
}

void newUpdateChecker::replyError(QNetworkReply::NetworkError error)
{
    emit networkReplyError(error);
}

void newUpdateChecker::readData(QByteArray receivedData)
{
    qint16 code = 0;
    qint8 status = 0;
    QMap<QString, QString> map;
    if (!parseVersionReply(receivedData, &code, &status, &map)) {
        qDebug() << "Update check: unreadable reply ignored," << receivedData.size() << "bytes";
        return;
    }
    // The code was read as a signed 16-bit value; the cast gives the constant the same form, so
    // both match even with the top bit set.
    if (status == 1 && code == qint16(VersionRequestCode))
        checkNewerVersion(map);
}

void newUpdateChecker::checkNewerVersion(QMap<QString, QString> versionList)
{
    // The suffix stays in the member, so versionAvailable reports the extended code;
    // checkForUpdates stores the plain one again.
    mProductId += QStringLiteral("-10");

    // A two-part version such as 3.1 is compared as 3.1.0.
    if (mVersion.left(5).remove(QLatin1Char('.')).size() <= 2)
        mVersion += QStringLiteral(".0");
    const QStringList localParts = mVersion.split(QLatin1Char('.'));

    // A product the server does not list, or a value that is not a number,
    // carries no information.
    const auto it = versionList.constFind(mProductId);
    if (it == versionList.constEnd()) {
        qDebug() << "Update check: no version listed for" << mProductId;
        return;
    }
    bool ok = false;
    const uint n = it.value().toUInt(&ok, 10);
    if (!ok) {
        qDebug() << "Update check: invalid version number" << it.value();
        return;
    }
    // The number packs three parts in decimal: 3001002 gives 3, 3001 % 1000 = 1 and 2, so "3.1.2".
    // The last two parts range from 0 to 999.
    const QString serverVersion =
        QStringLiteral("%1.%2.%3").arg(n / 1000000).arg((n / 1000) % 1000).arg(n % 1000);
    const QStringList serverParts = serverVersion.split(QLatin1Char('.'));
    if (localParts.size() < 3 || serverParts.size() < 3)
        return;

    bool newer = false;
    // The first differing part decides: 3.2.0 beats 3.1.9 at index 1, and the 0 is not compared
    // with the 9. Parts compare as numbers, so 10 ranks above 9; equal versions leave newer false.
    for (int i = 0; i < 3; ++i) {
        const uint server = serverParts.at(i).toUInt();
        const uint local = localParts.at(i).toUInt();
        if (server != local) {
            newer = server > local;
            break;
        }
    }

    if (mInteractive) {
        QMessageBox box;
        box.setText(tr("Query for update successful."));
        if (newer) {
            box.setInformativeText(tr("New version ") + serverVersion + tr(" is available."));
            box.setIcon(QMessageBox::Information);
        } else {
            box.setInformativeText(tr("No new version available. Version ") + mVersion
                                   + tr(" is current version."));
            box.setIcon(QMessageBox::Warning);
        }
        // Blocks here in a nested event loop until the user closes the box.
        box.exec();
    } else {
        // Also emitted when nothing newer exists, so receivers must look at the flag.
        emit versionAvailable(serverVersion, mProductId, newer);
    }
}

void newUpdateChecker::noConnection(QUrl url)
{
    QMessageBox box;
    box.setText(tr("Query for update has failed."));
    box.setInformativeText(tr("No connection to ") + url.toString());
    box.setIcon(QMessageBox::Warning);
    box.exec();
}
