#include "outputbuffer.h"

#include <QBuffer>
#include <QtTest>

#include <functional>
#include <limits>

// The byte buffer the generators gather their files in.
class TestOutputBuffer : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void textsAsUtf8();
    void everyLengthAndPosition();
    void largeFileInBlocks();
    void textLargerThanBuffer();
};

void TestOutputBuffer::numbers_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    const auto text = [](const std::function<void(OutputBuffer &)> &write) {
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        OutputBuffer out;
        out.start(&device);
        write(out);
        out.finish();
        return device.data();
    };
    QTest::newRow("zero") << text([](OutputBuffer &o) { o.number(0); }) << QByteArray("0");
    QTest::newRow("negative") << text([](OutputBuffer &o) { o.number(-1234); }) << QByteArray("-1234");
    QTest::newRow("lowest 64-bit")
        << text([](OutputBuffer &o) { o.number(std::numeric_limits<qint64>::min()); })
        << QByteArray("-9223372036854775808");
    QTest::newRow("highest unsigned 64-bit")
        << text([](OutputBuffer &o) { o.number(std::numeric_limits<quint64>::max()); })
        << QByteArray("18446744073709551615");
    QTest::newRow("hex padded") << text([](OutputBuffer &o) { o.hex(0x1a, 4); }) << QByteArray("001a");
    QTest::newRow("hex wider than width") << text([](OutputBuffer &o) { o.hex(0x12345, 4); })
                                          << QByteArray("12345");
    QTest::newRow("hex zero without width") << text([](OutputBuffer &o) { o.hex(0, 0); }) << QByteArray("0");
    QTest::newRow("hex highest") << text([](OutputBuffer &o) { o.hex(0xFFFFFFFFu, 2); })
                                 << QByteArray("ffffffff");
    QTest::newRow("padding") << text([](OutputBuffer &o) { o << "ab"; o.pad(3) << '|'; o.pad(-2) << '|'; })
                             << QByteArray("ab   ||");
}

void TestOutputBuffer::numbers()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QCOMPARE(written, expected);
}

void TestOutputBuffer::textsAsUtf8()
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    OutputBuffer out;
    out.start(&device);
    out << QStringLiteral("Ger\u00e4t \U0001F600") << QLatin1String("\xe4\xdf") << "-" << QString();
    out.finish();
    QCOMPARE(device.data(), QStringLiteral("Ger\u00e4t \U0001F600\u00e4\u00df-").toUtf8());
}

// Texts are tested and copied several characters at a time: for every
// length up to past two blocks of sixteen, a text that is ASCII throughout
// and one with a single other character at each position arrive as their
// UTF-8, whether given as QString or as Latin-1; so does a QString with a
// character beyond Latin-1 whose low byte is ASCII at each position.
void TestOutputBuffer::everyLengthAndPosition()
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    OutputBuffer out;
    out.start(&device);
    QByteArray expected;
    for (int length = 0; length <= 40; ++length) {
        QString ascii;
        for (int at = 0; at < length; ++at)
            ascii += QLatin1Char(char('a' + at));
        QList<QString> texts{ascii};
        for (int at = 0; at < length; ++at) {
            QString other = ascii;
            other[at] = QChar(0x00e9);
            texts << other;
        }
        for (const QString &text : texts) {
            const QByteArray latin1 = text.toLatin1();
            out << text << '|' << QLatin1String(latin1) << '\n';
            expected += text.toUtf8() + '|' + text.toUtf8() + '\n';
        }
        // A character beyond Latin-1 whose low byte is ASCII.
        for (int at = 0; at < length; ++at) {
            QString other = ascii;
            other[at] = QChar(0x0141);
            out << other << '\n';
            expected += other.toUtf8() + '\n';
        }
    }
    out.finish();
    QCOMPARE(device.data(), expected);
}

void TestOutputBuffer::largeFileInBlocks()
{
    // A file of several blocks reaches the device whole and in order; the
    // size counts what was handed over and what is still buffered.
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    OutputBuffer out;
    out.start(&device, 100);
    QByteArray expected;
    const QString line = QStringLiteral("\t{ (UNSIGNED8)1u, CO_DTYPE_U8_VAR }, /* \u00b5 */\n");
    const QByteArray lineBytes = line.toUtf8();
    int lines = 0;
    while (expected.size() < 3 * OutputBuffer::kBlock + 17) {
        out << line;
        out.number(lines) << '\n';
        expected += lineBytes + QByteArray::number(lines) + '\n';
        ++lines;
    }
    QVERIFY(device.data().size() >= 3 * OutputBuffer::kBlock);
    QCOMPARE(out.size(), qint64(expected.size()));
    out.finish();
    QCOMPARE(device.data().size(), expected.size());
    QVERIFY(device.data() == expected);
}

void TestOutputBuffer::textLargerThanBuffer()
{
    // One text longer than the buffer's room (ASCII and not) and padding
    // after it arrive whole, and a second file starts empty.
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    OutputBuffer out;
    out.start(&device);
    const QString ascii(3 * OutputBuffer::kBlock / 2, QLatin1Char('a'));
    const QString wide(OutputBuffer::kBlock, QChar(0x00e4));
    out << "x" << ascii << wide;
    out.pad(3).hex(0xbeef, 8);
    const QByteArray expected = "x" + ascii.toUtf8() + wide.toUtf8() + "   0000beef";
    QCOMPARE(out.size(), qint64(expected.size()));
    out.finish();
    QVERIFY(device.data() == expected);

    QBuffer second;
    second.open(QIODevice::WriteOnly);
    out.start(&second);
    out << "next";
    out.finish();
    QCOMPARE(second.data(), QByteArray("next"));
}

QTEST_APPLESS_MAIN(TestOutputBuffer)
#include "tst_outputbuffer.moc"
