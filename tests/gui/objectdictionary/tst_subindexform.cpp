// The sub-index editor as the object dictionary page shows it: which cells
// can be changed, how edits adjust the other rows, what a save writes (with
// PDO mappings, the object of a VAR and the copies of a shared sub-index),
// and the two context-menu commands.

#include "cohelper.h"
#include "objectdictionaryform.h"
#include "odfixture.h"
#include "screenshot.h"
#include "scriptedprompt.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

using namespace odfixture;

namespace {

// Row numbers in the form's two tables, in the order that layout() checks against the row labels.
// Both enums start at 0 and are unscoped, so a constant used with the wrong table still compiles
// and addresses another row: Size and Access are both 2.
enum { Name = 0, DataType, Access, Low, High, Value, Pdo, Default, LimitCheck, RefuseRead, RefuseWrite, Eds };
enum { Implementation = 0, VarName, Size, Shared, NonVolatile };

// Lacks ItemIsSelectable on purpose of exact comparison: flags() is compared with ==, and some
// implementation rows are expected as Editable | Qt::ItemIsSelectable instead.
const Qt::ItemFlags Editable = Qt::ItemIsEnabled | Qt::ItemIsEditable;

// The part-1 objects plus the ones whose stack rules, types and sharing
// the editor tests look at.
void addEditorObjects(ObjectDataBase &db)
{
    // The third argument is the object kind (7 VAR, 8 ARRAY, 9 RECORD) and the fourth the data
    // type. This ARRAY has a free sub 0 and a stack-managed sub 1, which stackRows() tells apart.
    add(db, 0x1016, object(QStringLiteral("Consumer heartbeat time"), 8, 7),
        {sub(QStringLiteral("Number of entries"), 5, "1"), sub(QStringLiteral("Consumer 1"))});
    add(db, 0x1017, object(QStringLiteral("Producer heartbeat time"), 7, 6),
        {sub(QStringLiteral("Producer heartbeat time"), 6, "0")});
    // This object and the next sit on either side of a boundary: 0x1300 is expected to be free and
    // 0x1301 managed by the stack.
    add(db, 0x1300, object(QStringLiteral("Before SRDO"), 9), {sub(QStringLiteral("Entries"), 5, "0")});
    add(db, 0x1301, object(QStringLiteral("SRDO 1"), 9), {sub(QStringLiteral("Entries"), 5, "0")});
    // The last index below 0x1F80, where domainAndSharedRange() expects the shared flag to be
    // dropped on saving. 0x1F90 is its counterpart above the limit.
    add(db, 0x1F7F, object(QStringLiteral("Below shared range"), 7), {sub(QStringLiteral("Below shared range"))});
    add(db, 0x1F90, object(QStringLiteral("Flying master"), 8, 6),
        {sub(QStringLiteral("Entries"), 5, "1"), sub(QStringLiteral("Timeout"), 6)});
    add(db, 0x2002, object(QStringLiteral("Plain"), 7, 7), {sub(QStringLiteral("Plain"), 7, "1")});
    // A string with a value but no size given; stringSize() relies on the size showing as 0 until
    // the value is typed again.
    add(db, 0x2003, object(QStringLiteral("Text"), 7, 9), {sub(QStringLiteral("Text"), 9, "abc")});
}

// Reads a record straight from the database, so a test sees what was saved and not what the form
// shows. The lookup's result is ignored, so a missing sub-index does not fail here; tests for
// absence ask existSubIndex() instead.
Sub stored(ObjectDataBase &db, quint16 index, quint8 subIndex, quint8 line = 0)
{
    Sub record;
    db.getSubIndexData(line, index, subIndex, record);
    return record;
}

// The object dictionary page on its own filled database. db is declared before page, so the page
// is destroyed first and does not outlive the database it points to.
struct Page
{
    ObjectDataBase db;
    ObjectDictionaryForm page;

    explicit Page(bool expert = false)
    {
        build(db);
        addEditorObjects(db);
        page.setProjectDatabase(&db);
        page.handleExpertMode(expert);
        page.resize(1000, 760);
        page.lineHandle(0);
        settle();
    }
    TavrinTreeWidget *tree() const { return page.findChild<TavrinTreeWidget *>("treeWidget"); }
    // Looks up the right-hand pane on every call, because a click can put another form there; a
    // pointer kept from earlier need not be the one shown now.
    QWidget *shown() const { return page.findChild<QSplitter *>("splitter")->widget(1); }
    // Finds the first tree item at any depth whose text starts with prefix, or null. The match is
    // case-sensitive, so hexadecimal digits must be given in lower case, as in "0xa000".
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits = tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    // Selects the item and then emits itemClicked by hand, since setCurrentItem() does not emit
    // it. A failing QVERIFY only returns from this helper; the calling test runs on.
    void click(QTreeWidgetItem *target) const
    {
        QVERIFY(target);
        tree()->setCurrentItem(target);
        emit tree()->itemClicked(target, 0);
    }
    // Clicks the sub-index item and gives the editor it shows.
    SubIndexForm *open(quint16 index, quint8 subIndex)
    {
        // Pads to four lower-case hexadecimal digits to suit the case-sensitive search: 0x1F90
        // becomes "0x1f90". A missing object gives null, which the loop condition catches.
        QTreeWidgetItem *object = item(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')));
        for (int i = 0; object && i < object->childCount(); ++i) {
            // The blank and dash after the number keep sub-index 1 from matching an item such as
            // "10 - ...".
            if (object->child(i)->text(0).startsWith(QStringLiteral("%1 - ").arg(subIndex)))
                click(object->child(i));
        }
        auto *form = qobject_cast<SubIndexForm *>(shown());
        // qFail() records the failure but does not leave the function, so the caller still gets
        // null and has to check it before use where the editor may be missing.
        if (!form)
            QTest::qFail("no sub-index editor shown", __FILE__, __LINE__);
        return form;
    }
    // Shows the page with tree and editor side by side and saves a picture.
    void picture(const QString &name)
    {
        page.show();
        // The two widths add up to the 1000 pixels the constructor gave the page.
        page.findChild<QSplitter *>("splitter")->setSizes({380, 620});
        saveScreenshot(&page, name);
    }
    // Leaving the editor saves it.
    void leave() { click(item(QStringLiteral("0xa000"))); }
};

QTableWidget *attributes(QWidget *form) { return form->findChild<QTableWidget *>("tblAttributes"); }
QTableWidget *implementation(QWidget *form) { return form->findChild<QTableWidget *>("tblImplementation"); }
// Gives null for a row without a combo box, which lets loops over all rows tell box rows from text
// rows.
QComboBox *box(QTableWidget *table, int row) { return qobject_cast<QComboBox *>(table->cellWidget(row, 0)); }
// Needs a table item in the row, as does flags(). The Shared row of the implementation table has
// none and must be reached through box().
QString cell(QTableWidget *table, int row) { return table->item(row, 0)->text(); }
Qt::ItemFlags flags(QTableWidget *table, int row) { return table->item(row, 0)->flags(); }
// Picks an entry by its stored data, not its text, so callers pass the type the box holds: bool
// for the limit check, int for a data type, a string for an access type.
void choose(QComboBox *choices, const QVariant &data)
{
    const int at = choices->findData(data);
    QVERIFY2(at >= 0, qPrintable(data.toString()));
    // Emits currentIndexChanged, and only if the index really changes. Choosing the entry already
    // shown therefore triggers nothing in the form.
    choices->setCurrentIndex(at);
}
// Collects the vertical header texts from top to bottom; each row must have a header item, since
// its text is read without a check.
QStringList rowLabels(QTableWidget *table)
{
    QStringList labels;
    for (int row = 0; row < table->rowCount(); ++row)
        labels << table->verticalHeaderItem(row)->text();
    return labels;
}
// Opens the context menu of table at row; the script picks the menu's
// first entry, triggering it when it is enabled.
void contextMenu(ScriptedPrompt &prompt, QTableWidget *table, int row, QStringList *offered = nullptr,
                 bool *enabled = nullptr, QString *tip = nullptr)
{
    // The lambda runs later, when the menu opens during the emit below. It copies the pointers, so
    // the variables behind them must live until then; callers pass locals of the test. The menu
    // must have at least one entry.
    prompt.menu([=](QMenu *menu) -> QAction * {
        QAction *first = menu->actions().value(0);
        if (offered)
            *offered << first->text();
        if (enabled)
            *enabled = first->isEnabled();
        if (tip)
            *tip = first->toolTip();
        if (first->isEnabled())
            first->trigger();
        return first;
    });
    // A signal emitted by hand does not move the current cell as a real right click would, so the
    // row is made current first. The row needs a table item, whose rectangle supplies the
    // position.
    table->setCurrentCell(row, 0);
    emit table->customContextMenuRequested(table->visualItemRect(table->item(row, 0)).center());
}

} // namespace

// Most tests build their own Page, so they share no database. What could leak from one to the next
// is the settings, which init() resets. Slots ending in _data supply the rows for the test of the
// same name.
class TestSubIndexForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layout();
    void stackRows_data();
    void stackRows();
    void stackTable_data();
    void stackTable();
    void dataTypeBoxAndDescription();
    void notEditable();
    void domainSharedAndNetworkTool();
    void rarelyUsedRowsAndHint();
    void tabCarriesOver();
    void dataTypeChoice();
    void stringSize();
    void hexDecConversion_data();
    void hexDecConversion();
    void conversionOffered();
    void unchangedSaveWritesNothing();
    void mappedTypeChange();
    void renamingSub0();
    void domainAndSharedRange();
    void storedValuesTheBoxesLack();
    void networkToolSave();
    void sharedCopies();
    void sharedSub0AndWriteProtection();
};

