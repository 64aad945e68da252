// Update checks against a loopback HTTP server: the version request's exact
// bytes, the evaluation of version replies, the legacy text query, and that
// nothing is sent while no update server is configured.

#include "newupdatechecker.h"
#include "updatechecker.h"
#include "updatecheckserver.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// One-request-per-connection HTTP server on 127.0.0.1 that answers every
// request with a fixed status and body and keeps the raw requests.
class LoopbackHttpServer : public QTcpServer
{
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };

    // Read when the reply is built, so a test sets it before the request arrives. It holds code
    // and reason phrase, as in "404 Not Found".
    QByteArray status = "200 OK";
    QByteArray replyBody;
    QList<Request> requests;
    // Counts accepted connections even if no complete request follows, so 0 is a stronger
    // statement than an empty request list.
    int connections = 0;

    // The server lives in the test's own thread and is driven by signals, so a test has to keep
    // the event loop running (QTRY_..., qWait) for it to accept and answer.
    LoopbackHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                // A request may arrive in several pieces, so each socket gets a buffer that
                // outlives a single readyRead. It is freed when the socket is destroyed, which the
                // deleteLater on disconnect brings about.
                auto* buffer = new QByteArray;
                connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket, buffer] { onData(socket, buffer); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so parallel test runs do not collide; baseUrl()
        // reports the port picked.
        listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

private:
    // Called for each piece of data. It returns without an answer until the header and the whole
    // announced body are in the buffer, and starts parsing from the beginning on each call.
    void onData(QTcpSocket* socket, QByteArray* buffer)
    {
        buffer->append(socket->readAll());
        const int headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return at the end of each line; the
        // trimmed() calls below remove it.
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        // Stays 0 for a request without Content-Length, which then counts as complete at the end
        // of its header.
        int length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "content-type")
                request.contentType = value;
        }
        // The 4 is the blank-line separator. With the header ending at 150 and a body of 50 bytes,
        // the request is complete at 204 bytes.
        if (buffer->size() < headerEnd + 4 + length)
            return;
        request.body = buffer->mid(headerEnd + 4, length);
        // Recorded before the reply is written, so a test that has seen the client's result also
        // finds the request here.
        requests.append(request);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\n"
                      "Connection: close\r\nContent-Length: "
                      + QByteArray::number(replyBody.size()) + "\r\n\r\n" + replyBody);
        // Closes after the pending reply bytes have been written; an abort here could cut the
        // reply short.
        socket->disconnectFromHost();
    }
};

// Closes the next modal message box and keeps what it showed.
struct BoxCatcher {
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Tells a box with empty texts from no box at all.
    bool seen = false;

    // Call this before the code that opens the box. A modal box blocks its caller in a nested
    // event loop, and the timer still fires there, looking for the box every 10 ms.
    void arm()
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            // The result is null both when no modal widget is open and when it is not a message
            // box; the next tick then tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            informative = box->informativeText();
            icon = box->icon();
            seen = true;
            box->done(0);
            timer->stop();
            // The timer is still emitting the signal that runs this lambda, so it must not be
            // deleted directly.
            timer->deleteLater();
        });
        timer->start();
    }
};

// Builds the outer framing: a 64-bit size, a 32-bit size, then the code and the length-prefixed
// payload. The first size counts the second one too. For a payload of 12 bytes, middle has 2 + 4 +
// 12 = 18 bytes, the sizes are 22 and 18, and the frame has 30 bytes.
QByteArray frame(qint16 code, const QByteArray& payload)
{
    QByteArray middle;
    QDataStream m(&middle, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding the same whatever Qt version the test is built
    // with.
    m.setVersion(QDataStream::Qt_5_1);
    m << code << payload;
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setVersion(QDataStream::Qt_5_1);
    o << qint64(middle.size() + 4) << quint32(middle.size());
    // Together with the 32-bit size just written, these raw bytes have the layout of a streamed
    // QByteArray.
    out.append(middle);
    return out;
}

// Nests the map three deep: streamed into a byte array, put behind the status byte as a
// length-prefixed field, and wrapped by frame(). The map goes from product key to version number,
// both as text.
QByteArray versionReply(qint16 code, qint8 status, const QMap<QString, QString>& map)
{
    QByteArray data;
    QDataStream d(&data, QIODevice::WriteOnly);
    d.setVersion(QDataStream::Qt_5_1);
    d << map;
    QByteArray payload;
    QDataStream p(&payload, QIODevice::WriteOnly);
    p.setVersion(QDataStream::Qt_5_1);
    p << status << data;
    return frame(code, payload);
}

// Packs a version into one decimal number as text: 3.12.0 becomes "3012000". Minor and patch must
// stay below 1000, or they would run into the part before them.
QString number(int major, int minor, int patch)
{
    return QString::number(major * 1000000 + minor * 1000 + patch);
}

// A default-constructed QSettings finds its store by the organization and application names, so
// initTestCase() has to run first. The value persists until cleanup() removes it.
void setServer(const QString& url)
{
    QSettings().setValue(UpdateServer::BaseUrlKey, url);
}

} // namespace

