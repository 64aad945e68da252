// Import File: on a CANopen line the object import dialog opened from the
// main window, a file read and some of its objects imported, and the objects
// shown by the object dictionary page; the dialog is made once and made anew
// after it was closed. On J1939 and raw CAN lines the parameter-group and
// CAN identifier import dialogs, through their real widgets, into the shown
// line.

#include "appfixture.h"

#include "fileimportdialog.h"
#include "j1939projectimportdialog.h"
#include "objectdictionaryform.h"
#include "rawcanprojectimportdialog.h"
#include "tavrintreewidget.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// The macro is a string literal set by the build, which is why it can be joined to the path. The
// tests count on this file holding exactly the objects 0x2000, 0x6000 and 0x6001 in the range they
// read.
const QString Fixture = QStringLiteral(ZVX_SOURCE_DIR "/tests/gui/import/data/three.eds");

// Searches all levels below the parent for a widget with both the type and the name. A missing one
// ends the whole test program with its name, so callers can use the result without a check.
template <typename T> T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Number and direction together identify a group or message: 0xFEF1 can exist once as Tx and once
// as Rx in the same line, which the import tests make use of.
constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

// Adds a group with one signal. A failing QVERIFY marks the running test as failed but returns
// from this helper only, so the caller continues.
void addGroup(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const QString &name)
{
    ObjectDataBase::PGN group;
    group.name = name;
    group.number = number;
    group.direction = direction;
    // Has to agree with the single signal added below.
    group.mappingcount = 1;
    QVERIFY(db.addPGN(line, number, group));
    ObjectDataBase::SPN spn;
    spn.name = name + QStringLiteral(" signal");
    spn.pgnnumber = number;
    spn.direction = direction;
    spn.datatype = 5;
    // The source holds 0 here, so the 2 found after the import can only come from the choice made
    // in the dialog.
    spn.implementation = 0;
    // The signal number 700 is fixed because parameterGroupImport reads the imported signals back
    // under it.
    QVERIFY(db.addSPN(line, number, direction, 700, spn));
}

// Adds a message with two data elements that differ in position and implementation, so a test can
// tell which of them it reads back.
void addMessage(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction, const QString &name)
{
    ObjectDataBase::CANID message;
    message.name = name;
    message.direction = direction;
    message.mappingcount = 2;
    QVERIFY(db.addCANID(line, id, message));
    for (quint32 number = 0; number < 2; ++number) {
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("%1 element %2").arg(name).arg(number);
        element.direction = direction;
        element.number = number;
        // Places the 8-bit elements side by side: element 0 at 0 and element 1 at 8.
        element.pos = quint8(8 * number);
        element.bitsize = 8;
        element.datatype = 5;
        // Gives 0 for the first element and 2 for the second. canIdImport reads the second one, to
        // see that the source's value is kept and not replaced by a default.
        element.implementation = quint8(2 * number);
        QVERIFY(db.addDataElement(line, id, direction, number, element));
    }
}

// A project file whose line 1 holds groups in both directions and raw CAN
// messages.
QString writeSourceProject(const QTemporaryDir &dir)
{
    // The file lives in the caller's temporary directory, so that object has to stay alive for as
    // long as a dialog may read the path.
    const QString path = dir.filePath(QStringLiteral("other.qvxp"));
    ObjectDataBase source;
    if (!source.createNewDataBase() || !source.addNode(1, ObjectDataBase::NODE_DATA_T()))
        qFatal("cannot create the source project");
    // The groups are added in no sorted order, and just one of them is a Tx group, so the tests
    // can check both the order of the list and the choice by direction.
    addGroup(source, 1, 0xF004, Tx, QStringLiteral("EEC1"));
    addGroup(source, 1, 0xFEF1, Rx, QStringLiteral("CCVS"));
    addGroup(source, 1, 0xF0A0, Rx, QStringLiteral("Aux"));
    addGroup(source, 1, 0xE000, Rx, QStringLiteral("Other"));
    addMessage(source, 1, 0x181, Rx, QStringLiteral("Status"));
    addMessage(source, 1, 0x201, Tx, QStringLiteral("Command"));
    if (!source.saveDataBase(path))
        qFatal("cannot save the source project");
    return path;
}

