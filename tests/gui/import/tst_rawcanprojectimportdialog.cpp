// The CAN identifier import dialog on a project and an additional database:
// DBC files and project files, the marks, Import with direction and kind of
// the data elements, and the failures.

#include "importdialogfixture.h"
#include "rawcanprojectimportdialog.h"
#include "sharedvariables.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSettings>
#include <QTemporaryDir>

using namespace ImportDialogFixture;

namespace {

// Tx and Rx are part of a message's key together with line and identifier, so a line can hold the
// same identifier once in each direction. dbcFile relies on this with 0x100.
constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

// Adds a message with one data element per entry of kinds, the entry being the element's
// implementation. With {0, 2} element 0 sits at bit 0 with kind 0 and element 1 at bit 8 with kind
// 2. Because pos is a quint8, a list may have at most 32 entries before 8 * i wraps. A failing
// QVERIFY marks the test as failed but returns only from this helper, so the caller runs on.
void addMessage(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction, const QString &name,
                const QList<quint8> &kinds = {0})
{
    ObjectDataBase::CANID message;
    message.name = name;
    message.direction = direction;
    message.mappingcount = quint16(kinds.size());
    QVERIFY(db.addCANID(line, id, message));
    for (int i = 0; i < kinds.size(); ++i) {
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("%1 element %2").arg(name).arg(i);
        element.direction = direction;
        element.number = quint32(i);
        element.pos = quint8(8 * i);
        element.bitsize = 8;
        element.datatype = 5;
        element.implementation = kinds.at(i);
        QVERIFY(db.addDataElement(line, id, direction, quint32(i), element));
    }
}

// A transmit message with one signal of an application variable.
void addNamedSignal(ObjectDataBase &db, quint8 line, quint32 id, const QString &name, const QString &varname)
{
    ObjectDataBase::CANID message;
    // The identifier is written in hexadecimal without a prefix, so 0x181 gives "Message 181".
    message.name = QStringLiteral("Message %1").arg(id, 0, 16);
    message.direction = Tx;
    message.mappingcount = 1;
    QVERIFY(db.addCANID(line, id, message));
    ObjectDataBase::DataElement element;
    element.name = name;
    element.direction = Tx;
    element.bitsize = 8;
    element.datatype = 5;
    element.implementation = 2;
    element.varname = varname;
    QVERIFY(db.addDataElement(line, id, Tx, 0, element));
}

// Reads element 0 of a transmit message, the one addNamedSignal writes. The success of the read is
// not checked here; callers notice a missing element only through the name they compare.
QString signalVariable(ObjectDataBase &db, quint8 line, quint32 id)
{
    ObjectDataBase::DataElement element;
    db.getDataElementData(line, id, Tx, 0, element);
    return element.varname;
}

// Returns the kinds in the order in which getDataElements lists the element numbers, so an
// expected list such as {0, 2} checks the order and the number of elements as well.
QList<quint8> elementKinds(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction)
{
    QList<quint8> kinds;
    for (const quint32 number : db.getDataElements(line, id, direction)) {
        ObjectDataBase::DataElement element;
        db.getDataElementData(line, id, direction, number, element);
        kinds << element.implementation;
    }
    return kinds;
}

// Two messages: 256 is 0x100 with two 8-bit signals, 512 is 0x200 with one. The tests write this
// same text under different file names, so a different outcome comes from the name and not from
// the content.
const QByteArray Dbc = "BO_ 256 Door: 8 X\n SG_ Open : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Angle : 8|8@1+ (1,0) [0|0] \"\" X\n\n"
                       "BO_ 512 Light: 8 X\n SG_ On : 0|8@1+ (1,0) [0|0] \"\" X\n";

} // namespace

class tst_RawCANProjectImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void dbcFile_data();
    void dbcFile();
    void projectFile();
    void projectWithoutTheLine();
    void importNamesAgainstTheDevice_data();
    void importNamesAgainstTheDevice();
    void refusedCopy();
    void unsupportedFile();

