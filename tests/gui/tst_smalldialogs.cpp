// The small dialogs the editors open: sub-index choice, paste destinations
// of objects and parameter groups, CAN-ID entry, EnergyBus device choice
// and metadata entry. Each is run as the user runs it: exec, fill, press.

#include "addcaniddialog.h"
#include "ebdeviceselectiondialog.h"
#include "guiresources.h"
#include "indexdestinationdialog.h"
#include "metadatainputdialog.h"
#include "pgndestinationdialog.h"
#include "screenshot.h"
#include "selectsubindexdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the dialog modally; once it shows, act fills and closes it.
int runDialog(QDialog &dialog, const std::function<void()> &act, const QString &screenshot = QString())
{
    // The timer fires once exec below has started its event loop, so the lambda works on a dialog
    // that is already running. With the dialog as context object the call is dropped if the dialog
    // is destroyed first. act is copied into the lambda, while the widgets it refers to belong to
    // the caller, who waits in exec meanwhile.
    QTimer::singleShot(0, &dialog, [&dialog, act, screenshot] {
        // The picture is taken before act, so it shows the dialog as it opens and not the values
        // of the data row.
        if (!screenshot.isEmpty())
            saveScreenshot(&dialog, screenshot);
        // act normally ends the run by pressing a button. If it leaves the dialog open, the reject
        // below ends it, so a button without effect shows up as Rejected and not as a test that
        // hangs.
        act();
        // A handler that only hides the dialog ends the run as well.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

// Clicks the button itself instead of calling accept or reject, so the dialog's own handlers run.
// The dialog must have a box named buttonBox that holds the wanted button, because neither lookup
// is checked for null.
void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
}

// Finds a widget by type and object name and gives null if either does not fit. The callers use
// the result at once, so the names in the forms are part of what these tests rely on.
template <typename T>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

} // namespace

// Runs six small dialogs through their real widgets. Most tests follow one path: build the dialog,
// check what it proposes, let runDialog fill it and press a button inside exec, then read the
// getters after exec has returned. The getters are read after Cancel too, and there the dialogs
// differ: some give 0 or an empty text, others still give what was entered. A caller therefore has
// to know which of them needs the result of exec checked.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void subIndexChoice_data();
    void subIndexChoice();
    void indexDestination_data();
    void indexDestination();
    void indexDestinationClosedOtherwise();
    void pgnDestination_data();
    void pgnDestination();
    void canIdMirror_data();
    void canIdMirror();
    void canIdResult_data();
    void canIdResult();
    void energyBusDevice_data();
    void energyBusDevice();
    void metadataEntry();
};

void TestSmallDialogs::initTestCase()
{
    initGuiResources();
}

void TestSmallDialogs::subIndexChoice_data()
{
    QTest::addColumn<QString>("typed"); // empty: the first entry stays
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    QTest::newRow("first entry") << "" << true << 3 << int(QDialog::Accepted);
    QTest::newRow("typed number") << "200" << true << 200 << int(QDialog::Accepted);
    // The text is read as a decimal number: 0x10 gives 0 and not 16, and the dialog is accepted
    // all the same. The result 0 can therefore mean a typed 0 as well as an unreadable text.
    QTest::newRow("hexadecimal is no decimal") << "0x10" << true << 0 << int(QDialog::Accepted);
    // A typed number is not held to the range of a sub-index, so a caller that stores it in 8 bits
    // has to check it first.
    QTest::newRow("beyond 255 as typed") << "300" << true << 300 << int(QDialog::Accepted);
    // After Cancel the getter still gives the current entry, 3; the result of exec is what tells
    // the two cases apart.
    QTest::newRow("Cancel") << "" << false << 3 << int(QDialog::Rejected);
}

void TestSmallDialogs::subIndexChoice()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, value);
    QFETCH(int, result);

    SelectSubindexDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("SelectSubindexDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Sub index"));
    QCOMPARE(child<QLabel>(dialog, "label")->text(), QStringLiteral("Select new sub index:"));
    dialog.fillSubs({3, 4, 10});
    auto *subs = child<QComboBox>(dialog, "cbSubs");
    QCOMPARE(subs->count(), 3);
    QCOMPARE(subs->itemText(2), QStringLiteral("10"));
    const int run = runDialog(dialog, [&] {
        // setEditText changes the text and not the chosen entry. A number outside the list, such
        // as 200, can therefore be found only in the text.
        if (!typed.isEmpty())
            subs->setEditText(typed);
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    }, QStringLiteral("select_subindex"));
    QCOMPARE(run, result);
    QCOMPARE(dialog.getSubValue(), value);
}

