// The parameter-group import dialog on a project and an additional
// database: the kinds of file and their importers, the source line and type
// choice, the PGN range, the list with its marks and filter, Import with
// direction and SPN kind, the failures, and the life of the importer and of
// the dialog's staging database.

#include "importdialogfixture.h"
#include "j1939projectimportdialog.h"
#include "sharedvariables.h"
#include "xlsxfixture.h"

#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>

using namespace ImportDialogFixture;

namespace {

// Direction values as the database stores them. Some checks below pass 0 instead, and getPGNs then
// returns the groups of both directions.
constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

// Adds one group and one SPN for each entry of kinds, whose value becomes that SPN's
// implementation. Without kinds the group gets a single SPN of implementation 0. A failing QVERIFY
// returns from this helper but not from the caller, which goes on with what was added so far.
void addGroup(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const QString &name,
              const QList<quint8> &kinds = {0})
{
    ObjectDataBase::PGN group;
    group.name = name;
    group.number = number;
    group.direction = direction;
    // The count has to match the SPNs the loop adds. It is narrowed to eight bits, so kinds must
    // stay below 256 entries.
    group.mappingcount = quint8(kinds.size());
    QVERIFY(db.addPGN(line, number, group));
    for (int i = 0; i < kinds.size(); ++i) {
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("%1 signal %2").arg(name).arg(i);
        spn.pgnnumber = number;
        spn.direction = direction;
        spn.datatype = 5;
        spn.pos = quint8(i);
        spn.implementation = kinds.at(i);
        // SPN numbers count up from 500 in list order, so {0, 2} gives SPN 500 with implementation
        // 0 and SPN 501 with implementation 2.
        QVERIFY(db.addSPN(line, number, direction, 500 + quint32(i), spn));
    }
}

// An SPN of an application variable (UNSIGNED16) in a group of its own.
void addNamedSpn(ObjectDataBase &db, quint8 line, quint32 pgn, quint32 number, const QString &varname)
{
    // The group is created here with a mapping count of 1, so each call on the same line needs a
    // PGN number of its own.
    ObjectDataBase::PGN group;
    group.name = QStringLiteral("PGN %1").arg(pgn);
    group.number = pgn;
    group.direction = Tx;
    group.mappingcount = 1;
    QVERIFY(db.addPGN(line, pgn, group));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("SPN %1").arg(number);
    spn.pgnnumber = pgn;
    spn.direction = Tx;
    spn.datatype = 6;
    spn.bitsize = 16;
    spn.implementation = 2;
    spn.varname = varname;
    QVERIFY(db.addSPN(line, pgn, Tx, number, spn));
}

// Looks among transmit groups, which is where addNamedSpn puts its SPNs and where the name test
// imports its copies.
QString spnVariable(ObjectDataBase &db, quint8 line, quint32 pgn, quint32 number)
{
    ObjectDataBase::SPN spn;
    db.getSPNData(line, pgn, Tx, number, spn);
    return spn.varname;
}

// Kinds come in the order getSPNs returns the SPNs, and callers compare them as an ordered list:
// {0, 2} and {2, 0} would differ.
QList<quint8> spnKinds(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction)
{
    QList<quint8> kinds;
    for (const quint32 spn : db.getSPNs(line, number, direction)) {
        ObjectDataBase::SPN record;
        db.getSPNData(line, number, direction, spn, record);
        kinds << record.implementation;
    }
    return kinds;
}

// One record of the Digital Annex text export (fields split by the section
// sign).
QByteArray digitalAnnexRecord()
{
    // All 30 fields get a filler first, so the positions set below stay at fixed indexes and a
    // value read from a wrong column shows up as "x" and its index. The expected list entry
    // "0xf004 - EEC1 Engine Controller 1" is made from fields 4 (61444 is 0xF004), 6 and 5.
    QStringList f;
    for (int i = 0; i < 30; ++i)
        f << QStringLiteral("x%1").arg(i);
    f[4] = QStringLiteral("61444");
    f[5] = QStringLiteral("Engine Controller 1");
    f[6] = QStringLiteral("EEC1");
    f[12] = QStringLiteral("100 ms");
    f[14] = QStringLiteral("6");
    f[16] = QStringLiteral("4-5");
    f[17] = QStringLiteral("190");
    f[18] = QStringLiteral("Engine Speed");
    f[19] = QStringLiteral("2 bytes");
    f[29] = QStringLiteral("J1939DA");
    // As UTF-8 the separator takes two bytes, 0xC2 0xA7, not one.
    return f.join(QChar(0x00A7)).toUtf8() + "\n";
}

// One group, PGN 59392, which is 0xE800. The list is expected to show the Description, so the Id
// has a value that would stand out if it were used.
const QByteArray BoatXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PGNDefinitions Version=\"0.1\"><PGNs>"
                           "<PGNInfo><PGN>59392</PGN><Id>x</Id><Description>ISO Acknowledgement</Description>"
                           "<Complete>true</Complete><Fields><Field><Order>1</Order><Name>Control</Name>"
                           "<BitLength>8</BitLength></Field></Fields></PGNInfo></PGNs></PGNDefinitions>\n";

// The message id 2566844800 is 0x98FEF180. The top bit is the DBC mark of an extended identifier;
// the remaining 0x18FEF180 carries priority 6, PGN 0xFEF1 and source address 0x80, hence the
// expected entry "0xfef1 - CCVS".
const QByteArray J1939Dbc = "BO_ 2566844800 CCVS: 8 X\n SG_ Speed : 0|16@1+ (1,0) [0|0] \"\" X\n";

// Holds one TX and one RX group, so the chosen type alone decides which of the two a read lists.
const QByteArray Documentation =
    "PGN/SPN Documenation for demo\n\n"
    "PGN:\t0xf004/61444\tName:\tEEC1\tDirection:\tTX\tCycle Time (ms):\t10\tPriority:\t3\n"
    "\tSPN:\t190\tName:\tEngine Speed\tData type:\tUNSIGNED16\t\n\n"
    "PGN:\t0xfef1/65265\tName:\tCCVS\tDirection:\tRX\tCycle Time (ms):\t100\tPriority:\t6\n"
    "\tSPN:\t84\tName:\tWheel Speed\tData type:\tUNSIGNED16\t\n";

// Writes the same header and row in both cases and changes just the sheet name. With withTable
// false the importer therefore fails on the missing table and not on missing columns.
QString writeWorkbook(const QString &path, bool withTable)
{
    XlsxFixture::Workbook book;
    const QStringList names = {"PGN", "PG Label", "PG Acronym", "Transmission Rate", "Default Priority",
                               "PG Description", "SPN", "SP Label", "SP Length", "SP Position in PG"};
    XlsxFixture::Row header{QStringLiteral("Revised")};
    for (const QString &name : names)
        header << name;
    // The empty first cell stands under the extra "Revised" header, which keeps the other ten
    // values under their own headings.
    const XlsxFixture::Row row{QVariant(), 61444, "Engine Controller 1", "EEC1", "10 ms", 3, "Engine data",
                               190, "Engine Speed", "2 bytes", "4-5"};
    book.addSheet(withTable ? QStringLiteral("SPs & PGs") : QStringLiteral("Notes"), {header, row});
    // QVERIFY cannot be used in a function that returns a value, because it leaves with a plain
    // return. qFatal ends the whole run instead.
    if (!book.write(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// init and cleanup surround each test function and each data row, so the project, the additional
// database, the prompt and the dialog are new every time. The source project and the temporary
// directory last for the whole run.
class tst_J1939ProjectImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void fileKinds_data();
    void fileKinds();
    void cancelledPick();
    void unreadableFile();
    void ranges_data();
    void ranges();
    void importDirectionsAndKinds();
    void importNamesAgainstTheDevice_data();
    void importNamesAgainstTheDevice();
    void refusedCopyNotCounted();
    void importerError();
    void closeDuringWorkbookRead();

private:
    void makeDialog()
    {
        dialog = new J1939ProjectImportDialog;
        QVERIFY(dialog->setProjectDatabase(project));
        QVERIFY(dialog->setAdditionalDatabase(additional));
        QVERIFY(dialog->setCurrentLine(0));
        dialog->show();
    }
    // Picks the fixture project, line 1, receive groups, and reads it.
    void readReceiveGroups()
    {
        // The order matters: picking a file sets the state of the line and type controls, so both
        // are chosen after the pick and before the read. Choosing the receive type also checks the
        // Receive radio, so Import has a direction afterwards.
        pick(*prompt, dialog, sourceProject);
        widget<QSpinBox>(dialog, "spSrcLine")->setValue(1);
        chooseType(dialog, 1);
        read(dialog);
    }
    // A message box that the click brings up must have been scripted in the prompt beforehand.
    void import() { QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton); }

    // Shared by all tests, which therefore use different file names. The directory is removed
    // together with the test object.
    QTemporaryDir tmp;
    QString sourceProject;
    ScriptedPrompt *prompt = nullptr;
    ObjectDataBase *project = nullptr;
    ObjectDataBase *additional = nullptr;
    // The dialog can delete itself after being closed. The guarded pointer then turns null, which
    // lets a test see the deletion and makes the delete in cleanup harmless.
    QPointer<J1939ProjectImportDialog> dialog;
};

// Line 1 of the source holds one transmit group and four receive groups,
// two of them above 0xFFFF.
void tst_J1939ProjectImportDialog::initTestCase()
{
    // A default-constructed QSettings finds its store by these names, so they are set before init
    // first uses one. The test and the dialog then share the same settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    sourceProject = tmp.filePath(QStringLiteral("groups.qvxp"));
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
    // A receive group on the line that is not read. It appears in no expected list, so a read that
    // ignored the chosen source line would fail.
    addGroup(source, 0, 0xFF00, Rx, QStringLiteral("Line zero"));
    addGroup(source, 1, 0xF004, Tx, QStringLiteral("EEC1"), {2});
    addGroup(source, 1, 0x00EA, Rx, QStringLiteral("Request"));
    addGroup(source, 1, 0xFEF1, Rx, QStringLiteral("CCVS"), {0, 2});
    // This number and the next need more than 16 bits, so a read that cut PGNs to 0xFFFF would
    // lose or change them.
    addGroup(source, 1, 0x18000, Rx, QStringLiteral("Above"));
    addGroup(source, 1, 0x20000, Rx, QStringLiteral("Beyond"));
    QVERIFY(source.saveDataBase(sourceProject));
}

void tst_J1939ProjectImportDialog::init()
{
    // Removes the import path an earlier test stored. This comes before the dialog is made, as
    // form expects the path field to start with ".".
    QSettings().clear();
    prompt = new ScriptedPrompt;
    project = new ObjectDataBase;
    QVERIFY(project->createNewDataBase());
    additional = new ObjectDataBase;
    QVERIFY(additional->createNewDataBase());
    makeDialog();
}

void tst_J1939ProjectImportDialog::cleanup()
{
    // The dialog goes first because it was given the project and additional databases, which are
    // deleted below.
    delete dialog.data();
    // A scripted answer that is still waiting means an expected file choice or message box never
    // came up.
    QCOMPARE(prompt->pending(), 0);
    delete prompt;
    delete additional;
    delete project;
}

void tst_J1939ProjectImportDialog::form()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("J1939ProjectImportDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("J1939 project import dialog"));
    QCOMPARE(widget<QLineEdit>(dialog, "edtFilePath")->text(), QStringLiteral("."));
    QCOMPARE(widget<QLineEdit>(dialog, "edtLow")->text(), QStringLiteral("0x0000"));
    // The upper limit is the largest 18-bit number, 262143, so the default range leaves out no
    // PGN.
    QCOMPARE(widget<QLineEdit>(dialog, "edtHigh")->text(), QStringLiteral("0x03FFFF"));
    auto *line = widget<QSpinBox>(dialog, "spSrcLine");
    QCOMPARE(line->minimum(), 0);
    QCOMPARE(line->maximum(), 239);
    auto *types = widget<QComboBox>(dialog, "cbTypes");
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(1), QStringLiteral("Receive PGNs only"));
    // Later tests choose by index: 1 stores implementation 2 for all SPNs, and 2 keeps the kind of
    // the source.
    auto *kinds = widget<QComboBox>(dialog, "cbImplementation");
    QCOMPARE(kinds->currentText(), QStringLiteral("Managed Variables"));
    QCOMPARE(kinds->itemText(2), QStringLiteral("as in source"));
    // Neither direction is preset. Import asks for one with a message box, which
    // importDirectionsAndKinds checks.
    QVERIFY(!widget<QRadioButton>(dialog, "rbTransmit")->isChecked());
    QVERIFY(!widget<QRadioButton>(dialog, "rbReceive")->isChecked());
    // A null database is refused with false.
    QVERIFY(!dialog->setProjectDatabase(nullptr));
    QVERIFY(!dialog->setAdditionalDatabase(nullptr));
    // No staging database before the first Read.
    QVERIFY(!staging(dialog)->database());
}

// The file choice enables the source line and type choice by the file's
// name; Read takes the importer by it and lists the staged groups of the
// chosen type.
void tst_J1939ProjectImportDialog::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sourceLine");
    QTest::addColumn<bool>("types");
    // The type picked after the file choice (-1: none).
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("listed");
    // "Format of  %1 is not supported." instead of a list.
    QTest::addColumn<bool>("refused");

