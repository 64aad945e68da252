// The masks that show a list of entries (heartbeat consumer, NMT slave
// assignment, MPDO scanner and dispatcher lists, TPDO and SRDO mappings)
// beside the windows that write the shown object: Project Diff imports it
// or deletes one of its entries, the object import window replaces it
// (also by a list without the entry the user edited). An
// entry the user edits (also one typed and not left before the other
// window wrote) is written alone, over what the other window wrote; what
// the user did not touch keeps the other window's values; an entry deleted
// elsewhere is never brought back, and when the user had edited it the
// output says so.

#include "besidefixture.h"

#include "heartbeatconsumermaskform.h"
#include "mpdo_dispachterform.h"
#include "mpdo_scannermaskform.h"
#include "nmt_1f81_maskform.h"
#include "pdomappingmaskform.h"

#include <QAction>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using namespace besidefixture;

enum Mask { Consumer, SlaveAssignment, Scanner, Dispatcher, Mapping, SrdoMapping };
// What the user does: nothing but a click elsewhere, an entry edited after
// the other window wrote, or one edited (a cell typed and not committed)
// before.
enum Edit { None, After, Before };

constexpr quint16 Elsewhere = 0x2F11;

struct List
{
    quint16 index;
    const char *table;
    // The entries of this project and of the other project.
    QStringList mine;
    QStringList other;
};

List listOf(int mask)
{
    switch (mask) {
    case Consumer:
        // Nodes 1 and 2 at 200 ms; nodes 5, 6 and 7 at 300 ms.
        return {0x1016, "tblConsumer", {"0x10c8", "0x20c8"}, {"0x5012C", "0x6012c", "0x7012c"}};
    case SlaveAssignment:
        return {0x1F81, "tableWidget", {"0x0001", "0x0005"}, {"0x0d", "0x64030d", "0x0001"}};
    case Scanner:
        return {0x1FA0, "tblScannerList", {"0x01600001", "0x02600002"}, {"0x08200001", "0x08200002", "0x08200003"}};
    case Dispatcher:
        return {0x1FD0, "tblDispatcher", {"0x60000105", "0x60000205"},
                {"0x0120000160000105", "0x60000305", "0x60000405"}};
    case Mapping:
        return {0x1A00, "tblMappedObjects", {"0x20000108", "0x20000208"}, {"0x20010110", "0x20010210", "0x20010310"}};
    default:
        // Entry n maps sub-index n: a move shows in the sub-index column.
        return {0x1381, "tblMappedObjects", {"0x21000108", "0x21000208"}, {"0x21010110", "0x21010210", "0x21010310"}};
    }
}

// The masks that move an entry instead of editing a field.
bool isMapping(int mask)
{
    return mask == Mapping || mask == SrdoMapping;
}

// The list object with sub-index 0 its count.
void putList(ObjectDataBase &db, quint16 index, const QStringList &entries)
{
    QList<Sub> subs{entry(QStringLiteral("Number of entries"), 5, QString::number(entries.size()),
                          QStringLiteral("const"))};
    for (const QString &value : entries)
        subs << entry(QStringLiteral("Entry %1").arg(subs.size()), index >= 0x1FD0 ? 0x1B : 7, value,
                      QStringLiteral("const"), QStringLiteral("note %1").arg(subs.size()));
    putObject(db, index, object(QStringLiteral("List"), 8, 7), subs);
}

// The entry's value after the user's edit of its field: what the test
// edits in each mask (a time, a retry factor, a block size, a node-ID).
QString edited(int mask, const QString &stored)
{
    const quint64 v = stored.toULongLong(nullptr, 0);
    switch (mask) {
    case Consumer:
        return QStringLiteral("0x%1").arg((v & 0xFF0000) | 700, 4, 16, QLatin1Char('0'));
    case SlaveAssignment:
        return QStringLiteral("0x%1").arg((v & 0xFFFF00FD) | (5 << 8), 4, 16, QLatin1Char('0'));
    case Scanner:
        return QStringLiteral("0x%1").arg((v & 0xFFFFFF) | (9u << 24), 8, 16, QLatin1Char('0'));
    default:
        return QStringLiteral("0x%1").arg((v & ~quint64(0xFF)) | 9, 8, 16, QLatin1Char('0'));
    }
}

