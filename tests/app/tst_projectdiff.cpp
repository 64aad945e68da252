// The project comparison in the window: Project Diff with its file choice,
// tree, property views, Refresh and line selector through the real widgets;
// the pages each edition shows; and the unsaved-changes questions, which
// count the comparison's differences and offer "Show Details".

#include "appfixture.h"
#include "../gui/objectdictionary/odmenus.h"
#include "../gui/projecttools/diffprojects.h"
#include "projectdiffdialog.h"
#include "projectdiffitem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTreeWidgetItemIterator>
#include <QContextMenuEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

using Edit = std::function<void(Desktop &, const QString &path)>;
Q_DECLARE_METATYPE(Edit)

namespace {

const quint8 kTransmit = 0x55;

Prompt::Message newQuestion(int count, bool details)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.").arg(count),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                               details ? QStringList{QStringLiteral("Show Details")} : QStringList());
}

ProjectDiffDialog *diffDialog(const Desktop &desktop)
{
    return desktop.window()->findChild<ProjectDiffDialog *>();
}

template <typename T>
T *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

QStringList tabTitles(QWidget *dialog)
{
    auto *tabs = part<QTabWidget>(dialog, "tabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

QTreeWidgetItem *objectItem(QTreeWidget *tree, quint16 index)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (ProjectDiff::itemIndex(tree->topLevelItem(i)) == index)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (item->parent())
        tree->expandItem(item->parent());
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

QList<int> redRows(QTableWidget *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *name = table->item(row, 0);
        if (name && name->foreground().style() != Qt::NoBrush && name->foreground().color() == QColor(255, 0, 0))
            rows << row;
    }
    return rows;
}

// Sub-index 1 of 0x2000 in A gets another default value.
void editMotorSpeed(ObjectDataBase *db)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, sub));
    sub.defaultvalue = QStringLiteral("1500");
    QVERIFY(db->addSubIndex(0, 0x2000, 1, sub));
}

void requestMenu(QAbstractScrollArea *view, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

QStringList tableTexts(QTableWidget *table, int rows)
{
    QStringList texts;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 3; ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    }
    return texts;
}

QStringList visibleKeys(QTableWidget *table)
{
    QStringList keys;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row) && table->item(row, 0))
            keys << table->item(row, 0)->data(Qt::UserRole).toString();
    }
    return keys;
}

// Chooses the entry over the item (another item being current); with a
// screenshot name the dialog is pictured with the menu open at the item.
void runEntry(ScriptedPrompt &prompt, QWidget *dialog, QTreeWidget *tree, QTreeWidgetItem *item,
              const QString &entry, const QString &screenshot = QString())
{
    QVERIFY(item);
    tree->setCurrentItem(tree->topLevelItem(0) == item ? tree->topLevelItem(1) : tree->topLevelItem(0));
    const QPoint pos = tree->visualItemRect(item).center();
    prompt.menu([=](QMenu *menu) {
        if (!screenshot.isEmpty() && !qEnvironmentVariableIsEmpty("ZVX_SCREENSHOT_DIR")) {
            menu->popup(tree->viewport()->mapToGlobal(pos));
            QPixmap picture = dialog->grab();
            QPainter painter(&picture);
            painter.drawPixmap(dialog->mapFromGlobal(tree->viewport()->mapToGlobal(pos)), menu->grab());
            painter.end();
            menu->hide();
            picture.save(QDir(qEnvironmentVariable("ZVX_SCREENSHOT_DIR")).filePath(screenshot + QStringLiteral(".png")));
        }
        return odfixture::chooseEntry(entry)(menu);
    });
    requestMenu(tree, pos);
    QCOMPARE(prompt.pending(), 0);
}

} // namespace

class TestProjectDiff : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void projectDiffFlow();
    void signalPagesFlow();
    void mergeFlow();
    void questionCountsGeneralSetting();
    void editionPages_data();
    void editionPages();
    void questionShowsDetails();
    void questionCountsOne_data();
    void questionCountsOne();
    void quitOffersDetails_data();
    void quitOffersDetails();
    void neverSavedCountsOne();
    void detailsListWhatIsCounted_data();
    void detailsListWhatIsCounted();