    // The data function runs after initTestCase, so the source project is already on disk here.
    const QByteArray qvxp = fileContent(sourceProject);
    const QStringList receive{"0x00ea - Request", "0xfef1 - CCVS", "0x18000 - Above", "0x20000 - Beyond"};
    QTest::newRow("a.qvxp") << "a.qvxp" << qvxp << true << true << 1 << receive << false;
    // The extension is recognised in upper case as well.
    QTest::newRow("A.QVXP") << "A.QVXP" << qvxp << true << true << 1 << receive << false;
    QTest::newRow("a.b.qvxp") << "a.b.qvxp" << qvxp << true << true << 1 << receive << false;
    QTest::newRow("a.qvxp.bak") << "a.qvxp.bak" << qvxp << true << true << -1 << QStringList{"0xf004 - EEC1"}
                                << false;
    QTest::newRow("a.csv") << "a.csv" << digitalAnnexRecord() << false << false << -1
                           << QStringList{"0xf004 - EEC1 Engine Controller 1"} << false;
    QTest::newRow("a.bxml") << "a.bxml" << BoatXml << false << false << -1
                            << QStringList{"0xe800 - ISO Acknowledgement"} << false;
    QTest::newRow("a.dbc") << "a.dbc" << J1939Dbc << false << false << -1 << QStringList{"0xfef1 - CCVS"} << false;
    QTest::newRow("doc.txt") << "doc.txt" << Documentation << false << true << -1 << QStringList{"0xf004 - EEC1"}
                             << false;
    // The same text as in the row above, read with the receive type, gives the other group. Here
    // "doc" is just a part of the name.
    QTest::newRow("engine_doc.txt receive") << "engine_doc.txt" << Documentation << false << true << 1
                                            << QStringList{"0xfef1 - CCVS"} << false;
    // The content would be readable, since it is the text of the two rows before. The name alone
    // leads to the refusal.
    QTest::newRow("notes.txt") << "notes.txt" << Documentation << false << false << -1 << QStringList() << true;
}