// Tests the checkers in two ways: replies are handed straight to a checker's slot by name, which
// needs no network, or travel through a LoopbackHttpServer. Tables in the _data functions supply
// the rows for the function of the same name.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void baseUrlSetting_data();
    void baseUrlSetting();

    void replyEvaluation_data();
    void replyEvaluation();
    void interactiveBoxes_data();
    void interactiveBoxes();

    void requestBytesAndEndToEnd();
    void htmlErrorPageIsNoInformation();
    void oversizedReplyIsNoInformation();
    void nothingSentWithoutServer();

    void legacyQuery_data();
    void legacyQuery();
};

void TestUpdateCheck::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_updatecheck"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Runs after every test function and every data row, also after a failure. The tests that expect
// no configured server depend on it.
void TestUpdateCheck::cleanup()
{
    QSettings().remove(UpdateServer::BaseUrlKey);
}

// An empty expectation means that the setting is refused and the base URL is empty. Plain http
// passes for the loopback address but not for another host.
void TestUpdateCheck::baseUrlSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("https, slash added") << "https://updates.example.com/base"
                                        << "https://updates.example.com/base/";
    QTest::newRow("plain http to the internet") << "http://updates.example.com/" << QString();
    QTest::newRow("plain http to loopback") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/";
    QTest::newRow("other scheme") << "ftp://updates.example.com/" << QString();
    QTest::newRow("not a URL") << "https://" << QString();
}

void TestUpdateCheck::baseUrlSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    setServer(setting);
    QCOMPARE(UpdateServer::baseUrl().toString(), expected);
    // The slash that baseUrl() guarantees at the end is what lets the expected endpoint be a plain
    // concatenation.
    if (!expected.isEmpty())
        QCOMPARE(UpdateServer::endpoint("versioninfo/x.php").toString(),
                 expected + "versioninfo/x.php");
}

// The columns serverVersion and newer are read only for rows with signalled set; the other rows
// carry fillers.
void TestUpdateCheck::replyEvaluation_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<QString>("serverVersion");
    QTest::addColumn<bool>("newer");

    const QString code = QStringLiteral("AB-10");
    QTest::newRow("same version") << "3.11.1" << versionReply(8202, 1, {{code, number(3, 11, 1)}})
                                  << true << "3.11.1" << false;
    QTest::newRow("newer") << "3.11.1" << versionReply(8202, 1, {{code, number(3, 12, 0)}})
                           << true << "3.12.0" << true;
    // 3000000 - 1 is 2999999, which splits into 2.999.999. An older server version is still
    // signalled, with newer false.
    QTest::newRow("older") << "3.11.1" << versionReply(8202, 1, {{code, QString::number(3000000 - 1)}})
                           << true << "2.999.999" << false;
    // A version of "3.1" counts as 3.1.0, that is 3001000: equal to this reply, and lower than the
    // 3001005 of the next row.
    QTest::newRow("two-part version as x.y.0") << "3.1" << versionReply(8202, 1, {{code, number(3, 1, 0)}})
                                               << true << "3.1.0" << false;
    QTest::newRow("two-part version, newer") << "3.1" << versionReply(8202, 1, {{code, number(3, 1, 5)}})
                                             << true << "3.1.5" << true;
    // Unlike "3.1", the version "3.11" is expected to give no signal, even with 4.0.0 on offer.
    QTest::newRow("3.11 has two parts") << "3.11" << versionReply(8202, 1, {{code, number(4, 0, 0)}})
                                        << false << QString() << false;
    // This row and the next differ from an accepted reply in one field each. Both offer 4.0.0, so
    // evaluating them by mistake would show as a signal.
    QTest::newRow("status 0") << "3.11.1" << versionReply(8202, 0, {{code, number(4, 0, 0)}})
                              << false << QString() << false;
    QTest::newRow("code 8203") << "3.11.1" << versionReply(8203, 1, {{code, number(4, 0, 0)}})
                               << false << QString() << false;
    QTest::newRow("empty") << "3.11.1" << QByteArray() << false << QString() << false;
    // Cuts into the last value's characters, so the sizes inside the frame promise more bytes than
    // there are.
    QTest::newRow("truncated") << "3.11.1" << versionReply(8202, 1, {{code, number(4, 0, 0)}}).chopped(3)
                               << false << QString() << false;
    QTest::newRow("missing key") << "3.11.1" << versionReply(8202, 1, {{"XY-10", number(4, 0, 0)}})
                                 << false << QString() << false;
    QTest::newRow("non-numeric value") << "3.11.1" << versionReply(8202, 1, {{code, "4.0.0"}})
                                       << false << QString() << false;
    QTest::newRow("HTML page") << "3.11.1"
                               << QByteArray("<html><head><title>404 Not Found</title></head>\n"
                                             "<body> \n<h1>Not Found</h1></body></html>\n")
                               << false << QString() << false;
}

