// The pages of the main window beside the windows that write the project
// while a page shows it. The parameter-group and CAN identifier import
// windows overwrite the group or message a signal page shows: the page
// then writes back only what the user changed, over what the project holds,
// and brings back no SPN, data element or old text, also when File > Import
// brought the window forward after the user's edit. A take-over in Project
// Diff refreshes the settings pages: a cell the user typed and has not left
// keeps its text and is stored when the page is left, as is a value typed
// over the one the take-over wrote.

#include "settingstakeover.h"
#include "../gui/import/importdialogfixture.h"
#include "../gui/objectdictionary/odmenus.h"
#include "../gui/projecttools/diffprojects.h"

#include "cansignalform.h"
#include "generatoroutputform.h"
#include "j1939projectimportdialog.h"
#include "j1939signalform.h"
#include "projectdiffdialog.h"
#include "rawcanprojectimportdialog.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

using DiffProjects::Transmit;
namespace Import = ImportDialogFixture;

enum Edit { NoEdit, CycleTime, Description, TypedBack, SignalName };

template <class T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The item of the branch (0 transmit) whose data is the number.
QTreeWidgetItem *entryItem(QTreeWidget *tree, quint32 number)
{
    QTreeWidgetItem *branch = tree->topLevelItem(0);
    for (int i = 0; branch && i < branch->childCount(); ++i) {
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == number)
            return branch->child(i);
    }
    return nullptr;
}

// A click on a tree item, which loads it into the panel.
void clickEntry(QTreeWidget *tree, quint32 number)
{
    QTreeWidgetItem *item = entryItem(tree, number);
    QVERIFY(item);
    tree->setCurrentItem(item);
    emit tree->itemClicked(item, 0);
}

ObjectDataBase::PGN groupRecord(const QString &name, quint16 cycle, const QString &desc, quint16 count)
{
    ObjectDataBase::PGN pgn = DiffProjects::group(name, Transmit, cycle);
    pgn.desc = desc;
    pgn.priority = 6;
    pgn.mappingcount = count;
    return pgn;
}

ObjectDataBase::CANID messageRecord(const QString &name, quint16 cycle, const QString &desc, quint16 count)
{
    ObjectDataBase::CANID message = DiffProjects::message(name, Transmit, cycle);
    message.desc = desc;
    message.mappingcount = count;
    return message;
}

ObjectDataBase::DataElement elementRecord(const QString &name, quint8 pos, quint16 type, quint16 bits,
                                          const QString &desc)
{
    ObjectDataBase::DataElement element = DiffProjects::element(name, pos, bits);
    element.datatype = type;
    element.desc = desc;
    return element;
}

// Line 1 of the project: group 0xFF10 with SPNs 100 and 101 beside group
// 0xFF20, or message 0x100 with elements 0 and 1 beside message 0x200.
void fillLine(ObjectDataBase *db, bool group)
{
    if (group) {
        QVERIFY(db->addPGN(1, 0xFF10, groupRecord(QStringLiteral("Old"), 100, QStringLiteral("Old text"), 2)));
        QVERIFY(db->addSPN(1, 0xFF10, Transmit, 100, DiffProjects::signal(QStringLiteral("Speed"), 0, 8)));
        QVERIFY(db->addSPN(1, 0xFF10, Transmit, 101, DiffProjects::signal(QStringLiteral("Load"), 1, 8)));
        QVERIFY(db->addPGN(1, 0xFF20, groupRecord(QStringLiteral("Other"), 100, QString(), 0)));
    } else {
        QVERIFY(db->addCANID(1, 0x100, messageRecord(QStringLiteral("Old"), 100, QStringLiteral("Old text"), 2)));
        QVERIFY(db->addDataElement(1, 0x100, Transmit, 0,
                                   elementRecord(QStringLiteral("Byte"), 0, 5, 8, QStringLiteral("old"))));
        QVERIFY(db->addDataElement(1, 0x100, Transmit, 1,
                                   elementRecord(QStringLiteral("Flag"), 1, 5, 8, QStringLiteral("flag"))));
        QVERIFY(db->addCANID(1, 0x200, messageRecord(QStringLiteral("Other"), 100, QString(), 0)));
    }
}