// With visibleOnly, hidden items are left out, because the dialog's filter hides entries and does
// not remove them; count() alone would not show its effect.
QStringList listTexts(QListWidget *list, bool visibleOnly = false)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        if (!visibleOnly || !list->item(i)->isHidden())
            texts << list->item(i)->text();
    }
    return texts;
}

// Picks an entry of a combo box with the keyboard, as the user does.
void chooseEntry(QComboBox *box, int index)
{
    // Moves downwards only, so index has to be an existing entry at or after the current one;
    // otherwise the loop does nothing or does not end.
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
}

// Flattens the tree from top to bottom, children included, so a test can look for an entry without
// knowing its branch.
QStringList treeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

// Each test follows the same path: pick the edition, start a Desktop, prepare the project through
// its database, trigger Import File, work the dialog's widgets and compare the database
// afterwards. Answers for file and protocol prompts are queued in a ScriptedPrompt before the step
// that asks for them, and a pending count of 0 at the end shows that all were used.
class TestImportFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void objectImport();
    void intoTheShownLine_data();
    void intoTheShownLine();
    void dialogsByLineType_data();
    void dialogsByLineType();
    void rangeByEdition_data();
    void rangeByEdition();
    void parameterGroupImport();
    void parameterGroupsIntoTheShownLine_data();
    void parameterGroupsIntoTheShownLine();
    void canIdImport();
};

// Runs before each test and each data row. Clearing the settings matters because the dialogs store
// the last import path there; tests for another edition set it again before they make their
// Desktop.
void TestImportFile::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestImportFile::objectImport()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    ObjectDataBase::INDEX_DATA_T existing;
    existing.name = QStringLiteral("Speed in project");
    // Puts one object of the import file into the project under another name, so the dialog has to
    // mark it and the test can see later whether it was overwritten.
    QVERIFY(db->addIndex(0, 0x2000, existing));
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    QVERIFY(page);
    desktop.toolBox()->setCurrentWidget(page);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), desktop.window());
    // A second trigger while the dialog is open has to bring up the same dialog and not add
    // another one.
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(desktop.window()->findChildren<FileImportDialog *>().size(), 1);
    QVERIFY(dialog->isVisible());

    prompt.file(QStringLiteral("Select file"), Fixture);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    QCOMPARE(userSettings().value(QStringLiteral("General/importpath")).toString(), Fixture);
    // The lower bound starts at 0x6000 in this edition, which would leave out 0x2000.
    child<QLineEdit>(dialog, "edtLow")->setText(QStringLiteral("0x1000"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    // The list may be filled only after the event loop has turned, so the test waits for the
    // entries.
    QTRY_COMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("0x2000 - Speed"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("0x6000 - Digital Inputs"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("0x6001 - Device Name"));
    QCOMPARE(list->item(0)->foreground().color(), QColor(255, 25, 25));
    // An object that is new to the project has no colour of its own, which the item reports as an
    // empty brush.
    QCOMPARE(list->item(1)->foreground().style(), Qt::NoBrush);
    auto *label = child<QLabel>(dialog, "lblObjCount");
    QCOMPARE(label->text(),
             QStringLiteral("3 objects read. (1 red objects already exist in project. Import overwrites them.)"));
    saveScreenshot(dialog, QStringLiteral("fileimport-read"));

    // The offset is added to each index on import: 0x2000 becomes 0x3000, 0x6000 becomes 0x7000
    // and 0x6001 becomes 0x7001.
    child<QLineEdit>(dialog, "edtOffset")->setText(QStringLiteral("0x1000"));
    // Limits the highest sub-index, so 0x7000 ends up with the sub-indices 0 to 3 and no more.
    child<QSpinBox>(dialog, "spMaxSub")->setValue(3);
    child<QComboBox>(dialog, "cbImplementation")->setCurrentText(QStringLiteral("Managed Variables"));
    list->selectAll();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("3 objects imported as managed variables."));
    saveScreenshot(dialog, QStringLiteral("fileimport-imported"));

    QCOMPARE(db->getIndices(0, 0x2000, 0xFFFF), (QList<quint16>{0x2000, 0x3000, 0x7000, 0x7001}));
    // The red object keeps its name although it was imported too, because the offset moved the
    // copy to 0x3000.
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("Speed in project"));
    QCOMPARE(db->getSubIndices(0, 0x7000, 0), (QList<quint8>{0, 1, 2, 3}));
    // The page takes up the imported objects while the event loop runs, so its tree is read only
    // after that.
    Desktop::settle();
    const QStringList tree = treeTexts(page->findChild<TavrinTreeWidget *>(QStringLiteral("treeWidget")));
    for (const QString &entry : QStringList{"0x3000 - Speed", "0x7000 - Digital Inputs", "0x7001 - Device Name"})
        QVERIFY2(tree.contains(entry), qPrintable(tree.join(QLatin1Char('|'))));

    // Closing deletes the dialog; the next Import File makes a new one.
    QPointer<FileImportDialog> closed = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    // The QPointer turns null once the dialog is destroyed. That may need a turn of the event
    // loop, hence the waiting check.
    QTRY_VERIFY(!closed);
    desktop.action("action_Import_File")->trigger();
    dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    // The new dialog starts with the path that the first one stored in the user settings.
    QCOMPARE(child<QLineEdit>(dialog, "edtFilePath")->text(), Fixture);

    // Escape closes it the same way: no hidden dialog with an old list
    // comes back on the next Import File.
    closed = dialog;
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!closed);
    QCOMPARE(prompt.pending(), 0);
}

