// The comparison dialog on its own: how its callers set it up, the line
// selector, the options dialog, the sub-index view's marks, the settings
// pages with the take-over of a setting, the context menus of the CANopen
// tree and the EnergyBus review mode with its filters, equality, results
// and imports.

#include "../objectdictionary/odmenus.h"
#include "diffprojects.h"
#include "projectdiffdialog.h"
#include "projectdiffitem.h"
#include "hostileproject.h"
#include "scriptedprompt.h"
#include "sharedvariables.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <sys/stat.h>

using SubEdit = std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)>;
// Lets QVariant carry a SubEdit, which QTest needs to store it in a data column and to hand it
// back through QFETCH. The macro specialises a Qt template, so it has to stand at global scope,
// ahead of the unnamed namespace.
Q_DECLARE_METATYPE(SubEdit)

namespace {

std::unique_ptr<ObjectDataBase> newProject()
{
    std::unique_ptr<ObjectDataBase> db(new ObjectDataBase);
    db->createNewDataBase();
    db->addNode(0, ObjectDataBase::NODE_DATA_T());
    return db;
}

std::unique_ptr<ObjectDataBase> diffProject(bool isA)
{
    std::unique_ptr<ObjectDataBase> db(new ObjectDataBase);
    DiffProjects::build(db.get(), isA);
    return db;
}

// Finds the CANopen tree by its object name. This and the lookups below hand back null when the
// name in the form changes, and most callers use the result unchecked, so a renamed widget ends in
// a crash, not in a failed check.
QTreeWidget *tree(QDialog *dialog)
{
    return dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}

QTableWidget *properties(QDialog *dialog)
{
    return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

QStringList tabTitles(QDialog *dialog)
{
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Looks through the top-level items by the index stored with them, not by their text, so the
// suffix after the name plays no part. Null means that the comparison did not list the object.
QTreeWidgetItem *objectItem(QDialog *dialog, quint16 index)
{
    QTreeWidget *t = tree(dialog);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        if (ProjectDiff::itemIndex(t->topLevelItem(i)) == index)
            return t->topLevelItem(i);
    }
    return nullptr;
}

// The rows whose name cell has the colour.
QList<int> rowsColoured(QTableWidget *table, const QColor &colour)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *name = table->item(row, 0);
        // An item without a colour of its own has a NoBrush foreground, and the colour of such a
        // brush still reads as black. Checking the style first keeps unmarked rows from counting
        // as coloured. Rows without a name item are skipped, and the colour must match exactly.
        if (name && name->foreground().style() != Qt::NoBrush && name->foreground().color() == colour)
            rows << row;
    }
    return rows;
}

// Gives the same record on each call. Two sides filled from it are therefore equal until a test
// edits one field, which makes that field the sole cause of any difference it then sees.
ObjectDataBase::SUBINDEX_DATA_T plainEntry()
{
    return DiffProjects::entry(QStringLiteral("Value"), 7, QStringLiteral("5"));
}

// A review run as the EnergyBus Apply builds it.
void setUpReview(ProjectDiffDialog &dialog, ObjectDataBase *open, ObjectDataBase *built)
{
    // The project goes in first and the other database second, an order that starts no comparison,
    // as setup() shows. The run therefore happens once, at the end, with review mode already on. A
    // failed QVERIFY here leaves just this helper; the calling test goes on.
    QVERIFY(dialog.setProjectDatabase(open));
    QVERIFY(dialog.setAdditionalDatabase(built));
    dialog.setEBWizardMode(true);
    // Takes the J1939 and CAN raw pages away, which leaves the two tabs reviewFrame() expects. Tab
    // positions differ from those outside review mode for that reason, so code that selects a page
    // must not rely on a fixed number.
    dialog.hideJ1939();
    dialog.hideCANRAW();
    dialog.checkForCANopenDifferences();
}

// A right-click at pos of the view's viewport, as the user makes it.
void requestMenu(QAbstractScrollArea *view, const QPoint &pos)
{
    // sendEvent() delivers the event before it returns, so an event on the stack is enough, and
    // the menu with all that follows from it is over when this helper returns. Whatever
    // ScriptedPrompt is to answer must be queued beforehand.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

// A negative sub asks for the object's own item, otherwise the child with that sub-index is
// searched. The sub-index is widened to int to compare it with the signed argument. Null stands
// for a missing object as well as for a missing child.
QTreeWidgetItem *treeItem(QDialog *dialog, quint16 index, int sub)
{
    QTreeWidgetItem *object = objectItem(dialog, index);
    if (!object || sub < 0)
        return object;
    for (int c = 0; c < object->childCount(); ++c) {
        if (int(ProjectDiff::itemSubIndex(object->child(c))) == sub)
            return object->child(c);
    }
    return nullptr;
}

// The entries of the next menu, which is closed without a choice.
std::function<QAction *(QMenu *)> recordEntries(QStringList &entries)
{
    // Holds a reference to the caller's list, which must live until the menu has been requested.
    // Returning null tells the script that no entry was chosen, so recording the entries triggers
    // no action.
    return [&entries](QMenu *menu) -> QAction * {
        entries = odfixture::menuEntries(menu);
        return nullptr;
    };
}

QTableWidget *settingsTable(QDialog *dialog, bool j1939)
{
    return dialog->findChild<QTableWidget *>(j1939 ? QStringLiteral("tblJ1939Settings")
                                                   : QStringLiteral("tblGeneralSettings"));
}

// Asks for the row's own hidden flag, not for what is on screen, so the result also holds for a
// table on a tab in the background or in a dialog that has not been shown.
QList<int> visibleRows(QTableWidget *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            rows << row;
    }
    return rows;
}

// Compares the raw key kept in the name cell's user data, because the text shown is a readable
// form: "use_test_key" appears as "Use test key". The last row has no items, hence the check for
// null. The result is -1 when no row carries the key.
int rowOfKey(QTableWidget *table, const QString &key)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toString() == key)
            return row;
    }
    return -1;
}