// Qt Test calls this before every test function and every data row. Without the clearing,
// "rarelyused" set by stackRows() would still be on in rarelyUsedRowsAndHint(), whose first check
// expects those rows hidden.
void TestSubIndexForm::init()
{
    useEdition();
    clearSettings();
}

// Checks a form that was given no database, so the texts, limits and button states here are the
// ones it starts with. Later tests rely on the row order established here.
void TestSubIndexForm::layout()
{
    SubIndexForm form;
    QCOMPARE(form.objectName(), QStringLiteral("SubIndexForm"));
    auto *tabs = form.findChild<QTabWidget *>("tabWidget");
    // Only two tabs, because the settings were cleared; the third one, "Meta data", comes with the
    // "metadata" setting, as tabCarriesOver() shows.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(form.getActiveTab(), QStringLiteral("Attributes"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Description"));
    QCOMPARE(rowLabels(attributes(&form)),
             (QStringList{"Name", "Data Type", "Access Type", "Lower Limit", "Upper Limit", "Value", "PDO Mapping",
                          "Defaultvalue", "Limit Check", "Refuse read on Scan", "Refuse write on Download",
                          "Defaultvalue in EDS"}));
    QCOMPARE(cell(attributes(&form), Low), QStringLiteral("0"));
    QCOMPARE(cell(attributes(&form), High), QStringLiteral("0xffffff"));
    QCOMPARE(cell(attributes(&form), Value), QStringLiteral("0"));
    // The comparison is exact, so the trailing blanks in the first label belong to the expected
    // text.
    QCOMPARE(rowLabels(implementation(&form)),
             (QStringList{"Implementation Type          ", "Variable Name", "Size in Bytes", "Shared in all lines",
                          "Non-volatile storage"}));
    QCOMPARE(cell(implementation(&form), Size), QStringLiteral("0"));
    // No table item exists in this row, so cell() and flags() would dereference null here.
    QVERIFY(!implementation(&form)->item(Shared, 0));
    QVERIFY(implementation(&form)->verticalHeaderItem(NonVolatile)->toolTip().startsWith(
        QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">Set flag for non-volatile")));
    QVERIFY(implementation(&form)->verticalHeaderItem(Shared)->toolTip().isEmpty());
    QVERIFY(!form.findChild<QPushButton *>("btnResetDefaults")->isEnabled());
    QVERIFY(form.findChild<QPushButton *>("btnResetChanges")->isEnabled());
    QVERIFY(form.findChild<QLabel *>("lblHint")->text().isEmpty());
}

// Cases come in pairs around each edge of the rule: sub 0 against sub 1 of 0x1016 and of 0x1F90,
// and index 0x1300 against 0x1301. 0x1017 stands for a VAR, where sub 0 itself is managed.
void TestSubIndexForm::stackRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("stack");
    QTest::newRow("0x1017 sub 0") << 0x1017 << 0 << true;
    QTest::newRow("0x1016 sub 0") << 0x1016 << 0 << false;
    QTest::newRow("0x1016 sub 1") << 0x1016 << 1 << true;
    QTest::newRow("0x1300") << 0x1300 << 0 << false;
    QTest::newRow("0x1301") << 0x1301 << 0 << true;
    QTest::newRow("0x1F90 sub 0") << 0x1F90 << 0 << false;
    QTest::newRow("0x1F90 sub 1") << 0x1F90 << 1 << true;
}