private:
    // Deletes its folder with all source files when the test object goes, so the paths below are
    // valid for the whole run.
    QTemporaryDir tmp;
    QString sourceProject;
    QString singleLine;
    ScriptedPrompt *prompt = nullptr;
    ObjectDataBase *project = nullptr;
    ObjectDataBase *additional = nullptr;
    // Turns null by itself if the dialog is destroyed early, which keeps the delete in cleanup()
    // harmless in that case.
    QPointer<RawCANProjectImportDialog> dialog;
};

void tst_RawCANProjectImportDialog::initTestCase()
{
    // A QSettings built without arguments chooses its store by these names. They have to be set
    // before the first init(), which clears that store.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    sourceProject = tmp.filePath(QStringLiteral("raw.qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
        addMessage(source, 0, 0x500, Rx, QStringLiteral("Line zero"));
        addMessage(source, 1, 0x100, Rx, QStringLiteral("Door in"), {0, 2});
        // The added bit lies above the 29 identifier bits and stays part of the stored number: the
        // dialog lists the message as 0x38ff0001, and the project holds it under that value.
        addMessage(source, 1, 0x18FF0001 | 0x20000000, Rx, QStringLiteral("Status"), {2});
        addMessage(source, 1, 0x400, Tx, QStringLiteral("Out"));
        QVERIFY(source.saveDataBase(sourceProject));
    }
    singleLine = tmp.filePath(QStringLiteral("single.qvxp"));
    ObjectDataBase single;
    QVERIFY(single.createNewDataBase());
    addMessage(single, 0, 0x100, Rx, QStringLiteral("Only line"));
    QVERIFY(single.saveDataBase(singleLine));
}

void tst_RawCANProjectImportDialog::init()
{
    // dbcFile() leaves a remembered import path in the settings; clearing them keeps one test's
    // choices from reaching the next.
    QSettings().clear();
    prompt = new ScriptedPrompt;
    project = new ObjectDataBase;
    QVERIFY(project->createNewDataBase());
    additional = new ObjectDataBase;
    QVERIFY(additional->createNewDataBase());
    dialog = new RawCANProjectImportDialog;
    QVERIFY(dialog->setProjectDatabase(project));
    QVERIFY(dialog->setAdditionalDatabase(additional));
    QVERIFY(dialog->setCurrentLine(0));
    dialog->show();
}

void tst_RawCANProjectImportDialog::cleanup()
{
    // The dialog works on both databases through plain pointers, so it goes before them.
    delete dialog.data();
    // A scripted answer still pending means that a message box the test expected never opened.
    QCOMPARE(prompt->pending(), 0);
    delete prompt;
    delete additional;
    delete project;
}

void tst_RawCANProjectImportDialog::form()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("RawCANProjectImportDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("RawCAN project import dialog"));
    QCOMPARE(widget<QGroupBox>(dialog, "groupBox")->title(), QStringLiteral("Select file"));
    QCOMPARE(widget<QGroupBox>(dialog, "groupBox_2")->title(), QStringLiteral("CAN-ID Selection"));
    QCOMPARE(widget<QHBoxLayout>(dialog, "horizontalLayout_2")->count(), 0);
    // Absence is the expected result, so this is a plain findChild, which returns null when there
    // is no such field.
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("edtLow")));
    QCOMPARE(widget<QComboBox>(dialog, "cbTypes")->itemText(1), QStringLiteral("Receive CAN-IDs only"));
    QCOMPARE(widget<QRadioButton>(dialog, "rbReceive")->text(), QStringLiteral("Import as Receive CAN-IDs"));
    QCOMPARE(widget<QLabel>(dialog, "label_4")->text(), QStringLiteral("Implementation:"));
    QCOMPARE(widget<QSpinBox>(dialog, "spSrcLine")->maximum(), 239);
}