// checkForUpdates() comes first because it supplies the product and version that the reply is
// judged against. The reply then goes straight to readData().
void TestUpdateCheck::replyEvaluation()
{
    QFETCH(QString, version);
    QFETCH(QByteArray, reply);
    QFETCH(bool, signalled);

    newUpdateChecker checker; // no server configured: nothing is sent
    QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("AB", version, -1, false);
    // Calling by name fails with false if the slot is renamed or its parameters change, hence the
    // QVERIFY. The direct connection finishes the evaluation before the spy is read.
    QVERIFY(QMetaObject::invokeMethod(&checker, "readData", Qt::DirectConnection,
                                      Q_ARG(QByteArray, reply)));
    QCOMPARE(spy.count(), signalled ? 1 : 0);
    if (signalled) {
        QFETCH(QString, serverVersion);
        QFETCH(bool, newer);
        QCOMPARE(spy.at(0).at(0).toString(), serverVersion);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("AB-10"));
        QCOMPARE(spy.at(0).at(2).toBool(), newer);
    }
}

// The test runs with version "3.1", so the second row (3001000) is equal to it and the first
// (3012000) newer.
void TestUpdateCheck::interactiveBoxes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<int>("icon");
    QTest::newRow("newer") << versionReply(8202, 1, {{"AB-10", number(3, 12, 0)}})
                           << "Query for update successful." << "New version 3.12.0 is available."
                           << int(QMessageBox::Information);
    QTest::newRow("current, version as x.y.0") << versionReply(8202, 1, {{"AB-10", number(3, 1, 0)}})
                                               << "Query for update successful."
                                               << "No new version available. Version 3.1.0 is current version."
                                               << int(QMessageBox::Warning);
    // The text stops after "to " because the test passes an empty URL, which adds nothing.
    QTest::newRow("empty body") << QByteArray() << "Query for update has failed."
                                << "No connection to " << int(QMessageBox::Warning);
}

// Shows the interactive mode: with true as the last argument, the result appears in a box and
// versionAvailable is not emitted.
void TestUpdateCheck::interactiveBoxes()
{
    QFETCH(QByteArray, reply);
    newUpdateChecker checker;
    QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("AB", "3.1", -1, true);
    BoxCatcher catcher;
    catcher.arm();
    // Returns after the box has been closed by the catcher, so its fields can be checked right
    // away.
    QVERIFY(QMetaObject::invokeMethod(&checker, "handlePostResult", Qt::DirectConnection,
                                      Q_ARG(QByteArray, reply), Q_ARG(QUrl, QUrl()),
                                      Q_ARG(QNetworkReply::NetworkError, QNetworkReply::NoError)));
    QVERIFY(catcher.seen);
    QTEST(catcher.text, "text");
    QTEST(catcher.informative, "informative");
    QTEST(int(catcher.icon), "icon");
    QCOMPARE(spy.count(), 0);
}

