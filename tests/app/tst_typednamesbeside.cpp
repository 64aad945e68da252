// The device's names beside the editors that show one: a variable name
// typed into the sub-index editor, the index editor's overview, the J1939
// page's SPN table or the CAN ID page's signal table, Return pressed and the
// item not left yet, counts as that holder's while a window beside the
// editor (an import window, Project Diff's take-over, a project import)
// names what it brings, as a name already stored does. The window renames
// the holder it brings and says so, the editor stores the typed name when it
// is left, and the saved project, the generated C and its strict compile
// hold each variable once.

#include "besidefixture.h"
#include "settingsfixture.h"
#include "../generators/multiprotocol/mpstubcompile.h"
#include "../gui/import/importdialogfixture.h"
#include "sharedvariables.h"

#include "cansignalform.h"
#include "indexform.h"
#include "j1939projectimportdialog.h"
#include "j1939signalform.h"
#include "rawcanprojectimportdialog.h"
#include "subindexform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

using namespace besidefixture;
namespace Import = ImportDialogFixture;

constexpr quint8 Transmit = 0x55;
constexpr quint16 Tank = 0x2F10;
constexpr quint16 Level = 0x2F11;
const QString Header = QStringLiteral("app_vars.h");
// The variable name column of the index editor's overview.
constexpr int OverviewVariable = 9;

// The application variables of line 0 as the saved file holds them, read by
// sqlite3 itself: "<holder>" -> "<name>" with holders "0x2f10:1" (a
// sub-index), "spn 190" or "signal 0x181:0", and the C type of each name.
struct Saved
{
    QMap<QString, QString> names;
    QMap<QString, QString> types;
};

Saved savedVariables(const QString &file)
{
    const QString query = QStringLiteral(
        "SELECT printf('0x%x:%d', objectindex, subindex) AS holder, varname, datatype FROM SubObjects0 "
        "WHERE implementation = 2 AND varname <> '' "
        "UNION ALL SELECT 'spn ' || spnnumber, varname, datatype FROM SPNs0 WHERE implementation <> 0 "
        "UNION ALL SELECT printf('signal 0x%x:%d', canid, number), varname, datatype FROM DataElements0 "
        "WHERE implementation <> 0");
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-json"), QStringLiteral("-readonly"), file, query});
    Saved saved;
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0)
        return saved;
    for (const QJsonValue &row : QJsonDocument::fromJson(sqlite.readAllStandardOutput()).array()) {
        const QJsonObject o = row.toObject();
        const QString name = o.value(QStringLiteral("varname")).toString();
        saved.names.insert(o.value(QStringLiteral("holder")).toString(), name);
        const int type = o.value(QStringLiteral("datatype")).toInt();
        saved.types.insert(name, type == 5 ? QStringLiteral("unsigned char") : QStringLiteral("unsigned short"));
    }
    return saved;
}

// The names that more than one holder of the saved file has.
QStringList sharedNames(const Saved &saved)
{
    QStringList shared;
    const QStringList names = saved.names.values();
    for (const QString &name : names)
        if (names.count(name) > 1 && !shared.contains(name))
            shared << name;
    return shared;
}

// Generate Files in the window: the generated source's text once the run
// finished, else the output page's text.
bool generate(QvxMainWindow *window, const QString &folder, const QString &file, QString &text)
{
    auto *log = window->findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    const bool finished = QTest::qWaitFor(
        [log] { return log->toPlainText().contains(QStringLiteral("Generation finished")); }, 60000);
    QFile source(QDir(folder).filePath(file));
    if (!finished || !source.open(QIODevice::ReadOnly)) {
        text = log->toPlainText();
        return false;
    }
    text = QString::fromUtf8(source.readAll());
    return true;
}

