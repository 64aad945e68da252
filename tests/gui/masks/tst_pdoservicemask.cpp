// The service "PDO": the PDOs and MPDOs it creates from the template
// database, its refusals and questions, its transmission types, the pause
// of the mapping choice after a type switch, and the EnergyBus edition.

#include "odfixture.h"
#include "pdoservicemaskform.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace odfixture;

namespace {

// Name of the edition that energyBusEdition() switches to; the other tests run with the edition
// that init() sets.
const QString EnergyBus = QStringLiteral("EnergyBus Brelvant");

// A project database with the mask open on node 0 in create mode. The mask works on the address of
// db, so db is declared first: members are destroyed in reverse order, and the mask goes before
// the database it points to. Tests build their own Service, so objects made by one are not seen by
// the next.
struct Service
{
    ObjectDataBase db;
    QScopedPointer<PDOServiceMaskForm> mask;

    explicit Service(bool withSync = false, bool expert = true)
    {
        QVERIFY(db.createNewDataBase());
        // The SYNC COB-ID object has to be in the project before updateData() runs, because the
        // list of transmission types depends on it: three entries without it, 244 with it.
        if (withSync)
            add(db, 0x1005, object(QStringLiteral("COB ID SYNC"), 7), {sub(QStringLiteral("COB ID SYNC"))});
        mask.reset(new PDOServiceMaskForm);
        // Database, node, expert flag and create flag are set before updateData(), since the tests
        // read the filled widgets straight after construction.
        mask->setProjectDatabase(&db);
        mask->setNode(0);
        mask->setExpertFlag(expert);
        mask->setCreateServiceFlag(true);
        mask->updateData();
    }
    // Looks a widget up by its object name, so renaming a widget in the form breaks the tests that
    // use it. findChild() gives null if no child has both the name and the type; T may be a base
    // class such as QWidget.
    template<typename T> T *w(const char *name) const { return mask->findChild<T *>(name); }
    // The user picks a type.
    void chooseType(int row) const
    {
        auto *types = w<QComboBox>("cbType");
        types->setCurrentIndex(row);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. The signal is therefore raised by name, with the item text as argument, so that
        // the mask reacts as it would to a real choice.
        QMetaObject::invokeMethod(types, "activated", Q_ARG(QString, types->itemText(row)));
    }
    QStringList transmissionTypes() const
    {
        QStringList texts;
        auto *box = w<QComboBox>("cbTranstype");
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // "0x1400 0=2 1=..." with every sub-index of the object.
    QString dump(quint16 index) const
    {
        // Four lower-case hex digits, so expected texts read "0x1a04" and not "0x1A04".
        QStringList parts{QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'))};
        for (const quint8 number : db.getSubIndices(0, index, 0))
            parts << QStringLiteral("%1=%2").arg(number).arg(db.getSubIndexValue(0, index, number));
        return parts.join(QLatin1Char(' '));
    }
    // Sub-index 0 of a mapping object as access type and implementation: "const 1" is expected for
    // the static choice and "rw 0" for the dynamic one.
    QString zero(quint16 index) const
    {
        Sub record;
        db.getSubIndexData(0, index, 0, record);
        return QStringLiteral("%1 %2").arg(record.accesstype).arg(record.implementation);
    }
};

} // namespace

class TestPdoServiceMask : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so the edition set by
    // energyBusEdition() does not carry over to a test that runs after it.
    void init() { useEdition(); }
    void creates_data();
    void creates();
    void refusals_data();
    void refusals();
    void overwriteQuestions();
    void missingTemplate();
    void transmissionTypes();
    void typeSwitch();
    void energyBusEdition();
};

// PDO number n is expected at 0x1400 + n - 1 for receive and 0x1800 + n - 1 for transmit, with the
// mapping object 0x200 higher. Numbers 1 to 4 get a COB-ID built from the node-ID, 0x100 apart:
// receive 3 is $NODEID+0x200+2*0x100 = $NODEID+0x400. From 5 on the value is 0x80000000, whose bit
// 31 marks a PDO as not valid in CANopen.
void TestPdoServiceMask::creates_data()
{
    QTest::addColumn<int>("type");      // row of cbType
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mapping");   // row of cbMapping
    QTest::addColumn<QString>("boxes"); // i inhibit, e event, s sync
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("zero"); // access and kind of the mapping's sub-index 0

    QTest::newRow("receive 1, static") << 0 << "1" << 1 << 0 << ""
                                       << QStringList{"0x1400 0=2 1=$NODEID+0x200 2=254", "0x1600 0=0"} << "const 1";
    // Number 5 is the first without a default COB-ID. The inhibit time entered as 10 is stored as
    // 100 in sub-index 3, while the event time of 100 goes unchanged into sub-index 5. The SYNC
    // value goes into sub-index 6, and sub-index 4 is not made.
    QTest::newRow("transmit 5, all boxes") << 1 << "5" << 1 << 0 << "ies"
                                           << QStringList{"0x1804 0=6 1=0x80000000 2=254 3=100 5=100 6=3", "0x1a04 0=0"}
                                           << "const 1";
    // Sub-index 0 follows the optional entries: with the inhibit time alone the highest sub-index
    // is 3.
    QTest::newRow("transmit 2, inhibit only") << 1 << "2" << 1 << 0 << "i"
                                              << QStringList{"0x1801 0=3 1=$NODEID+0x280 2=254 3=100", "0x1a01 0=0"}
                                              << "const 1";
    // Sub-index 0 holds the highest sub-index, not the number of entries: it is 5 here although 3
    // and 4 are absent.
    QTest::newRow("receive, dynamic") << 0 << "1" << 1 << 1 << "e"
                                      << QStringList{"0x1400 0=5 1=$NODEID+0x200 2=254 5=100", "0x1600 0=0"} << "rw 0";
    // For an MPDO the second row of cbMapping selects the mode, and the count of the mapping
    // object carries it: 0xff for DAM, 0xfe for SAM. The transmit DAM case also gets an entry in
    // sub-index 1, which the receive DAM row below does not.
    QTest::newRow("transmit MPDO, DAM") << 3 << "1" << 1 << 0 << ""
                                        << QStringList{"0x1800 0=2 1=$NODEID+0x180 2=254", "0x1a00 0=0xff 1=0x0000"}
                                        << "const 1";
    QTest::newRow("receive MPDO, DAM") << 2 << "1" << 1 << 0 << ""
                                       << QStringList{"0x1400 0=2 1=$NODEID+0x200 2=254", "0x1600 0=0xff"} << "const 1";
    QTest::newRow("receive MPDO, SAM") << 2 << "4" << 1 << 1 << ""
                                       << QStringList{"0x1403 0=2 1=$NODEID+0x500 2=254", "0x1603 0=0xfe"} << "const 1";
    // The run crosses the border between numbers 4 and 5, so the first two objects have a COB-ID
    // with $NODEID and the last two have 0x80000000. The mapping objects come last because the
    // comparison goes by index, not by order of creation.
    QTest::newRow("receive 3, four at once")
        << 0 << "3" << 4 << 0 << ""
        << QStringList{"0x1402 0=2 1=$NODEID+0x400 2=254", "0x1403 0=2 1=$NODEID+0x500 2=254",
                       "0x1404 0=2 1=0x80000000 2=254", "0x1405 0=2 1=0x80000000 2=254",
                       "0x1602 0=0", "0x1603 0=0", "0x1604 0=0", "0x1605 0=0"}
        << "const 1";
    // Upper end of the range: 0x1800 + 508 = 0x19fc for number 509, and number 512 lands on
    // 0x19ff, the last index of the transmit block. Its mapping object is 0x1bff.
    QTest::newRow("transmit 509 to 512") << 1 << "509" << 4 << 0 << ""
                                         << QStringList{"0x19fc 0=2 1=0x80000000 2=254", "0x19fd 0=2 1=0x80000000 2=254",
                                                        "0x19fe 0=2 1=0x80000000 2=254", "0x19ff 0=2 1=0x80000000 2=254",
                                                        "0x1bfc 0=0", "0x1bfd 0=0", "0x1bfe 0=0", "0x1bff 0=0"}
                                         << "const 1";
}

void TestPdoServiceMask::creates()
{
    QFETCH(int, type);
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(int, mapping);
    QFETCH(QString, boxes);
    QFETCH(QStringList, objects);
    QFETCH(QString, zero);

    Service s;
    // The type comes first because chSyncCounter is enabled for the transmit PDO but not for the
    // receive PDO the mask starts with, and click() does nothing on a disabled button.
    s.chooseType(type);
    s.w<QLineEdit>("edtNumber")->setText(number);
    s.w<QSpinBox>("spCount")->setValue(count);
    // The mapping choice may still be paused by the type switch; setCurrentIndex() works on a
    // disabled combo box as well.
    s.w<QComboBox>("cbMapping")->setCurrentIndex(mapping);
    if (boxes.contains(QLatin1Char('i'))) {
        // click() and not setChecked(), because the number field beside the box reacts to the
        // user's click; transmissionTypes() checks this difference.
        s.w<QCheckBox>("cbInhibit")->click();
        s.w<QSpinBox>("spInhits")->setValue(10);
    }
    if (boxes.contains(QLatin1Char('e'))) {
        s.w<QCheckBox>("cbEvent")->click();
        s.w<QSpinBox>("spEvent")->setValue(100);
    }
    if (boxes.contains(QLatin1Char('s'))) {
        s.w<QCheckBox>("chSyncCounter")->click();
        s.w<QLineEdit>("edtSyncCounter")->setText(QStringLiteral("3"));
    }
    if (type == 1 && boxes == QLatin1String("ies")) {
        s.mask->show();
        saveScreenshot(s.mask.data(), QStringLiteral("mask-pdo-service"));
    }
    // No question is scripted: the project holds no object yet, so there is nothing to overwrite.
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);