void tst_J1939ProjectImportDialog::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, sourceLine);
    QFETCH(bool, types);
    QFETCH(int, type);
    QFETCH(QStringList, listed);
    QFETCH(bool, refused);

    const QString path = tmp.filePath(name);
    writeFile(path, content);
    // A type left on receive by an earlier choice goes back to transmit for
    // a file without types.
    if (!types)
        widget<QComboBox>(dialog, "cbTypes")->setCurrentIndex(1);
    pick(*prompt, dialog, path);
    // The path is stored when the file is picked, before any Read.
    QCOMPARE(QSettings().value(QStringLiteral("General/j1939importpath")).toString(), path);
    QCOMPARE(widget<QSpinBox>(dialog, "spSrcLine")->isEnabled(), sourceLine);
    QCOMPARE(widget<QComboBox>(dialog, "cbTypes")->isEnabled(), types);
    if (!types)
        QCOMPARE(widget<QComboBox>(dialog, "cbTypes")->currentIndex(), 0);
    if (sourceLine)
        widget<QSpinBox>(dialog, "spSrcLine")->setValue(1);
    // The type has to be chosen after the pick, which sets it back to transmit for files without
    // types. The choice also moves the direction radios: type 1 checks Receive and type 0 would
    // check Transmit.
    if (type >= 0) {
        chooseType(dialog, type);
        QCOMPARE(widget<QRadioButton>(dialog, "rbReceive")->isChecked(), type == 1);
        QCOMPARE(widget<QRadioButton>(dialog, "rbTransmit")->isChecked(), type == 0);
    }

    if (refused) {
        // The answer is scripted before the click because the box opens during it. The two spaces
        // after "of" belong to the expected text.
        prompt->message(fileError(QStringLiteral("Format of  %1 is not supported.").arg(path)), QMessageBox::Ok);
        QTest::mouseClick(widget<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
        QCOMPARE(entries(dialog), QStringList());
        return;
    }
    read(dialog);
    QCOMPARE(entries(dialog), listed);
    QCOMPARE(label(dialog), QStringLiteral("%1 PGNs read.").arg(listed.size()));
    // The staging is the dialog's own: the additional database has no
    // staging line.
    QVERIFY(!additional->getNodes().contains(StagingImport::StagingLine));
}

