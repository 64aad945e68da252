// The new-PGN dialog: the decimal, hexadecimal and data-page views of the
// number follow each other, OK gives the number and direction, Cancel 0.

#include "addpgndialog.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

// Checks that the spin box, the hexadecimal field and the two page boxes of the dialog show one
// number, whichever of them is changed. The data-driven tests set a start value through the spin
// box, act on another widget and then compare all views. result() goes through OK and Cancel and
// reads the outcome with getPgn(), which returns the number and hands back the direction through
// its argument.
class tst_AddPGNDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void hexField_data();
    void hexField();
    void pageBoxes_data();
    void pageBoxes();
    void result_data();
    void result();
};

namespace {

// Finds the widgets by object name, so a renamed one turns up as a null pointer; layout() checks
// for that. The dialog owns the widgets, so a Views must not be used after its dialog is gone.
struct Views
{
    explicit Views(AddPGNDialog &dialog)
        : spin(dialog.findChild<QSpinBox *>("spPGN"))
        , hex(dialog.findChild<QLineEdit *>("leSPN"))
        , dp(dialog.findChild<QCheckBox *>("cbDP"))
        , edp(dialog.findChild<QCheckBox *>("cbEDP"))
        , buttons(dialog.findChild<QDialogButtonBox *>("buttonBox"))
    {
    }
    QSpinBox *spin;
    QLineEdit *hex;
    QCheckBox *dp;
    QCheckBox *edp;
    QDialogButtonBox *buttons;
};

} // namespace

void tst_AddPGNDialog::layout()
{
    AddPGNDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("AddPGNDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add PGN"));
    QCOMPARE(dialog.size(), QSize(230, 199));
    QCOMPARE(dialog.findChild<QGroupBox *>("groupBox")->title(), QStringLiteral("Add PGN"));
    Views v(dialog);
    QVERIFY(v.spin && v.hex && v.dp && v.edp && v.buttons);
    QCOMPARE(v.spin->minimum(), 0);
    // 0x3FFFF is 18 bits: a 16-bit number, the DP bit 0x10000 and the EDP bit 0x20000.
    QCOMPARE(v.spin->maximum(), 0x3FFFF);
    QCOMPARE(v.spin->minimumWidth(), 90);
    QCOMPARE(v.edp->text(), QStringLiteral("EDP"));
    QCOMPARE(v.dp->text(), QStringLiteral("DP"));
    auto *tx = dialog.findChild<QRadioButton *>("rbTx");
    auto *rx = dialog.findChild<QRadioButton *>("rbRx");
    QCOMPARE(tx->text(), QStringLiteral("Transmit PGN"));
    QCOMPARE(rx->text(), QStringLiteral("ReceivePGN"));
    QVERIFY(tx->isChecked());
    QCOMPARE(v.buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    uchar direction = 0;
    // Before OK the number is 0, but the direction is already filled in with 0x55, the code for
    // transmit.
    QCOMPARE(dialog.getPgn(direction), 0);
    QCOMPARE(direction, uchar(0x55));

    dialog.show();
    QTest::keyClicks(v.hex, QStringLiteral("18f00"));
    saveScreenshot(&dialog, QStringLiteral("add_pgn_dialog"));
}

void tst_AddPGNDialog::hexField_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed"); // key by key, else set at once (a paste)
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("dp");
    QTest::addColumn<bool>("edp");

    // 0x18f00 is 65536 + 36608 = 102144. Bit 16 is set, so DP is checked and EDP is not.
    QTest::newRow("18f00 typed") << 0 << "18f00" << true << 102144 << "18f00" << true << false;
    // Capitals are accepted and written back in lower case; 0x2F004 has bit 17 set and so checks
    // EDP.
    QTest::newRow("2F004 pasted") << 0 << "2F004" << false << 0x2F004 << "2f004" << false << true;
    QTest::newRow("3ffff typed") << 0 << "3ffff" << true << 0x3FFFF << "3ffff" << true << true;
    // Above the range: the spin box clamps to 3ffff, then clearing DP and
    // EDP from the bits as typed masks the value down to ffff.
    QTest::newRow("40000 typed") << 0 << "40000" << true << 65535 << "ffff" << false << false;
    QTest::newRow("40000 pasted") << 0 << "40000" << false << 65535 << "ffff" << false << false;
    // A text that is no hexadecimal number counts as 0, which also replaces the text itself and
    // clears the DP box left from the start value.
    QTest::newRow("zz over 18f00") << 102144 << "zz" << false << 0 << "0" << false << false;
}

