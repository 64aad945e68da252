// Block framing of the TCP client against a loopback server: blocks split
// across writes, several blocks in one write, what sendBlock puts on the wire,
// that an impossible block size ends the connection, and the end of a client
// that is still connected.

#include "tcpsocketclient.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

QByteArray framed(const QByteArray& data)
{
    QByteArray inner;
    QDataStream i(&inner, QIODevice::WriteOnly);
    i.setVersion(QDataStream::Qt_5_1);
    i << data;
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setVersion(QDataStream::Qt_5_1);
    o << qint64(inner.size());
    return out + inner;
}

} // namespace

class TestSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void receivesBlocks_data();
    void receivesBlocks();
    void sendBlockFraming();
    void impossibleSizeEndsConnection_data();
    void impossibleSizeEndsConnection();
    void destroyConnectedClient();

private:
    QTcpServer* mServer = nullptr;
    TcpSocketClient* mClient = nullptr;
    QTcpSocket* mPeer = nullptr;
};

void TestSocketClient::init()
{
    mServer = new QTcpServer;
    QVERIFY(mServer->listen(QHostAddress::LocalHost, 0));
    mClient = new TcpSocketClient;
    QSignalSpy connected(mClient, &TcpSocketClient::isConnected);
    mClient->connectToHost(QHostAddress::LocalHost, mServer->serverPort());
    QVERIFY(mServer->waitForNewConnection(5000));
    mPeer = mServer->nextPendingConnection();
    QVERIFY(mPeer);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
}

void TestSocketClient::cleanup()
{
    delete mClient;
    mClient = nullptr;
    delete mServer; // deletes the peer socket, its child
    mServer = nullptr;
    mPeer = nullptr;
}

void TestSocketClient::receivesBlocks_data()
{
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<QList<int>>("cuts"); // byte offsets where the stream is split into writes

    const QByteArray big(3000, 'x');
    QTest::newRow("one block, one write") << QList<QByteArray>{"hello"} << QList<int>{};
    QTest::newRow("header split") << QList<QByteArray>{"hello"} << QList<int>{3};
    QTest::newRow("split after header and in the data")
        << QList<QByteArray>{big} << QList<int>{8, 10, 1500};
    QTest::newRow("two blocks in one write") << QList<QByteArray>{"first", "second"} << QList<int>{};
    QTest::newRow("second block split")
        << QList<QByteArray>{"first", "second", QByteArray()} << QList<int>{20};
}

void TestSocketClient::receivesBlocks()
{
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(QList<int>, cuts);

    QByteArray stream;
    for (const QByteArray& block : blocks)
        stream += framed(block);

    QSignalSpy received(mClient, &TcpSocketClient::receivedData);
    int from = 0;
    cuts.append(stream.size());
    for (int cut : cuts) {
        mPeer->write(stream.mid(from, cut - from));
        QVERIFY(mPeer->waitForBytesWritten(5000));
        from = cut;
        // Let the part arrive on its own before the next one is written.
        QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), blocks.size(), 5000);
    for (int i = 0; i < blocks.size(); ++i)
        QCOMPARE(received.at(i).at(0).toByteArray(), blocks.at(i));
}

void TestSocketClient::sendBlockFraming()
{
    mClient->sendBlock("AB");
    QTRY_COMPARE_WITH_TIMEOUT(mPeer->bytesAvailable(), qint64(14), 5000);
    QCOMPARE(mPeer->readAll(), QByteArray::fromHex("0000000000000006" "00000002" "4142"));
}

void TestSocketClient::impossibleSizeEndsConnection_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("negative") << qint64(-5);
    QTest::newRow("too small for a byte array") << qint64(2);
    QTest::newRow("larger than any block") << qint64(TcpSocketClient::MaxBlockBytes + 1);
}

void TestSocketClient::impossibleSizeEndsConnection()
{
    QFETCH(qint64, size);
    QByteArray header;
    QDataStream o(&header, QIODevice::WriteOnly);
    o << size;
    QSignalSpy ended(mClient, &TcpSocketClient::isDisConnected);
    QSignalSpy received(mClient, &TcpSocketClient::receivedData);
    mPeer->write(header + "0123");
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 5000);
    QCOMPARE(mClient->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(received.count(), 0);
}

// Destroying a connected client closes the connection without running any
// of the client's slots: the base class would close it only after the
// client's part of the object is gone, and signal them from there.
void TestSocketClient::destroyConnectedClient()
{
    QSignalSpy ended(mClient, &TcpSocketClient::isDisConnected);
    QCOMPARE(mClient->state(), QAbstractSocket::ConnectedState);
    delete mClient;
    mClient = nullptr;
    QCOMPARE(ended.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(mPeer->state(), QAbstractSocket::UnconnectedState, 5000);
}

QTEST_MAIN(TestSocketClient)
#include "tst_socketclient.moc"