void tst_J1939ProjectImportDialog::cancelledPick()
{
    const QString path = tmp.filePath(QStringLiteral("kept.qvxp"));
    writeFile(path, fileContent(sourceProject));
    pick(*prompt, dialog, path);
    // An empty path plays the cancelled file dialog. It clears the path field, while the stored
    // path and the enabled controls stay as the first pick left them.
    pick(*prompt, dialog, QString());
    QCOMPARE(widget<QLineEdit>(dialog, "edtFilePath")->text(), QString());
    QCOMPARE(QSettings().value(QStringLiteral("General/j1939importpath")).toString(), path);
    QVERIFY(widget<QSpinBox>(dialog, "spSrcLine")->isEnabled());
    QVERIFY(widget<QComboBox>(dialog, "cbTypes")->isEnabled());
    // The path in the message is empty, which leaves two spaces in a row.
    prompt->message(fileError(QStringLiteral("File  is not readable.")), QMessageBox::Ok);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    // The read stops at the unreadable file before a staging database is made.
    QVERIFY(!staging(dialog)->database());
}

void tst_J1939ProjectImportDialog::unreadableFile()
{
    const QString path = tmp.filePath(QStringLiteral("missing.qvxp"));
    // The path is put straight into the field, without the file dialog, and no file of that name
    // is created.
    widget<QLineEdit>(dialog, "edtFilePath")->setText(path);
    prompt->message(fileError(QStringLiteral("File %1 is not readable.").arg(path)), QMessageBox::Ok);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    // Read must be available again after the failure, so that another file can be tried.
    QVERIFY(widget<QPushButton>(dialog, "btnRead")->isEnabled());
    QCOMPARE(entries(dialog), QStringList());
}