// Checks how the form displays the stack rule, while stackTable() checks the rule itself. Expert
// mode is needed, because without it the whole implementation table of such objects is disabled
// and the rule would not show.
void TestSubIndexForm::stackRows()
{
    // QFETCH needs the same type as addColumn, hence int here and the narrowing casts at the
    // calls.
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(bool, stack);
    // Shared and NonVolatile are hidden rows unless this setting is on when the editor is opened.
    setGeneral(QStringLiteral("rarelyused"), true);
    Page p(true);
    SubIndexForm *form = p.open(quint16(index), quint8(sub));
    QVERIFY(form);
    QTableWidget *table = implementation(form);
    const QString tip = stack ? QStringLiteral("Not editable - managed by stack") : QString();
    for (int row = Implementation; row <= Shared; ++row) {
        // Covers rows 0 to 3; the header is greyed along with the cell.
        QCOMPARE(table->verticalHeaderItem(row)->foreground().color(), QColor(stack ? Qt::lightGray : Qt::black));
        // A row holds either a table item, checked by its flags, or a combo box, checked by its
        // enabled state.
        if (QTableWidgetItem *item = table->item(row, 0)) {
            // The | binds tighter than ?:, so the free case is all three flags together. This
            // includes Size even for a number; it loses its flags once another non-string type is
            // chosen, as dataTypeChoice() shows.
            QCOMPARE(item->flags(), stack ? Qt::NoItemFlags : Editable | Qt::ItemIsSelectable);
            QCOMPARE(item->toolTip(), tip);
        } else {
            QCOMPARE(box(table, row)->isEnabled(), !stack);
            if (stack)
                QCOMPARE(box(table, row)->toolTip(), tip);
        }
    }
    // The non-volatile flag stays the user's.
    QVERIFY(box(table, NonVolatile)->isEnabled());
    QCOMPARE(table->verticalHeaderItem(NonVolatile)->foreground().color(), QColor(Qt::black));
    if (index == 0x1017)
        p.picture(QStringLiteral("subindexform-stack-rows"));
}

// Samples the rule over its ranges, with neighbours that differ: sub 1 of 0x1029 is managed and
// sub 2 is not, sub 0 of 0x1200 is free while sub 0 of 0x1BFF is managed.
void TestSubIndexForm::stackTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("stack");
    QTest::newRow("0x1010 sub 0") << 0x1010 << 0 << false;
    QTest::newRow("0x1010 sub 3") << 0x1010 << 3 << true;
    QTest::newRow("0x1011 sub 4") << 0x1011 << 4 << false;
    QTest::newRow("0x1029 sub 1") << 0x1029 << 1 << true;
    QTest::newRow("0x1029 sub 2") << 0x1029 << 2 << false;
    QTest::newRow("0x1200 sub 0") << 0x1200 << 0 << false;
    QTest::newRow("0x15FF sub 2") << 0x15FF << 2 << true;
    QTest::newRow("0x1800 sub 1") << 0x1800 << 1 << true;
    QTest::newRow("0x1BFF sub 0") << 0x1BFF << 0 << true;
    QTest::newRow("0x1F82") << 0x1F82 << 0 << true;
    QTest::newRow("0x1F91") << 0x1F91 << 1 << false;
    QTest::newRow("0x2000") << 0x2000 << 1 << false;
}

void TestSubIndexForm::stackTable()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(bool, stack);
    // A static call that needs neither form nor database, so it can also ask about indices the
    // fixture does not hold.
    QCOMPARE(SubIndexForm::isStackObject(quint16(index), quint8(sub)), stack);
}

void TestSubIndexForm::dataTypeBoxAndDescription()
{
    // Expert mode, since without it the boxes of standard objects are locked anyway and the reason
    // tested here could not be told apart.
    Page p(true);
    auto description = [](QWidget *form) { return form->findChild<QTextEdit *>("txtDescription"); };
    // ARRAY entries and a RECORD's entry count keep their type; a RECORD's
    // entries and objects below 0x2000 as well.
    QVERIFY(!box(attributes(p.open(0x2000, 1)), DataType)->isEnabled());
    // shown() is the editor opened in the line before, so this reads the same sub-index.
    QCOMPARE(box(attributes(p.shown()), DataType)->currentText(), QStringLiteral("UNSIGNED8"));
    QVERIFY(!box(attributes(p.open(0x2001, 0)), DataType)->isEnabled());
    QVERIFY(box(attributes(p.open(0x2001, 1)), DataType)->isEnabled());
    QVERIFY(description(p.shown())->isEnabled());
    // This is a RECORD entry as well, but below 0x2000, where the type stays fixed; sub 1 of
    // 0x2001 above is the free counterpart.
    QVERIFY(!box(attributes(p.open(0x1018, 1)), DataType)->isEnabled());
    // Sub-index 0 of a VAR is described by its object.
    QVERIFY(!description(p.open(0x2002, 0))->isEnabled());
    QVERIFY(box(attributes(p.shown()), DataType)->isEnabled());
}

void TestSubIndexForm::notEditable()
{
    // The default is expert mode off, which is the condition this test is about.
    Page p;
    SubIndexForm *form = p.open(0x1018, 1);
    QTableWidget *table = attributes(form);
    // Every row of the attributes table has a table item, box rows included, so flags() is usable
    // throughout. Only Value keeps its edit flag.
    for (int row = 0; row < table->rowCount(); ++row) {
        QCOMPARE(flags(table, row), row == Value ? Editable : Qt::NoItemFlags);
        if (QComboBox *choices = box(table, row))
            QVERIFY(!choices->isEnabled());
    }
    // The table is disabled as a whole here, so its cells need no separate check.
    QVERIFY(!implementation(form)->isEnabled());
    QVERIFY(form->findChild<QTextEdit *>("txtDescription")->isEnabled());
    // The entry count of a RECORD is not even a value to edit.
    QCOMPARE(flags(attributes(p.open(0x1018, 0)), Value), Qt::NoItemFlags);
    // The manufacturer segment is always editable.
    form = p.open(0x2001, 1);
    // Tests the one bit, because the other flags do not matter for this rule.
    QVERIFY(flags(attributes(form), Name) & Qt::ItemIsEditable);
    QVERIFY(implementation(form)->isEnabled());
}

void TestSubIndexForm::domainSharedAndNetworkTool()
{
    Page p(true);
    // The record is read, changed in one field and written back, so its other fields keep their
    // fixture values.
    Sub domain = stored(p.db, 0x2001, 2);
    domain.datatype = CAN::DOMAIN;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 2, domain));
    Sub tool = stored(p.db, 0x2001, 5);
    tool.managedbyqzt = true;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 5, tool));
    settle();
    // isVisible() is true only if all parent widgets are shown too. Without this call the next
    // check would pass for the wrong reason and the one after it would fail.
    p.page.show();
    QVERIFY(!p.open(0x2001, 2)->findChild<QTableWidget *>("tblImplementation")->isVisible());
    QVERIFY(implementation(p.open(0x2001, 1))->isVisible());
    QVERIFY(!p.open(0x2001, 5)->isEnabled());
    // Setting the option touches no open form; it takes effect in the editors opened afterwards.
    setGeneral(QStringLiteral("ignoreqzt"), true);
    QVERIFY(p.open(0x2001, 1)->isEnabled());
    QVERIFY(p.open(0x2001, 5)->isEnabled());

    // Shared: edited in line 0, locked in the others.
    QVERIFY(p.db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    Sub shared = stored(p.db, 0x2001, 1);
    shared.sharedlines = true;
    QVERIFY(p.db.addIndex(1, 0x2001, object(QStringLiteral("Record"), 9)));
    QVERIFY(p.db.addSubIndex(1, 0x2001, 1, shared));
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, shared));
    settle();
    QVERIFY(attributes(p.open(0x2001, 1))->isEnabled());
    p.page.lineHandle(1);
    SubIndexForm *form = p.open(0x2001, 1);
    QVERIFY(!attributes(form)->isEnabled());
    QVERIFY(implementation(form)->isEnabled());
}