// The merge fixture on line 0, both sides:
//   0x6001  equal, one sub-index
//   0x6002  "Motor current", equal
//   0x6003  sub-index 1 differs (lower limit, name, default value,
//           description, changed by user, variable name, access type)
//   0x6004  only open, sub-index 0 built by the assistant (wizard source 454)
//   0x6005  only other
void buildMergeProjects(ObjectDataBase *open, ObjectDataBase *other)
{
    auto object = [](ObjectDataBase *db, quint16 index, const QString &name) {
        ObjectDataBase::INDEX_DATA_T record;
        record.name = name;
        QVERIFY(db->addIndex(0, index, record));
    };
    // Everything in this loop is the same on both sides. 0x6003 gets an equal sub-index 0 here and
    // its differing sub-index 1 below, so one object covers both the equal and the different case.
    for (ObjectDataBase *db : {open, other}) {
        object(db, 0x6001, QStringLiteral("Equal"));
        QVERIFY(db->addSubIndex(0, 0x6001, 0, plainEntry()));
        object(db, 0x6002, QStringLiteral("Motor current"));
        QVERIFY(db->addSubIndex(0, 0x6002, 0, plainEntry()));
        object(db, 0x6003, QStringLiteral("Changed"));
        QVERIFY(db->addSubIndex(0, 0x6003, 0, plainEntry()));
    }
    // The two records differ in the fields an import must keep (name, default value, description,
    // changed-by-user mark) and in fields it must replace (variable name, lower limit, access
    // type). reviewImport() tells the partial and the complete import apart by them, so both
    // groups have to stay different.
    ObjectDataBase::SUBINDEX_DATA_T mine = plainEntry();
    mine.name = QStringLiteral("Mine");
    mine.defaultvalue = QStringLiteral("1");
    mine.description = QStringLiteral("my text");
    mine.changedbyuser = true;
    mine.varname = QStringLiteral("mine");
    QVERIFY(open->addSubIndex(0, 0x6003, 1, mine));
    ObjectDataBase::SUBINDEX_DATA_T theirs = plainEntry();
    theirs.name = QStringLiteral("Theirs");
    theirs.defaultvalue = QStringLiteral("2");
    theirs.description = QStringLiteral("their text");
    theirs.lowlimit = QStringLiteral("5");
    theirs.varname = QStringLiteral("theirs");
    theirs.accesstype = QStringLiteral("rw");
    QVERIFY(other->addSubIndex(0, 0x6003, 1, theirs));

    object(open, 0x6004, QStringLiteral("Only open"));
    ObjectDataBase::SUBINDEX_DATA_T built = plainEntry();
    // Without this source, review mode would leave out an object that only the open project has,
    // as the row "open only, other source" of reviewFilter_data() shows. 0x6004 would then be
    // missing and treeMenus() would not find its five top-level items.
    built.wizardsource = 454;
    QVERIFY(open->addSubIndex(0, 0x6004, 0, built));
    object(other, 0x6005, QStringLiteral("Only other"));
    // The limit of 3 is not in plainEntry(), so reviewImport() can see by it that the record
    // really came from the other project.
    ObjectDataBase::SUBINDEX_DATA_T added = plainEntry();
    added.lowlimit = QStringLiteral("3");
    QVERIFY(other->addSubIndex(0, 0x6005, 0, added));
}

// Mode 0 outside review mode, 1 review mode, 2 review mode with expert mode.
void setUpMode(ProjectDiffDialog &dialog, ObjectDataBase *open, ObjectDataBase *other, int mode)
{
    // Here the other database goes in first, because setting the project last is what starts the
    // comparison. With the two calls swapped the tree would stay empty, as it does in setup().
    if (mode == 0) {
        dialog.setAdditionalDatabase(other);
        dialog.setProjectDatabase(open);
    } else {
        setUpReview(dialog, open, other);
        if (mode == 2)
            dialog.findChild<QPushButton *>(QStringLiteral("btnExpert"))->click();
    }
    // Item rectangles are needed for the right-clicks that follow. They exist once the window is
    // laid out, and for sub-indices once their objects are expanded. The wait and expandAll()
    // therefore come before any caller asks for visualItemRect().
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    tree(&dialog)->expandAll();
}

// Chooses the entry over the item, another item being current; then: the
// questions the entry's action asks, scripted after the menu.
void runTreeEntry(ProjectDiffDialog &dialog, ScriptedPrompt &prompt, quint16 index, int sub, const QString &entry,
                  const std::function<void()> &then = {})
{
    QTreeWidgetItem *item = treeItem(&dialog, index, sub);
    QVERIFY(item);
    // Puts the current item somewhere else first, so that an action which used the current item
    // instead of the one under the pointer would hit the wrong object and be noticed. If the
    // target is the first top-level item, the second takes that part, so the tree must list at
    // least two.
    tree(&dialog)->setCurrentItem(tree(&dialog)->topLevelItem(0) == item ? tree(&dialog)->topLevelItem(1)
                                                                         : tree(&dialog)->topLevelItem(0));
    // The script is answered in the order it is queued: first the menu choice, then the boxes
    // queued by then(). All of it must be in place before the click, since the menu and the chosen
    // action run inside requestMenu().
    prompt.menu(odfixture::chooseEntry(entry));
    if (then)
        then();
    requestMenu(tree(&dialog), tree(&dialog)->visualItemRect(item).center());
    // Nothing left over means that the menu opened and that each box announced by then() did come
    // up.
    QCOMPARE(prompt.pending(), 0);
}

} // namespace

// QTest calls the slots in the order of their declaration, init() before each test and data row,
// and takes the rows of a test from the slot of the same name with _data. The class has no
// members: each test builds its own databases and dialog, so none depends on what ran before.
class TestProjectDiffDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void setup();
    void databaseGone();
    void hostileOtherProject_data();
    void hostileOtherProject();
    void lineSelector();
    void optionsChangeNothing();
    void subIndexView_data();
    void subIndexView();
    void settingsPairs_data();
    void settingsPairs();
    void takeOverSetting();
    void treeMenus_data();
    void treeMenus();
    void reviewImport();
    void takeOverNamesAgainstTheDevice();
    void reviewTakeOverSetting_data();
    void reviewTakeOverSetting();
    void refusedWrites();
    void reviewFrame();
    void reviewFilter_data();
    void reviewFilter();
    void reviewEquality();
    void reviewResult_data();
    void reviewResult();
};

void TestProjectDiffDialog::init()
{
    // The refusal box in hostileOtherProject() carries the application name as its title, so the
    // name has to be the same however the test binary is called.
    QCoreApplication::setApplicationName(QStringLiteral("CAN Corvane"));
}

void TestProjectDiffDialog::setup()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ProjectDiffDialog"));
    // A null database is refused with false by both setters, before any project is set as well as
    // later on, when the project set earlier must stay in place.
    QVERIFY(!dialog.setProjectDatabase(nullptr));
    QVERIFY(dialog.setProjectDatabase(a.get()));
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QVERIFY(!dialog.setAdditionalDatabase(nullptr));
    QVERIFY(dialog.setAdditionalDatabase(b.get()));
    // Nothing runs until asked; a null project keeps A.
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QVERIFY(!dialog.setProjectDatabase(nullptr));
    // This click is the first comparison of the test. The tree then matches side A against side B,
    // which also proves that the refused null pointer just before did not replace A.
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);

    // A never-saved project's path is never opened.
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    // Plants a path in the field so that the refused call can be seen to leave it alone, together
    // with the tree and the count of the last comparison.
    path->setText(QStringLiteral("/somewhere/B.qvxp"));
    QVERIFY(!dialog.openSpecificProject(QStringLiteral("/newproject.qvxp")));
    QCOMPARE(path->text(), QStringLiteral("/somewhere/B.qvxp"));
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);

    // A file that cannot be read leaves no earlier count behind.
    QVERIFY(!dialog.openSpecificProject(QStringLiteral("/nonexistent/B.qvxp")));
    QCOMPARE(dialog.differenceCount(), 0);
}

// The kind selects how the test makes the file. The first one is a readable project whose object
// table is replaced by a view, the other two are not regular files at all.
void TestProjectDiffDialog::hostileOtherProject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("object table a recursive view") << "view";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "link";
}