void tst_J1939ProjectImportDialog::ranges_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("default") << "0x0000" << "0x03FFFF"
                             << QStringList{"0x00ea - Request", "0xfef1 - CCVS", "0x18000 - Above", "0x20000 - Beyond"};
    // 0x00EA lies below the range and 0x20000 just above it, so the two middle groups remain.
    QTest::newRow("0x1000 to 0x1FFFF") << "0x1000" << "0x1FFFF" << QStringList{"0xfef1 - CCVS", "0x18000 - Above"};
    // Decimal input is accepted and both limits are inclusive: 234 is 0xEA and 65265 is 0xFEF1,
    // exactly the two groups listed.
    QTest::newRow("decimal bounds") << "234" << "65265" << QStringList{"0x00ea - Request", "0xfef1 - CCVS"};
    // Reversed limits are not swapped; the range is simply empty.
    QTest::newRow("reversed") << "0x1FFFF" << "0x1000" << QStringList();
}

void tst_J1939ProjectImportDialog::ranges()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QStringList, listed);
    // The limits are set before the read, which applies them while it builds the list.
    widget<QLineEdit>(dialog, "edtLow")->setText(low);
    widget<QLineEdit>(dialog, "edtHigh")->setText(high);
    readReceiveGroups();
    QCOMPARE(entries(dialog), listed);
}