    QStringList made;
    // The whole index range is read, so an object made in excess fails the test just as a missing
    // one does.
    for (const quint16 index : s.db.getIndices(0, 0, 0xFFFF))
        made << s.dump(index);
    QCOMPARE(made, objects);
    // The communication objects come from the template with their names.
    const quint16 firstCommunication = s.db.getIndices(0, 0x1400, 0x19FF).first();
    // The mapping object lies 0x200 above its communication object, for example 0x1804 and 0x1a04.
    QCOMPARE(s.zero(quint16(firstCommunication + 0x200)), zero);
    // Rows 1 and 3 of cbType are the transmit types, 0 and 2 the receive types, so the remainder
    // tells which name to expect.
    QCOMPARE(s.db.getIndexName(0, firstCommunication),
             type % 2 ? QStringLiteral("Transmit PDO Communication Parameter")
                      : QStringLiteral("Receive PDO Communication Parameter"));
}

// The accepted numbers run from 1 to 512, and the count must not lead past the end. The rows cover
// text that is no number, a number outside the range, and a valid number whose last PDO is not.
void TestPdoServiceMask::refusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("letters") << "ab" << 1;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("999") << "999" << 1;
    // 511 + 4 - 1 = 514, past 512. The first object of this request would be 0x1400 + 510 =
    // 0x15FE, the one the test has put in place.
    QTest::newRow("511 with count 4") << "511" << 4;
    // 2 + 512 - 1 = 513: one too many, although number and count are each possible alone.
    QTest::newRow("2 with count 512") << "2" << 512;
}