// Rarely used rows are hidden by default and a hint says so; turning the setting on shows the rows
// and removes the hint.
void TestSubIndexForm::rarelyUsedRowsAndHint()
{
    Page p(true);
    SubIndexForm *form = p.open(0x2001, 1);
    auto *hint = form->findChild<QLabel *>("lblHint");
    for (int row : {RefuseRead, RefuseWrite})
        QVERIFY(attributes(form)->isRowHidden(row));
    for (int row : {Shared, NonVolatile})
        QVERIFY(implementation(form)->isRowHidden(row));
    QCOMPARE(hint->text(), QStringLiteral("Additional attributes may be enabled in the settings dialog."));
    QCOMPARE(hint->toolTip(),
             QStringLiteral("These are CiA 306 ObjFlags, a non-volatile storage flag and a flag for shared objects."));
    p.picture(QStringLiteral("subindexform-hint"));
    // The boxes of the first refresh, replaced by the page's second one, do
    // not show through.
    for (QComboBox *shown : form->findChildren<QComboBox *>()) {
        // A box's geometry is in the viewport coordinates of its table, which is what indexAt()
        // expects. The row under the centre of a visible box must hold that same box; a leftover
        // one would lie over a row whose box is another. Both tables are tried because the loop
        // does not know which one a box belongs to.
        if (shown->isVisible())
            QVERIFY(box(attributes(form), attributes(form)->indexAt(shown->geometry().center()).row()) == shown
                    || box(implementation(form), implementation(form)->indexAt(shown->geometry().center()).row()) == shown);
    }
    QVERIFY(p.open(0x1018, 1)->findChild<QLabel *>("lblHint")->text().isEmpty());

    // Changed while the page is open; opening another sub-index is enough for it to apply.
    setGeneral(QStringLiteral("rarelyused"), true);
    form = p.open(0x2001, 2);
    QVERIFY(!attributes(form)->isRowHidden(RefuseWrite));
    QVERIFY(!implementation(form)->isRowHidden(NonVolatile));
    QVERIFY(form->findChild<QLabel *>("lblHint")->text().isEmpty());
    QCOMPARE(box(implementation(form), NonVolatile)->toolTip(),
             QStringLiteral("Set non-volatile storage flag for subindex"));
}

// The active tab is carried from one sub-index to the next by its title. The setting comes before
// the page so that the third tab exists.
void TestSubIndexForm::tabCarriesOver()
{
    setGeneral(QStringLiteral("metadata"), true);
    Page p(true);
    SubIndexForm *form = p.open(0x2001, 1);
    auto *tabs = form->findChild<QTabWidget *>("tabWidget");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(2), QStringLiteral("Meta data"));
    form->setActiveTab(QStringLiteral("Description"));
    // No tab has this title, so the call has to leave the active one as it was.
    form->setActiveTab(QStringLiteral("Overview"));
    QCOMPARE(form->getActiveTab(), QStringLiteral("Description"));
    QCOMPARE(p.open(0x2001, 2)->getActiveTab(), QStringLiteral("Description"));
    // Switches through the tab widget itself, as a user would, to show that the carry-over does
    // not depend on setActiveTab().
    p.shown()->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(2);
    QCOMPARE(p.open(0x2001, 1)->getActiveTab(), QStringLiteral("Meta data"));
}

// Follows the side effects of a type choice on limits, limit check, size and visibility within one
// form. The steps build on each other, so their order matters.
void TestSubIndexForm::dataTypeChoice()
{
    Page p(true);
    SubIndexForm *form = p.open(0x2001, 1);
    QTableWidget *table = attributes(form);
    // The limit rows open only while the limit check is "yes"; it is turned on first so that the
    // next choice can show it survives a change between number types.
    choose(box(table, LimitCheck), true);
    QCOMPARE(flags(table, Low), Editable);

    // Choosing a type fills in its range, here 0 to 65535 for 16 unsigned bits, and closes the
    // size row, which is meant for strings.
    choose(box(table, DataType), int(CAN::UNSIGNED16));
    QCOMPARE(cell(table, Low), QStringLiteral("0"));
    QCOMPARE(cell(table, High), QStringLiteral("65535"));
    QVERIFY(box(table, LimitCheck)->isEnabled());
    QCOMPARE(box(table, LimitCheck)->currentText(), QStringLiteral("yes"));
    QCOMPARE(flags(implementation(form), Size), Qt::NoItemFlags);

    // A string has no limits, so the check falls back to "no" and is locked with both limit rows,
    // while the size row opens.
    choose(box(table, DataType), int(CAN::VISIBLE_STRING));
    QCOMPARE(flags(table, Low), Qt::NoItemFlags);
    QCOMPARE(flags(table, High), Qt::NoItemFlags);
    QCOMPARE(box(table, LimitCheck)->currentText(), QStringLiteral("no"));
    QVERIFY(!box(table, LimitCheck)->isEnabled());
    QCOMPARE(flags(implementation(form), Size), Editable);

    // For 64 bits the limits are left empty and not filled with the type's range.
    choose(box(table, DataType), int(CAN::UNSIGNED64));
    QCOMPARE(cell(table, Low), QString());
    QCOMPARE(cell(table, High), QString());

    // A DOMAIN hides the implementation table. The page is shown before the check, as a widget in
    // a hidden window counts as invisible in any case.
    choose(box(table, DataType), int(CAN::DOMAIN));
    p.page.show();
    QVERIFY(!implementation(form)->isVisible());
    choose(box(table, DataType), int(CAN::INTEGER8));
    QVERIFY(implementation(form)->isVisible());
    // Leaving DOMAIN brings the table back and fills in the new range, whose low end for 8 signed
    // bits is -128.
    QCOMPARE(cell(table, Low), QStringLiteral("-128"));
    QVERIFY(box(table, LimitCheck)->isEnabled());
    choose(box(table, LimitCheck), true);
    QCOMPARE(flags(table, High), Editable);
    choose(box(table, LimitCheck), false);
    QCOMPARE(flags(table, High), Qt::NoItemFlags);

    // "Reset Changes" reads the sub-index again.
    form->findChild<QPushButton *>("btnResetChanges")->click();
    QCOMPARE(box(attributes(form), DataType)->currentData().toInt(), int(CAN::UNSIGNED32));
    // The refresh shows 0 and not the maximum of UNSIGNED32: the range is filled in by a type
    // choice, not by loading.
    QCOMPARE(cell(attributes(form), High), QStringLiteral("0"));

    // The implementation kind decides whether the variable name is the user's.
    choose(box(implementation(form), Implementation), 1);
    // Kind 1 locks the variable name; kind 3, used for virtual objects, gives it back to the user.
    QCOMPARE(flags(implementation(form), VarName), Qt::NoItemFlags);
    choose(box(implementation(form), Implementation), 3);
    QCOMPARE(flags(implementation(form), VarName), Editable | Qt::ItemIsSelectable);

    // A stored limit check opens the limit rows again on every refresh.
    Sub checked = stored(p.db, 0x2001, 1);
    checked.limitineds = true;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, checked));
    // The first pass ends with the check set to "no" and the rows closed, so the second one shows
    // that a refresh undoes that too and does not depend on the state left behind.
    for (int pass = 0; pass < 2; ++pass) {
        form->findChild<QPushButton *>("btnResetChanges")->click();
        QCOMPARE(box(attributes(form), LimitCheck)->currentText(), QStringLiteral("yes"));
        QCOMPARE(flags(attributes(form), Low), Editable);
        QCOMPARE(flags(attributes(form), High), Editable);
        choose(box(attributes(form), LimitCheck), false);
        QCOMPARE(flags(attributes(form), High), Qt::NoItemFlags);
    }
}