// Marks, filter, the direction box, and Import with direction and kind: a
// group imported as transmit into a line that has it as receive stands
// beside it.
void tst_J1939ProjectImportDialog::importDirectionsAndKinds()
{
    // Both numbers also occur among the receive groups of the source, but the project has 0xFEF1
    // as receive and 0x00EA as transmit. A mark that ignored the direction would colour both.
    addGroup(*project, 0, 0xFEF1, Rx, QStringLiteral("Project CCVS"));
    addGroup(*project, 0, 0x00EA, Tx, QStringLiteral("Project request"));
    readReceiveGroups();
    // Red only for the group the line has in the read direction.
    QCOMPARE(redEntries(dialog), QStringList{"0xfef1 - CCVS"});
    QCOMPARE(label(dialog),
             QStringLiteral("4 PGNs read. (1 red PGNs already exist in project. Import overwrites them.)"));

    auto *filter = widget<QLineEdit>(dialog, "leFilter");
    // Upper-case input finds the lower-case "0xfef1", so the filter ignores case. The next text,
    // "ove", matches a name instead of a number.
    filter->setText(QStringLiteral("FEF1"));
    QCOMPARE(visibleEntries(dialog), QStringList{"0xfef1 - CCVS"});
    filter->setText(QStringLiteral("ove"));
    QCOMPARE(visibleEntries(dialog), QStringList{"0x18000 - Above"});
    filter->clear();
    QCOMPARE(visibleEntries(dialog).size(), 4);

    // No direction checked yet (the type was picked, so clear the radios).
    auto *transmit = widget<QRadioButton>(dialog, "rbTransmit");
    auto *receive = widget<QRadioButton>(dialog, "rbReceive");
    // Qt does not let the checked button of an exclusive group be unchecked by itself. Exclusivity
    // is switched off for the change and then restored, so that checking Receive later unchecks
    // Transmit again.
    receive->setAutoExclusive(false);
    receive->setChecked(false);
    receive->setAutoExclusive(true);
    prompt->message(dialogBox(QMessageBox::Information,
                              QStringLiteral("Either Receive or Transmit direction must be selected for the "
                                             "imported PGNs.")),
                    QMessageBox::Ok);
    import();
    // Direction 0 returns both directions, so this shows that the project still has just its own
    // two groups.
    QCOMPARE(project->getPGNs(0, 0, false), (QList<quint32>{0xEA, 0xFEF1}));

    transmit->setChecked(true);
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(2);
    select(dialog, {"0x00ea", "0xfef1"});
    import();
    QCOMPARE(label(dialog), QStringLiteral("2 PGNs imported."));
    // 0x00EA replaced the transmit group of the project, as its name "Request" shows. 0xFEF1 is
    // new as transmit, and the receive group of that number keeps its name.
    QCOMPARE(project->getPGNs(0, Tx, false), (QList<quint32>{0xEA, 0xFEF1}));
    QCOMPARE(project->getPGNName(0, 0xEA, Tx), QStringLiteral("Request"));
    QCOMPARE(spnKinds(*project, 0, 0xFEF1, Tx), (QList<quint8>{0, 2}));
    QCOMPARE(project->getPGNName(0, 0xFEF1, Rx), QStringLiteral("Project CCVS"));

    receive->setChecked(true);
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(1);
    select(dialog, {"0xfef1", "0x20000"});
    import();
    QCOMPARE(label(dialog), QStringLiteral("2 PGNs imported."));
    QCOMPARE(project->getPGNName(0, 0xFEF1, Rx), QStringLiteral("CCVS"));
    // The source has the kinds {0, 2}. Index 1 of the kind choice overrides both, where "as in
    // source" kept them above.
    QCOMPARE(spnKinds(*project, 0, 0xFEF1, Rx), (QList<quint8>{2, 2}));
    // 0x00EA is absent because it was imported as transmit; 0x20000 is new and 0xFEF1 was
    // overwritten.
    QCOMPARE(project->getPGNs(0, Rx, false), (QList<quint32>{0xFEF1, 0x20000}));
    // The staging is the dialog's own.
    QVERIFY(!additional->getNodes().contains(StagingImport::StagingLine));
}