// The generated source compiled as strict ISO C99, every warning an error,
// against the stubs, beside the application header that declares the saved
// variables; the compiler's messages when it refuses it.
QString compileStrict(const QString &folder, const QString &file, const Saved &saved)
{
    QFile header(QDir(folder).filePath(Header));
    QTemporaryDir includes;
    if (!header.open(QIODevice::WriteOnly) || !MpStubCompile::writeIncludes(includes))
        return QStringLiteral("cannot write the headers");
    for (auto it = saved.types.cbegin(); it != saved.types.cend(); ++it)
        header.write(QStringLiteral("extern %1 %2;\n").arg(it.value(), it.key()).toUtf8());
    header.close();
    QProcess gcc;
    gcc.start(QStringLiteral("gcc"),
              {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
               QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-fsyntax-only"),
               QStringLiteral("-I") + folder, QStringLiteral("-I") + includes.path(),
               QStringLiteral("-I" ZVX_SOURCE_DIR "/tests/stubs"), QDir(folder).filePath(file)});
    if (!gcc.waitForFinished(60000))
        return QStringLiteral("gcc did not finish");
    if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
        return file + QStringLiteral(": ") + QString::fromLocal8Bit(gcc.readAllStandardError());
    return QString();
}

// How often the address of the variable is taken in the source.
int addressesOf(const QString &source, const QString &name, bool parenthesised)
{
    return source.count(parenthesised ? QStringLiteral("&(%1)").arg(name) : QStringLiteral("&%1,").arg(name));
}

// A sub-index of an application variable of UNSIGNED8.
Sub variable(const QString &name, const QString &varname)
{
    Sub record = sub(name, 5, QStringLiteral("0"));
    record.accesstype = QStringLiteral("rw");
    record.implementation = 2;
    record.varname = varname;
    return record;
}

// The tree entry of the transmit branch whose data is the number, clicked.
void clickEntry(QWidget *page, quint32 number)
{
    auto *tree = child<QTreeWidget>(page, "treeWidget");
    tree->expandAll();
    QTreeWidgetItem *branch = tree->topLevelItem(0);
    for (int i = 0; branch && i < branch->childCount(); ++i) {
        QTreeWidgetItem *item = branch->child(i);
        if (item->data(0, Qt::UserRole).toUInt() == number) {
            tree->setCurrentItem(item);
            emit tree->itemClicked(item, 0);
            Desktop::settle();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1").arg(number)));
}

// A copy of the example with the change, and the application header named
// in it, saved as path.
bool prepare(const QString &example, const QString &path, const std::function<void(ObjectDataBase &)> &change)
{
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, true))
        return false;
    change(db);
    return !QTest::currentTestFailed()
        && db.setGeneralSettingsValue(QStringLiteral("applicationheader"), Header) && db.saveDataBase(path);
}

// The page of the tool box of that kind.
template <class Page> Page *toolBoxPage(Desktop &desktop)
{
    for (int i = 0; i < desktop.toolBox()->count(); ++i)
        if (auto *page = qobject_cast<Page *>(desktop.toolBox()->widget(i)))
            return page;
    return nullptr;
}

// The holder that the second names and the first lacks.
QString added(const Saved &before, const Saved &after)
{
    for (auto it = after.names.cbegin(); it != after.names.cend(); ++it)
        if (!before.names.contains(it.key()))
            return it.key();
    return QString();
}

} // namespace

class TestTypedNamesBeside : public QObject
{
    Q_OBJECT

private slots:
    void objectImport_data();
    void objectImport();
    void signalImport_data();
    void signalImport();
};

void TestTypedNamesBeside::objectImport_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("overview"); // typed in the index editor's overview table
    for (int writer : {int(ImportWindow), int(DiffImport)}) {
        const char *window = writer == ImportWindow ? "import window" : "Project Diff's take-over";
        QTest::addRow("%s, name typed, not left", window) << writer << true << false;
        QTest::addRow("%s, name stored", window) << writer << false << false;
    }
    QTest::newRow("import window, name typed in the overview, not left") << int(ImportWindow) << true << true;
}