// The other project, whose line 0 holds the group 0xFF10 with SPN 300 only,
// or the message 0x100 with element 0 only, of 16 bits.
QString sourceProject(SettingsDesktop &d, bool group)
{
    const QString path = d.path(QStringLiteral("source.qvxp"));
    ObjectDataBase source;
    if (!source.createNewDataBase())
        qFatal("cannot create the source project");
    const QString name = QStringLiteral("Imported");
    const QString desc = QStringLiteral("Imported text");
    if (group)
        DiffProjects::addGroup(&source, 0xFF10, groupRecord(name, 250, desc, 1),
                               {{300, DiffProjects::signal(QStringLiteral("Torque"), 0, 16, 6)}});
    else
        DiffProjects::addMessage(&source, 0x100, messageRecord(name, 250, desc, 1),
                                 {{0, elementRecord(QStringLiteral("Word"), 0, 6, 16, QStringLiteral("new"))}});
    if (!source.saveDataBase(path))
        qFatal("cannot save the source project");
    return path;
}

// The group or message with its SPNs or data elements as the project holds
// it, field by field; the cycle time and description first.
QStringList entryDump(ObjectDataBase *db, bool group, quint32 number)
{
    QStringList fields;
    if (group) {
        ObjectDataBase::PGN p;
        if (!db->getPGNData(1, number, Transmit, p))
            return {QStringLiteral("absent")};
        fields << QString::number(p.cycletime_ms) << p.desc << p.name << QString::number(p.priority)
               << QString::number(p.inhibittime_ms) << QString::number(p.mappingcount)
               << QString::number(p.edp_dp_key) << QString::number(p.issafe);
        for (quint32 spn : db->getSPNs(1, number, Transmit)) {
            ObjectDataBase::SPN s;
            db->getSPNData(1, number, Transmit, spn, s);
            fields << QStringLiteral("SPN %1: %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(spn)
                          .arg(s.name, s.desc, s.varname, s.defaultvalue)
                          .arg(s.datatype)
                          .arg(s.bitsize)
                          .arg(s.pos)
                          .arg(s.implementation);
        }
    } else {
        ObjectDataBase::CANID c;
        if (!db->getCANIDData(1, number, Transmit, c))
            return {QStringLiteral("absent")};
        fields << QString::number(c.cycletime_ms) << c.desc << c.name << QString::number(c.inhibittime_ms)
               << QString::number(c.mappingcount);
        for (quint32 n : db->getDataElements(1, number, Transmit)) {
            ObjectDataBase::DataElement e;
            db->getDataElementData(1, number, Transmit, n, e);
            fields << QStringLiteral("element %1: %2 %3 %4 %5 %6 %7 %8")
                          .arg(n)
                          .arg(e.name, e.desc, e.varname, e.defaultvalue)
                          .arg(e.datatype)
                          .arg(e.bitsize)
                          .arg(e.pos)
                          .arg(e.implementation);
        }
    }
    return fields;
}

// The cell of a settings table as the user's editor leaves it.
void typeCell(QTableWidget *table, int row, int column, const QString &text)
{
    if (!table->item(row, column))
        table->setItem(row, column, new QTableWidgetItem);
    table->item(row, column)->setData(Qt::EditRole, text);
}

QString cellText(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestBesideWindows : public QObject
{
    Q_OBJECT

private slots:
    void signalPageOverwrittenByImport_data();
    void signalPageOverwrittenByImport();
    void settingsCellThroughTakeOver_data();
    void settingsCellThroughTakeOver();
};

void TestBesideWindows::signalPageOverwrittenByImport_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("edit");
    // Another item is clicked before the page takes in the import's notices
    // (else after the page shows the imported entry).
    QTest::addColumn<bool>("atOnce");
    // File > Import brings the import window forward after the edit, as
    // the user does once the main window is in front.
    QTest::addColumn<bool>("reopened");
    const QPair<int, const char *> edits[] = {{NoEdit, "nothing edited"},
                                              {CycleTime, "cycle time edited"},
                                              {Description, "description edited"},
                                              {TypedBack, "old cycle time typed back"},
                                              {SignalName, "name of a replaced signal edited"}};
    for (bool group : {true, false}) {
        for (const auto &edit : edits) {
            for (bool atOnce : {true, false}) {
                // The old value is typed back once the page shows the
                // imported one.
                if (edit.first == TypedBack && atOnce)
                    continue;
                QTest::addRow("%s, %s, clicked %s", group ? "J1939 group" : "CAN message", edit.second,
                              atOnce ? "at once" : "after the notices")
                    << group << edit.first << atOnce << false;
                if (edit.first != NoEdit && edit.first != TypedBack)
                    QTest::addRow("%s, %s, window brought forward, clicked %s", group ? "J1939 group" : "CAN message",
                                  edit.second, atOnce ? "at once" : "after the notices")
                        << group << edit.first << atOnce << true;
            }
        }
    }
}

// The group 0xFF10 or the message 0x100 is shown, perhaps edited, and then
// overwritten by its import window from the other project; afterwards
// another item is clicked. The project holds the imported entry, with only
// the field the user edited on the page written over it: also the old value
// typed back over the imported one. A signal the import replaced is not
// brought back by its edited row; the output page says so.
void TestBesideWindows::signalPageOverwrittenByImport()
{
    QFETCH(bool, group);
    QFETCH(int, edit);
    QFETCH(bool, atOnce);
    QFETCH(bool, reopened);

    SettingsDesktop d(group ? QStringLiteral("J1939 Corvane") : QStringLiteral("CAN Corvane"));
    d.start({group ? quint8(2) : quint8(1), group ? quint8(2) : quint8(4)});
    fillLine(d.db(), group);
    if (QTest::currentTestFailed())
        return;
    Desktop::settle();
    d.saveAs();
    const QString source = sourceProject(d, group);
    d.showLine(1);
    QWidget *page = group ? static_cast<QWidget *>(d.window()->findChild<J1939SignalForm *>())
                          : static_cast<QWidget *>(d.window()->findChild<CANSignalForm *>());
    QVERIFY(page);
    d.desktop->toolBox()->setCurrentWidget(page);
    Desktop::settle();

    // The import window is open beside the page, which then shows the entry.
    d.desktop->action("action_Import_File")->trigger();
    QWidget *dialog = group ? static_cast<QWidget *>(d.window()->findChild<J1939ProjectImportDialog *>())
                            : static_cast<QWidget *>(d.window()->findChild<RawCANProjectImportDialog *>());
    QVERIFY(dialog && dialog->isVisible());
    Import::pick(d.prompt, dialog, source);
    child<QSpinBox>(dialog, "spSrcLine")->setValue(0);
    Import::chooseType(dialog, 0);
    Import::read(dialog);
    QCOMPARE(Import::entries(dialog).size(), 1);
    QCOMPARE(Import::redEntries(dialog).size(), 1);

    auto *tree = child<QTreeWidget>(page, "treeWidget");
    tree->expandAll();
    const quint32 shown = group ? 0xFF10 : 0x100;
    const quint32 other = group ? 0xFF20 : 0x200;
    clickEntry(tree, shown);
    auto *name = child<QLineEdit>(page, group ? "edtPgnName" : "edtCANIDName");
    auto *description = child<QTextEdit>(page, group ? "txtPGNDescription" : "txtCANIDDescription");
    auto *timing = child<QTableWidget>(page, "tableWidget");
    auto *rows = child<QTableWidget>(page, group ? "tableSPN" : "tableDataElement");
    QCOMPARE(name->text(), QStringLiteral("Old"));
    QCOMPARE(rows->rowCount(), 2);
    if (edit == CycleTime)
        timing->item(0, 0)->setText(QStringLiteral("77"));
    else if (edit == Description)
        description->setPlainText(QStringLiteral("Edited"));
    else if (edit == SignalName)
        rows->item(1, group ? 5 : 0)->setText(QStringLiteral("Renamed"));

    if (reopened) {
        d.desktop->action("action_Import_File")->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(Import::entries(dialog).size(), 1);
    }
    child<QListWidget>(dialog, "lbObjects")->selectAll();
    child<QRadioButton>(dialog, "rbTransmit")->click();
    child<QPushButton>(dialog, "btnImport")->click();
    // What the import wrote: the other project's entry, nothing of the old.
    QStringList expected = entryDump(d.db(), group, shown);
    QCOMPARE(expected.mid(1, 2), (QStringList{QStringLiteral("Imported text"), QStringLiteral("Imported")}));
    QCOMPARE(expected.size(), group ? 9 : 6);
    if (edit == CycleTime)
        expected[0] = QStringLiteral("77");
    else if (edit == Description)
        expected[1] = QStringLiteral("Edited");
    if (!atOnce) {
        // The page shows the imported entry, the user's edit taken along.
        const QString imported = QStringLiteral("Imported");
        QTRY_COMPARE(name->text(), imported);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(timing->item(0, 0)->text(), expected.at(0));
        QCOMPARE(description->toPlainText(), expected.at(1));
        if (edit == TypedBack) {
            timing->item(0, 0)->setText(QStringLiteral("100"));
            expected[0] = QStringLiteral("100");
        }
    }
    clickEntry(tree, other);
    Desktop::settle();
    dialog->close();

    // Only the edited field is written over the imported entry.
    QCOMPARE(entryDump(d.db(), group, shown), expected);
    QCOMPARE(d.prompt.pending(), 0);
    auto *output = d.window()->findChild<GeneratorOutputForm *>();
    QVERIFY(output);
    const QString gone = group ? QStringLiteral("SPN 101 of PGN 65296 (0xff10) was removed from the project "
                                                "elsewhere; the changes made to it in this editor were not stored.")
                               : QStringLiteral("Signal 1 of CAN-ID 0x100 was removed from the project "
                                                "elsewhere; the changes made to it in this editor were not stored.");
    QCOMPARE(output->getLogging().contains(gone), edit == SignalName);
}

void TestBesideWindows::settingsCellThroughTakeOver_data()
{
    // The page by its title and the line shown; the cell typed (table, row,
    // column), the setting it stores, its value before and the text typed,
    // before the take-overs or once the page shows them; the other
    // project's value of the cell's own setting, which is taken over first
    // (none: not taken); last the cell of another setting taken over, the
    // setting and the other project's value, which the page's refresh
    // shows.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<QString>("ownTheirs");
    QTest::addColumn<QString>("takenTable");
    QTest::addColumn<int>("takenRow");
    QTest::addColumn<int>("takenColumn");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("theirs");
    // Whether the page is shown before the line is chosen.
    QTest::addColumn<bool>("pageFirst");

    const QString common = QStringLiteral("Common Settings");
    QTest::newRow("Common Settings, line 0, typed cell kept")
        << common << 0 << "tblCommon" << 1 << 1 << "user_tx_cob" << "3" << "9" << true << QString()
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << false;
    QTest::newRow("Common Settings, line 1, typed cell kept")
        << common << 1 << "tblCommon" << 1 << 1 << "user_tx_cob" << "3" << "9" << true << QString()
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << false;
    QTest::newRow("Common Settings, line 1, typed line cell kept")
        << common << 1 << "tblCommonLine" << 0 << 1 << "receivebuffersize" << "8" << "12" << true << QString()
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << false;
    QTest::newRow("Common Settings, line 1, typed cell kept through the take-over of its setting")
        << common << 1 << "tblCommon" << 1 << 1 << "user_tx_cob" << "3" << "9" << true << "7"
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << false;
    QTest::newRow("Common Settings, line 1, earlier value typed over the taken one")
        << common << 1 << "tblCommon" << 1 << 1 << "user_tx_cob" << "5" << "5" << false << "7"
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << false;
    QTest::newRow("Common Settings shown, then line 1, earlier value typed over the taken one")
        << common << 1 << "tblCommon" << 1 << 1 << "user_tx_cob" << "5" << "5" << false << "7"
        << "tblCommon" << 2 << 1 << "user_rx_cob" << "4" << true;
    QTest::newRow("CANopen Stack Settings, line 1, typed cell kept")
        << QStringLiteral("CANopen Stack Settings") << 1 << "tblCANopen" << 0 << 1 << "applicationheader"
        << "app.h" << "mine.h" << true << QString() << "tblOptional" << 12 << 1 << "event_ssdo_domain_counter"
        << "4" << false;
}

void TestBesideWindows::settingsCellThroughTakeOver()
{
    QFETCH(QString, title);
    QFETCH(int, line);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, typedFirst);
    QFETCH(QString, ownTheirs);
    QFETCH(QString, takenTable);
    QFETCH(int, takenRow);
    QFETCH(int, takenColumn);
    QFETCH(QString, taken);
    QFETCH(QString, theirs);
    QFETCH(bool, pageFirst);

    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    // The other project is this one with the taken settings' own values.
    QVERIFY(db->setGeneralSettingsValue(taken, theirs));
    if (!ownTheirs.isEmpty())
        QVERIFY(db->setGeneralSettingsValue(key, ownTheirs));
    Desktop::settle();
    d.saveAs(QStringLiteral("other.qvxp"));
    QVERIFY(db->setGeneralSettingsValue(taken, QStringLiteral("2")));
    QVERIFY(db->setGeneralSettingsValue(key, before));
    Desktop::settle();
    d.saveAs();

    if (!pageFirst)
        d.showLine(quint8(line));
    QWidget *page = d.window()->findChild<QWidget *>(title);
    QVERIFY(page);
    d.desktop->toolBox()->setCurrentWidget(page);
    Desktop::settle();
    if (pageFirst)
        d.showLine(quint8(line));
    auto *cells = child<QTableWidget>(page, qPrintable(table));
    auto *takenCells = child<QTableWidget>(page, qPrintable(takenTable));
    QCOMPARE(cellText(cells, row, column), before);
    if (typedFirst)
        typeCell(cells, row, column, typed);

    QStringList keys{taken};
    if (!ownTheirs.isEmpty())
        keys.prepend(key);
    takeOverSettings(d, d.path(QStringLiteral("other.qvxp")), keys);
    QCOMPARE(db->getGeneralSettingsValue(taken), theirs);
    // The page's refresh shows the taken setting, and the typed cell as the
    // user left it; an untouched cell shows its own taken value.
    QTRY_COMPARE(cellText(takenCells, takenRow, takenColumn), theirs);
    if (typedFirst) {
        QCOMPARE(cellText(cells, row, column), typed);
    } else {
        QCOMPARE(cellText(cells, row, column), ownTheirs.isEmpty() ? before : ownTheirs);
        typeCell(cells, row, column, typed);
    }

    d.leavePage();
    const QString stored = table == QLatin1String("tblCommonLine")
        ? db->getGeneralSettingsValueLine(key, quint8(line))
        : db->getGeneralSettingsValue(key);
    QCOMPARE(stored, typed);
    QCOMPARE(db->getGeneralSettingsValue(taken), theirs);
    QCOMPARE(d.prompt.pending(), 0);
}

QTEST_MAIN(TestBesideWindows)
#include "tst_besidewindows.moc"