// The lines box names lines by their number, not by their place in it:
// with lines 0 and 40, line 40 is its second entry.
void TestImportFile::intoTheShownLine_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("other");
    QTest::newRow("line 40") << 40 << 0;
    QTest::newRow("line 0") << 0 << 40;
}

void TestImportFile::intoTheShownLine()
{
    QFETCH(int, shown);
    QFETCH(int, other);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
    db->setGeneralSettingsValue(QStringLiteral("line40type"), QStringLiteral("1"));
    desktop.window()->updateLinesComboBox();
    desktop.choose(shown);
    QCOMPARE(desktop.shownLine(), shown);
    const QList<quint16> before = db->getIndices(quint8(shown), 0x2000, 0xFFFF);
    // The other line is recorded from 0x1000 on, a wider range than for the shown line, so a stray
    // import anywhere in it would be noticed.
    const QList<quint16> untouched = db->getIndices(quint8(other), 0x1000, 0xFFFF);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    prompt.file(QStringLiteral("Select file"), Fixture);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    child<QLineEdit>(dialog, "edtLow")->setText(QStringLiteral("0x1000"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    QTRY_COMPARE(list->count(), 3);
    list->selectAll();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);

    // The shown line may already hold some of these indices, and an import overwrites them without
    // adding a second one. The expected list is therefore the union, sorted because getIndices
    // returns ascending numbers.
    QList<quint16> expected = before;
    for (quint16 index : {0x2000, 0x6000, 0x6001}) {
        if (!expected.contains(index))
            expected << index;
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(db->getIndices(quint8(shown), 0x2000, 0xFFFF), expected);
    QCOMPARE(db->getIndices(quint8(other), 0x1000, 0xFFFF), untouched);
    QCOMPARE(db->getNodes().contains(1), false);
    QCOMPARE(prompt.pending(), 0);
}

// The object import dialog on CANopen lines and on J1939 lines that serve
// CANopen objects; the parameter-group dialog on J1939 lines and the CAN
// identifier dialog on raw CAN lines.
void TestImportFile::dialogsByLineType_data()
{
    // The type is the text stored under line0type. The row names tell what each value selects; 5
    // is the type that serves both protocols, and there the shown page decides which dialogs open.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cia510");
    // The page shown when Import File is triggered; -1 leaves the first one.
    QTest::addColumn<int>("page");
    // The object names of the dialogs opened, in the order they were made.
    QTest::addColumn<QStringList>("dialogs");
    const QString objects = QStringLiteral("FileImportDialog");
    const QString groups = QStringLiteral("J1939ProjectImportDialog");
    const QString ids = QStringLiteral("RawCANProjectImportDialog");
    QTest::newRow("CANopen") << "1" << "" << -1 << QStringList{objects};
    QTest::newRow("J1939") << "2" << "0" << -1 << QStringList{groups};
    QTest::newRow("J1939 without CiA 510 setting") << "2" << "" << -1 << QStringList{groups};
    // The order counts: here the parameter-group dialog is made first, whereas on a line of type 5
    // standing on Common Settings the object dialog comes first.
    QTest::newRow("J1939 with CANopen objects") << "2" << "1" << -1 << QStringList{groups, objects};
    QTest::newRow("raw CAN") << "4" << "" << -1 << QStringList{ids};
    QTest::newRow("both, Common Settings") << "5" << "" << 0 << QStringList{objects, groups};
    QTest::newRow("both, object dictionary") << "5" << "" << 3 << QStringList{objects};
    QTest::newRow("both, J1939 signals") << "5" << "" << 5 << QStringList{groups};
    // An unknown type opens no dialog at all, and the test also sees that no prompt is left
    // waiting.
    QTest::newRow("no known type") << "7" << "" << -1 << QStringList();
}

void TestImportFile::dialogsByLineType()
{
    QFETCH(QString, type);
    QFETCH(QString, cia510);
    QFETCH(int, page);
    QFETCH(QStringList, dialogs);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    desktop.db()->setJ1939SettingsValue(QStringLiteral("cia510serversupport"), cia510);
    if (page >= 0) {
        // The page set of the line's type, then the page stood on.
        desktop.lines()->setCurrentIndex(-1);
        desktop.choose(0);
        desktop.toolBox()->setCurrentIndex(page);
        // Confirms that the page exists for this line type; otherwise the row would test another
        // page than the one it names.
        QCOMPARE(desktop.toolBox()->currentIndex(), page);
    }
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(prompt.pending(), 0);
    // The window's children are in the order they were made.
    QStringList opened;
    for (QObject *child : desktop.window()->children()) {
        // Only visible dialogs count, so one that was made but not shown is not taken for an
        // opened one.
        auto *dialog = qobject_cast<QDialog *>(child);
        if (dialog && dialog->isVisible())
            opened << dialog->objectName();
    }
    QCOMPARE(opened, dialogs);
}

// Only the EnergyBus edition outside expert mode holds the dialog to its own
// range; the window hands the dialog the state of its expert-mode action at
// every Import File.
void TestImportFile::rangeByEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("editable");
    QTest::newRow("EnergyBus") << "EnergyBus Brelvant" << false << "0x2000" << "0x5FFF" << false;
    // The same edition in expert mode gets the general range and editable fields, the same values
    // as the CANopen edition.
    QTest::newRow("EnergyBus expert") << "EnergyBus Brelvant" << true << "0x6000" << "0x9FFF" << true;
    QTest::newRow("CANopen") << "CANopen Corvane" << true << "0x6000" << "0x9FFF" << true;
}

void TestImportFile::rangeByEdition()
{
    QFETCH(QString, edition);
    QFETCH(bool, expert);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, editable);

    // Replaces the edition chosen by init. This has to happen before the Desktop is made, because
    // the window takes its starting state from it.
    useEdition(edition);
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    // Expert mode starts switched off in the EnergyBus edition and on in the other one, before the
    // row sets its own state.
    QCOMPARE(desktop.action("actionEnable_Expert_Mode")->isChecked(), edition != "EnergyBus Brelvant");
    // Set before Import File is triggered, as the dialog gets the state at that moment.
    desktop.action("actionEnable_Expert_Mode")->setChecked(expert);
    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog);
    QCOMPARE(child<QLineEdit>(dialog, "edtLow")->text(), low);
    QCOMPARE(child<QLineEdit>(dialog, "edtHigh")->text(), high);
    QCOMPARE(child<QLineEdit>(dialog, "edtLow")->isEnabled(), editable);
    QCOMPARE(child<QLineEdit>(dialog, "edtHigh")->isEnabled(), editable);
    QCOMPARE(prompt.pending(), 0);
}