private:
    // A and B saved in mDir; the window opened A.
    void startWithA(Desktop &desktop);
    static void saveThroughWindow(const QString &path);
    QTemporaryDir mDir;
    QString mPathA;
    QString mPathB;
};

void TestProjectDiff::init()
{
    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    mPathA = mDir.filePath(QStringLiteral("A.qvxp"));
    mPathB = mDir.filePath(QStringLiteral("B.qvxp"));
    QFile::remove(mPathA);
    QFile::remove(mPathB);
    DiffProjects::save(mPathA, true);
    DiffProjects::save(mPathB, false);
    // Saved once by the window, the projects hold what its open adds (the
    // new init structure), so the comparisons below see only the
    // fixtures' own differences.
    for (const QString &path : {mPathA, mPathB})
        saveThroughWindow(path);
}

void TestProjectDiff::saveThroughWindow(const QString &path)
{
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), path);
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
}

void TestProjectDiff::startWithA(Desktop &desktop)
{
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), mPathA);
    QVERIFY(!desktop.modified());
}

void TestProjectDiff::projectDiffFlow()
{
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);

    desktop.action("action_Project_Diff")->trigger();
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(tabTitles(dialog).size(), 5);
    auto *tree = part<QTreeWidget>(dialog, "treeWidget");
    auto *table = part<QTableWidget>(dialog, "tableWidget");

    prompt.file(QStringLiteral("Select project file"), mPathB);
    QTest::mouseClick(part<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), mPathB);
    QCOMPARE(DiffProjects::treeTexts(tree), DiffProjects::expectedTree());
    QCOMPARE(dialog->differenceCount(), DiffProjects::ExpectedDifferences);
    const QPair<quint16, QColor> colours[] = {{0x1000, QColor(0, 0, 0)},
                                             {0x1018, QColor(255, 0, 0)},
                                             {0x2000, QColor(0, 0, 255)},
                                             {0x2100, QColor(205, 205, 0)}};
    for (const auto &colour : colours) {
        QTreeWidgetItem *object = objectItem(tree, colour.first);
        QCOMPARE(object->foreground(0).color(), colour.second);
        for (int c = 0; c < object->childCount(); ++c) {
            if (colour.first != 0x1018 || c > 0)
                QCOMPARE(object->child(c)->foreground(0).color(), colour.second);
        }
    }
    // Only the sub-index that the user changed (in B) is on light red.
    QTreeWidgetItem *identity = objectItem(tree, 0x1018);
    for (int c = 0; c < identity->childCount(); ++c) {
        const QBrush background = identity->child(c)->background(0);
        if (c == 2)
            QCOMPARE(background.color(), QColor(255, 187, 187));
        else
            QCOMPARE(background.style(), Qt::NoBrush);
    }

    // Sub-index views: only what differs is marked; nothing can be edited.
    clickItem(tree, identity->child(1));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Vendor-ID"));
    QCOMPARE(redRows(table), QList<int>{1});
    clickItem(tree, identity->child(3));
    QCOMPARE(table->item(5, 1)->text(), QStringLiteral("0x10"));
    QCOMPARE(table->item(5, 2)->text(), QStringLiteral("16"));
    QCOMPARE(redRows(table), QList<int>{5});
    saveScreenshot(dialog, QStringLiteral("projectdiff_tree_subindex"));
    for (int row = 0; row < 19; ++row) {
        for (int column = 0; column < 3; ++column)
            QCOMPARE(table->item(row, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    // Object view of the RECORD: no data type on either side; the device
    // class only with the internal properties.
    clickItem(tree, identity);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Name"));
    QCOMPARE(table->item(1, 1)->text(), QString());
    QCOMPARE(table->item(1, 2)->text(), QString());
    QVERIFY(table->isRowHidden(4));
    QTest::mouseClick(part<QCheckBox>(dialog, "cbInternal"), Qt::LeftButton);
    QVERIFY(table->isRowHidden(4));
    clickItem(tree, identity);
    QVERIFY(!table->isRowHidden(4));
    QCOMPARE(table->item(4, 0)->text(), QStringLiteral("Device Class"));

    // Line 40 of the open project can be compared.
    auto *lines = part<QComboBox>(dialog, "comboBox");
    QVERIFY(lines->isVisible());
    QCOMPARE(lines->itemText(1), QStringLiteral("Line 40"));
    lines->setCurrentIndex(1);
    QCOMPARE(DiffProjects::treeTexts(tree).first(), QStringLiteral("0x2200 - Valve - current"));

    // Closed and asked for again: the same dialog with its path and line.
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    desktop.action("action_Project_Diff")->trigger();
    QCOMPARE(diffDialog(desktop), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), mPathB);
    QCOMPARE(lines->currentText(), QStringLiteral("Line 40"));
    QCOMPARE(dialog->currentLine(), quint8(40));
    lines->setCurrentIndex(0);
    QCOMPARE(DiffProjects::treeTexts(tree), DiffProjects::expectedTree());

    // B is gone: Refresh says so and keeps the trees.
    QVERIFY(QFile::remove(mPathB));
    Prompt::Message failure = ScriptedPrompt::box(QMessageBox::Critical, QStringLiteral("Cannot open project file."),
                                                  QString(), QMessageBox::Ok);
    failure.title = QStringLiteral("CAN Corvane");
    prompt.message(failure, QMessageBox::Ok);
    QTest::mouseClick(part<QPushButton>(dialog, "btnCompare"), Qt::LeftButton);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(DiffProjects::treeTexts(tree), DiffProjects::expectedTree());

    // B in its text form, with the ending in capitals.
    ObjectDataBase textSource;
    DiffProjects::build(&textSource, false);
    const QString textPath = mDir.filePath(QStringLiteral("B.QVXT"));
    QVERIFY(textSource.toText(textPath));
    prompt.file(QStringLiteral("Select project file"), textPath);
    QTest::mouseClick(part<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(DiffProjects::treeTexts(tree), DiffProjects::expectedTree());
    QFile::remove(textPath);
}

// The J1939, raw CAN and settings pages of A against B.
void TestProjectDiff::signalPagesFlow()
{
    DiffProjects::save(mPathA, true, true);
    DiffProjects::save(mPathB, false, true);
    for (const QString &path : {mPathA, mPathB})
        saveThroughWindow(path);
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    desktop.action("action_Project_Diff")->trigger();
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    prompt.file(QStringLiteral("Select project file"), mPathB);
    QTest::mouseClick(part<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(dialog->differenceCount(), DiffProjects::ExpectedDifferences + DiffProjects::ExpectedPGNDifferences
                                            + DiffProjects::ExpectedCANIDDifferences
                                            + DiffProjects::ExpectedSettingsDifferences);
    auto *tabs = part<QTabWidget>(dialog, "tabWidget");

    // Parameter groups.
    tabs->setCurrentWidget(part<QWidget>(dialog, "j1939PGNtab"));
    auto *pgns = part<QTreeWidget>(dialog, "treePGN");
    auto *pgnTable = part<QTableWidget>(dialog, "tblPGN");
    QCOMPARE(DiffProjects::treeTexts(pgns), DiffProjects::expectedPGNTree());
    QCOMPARE(findItem(pgns, QStringLiteral("0xfef1 - 65265 CCVS - other"))->foreground(0).color(), QColor(205, 205, 0));
    QCOMPARE(findItem(pgns, QStringLiteral("0x1f014 - 126996 Product information - current"))->foreground(0).color(),
             QColor(0, 0, 255));
    QCOMPARE(findItem(pgns, QStringLiteral("0x00ea - 234 Request"))->foreground(0).color(), QColor(0, 0, 0));
    QTreeWidgetItem *eec1 = findItem(pgns, QStringLiteral("0xf004 - 61444 EEC1 - different"));
    QCOMPARE(eec1->foreground(0).color(), QColor(255, 0, 0));

    clickItem(pgns, findItem(pgns, QStringLiteral("0xfeee - 65262 ET1 - different")));
    QCOMPARE(pgnTable->item(0, 1)->text(), QStringLiteral("ET1"));
    QCOMPARE(redRows(pgnTable), QList<int>());
    clickItem(pgns, findItem(pgns, QStringLiteral("899 - Torque mode - different")));
    QCOMPARE(pgnTable->item(0, 1)->text(), QStringLiteral("Torque mode"));
    QCOMPARE(redRows(pgnTable), QList<int>());
    clickItem(pgns, findItem(pgns, QStringLiteral("513 - Actual torque - different")));
    QCOMPARE(pgnTable->item(1, 0)->text(), QStringLiteral("Data Type"));
    QCOMPARE(redRows(pgnTable), QList<int>{1});
    clickItem(pgns, eec1);
    QCOMPARE(tableTexts(pgnTable, 5),
             (QStringList{"Name", "EEC1", "EEC1", "Prority", "0", "0", "Cycle Time", "50", "100", "Inhibit Time", "0",
                          "0", "Description", "", ""}));
    QCOMPARE(redRows(pgnTable), QList<int>{2});
    for (int column = 0; column < 3; ++column)
        QCOMPARE(pgnTable->item(2, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A group only the open project has: its column only.
    saveScreenshot(dialog, QStringLiteral("projectdiff_j1939_page"));
    const QStringList shown = tableTexts(pgnTable, 5);
    clickItem(pgns, pgns->topLevelItem(0));
    QCOMPARE(tableTexts(pgnTable, 5), shown);
    clickItem(pgns, findItem(pgns, QStringLiteral("0x1f014 - 126996 Product information - current")));
    QCOMPARE(pgnTable->item(0, 1)->text(), QStringLiteral("Product information"));
    QVERIFY(!pgnTable->item(0, 2));
    // The same number in the other direction is another group.
    clickItem(pgns, findItem(pgns, QStringLiteral("0xf004 - 61444 EEC1 in")));
    QCOMPARE(pgnTable->item(0, 2)->text(), QStringLiteral("EEC1 in"));
    QCOMPARE(redRows(pgnTable), QList<int>());

    // Raw CAN identifiers.
    tabs->setCurrentWidget(part<QWidget>(dialog, "rawCANtab"));
    auto *ids = part<QTreeWidget>(dialog, "treeCANID");
    auto *idTable = part<QTableWidget>(dialog, "tblCANID");
    QCOMPARE(DiffProjects::treeTexts(ids), DiffProjects::expectedCANIDTree());
    QTreeWidgetItem *extended = findItem(ids, QStringLiteral("0x20000123 - 536871203 Extended - different"));
    clickItem(ids, extended);
    QCOMPARE(tableTexts(idTable, 5), (QStringList{"Name", "Extended", "Extended", "Cycle Time", "10", "20",
                                                  "Inhibit Time", "0", "0", "Description", "", "", "<none>",
                                                  "<none>", "<none>"}));
    QCOMPARE(redRows(idTable), QList<int>{1});
    clickItem(ids, extended->child(0));
    QCOMPARE(idTable->item(4, 0)->text(), QStringLiteral("Description"));
    QCOMPARE(idTable->item(0, 1)->text(), QStringLiteral("Level"));
    QCOMPARE(redRows(idTable), QList<int>());
    saveScreenshot(dialog, QStringLiteral("projectdiff_canid_page"));

    // Settings: the differing keys only.
    tabs->setCurrentWidget(part<QWidget>(dialog, "tab_2"));
    QCOMPARE(visibleKeys(part<QTableWidget>(dialog, "tblGeneralSettings")),
             (QStringList{QStringLiteral("use_test_digits"), QStringLiteral("use_test_lines")}));
    QVERIFY(part<QLabel>(dialog, "lblTempStatus")->isHidden());
    saveScreenshot(dialog, QStringLiteral("projectdiff_general_settings"));
    QCOMPARE(visibleKeys(part<QTableWidget>(dialog, "tblJ1939Settings")),
             QStringList{QStringLiteral("j1939_test_name")});
    dialog->close();
}

// Imports and deletes through the CANopen tree's menu, each requested over
// an item that is not the current one.
void TestProjectDiff::mergeFlow()
{
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    ObjectDataBase *db = desktop.db();
    // A PDO link of the sub-index that is deleted below.
    QVERIFY(db->addConnection(0, 0x2000, 1, 40, 0x2200, 0, 0));
    QVERIFY(db->isProducerConnected(0, 0x2000, 1));
    desktop.action("action_Project_Diff")->trigger();
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    prompt.file(QStringLiteral("Select project file"), mPathB);
    QTest::mouseClick(part<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
    auto *tree = part<QTreeWidget>(dialog, "treeWidget");
    tree->expandAll();
    ObjectDataBase *other = desktop.session.comparisonDatabase();
    auto record = [](ObjectDataBase *from, quint16 index, quint8 sub) {
        ObjectDataBase::SUBINDEX_DATA_T r;
        from->getSubIndexData(0, index, sub, r);
        return r;
    };

    runEntry(prompt, dialog, tree, objectItem(tree, 0x1018)->child(1), QStringLiteral("Import from other project"),
             QStringLiteral("projectdiff_merge_menu"));
    QVERIFY(record(db, 0x1018, 1) == record(other, 0x1018, 1));
    // Nothing is rebuilt until Refresh.
    QCOMPARE(objectItem(tree, 0x1018)->child(1)->text(0), QStringLiteral("1 - Vendor-ID - different"));

    // A second import writes the same record again.
    int writes = 0;
    connect(db, &ObjectDataBase::updateNotify, this, [&writes](ObjectDataBase::ChangeSet change) {
        if (change.index == 0x1018 && change.subIndex == 2 && change.kind == ObjectDataBase::ChangeSet::SubIndexChanged)
            ++writes;
    });
    runEntry(prompt, dialog, tree, objectItem(tree, 0x1018)->child(2), QStringLiteral("Import from other project"));
    runEntry(prompt, dialog, tree, objectItem(tree, 0x1018)->child(2), QStringLiteral("Import from other project"));
    QCOMPARE(writes, 2);
    QVERIFY(record(db, 0x1018, 2) == record(other, 0x1018, 2));

    // An object only B has comes over with its sub-indices.
    runEntry(prompt, dialog, tree, objectItem(tree, 0x2100), QStringLiteral("Import from other project"));
    QVERIFY(db->existIndex(0, 0x2100));
    QVERIFY(record(db, 0x2100, 0) == record(other, 0x2100, 0));

    // Deleting a sub-index takes its PDO links with it.
    runEntry(prompt, dialog, tree, objectItem(tree, 0x2000)->child(1), QStringLiteral("Delete from local project"));
    QVERIFY(!db->existSubIndex(0, 0x2000, 1));
    QVERIFY(!db->isProducerConnected(0, 0x2000, 1));
    QVERIFY(db->existSubIndex(0, 0x2000, 0));

    QTest::mouseClick(part<QPushButton>(dialog, "btnCompare"), Qt::LeftButton);
    tree->expandAll();
    QTreeWidgetItem *vendor = objectItem(tree, 0x1018)->child(1);
    QCOMPARE(vendor->text(0), QStringLiteral("1 - Vendor-ID"));
    QCOMPARE(vendor->foreground(0).color(), QColor(0, 0, 0));
    QCOMPARE(objectItem(tree, 0x2100)->text(0), QStringLiteral("0x2100 - Gear ratio"));
    QCOMPARE(DiffProjects::treeTexts(tree).filter(QStringLiteral("Speed")), QStringList());

    // B is read again without sub-index 3 of 0x1018: its import changes nothing.
    ObjectDataBase reduced;
    DiffProjects::build(&reduced, false);
    QVERIFY(reduced.delSubIndex(0, 0x1018, 3, false));
    const QString reducedPath = mDir.filePath(QStringLiteral("B2.qvxp"));
    QVERIFY(reduced.saveDataBase(reducedPath));
    QVERIFY(other->openDataBase(reducedPath, true));
    const ObjectDataBase::SUBINDEX_DATA_T revision = record(db, 0x1018, 3);
    runEntry(prompt, dialog, tree, objectItem(tree, 0x1018)->child(3), QStringLiteral("Import from other project"));
    QVERIFY(db->existSubIndex(0, 0x1018, 3));
    QVERIFY(record(db, 0x1018, 3) == revision);
    QCOMPARE(record(db, 0x1018, 3).lowlimit, QStringLiteral("0x10"));
    QFile::remove(reducedPath);
    dialog->close();
}

// A changed general setting is one of the differences the question names.
void TestProjectDiff::questionCountsGeneralSetting()
{
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    QVERIFY(desktop.db()->setGeneralSettingsValue(QStringLiteral("use_test_key"), QStringLiteral("5")));
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(newQuestion(1, true), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), mPathA);
}

void TestProjectDiff::editionPages_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("tabs");
    const QString objects = QStringLiteral("CANopen Objects");
    const QString pgns = QStringLiteral("J1939 PGNs");
    const QString raw = QStringLiteral("raw CAN-IDs");
    const QString general = QStringLiteral("General Settings");
    const QString j1939 = QStringLiteral("J1939 Settings");
    QTest::newRow("CANopen Corvane") << "CANopen Corvane" << QStringList{objects, general};
    QTest::newRow("J1939 Corvane") << "J1939 Corvane" << QStringList{pgns, general, j1939};
    QTest::newRow("CAN Corvane") << "CAN Corvane" << QStringList{objects, pgns, raw, general, j1939};
    QTest::newRow("EnergyBus Brelvant") << "EnergyBus Brelvant" << QStringList{objects, pgns, raw, general, j1939};
}

void TestProjectDiff::editionPages()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, tabs);
    useEdition(edition);
    Desktop desktop;
    desktop.action("action_Project_Diff")->trigger();
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(dialog);
    QCOMPARE(tabTitles(dialog), tabs);
    // The edition's pages are removed once; removing them again changes nothing.
    if (edition == QLatin1String("J1939 Corvane")) {
        dialog->hideCANRAW();
        dialog->hideCANopen();
    } else if (edition == QLatin1String("CANopen Corvane")) {
        dialog->hideCANRAW();
        dialog->hideJ1939();
    }
    desktop.action("action_Project_Diff")->trigger();
    QCOMPARE(diffDialog(desktop), dialog);
    QCOMPARE(tabTitles(dialog), tabs);
    dialog->close();
}

// An edit of a sub-index of 0x2000: the object and the sub-index differ
// from the saved file. "Show Details" shows them and cancels New.
void TestProjectDiff::questionShowsDetails()
{
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    editMotorSpeed(desktop.db());
    Desktop::settle();
    QVERIFY(desktop.modified());

    prompt.message(newQuestion(2, true), Prompt::ActionButton, QStringLiteral("projectdiff_question_show_details"));
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), mPathA);
    QVERIFY(desktop.modified());
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), mPathA);
    const QStringList texts = DiffProjects::treeTexts(part<QTreeWidget>(dialog, "treeWidget"));
    QVERIFY(texts.contains(QStringLiteral("0x2000 - Motor - different")));
    QVERIFY(texts.contains(QStringLiteral("  1 - Speed - different")));
    QCOMPARE(dialog->differenceCount(), 2);

    // Cancel keeps the project as well.
    prompt.message(newQuestion(2, true), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), mPathA);
}