void TestPdoServiceMask::refusals()
{
    QFETCH(QString, number);
    QFETCH(int, count);

    Service s;
    // An object the request would be asked about, were it not refused.
    add(s.db, 0x15FE, object(QStringLiteral("Existing"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("1"))});
    s.w<QLineEdit>("edtNumber")->setText(number);
    s.w<QSpinBox>("spCount")->setValue(count);
    // The spy starts after the object was added, so it counts only what saveData() causes. Zero
    // notices means the request is turned down as a whole, before a first PDO is written.
    QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
    ScriptedPrompt prompt;
    QVERIFY(!s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(s.db.getIndices(0, 0, 0xFFFF), QList<quint16>{0x15FE});
}

void TestPdoServiceMask::overwriteQuestions()
{
    // 0x1401 exists: the question comes after 0x1400 and 0x1600 were made;
    // Cancel keeps them and leaves 0x1401 as it was.
    {
        Service s;
        add(s.db, 0x1401, object(QStringLiteral("Existing"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("7"))});
        // Asks for PDOs 1 to 3, that is 0x1400 to 0x1402 with 0x1600 to 0x1602; the second
        // communication object is the occupied one.
        s.w<QSpinBox>("spCount")->setValue(3);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1401), QMessageBox::Cancel, QStringLiteral("mask-overwrite-question"));
        QVERIFY(!s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        // Neither 0x1601 nor 0x1402 is there: Cancel ends the whole run and does not just skip the
        // occupied object.
        QCOMPARE(s.db.getIndices(0, 0, 0xFFFF), (QList<quint16>{0x1400, 0x1401, 0x1600}));
        QCOMPARE(s.dump(0x1401), QStringLiteral("0x1401 0=7"));
        QCOMPARE(s.db.getIndexName(0, 0x1401), QStringLiteral("Existing"));
    }
    // An existing mapping object is asked about too; OK replaces it.
    {
        Service s;
        add(s.db, 0x1600, object(QStringLiteral("Old mapping"), 9),
            {sub(QStringLiteral("Count"), 5, QStringLiteral("1")), sub(QStringLiteral("Entry"), 7, QStringLiteral("0x20000108"))});
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1600), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        // The old entry in sub-index 1 is gone too, so the object is replaced and not merged with
        // the template.
        QCOMPARE(s.dump(0x1600), QStringLiteral("0x1600 0=0"));
        QCOMPARE(s.db.getIndexName(0, 0x1600), QStringLiteral("Receive PDO Mapping Parameter"));
    }
}