// "as in source": SPNs that share a variable in the source keep sharing
// one, the name itself or one new name for all; a name another holder of
// the device has is renamed, and the label says old and new name. The
// saved project holds no shared variable that the check does not name.
void tst_J1939ProjectImportDialog::importNamesAgainstTheDevice_data()
{
    QTest::addColumn<QString>("held"); // by SPN 500 of the open project's group 0xFF00
    QTest::addColumn<QStringList>("names"); // of SPNs 190 (0xF004), 999 (0xFEEE), 84 (0xFEF1)
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("shared");

    // Only SPN 84 collides. Its new name adds the PGN in hex, 65265 being 0xfef1, while SPNs 190
    // and 999 go on sharing "engineSpeed".
    QTest::newRow("beside a name of another SPN")
        << "wheelSpeed" << QStringList{"engineSpeed", "engineSpeed", "wheelSpeed_fef1"}
        << QStringList{"Line 0, PGN 65265, SPN 84: the variable 'wheelSpeed' is held by another holder of the "
                       "device; it is now 'wheelSpeed_fef1'."}
        << QStringList{"engineSpeed"};
    // Both SPNs that share the name must move together. They take one new name, built from the
    // first group's PGN 0xF004 and not from 0xFEEE, and each SPN still gets a note of its own.
    QTest::newRow("beside the shared name")
        << "engineSpeed" << QStringList{"engineSpeed_f004", "engineSpeed_f004", "wheelSpeed"}
        << QStringList{"Line 0, PGN 61444, SPN 190: the variable 'engineSpeed' is held by another holder of the "
                       "device; it is now 'engineSpeed_f004'.",
                       "Line 0, PGN 65262, SPN 999: the variable 'engineSpeed' is held by another holder of the "
                       "device; it is now 'engineSpeed_f004'."}
        << QStringList{"engineSpeed_f004"};
}