void TestProjectDiff::questionCountsOne_data()
{
    QTest::addColumn<Edit>("edit");
    // Whether the comparison lists the edit (it compares every line).
    QTest::addColumn<bool>("details");
    QTest::newRow("description item") << Edit([](Desktop &desktop, const QString &) {
        desktop.db()->setDescriptionSettingsLine(0);
        QVERIFY(desktop.db()->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Other")));
    }) << false;
    QTest::newRow("PGN on line 1") << Edit([](Desktop &desktop, const QString &) {
        ObjectDataBase *db = desktop.db();
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Engine");
        pgn.direction = kTransmit;
        QVERIFY(db->addPGN(1, 0xFEF1, pgn));
        desktop.window()->updateLinesComboBox();
        desktop.action("actionSave_Project")->trigger();
        Desktop::settle();
        desktop.choose(1);
        Desktop::settle();
        // Shown, the new line is saved again: the visit wrote nothing.
        desktop.action("actionSave_Project")->trigger();
        Desktop::settle();
        QVERIFY(!desktop.modified());
        // Back on line 0, line 1 is edited.
        desktop.choose(0);
        Desktop::settle();
        pgn.cycletime_ms = 250;
        QVERIFY(db->addPGN(1, 0xFEF1, pgn));
    }) << true;
    QTest::newRow("saved file deleted") << Edit([](Desktop &desktop, const QString &path) {
        editMotorSpeed(desktop.db());
        QVERIFY(QFile::remove(path));
    }) << false;
}

// A marked project whose differences the comparison does not list, or
// that has nothing to compare with, is asked about with 1 and no details;
// a single difference on a line the window does not show is named with
// its details.
void TestProjectDiff::questionCountsOne()
{
    QFETCH(Edit, edit);
    QFETCH(bool, details);
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    edit(desktop, mPathA);
    if (QTest::currentTestFailed())
        return;
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(newQuestion(1, details), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), mPathA);
    // The details show the line that differs, not the line shown.
    if (details) {
        QCOMPARE(desktop.shownLine(), 0);
        auto *diff = desktop.window()->findChild<ProjectDiffDialog *>();
        QVERIFY(diff);
        QCOMPARE(int(diff->currentLine()), 1);
    }
}