// A J1939 line: the parameter-group dialog through its real widgets, from a
// project file's line 1 into the shown line; the staging leaves the
// additional database's reference objects alone.
void TestImportFile::parameterGroupImport()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    clearUserSettings();
    QTemporaryDir dir;
    const QString source = writeSourceProject(dir);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    db->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
    // The project already has 0xFEF1 as a receive group, so one of the three groups read should be
    // marked as existing.
    addGroup(*db, 0, 0xFEF1, Rx, QStringLiteral("CCVS in project"));
    // The start-up import of the reference objects has ended before they are
    // taken as the list the import must leave alone.
    auto *objectPage = desktop.window()->findChild<ObjectDictionaryForm *>();
    QVERIFY(objectPage);
    // The import at start-up runs on for a while, so up to 20 seconds are allowed. Taking the list
    // earlier would record a part of it, and the later comparison would fail without any fault in
    // the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(objectPage->property("referenceObjectsReady").toBool(), 20000);
    ObjectDataBase *additional = desktop.session.additionalDatabase();
    const QList<quint16> references = additional->getIndices(255, 0, 0xFFFF);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<J1939ProjectImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), desktop.window());
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(desktop.window()->findChildren<J1939ProjectImportDialog *>().size(), 1);
    QVERIFY(dialog->isVisible());

    auto *sourceLine = child<QSpinBox>(dialog, "spSrcLine");
    auto *types = child<QComboBox>(dialog, "cbTypes");
    prompt.file(QStringLiteral("Select file"), source);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    QCOMPARE(userSettings().value(QStringLiteral("General/j1939importpath")).toString(), source);
    QVERIFY(sourceLine->isEnabled());
    QVERIFY(types->isEnabled());
    // The source line is 1 while the shown line is 0, so mixing up the two would be noticed.
    sourceLine->setValue(1);
    // Leaves out the Tx group 0xF004, so three of the four groups in the file remain.
    chooseEntry(types, 1);
    QCOMPARE(types->currentText(), QStringLiteral("Receive PGNs only"));
    auto *read = child<QPushButton>(dialog, "btnRead");
    QCOMPARE(read->text(), QStringLiteral("Read data file"));
    QTest::mouseClick(read, Qt::LeftButton);
    // The button is disabled while the file is read and enabled again at the end, which makes it
    // the signal to wait for. This check must come straight after the click, before the event loop
    // can finish the reading.
    QVERIFY(!read->isEnabled());
    QTRY_VERIFY(read->isEnabled());

    auto *list = child<QListWidget>(dialog, "lbObjects");
    // The list is sorted by number and not by the order in which the source was filled.
    QCOMPARE(listTexts(list), (QStringList{"0xe000 - Other", "0xf0a0 - Aux", "0xfef1 - CCVS"}));
    QCOMPARE(list->item(2)->foreground().color(), QColor(255, 25, 25));
    QCOMPARE(list->item(0)->foreground().style(), Qt::NoBrush);
    auto *label = child<QLabel>(dialog, "lblObjCount");
    QCOMPARE(label->text(), QStringLiteral("3 PGNs read. (1 red PGNs already exist in project. Import overwrites them.)"));
    saveScreenshot(dialog, QStringLiteral("j1939import-read"));

    auto *filter = child<QLineEdit>(dialog, "leFilter");
    // The filter ignores case: "F0" is found in 0xf0a0, but neither in 0xe000 nor in 0xfef1.
    QTest::keyClicks(filter, QStringLiteral("F0"));
    QCOMPARE(listTexts(list, true), QStringList{"0xf0a0 - Aux"});
    filter->clear();
    QCOMPARE(listTexts(list, true).size(), 3);

    // Entries 1 and 2 are Aux and CCVS, so Other is read but must not be imported.
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    child<QComboBox>(dialog, "cbImplementation")->setCurrentText(QStringLiteral("Application Variables"));
    // The groups were read as receive groups, and this choice alone decides the direction they are
    // stored with.
    child<QRadioButton>(dialog, "rbTransmit")->click();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("2 PGNs imported."));
    saveScreenshot(dialog, QStringLiteral("j1939import-imported"));

    QCOMPARE(db->getPGNs(0, Tx, false), (QList<quint32>{0xF0A0, 0xFEF1}));
    for (const quint32 pgn : {0xF0A0u, 0xFEF1u}) {
        ObjectDataBase::SPN spn;
        QVERIFY(db->getSPNData(0, pgn, Tx, 700, spn));
        // Application Variables is stored as 2, in place of the 0 that the source file holds.
        QCOMPARE(spn.implementation, quint8(2));
    }
    // The red group survives with its old name, since its copy went in as a transmit group and so
    // did not meet it.
    QCOMPARE(db->getPGNs(0, Rx, false), QList<quint32>{0xFEF1});
    QCOMPARE(db->getPGNName(0, 0xFEF1, Rx), QStringLiteral("CCVS in project"));
    QCOMPARE(additional->getIndices(255, 0, 0xFFFF), references);
    // Nothing of the staged groups remains in the additional database after the import.
    QCOMPARE(additional->getPGNs(255, 0, false), QList<quint32>());

    QPointer<J1939ProjectImportDialog> closed = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(!closed);
    QCOMPARE(prompt.pending(), 0);
}

