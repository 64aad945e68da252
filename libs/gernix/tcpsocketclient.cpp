/*
 * Carries whole messages over a TCP byte stream. Arriving bytes trigger readDataFromSocket, which
 * reads the byte count, keeps it in mBlockSize across calls until that many bytes are there, and
 * then hands the payload out through receivedData. sendBlock writes the same layout. An impossible
 * count or a closed connection leads to endConnection, which resets the reading state so that a
 * later connection starts at a block header.
 */
#include "tcpsocketclient.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>

TcpSocketClient::TcpSocketClient(QObject* parent)
    : QTcpSocket(parent)
{
    connect(this, &QIODevice::readyRead, this, &TcpSocketClient::readDataFromSocket);
    connect(this, &QAbstractSocket::disconnected, this, &TcpSocketClient::endConnection);
    connect(this, &QAbstractSocket::connected, this, &TcpSocketClient::setConnected);
    connect(this, &QAbstractSocket::hostFound, this, &TcpSocketClient::hostFound);
}

TcpSocketClient::~TcpSocketClient()
{
    // Cut first, because abort() may raise disconnected(), and endConnection would then emit
    // isDisConnected from an object being destroyed.
    disconnect(this, nullptr, this, nullptr);
    abort();
}

void TcpSocketClient::readDataFromSocket()
{
    // Every complete block is delivered now: a second block that arrived in
    // the same segment would otherwise wait for data that may never come.
    for (;;) {
        if (mBlockSize == 0) {
            if (bytesAvailable() < qint64(sizeof(qint64)))
                return;
            QDataStream in(this);
            in.setVersion(QDataStream::Qt_5_1);
            in >> mBlockSize;
            // A block holds at least the 32-bit length of its QByteArray.
            if (mBlockSize < qint64(sizeof(quint32)) || mBlockSize > MaxBlockBytes) {
                qWarning() << "TcpSocketClient: invalid block size" << mBlockSize
                           << "- connection closed";
                mBlockSize = 0;
                endConnection();
                return;
            }
        }
        if (bytesAvailable() < mBlockSize)
            return;

        const QByteArray raw = read(mBlockSize);
        mBlockSize = 0;
        QDataStream block(raw);
        block.setVersion(QDataStream::Qt_5_1);
        QByteArray data;
        block >> data;
        // The whole block has already been taken from the socket, so the next read starts at a
        // header and one bad block does not disturb those after it.
        if (block.status() != QDataStream::Ok || !block.atEnd()) {
            qWarning() << "TcpSocketClient: malformed block of" << raw.size() << "bytes dropped";
            continue;
        }
        emit receivedData(data);
    }
}

void TcpSocketClient::sendBlock(const QByteArray& data)
{
    QByteArray frame;
    QBuffer buffer(&frame);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(QDataStream::Qt_5_1);
    // The count is written as 0 first and overwritten once the size is known: 5 data bytes give a
    // frame of 8 + 4 + 5 = 17 bytes, and the count becomes 9.
    out << qint64(0) << data;
    out.device()->seek(0);
    out << qint64(frame.size() - qint64(sizeof(qint64)));
    write(frame);
}

void TcpSocketClient::endConnection()
{
    // abort() raises disconnected() again, which lands here.
    if (mEnding)
        return;
    mEnding = true;
    abort();
    mBlockSize = 0;
    emit isDisConnected();
    disconnectFromHost();
    mEnding = false;
}

void TcpSocketClient::setConnected()
{
    emit isConnected();
}

void TcpSocketClient::hostFound()
{
    qDebug() << "TcpSocketClient found host";
}