void TestSmallDialogs::indexDestination_data()
{
    QTest::addColumn<QString>("number"); // as typed over the proposal; "-": left unchanged
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("index");
    QTest::newRow("proposal unchanged") << "-" << true << 0x2001;
    QTest::newRow("hexadecimal") << "0x2001" << true << 8193;
    QTest::newRow("decimal") << "8193" << true << 8193;
    // The prefix selects the base: 0x2001 is 2 * 4096 + 1 = 8193, and octal 020001 is 2 * 8^4 + 1,
    // the same number.
    QTest::newRow("octal") << "020001" << true << 8193;
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("letters") << "abc" << true << 0;
    // The whole text has to be a number; the leading 12 is not taken on its own.
    QTest::newRow("digits and letters") << "12ab" << true << 0;
    // The leading 0 selects octal, which has no digit 8, so the text is refused and not read as
    // decimal 8.
    QTest::newRow("no octal digit") << "08" << true << 0;
    // 0x12000 is 73728 and does not fit into 16 bits. The answer is 0 and not the lower 16 bits,
    // 0x2000, which would name a different object.
    QTest::newRow("above 16 bits") << "0x12000" << true << 0;
    QTest::newRow("Cancel") << "0x3000" << false << 0;
}

void TestSmallDialogs::indexDestination()
{
    QFETCH(QString, number);
    QFETCH(bool, ok);
    QFETCH(int, index);

    IndexDestinationDialog dialog(QStringLiteral("Speed"), 0x2001);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Paste destination ..."));
    QCOMPARE(child<QLabel>(dialog, "label")->text(), QStringLiteral("Object to paste:"));
    QCOMPARE(child<QLabel>(dialog, "label_2")->text(), QStringLiteral(" Destination Index:"));
    QCOMPARE(child<QLineEdit>(dialog, "edtObject")->text(), QStringLiteral("0x2001"));
    runDialog(dialog, [&] {
        if (number != QLatin1String("-"))
            child<QLineEdit>(dialog, "edtObject")->setText(number);
        child<QLineEdit>(dialog, "edtName")->setText(QString());
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    }, QStringLiteral("index_destination"));
    QCOMPARE(int(dialog.getIndex()), index);
    // The name is taken at OK, also when it was emptied.
    QCOMPARE(dialog.getName(), QString());
    // The proposal is padded to four hexadecimal digits, so 5 is shown as 0x0005. The unnamed
    // dialog lives until the end of the whole expression, long enough for its text to be read.
    QCOMPARE(IndexDestinationDialog(QString(), 5).findChild<QLineEdit *>("edtObject")->text(),
             QStringLiteral("0x0005"));
}