// Opens the cell's editor and types text; commit: with Return.
void typeInto(QTableWidget *table, int row, int column, const QString &text, bool commit)
{
    table->window()->activateWindow();
    QApplication::setActiveWindow(table->window());
    QVERIFY(QTest::qWaitForWindowActive(table->window()));
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    auto *editor = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (commit) {
        QTest::keyClick(editor, Qt::Key_Return);
        Desktop::settle();
    }
}

} // namespace

class TestListMasksBeside : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listBesideWriter_data();
    void listBesideWriter();

private:
    void prepare(Window &win);
    BaseObjectMask *showMask(Window &win, int mask);
    // The user's edit of the entry in the row; the mapping masks move their
    // second entry up instead.
    void edit(Window &win, int mask, int row, bool commit);

    QTemporaryDir mFolder;
};

void TestListMasksBeside::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

// other.qvxp holds the other project's lists, fewer.qvxp this project's
// without entry 2, mine.qvxp this project's.
void TestListMasksBeside::prepare(Window &win)
{
    ObjectDataBase &db = win.db();
    putObject(db, Elsewhere, object(QStringLiteral("Elsewhere"), 7, 5),
            {entry(QStringLiteral("Elsewhere"), 5, QStringLiteral("1"), QStringLiteral("rw"))});
    // The SRDO mapping's communication parameter; the lists below replace
    // its mapping.
    addSrdo(db, 1, {"1", "25", "20", "254", "0x101", "0x102"}, {"0"});
    for (const bool pass : {false, true}) {
        for (int mask = Consumer; mask <= SrdoMapping; ++mask) {
            const List list = listOf(mask);
            putList(db, list.index, pass ? QStringList(list.mine.mid(0, 1)) : list.other);
        }
        Desktop::settle();
        saveAs(win, mFolder.filePath(pass ? QStringLiteral("fewer.qvxp") : QStringLiteral("other.qvxp")));
    }
    for (int mask = Consumer; mask <= SrdoMapping; ++mask)
        putList(db, listOf(mask).index, listOf(mask).mine);
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("mine.qvxp")));
}

BaseObjectMask *TestListMasksBeside::showMask(Window &win, int mask)
{
    const QString prefix = QStringLiteral("0x%1").arg(listOf(mask).index, 4, 16, QLatin1Char('0'));
    switch (mask) {
    case Consumer:
        return win.openMask<HeartbeatConsumerMaskForm>(prefix);
    case SlaveAssignment:
        return win.openMask<NMT_1F81_MaskForm>(prefix);
    case Scanner:
        return win.openMask<MPDO_ScannerMaskForm>(prefix);
    case Dispatcher:
        return win.openMask<MPDO_DispachterForm>(prefix);
    default:
        return win.openMask<PdoMappingMaskForm>(prefix);
    }
}

void TestListMasksBeside::edit(Window &win, int mask, int row, bool commit)
{
    // The index editor has a table of that name too.
    auto *shown = win.form()->findChild<BaseObjectMask *>();
    QVERIFY(shown);
    auto *table = shown->findChild<QTableWidget *>(QLatin1String(listOf(mask).table));
    QVERIFY(table && table->rowCount() > row);
    auto spin = [table, row](int column) {
        auto *box = qobject_cast<QSpinBox *>(table->cellWidget(row, column));
        if (!box)
            qFatal("no spin box in column %d", column);
        return box;
    };
    switch (mask) {
    case Consumer:
        spin(1)->setValue(700);
        break;
    case SlaveAssignment:
        spin(7)->setValue(5);
        break;
    case Scanner:
        typeInto(table, row, 2, QStringLiteral("9"), commit);
        break;
    case Dispatcher:
        typeInto(table, row, 5, QStringLiteral("9"), commit);
        break;
    default:
        // The mask's action of the shortcut Ctrl+Up.
        table->setCurrentCell(1, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        for (QAction *action : shown->actions()) {
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Up))
                action->trigger();
        }
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("1"));
        break;
    }
}