// A project file that would never end being read is refused at once; the
// comparison shown before stays.
void TestProjectDiffDialog::hostileOtherProject()
{
    QFETCH(QString, kind);
    auto a = diffProject(true);
    auto b = diffProject(false);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("B.qvxp"));
    const QString path = dir.filePath(QStringLiteral("hostile.qvxp"));
    // Saved for two uses: it is the source from which the "view" file is derived, and it is the
    // valid project opened first, whose comparison has to survive the refusal.
    QVERIFY(b->saveDataBase(saved));
    if (kind == QLatin1String("view"))
        QVERIFY(HostileProject::withRecursiveView(saved, path, QStringLiteral("Objects0"),
                                                  QStringLiteral("objectindex")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    QVERIFY(dialog.openSpecificProject(saved));
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());

    ScriptedPrompt prompt;
    // One critical box is expected, without further text and with OK as its sole button. The title
    // is not part of what box() takes here, so it is set separately.
    Prompt::Message refusal = ScriptedPrompt::box(QMessageBox::Critical, QStringLiteral("Cannot open project file."),
                                                  QString(), QMessageBox::Ok);
    refusal.title = QCoreApplication::applicationName();
    prompt.message(refusal, QMessageBox::Ok);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(path);
    // The time is only logged, not checked. There is no limit in milliseconds that a slow machine
    // could miss; a read without end shows as a test that does not finish.
    QElapsedTimer clock;
    clock.start();
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    qInfo("refused in %lld ms", clock.elapsed());
    QCOMPARE(prompt.pending(), 0);
    // The tree still shows the comparison with the valid file from before. The direct call after
    // it has to fail too, this time reported by its return value.
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QVERIFY(!dialog.openSpecificProject(path));
}

// Either database destroyed while the dialog is open: runs and views show
// nothing and touch nothing.
void TestProjectDiffDialog::databaseGone()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    QVERIFY(tree(&dialog)->topLevelItemCount() > 0);
    // Fills the property table while both databases exist, so that the empty cell checked at the
    // end is known to have been cleared and not just never filled.
    dialog.updateIndexData(0, 0x1018);
    QVERIFY(properties(&dialog)->item(0, 1));

    // Destroys the other database behind the dialog's back. The dialog still has it set, so the
    // comparison, the sub-index view and the equality check below each have to notice for
    // themselves that it is gone.
    b.reset();
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treePGN"))->topLevelItemCount(), 0);
    dialog.updateSubIndexData(0, 0x1018, 1);
    // The view of a sub-index is emptied instead of showing the open project's values alone, and
    // the equality check answers false: with one side missing nothing counts as equal.
    QVERIFY(!properties(&dialog)->item(0, 0));
    QVERIFY(!dialog.checkObjectsForEquality(0x1000));
}

void TestProjectDiffDialog::lineSelector()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    auto *selector = dialog.findChild<QComboBox *>(QStringLiteral("comboBox"));
    QVERIFY(selector->isHidden());
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    QCOMPARE(selector->count(), 2);
    QCOMPARE(selector->itemText(1), QStringLiteral("Line 40"));
    QCOMPARE(selector->itemData(1).toInt(), 40);

    // Without the multi-line flag the selector changes nothing.
    selector->setCurrentIndex(1);
    QCOMPARE(dialog.currentLine(), quint8(0));
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());

    dialog.setMultiFlag(true);
    QVERIFY(!selector->isHidden());
    selector->setCurrentIndex(0);
    selector->setCurrentIndex(1);
    QCOMPARE(dialog.currentLine(), quint8(40));
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)),
             (QStringList{QStringLiteral("0x2200 - Valve - current"), QStringLiteral("  0 - Valve - current")}));
    // Outside review mode the object and its sub-index count separately, so one added object with
    // one sub-index makes two differences.
    QCOMPARE(dialog.differenceCount(), 2);

    // Reading a project file compares line 0 and shows it, in one run.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("B.qvxp"));
    DiffProjects::save(path, false);
    int runs = 0;
    connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [&runs] { ++runs; });
    QVERIFY(dialog.openSpecificProject(path));
    QCOMPARE(runs, 0);
    QCOMPARE(dialog.currentLine(), quint8(0));
    QCOMPARE(selector->currentText(), QStringLiteral("Line 0"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text(), path);
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
}

// The options are stored nowhere and change no result.
void TestProjectDiffDialog::optionsChangeNothing()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());

    ScriptedPrompt prompt;
    QStringList ticked;
    // The script recognises the options dialog by object name and title and then acts as the user.
    // It clicks the boxes that are not ticked, notes their texts in the order found, confirms with
    // OK and returns the dialog's own result.
    prompt.dialog(QStringLiteral("DiffConfigurationDialog"), QStringLiteral("Project Diff: Configuration"),
                  [&ticked](QDialog *options) -> int {
                      for (QCheckBox *box : options->findChildren<QCheckBox *>()) {
                          if (!box->isChecked())
                              box->click();
                          ticked << box->text();
                      }
                      options->show();
                      saveScreenshot(options, QStringLiteral("projectdiff_options"));
                      options->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                      return options->result();
                  });
    dialog.findChild<QPushButton *>(QStringLiteral("btnSettings"))->click();
    QCOMPARE(prompt.pending(), 0);
    // The leading space of " Default Value" is part of the text on the box, so the comparison
    // needs it as well.
    QCOMPARE(ticked, (QStringList{QStringLiteral("Name"), QStringLiteral(" Default Value"),
                                  QStringLiteral("Variable Name")}));
    // All options are ticked and confirmed by now. A fresh run must still give the same tree and
    // the same count as one with untouched options.
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);
}

void TestProjectDiffDialog::subIndexView_data()
{
    // The edit is applied to the other project's copy alone. redRows holds the table rows expected
    // in red, an empty list meaning no mark, and internalRow says that the marked row stays hidden
    // until the internal rows are switched on.
    QTest::addColumn<SubEdit>("edit");
    QTest::addColumn<QList<int>>("redRows");
    QTest::addColumn<bool>("internalRow");

    QTest::newRow("equal") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &) {}) << QList<int>() << false;
    QTest::newRow("data type only") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.datatype = 4; })
                                    << QList<int>{1} << false;
    // The unedited limit is "16". The edit writes "0x10", the same number in hexadecimal, and the
    // row is still marked: the view compares the text and not the value.
    QTest::newRow("same limit, other notation")
        << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.uplimit = QStringLiteral("0x10"); })
        << QList<int>{6} << false;
    QTest::newRow("PDO mapping") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) {
        s.pdomapping = PDOMapping(PDOMapping::PDOMappingType(3));
    }) << QList<int>{4} << false;
    QTest::newRow("write default to EDS 2")
        << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.writedefaulttoeds = 2; }) << QList<int>{14} << false;
    // Hidden internal rows are coloured too.
    QTest::newRow("wizard source") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.wizardsource = 454; })
                                   << QList<int>{11} << true;
    QTest::newRow("shared lines") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.sharedlines = true; })
                                  << QList<int>{18} << true;
    // Not shown, not compared.
    QTest::newRow("current value") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) {
        s.currentvalue = QStringLiteral("9");
    }) << QList<int>() << false;
}

