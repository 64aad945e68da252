// The readers with which the settings pages turn a stored text back into a
// widget state, side by side over the same texts.

#include "settingsvalues.h"

#include <QtTest>

// Runs the SettingsValue readers over one table of texts, so that a row shows how differently they
// judge the same input. readers_data() gives each text its expected results and readers() compares
// them in column order. The strict reader takes just "1", the decimal one also a blank or zero
// before it, and the number readers follow the C prefixes: 0x is hexadecimal, a leading 0 octal.
class TestSettingsValues : public QObject
{
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exactlyOne");
        QTest::addColumn<bool>("decimalOne");
        QTest::addColumn<qulonglong>("unsignedValue");
        QTest::addColumn<int>("low8");
        QTest::addColumn<qlonglong>("signedValue");
        QTest::addColumn<bool>("notZero");

        QTest::newRow("1") << "1" << true << true << 1ull << 1 << 1ll << true;
        QTest::newRow("0") << "0" << false << false << 0ull << 0 << 0ll << false;
        QTest::newRow("absent") << QString() << false << false << 0ull << 0 << 0ll << false;
        QTest::newRow("blank before 1") << " 1" << false << true << 1ull << 1 << 1ll << true;
        QTest::newRow("01") << "01" << false << true << 1ull << 1 << 1ll << true;
        QTest::newRow("true") << "true" << false << false << 0ull << 0 << 0ll << false;
        QTest::newRow("0x1") << "0x1" << false << false << 1ull << 1 << 1ll << true;
        QTest::newRow("0X10") << "0X10" << false << false << 16ull << 16 << 16ll << true;
        // Octal 010 is 8 to the number readers; the decimal reader sees 10 and says no.
        QTest::newRow("octal 010") << "010" << false << false << 8ull << 8 << 8ll << true;
        // 257 is 0x101, so its low 8 bits are 1.
        QTest::newRow("257") << "257" << false << false << 257ull << 1 << 257ll << true;
        QTest::newRow("64") << "64" << false << false << 64ull << 64 << 64ll << true;
        // The unsigned reader gives 0 here instead of a wrapped huge value, while isNotZero()
        // still sees the -1.
        QTest::newRow("-1") << "-1" << false << false << 0ull << 0 << -1ll << true;
        QTest::newRow("abc") << "abc" << false << false << 0ull << 0 << 0ll << false;
        // A list is no number: its leading 1 is not taken.
        QTest::newRow("1,2") << "1,2" << false << false << 0ull << 0 << 0ll << false;
    }
    void readers()
    {
        QFETCH(QString, text);
        QFETCH(bool, exactlyOne);
        QFETCH(bool, decimalOne);
        QFETCH(qulonglong, unsignedValue);
        QFETCH(int, low8);
        QFETCH(qlonglong, signedValue);
        QFETCH(bool, notZero);
        QCOMPARE(SettingsValue::isExactlyOne(text), exactlyOne);
        QCOMPARE(SettingsValue::isDecimalOne(text), decimalOne);
        QCOMPARE(SettingsValue::readUnsigned(text), unsignedValue);
        QCOMPARE(int(SettingsValue::readLow8(text)), low8);
        QCOMPARE(SettingsValue::readSigned(text), signedValue);
        QCOMPARE(SettingsValue::isNotZero(text), notZero);
    }
};

QTEST_MAIN(TestSettingsValues)
#include "tst_settingsvalues.moc"
