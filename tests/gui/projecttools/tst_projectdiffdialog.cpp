// The comparison dialog on its own: how its callers set it up, the line
// selector, the options dialog, the sub-index view's marks and the
// EnergyBus review mode with its filters, equality and results.

#include "diffprojects.h"
#include "projectdiffdialog.h"
#include "projectdiffitem.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

using SubEdit = std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)>;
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
        if (name && name->foreground().style() != Qt::NoBrush && name->foreground().color() == colour)
            rows << row;
    }
    return rows;
}

ObjectDataBase::SUBINDEX_DATA_T plainEntry()
{
    return DiffProjects::entry(QStringLiteral("Value"), 7, QStringLiteral("5"));
}

// A review run as the EnergyBus Apply builds it.
void setUpReview(ProjectDiffDialog &dialog, ObjectDataBase *open, ObjectDataBase *built)
{
    QVERIFY(dialog.setProjectDatabase(open));
    QVERIFY(dialog.setAdditionalDatabase(built));
    dialog.setEBWizardMode(true);
    dialog.hideJ1939();
    dialog.hideCANRAW();
    dialog.checkForCANopenDifferences();
}

} // namespace

class TestProjectDiffDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void setup();
    void databaseGone();
    void lineSelector();
    void optionsChangeNothing();
    void subIndexView_data();
    void subIndexView();
    void standIns();
    void reviewFrame();
    void reviewFilter_data();
    void reviewFilter();
    void reviewEquality();
    void reviewResult_data();
    void reviewResult();
};

void TestProjectDiffDialog::init()
{
    QCoreApplication::setApplicationName(QStringLiteral("CAN Corvane"));
}

void TestProjectDiffDialog::setup()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ProjectDiffDialog"));
    QVERIFY(!dialog.setProjectDatabase(nullptr));
    QVERIFY(dialog.setProjectDatabase(a.get()));
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QVERIFY(!dialog.setAdditionalDatabase(nullptr));
    QVERIFY(dialog.setAdditionalDatabase(b.get()));
    // Nothing runs until asked; a null project keeps A.
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QVERIFY(!dialog.setProjectDatabase(nullptr));
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);

    // A never-saved project's path is never opened.
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    path->setText(QStringLiteral("/somewhere/B.qvxp"));
    QVERIFY(!dialog.openSpecificProject(QStringLiteral("/newproject.qvxp")));
    QCOMPARE(path->text(), QStringLiteral("/somewhere/B.qvxp"));
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);

    // A file that cannot be read leaves no earlier count behind.
    QVERIFY(!dialog.openSpecificProject(QStringLiteral("/nonexistent/B.qvxp")));
    QCOMPARE(dialog.differenceCount(), 0);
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
    dialog.updateIndexData(0, 0x1018);
    QVERIFY(properties(&dialog)->item(0, 1));

    b.reset();
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(tree(&dialog)->topLevelItemCount(), 0);
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treePGN"))->topLevelItemCount(), 0);
    dialog.updateSubIndexData(0, 0x1018, 1);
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
    QCOMPARE(ticked, (QStringList{QStringLiteral("Name"), QStringLiteral(" Default Value"),
                                  QStringLiteral("Variable Name")}));
    dialog.findChild<QPushButton *>(QStringLiteral("btnCompare"))->click();
    QCOMPARE(DiffProjects::treeTexts(tree(&dialog)), DiffProjects::expectedTree());
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);
}

void TestProjectDiffDialog::subIndexView_data()
{
    QTest::addColumn<SubEdit>("edit");
    QTest::addColumn<QList<int>>("redRows");
    QTest::addColumn<bool>("internalRow");

    QTest::newRow("equal") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &) {}) << QList<int>() << false;
    QTest::newRow("data type only") << SubEdit([](ObjectDataBase::SUBINDEX_DATA_T &s) { s.datatype = 4; })
                                    << QList<int>{1} << false;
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
    edit(sub);
    QVERIFY(b->addSubIndex(0, 0x2000, 1, sub));

    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    dialog.updateSubIndexData(0, 0x2000, 1);
    QTableWidget *table = properties(&dialog);
    QCOMPARE(rowsColoured(table, QColor(255, 0, 0)), redRows);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Value"));
    QCOMPARE(table->item(18, 0)->text(), QStringLiteral("In all lines"));
    QVERIFY(!table->item(19, 0));
    for (const int row : {11, 12, 17, 18})
        QVERIFY(table->isRowHidden(row));
    if (internalRow) {
        dialog.findChild<QCheckBox *>(QStringLiteral("cbInternal"))->click();
        dialog.updateSubIndexData(0, 0x2000, 1);
        QVERIFY(!table->isRowHidden(redRows.first()));
        QCOMPARE(rowsColoured(table, QColor(255, 0, 0)), redRows);
    }
    for (int row = 0; row < 19; ++row) {
        for (int column = 0; column < 3; ++column)
            QCOMPARE(table->item(row, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
}

void TestProjectDiffDialog::standIns()
{
    auto a = diffProject(true);
    auto b = diffProject(false);
    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(b.get());
    dialog.setProjectDatabase(a.get());
    const QString text = QStringLiteral("The comparison \"%1\" is not available yet.");
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treePGN"))->topLevelItem(0)->text(0),
             text.arg(QStringLiteral("J1939 PGNs")));
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("treeCANID"))->topLevelItem(0)->text(0),
             text.arg(QStringLiteral("raw CAN-IDs")));
    for (const auto &page : {qMakePair(QStringLiteral("tblGeneralSettings"), QStringLiteral("General Settings")),
                             qMakePair(QStringLiteral("tblJ1939Settings"), QStringLiteral("J1939 Settings"))}) {
        QTableWidget *table = dialog.findChild<QTableWidget *>(page.first);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), text.arg(page.second));
    }
    QCOMPARE(dialog.differenceCount(), DiffProjects::ExpectedDifferences);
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
    dialog.show();
    QStringList active;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isVisible() && button->isEnabled())
            active << button->text();
    }
    active.sort();
    QCOMPARE(active, (QStringList{QStringLiteral("Accept all Changes"), QStringLiteral("Reject all Changes (Undo Apply)"),
                                  QStringLiteral("Selective Handling (Expert Mode)")}));
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->isEnabled());
    QVERIFY(!dialog.expertMode());
}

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
    dialog.updateSubIndexData(0, 0x1002, 0);
    QCOMPARE(rowsColoured(properties(&dialog), QColor(230, 100, 110)), QList<int>{3});

    dialog.show();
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
                          if (!button->isEnabled())
                              return -1;
                          button->click();
                      }
                      return shown->result();
                  });
    QCOMPARE(Prompt::current().exec(&dialog), result);
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestProjectDiffDialog)
#include "tst_projectdiffdialog.moc"