// Runs the whole path once: setting, POST request, server reply and signal, with the request
// compared byte for byte.
void TestUpdateCheck::requestBytesAndEndToEnd()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    // The second product makes sure that the version is looked up by key and not just taken from
    // the map.
    server.replyBody = versionReply(8202, 1, {{"AB-10", number(3, 12, 0)}, {"CD-10", "1"}});
    setServer(server.baseUrl());

    newUpdateChecker checker;
    QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("AB", "3.11.1", -1, false);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);

    QCOMPARE(server.requests.size(), 1); // no usage report here
    const LoopbackHttpServer::Request& request = server.requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/versioninfo/versionstest.php"));
    QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
    // The sizes follow frame(): 0x16 = 22 is 0x12 + 4, and 0x12 = 18 covers the code, the payload
    // length and 12 payload bytes. Spelled out here, the request is checked independently of that
    // helper.
    const QByteArray frameBytes = QByteArray::fromHex(
        "0000000000000016" "00000012" "200a" "0000000c" "00000001" "00000004" "00410042");
    QCOMPARE(frameBytes.size(), 30);
    // 30 bytes divide evenly by 3, so the Base64 text has 40 characters and no padding at its end.
    QCOMPARE(request.body, QByteArray("productid=") + frameBytes.toBase64());

    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("3.12.0"));
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("AB-10"));
    QCOMPARE(spy.at(0).at(2).toBool(), true);
}

// The error signal marks the end of the transfer, so the test can wait for it and then look for a
// version signal.
void TestUpdateCheck::htmlErrorPageIsNoInformation()
{
    LoopbackHttpServer server;
    server.status = "404 Not Found";
    // Even a body that would read as a version reply is not evaluated.
    server.replyBody = versionReply(8202, 1, {{"AB-10", number(9, 0, 0)}});
    setServer(server.baseUrl());

    newUpdateChecker checker;
    QSignalSpy versions(&checker, &newUpdateChecker::versionAvailable);
    QSignalSpy errors(&checker, &newUpdateChecker::networkReplyError);
    checker.checkForUpdates("AB", "3.11.1", -1, false);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(errors.at(0).at(0).value<QNetworkReply::NetworkError>(),
             QNetworkReply::ContentNotFoundError);
    // Leaves time for a version signal that might come after the error.
    QTest::qWait(100);
    QCOMPARE(versions.count(), 0);
}