void TestSubIndexForm::stringSize()
{
    Page p(true);
    SubIndexForm *form = p.open(0x2003, 0);
    QTableWidget *table = attributes(form);
    QTableWidget *impl = implementation(form);
    // Stored size 0: the refresh keeps it, typing fills it in.
    QCOMPARE(cell(impl, Size), QStringLiteral("0"));
    QCOMPARE(flags(table, Low), Qt::NoItemFlags);
    QCOMPARE(box(table, LimitCheck)->currentText(), QStringLiteral("no"));
    QVERIFY(!box(table, LimitCheck)->isEnabled());

    // The prefix marks hexadecimal bytes: 41, 42 and 43 make three bytes, so the size is 3 and not
    // the eight characters typed.
    table->item(Value, 0)->setText(QStringLiteral("|x414243"));
    QCOMPARE(cell(impl, Size), QStringLiteral("3"));
    table->item(Value, 0)->setText(QStringLiteral("hello"));
    QCOMPARE(cell(impl, Size), QStringLiteral("5"));
    // A size entered by hand is kept. The next text has 11 characters, yet the size stays 10 until
    // the menu command below sets it.
    impl->item(Size, 0)->setText(QStringLiteral("10"));
    table->item(Value, 0)->setText(QStringLiteral("hello world"));
    QCOMPARE(cell(impl, Size), QStringLiteral("10"));

    // "Set size for current string" on the size row.
    ScriptedPrompt prompt;
    QStringList offered;
    contextMenu(prompt, impl, Size, &offered);
    QCOMPARE(offered, QStringList{"Set size for current string"});
    // "hello world" counts 11 characters with its blank, so the command replaces the 10.
    QCOMPARE(cell(impl, Size), QStringLiteral("11"));
    // Not offered on another row, nor for another type.
    impl->setCurrentCell(VarName, 0);
    // Both emits use the same position; what differs is the current row here and the data type in
    // the second case.
    emit impl->customContextMenuRequested(QPoint(5, 5));
    choose(box(table, DataType), int(CAN::OCTET_STRING));
    impl->setCurrentCell(Size, 0);
    emit impl->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(prompt.pending(), 0);

    // A non-string type neither shows nor follows a size.
    form = p.open(0x2002, 0);
    // Empty and not "0", which sets a number apart from a string without a stored size. Typing
    // five digits must not fill it.
    QCOMPARE(cell(implementation(form), Size), QString());
    attributes(form)->item(Value, 0)->setText(QStringLiteral("12345"));
    QCOMPARE(cell(implementation(form), Size), QString());
}

void TestSubIndexForm::hexDecConversion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("converted");
    // Held as int because a data row must stream exactly the column's type.
    const int u8 = CAN::UNSIGNED8, u16 = CAN::UNSIGNED16, u64 = CAN::UNSIGNED64;
    QTest::newRow("dec to hex") << u16 << "255" << "0xff";
    QTest::newRow("hex to dec") << u16 << "0xff" << "255";
    QTest::newRow("zero") << u8 << "0" << "0x0";
    // A leading zero means octal, so "010" is eight and not ten.
    QTest::newRow("octal to hex") << u16 << "010" << "0x8";
    QTest::newRow("upper-case prefix") << u16 << "0X1F" << "31";
    QTest::newRow("hex with a sign") << u16 << "+0x10" << "16";
    QTest::newRow("leading zeros and blanks") << u16 << " 0x0010 " << "16";
    // From here on, texts that are no valid number of the type are expected back unchanged: a bare
    // prefix, letters, and 70000, which exceeds the 65535 of 16 bits.
    QTest::newRow("prefix alone") << u16 << "0x" << "0x";
    QTest::newRow("no number") << u16 << "abc" << "abc";
    QTest::newRow("out of range") << u16 << "70000" << "70000";
    // Only the offset is converted, 0x80 being 128; the node-ID part keeps its spelling, its
    // position and the blanks around the sign, as the next two rows show.
    QTest::newRow("formula offset to dec") << u16 << "$NODEID+0x80" << "$NODEID+128";
    QTest::newRow("formula offset to hex, spelling kept") << u16 << "$NodeID + 128" << "$NodeID + 0x80";
    QTest::newRow("formula, offset first") << u16 << "0x80+$NODEID" << "128+$NODEID";
    QTest::newRow("formula without a number") << u16 << "$NODEID+abc" << "$NODEID+abc";
    // The largest unsigned 64-bit value, which a signed 64-bit conversion could not hold.
    QTest::newRow("64 bits") << u64 << "18446744073709551615" << "0xffffffffffffffff";
    QTest::newRow("64 bits back") << u64 << "0xffffffffffffffff" << "18446744073709551615";
    // Signed values: hexadecimal is the two's complement of the type's width.
    const int i8 = CAN::INTEGER8, i16 = CAN::INTEGER16, i32 = CAN::INTEGER32;
    // For 16 bits the pattern is 65536 - 16 = 65520, or 0xfff0. The next row goes back the same
    // way.
    QTest::newRow("negative to hex") << i16 << "-16" << "0xfff0";
    QTest::newRow("two's complement to dec") << i16 << "0xfff0" << "-16";
    // With an explicit minus sign the digits are read as a magnitude and not as two's complement,
    // so the result is -16.
    QTest::newRow("signed hex to dec") << i16 << "-0x10" << "-16";
    QTest::newRow("largest INTEGER16") << i16 << "0x7fff" << "32767";
    QTest::newRow("least INTEGER32") << i32 << "-2147483648" << "0x80000000";
    QTest::newRow("INTEGER8 -1") << i8 << "-1" << "0xff";
    // The top bit of the 8-bit width is set, so 0x80 reads as 128 - 256 = -128.
    QTest::newRow("least INTEGER8 back") << i8 << "0x80" << "-128";
}