void TestProjectDiff::quitOffersDetails_data()
{
    QTest::addColumn<bool>("objectEdit");
    QTest::newRow("object edit") << true;
    QTest::newRow("description edit") << false;
}

void TestProjectDiff::quitOffersDetails()
{
    QFETCH(bool, objectEdit);
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    // Unmarked: nothing to ask.
    QCOMPARE(desktop.window()->checkForModification(), 2);
    QCOMPARE(prompt.pending(), 0);

    if (objectEdit) {
        editMotorSpeed(desktop.db());
    } else {
        desktop.db()->setDescriptionSettingsLine(0);
        QVERIFY(desktop.db()->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Other")));
    }
    Desktop::settle();
    // Quit asks as New does.
    prompt.message(newQuestion(objectEdit ? 2 : 1, objectEdit), objectEdit ? Prompt::ActionButton : int(QMessageBox::Cancel));
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!userSettings().contains("Geometry/size"));
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QCOMPARE(dialog && dialog->isVisible(), objectEdit);
}

// A project that was never saved has nothing to compare with: once edited
// it counts as one change.
void TestProjectDiff::neverSavedCountsOne()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(desktop.db()->addSubIndex(0, 0x2000, 0, DiffProjects::entry(QStringLiteral("Speed"), 6, QStringLiteral("1"))));
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(newQuestion(1, false), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!diffDialog(desktop));
}