void tst_AddPGNDialog::hexField()
{
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(int, value);
    QFETCH(QString, hex);
    QFETCH(bool, dp);
    QFETCH(bool, edp);

    AddPGNDialog dialog;
    Views v(dialog);
    // Sets the other views as well, so the field does not start empty of the old number.
    v.spin->setValue(start);
    if (typed)
        QTest::keyClicks(v.hex, text);
    else
        v.hex->setText(text);
    QCOMPARE(v.spin->value(), value);
    QCOMPARE(v.hex->text(), hex);
    QCOMPARE(v.dp->isChecked(), dp);
    QCOMPARE(v.edp->isChecked(), edp);
}

void tst_AddPGNDialog::pageBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("hex");

    // 61444 is 0xF004, and EDP adds 0x20000.
    QTest::newRow("EDP on 61444") << "cbEDP" << 61444 << 0x2F004 << "2f004";
    QTest::newRow("DP on 65265") << "cbDP" << 65265 << 0x1FEF1 << "1fef1";
    // The bits are independent: 0x2F004 with 0x10000 added gives 0x3F004, and EDP stays.
    QTest::newRow("DP on a number with EDP") << "cbDP" << 0x2F004 << 0x3F004 << "3f004";
}

void tst_AddPGNDialog::pageBoxes()
{
    QFETCH(QString, box);
    QFETCH(int, start);
    QFETCH(int, checked);
    QFETCH(QString, hex);

    AddPGNDialog dialog;
    dialog.show();
    Views v(dialog);
    v.spin->setValue(start);
    auto *check = dialog.findChild<QCheckBox *>(box);
    QVERIFY(!check->isChecked());
    check->click();
    QVERIFY(check->isChecked());
    QCOMPARE(v.spin->value(), checked);
    QCOMPARE(v.hex->text(), hex);

    // The second click takes away just the bit of this box, so in the last row the number falls
    // back to 0x2F004 and not to 0xF004.
    check->click();
    QVERIFY(!check->isChecked());
    QCOMPARE(v.spin->value(), start);
    QCOMPARE(v.hex->text(), QString::number(start, 16));
}

void tst_AddPGNDialog::result_data()
{
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("pgn");
    QTest::addColumn<int>("direction");

    QTest::newRow("transmit, OK") << true << true << 0x18F00 << 0x55;
    QTest::newRow("receive, OK") << false << true << 0x18F00 << 0x77;
    // Cancel makes the number 0 but still reports the chosen direction, so a caller has to judge
    // by the number or the dialog's result.
    QTest::newRow("receive, Cancel") << false << false << 0 << 0x77;
    QTest::newRow("transmit, Cancel") << true << false << 0 << 0x55;
}

void tst_AddPGNDialog::result()
{
    QFETCH(bool, transmit);
    QFETCH(bool, ok);
    QFETCH(int, pgn);
    QFETCH(int, direction);

    AddPGNDialog dialog;
    dialog.show();
    Views v(dialog);
    // Start from the other direction so that setDirection has to act.
    dialog.setDirection(!transmit);
    dialog.setDirection(transmit);
    QTest::keyClicks(v.hex, QStringLiteral("18f00"));
    v.buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    // Starts at 0, which is neither direction code, so the value compared must come from getPgn().
    uchar got = 0;
    QCOMPARE(dialog.getPgn(got), pgn);
    QCOMPARE(int(got), direction);
}

QTEST_MAIN(tst_AddPGNDialog)
#include "tst_addpgndialog.moc"