// The switch writes the same number in the other notation: what it writes
// is stored when the object is left and reads as the number it was.
void TestSubIndexForm::hexDecConversion()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, converted);
    Page p(true);
    SubIndexForm *form = p.open(0x2001, 1);
    QTableWidget *table = attributes(form);
    // The type is chosen before the value is entered, since the width and sign of the conversion
    // depend on it.
    choose(box(table, DataType), type);
    table->item(Value, 0)->setText(value);
    if (COHelper::isSignedType(quint16(type))) {
        // The menu offers the entry for unsigned types; the form's own
        // action converts a signed value alike.
        QAction *action = nullptr;
        // The action has no object name to search by here, so it is found by its text; no match
        // leaves it null and stops the test before the trigger.
        for (QAction *candidate : form->findChildren<QAction *>()) {
            if (candidate->text() == QLatin1String("Convert hex <-> dec"))
                action = candidate;
        }
        QVERIFY(action);
        action->trigger();
    } else {
        ScriptedPrompt prompt;
        QStringList offered;
        contextMenu(prompt, table, Value, &offered);
        QCOMPARE(offered, QStringList{"Convert hex <-> dec"});
    }
    QCOMPARE(cell(table, Value), converted);

    // Saves through the page by selecting another object, then compares the database with the text
    // the cell showed.
    p.leave();
    const QString saved = stored(p.db, 0x2001, 1).defaultvalue;
    QCOMPARE(saved, converted);
    // Reads the numeric part in the given type. offset starts as the whole text, so a plain number
    // needs no formula to be read.
    const auto number = [type](const QString &text) {
        QString offset = text;
        COHelper::splitNodeIdFormula(text, &offset);
        return COHelper::readInteger(quint16(type), offset);
    };
    // Comparing the status as well lets rows such as "abc" pass by failing to parse in the same
    // way before and after.
    QCOMPARE(number(saved).status, number(value).status);
    QVERIFY(number(saved) == number(value));
}

void TestSubIndexForm::conversionOffered()
{
    Page p(true);
    ScriptedPrompt prompt;
    SubIndexForm *form = p.open(0x2001, 1);
    bool enabled = false;
    QString tip;
    // Since the entry is enabled, the helper also triggers it; the test only looks at what was
    // offered.
    contextMenu(prompt, attributes(form), Value, nullptr, &enabled, &tip);
    QVERIFY(enabled);
    QCOMPARE(tip, QStringLiteral("Conversion from hex to dec or vice versa"));
    // INTEGER32, or another row: no menu.
    choose(box(attributes(form), DataType), int(CAN::INTEGER32));
    attributes(form)->setCurrentCell(Value, 0);
    emit attributes(form)->customContextMenuRequested(QPoint(5, 5));
    choose(box(attributes(form), DataType), int(CAN::UNSIGNED32));
    attributes(form)->setCurrentCell(Name, 0);
    emit attributes(form)->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(prompt.pending(), 0);

    // An object with a mask offers the entry greyed out.
    form = p.open(0x1A00, 1);
    // A greyed entry is not triggered by the helper, so the value checked below must still be the
    // original.
    contextMenu(prompt, attributes(form), Value, nullptr, &enabled, &tip);
    QVERIFY(!enabled);
    QCOMPARE(tip, QStringLiteral("Conversion cannot be used for indices with index masks."));
    QCOMPARE(cell(attributes(form), Value), QStringLiteral("0x20000108"));
    // Sub 1 of 0x1800 is the counterpart where the entry is enabled again, showing that the state
    // is not carried over from 0x1A00.
    form = p.open(0x1800, 1);
    contextMenu(prompt, attributes(form), Value, nullptr, &enabled);
    QVERIFY(enabled);
}

// A save compares with the stored record and writes only on a difference. Otherwise just visiting
// a sub-index would mark it as changed by the user.
void TestSubIndexForm::unchangedSaveWritesNothing()
{
    Page p(true);
    Sub before = stored(p.db, 0x2001, 1);
    before.varname = QStringLiteral("first_var");
    before.implementation = 2;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, before));
    settle();
    SubIndexForm *form = p.open(0x2001, 1);
    // Created after the fixture writes and after opening the editor, so it counts only what the
    // saves send.
    QSignalSpy changes(&p.db, &ObjectDataBase::updateNotify);
    QVERIFY(form->saveData());
    // Trailing blanks do not count as a change, so leaving the editor must not write either.
    implementation(form)->item(VarName, 0)->setText(QStringLiteral("first_var  "));
    p.leave();
    QCOMPARE(changes.count(), 0);
    QVERIFY(!stored(p.db, 0x2001, 1).changedbyuser);

    // A real edit is written, marked as the user's.
    form = p.open(0x2001, 1);
    implementation(form)->item(VarName, 0)->setText(QStringLiteral("second_var"));
    p.leave();
    QCOMPARE(stored(p.db, 0x2001, 1).varname, QStringLiteral("second_var"));
    QVERIFY(stored(p.db, 0x2001, 1).changedbyuser);
}

// A mapping value holds index, sub-index and bit length: 0x20010108 is 0x2001, sub 1, 8 bits.
// Going to 16 bits must turn the last byte from 08 into 10 and leave entries for other objects
// alone.
void TestSubIndexForm::mappedTypeChange()
{
    Page p(true);
    Sub first = stored(p.db, 0x2001, 1);
    // The stored type is set to match the 8 bits in the mapping entry, so that the later choice is
    // a real change of length.
    first.datatype = CAN::UNSIGNED8;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, first));
    QVERIFY(p.db.addSubIndex(0, 0x1A00, 2, sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("0x20010108"))));
    settle();
    SubIndexForm *form = p.open(0x2001, 1);
    choose(box(attributes(form), DataType), int(CAN::UNSIGNED16));
    // Write protection: nothing is written.
    p.db.setLockWriteAccess(true);
    // The refused save keeps the user's choice in the form, which is why leaving the editor later
    // can still write it.
    QVERIFY(!form->saveData());
    p.db.setLockWriteAccess(false);
    QCOMPARE(stored(p.db, 0x2001, 1).datatype, quint16(CAN::UNSIGNED8));
    QCOMPARE(p.db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("0x20010108"));

    // The mapping entry has its new length when the sub-index is written.
    QString mappingAtWrite;
    // The slot runs inside the write that sends the notification, so it sees the mapping as it is
    // at that moment. The isEmpty() test keeps the first matching notification; a later one could
    // hide a wrong order.
    QObject::connect(&p.db, &ObjectDataBase::updateNotify, &p.page, [&](ObjectDataBase::ChangeSet change) {
        if (change.kind == ObjectDataBase::ChangeSet::SubIndexChanged && change.index == 0x2001
            && mappingAtWrite.isEmpty())
            mappingAtWrite = p.db.getSubIndexValue(0, 0x1A00, 2);
    });
    p.leave();
    QCOMPARE(mappingAtWrite, QStringLiteral("0x20010110"));
    QCOMPARE(p.db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("0x20010110"));
    // This entry maps sub 1 of 0x2000, so the change of 0x2001 must not touch it.
    QCOMPARE(p.db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000108"));
    const Sub saved = stored(p.db, 0x2001, 1);
    QCOMPARE(saved.datatype, quint16(CAN::UNSIGNED16));
    // The upper limit filled in by the type choice is saved along with the type.
    QCOMPARE(saved.uplimit, QStringLiteral("65535"));
}