// A DBC file's messages are transmit ones; those the line has as transmit
// are red; imported as receive they stand beside the transmit one.
void tst_RawCANProjectImportDialog::dbcFile_data()
{
    // Both rows have the same content; they show that the suffix is recognised in either case.
    QTest::addColumn<QString>("name");
    QTest::newRow("a.dbc") << "a.dbc";
    QTest::newRow("A.DBC") << "A.DBC";
}

void tst_RawCANProjectImportDialog::dbcFile()
{
    QFETCH(QString, name);
    addMessage(*project, 0, 0x100, Tx, QStringLiteral("Door in project"));
    const QString path = tmp.filePath(name);
    writeFile(path, Dbc);
    // Moved away from 0 first, so that the check after the pick proves that choosing a DBC file
    // resets and locks the filter.
    widget<QComboBox>(dialog, "cbTypes")->setCurrentIndex(1);
    pick(*prompt, dialog, path);
    QCOMPARE(QSettings().value(QStringLiteral("General/kvximportpath")).toString(), path);
    QVERIFY(!widget<QSpinBox>(dialog, "spSrcLine")->isEnabled());
    QVERIFY(!widget<QComboBox>(dialog, "cbTypes")->isEnabled());
    QCOMPARE(widget<QComboBox>(dialog, "cbTypes")->currentIndex(), 0);
    read(dialog);
    QCOMPARE(entries(dialog), (QStringList{"0x0100 - Door", "0x0200 - Light"}));
    QCOMPARE(redEntries(dialog), QStringList{"0x0100 - Door"});
    QCOMPARE(label(dialog),
             QStringLiteral("2 CAN-IDs read. (1 red CAN-IDs already exist in project. Import overwrites them.)"));
    // QString::remove changes the string it is called on, hence the copy. The rows give "adbc" and
    // "ADBC", so their screenshots have different names.
    saveScreenshot(dialog, QStringLiteral("rawcanimport-read-%1").arg(QString(name).remove('.')));

    // The marks were made for the transmit direction. Imported as receive, 0x100 meets no existing
    // entry, and the checks below find both the old transmit name and the new receive one.
    widget<QRadioButton>(dialog, "rbReceive")->setChecked(true);
    widget<QListWidget>(dialog, "lbObjects")->selectAll();
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label(dialog), QStringLiteral("2 CAN-IDs imported."));
    QCOMPARE(project->getCANIDs(0, Rx), (QList<quint32>{0x100, 0x200}));
    QCOMPARE(project->getCANIDName(0, 0x100, Tx), QStringLiteral("Door in project"));
    QCOMPARE(project->getCANIDName(0, 0x100, Rx), QStringLiteral("Door"));
    QCOMPARE(elementKinds(*project, 0, 0x100, Rx), (QList<quint8>{0, 0}));
    // The import must not leave its staging line behind in the additional database.
    QVERIFY(!additional->getNodes().contains(StagingImport::StagingLine));
}