void TestProjectDiffDialog::subIndexView()
{
    QFETCH(SubEdit, edit);
    QFETCH(QList<int>, redRows);
    QFETCH(bool, internalRow);

    auto a = newProject();
    auto b = newProject();
    ObjectDataBase::SUBINDEX_DATA_T sub = plainEntry();
    sub.uplimit = QStringLiteral("16");
    QVERIFY(a->addSubIndex(0, 0x2000, 1, sub));
    // The open project has stored its record by now, so the change reaches the other one alone and
    // the two differ in exactly what the data row edits.
    edit(sub);
    QVERIFY(b->addSubIndex(0, 0x2000, 1, sub));

    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    dialog.updateSubIndexData(0, 0x2000, 1);
    QTableWidget *table = properties(&dialog);
    // The colours are checked before the internal rows are shown, so for "wizard source" and
    // "shared lines" this proves that a hidden row is already marked.
    QCOMPARE(rowsColoured(table, QColor(255, 0, 0)), redRows);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Value"));
    QCOMPARE(table->item(18, 0)->text(), QStringLiteral("In all lines"));
    // Rows 0 to 18 hold the properties of a sub-index, so row 18 is the last with a name and row
    // 19 must have no item. The loops and row numbers in this test depend on that layout.
    QVERIFY(!table->item(19, 0));
    for (const int row : {11, 12, 17, 18})
        QVERIFY(table->isRowHidden(row));
    if (internalRow) {
        // After the click the view is filled again, and the row that was marked while hidden must
        // now be visible with the same mark.
        dialog.findChild<QCheckBox *>(QStringLiteral("cbInternal"))->click();
        dialog.updateSubIndexData(0, 0x2000, 1);
        QVERIFY(!table->isRowHidden(redRows.first()));
        QCOMPARE(rowsColoured(table, QColor(255, 0, 0)), redRows);
    }
    // The flags are compared as a whole: selectable and enabled, but without the editable flag, so
    // no cell of the property table opens an editor.
    for (int row = 0; row < 19; ++row) {
        for (int column = 0; column < 3; ++column)
            QCOMPARE(table->item(row, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
}

void TestProjectDiffDialog::reviewFrame()
{
    auto open = newProject();
    auto built = newProject();
    ProjectDiffDialog dialog;
    setUpReview(dialog, open.get(), built.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings."));
    QCOMPARE(properties(&dialog)->horizontalHeaderItem(2)->text(), QStringLiteral("New Value"));
    QCOMPARE(tabTitles(&dialog), (QStringList{QStringLiteral("CANopen Objects"), QStringLiteral("General Settings")}));
    // isVisible() is false for children of a window that has not been shown, so without this call
    // the list of active buttons would stay empty.
    dialog.show();
    QStringList active;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isVisible() && button->isEnabled())
            active << button->text();
    }
    // findChildren() returns the buttons in the order of the object tree. Sorting makes the check
    // independent of how the form is arranged.
    active.sort();
    QCOMPARE(active, (QStringList{QStringLiteral("Accept all Changes"), QStringLiteral("Reject all Changes (Undo Apply)"),
                                  QStringLiteral("Selective Handling (Expert Mode)")}));
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->isEnabled());
    QVERIFY(!dialog.expertMode());
}

// The rows probe the limits of the review filter. An object to be added is left out at 0x2000 and
// 0x5FFE but listed at 0x5FFF. 0x1400 is listed when either side has the class "rpdo", in lower
// case. With the manufacturer flag 0x1800 drops out while 0x1C00 stays, and 0x1BFF is listed
// through its class "tpdo".
void TestProjectDiffDialog::reviewFilter_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<QString>("openClass");   // "-": the open project lacks it
    QTest::addColumn<QString>("builtClass");  // "-": the built one lacks it
    QTest::addColumn<quint16>("wizardSource");
    QTest::addColumn<bool>("manufacturer");
    QTest::addColumn<QString>("shown");       // empty: not listed

    const QString none = QStringLiteral("-");
    QTest::newRow("0x2000 out") << quint16(0x2000) << none << QString() << quint16(0) << false << QString();
    QTest::newRow("0x5FFE out") << quint16(0x5FFE) << none << QString() << quint16(0) << false << QString();
    QTest::newRow("0x5FFF in") << quint16(0x5FFF) << none << QString() << quint16(0) << false
                               << QStringLiteral("0x5fff - Value - to be added");
    QTest::newRow("0x1400 without rpdo") << quint16(0x1400) << QString() << QString() << quint16(0) << false
                                         << QString();
    QTest::newRow("0x1400 rpdo open") << quint16(0x1400) << QStringLiteral("rpdo") << QString() << quint16(0)
                                      << false << QStringLiteral("0x1400 - Value - different");
    QTest::newRow("0x1400 rpdo built") << quint16(0x1400) << none << QStringLiteral("rpdo") << quint16(0)
                                       << false << QStringLiteral("0x1400 - Value - to be added");
    QTest::newRow("0x1400 RPDO") << quint16(0x1400) << none << QStringLiteral("RPDO") << quint16(0) << false
                                 << QString();
    // The wizard source is written to the open project's sub-index. An object missing from the
    // built project is shown as "to be removed" with source 454 and not at all with source 0, so
    // objects from elsewhere are not offered for removal.
    QTest::newRow("open only, wizard 454") << quint16(0x6001) << QString() << none << quint16(454) << false
                                           << QStringLiteral("0x6001 - Value - to be removed");
    QTest::newRow("open only, other source") << quint16(0x6001) << QString() << none << quint16(0) << false
                                             << QString();
    QTest::newRow("0x1800 without the flag") << quint16(0x1800) << none << QString() << quint16(0) << false
                                             << QStringLiteral("0x1800 - Value - to be added");
    QTest::newRow("0x1800 with the flag") << quint16(0x1800) << none << QString() << quint16(0) << true
                                          << QString();
    QTest::newRow("0x1BFF tpdo with the flag") << quint16(0x1BFF) << QStringLiteral("tpdo") << QString()
                                               << quint16(0) << true
                                               << QStringLiteral("0x1bff - Value - different");
    QTest::newRow("0x1C00 with the flag") << quint16(0x1C00) << none << QString() << quint16(0) << true
                                          << QStringLiteral("0x1c00 - Value - to be added");
}

void TestProjectDiffDialog::reviewFilter()
{
    QFETCH(quint16, index);
    QFETCH(QString, openClass);
    QFETCH(QString, builtClass);
    QFETCH(quint16, wizardSource);
    QFETCH(bool, manufacturer);
    QFETCH(QString, shown);

    auto open = newProject();
    auto built = newProject();
    // Adds one object with one sub-index, or nothing when the class is "-". An empty class still
    // creates the object, so "no class" and "no object" remain two separate cases.
    auto add = [index](ObjectDataBase *db, const QString &deviceClass, quint16 source, const QString &value) {
        if (deviceClass == QLatin1String("-"))
            return;
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Value");
        object.device_class = deviceClass;
        QVERIFY(db->addIndex(0, index, object));
        ObjectDataBase::SUBINDEX_DATA_T sub = plainEntry();
        sub.wizardsource = source;
        sub.defaultvalue = value;
        QVERIFY(db->addSubIndex(0, index, 0, sub));
    };
    // Where both have the object, its name differs: "different".
    add(open.get(), openClass, wizardSource, QStringLiteral("1"));
    add(built.get(), builtClass, 0, QStringLiteral("1"));
    if (openClass != QLatin1String("-") && builtClass != QLatin1String("-"))
        built->setIndexName(0, index, QStringLiteral("Value 2"));

    ProjectDiffDialog dialog;
    // Has to come before setUpReview(), which runs the comparison as its last step; the flag would
    // otherwise miss the run whose tree is checked.
    dialog.setManufacturerDevices(manufacturer);
    setUpReview(dialog, open.get(), built.get());
    QStringList objects;
    for (int i = 0; i < tree(&dialog)->topLevelItemCount(); ++i)
        objects << tree(&dialog)->topLevelItem(i)->text(0);
    // A different object is named from the built side.
    shown.replace(QStringLiteral("Value - different"), QStringLiteral("Value 2 - different"));
    QCOMPARE(objects, shown.isEmpty() ? QStringList() : QStringList{shown});
    // Review mode counts listed objects, not their sub-indices added or removed.
    QCOMPARE(dialog.differenceCount(), shown.isEmpty() ? 0 : 1);
}