void TestPdoServiceMask::missingTemplate()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The folder exists but holds no objects.data. It is a static setting shared by the masks, so
    // it outlives this Service.
    BaseObjectMask::setTemplateFolder(empty.path());
    Service s;
    QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
    ScriptedPrompt prompt;
    Prompt::Message box = ScriptedPrompt::box(
        QMessageBox::Warning,
        QStringLiteral("The template database %1/objects.data cannot be opened.").arg(empty.path()), QString(),
        QMessageBox::Ok);
    box.title = QCoreApplication::applicationName();
    prompt.message(box, QMessageBox::Ok);
    const bool created = s.mask->saveData();
    // Put back before the first check of the result, because a failing QVERIFY or QCOMPARE leaves
    // the function at once and later tests would run with the empty folder. The result is kept in
    // a variable for that reason.
    BaseObjectMask::setTemplateFolder(QString());
    QVERIFY(!created);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(writes.count(), 0);
    QVERIFY(s.db.getIndices(0, 0, 0xFFFF).isEmpty());
}

void TestPdoServiceMask::transmissionTypes()
{
    // Without 0x1005 in the project the synchronous types are not offered, which leaves 253 to
    // 255, and 254 is preselected.
    Service plain;
    QCOMPARE(plain.transmissionTypes(),
             (QStringList{"253 - RTR-only (event-driven)", "254 - event-driven (manufacturer-specific)",
                          "255 - event-driven (profile specific)"}));
    auto *types = plain.w<QComboBox>("cbTranstype");
    QCOMPARE(types->currentData().toInt(), 254);
    // The text set at the start ends in a space; after a type switch typeSwitch() expects it
    // without one.
    QCOMPARE(plain.w<QLabel>("labelMapping")->text(), QStringLiteral("Mapping: "));
    QCOMPARE(plain.w<QLineEdit>("edtNumber")->text(), QStringLiteral("1"));
    QCOMPARE(plain.w<QLineEdit>("edtNumber")->maxLength(), 3);

    // The number fields follow the user's clicks on their boxes only.
    auto *inhibit = plain.w<QCheckBox>("cbInhibit");
    auto *inhibitTime = plain.w<QSpinBox>("spInhits");
    QVERIFY(!inhibitTime->isEnabled());
    inhibit->click();
    QVERIFY(inhibitTime->isEnabled());
    // setChecked() changes the box without emitting clicked(), so the time field stays enabled
    // although the box is now off.
    inhibit->setChecked(false);
    QVERIFY(inhibitTime->isEnabled());
    QVERIFY(!plain.w<QCheckBox>("chSyncCounter")->isEnabled());

    Service synced(true);
    const QStringList texts = synced.transmissionTypes();
    // The types 0 to 240 and 253 to 255 make 241 + 3 = 244 entries. Up to 240 the row equals the
    // type; 241 to 252 are left out, so 253 is in row 241.
    QCOMPARE(texts.size(), 244);
    QCOMPARE(texts.at(0), QStringLiteral("0 - synchronous (acyclic)"));
    QCOMPARE(texts.at(3), QStringLiteral("3 - synchronous (cyclic every 3rd SYNC)"));
    QCOMPARE(texts.at(21), QStringLiteral("21 - synchronous (cyclic every 21th SYNC)"));
    QCOMPARE(texts.at(240), QStringLiteral("240 - synchronous (cyclic every 240th SYNC)"));
    QCOMPARE(synced.w<QComboBox>("cbTranstype")->currentText(),
             QStringLiteral("254 - event-driven (manufacturer-specific)"));
    // Row 1 is type 1, and it is the number alone, not the item text, that reaches sub-index 2 of
    // 0x1400.
    synced.w<QComboBox>("cbTranstype")->setCurrentIndex(1);
    QVERIFY(synced.mask->saveData());
    QCOMPARE(synced.db.getSubIndexValue(0, 0x1400, 2), QStringLiteral("1"));
}