void TestProjectDiff::detailsListWhatIsCounted_data()
{
    // The edition, what is edited (a CANopen sub-index on line 0, the raw
    // CAN identifier 0x181 with a new data element on line 2, or both), the
    // question's count, and what the details show first: its line, page and
    // one of its rows.
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("canopen");
    QTest::addColumn<bool>("rawCan");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    const QString objects = QStringLiteral("CANopen Objects");
    const QString raw = QStringLiteral("raw CAN-IDs");
    const QString object = QStringLiteral("0x2000 - Output byte - different");
    const QString identifier = QStringLiteral("  0x0181 - 385 status - different");
    for (const char *edition : {"J1939 Corvane", "CANopen Corvane", "CAN Corvane"}) {
        const QString name = QLatin1String(edition);
        QTest::newRow(qPrintable(name + QStringLiteral(", CANopen edit")))
            << name << true << false << 2 << 0 << objects << object;
        QTest::newRow(qPrintable(name + QStringLiteral(", raw CAN edit")))
            << name << false << true << 2 << 2 << raw << identifier;
        QTest::newRow(qPrintable(name + QStringLiteral(", both")))
            << name << true << true << 4 << 0 << objects << object;
    }
}

// File > Quit on an edited copy of the gateway example: the question counts
// the differences and "Show Details" lists each of them, in every edition,
// on the pages of the lines the project holds; going through the lines of
// the comparison, the rows marked add up to the count.
void TestProjectDiff::detailsListWhatIsCounted()
{
    QFETCH(QString, edition);
    QFETCH(bool, canopen);
    QFETCH(bool, rawCan);
    QFETCH(int, count);
    QFETCH(int, line);
    QFETCH(QString, page);
    QFETCH(QString, row);
    useEdition(edition);
    const QString path = mDir.filePath(QStringLiteral("gateway.qvxp"));
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), path);
    QVERIFY(!desktop.modified());
    ObjectDataBase *db = desktop.db();
    if (canopen)
        QVERIFY(db->setSubIndexValue(0, 0x2000, 0, QStringLiteral("7")));
    if (rawCan) {
        ObjectDataBase::CANID id;
        QVERIFY(db->getCANIDData(2, 0x181, kTransmit, id));
        id.name = QStringLiteral("Status");
        QVERIFY(db->addCANID(2, 0x181, id));
        QVERIFY(db->addDataElement(2, 0x181, kTransmit, 0, DiffProjects::element(QStringLiteral("Mode"), 0, 8)));
    }
    Desktop::settle();
    QVERIFY(desktop.modified());

    prompt.message(newQuestion(count, true), Prompt::ActionButton);
    desktop.action("actionQuit")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    ProjectDiffDialog *dialog = diffDialog(desktop);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->differenceCount(), count);
    QCOMPARE(int(dialog->currentLine()), line);
    auto *tabs = part<QTabWidget>(dialog, "tabWidget");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), page);
    auto *tree = tabs->currentWidget()->findChild<QTreeWidget *>();
    QVERIFY(tree);
    QVERIFY2(DiffProjects::treeTexts(tree).contains(row), qPrintable(DiffProjects::treeTexts(tree).join('|')));

    // Every line through the selector: the marked rows of the pages shown.
    auto *selector = part<QComboBox>(dialog, "comboBox");
    QVERIFY(selector->isVisible());
    int listed = 0;
    for (int entry = 0; entry < selector->count(); ++entry) {
        selector->setCurrentIndex(entry);
        Desktop::settle();
        for (int i = 0; i < tabs->count(); ++i) {
            const QWidget *shown = tabs->widget(i);
            for (QTreeWidget *pageTree : shown->findChildren<QTreeWidget *>()) {
                for (QTreeWidgetItemIterator it(pageTree); *it; ++it) {
                    if (ProjectDiff::itemState(*it) != ProjectDiff::ItemState::Equal)
                        ++listed;
                }
            }
            // The settings are the project's, listed once.
            for (QTableWidget *settings : shown->findChildren<QTableWidget *>(QRegularExpression("^tbl.*Settings$"))) {
                if (entry == 0)
                    listed += visibleKeys(settings).size();
            }
        }
    }
    QCOMPARE(listed, count);
    dialog->close();
    prompt.message(newQuestion(count, true), QMessageBox::Discard);
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestProjectDiff)
#include "tst_projectdiff.moc"