// Review mode compares objects and sub-indices by content: a description
// never differs; a default value differs for the object only in expert
// mode, while its row is marked softly until then.
void TestProjectDiffDialog::reviewEquality()
{
    auto open = newProject();
    auto built = newProject();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Value");
    for (ObjectDataBase *db : {open.get(), built.get()}) {
        QVERIFY(db->addIndex(0, 0x1001, object));
        QVERIFY(db->addIndex(0, 0x1002, object));
    }
    ObjectDataBase::SUBINDEX_DATA_T sub = plainEntry();
    QVERIFY(open->addSubIndex(0, 0x1001, 0, sub));
    QVERIFY(open->addSubIndex(0, 0x1002, 0, sub));
    // One record is reused for both objects. 0x1001 gets a changed description. For 0x1002 the
    // description is cleared again and the default value goes from 5 to 6, so each object differs
    // in a single field.
    sub.description = QStringLiteral("Other text");
    QVERIFY(built->addSubIndex(0, 0x1001, 0, sub));
    sub.description.clear();
    sub.defaultvalue = QStringLiteral("6");
    QVERIFY(built->addSubIndex(0, 0x1002, 0, sub));

    ProjectDiffDialog dialog;
    setUpReview(dialog, open.get(), built.get());
    QCOMPARE(objectItem(&dialog, 0x1001)->text(0), QStringLiteral("0x1001 - Value"));
    QCOMPARE(objectItem(&dialog, 0x1001)->child(0)->text(0), QStringLiteral("0 - Value"));
    QCOMPARE(objectItem(&dialog, 0x1002)->text(0), QStringLiteral("0x1002 - Value"));
    // The object itself still counts as equal here, but its default value in row 3 is marked in
    // the soft red. The full red must wait for expert mode, which is checked at the end with the
    // same row.
    dialog.updateSubIndexData(0, 0x1002, 0);
    QCOMPARE(rowsColoured(properties(&dialog), QColor(230, 100, 110)), QList<int>{3});

    dialog.show();
    // Nothing here asks for a new comparison, so the click alone must both switch the mode and
    // rebuild the tree: 0x1002 turns from equal to "different". The property table is filled again
    // by hand below before its colour is checked.
    dialog.findChild<QPushButton *>(QStringLiteral("btnExpert"))->click();
    QVERIFY(dialog.expertMode());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnExpert"))->text(), QStringLiteral("Expert Mode active"));
    QCOMPARE(objectItem(&dialog, 0x1001)->text(0), QStringLiteral("0x1001 - Value"));
    QCOMPARE(objectItem(&dialog, 0x1002)->text(0), QStringLiteral("0x1002 - Value - different"));
    dialog.updateSubIndexData(0, 0x1002, 0);
    QCOMPARE(rowsColoured(properties(&dialog), QColor(255, 0, 0)), QList<int>{3});
}

void TestProjectDiffDialog::reviewResult_data()
{
    // The column lists button names, separated by commas and clicked from left to right; with no
    // name the window is closed instead. Closing the window rejects the changes, whereas the Close
    // button of expert mode accepts what was chosen.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Accept") << "btnAccept" << int(QDialog::Accepted);
    QTest::newRow("Reject") << "btnReject" << int(QDialog::Rejected);
    QTest::newRow("window closed") << "" << int(QDialog::Rejected);
    QTest::newRow("expert mode, Close") << "btnExpert,pushButton" << int(QDialog::Accepted);
}

void TestProjectDiffDialog::reviewResult()
{
    QFETCH(QString, how);
    QFETCH(int, result);

    auto open = newProject();
    auto built = newProject();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Value");
    QVERIFY(built->addIndex(0, 0x1001, object));
    QVERIFY(built->addSubIndex(0, 0x1001, 0, plainEntry()));
    ProjectDiffDialog dialog;
    setUpReview(dialog, open.get(), built.get());

    ScriptedPrompt prompt;
    // The script plays the user while the dialog runs and hands back what the dialog itself
    // reports. It copies the list of buttons, so it does not depend on the lifetime of the test's
    // variable.
    prompt.dialog(QStringLiteral("ProjectDiffDialog"),
                  QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings."),
                  [how](QDialog *shown) -> int {
                      shown->show();
                      if (QTest::currentDataTag() == QLatin1String("Accept"))
                          saveScreenshot(shown, QStringLiteral("projectdiff_review"));
                      if (how.isEmpty())
                          shown->close();
                      for (const QString &name : how.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                          auto *button = shown->findChild<QPushButton *>(name);
                          // A click on a disabled button does nothing and would leave the old
                          // result standing, which could pass by chance as Rejected. The -1
                          // matches neither expected result, so the row fails instead.
                          if (!button->isEnabled())
                              return -1;
                          button->click();
                      }
                      return shown->result();
                  });
    QCOMPARE(Prompt::current().exec(&dialog), result);
    QCOMPARE(prompt.pending(), 0);
}

void TestProjectDiffDialog::settingsPairs_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<QString>("open");   // null: the key is not set
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("shown");

    // A default-constructed QString is null, and the setter in the test leaves the key out for
    // null. That is how a row says "absent", as opposed to a key stored with some text.
    const QString unset;
    const QString empty = QStringLiteral("");
    QTest::newRow("0 / absent") << false << QStringLiteral("0") << unset << false;
    QTest::newRow("0 / empty") << false << QStringLiteral("0") << empty << false;
    // "0" is equal to a missing key, but "00" is not equal to "0". Values are compared as text,
    // with the plain zero as the one that counts the same as nothing set.
    QTest::newRow("0 / 00") << false << QStringLiteral("0") << QStringLiteral("00") << true;
    QTest::newRow("empty / absent") << false << empty << unset << false;
    QTest::newRow("text / absent") << false << QStringLiteral("5") << unset << true;
    QTest::newRow("case differs") << false << QStringLiteral("abc") << QStringLiteral("ABC") << true;
    // Line 2 differs while line 0 is compared: a per-line list is one text.
    QTest::newRow("per-line list, other line") << false << QStringLiteral("1,0,5") << QStringLiteral("1,0,6") << true;
    // The pages are built from the open project's keys. A key that just the other project has gets
    // no row and does not count as a difference.
    QTest::newRow("only in the other project") << false << unset << QStringLiteral("5") << false;
    QTest::newRow("J1939 0 / absent") << true << QStringLiteral("0") << unset << false;
    QTest::newRow("J1939 0 / 00") << true << QStringLiteral("0") << QStringLiteral("00") << true;
    QTest::newRow("J1939 only in the other project") << true << unset << QStringLiteral("5") << false;
}