void TestPdoServiceMask::typeSwitch()
{
    Service s;
    auto *label = s.w<QLabel>("labelMapping");
    auto *mapping = s.w<QComboBox>("cbMapping");
    auto *sync = s.w<QCheckBox>("chSyncCounter");
    // The second row is chosen before the switch to show that the row survives while its text
    // changes from "dynamic" to "SAM".
    mapping->setCurrentIndex(1);
    s.chooseType(1);
    QVERIFY(sync->isEnabled());
    sync->click();
    s.chooseType(2);
    // Leaving the transmit PDO both disables the SYNC box and clears it, so a tick set for the
    // former type cannot stay behind unseen.
    QVERIFY(!sync->isEnabled() && !sync->isChecked());
    QCOMPARE(label->text(), QStringLiteral("MPDO Mode:"));
    QCOMPARE(mapping->currentIndex(), 1);
    QCOMPARE(mapping->currentText(), QStringLiteral("SAM"));
    // The mapping choice pauses after the switch, then comes back.
    QVERIFY(!label->isEnabled() && !mapping->isEnabled());
    // The choice is enabled again from the event loop, so the test has to poll: QTRY_VERIFY keeps
    // processing events until the condition holds or its time runs out.
    QTRY_VERIFY(label->isEnabled() && mapping->isEnabled());
    s.chooseType(0);
    QCOMPARE(label->text(), QStringLiteral("Mapping:"));
    QCOMPARE(mapping->itemText(0), QStringLiteral("static"));
    QCOMPARE(mapping->itemText(1), QStringLiteral("dynamic"));

    // The mask goes while the pause runs: nothing is left to fire.
    s.chooseType(3);
    QVERIFY(!mapping->isEnabled());
    s.mask.reset();
    // Keeps the event loop running after the mask is deleted, so that a pause timer still pending
    // would show itself here.
    QTest::qWait(150);
}

void TestPdoServiceMask::energyBusEdition()
{
    useEdition(EnergyBus);
    // The widgets this edition locks for a user without the expert flag as long as a receive PDO
    // is chosen.
    const char *const locked[] = {"cbTranstype", "cbInhibit", "cbEvent", "chSyncCounter"};
    // Returns the names of the enabled widgets as one text, so a failing comparison shows which of
    // them differ. An empty text means that the four are locked.
    auto enabled = [&](const Service &s) {
        QStringList on;
        for (const char *name : locked) {
            if (s.w<QWidget>(name)->isEnabled())
                on << QLatin1String(name);
        }
        return on.join(QLatin1Char(','));
    };

    Service user(false, false);
    QCOMPARE(user.w<QComboBox>("cbTranstype")->currentData().toInt(), 255);
    QCOMPARE(enabled(user), QString());
    user.chooseType(1);
    QCOMPARE(enabled(user), QStringLiteral("cbTranstype,cbInhibit,cbEvent,chSyncCounter"));
    // Row 0 is type 253, as there is no SYNC object. Going back to the receive PDO must undo this
    // choice: 255 is set again, the fields lock, and the inhibit and event boxes are off.
    user.w<QComboBox>("cbTranstype")->setCurrentIndex(0);
    user.chooseType(0);
    QCOMPARE(user.w<QComboBox>("cbTranstype")->currentData().toInt(), 255);
    QCOMPARE(enabled(user), QString());
    QVERIFY(!user.w<QCheckBox>("cbInhibit")->isChecked() && !user.w<QCheckBox>("cbEvent")->isChecked());

    Service expert(false, true);
    QCOMPARE(expert.w<QComboBox>("cbTranstype")->currentData().toInt(), 255);
    QCOMPARE(enabled(expert), QStringLiteral("cbTranstype,cbInhibit,cbEvent,chSyncCounter"));
    expert.w<QComboBox>("cbTranstype")->setCurrentIndex(0);
    // With the expert flag the chosen 253 survives the switch. Only the SYNC box is disabled,
    // because a receive MPDO has no SYNC value, not because of the edition.
    expert.chooseType(2);
    QCOMPARE(expert.w<QComboBox>("cbTranstype")->currentData().toInt(), 253);
    QCOMPARE(enabled(expert), QStringLiteral("cbTranstype,cbInhibit,cbEvent"));
    // The test does not click these boxes; the mask itself has ticked them.
    QVERIFY(expert.w<QCheckBox>("cbInhibit")->isChecked() && expert.w<QCheckBox>("cbEvent")->isChecked());
}

// QTEST_MAIN supplies the QApplication that the widgets need. The moc file is included below it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPdoServiceMask)
#include "tst_pdoservicemask.moc"
