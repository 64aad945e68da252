// The readers of sub-object values with automatic base: C prefixes, and 0
// for a text that is no number or does not fit the width.

#include "cnumber.h"

#include <QtTest>

class TestCNumber : public QObject
{
    Q_OBJECT

private slots:
    void widths_data();
    void widths();
};

void TestCNumber::widths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("u32");
    QTest::addColumn<qint32>("i32");
    QTest::addColumn<quint64>("u64");

    QTest::newRow("hexadecimal") << "0x1A" << 26u << 26 << quint64(26);
    QTest::newRow("upper-case prefix") << "0X1a" << 26u << 26 << quint64(26);
    QTest::newRow("octal") << "010" << 8u << 8 << quint64(8);
    QTest::newRow("decimal") << "1000" << 1000u << 1000 << quint64(1000);
    QTest::newRow("empty") << "" << 0u << 0 << quint64(0);
    QTest::newRow("formula") << "$NODEID+0x180" << 0u << 0 << quint64(0);
    QTest::newRow("bad octal digit") << "08" << 0u << 0 << quint64(0);
    QTest::newRow("32 bits") << "0xFFFFFFFF" << 0xFFFFFFFFu << 0 << quint64(0xFFFFFFFFu);
    QTest::newRow("33 bits") << "0x100000000" << 0u << 0 << quint64(0x100000000ull);
    QTest::newRow("negative") << "-5" << 0u << -5 << quint64(0);
}

void TestCNumber::widths()
{
    QFETCH(QString, text);
    QFETCH(quint32, u32);
    QFETCH(qint32, i32);
    QFETCH(quint64, u64);
    QCOMPARE(readCUInt32(text), u32);
    QCOMPARE(readCInt32(text), i32);
    QCOMPARE(readCUInt64(text), u64);
}

QTEST_MAIN(TestCNumber)
#include "tst_cnumber.moc"