void TestProjectDiffDialog::settingsPairs()
{
    QFETCH(bool, j1939);
    QFETCH(QString, open);
    QFETCH(QString, other);
    QFETCH(bool, shown);

    const QString key = QStringLiteral("use_test_key");
    auto a = newProject();
    auto b = newProject();
    // Writes the value into the J1939 or the general settings, depending on the data row, and
    // leaves the key out for null. Both pages can thus be tested with the same code.
    auto set = [j1939, &key](ObjectDataBase *db, const QString &value) {
        if (value.isNull())
            return;
        QVERIFY(j1939 ? db->setJ1939SettingsValue(key, value) : db->setGeneralSettingsValue(key, value));
    };
    set(a.get(), open);
    set(b.get(), other);

    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    QTableWidget *table = settingsTable(&dialog, j1939);
    QTableWidget *otherTable = settingsTable(&dialog, !j1939);
    // Both expectations hang on the open project: the key has a row exactly when that project has
    // it, and it must not turn up on the page of the other settings group.
    const int row = rowOfKey(table, key);
    QCOMPARE(row >= 0, !open.isNull());
    QCOMPARE(rowOfKey(otherTable, key), -1);
    // Every key is listed, then one empty row, which stays visible.
    QCOMPARE(table->rowCount(), (j1939 ? a->getJ1939SettingsKeys() : a->getGeneralSettingsKeys()).size() + 1);
    QVERIFY(!table->item(table->rowCount() - 1, 0));
    const QList<int> visible = shown ? QList<int>{row, table->rowCount() - 1} : QList<int>{table->rowCount() - 1};
    QCOMPARE(visibleRows(table), visible);
    QCOMPARE(visibleRows(otherTable), QList<int>{otherTable->rowCount() - 1});
    QCOMPARE(dialog.differenceCount(), shown ? 1 : 0);
    if (row >= 0) {
        // The shown name is made from the key, with spaces for underscores and a capital first
        // letter. The key itself stays in the user data, where rowOfKey() finds it.
        QCOMPARE(table->item(row, 0)->text(), QStringLiteral("Use test key"));
        QCOMPARE(table->item(row, 1)->text(), open);
        QCOMPARE(table->item(row, 2)->text(), other.isNull() ? QString() : other);
        // The open project's value cell carries 1 for a row that differs and 0 for one that is
        // equal, besides the red text. A row hidden as equal therefore still has its complete
        // cells.
        QCOMPARE(table->item(row, 1)->data(Qt::UserRole).toInt(), shown ? 1 : 0);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(table->item(row, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            QCOMPARE(table->item(row, column)->foreground().style() != Qt::NoBrush, shown);
            if (shown)
                QCOMPARE(table->item(row, column)->foreground().color(), QColor(255, 0, 0));
        }
    }
    // Only the general settings page says that nothing differs.
    auto *status = dialog.findChild<QLabel *>(QStringLiteral("lblTempStatus"));
    // A J1939 difference alone leaves the label visible. In the row "J1939 0 / 00" the count is 1
    // while the label still says that nothing differs, because it speaks for the general settings.
    const bool generalDiffers = shown && !j1939;
    QCOMPARE(status->isHidden(), generalDiffers);
    if (!generalDiffers)
        QCOMPARE(status->text(), QStringLiteral("No differences found."));
}

void TestProjectDiffDialog::takeOverSetting()
{
    auto a = newProject();
    auto b = newProject();
    // Takes whichever key a new project lists first, so that a differing setting sits in row 0.
    // use_test_key adds a second one further down, and the take-over must tell the two apart.
    const QString first = a->getGeneralSettingsKeys().first();
    QVERIFY(b->setGeneralSettingsValue(first, QStringLiteral("5,6")));
    QVERIFY(a->setGeneralSettingsValue(QStringLiteral("use_test_key"), QStringLiteral("1")));
    QVERIFY(b->setGeneralSettingsValue(QStringLiteral("use_test_key"), QStringLiteral("2")));

    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, a.get(), b.get(), 0);
    // With all pages present the general settings are at position 3. In review mode two pages are
    // gone, which is why reviewTakeOverSetting() looks the page up by its widget.
    dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(3);
    QTableWidget *table = settingsTable(&dialog, false);
    QCOMPARE(rowOfKey(table, first), 0);
    const int second = rowOfKey(table, QStringLiteral("use_test_key"));
    QCOMPARE(visibleRows(table), (QList<int>{0, second, table->rowCount() - 1}));
    QCOMPARE(dialog.differenceCount(), 2);

    // Nothing can be typed into a cell.
    const QRect cell = table->visualItemRect(table->item(0, 2));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClicks(table->viewport(), QStringLiteral("typed"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("5,6"));
    // The take-over writes what the other project stores, whatever the cell shows.
    table->item(0, 2)->setText(QStringLiteral("shown only"));

    // No menu over the empty row or over a row that does not differ.
    requestMenu(table, table->visualRect(table->model()->index(table->rowCount() - 1, 0)).center());
    const int equal = rowOfKey(table, a->getGeneralSettingsKeys().at(1));
    // An equal row is hidden and could not be clicked. It is shown by force here, to prove that
    // the missing menu comes from the row being equal and not from its being out of reach.
    table->setRowHidden(equal, false);
    requestMenu(table, table->visualItemRect(table->item(equal, 1)).center());
    QCOMPARE(prompt.pending(), 0);

    // Edits that no comparison has seen yet show after the take-over.
    ObjectDataBase::INDEX_DATA_T motor;
    motor.name = QStringLiteral("Motor");
    QVERIFY(a->addIndex(0, 0x2000, motor));
    QVERIFY(a->addSubIndex(0, 0x2000, 0, plainEntry()));
    ObjectDataBase::PGN pgn;
    pgn.direction = 0x55;
    QVERIFY(a->addPGN(0, 0xFEF1, pgn));
    ObjectDataBase::CANID message;
    message.direction = 0x77;
    QVERIFY(a->addCANID(0, 0x300, message));

    // The first row, requested while the other row is current.
    table->setCurrentCell(second, 0);
    QStringList entries;
    prompt.menu([&entries](QMenu *menu) {
        entries = odfixture::menuEntries(menu);
        return odfixture::chooseEntry(QStringLiteral("Take setting from other project"))(menu);
    });
    requestMenu(table, table->visualItemRect(table->item(0, 1)).center());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(entries, QStringList{QStringLiteral("Take setting from other project")});
    QCOMPARE(a->getGeneralSettingsValue(first), QStringLiteral("5,6"));
    QCOMPARE(a->getGeneralSettingsValue(QStringLiteral("use_test_key")), QStringLiteral("1"));

    // All four comparisons ran again.
    QCOMPARE(rowOfKey(table, first), 0);
    QVERIFY(table->isRowHidden(0));
    QVERIFY(!table->isRowHidden(rowOfKey(table, QStringLiteral("use_test_key"))));
    QCOMPARE(tree(&dialog)->topLevelItem(0)->text(0), QStringLiteral("0x2000 - Motor - current"));
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treePGN"))->topLevelItem(0)->childCount(), 1);
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treeCANID"))->topLevelItem(1)->childCount(), 1);
    // The remaining setting, the object with its sub-index, the group, the message.
    QCOMPARE(dialog.differenceCount(), 1 + 2 + 1 + 1);
}

// The expected menu depends on the state of the item and on the mode. Outside review mode an equal
// item has no menu, in review mode without expert mode nothing has one, and expert mode adds the
// complete import for items that exist on both sides.
void TestProjectDiffDialog::treeMenus_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint16>("index"); // 0: empty space below the items
    QTest::addColumn<int>("sub");       // -1: the object
    QTest::addColumn<QStringList>("entries");

    const QString import = QStringLiteral("Import from other project");
    const QString complete = QStringLiteral("Import from other project (complete)");
    const QString remove = QStringLiteral("Delete from local project");
    const QStringList none;
    struct Row
    {
        const char *name;
        quint16 index;
        int sub;
        QStringList outside;
        QStringList expert;
    };
    // "Motor current" is an equal object whose name ends in the same word that marks an object
    // found in the open project alone. Its menu must be that of an equal object, so the state may
    // not be read from the end of the shown text.
    const Row rows[] = {
        {"equal object", 0x6001, -1, none, {complete}},
        {"equal sub-index", 0x6001, 0, none, {complete}},
        {"equal, named Motor current", 0x6002, -1, none, {complete}},
        {"different object", 0x6003, -1, {import}, {QStringLiteral("[%1]").arg(import), complete}},
        {"different sub-index", 0x6003, 1, {import}, {import, complete}},
        {"current or to be removed object", 0x6004, -1, {remove}, {remove}},
        {"current or to be removed sub-index", 0x6004, 0, {remove}, {remove}},
        {"other or to be added object", 0x6005, -1, {import}, {import}},
        {"other or to be added sub-index", 0x6005, 0, {import}, {import}},
        {"empty space", 0, -1, none, none},
    };
    // Each of the ten items is tested in the three modes, which makes 30 data rows. For mode 1 the
    // list is empty throughout and is therefore not part of the table above.
    for (const Row &row : rows) {
        QTest::addRow("outside review, %s", row.name) << 0 << row.index << row.sub << row.outside;
        QTest::addRow("review, %s", row.name) << 1 << row.index << row.sub << none;
        QTest::addRow("expert mode, %s", row.name) << 2 << row.index << row.sub << row.expert;
    }
}