// 0x2F10 sub-index 1 holds tank; the user types level over it in the
// sub-index editor (or in expert editing of the object's overview); the
// object import window (or Project Diff's take-over) brings 0x2F11 of
// another project, whose variable is level, as in its source, and says
// that it renamed it.
void TestTypedNamesBeside::objectImport()
{
    QFETCH(int, writer);
    QFETCH(bool, typed);
    QFETCH(bool, overview);
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    QTemporaryDir folder;
    const QString mine = folder.filePath(QStringLiteral("mine.qvxp"));
    const QString other = folder.filePath(QStringLiteral("other.qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        odfixture::add(source, Level, object(QStringLiteral("Level"), 7, 5),
                       {variable(QStringLiteral("Level"), QStringLiteral("level"))});
        QVERIFY(source.saveDataBase(other));
    }
    QVERIFY(prepare(QStringLiteral("pump.qvxt"), mine, [](ObjectDataBase &db) {
        odfixture::add(db, Tank, object(QStringLiteral("Tank"), 9, 5),
                       {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1"),
                              QStringLiteral("const")),
                        variable(QStringLiteral("Tank"), QStringLiteral("tank"))});
    }));
    const Saved before = savedVariables(mine);

    Window win;
    win.prompt.file(QStringLiteral("Open Project"), mine);
    win.desktop.action("actionOpen_Project")->trigger();
    Desktop::settle();
    ObjectDataBase &db = win.db();
    OtherWindow beside;
    QVERIFY(beside.open(win, writer, other));
    if (overview) {
        win.click(QStringLiteral("0x2f10"));
        auto *editor = qobject_cast<IndexForm *>(win.form());
        QVERIFY(editor);
        QTest::mouseClick(win.w<QPushButton>("btnExpertEditing"), Qt::LeftButton);
        editor->setActiveTab(QStringLiteral("Overview"));
        auto *table = win.w<QTableWidget>("tblOverview");
        QTRY_COMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, OverviewVariable)->text(), QStringLiteral("tank"));
        typeCell(table, 1, QStringLiteral("level"), OverviewVariable);
    } else {
        win.click(QStringLiteral("0x2f10"));
        QTreeWidgetItem *object = win.item(QStringLiteral("0x2f10"));
        QVERIFY(object);
        object->setExpanded(true);
        win.tree()->scrollToItem(object->child(1));
        QCoreApplication::processEvents();
        QTest::mouseClick(win.tree()->viewport(), Qt::LeftButton, {},
                          win.tree()->visualItemRect(object->child(1)).center());
        QVERIFY(qobject_cast<SubIndexForm *>(win.form()));
        typeCell(win.w<QTableWidget>("tblImplementation"), 1, QStringLiteral("level"));
    }
    if (!typed) {
        win.click(QStringLiteral("0x1000"));
        Desktop::settle();
    }
    ObjectDataBase::SUBINDEX_DATA_T record;
    QVERIFY(db.getSubIndexData(0, Tank, 1, record));
    QCOMPARE(record.varname, typed ? QStringLiteral("tank") : QStringLiteral("level"));

    // The window says the rename: the import window beside its count,
    // Project Diff in a box.
    const QString note = QStringLiteral("Line 0, object 0x2f11-0x00: the variable 'level' is held by another holder "
                                        "of the device; it is now 'level_level'.");
    beside.write(win, Level, -1, [&] {
        if (writer == DiffImport)
            win.prompt.message(ScriptedPrompt::box(QMessageBox::Information,
                                                   QStringLiteral("Variables taken over were given new names:"),
                                                   note, QMessageBox::Ok),
                               QMessageBox::Ok);
    });
    Desktop::settle();
    QCOMPARE(win.prompt.pending(), 0);
    if (writer == ImportWindow)
        QCOMPARE(child<QLabel>(beside.import, "lblObjCount")->text(),
                 QStringLiteral("1 objects imported as original implementation types.\n") + note);
    beside.close(win);
    // The editor is left: the typed name is stored.
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    saveAs(win, mine);

    const Saved saved = savedVariables(mine);
    QCOMPARE(saved.names.value(QStringLiteral("0x2f10:1")), QStringLiteral("level"));
    QCOMPARE(added(before, saved), QStringLiteral("0x2f11:0"));
    const QString renamed = saved.names.value(QStringLiteral("0x2f11:0"));
    QCOMPARE(renamed, QStringLiteral("level_level"));
    QVERIFY2(sharedNames(saved).isEmpty(), qPrintable(sharedNames(saved).join(QLatin1Char(' '))));
    QCOMPARE(SharedVariables::warned(mine), SharedVariables::inFile(mine));

    QString source;
    QVERIFY2(generate(win.desktop.window(), folder.path(), QStringLiteral("gen_objdict.c"), source),
             qPrintable(source));
    QCOMPARE(addressesOf(source, QStringLiteral("level"), true), 1);
    QCOMPARE(addressesOf(source, renamed, true), 1);
    const QString errors = compileStrict(folder.path(), QStringLiteral("gen_objdict.c"), saved);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestTypedNamesBeside::signalImport_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("project"); // the other project's signal as in source, not a DBC's
    QTest::addColumn<bool>("typed");
    for (bool group : {true, false}) {
        for (bool project : {false, true}) {
            const char *page = group ? "J1939 page" : "CAN ID page";
            const char *source = project ? "project import" : "DBC";
            QTest::addRow("%s, %s, name typed, not left", page, source) << group << project << true;
            QTest::addRow("%s, %s, name stored", page, source) << group << project << false;
        }
    }
}

