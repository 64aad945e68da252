// The value converter: typing into one field and what the other fields show.

#include "konverteriumdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the dialog through its widgets, found by object name; renaming a field in the form breaks
// these tests at run time, not at compile time.
class TestKonverteriumDialog : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void closeButtonCloses();
};

void TestKonverteriumDialog::conversions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hex");

    // Every row starts from the number 5 in all three fields.
    const QString ones64(64, QLatin1Char('1'));
    QTest::newRow("binary") << "edtbin" << "1010" << "1010" << "10" << "a";
    // A digit that does not belong to the base leaves the typed text alone and the other fields at
    // their last good value, here 5.
    QTest::newRow("binary, foreign digit") << "edtbin" << "2" << "2" << "5" << "5";
    QTest::newRow("decimal") << "edtDec" << "4096" << "1000000000000" << "4096" << "1000";
    QTest::newRow("decimal, leading zeros rewritten") << "edtDec" << "007" << "111" << "7" << "7";
    QTest::newRow("decimal, largest 64-bit number")
        << "edtDec" << "18446744073709551615" << ones64 << "18446744073709551615" << "ffffffffffffffff";
    // 2 to the power of 64 no longer fits, so it is treated like a foreign digit: it neither wraps
    // to 0 nor stops at the maximum.
    QTest::newRow("decimal, one beyond") << "edtDec" << "18446744073709551616" << "101"
                                         << "18446744073709551616" << "5";
    QTest::newRow("hexadecimal upper case rewritten") << "edtHex" << "FF" << "11111111" << "255" << "ff";
    // An emptied number field is no number and changes nothing else, unlike the emptied text field
    // in the last row, which counts as 0.
    QTest::newRow("emptied field") << "edtHex" << "" << "101" << "5" << "";
    QTest::newRow("text, one character") << "edtAscii" << "A" << "1000001" << "65" << "41";
    // Each character fills one byte, the first one the lowest: A is 0x41 and B is 0x42, so the
    // value is 0x42 * 256 + 0x41 = 16961, or 0x4241.
    QTest::newRow("text, first character lowest") << "edtAscii" << "AB" << "100001001000001" << "16961" << "4241";
    QTest::newRow("text, eight characters")
        << "edtAscii" << QString(8, QChar(0xff)) << ones64 << "18446744073709551615"
        << "ffffffffffffffff";
    QTest::newRow("text, ninth character not taken")
        << "edtAscii" << "ABCDEFGHI" << "100100001000111010001100100010101000100010000110100001001000001"
        << "5208208757389214273" << "4847464544434241";
    QTest::newRow("text emptied") << "edtAscii" << "" << "0" << "0" << "0";
}

void TestKonverteriumDialog::conversions()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);

    KonverteriumDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Value Converter"));
    auto* bin = dialog.findChild<QLineEdit*>("edtbin");
    auto* dec = dialog.findChild<QLineEdit*>("edtDec");
    auto* hex = dialog.findChild<QLineEdit*>("edtHex");
    auto* text = dialog.findChild<QLineEdit*>("edtAscii");
    QVERIFY(bin && dec && hex && text);
    // setText emits textChanged but not textEdited, so these tests work only while the dialog
    // listens to the former.
    dec->setText("5");
    QCOMPARE(bin->text(), QStringLiteral("101"));
    QCOMPARE(hex->text(), QStringLiteral("5"));
    if (field == QLatin1String("edtAscii") && typed.isEmpty())
        text->setText("x"); // so that emptying it is a change

    dialog.findChild<QLineEdit*>(field)->setText(typed);
    // QTEST compares with the named column of the current row. The edited field is checked as
    // well, which shows whether its own text was rewritten.
    QTEST(bin->text(), "bin");
    QTEST(dec->text(), "dec");
    QTEST(hex->text(), "hex");
    if (field != QLatin1String("edtAscii"))
        QVERIFY(text->text().isEmpty()); // never written from the number fields
}

void TestKonverteriumDialog::closeButtonCloses()
{
    KonverteriumDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestKonverteriumDialog)
#include "tst_konverteriumdialog.moc"