void tst_J1939ProjectImportDialog::importNamesAgainstTheDevice()
{
    QFETCH(QString, held);
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, shared);

    // The block ends the life of the source database before the dialog opens the saved file.
    const QString sourcePath = tmp.filePath(QStringLiteral("named.qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        addNamedSpn(source, 0, 0xF004, 190, QStringLiteral("engineSpeed"));
        addNamedSpn(source, 0, 0xFEEE, 999, QStringLiteral("engineSpeed"));
        addNamedSpn(source, 0, 0xFEF1, 84, QStringLiteral("wheelSpeed"));
        QVERIFY(source.saveDataBase(sourcePath));
    }
    QVERIFY(project->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
    // Group 0xFF00 is not in the source, so the import cannot overwrite it and the held name stays
    // in use.
    addNamedSpn(*project, 0, 0xFF00, 500, held);

    pick(*prompt, dialog, sourcePath);
    read(dialog);
    QCOMPARE(entries(dialog).size(), 3);
    widget<QRadioButton>(dialog, "rbTransmit")->click();
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(2);
    select(dialog, {"0xf004", "0xfeee", "0xfef1"});
    import();
    // The notes follow the count, one on each line, in the order of the data row.
    QCOMPARE(label(dialog), (QStringList{"3 PGNs imported."} + notes).join('\n'));
    QCOMPARE((QStringList{spnVariable(*project, 0, 0xF004, 190), spnVariable(*project, 0, 0xFEEE, 999),
                          spnVariable(*project, 0, 0xFEF1, 84)}),
             names);
    // The holder that was there first keeps its name; the imported SPNs give way.
    QCOMPARE(spnVariable(*project, 0, 0xFF00, 500), held);

    const QString saved = tmp.filePath(QStringLiteral("imported.qvxp"));
    QVERIFY(project->saveDataBase(saved));
    // The sharing found in the saved file and the sharing the check warns about must be the same
    // list, so none goes unreported.
    QCOMPARE(SharedVariables::inFile(saved), shared);
    QCOMPARE(SharedVariables::warned(saved), shared);
}

void tst_J1939ProjectImportDialog::refusedCopyNotCounted()
{
    readReceiveGroups();
    select(dialog, {"0x00ea", "0xfef1"});
    // The lock is set after the read, so it is the copy into the project that gets refused. It is
    // released before the checks.
    project->setLockWriteAccess(true);
    import();
    project->setLockWriteAccess(false);
    QCOMPARE(label(dialog), QStringLiteral("0 PGNs imported."));
    QCOMPARE(project->getPGNs(0, 0, false), QList<quint32>());
}

// The importer's error box comes before the completion, which lists what
// the importer left.
void tst_J1939ProjectImportDialog::importerError()
{
    const QString path = writeWorkbook(tmp.filePath(QStringLiteral("notable.xlsx")), false);
    pick(*prompt, dialog, path);
    prompt->message(dialogBox(QMessageBox::Warning,
                              QStringLiteral("Error in parsing XLSX file.\nSPs & PGs table does not exist in file")),
                    QMessageBox::Ok);
    read(dialog);
    QCOMPARE(prompt->pending(), 0);
    QCOMPARE(label(dialog), QStringLiteral("0 PGNs read."));
}

// A workbook Read shows the progress window until its end; closing the
// dialog meanwhile waits for the importer and removes the staging database.
void tst_J1939ProjectImportDialog::closeDuringWorkbookRead()
{
    const QString path = writeWorkbook(tmp.filePath(QStringLiteral("annex.xlsx")), true);
    pick(*prompt, dialog, path);
    // The progress window exists as a child of the dialog before the first Read, but hidden.
    auto *progress = dialog->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    read(dialog);
    QVERIFY(!progress->isVisible());
    QCOMPARE(entries(dialog), QStringList{"0xf004 - EEC1 Engine Controller 1"});

    // Counted after a complete read, so the working copy of the staging database is included.
    // Closing must bring the number down by exactly that one.
    const int before = workingCopies();
    // A bare click is used here because read() waits for the end, and the test needs control while
    // the importer is still running.
    QTest::mouseClick(widget<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    QVERIFY(progress->isVisible());
    QVERIFY(!widget<QPushButton>(dialog, "btnRead")->isEnabled());
    // Guarded pointers are taken while both objects live, so that null later proves their
    // deletion.
    QPointer<BaseDataImporter> importer = staging(dialog)->importer();
    QPointer<ObjectDataBase> stagingDatabase = staging(dialog)->database();
    QVERIFY(importer && stagingDatabase);
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // Closing hides the dialog at once, but its deletion comes later. QTRY_VERIFY keeps the event
    // loop running until the pointer is null.
    QTRY_VERIFY(!dialog);
    QVERIFY(!importer);
    QVERIFY(!stagingDatabase);
    QCOMPARE(workingCopies(), before - 1);
}

// Creates the QApplication that the widgets need and runs the tests. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_J1939ProjectImportDialog)
#include "tst_j1939projectimportdialog.moc"