// SPN 190 of EEC1 (or signal 0 of message 0x181) holds engineSpeed; the
// user types speed over it in the page's table; the page's import window
// reads a DBC whose CCVS message has a signal Speed and imports it as an
// application variable, or another project whose CCVS holds its signal in
// speed and imports it as in source; the window says the rename.
void TestTypedNamesBeside::signalImport()
{
    QFETCH(bool, group);
    QFETCH(bool, project);
    QFETCH(bool, typed);
    SettingsDesktop d(group ? QStringLiteral("J1939 Corvane") : QStringLiteral("CAN Corvane"));
    const QString mine = d.path(QStringLiteral("mine.qvxp"));
    const quint32 shown = group ? 0xF004 : 0x181;
    if (group) {
        // The engine example's EEC1 holds SPN 190 in engineSpeed.
        QVERIFY(prepare(QStringLiteral("engine.qvxp"), mine, [](ObjectDataBase &) {}));
    } else {
        // The gateway example's settings, with one raw CAN line.
        QVERIFY(prepare(QStringLiteral("gateway.qvxp"), mine, [shown](ObjectDataBase &db) {
            for (quint8 line : {2, 1, 0})
                QVERIFY(db.delNode(line));
            QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
            QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
            ObjectDataBase::CANID message;
            message.name = QStringLiteral("Status");
            message.direction = Transmit;
            message.cycletime_ms = 100;
            message.mappingcount = 1;
            QVERIFY(db.addCANID(0, shown, message));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Engine Speed");
            element.direction = Transmit;
            element.datatype = 6;
            element.implementation = 2;
            element.varname = QStringLiteral("engineSpeed");
            QVERIFY(db.addDataElement(0, shown, Transmit, 0, element));
        }));
    }
    const Saved before = savedVariables(mine);
    const QString holder = group ? QStringLiteral("spn 190") : QStringLiteral("signal 0x181:0");
    QCOMPARE(before.names.value(holder), QStringLiteral("engineSpeed"));
    // The DBC's CCVS, or the other project's, on the same identifier.
    const QString sourceFile = d.path(project ? QStringLiteral("other.qvxp") : QStringLiteral("ccvs.dbc"));
    if (project) {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        if (group) {
            ObjectDataBase::PGN ccvs;
            ccvs.name = QStringLiteral("CCVS");
            ccvs.number = 0xFEF1;
            ccvs.direction = Transmit;
            ccvs.mappingcount = 1;
            QVERIFY(other.addPGN(0, 0xFEF1, ccvs));
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("Wheel-Based Vehicle Speed");
            spn.pgnnumber = 0xFEF1;
            spn.direction = Transmit;
            spn.datatype = 6;
            spn.bitsize = 16;
            spn.implementation = 2;
            spn.varname = QStringLiteral("speed");
            QVERIFY(other.addSPN(0, 0xFEF1, Transmit, 84, spn));
        } else {
            ObjectDataBase::CANID ccvs;
            ccvs.name = QStringLiteral("CCVS");
            ccvs.direction = Transmit;
            ccvs.mappingcount = 1;
            QVERIFY(other.addCANID(0, 0x38FEF180, ccvs));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Speed");
            element.direction = Transmit;
            element.datatype = 6;
            element.bitsize = 16;
            element.implementation = 2;
            element.varname = QStringLiteral("speed");
            QVERIFY(other.addDataElement(0, 0x38FEF180, Transmit, 0, element));
        }
        QVERIFY(other.saveDataBase(sourceFile));
    } else {
        Import::writeFile(sourceFile, "BO_ 2566844800 CCVS: 8 X\n SG_ Speed : 0|16@1+ (1,0) [0|0] \"\" X\n");
    }

    d.start({});
    d.open(mine);
    ObjectDataBase *db = d.db();
    QWidget *page = group ? static_cast<QWidget *>(toolBoxPage<J1939SignalForm>(*d.desktop))
                          : static_cast<QWidget *>(toolBoxPage<CANSignalForm>(*d.desktop));
    QVERIFY(page);
    d.desktop->toolBox()->setCurrentWidget(page);
    Desktop::settle();
    // The import window beside the page, with the DBC read.
    d.desktop->action("action_Import_File")->trigger();
    QWidget *dialog = group ? static_cast<QWidget *>(d.window()->findChild<J1939ProjectImportDialog *>())
                            : static_cast<QWidget *>(d.window()->findChild<RawCANProjectImportDialog *>());
    QVERIFY(dialog && dialog->isVisible());
    Import::pick(d.prompt, dialog, sourceFile);
    Import::read(dialog);
    QCOMPARE(Import::entries(dialog).size(), 1);

    clickEntry(page, shown);
    auto *rows = child<QTableWidget>(page, group ? "tableSPN" : "tableDataElement");
    int row = 0;
    while (row < rows->rowCount() && rows->item(row, 3)->text() != QLatin1String("engineSpeed"))
        ++row;
    QVERIFY(row < rows->rowCount());
    typeCell(rows, row, QStringLiteral("speed"), 3);
    if (!typed)
        d.leavePage();
    const auto stored = [&]() {
        if (group) {
            ObjectDataBase::SPN spn;
            return db->getSPNData(0, shown, Transmit, 190, spn) ? spn.varname : QString();
        }
        ObjectDataBase::DataElement element;
        return db->getDataElementData(0, shown, Transmit, 0, element) ? element.varname : QString();
    };
    QCOMPARE(stored(), typed ? QStringLiteral("engineSpeed") : QStringLiteral("speed"));

    // File > Import brings the window forward; its signals are imported as
    // application variables, then the page is left.
    d.desktop->action("action_Import_File")->trigger();
    QVERIFY(dialog->isVisible());
    child<QListWidget>(dialog, "lbObjects")->selectAll();
    child<QRadioButton>(dialog, "rbTransmit")->click();
    Window::choose(child<QComboBox>(dialog, "cbImplementation"),
                   project ? QStringLiteral("as in source") : QStringLiteral("Application Variables"));
    child<QPushButton>(dialog, "btnImport")->click();
    Desktop::settle();
    // After the number of the imported group or message (the raw CAN
    // import's identifier with its flags).
    const QString renamed = group ? QStringLiteral("speed_fef1") : QStringLiteral("speed_38fef180");
    const QString holderText = group ? QStringLiteral("Line 0, PGN 65265, SPN %1").arg(project ? 84 : 0)
                                     : QStringLiteral("Line 0, CAN-ID 0x38fef180, signal \"Speed\"");
    QCOMPARE(Import::label(dialog),
             QStringLiteral("%1\n%2: the variable 'speed' is held by another holder of the device; it is now '%3'.")
                 .arg(group ? QStringLiteral("1 PGNs imported.") : QStringLiteral("1 CAN-IDs imported."), holderText,
                      renamed));
    dialog->close();
    if (!typed)
        d.desktop->toolBox()->setCurrentWidget(page);
    d.leavePage();
    QCOMPARE(stored(), QStringLiteral("speed"));
    d.prompt.file(QStringLiteral("Save Project"), mine);
    d.desktop->action("actionSave_Project_as")->trigger();
    Desktop::settle();

    const Saved saved = savedVariables(mine);
    QCOMPARE(saved.names.value(holder), QStringLiteral("speed"));
    QCOMPARE(saved.names.value(added(before, saved)), renamed);
    QVERIFY2(sharedNames(saved).isEmpty(), qPrintable(sharedNames(saved).join(QLatin1Char(' '))));
    QCOMPARE(SharedVariables::warned(mine), SharedVariables::inFile(mine));

    const QString file = group ? QStringLiteral("gen_pgn.c") : QStringLiteral("gen_rawcan.c");
    QString source;
    QVERIFY2(generate(d.window(), d.folder.path(), file, source), qPrintable(source));
    QCOMPARE(addressesOf(source, QStringLiteral("speed"), false), 1);
    QCOMPARE(addressesOf(source, renamed, false), 1);
    const QString errors = compileStrict(d.folder.path(), file, saved);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(d.prompt.pending(), 0);
}

QTEST_MAIN(TestTypedNamesBeside)
#include "tst_typednamesbeside.moc"