// The menu of the item under the pointer, which becomes current first.
void TestProjectDiffDialog::treeMenus()
{
    QFETCH(int, mode);
    QFETCH(quint16, index);
    QFETCH(int, sub);
    QFETCH(QStringList, entries);

    auto open = newProject();
    auto other = newProject();
    buildMergeProjects(open.get(), other.get());
    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, open.get(), other.get(), mode);
    QTreeWidget *t = tree(&dialog);
    // Equal objects are listed too, in all three modes, so the positions used below are valid
    // whichever mode is under test.
    QCOMPARE(t->topLevelItemCount(), 5);

    QTreeWidgetItem *item = index ? treeItem(&dialog, index, sub) : nullptr;
    // For index 0 there is no item, and the click goes 5 pixels above the lower edge of the
    // viewport. The check below makes sure that the five expanded objects do not reach that far
    // down.
    QPoint pos(10, t->viewport()->height() - 5);
    // The last object's sub-index is made current, unless it is itself the target, when the first
    // object takes its place. The target is thus never current before the click, and the check at
    // the end means something.
    QTreeWidgetItem *current = t->topLevelItem(4)->child(0);
    if (item) {
        pos = t->visualItemRect(item).center();
        if (current == item)
            current = t->topLevelItem(0);
    } else {
        QVERIFY(!t->itemAt(pos));
    }
    t->setCurrentItem(current);
    QStringList shown;
    // A menu is scripted only where entries are expected. Otherwise the script stays empty, and
    // the list of shown entries must stay empty too.
    if (!entries.isEmpty())
        prompt.menu(recordEntries(shown));
    requestMenu(t, pos);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(shown, entries);
    // In review mode without expert mode the click is not required to move the current item, so
    // that mode is left out here.
    if (item && mode != 1)
        QCOMPARE(t->currentItem(), item);
    // Nothing was written.
    QCOMPARE(open->getIndices(0, 0x1000, 0xFFFF), (QList<quint16>{0x6001, 0x6002, 0x6003, 0x6004}));
}

// In review mode with expert mode "Import from other project" keeps the
// open project's name, default value, description and changed-by-user
// mark of a sub-index it replaces; "(complete)" takes the whole record.
void TestProjectDiffDialog::reviewImport()
{
    auto open = newProject();
    auto other = newProject();
    buildMergeProjects(open.get(), other.get());
    ObjectDataBase::SUBINDEX_DATA_T mine;
    ObjectDataBase::SUBINDEX_DATA_T theirs;
    // Both records are copied before the first import, since the import overwrites the open
    // project's record and the values to be kept could not be read afterwards.
    QVERIFY(open->getSubIndexData(0, 0x6003, 1, mine));
    QVERIFY(other->getSubIndexData(0, 0x6003, 1, theirs));

    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, open.get(), other.get(), 2);
    runTreeEntry(dialog, prompt, 0x6003, 1, QStringLiteral("Import from other project"));
    ObjectDataBase::SUBINDEX_DATA_T merged;
    QVERIFY(open->getSubIndexData(0, 0x6003, 1, merged));
    // Starts from the other project's whole record and puts back the four fields the open project
    // keeps. The check thereby covers all fields that operator== compares, not just those named
    // below.
    ObjectDataBase::SUBINDEX_DATA_T expected = theirs;
    expected.name = mine.name;
    expected.defaultvalue = mine.defaultvalue;
    expected.description = mine.description;
    expected.changedbyuser = mine.changedbyuser;
    QVERIFY(merged == expected);
    // Names a few fields on their own, so that a failure says which one is wrong: the limit 5, the
    // variable name and the access type come from the other project, the name and the mark from
    // the open one.
    QCOMPARE(merged.lowlimit, QStringLiteral("5"));
    QCOMPARE(merged.varname, QStringLiteral("theirs"));
    QCOMPARE(merged.accesstype, QStringLiteral("rw"));
    QCOMPARE(merged.name, QStringLiteral("Mine"));
    QVERIFY(merged.changedbyuser);

    // The tree is not rebuilt: the item is still "different".
    runTreeEntry(dialog, prompt, 0x6003, 1, QStringLiteral("Import from other project (complete)"));
    ObjectDataBase::SUBINDEX_DATA_T whole;
    QVERIFY(open->getSubIndexData(0, 0x6003, 1, whole));
    QVERIFY(whole == theirs);

    // A sub-index to be added has nothing of the open project to keep.
    runTreeEntry(dialog, prompt, 0x6005, 0, QStringLiteral("Import from other project"));
    ObjectDataBase::SUBINDEX_DATA_T added;
    ObjectDataBase::SUBINDEX_DATA_T source;
    QVERIFY(open->getSubIndexData(0, 0x6005, 0, added));
    QVERIFY(other->getSubIndexData(0, 0x6005, 0, source));
    QVERIFY(added == source);
    QCOMPARE(added.lowlimit, QStringLiteral("3"));
}

