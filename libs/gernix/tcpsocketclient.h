#ifndef TCPSOCKETCLIENT_H
#define TCPSOCKETCLIENT_H

#include <QByteArray>
#include <QTcpSocket>

// A TCP socket that exchanges length-framed QDataStream blocks: a signed
// 64-bit byte count n, then n bytes holding one QByteArray in QDataStream
// form (Qt 5.1 stream format, big-endian).
class TcpSocketClient : public QTcpSocket
{
    Q_OBJECT

public:
    // Largest block accepted from the peer; a larger or impossible byte count
    // ends the connection.
    static constexpr qint64 MaxBlockBytes = 1024 * 1024;

    explicit TcpSocketClient(QObject* parent = nullptr);
    // Closes the connection while the object is still whole: the base
    // class would otherwise close it, and signal its own slots, after this
    // part of the object is gone.
    ~TcpSocketClient() override;

    // Frames the data and writes it to the socket.
    void sendBlock(const QByteArray& data);

signals:
    void receivedData(QByteArray dataFromServer);
    void isConnected();
    void isDisConnected();

public slots:
    // Emits receivedData for every complete block that has arrived.
    void readDataFromSocket();
    void endConnection();
    void setConnected();

private slots:
    void hostFound();

private:
    // Size of the block being received; 0 while waiting for a block header.
    qint64 mBlockSize = 0;
    bool mEnding = false;
};

#endif // TCPSOCKETCLIENT_H