void TestListMasksBeside::listBesideWriter_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("writer");
    // The other window writes the list without entry 2 (Project Diff
    // deletes the entry, the import window imports the shorter list).
    QTest::addColumn<bool>("fewer");
    QTest::addColumn<int>("edit");
    // The row of the entry edited (for the mapping masks: the move of
    // entry 2 up, which edits both).
    QTest::addColumn<int>("row");
    const QPair<int, const char *> masks[] = {{Consumer, "heartbeat consumer"},
                                              {SlaveAssignment, "NMT slave assignment"},
                                              {Scanner, "MPDO scanner list"},
                                              {Dispatcher, "MPDO dispatcher list"},
                                              {Mapping, "TPDO mapping"},
                                              {SrdoMapping, "SRDO mapping"}};
    const struct
    {
        int writer;
        bool fewer;
        const char *name;
    } writers[] = {{DiffImport, false, "Project Diff import"},
                   {ImportWindow, false, "import window"},
                   {DiffDelete, true, "Project Diff delete of entry 2"},
                   {ImportWindow, true, "import window of the list without entry 2"}};
    const QPair<int, const char *> edits[] = {
        {None, "only a click elsewhere"}, {After, "entry 1 edited after"}, {Before, "entry 1 edited before"}};
    for (const auto &mask : masks) {
        for (const auto &writer : writers) {
            for (const auto &e : edits) {
                // One entry left: the mapping has nothing to move.
                if (isMapping(mask.first) && writer.fewer && e.first == After)
                    continue;
                QTest::addRow("%s, %s, %s", mask.second, writer.name, e.second)
                    << mask.first << writer.writer << writer.fewer << e.first << 0;
            }
            if (writer.fewer && !isMapping(mask.first))
                QTest::addRow("%s, %s, entry 2 edited before", mask.second, writer.name)
                    << mask.first << writer.writer << true << int(Before) << 1;
        }
    }
}

void TestListMasksBeside::listBesideWriter()
{
    QFETCH(int, mask);
    QFETCH(int, writer);
    QFETCH(bool, fewer);
    QFETCH(int, edit);
    QFETCH(int, row);

    Window win;
    prepare(win);
    if (QTest::currentTestFailed())
        return;
    const List list = listOf(mask);
    const QString other =
        mFolder.filePath(fewer ? QStringLiteral("fewer.qvxp") : QStringLiteral("other.qvxp"));
    OtherWindow beside;
    QVERIFY(beside.open(win, writer, other));

    QVERIFY(showMask(win, mask));
    const QString logBefore = outputLog(win);
    if (edit == Before)
        this->edit(win, mask, row, false);
    beside.write(win, list.index, writer == DiffDelete ? 2 : -1);
    // What the other window wrote; the page hears of it.
    QMap<QString, QString> expected = dump(win.db(), list.index);
    QCOMPARE(win.db().existSubIndex(0, list.index, 3), !fewer);
    QCOMPARE(win.db().existSubIndex(0, list.index, 2), !fewer);
    Desktop::settle();
    if (edit == After)
        this->edit(win, mask, row, true);

    // Only the user's edit goes over what the other window wrote.
    const bool gone = fewer && (row == 1 || isMapping(mask));
    if (edit != None) {
        const QString first = QStringLiteral("1 defaultvalue");
        if (isMapping(mask) && !gone) {
            std::swap(expected[first], expected[QStringLiteral("2 defaultvalue")]);
        } else if (!gone) {
            expected[first] = edited(mask, expected.value(first));
        }
        // The count follows what the project holds.
        if (fewer)
            expected[QStringLiteral("0 defaultvalue")] = QStringLiteral("1");
    }

    win.click(QStringLiteral("0x2f11"));
    Desktop::settle();
    const QMap<QString, QString> stored = dump(win.db(), list.index);
    QVERIFY2(stored == expected, qPrintable(difference(stored, expected)));
    // The saved file holds the entries as the project does.
    const QString saved = mFolder.filePath(QStringLiteral("saved.qvxp"));
    saveAs(win, saved);
    for (quint8 sub = 0; sub <= 3; ++sub)
        QCOMPARE(savedValue(saved, list.index, sub).toString(),
                 expected.value(QStringLiteral("%1 defaultvalue").arg(sub)));

    // An edit of an entry deleted elsewhere is dropped with a message.
    const QString added = outputLog(win).mid(logBefore.size());
    if (gone && edit == Before)
        QVERIFY2(added.contains(StoredEdits::goneText(BaseTreeForm::itemName(list.index, 2))), qPrintable(added));
    else
        QVERIFY2(added.isEmpty(), qPrintable(added));

    beside.close(win);
}

QTEST_MAIN(TestListMasksBeside)
#include "tst_listmasksbeside.moc"