// Lines 0 and 40: the dialog imports into the shown line, found by the
// lines box's item data.
void TestImportFile::parameterGroupsIntoTheShownLine_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("other");
    QTest::newRow("line 40") << 40 << 0;
    QTest::newRow("line 0") << 0 << 40;
}

void TestImportFile::parameterGroupsIntoTheShownLine()
{
    QFETCH(int, shown);
    QFETCH(int, other);
    useEdition(QStringLiteral("J1939 Corvane"));
    clearUserSettings();
    QTemporaryDir dir;
    const QString source = writeSourceProject(dir);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    db->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
    QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
    db->setGeneralSettingsValue(QStringLiteral("line40type"), QStringLiteral("2"));
    desktop.window()->updateLinesComboBox();
    desktop.choose(shown);
    QCOMPARE(desktop.shownLine(), shown);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<J1939ProjectImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    prompt.file(QStringLiteral("Select file"), source);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    child<QSpinBox>(dialog, "spSrcLine")->setValue(1);
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    QTRY_COMPARE(list->count(), 1);
    list->selectAll();
    child<QRadioButton>(dialog, "rbTransmit")->click();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(db->getPGNs(quint8(shown), Tx, false), QList<quint32>{0xF004});
    // The other line must stay without groups in either direction.
    QCOMPARE(db->getPGNs(quint8(other), 0, false), QList<quint32>());
    QVERIFY(!db->getNodes().contains(1));
    QCOMPARE(prompt.pending(), 0);
}