// Escape and close() are two ways out that press no button. In both cases the valid proposal
// 0x2001 is still in the field, and the index must be 0 nevertheless.
void TestSmallDialogs::indexDestinationClosedOtherwise()
{
    IndexDestinationDialog dialog(QStringLiteral("Speed"), 0x2001);
    runDialog(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(int(dialog.getIndex()), 0);
    IndexDestinationDialog closed(QStringLiteral("Speed"), 0x2001);
    runDialog(closed, [&] { closed.close(); });
    QCOMPARE(int(closed.getIndex()), 0);
}

void TestSmallDialogs::pgnDestination_data()
{
    QTest::addColumn<QString>("number"); // "-": the proposal unchanged
    QTest::addColumn<QString>("radio");  // rbTX, rbRX or none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("pgn");
    QTest::addColumn<bool>("transmit");
    // 0x10000 is 65536, one more than 16 bits can hold; a cut to 16 bits would give 0. No
    // direction is chosen in this row, and that counts as not transmitting.
    QTest::newRow("data page 1 unchanged") << "-" << "" << true << 0x10000u << false;
    QTest::newRow("hexadecimal, transmit") << "0x10000" << "rbTX" << true << 0x10000u << true;
    QTest::newRow("receive") << "61444" << "rbRX" << true << 61444u << false;
    // A negative number becomes 0 and does not wrap round to a large unsigned one. The direction
    // is still taken over.
    QTest::newRow("negative") << "-5" << "rbTX" << true << 0u << true;
    // Cancel drops the number and the direction, although both were entered.
    QTest::newRow("Cancel") << "61444" << "rbTX" << false << 0u << false;
}

void TestSmallDialogs::pgnDestination()
{
    QFETCH(QString, number);
    QFETCH(QString, radio);
    QFETCH(bool, ok);
    QFETCH(uint, pgn);
    QFETCH(bool, transmit);

    PgnDestinationDialog dialog(QStringLiteral("EEC1"), 0x10000);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Paste destination ..."));
    QCOMPARE(child<QLineEdit>(dialog, "edtObject")->text(), QStringLiteral("65536"));
    QVERIFY(!child<QRadioButton>(dialog, "rbTX")->isChecked());
    QVERIFY(!child<QRadioButton>(dialog, "rbRX")->isChecked());
    runDialog(dialog, [&] {
        if (number != QLatin1String("-"))
            child<QLineEdit>(dialog, "edtObject")->setText(number);
        if (!radio.isEmpty())
            child<QRadioButton>(dialog, qPrintable(radio))->click();
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    }, QStringLiteral("pgn_destination"));
    QCOMPARE(dialog.getPgn(), pgn);
    QCOMPARE(dialog.isTransmit(), transmit);
    QCOMPARE(dialog.getName(), ok ? QStringLiteral("EEC1") : QString());
}

void TestSmallDialogs::canIdMirror_data()
{
    QTest::addColumn<QString>("field"); // the spin box is typed into, the hex field pasted into
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    QTest::newRow("decimal 2047") << "spCANID" << "2047" << 2047 << "7ff";
    QTest::newRow("hex 7FF") << "leSPN" << "7FF" << 2047 << "7ff";
    // The hex field is rewritten from the number: 00FF becomes 255 and is shown as ff, without
    // leading zeros and in small letters.
    QTest::newRow("hex 00FF") << "leSPN" << "00FF" << 255 << "ff";
    QTest::newRow("hex not a number") << "leSPN" << "xyz" << 0 << "0";
    // 0x20000000 is 2^29, one above the largest 29-bit number 0x1FFFFFFF. It becomes 0 and is not
    // limited to the maximum.
    QTest::newRow("hex beyond 29 bits") << "leSPN" << "20000000" << 0 << "0";
}

void TestSmallDialogs::canIdMirror()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(int, value);
    QFETCH(QString, hex);

    AddCANIDDialog dialog;
    auto *spin = child<QSpinBox>(dialog, "spCANID");
    auto *hexField = child<QLineEdit>(dialog, "leSPN");
    QCOMPARE(hexField->text(), QString());
    // Starting from 17 makes the rows that expect 0 meaningful, since the input then has to change
    // the number.
    spin->setValue(17);
    if (field == QLatin1String("spCANID")) {
        spin->clear();
        // The keys arrive one by one, so the hex field has to follow 2, 20, 204 and 2047 and must
        // not disturb the typing in between.
        QTest::keyClicks(spin, input);
    } else {
        // setText emits textChanged but not textEdited, so a mirror that listened to textEdited
        // alone would miss this input.
        hexField->setText(input); // pasted
    }
    QCOMPARE(spin->value(), value);
    QCOMPARE(hexField->text(), hex);
}

void TestSmallDialogs::canIdResult_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("transmit"); // setDirection
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("canId");
    QTest::addColumn<int>("direction");
    // 0x12345 is wider than the 11 bits of a standard identifier, yet it comes back unchanged:
    // leaving the extended box clear does not limit the number.
    QTest::newRow("standard, transmit") << 0x12345 << false << true << true << 0x12345u << 0x55;
    // The extended flag is added as bit 29: 0x18FEF100 | 0x20000000 = 0x38FEF100.
    QTest::newRow("extended, receive") << 0x18FEF100 << true << false << true << 0x38FEF100u << 0x77;
    // After Cancel the identifier is 0, without the extended flag, while the direction given by
    // setDirection is still reported.
    QTest::newRow("Cancel, extended") << 0x123 << true << true << false << 0u << 0x55;
}