// Outside review mode a variable taken over that another holder of the
// device has is renamed and a box says old and new name; sub-indices of one
// object that share a name in the other project keep sharing it. The saved
// project holds no shared variable that the check does not name.
void TestProjectDiffDialog::takeOverNamesAgainstTheDevice()
{
    QTemporaryDir tmp;
    // Makes a writable entry that owns a variable. Display name and variable name are given
    // separately, because the renaming below has to keep the one and change the other.
    const auto variable = [](const QString &name, const QString &varname) {
        ObjectDataBase::SUBINDEX_DATA_T sub = DiffProjects::entry(name, 6, QStringLiteral("0"));
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = varname;
        return sub;
    };
    const ObjectDataBase::SUBINDEX_DATA_T count = DiffProjects::entry(QStringLiteral("Count"), 5, QStringLiteral("1"));
    auto open = newProject();
    auto other = newProject();
    QVERIFY(open->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    // Both projects have 0x2F10 with the variable 'level' at sub-index 1, and the open one also
    // has 'tank' at 0x2F12. These are the names already held when the other project's objects come
    // in.
    for (ObjectDataBase *db : {open.get(), other.get()})
        DiffProjects::addObject(db, 0, 0x2F10, QStringLiteral("Levels"), 8,
                                {count, variable(QStringLiteral("Tank"), QStringLiteral("level"))});
    DiffProjects::addObject(open.get(), 0, 0x2F12, QStringLiteral("Tank"), 7,
                            {variable(QStringLiteral("Tank"), QStringLiteral("tank"))});
    ObjectDataBase::SUBINDEX_DATA_T second = variable(QStringLiteral("Second tank"), QStringLiteral("tank"));
    // Three cases wait in the other project: 0x2F10 sub-index 2 brings 'tank', which 0x2F12 holds;
    // 0x2F11 brings 'level', which 0x2F10 holds; and 0x2F13 uses 'pair' twice within itself, a
    // name nobody else has.
    QVERIFY(other->addSubIndex(0, 0x2F10, 2, second));
    DiffProjects::addObject(other.get(), 0, 0x2F11, QStringLiteral("Fill level"), 7,
                            {variable(QStringLiteral("Fill level"), QStringLiteral("level"))});
    DiffProjects::addObject(other.get(), 0, 0x2F13, QStringLiteral("Pair"), 9,
                            {count, variable(QStringLiteral("First"), QStringLiteral("pair")),
                             variable(QStringLiteral("Second"), QStringLiteral("pair"))});

    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, open.get(), other.get(), 0);
    const auto renamedBox = [](const QString &note) {
        return ScriptedPrompt::box(QMessageBox::Information, QStringLiteral("Variables taken over were given new names:"),
                                   note, QMessageBox::Ok);
    };
    // Reads from the open project each time it is called, so the checks see what the import has
    // stored and not a copy from before.
    const auto varname = [&open](quint16 index, quint8 sub) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        open->getSubIndexData(0, index, sub, record);
        return record.varname;
    };

    // The box is queued from inside runTreeEntry(), after the menu choice, because it comes up
    // while the chosen import is running. 'level' stays with 0x2F10, and the newcomer gets
    // 'fill_level', matching its name "Fill level".
    runTreeEntry(dialog, prompt, 0x2F11, -1, QStringLiteral("Import from other project"), [&] {
        prompt.message(renamedBox(QStringLiteral("Line 0, object 0x2f11-0x00: the variable 'level' is held by another "
                                                 "holder of the device; it is now 'fill_level'.")),
                       QMessageBox::Ok);
    });
    QCOMPARE(varname(0x2F11, 0), QStringLiteral("fill_level"));
    QCOMPARE(varname(0x2F10, 1), QStringLiteral("level"));

    // Here a single sub-index is imported into an object that already exists. The new name follows
    // the object "Levels" and counts from zero after the count entry: sub-index 2 becomes
    // 'levels[1]'. The variables already in the project keep their names.
    runTreeEntry(dialog, prompt, 0x2F10, 2, QStringLiteral("Import from other project"), [&] {
        prompt.message(renamedBox(QStringLiteral("Line 0, object 0x2f10-0x02: the variable 'tank' is held by another "
                                                 "holder of the device; it is now 'levels[1]'.")),
                       QMessageBox::Ok);
    });
    QCOMPARE(varname(0x2F10, 2), QStringLiteral("levels[1]"));
    QCOMPARE(varname(0x2F10, 1), QStringLiteral("level"));
    QCOMPARE(varname(0x2F12, 0), QStringLiteral("tank"));

    // Nothing renamed, nothing said.
    runTreeEntry(dialog, prompt, 0x2F13, -1, QStringLiteral("Import from other project"));
    QCOMPARE(varname(0x2F13, 1), QStringLiteral("pair"));
    QCOMPARE(varname(0x2F13, 2), QStringLiteral("pair"));

    const QString saved = tmp.filePath(QStringLiteral("merged.qvxp"));
    // Saves the merged project and looks at the file itself. 'pair' must be the one variable with
    // two holders, and the check must warn about exactly that one, so no sharing slips in through
    // an import unnoticed.
    QVERIFY(open->saveDataBase(saved));
    QCOMPARE(SharedVariables::inFile(saved), QStringList{"pair"});
    QCOMPARE(SharedVariables::warned(saved), QStringList{"pair"});
}

// taken is the value the open project has at the end: still "1" where no menu is offered, "2"
// after the take-over in expert mode.
void TestProjectDiffDialog::reviewTakeOverSetting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("taken");
    QTest::newRow("review mode") << 1 << QStringList{} << "1";
    QTest::newRow("review mode with expert mode")
        << 2 << QStringList{QStringLiteral("Take setting from other project")} << "2";
}

// In review mode a differing setting is offered for take-over only in
// expert mode.
void TestProjectDiffDialog::reviewTakeOverSetting()
{
    QFETCH(int, mode);
    QFETCH(QStringList, entries);
    QFETCH(QString, taken);

    auto open = newProject();
    auto built = newProject();
    QVERIFY(open->setGeneralSettingsValue(QStringLiteral("use_test_key"), QStringLiteral("1")));
    QVERIFY(built->setGeneralSettingsValue(QStringLiteral("use_test_key"), QStringLiteral("2")));
    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, open.get(), built.get(), mode);
    // setUpReview() compares the CANopen objects alone. The settings page needs its own run, or
    // the table would have no row for the key.
    dialog.checkForGeneralSettingsDifferences();
    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // Looks for the page by its widget, because hiding the J1939 and CAN raw pages moves the
    // general settings to another position.
    tabs->setCurrentIndex(tabs->indexOf(dialog.findChild<QWidget *>(QStringLiteral("tab_2"))));
    QTableWidget *table = settingsTable(&dialog, false);
    const int row = rowOfKey(table, QStringLiteral("use_test_key"));
    QVERIFY(row >= 0);
    // The differing row is visible in both modes, so a missing menu in plain review mode is due to
    // the mode and not to a hidden row.
    QVERIFY(!table->isRowHidden(row));

    QStringList shown;
    if (!entries.isEmpty()) {
        prompt.menu([&shown](QMenu *menu) {
            shown = odfixture::menuEntries(menu);
            return odfixture::chooseEntry(QStringLiteral("Take setting from other project"))(menu);
        });
    }
    requestMenu(table, table->visualItemRect(table->item(row, 1)).center());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(shown, entries);
    QCOMPARE(open->getGeneralSettingsValue(QStringLiteral("use_test_key")), taken);
}

// Imports and deletes while the project is write-protected change nothing
// and say nothing.
void TestProjectDiffDialog::refusedWrites()
{
    auto open = newProject();
    auto other = newProject();
    buildMergeProjects(open.get(), other.get());
    ScriptedPrompt prompt;
    ProjectDiffDialog dialog;
    setUpMode(dialog, open.get(), other.get(), 0);
    // Keeps a copy from before the lock to compare with at the end, since a partly executed import
    // would show in the fields of this record.
    ObjectDataBase::SUBINDEX_DATA_T before;
    QVERIFY(open->getSubIndexData(0, 0x6003, 1, before));
    open->setLockWriteAccess(true);
    // One attempt for each kind of write: replacing a sub-index, adding an object and deleting
    // one. The menu still offers all three. No box is scripted after the menu choice, in keeping
    // with the refusal being silent.
    runTreeEntry(dialog, prompt, 0x6003, 1, QStringLiteral("Import from other project"));
    runTreeEntry(dialog, prompt, 0x6005, -1, QStringLiteral("Import from other project"));
    runTreeEntry(dialog, prompt, 0x6004, -1, QStringLiteral("Delete from local project"));
    open->setLockWriteAccess(false);
    ObjectDataBase::SUBINDEX_DATA_T after;
    QVERIFY(open->getSubIndexData(0, 0x6003, 1, after));
    QVERIFY(after == before);
    // The list of objects shows the other two attempts to have failed: 0x6005 was not added and
    // 0x6004 was not deleted.
    QCOMPARE(open->getIndices(0, 0x1000, 0xFFFF), (QList<quint16>{0x6001, 0x6002, 0x6003, 0x6004}));
}

// Supplies main() with the application object that widgets need before the first dialog is made.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestProjectDiffDialog)
#include "tst_projectdiffdialog.moc"