// Line 1's receive messages of a project file, with their data elements:
// "as in source" keeps each element's kind, "Application Variables" sets 2.
void tst_RawCANProjectImportDialog::projectFile()
{
    // Three elements against the two of the source message: the later result {0, 2} shows that the
    // import replaces the old message, as a merge would leave a third element.
    addMessage(*project, 0, 0x100, Rx, QStringLiteral("Old door"), {2, 2, 2});
    pick(*prompt, dialog, sourceProject);
    QVERIFY(widget<QSpinBox>(dialog, "spSrcLine")->isEnabled());
    QVERIFY(widget<QComboBox>(dialog, "cbTypes")->isEnabled());
    widget<QSpinBox>(dialog, "spSrcLine")->setValue(1);
    chooseType(dialog, 1);
    // Filtering on receive messages also switches the import direction to receive, without a click
    // on the radio button.
    QVERIFY(widget<QRadioButton>(dialog, "rbReceive")->isChecked());
    read(dialog);
    QCOMPARE(entries(dialog), (QStringList{"0x0100 - Door in", "0x38ff0001 - Status"}));
    QCOMPARE(redEntries(dialog), QStringList{"0x0100 - Door in"});

    // This is the index of the choice and not an element kind: index 2 is "as in source", so {0,
    // 2} arrives unchanged.
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(2);
    widget<QListWidget>(dialog, "lbObjects")->selectAll();
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label(dialog), QStringLiteral("2 CAN-IDs imported."));
    QCOMPARE(project->getCANIDName(0, 0x100, Rx), QStringLiteral("Door in"));
    QCOMPARE(elementKinds(*project, 0, 0x100, Rx), (QList<quint8>{0, 2}));
    QCOMPARE(elementKinds(*project, 0, 0x38FF0001, Rx), QList<quint8>{2});

    // The list and its selection outlive an import, so a second click imports the same entries
    // again. Index 0 sets kind 0 on each element, turning {0, 2} into {0, 0}.
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(0);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(elementKinds(*project, 0, 0x100, Rx), (QList<quint8>{0, 0}));
    QCOMPARE(elementKinds(*project, 0, 0x38FF0001, Rx), QList<quint8>{0});
    QCOMPARE(project->getCANIDs(0, Tx), QList<quint32>());
    saveScreenshot(dialog, QStringLiteral("rawcanimport-project"));
}

// "as in source": signals that share a variable in the source keep
// sharing one; a name another holder of the device has is renamed, and the
// label says old and new name. The saved project holds no shared variable
// that the check does not name.
void tst_RawCANProjectImportDialog::importNamesAgainstTheDevice_data()
{
    QTest::addColumn<QString>("held"); // by the signal of the open project's message 0x200
    QTest::addColumn<QStringList>("names"); // of the signals of 0x181, 0x182, 0x183
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("shared");

    // The project already holds "temp", so the signal of 0x183 gets its identifier in hexadecimal
    // appended. "level" is free and stays shared by 0x181 and 0x182.
    QTest::newRow("beside a name of another signal")
        << "temp" << QStringList{"level", "level", "temp_183"}
        << QStringList{"Line 0, CAN-ID 0x183, signal \"Temp\": the variable 'temp' is held by another holder of "
                       "the device; it is now 'temp_183'."}
        << QStringList{"level"};
    // Here the shared name is the one taken. The signal of 0x181 becomes level_181, and that of
    // 0x182 follows to the same name instead of level_182, since the two must go on sharing one
    // variable. "temp" is free in this row.
    QTest::newRow("beside the shared name")
        << "level" << QStringList{"level_181", "level_181", "temp"}
        << QStringList{"Line 0, CAN-ID 0x181, signal \"Level\": the variable 'level' is held by another holder "
                       "of the device; it is now 'level_181'.",
                       "Line 0, CAN-ID 0x182, signal \"Level 2\": the variable 'level' is held by another holder "
                       "of the device; it is now 'level_181'."}
        << QStringList{"level_181"};
}