// The offered version 9.0.0 would be signalled if the size limit did not apply.
void TestUpdateCheck::oversizedReplyIsNoInformation()
{
    LoopbackHttpServer server;
    // A well-formed reply that announces a newer version, but longer than 1 MiB.
    const QString padding(600 * 1024, QLatin1Char('x'));
    // The stream stores two bytes per character, so the padding alone takes 1228800 bytes, more
    // than the 1048576 of 1 MiB. "AB-10" sorts before it and stands near the start, within reach
    // even of a partial read.
    server.replyBody = versionReply(8202, 1, {{"AB-10", number(9, 0, 0)}, {padding, "1"}});
    // Fails here if the limit is ever raised past this body, instead of letting the test pass
    // without reaching it.
    QVERIFY(server.replyBody.size() > UpdateServer::MaxReplyBytes);
    setServer(server.baseUrl());

    newUpdateChecker checker;
    QSignalSpy versions(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("AB", "3.11.1", -1, false);
    // Depending on how much has arrived, the transfer is aborted or the
    // finished body is dropped; either way nothing is reported.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);
    // Neither outcome has a common signal to wait for, so a fixed time must pass before the count
    // means something.
    QTest::qWait(500);
    QCOMPARE(versions.count(), 0);
}

// The server listens, but its address is never written to the settings. Both checkers are started
// and must stay silent.
void TestUpdateCheck::nothingSentWithoutServer()
{
    LoopbackHttpServer server;
    server.replyBody = versionReply(8202, 1, {{"AB-10", number(9, 0, 0)}});
    newUpdateChecker checker;
    QSignalSpy versions(&checker, &newUpdateChecker::versionAvailable);
    QSignalSpy errors(&checker, &newUpdateChecker::networkReplyError);
    checker.checkForUpdates("AB", "3.11.1", -1, false);

    // Allocated on the heap because the checker deletes itself; the QPointer turns null when that
    // has happened.
    UpdateChecker* legacy = new UpdateChecker;
    QPointer<UpdateChecker> guard(legacy);
    QSignalSpy legacyVersions(legacy, &UpdateChecker::newVersion);
    legacy->queryForUpdates("AB", "3.1", true);

    QTest::qWait(300);
    QCOMPARE(server.connections, 0);
    // Errors are counted as well, so a request that was tried and failed during the wait also
    // fails the test.
    QCOMPARE(versions.count() + errors.count() + legacyVersions.count(), 0);
    QVERIFY(guard.isNull()); // the legacy checker serves one query, answered or not
}

// An empty signalText means no signal in the quiet run. The columns boxText and informative
// describe the box of the second run.
void TestUpdateCheck::legacyQuery_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("signalText");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("informative");

    QTest::newRow("newer than x.y as x.y.0") << QByteArray("200 OK") << QByteArray("Prod:3.2.0\n") << "3.1"
                                             << "New version 3.2.0 is available."
                                             << "Query for update successful."
                                             << "New version 3.2.0 is available.";
    QTest::newRow("same") << QByteArray("200 OK") << QByteArray("Prod:3.2.0") << "3.2.0" << QString()
                          << "Query for update successful."
                          << "No new version available. Version 3.2.0 is current version.";
    // As text, "3.10.0" sorts before "3.9.0" because '1' is less than '9', so it does not count as
    // newer.
    QTest::newRow("compared as text") << QByteArray("200 OK") << QByteArray("Prod:3.10.0") << "3.9.0"
                                      << QString() << "Query for update successful."
                                      << "No new version available. Version 3.10.0 is current version.";
    QTest::newRow("other product") << QByteArray("200 OK") << QByteArray("Other:9.0.0") << "3.1"
                                   << QString() << "Query for update has failed."
                                   << "Invalid data received from update server:";
    // The body would announce a newer version, so the row also shows that a reply with an error
    // status is not read.
    QTest::newRow("server error") << QByteArray("404 Not Found") << QByteArray("Prod:9.0.0") << "3.1"
                                  << QString() << "Query for update has failed." << "No connection to ";
}

// Asks the same question twice, quietly and with a box. Each run needs its own checker, since one
// serves a single query.
void TestUpdateCheck::legacyQuery()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(QString, signalText);
    QFETCH(QString, boxText);
    QFETCH(QString, informative);

    LoopbackHttpServer server;
    server.status = status;
    server.replyBody = body;
    setServer(server.baseUrl());
    // The port is known only at run time, so the row holds the beginning and the URL is added
    // here.
    if (informative == QLatin1String("No connection to "))
        informative += server.baseUrl() + "versioninfo/Prod.info";

    // Quiet: only a newer version is signalled, no box.
    {
        QPointer<UpdateChecker> checker = new UpdateChecker;
        QSignalSpy spy(checker.data(), &UpdateChecker::newVersion);
        checker->queryForUpdates("Prod", version, true);
        // The checker's deletion ends the query and comes after its signal, so the count is final
        // once the pointer is null. The spy keeps its records after the checker is gone.
        QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), 10000);
        QCOMPARE(spy.count(), signalText.isEmpty() ? 0 : 1);
        if (!signalText.isEmpty())
            QCOMPARE(spy.at(0).at(0).toString(), signalText);
    }
    // Not quiet: the box tells the result, no signal.
    {
        QPointer<UpdateChecker> checker = new UpdateChecker;
        QSignalSpy spy(checker.data(), &UpdateChecker::newVersion);
        BoxCatcher catcher;
        // The box opens while the wait below runs the event loop, so the catcher must be armed
        // beforehand.
        catcher.arm();
        checker->queryForUpdates("Prod", version, false);
        QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), 10000);
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.text, boxText);
        QCOMPARE(catcher.informative, informative);
        QCOMPARE(spy.count(), 0);
    }
    // One request from each of the two runs.
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(server.requests.at(0).path, QByteArray("/versioninfo/Prod.info"));
}

// Message boxes need a QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
