// The project comparison in the window: Project Diff with its file choice,
// tree, property views, Refresh and line selector through the real widgets;
// the pages each edition shows; and the unsaved-changes questions, which
// count the comparison's differences and offer "Show Details".

#include "appfixture.h"
#include "../gui/projecttools/diffprojects.h"
#include "projectdiffdialog.h"
#include "projectdiffitem.h"

#include <QCheckBox>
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

Prompt::Message quitQuestion(bool details)
{
    return ScriptedPrompt::box(QMessageBox::Question, QStringLiteral("The project contains unsaved modifications."),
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

} // namespace

class TestProjectDiff : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void projectDiffFlow();
    void editionPages_data();
    void editionPages();
    void questionShowsDetails();
    void questionCountsOne_data();
    void questionCountsOne();
    void quitOffersDetails_data();
    void quitOffersDetails();
    void neverSavedCountsOne();

private:
    // A and B saved in mDir; the window opened A.
    void startWithA(Desktop &desktop);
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
    QTest::newRow("description item") << Edit([](Desktop &desktop, const QString &) {
        desktop.db()->setDescriptionSettingsLine(0);
        QVERIFY(desktop.db()->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Other")));
    });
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
        QVERIFY(!desktop.modified());
        pgn.cycletime_ms = 250;
        QVERIFY(db->addPGN(1, 0xFEF1, pgn));
    });
    QTest::newRow("saved file deleted") << Edit([](Desktop &desktop, const QString &path) {
        editMotorSpeed(desktop.db());
        QVERIFY(QFile::remove(path));
    });
}

// A marked project whose differences the comparison does not list, or
// that has nothing to compare with, is asked about with 1 and no details.
void TestProjectDiff::questionCountsOne()
{
    QFETCH(Edit, edit);
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), mPathA});
    startWithA(desktop);
    edit(desktop, mPathA);
    if (QTest::currentTestFailed())
        return;
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(newQuestion(1, false), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), mPathA);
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
    prompt.message(quitQuestion(objectEdit), objectEdit ? Prompt::ActionButton : int(QMessageBox::Cancel));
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

QTEST_MAIN(TestProjectDiff)
#include "tst_projectdiff.moc"