void tst_RawCANProjectImportDialog::importNamesAgainstTheDevice()
{
    QFETCH(QString, held);
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, shared);

    // Both rows write to this same path, the later one replacing the file of the earlier.
    const QString sourcePath = tmp.filePath(QStringLiteral("named.qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        addNamedSignal(source, 0, 0x181, QStringLiteral("Level"), QStringLiteral("level"));
        addNamedSignal(source, 0, 0x182, QStringLiteral("Level 2"), QStringLiteral("level"));
        addNamedSignal(source, 0, 0x183, QStringLiteral("Temp"), QStringLiteral("temp"));
        QVERIFY(source.saveDataBase(sourcePath));
    }
    QVERIFY(project->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
    addNamedSignal(*project, 0, 0x200, QStringLiteral("Held"), held);

    pick(*prompt, dialog, sourcePath);
    read(dialog);
    QCOMPARE(entries(dialog).size(), 3);
    widget<QRadioButton>(dialog, "rbTransmit")->click();
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(2);
    widget<QListWidget>(dialog, "lbObjects")->selectAll();
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    // The label holds the count first and then one line per renamed signal, in the order of the
    // identifiers.
    QCOMPARE(label(dialog), (QStringList{"3 CAN-IDs imported."} + notes).join('\n'));
    QCOMPARE((QStringList{signalVariable(*project, 0, 0x181), signalVariable(*project, 0, 0x182),
                          signalVariable(*project, 0, 0x183)}),
             names);
    // The signal that was in the project before keeps its name; only imported ones are renamed.
    QCOMPARE(signalVariable(*project, 0, 0x200), held);

    const QString saved = tmp.filePath(QStringLiteral("imported.qvxp"));
    QVERIFY(project->saveDataBase(saved));
    // Two separate checks of the saved file, the variables it really shares and those the check
    // warns about, have to give the same list.
    QCOMPARE(SharedVariables::inFile(saved), shared);
    QCOMPARE(SharedVariables::warned(saved), shared);
}

void tst_RawCANProjectImportDialog::projectWithoutTheLine()
{
    pick(*prompt, dialog, singleLine);
    // The spin box accepts a line the file does not have; the error comes only with Read.
    widget<QSpinBox>(dialog, "spSrcLine")->setValue(1);
    chooseType(dialog, 1);
    // Scripted before the read, because the warning opens during it and waits for an answer.
    prompt->message(dialogBox(QMessageBox::Warning, QStringLiteral("%1 has no line 1.").arg(singleLine)),
                    QMessageBox::Ok);
    read(dialog);
    QCOMPARE(prompt->pending(), 0);
    QCOMPARE(label(dialog), QStringLiteral("0 CAN-IDs read."));
}

// A project that refuses the writes (locked during a generation) imports
// nothing: the count says so and the note names the refused CAN-IDs.
void tst_RawCANProjectImportDialog::refusedCopy()
{
    const QString path = tmp.filePath(QStringLiteral("refused.dbc"));
    writeFile(path, Dbc);
    pick(*prompt, dialog, path);
    read(dialog);
    widget<QRadioButton>(dialog, "rbTransmit")->setChecked(true);
    widget<QListWidget>(dialog, "lbObjects")->selectAll();
    // The lock covers the click alone. It is lifted before the comparisons, as a failing one
    // returns at once, and the second import needs a writable project.
    project->setLockWriteAccess(true);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    project->setLockWriteAccess(false);
    QCOMPARE(label(dialog),
             QStringLiteral("0 CAN-IDs imported.\nNot imported, the project refused them: 0x0100, 0x0200"));
    QCOMPARE(project->getCANIDs(0, Tx), QList<quint32>());

    // Nothing is read or selected again: after a refusal the entries are still there and selected,
    // and the same click now succeeds.
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label(dialog), QStringLiteral("2 CAN-IDs imported."));
    QCOMPARE(project->getCANIDs(0, Tx), (QList<quint32>{0x100, 0x200}));
}

void tst_RawCANProjectImportDialog::unsupportedFile()
{
    // The content is valid DBC text, so the refusal can only come from the suffix.
    const QString path = tmp.filePath(QStringLiteral("notes.txt"));
    writeFile(path, Dbc);
    pick(*prompt, dialog, path);
    prompt->message(fileError(QStringLiteral("Format of  %1 is not supported.").arg(path)), QMessageBox::Ok);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    // After the failure the user must be able to choose another file and read again.
    QVERIFY(widget<QPushButton>(dialog, "btnRead")->isEnabled());
}

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included here.
QTEST_MAIN(tst_RawCANProjectImportDialog)
#include "tst_rawcanprojectimportdialog.moc"