void TestSmallDialogs::canIdResult()
{
    QFETCH(int, value);
    QFETCH(bool, extended);
    QFETCH(bool, transmit);
    QFETCH(bool, ok);
    QFETCH(uint, canId);
    QFETCH(int, direction);

    AddCANIDDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add CANID"));
    dialog.setDirection(transmit);
    const int result = runDialog(dialog, [&] {
        child<QSpinBox>(dialog, "spCANID")->setValue(value);
        child<QCheckBox>(dialog, "cbExtended")->setChecked(extended);
        child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("Motor"));
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    }, QStringLiteral("add_can_id"));
    QCOMPARE(result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // getPgn writes the direction here. 0 is neither 0x55 nor 0x77, so the check below shows that
    // it was really written.
    quint8 code = 0;
    QCOMPARE(dialog.getPgn(code), canId);
    QCOMPARE(int(code), direction);
    // Asking twice does not count the extended flag twice.
    QCOMPARE(dialog.getPgn(code), canId);
    QCOMPARE(dialog.getName(), QStringLiteral("Motor"));
}

void TestSmallDialogs::energyBusDevice_data()
{
    QTest::addColumn<int>("entry"); // -1: untouched
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("selection");
    QTest::newRow("default") << -1 << true << "Battery";
    // Entries count from 0, so 6 picks the seventh.
    QTest::newRow("seventh entry") << 6 << true << "Security Device/Extension";
    QTest::newRow("Cancel") << 3 << false << "";
}

void TestSmallDialogs::energyBusDevice()
{
    QFETCH(int, entry);
    QFETCH(bool, ok);
    QFETCH(QString, selection);

    EBDeviceSelectionDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select EnergyBus device"));
    auto *devices = child<QComboBox>(dialog, "comboBox");
    QCOMPARE(devices->count(), 9);
    QVERIFY(!devices->itemIcon(6).isNull());
    QVERIFY(devices->itemIcon(7).isNull());
    runDialog(dialog, [&] {
        if (entry >= 0)
            devices->setCurrentIndex(entry);
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    }, QStringLiteral("energybus_device"));
    QCOMPARE(dialog.getSelection(), selection);
}

// One dialog goes through the whole sequence, so each step starts from what the step before has
// left: key checks, accepting, taking the values out, then a language change.
void TestSmallDialogs::metadataEntry()
{
    MetaDataInputDialog dialog;
    auto *key = child<QLineEdit>(dialog, "edtKey");
    auto *value = child<QLineEdit>(dialog, "edtValue");
    auto *info = child<QLabel>(dialog, "lblInfo");
    auto *ok = child<QPushButton>(dialog, "btnOk");
    QVERIFY(!ok->isEnabled());
    QCOMPARE(info->text(), QString());

    // The owner answers every key change; "taken" is the key it holds.
    QStringList asked;
    // The signal is answered while setText is still running, so the label and the button can be
    // checked directly after each key change.
    connect(&dialog, &MetaDataInputDialog::keyChanged, &dialog, [&](const QString &k) {
        asked << k;
        dialog.setKeyExistsAlready(k == QLatin1String("taken"));
    });
    key->setText(QStringLiteral("taken"));
    QCOMPARE(info->text(), QStringLiteral("Key exists already"));
    QVERIFY(!ok->isEnabled());
    // The blank in front makes this a different key: the dialog passes the text on untrimmed, and
    // the owner compares it exactly.
    key->setText(QStringLiteral(" taken"));
    QCOMPARE(info->text(), QString());
    QVERIFY(ok->isEnabled());
    key->clear();
    QVERIFY(!ok->isEnabled());
    QCOMPARE(asked, (QStringList{"taken", " taken", ""}));

    key->setText(QStringLiteral("unit"));
    const int result = runDialog(dialog, [&] { ok->click(); }, QStringLiteral("metadata_entry"));
    QCOMPARE(result, int(QDialog::Accepted));
    // The value starts as x, so the empty text expected below shows that getValues has overwritten
    // it.
    QString gotKey, gotValue = QStringLiteral("x");
    // getValues also empties both fields and disables OK, so the entry can be fetched once and the
    // dialog is ready for the next one.
    dialog.getValues(gotKey, gotValue);
    QCOMPARE(gotKey, QStringLiteral("unit"));
    QCOMPARE(gotValue, QString());
    QCOMPARE(key->text(), QString());
    QCOMPARE(value->text(), QString());
    QVERIFY(!ok->isEnabled());

    // A language change clears the warning and leaves OK as it is.
    key->setText(QStringLiteral("taken"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns. With the warning gone, the disabled button
    // is what still shows that the key is taken.
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(info->text(), QString());
    QVERIFY(!ok->isEnabled());
}

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