void TestSubIndexForm::renamingSub0()
{
    Page p(true);
    // Editing the name saves at once, the object of a VAR with it.
    SubIndexForm *form = p.open(0x2002, 0);
    // The type is changed first without saving; the rename in the next line then has to write
    // both, to the sub-index and to its object.
    choose(box(attributes(form), DataType), int(CAN::UNSIGNED16));
    attributes(form)->item(Name, 0)->setText(QStringLiteral("Renamed"));
    Index object;
    QVERIFY(p.db.getIndexData(0, 0x2002, object));
    QCOMPARE(object.name, QStringLiteral("Renamed"));
    QCOMPARE(object.datatype, quint16(CAN::UNSIGNED16));
    QCOMPARE(stored(p.db, 0x2002, 0).name, QStringLiteral("Renamed"));
    // The tree text is read only after pending updates have been processed.
    settle();
    QCOMPARE(p.item(QStringLiteral("0x2002"))->text(0), QStringLiteral("0x2002 - Renamed"));

    // In a RECORD, sub 0 is the entry count and not the object itself, so renaming it leaves the
    // object's name alone.
    form = p.open(0x2001, 0);
    attributes(form)->item(Name, 0)->setText(QStringLiteral("Count"));
    QCOMPARE(stored(p.db, 0x2001, 0).name, QStringLiteral("Count"));
    QCOMPARE(p.db.getIndexName(0, 0x2001), QStringLiteral("Record"));
}

void TestSubIndexForm::domainAndSharedRange()
{
    setGeneral(QStringLiteral("rarelyused"), true);
    Page p(true);
    Sub domain = stored(p.db, 0x2000, 1);
    domain.datatype = CAN::DOMAIN;
    // The values from here to the metadata have no row in either table. They must come back from
    // the save unchanged, which shows that it starts from the stored record and does not build a
    // new one from the cells.
    domain.currentvalue = QStringLiteral("current");
    domain.category = 2;
    domain.denotation = QStringLiteral("denoted");
    domain.signalid = 77;
    domain.dcfcomponent = true;
    domain.cyclicread = true;
    domain.wizardsource = 5;
    domain.allowedaccesstypes = QStringLiteral("ro,rw");
    domain.metadata.insert(QStringLiteral("key"), QStringLiteral("value"));
    QVERIFY(p.db.addSubIndex(0, 0x2000, 1, domain));
    settle();
    SubIndexForm *form = p.open(0x2000, 1);
    choose(box(attributes(form), Access), QStringLiteral("rw"));
    p.leave();
    Sub saved = stored(p.db, 0x2000, 1);
    QCOMPARE(saved.implementation, quint8(2));
    // The generated name joins the decimal index and the sub-index: 0x2000 is 8192, followed by 1.
    // For sub 2 of 0x2001 below it is 8193 followed by 2.
    QCOMPARE(saved.varname, QStringLiteral("v_81921"));
    QCOMPARE(saved.accesstype, QStringLiteral("rw"));
    QCOMPARE(saved.currentvalue, domain.currentvalue);
    QCOMPARE(saved.category, domain.category);
    QCOMPARE(saved.denotation, domain.denotation);
    QCOMPARE(saved.signalid, domain.signalid);
    QVERIFY(saved.dcfcomponent && saved.cyclicread);
    QCOMPARE(saved.wizardsource, domain.wizardsource);
    QCOMPARE(saved.allowedaccesstypes, domain.allowedaccesstypes);
    QCOMPARE(saved.metadata, domain.metadata);

    // In a RECORD whose entry count is a virtual object, a DOMAIN is virtual.
    Sub count = stored(p.db, 0x2001, 0);
    // Kind 3 on the entry count decides the kind a DOMAIN in the same object receives: 3 here,
    // against 2 in the ARRAY above.
    count.implementation = 3;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 0, count));
    settle();
    form = p.open(0x2001, 2);
    choose(box(attributes(form), DataType), int(CAN::DOMAIN));
    p.leave();
    QCOMPARE(stored(p.db, 0x2001, 2).implementation, quint8(3));
    QCOMPARE(stored(p.db, 0x2001, 2).varname, QStringLiteral("v_81932"));

    // Below 0x1F80 nothing is shared.
    form = p.open(0x1F7F, 0);
    choose(box(implementation(form), Shared), true);
    // A description is edited as well so that the record is certainly written; the missing flag
    // then means it was dropped and not that nothing was saved.
    form->findChild<QTextEdit *>("txtDescription")->setPlainText(QStringLiteral("described"));
    p.leave();
    QVERIFY(!stored(p.db, 0x1F7F, 0).sharedlines);
    QCOMPARE(stored(p.db, 0x1F7F, 0).description, QStringLiteral("described"));
    form = p.open(0x1F90, 0);
    choose(box(implementation(form), Shared), true);
    p.leave();
    QVERIFY(stored(p.db, 0x1F90, 0).sharedlines);
}

// The form must not replace stored values its boxes cannot show. Each box writes back only when
// the user has made a choice in it.
void TestSubIndexForm::storedValuesTheBoxesLack()
{
    Page p(true);
    Sub odd = stored(p.db, 0x2001, 1);
    odd.datatype = 124;
    odd.accesstype = QStringLiteral("odd");
    odd.pdomapping = PDOMapping(PDOMapping::PDOMappingType(9));
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, odd));
    settle();
    SubIndexForm *form = p.open(0x2001, 1);
    // A stored type the box does not offer shows as stored.
    QCOMPARE(box(attributes(form), DataType)->currentText(), QStringLiteral("UTF8_STRING"));
    // Access and PDO mapping fall back to an entry that differs from the stored value, so saving
    // what the box shows would lose "odd" and 9.
    QCOMPARE(box(attributes(form), Access)->currentText(), QStringLiteral("Constant"));
    QCOMPARE(box(attributes(form), Pdo)->currentText(), QStringLiteral("Forbidden"));
    // 124 is a string type for the form.
    QCOMPARE(flags(attributes(form), Low), Qt::NoItemFlags);
    // Changes only the value, which forces a write while the three boxes stay untouched.
    attributes(form)->item(Value, 0)->setText(QStringLiteral("text"));
    p.leave();
    Sub saved = stored(p.db, 0x2001, 1);
    QCOMPARE(saved.defaultvalue, QStringLiteral("text"));
    QCOMPARE(saved.datatype, quint16(124));
    QCOMPARE(saved.accesstype, QStringLiteral("odd"));
    QCOMPARE(saved.pdomapping.toUInt(), 9u);

    // A choice the user makes is written.
    form = p.open(0x2001, 1);
    choose(box(attributes(form), Access), QStringLiteral("wo"));
    choose(box(attributes(form), DataType), int(CAN::UNSIGNED16));
    p.leave();
    saved = stored(p.db, 0x2001, 1);
    QCOMPARE(saved.accesstype, QStringLiteral("wo"));
    QCOMPARE(saved.datatype, quint16(CAN::UNSIGNED16));
    // Still 9 after two saves, because this box was not used even though others in the same form
    // were.
    QCOMPARE(saved.pdomapping.toUInt(), 9u);
}