// A raw CAN line: the CAN identifier dialog reads line 1's receive messages
// of a project file and imports them with their data elements.
void TestImportFile::canIdImport()
{
    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    QTemporaryDir dir;
    const QString source = writeSourceProject(dir);
    ScriptedPrompt prompt;
    // The edition asks for the protocol of the new project's line 0.
    prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                  [](QDialog *dialog) {
                      // Clicking the button closes the prompt, and its result is handed back as
                      // the answer. The answer is queued before the session starts, because
                      // starting is what brings up the question.
                      dialog->findChild<QPushButton *>("btnCAN")->click();
                      return dialog->result();
                  });
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("4"));

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<RawCANProjectImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), desktop.window());
    prompt.file(QStringLiteral("Select file"), source);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    QCOMPARE(userSettings().value(QStringLiteral("General/kvximportpath")).toString(), source);
    child<QSpinBox>(dialog, "spSrcLine")->setValue(1);
    chooseEntry(child<QComboBox>(dialog, "cbTypes"), 1);
    // After the choice of receive messages the import direction is receive as well, so the test
    // does not need to click it.
    QVERIFY(child<QRadioButton>(dialog, "rbReceive")->isChecked());
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    // Waits for the list itself, as reading ends some time after the click. Identifiers are shown
    // with at least four digits, so 0x181 appears as 0x0181.
    QTRY_COMPARE(listTexts(list), QStringList{"0x0181 - Status"});
    // Keeps the implementation of each element from the file and does not set one value for all.
    child<QComboBox>(dialog, "cbImplementation")->setCurrentText(QStringLiteral("as in source"));
    list->selectAll();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(dialog, "lblObjCount")->text(), QStringLiteral("1 CAN-IDs imported."));
    saveScreenshot(dialog, QStringLiteral("rawcanimport-imported"));

    QCOMPARE(db->getCANIDs(0, Rx), QList<quint32>{0x181});
    // The message comes with both of its data elements and not as a bare identifier.
    QCOMPARE(db->getDataElements(0, 0x181, Rx), (QList<quint32>{0, 1}));
    ObjectDataBase::DataElement element;
    QVERIFY(db->getDataElementData(0, 0x181, Rx, 1, element));
    // Element 1 was written with 2 * 1 = 2. Element 0 holds 0, which could not be told apart from
    // a default.
    QCOMPARE(element.implementation, quint8(2));
    QCOMPARE(element.name, QStringLiteral("Status element 1"));
    // The transmit message 0x201 of the same source line was neither read nor imported.
    QCOMPARE(db->getCANIDs(0, Tx), QList<quint32>());
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestImportFile)
#include "tst_importfile.moc"