void TestSubIndexForm::networkToolSave()
{
    Page p(true);
    Sub tool = stored(p.db, 0x2001, 1);
    tool.managedbyqzt = true;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, tool));
    settle();
    // The form shows disabled and never writes.
    SubIndexForm *form = p.open(0x2001, 1);
    // Setting the text from code works on a disabled form too, so this shows that the save itself
    // refuses and not only the input.
    attributes(form)->item(Value, 0)->setText(QStringLiteral("5"));
    QVERIFY(!form->saveData());
    p.leave();
    QCOMPARE(stored(p.db, 0x2001, 1).defaultvalue, QString());
    // With the user's permission the edit is saved, as it is shown.
    setGeneral(QStringLiteral("ignoreqzt"), true);
    // Opened again so that the form is loaded with the new setting; the refused edit from above is
    // not in the database.
    form = p.open(0x2001, 1);
    attributes(form)->item(Value, 0)->setText(QStringLiteral("5"));
    p.leave();
    QCOMPARE(stored(p.db, 0x2001, 1).defaultvalue, QStringLiteral("5"));
    QVERIFY(stored(p.db, 0x2001, 1).managedbyqzt);
}

// Lines 0, 1, 2 and 40; object 0x2001 in lines 0 and 1 (line 1 with other
// data and a TPDO mapping sub 1), not in line 2.
void addLines(ObjectDataBase &db)
{
    for (quint8 line : {1, 2, 40}) {
        ObjectDataBase::NODE_DATA_T node;
        node.name = QStringLiteral("Line %1").arg(line);
        QVERIFY(db.addNode(line, node));
    }
    QVERIFY(db.addIndex(1, 0x2001, object(QStringLiteral("Record of line 1"), 9)));
    Sub other = sub(QStringLiteral("Old name"), 5, QStringLiteral("7"));
    other.varname = QStringLiteral("old_var");
    other.metadata.insert(QStringLiteral("key"), QStringLiteral("old"));
    QVERIFY(db.addSubIndex(1, 0x2001, 1, other));
    QVERIFY(db.addIndex(1, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9)));
    QVERIFY(db.addSubIndex(1, 0x1A00, 1, sub(QStringLiteral("Mapping 1"), 7, QStringLiteral("0x20010108"))));
}

void TestSubIndexForm::sharedCopies()
{
    setGeneral(QStringLiteral("rarelyused"), true);
    Page p(true);
    addLines(p.db);
    Sub first = stored(p.db, 0x2001, 1);
    first.datatype = CAN::UNSIGNED8;
    QVERIFY(p.db.addSubIndex(0, 0x2001, 1, first));
    settle();
    SubIndexForm *form = p.open(0x2001, 1);
    choose(box(implementation(form), Shared), true);
    choose(box(attributes(form), DataType), int(CAN::UNSIGNED16));
    attributes(form)->item(Value, 0)->setText(QStringLiteral("0x12"));
    p.leave();

    const Sub source = stored(p.db, 0x2001, 1);
    QVERIFY(source.sharedlines);
    for (quint8 line : {1, 2}) {
        const Sub copy = stored(p.db, 0x2001, 1, line);
        QCOMPARE(copy.name, source.name);
        QCOMPARE(copy.datatype, quint16(CAN::UNSIGNED16));
        QCOMPARE(copy.defaultvalue, QStringLiteral("0x12"));
        QCOMPARE(copy.varname, source.varname);
        QCOMPARE(copy.metadata, source.metadata);
        QVERIFY(copy.sharedlines);
    }
    // The form writes no object into line 2, and leaves line 1's object.
    QVERIFY(!p.db.existIndex(2, 0x2001));
    QCOMPARE(p.db.getIndexName(1, 0x2001), QStringLiteral("Record of line 1"));
    QVERIFY(!p.db.existSubIndex(40, 0x2001, 1));
    // Line 1 maps the sub-index and gets the new length; line 0's mapping
    // of another sub-index stays.
    QCOMPARE(p.db.getSubIndexValue(1, 0x1A00, 1), QStringLiteral("0x20010110"));
    QCOMPARE(p.db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000108"));
}

void TestSubIndexForm::sharedSub0AndWriteProtection()
{
    setGeneral(QStringLiteral("rarelyused"), true);
    Page p(true);
    addLines(p.db);
    Sub count = sub(QStringLiteral("Entries of line 2"), 5, QStringLiteral("5"));
    count.sharedlines = true;
    QVERIFY(p.db.addIndex(2, 0x2001, object(QStringLiteral("Record of line 2"), 9)));
    QVERIFY(p.db.addSubIndex(2, 0x2001, 0, count));
    p.page.lineHandle(2);
    SubIndexForm *form = p.open(0x2001, 0);
    QVERIFY(form);
    QVERIFY(!attributes(form)->isEnabled());
    implementation(form)->item(VarName, 0)->setText(QStringLiteral("count_var"));

    p.db.setLockWriteAccess(true);
    // Under the lock neither the edited record nor a copy may change; the two checks below look at
    // one of each.
    QVERIFY(!form->saveData());
    p.db.setLockWriteAccess(false);
    QCOMPARE(stored(p.db, 0x2001, 0, 0).name, QStringLiteral("Highest sub-index"));
    QCOMPARE(stored(p.db, 0x2001, 0, 2).varname, QString());

    // The form still holds the edit from before the lock, so the same save now succeeds without
    // typing it again.
    QVERIFY(form->saveData());
    for (quint8 line : {0, 1}) {
        QCOMPARE(stored(p.db, 0x2001, 0, line).name, QStringLiteral("Entries of line 2"));
        QCOMPARE(stored(p.db, 0x2001, 0, line).varname, QStringLiteral("count_var"));
        QCOMPARE(p.db.getIndexName(line, 0x2001), QStringLiteral("Record"));
    }
    // The line edited keeps its object record; line 40 gets nothing.
    QCOMPARE(p.db.getIndexName(2, 0x2001), QStringLiteral("Record of line 2"));
    QVERIFY(!p.db.existSubIndex(40, 0x2001, 0));
}

// Supplies main() with an application object, which widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestSubIndexForm)
#include "tst_subindexform.moc"
