// The unsaved-changes question at Quit for the edits outside the object
// masks, each made through the real widgets of the CAN edition's window:
// a Project Diff merge on a line the window does not show, a
// parameter-group and a CAN identifier import into a line the window has
// left, a PGN, an SPN, a CAN identifier and a UDS service on their pages,
// and one setting of each settings page, also typed over a value written
// elsewhere while the page showed another line. Every edit asks at Quit
// until it is saved; after the save Quit asks nothing. A UDS server of an
// older API version, which the page shows as version 4, is only looked at:
// nothing is written and Quit asks nothing.

#include "settingsfixture.h"
#include "../gui/import/importdialogfixture.h"
#include "../gui/objectdictionary/odmenus.h"
#include "../gui/projecttools/diffprojects.h"

#include "cansignalform.h"
#include "canopenstacksettingsform.h"
#include "devicedescriptionform.h"
#include "generalsettingsform3.h"
#include "j1939projectimportdialog.h"
#include "j1939settingsform.h"
#include "j1939signalform.h"
#include "projectdiffdialog.h"
#include "projectdiffitem.h"
#include "rawcanprojectimportdialog.h"
#include "udsservicesform.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

namespace {

using DiffProjects::Transmit;
namespace Import = ImportDialogFixture;

// One edit: what the project holds before it is saved (on top of lines 0
// CANopen, 1 J1939 and 2 raw CAN), and the edit through the widgets, which
// checks that it reached the project.
struct Edit
{
    std::function<void(SettingsDesktop &)> prepare;
    std::function<void(SettingsDesktop &)> edit;
};

template <class T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void click(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QVERIFY(item);
    if (item->parent())
        tree->expandItem(item->parent());
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Line 1: transmit PGN 61444 with SPN 899; line 2: transmit CAN-ID 0x181
// with one data element; the UDS server of the project and of line 0 on.
void fillLines(SettingsDesktop &d)
{
    ObjectDataBase *db = d.db();
    ObjectDataBase::SPN spn = DiffProjects::signal(QStringLiteral("Mode"), 0, 8);
    spn.spnnumber = 899;
    // The group counts its one SPN, as the open of the saved file finds it.
    ObjectDataBase::PGN eec1 = DiffProjects::group(QStringLiteral("EEC1"), Transmit, 100);
    eec1.mappingcount = 1;
    QVERIFY(db->addPGN(1, 61444, eec1));
    QVERIFY(db->addSPN(1, 61444, Transmit, 899, spn));
    ObjectDataBase::CANID status = DiffProjects::message(QStringLiteral("Status"), Transmit, 100);
    status.id = 0x181;
    QVERIFY(db->addCANID(2, 0x181, status));
    QVERIFY(db->addDataElement(2, 0x181, Transmit, 0, DiffProjects::element(QStringLiteral("Mode"), 0, 8)));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("udsserver_supported"), QStringLiteral("1")));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("uds_server_active"), QStringLiteral("1")));
    // The shown page takes the settings in before a line change saves it.
    Desktop::settle();
}

// A project file whose line 0 holds transmit PGN 0xFEF1 and transmit
// CAN-ID 0x201, the source of the imports.
QString sourceProject(SettingsDesktop &d)
{
    const QString path = d.path(QStringLiteral("source.qvxp"));
    ObjectDataBase source;
    if (!source.createNewDataBase())
        qFatal("cannot create the source project");
    DiffProjects::addGroup(&source, 0xFEF1, DiffProjects::group(QStringLiteral("CCVS"), Transmit),
                           {{84, DiffProjects::signal(QStringLiteral("Speed"), 0, 16, 6)}});
    DiffProjects::addMessage(&source, 0x201, DiffProjects::message(QStringLiteral("Command"), Transmit),
                             {{0, DiffProjects::element(QStringLiteral("Mode"), 0, 8)}});
    if (!source.saveDataBase(path))
        qFatal("cannot save the source project");
    return path;
}

// Reads the source's line 0 transmit entries in the import dialog and
// imports them all as transmit entries.
void importAll(SettingsDesktop &d, QWidget *dialog, const QString &source)
{
    Import::pick(d.prompt, dialog, source);
    child<QSpinBox>(dialog, "spSrcLine")->setValue(0);
    Import::chooseType(dialog, 0);
    Import::read(dialog);
    QCOMPARE(Import::entries(dialog).size(), 1);
    child<QListWidget>(dialog, "lbObjects")->selectAll();
    child<QRadioButton>(dialog, "rbTransmit")->click();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    Desktop::settle();
}

// Clicks the first PGN or CAN-ID of the signal page's transmit branch,
// lets the edit change its widgets and leaves it for the receive branch,
// which saves it.
void editFirstEntry(SettingsDesktop &d, QWidget *page, const std::function<void()> &change)
{
    d.desktop->toolBox()->setCurrentWidget(page);
    Desktop::settle();
    auto *tree = child<QTreeWidget>(page, "treeWidget");
    tree->expandAll();
    click(tree, tree->topLevelItem(0)->child(0));
    change();
    click(tree, tree->topLevelItem(1));
    Desktop::settle();
}

QList<Edit> edits()
{
    const Edit diffMerge{
        // A and B of the comparison fixtures, A opened: lines 0 and 40,
        // 0x2200 only on A's line 40.
        [](SettingsDesktop &d) {
            DiffProjects::save(d.path(QStringLiteral("A.qvxp")), true);
            DiffProjects::save(d.path(QStringLiteral("B.qvxp")), false);
            d.open(d.path(QStringLiteral("A.qvxp")));
            QCOMPARE(d.desktop->status()->text(), d.path(QStringLiteral("A.qvxp")));
        },
        // "Line 40" chosen while the window shows line 0, 0x2200 deleted.
        [](SettingsDesktop &d) {
            d.showLine(0);
            d.desktop->action("action_Project_Diff")->trigger();
            auto *dialog = d.window()->findChild<ProjectDiffDialog *>();
            QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
            d.prompt.file(QStringLiteral("Select project file"), d.path(QStringLiteral("B.qvxp")));
            QTest::mouseClick(child<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
            auto *lines = child<QComboBox>(dialog, "comboBox");
            lines->setCurrentIndex(lines->findText(QStringLiteral("Line 40")));
            QCOMPARE(dialog->currentLine(), quint8(40));
            auto *tree = child<QTreeWidget>(dialog, "treeWidget");
            QTreeWidgetItem *valve = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                if (ProjectDiff::itemIndex(tree->topLevelItem(i)) == 0x2200)
                    valve = tree->topLevelItem(i);
            }
            QVERIFY(valve);
            const QPoint at = tree->visualItemRect(valve).center();
            d.prompt.menu(odfixture::chooseEntry(QStringLiteral("Delete from local project")));
            QContextMenuEvent press(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(tree->viewport(), &press);
            QCOMPARE(d.prompt.pending(), 0);
            QVERIFY(!d.db()->existIndex(40, 0x2200));
            QCOMPARE(d.desktop->shownLine(), 0);
            dialog->close();
        }};

    // The dialog opened on line 1 (J1939) or 2 (raw CAN); the window then
    // shows line 0 while the import runs.
    const Edit groupImport{fillLines, [](SettingsDesktop &d) {
                               const QString source = sourceProject(d);
                               d.showLine(1);
                               d.desktop->action("action_Import_File")->trigger();
                               auto *dialog = d.window()->findChild<J1939ProjectImportDialog *>();
                               QVERIFY(dialog && dialog->isVisible());
                               d.showLine(0);
                               importAll(d, dialog, source);
                               QCOMPARE(d.db()->getPGNs(1, Transmit, false), (QList<quint32>{61444, 0xFEF1}));
                               QCOMPARE(d.db()->getPGNs(0, Transmit, false), QList<quint32>());
                               dialog->close();
                           }};
    const Edit canIdImport{fillLines, [](SettingsDesktop &d) {
                               const QString source = sourceProject(d);
                               d.showLine(2);
                               d.desktop->action("action_Import_File")->trigger();
                               auto *dialog = d.window()->findChild<RawCANProjectImportDialog *>();
                               QVERIFY(dialog && dialog->isVisible());
                               d.showLine(0);
                               importAll(d, dialog, source);
                               QCOMPARE(d.db()->getCANIDs(2, Transmit), (QList<quint32>{0x181, 0x201}));
                               dialog->close();
                           }};

    const Edit pgn{fillLines, [](SettingsDesktop &d) {
                       d.showLine(1);
                       auto *page = d.window()->findChild<J1939SignalForm *>();
                       QVERIFY(page);
                       editFirstEntry(d, page, [page] {
                           child<QTableWidget>(page, "tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
                       });
                       ObjectDataBase::PGN stored;
                       QVERIFY(d.db()->getPGNData(1, 61444, Transmit, stored));
                       QCOMPARE(stored.cycletime_ms, quint16(250));
                   }};
    const Edit spn{fillLines, [](SettingsDesktop &d) {
                       d.showLine(1);
                       auto *page = d.window()->findChild<J1939SignalForm *>();
                       QVERIFY(page);
                       editFirstEntry(d, page, [page] {
                           auto *spns = child<QTableWidget>(page, "tableSPN");
                           QCOMPARE(spns->rowCount(), 1);
                           spns->item(0, 3)->setText(QStringLiteral("v_mode"));
                       });
                       ObjectDataBase::SPN stored;
                       QVERIFY(d.db()->getSPNData(1, 61444, Transmit, 899, stored));
                       QCOMPARE(stored.varname, QStringLiteral("v_mode"));
                   }};
    const Edit canId{fillLines, [](SettingsDesktop &d) {
                         d.showLine(2);
                         auto *page = d.window()->findChild<CANSignalForm *>();
                         QVERIFY(page);
                         editFirstEntry(d, page, [page] {
                             child<QTableWidget>(page, "tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
                         });
                         ObjectDataBase::CANID stored;
                         QVERIFY(d.db()->getCANIDData(2, 0x181, Transmit, stored));
                         QCOMPARE(stored.cycletime_ms, quint16(250));
                     }};
    // The active box of "Control DTC Setting" on the services tab.
    const Edit udsService{fillLines, [](SettingsDesktop &d) {
                              const bool wasActive = d.db()->isUDSServiceActive(0, UDS::ControlDTCSetting);
                              auto *page = d.showPage<GeneralSettingsForm3>(QStringLiteral("Common Settings"));
                              QVERIFY(page);
                              child<QTabWidget>(page, "tabWidget")->setCurrentWidget(child<QWidget>(page, "tabUDS"));
                              auto *view = page->findChild<UDSServicesForm *>()->findChild<QTableView *>();
                              QAbstractItemModel *model = view->model();
                              int row = 0;
                              while (row < model->rowCount()
                                     && model->index(row, 2).data().toString() != QLatin1String("Control DTC Setting"))
                                  ++row;
                              QVERIFY(row < model->rowCount());
                              QVERIFY(view->isEnabled());
                              view->scrollTo(model->index(row, 0));
                              // A click on the cell's check box.
                              QStyleOptionViewItem option;
                              option.initFrom(view);
                              option.rect = view->visualRect(model->index(row, 0));
                              option.features = QStyleOptionViewItem::HasCheckIndicator;
                              const QRect box = view->style()->subElementRect(
                                  QStyle::SE_ItemViewItemCheckIndicator, &option, view);
                              QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
                              d.leavePage();
                              QCOMPARE(d.db()->isUDSServiceActive(0, UDS::ControlDTCSetting), !wasActive);
                          }};

    // One setting of each settings page, left for another page.
    const Edit j1939Settings{fillLines, [](SettingsDesktop &d) {
                                 d.showLine(1);
                                 auto *page = d.showPage<J1939SettingsForm>(QStringLiteral("J1939 Configuration"));
                                 QVERIFY(page);
                                 auto *name = child<QTableWidget>(page, "tableWidget");
                                 name->editItem(name->item(0, 0));
                                 auto *editor = qobject_cast<QLineEdit *>(name->indexWidget(name->model()->index(0, 0)));
                                 QVERIFY(editor);
                                 editor->selectAll();
                                 QTest::keyClicks(editor, QStringLiteral("0x80"));
                                 QTest::keyClick(editor, Qt::Key_Return);
                                 QCoreApplication::processEvents();
                                 d.leavePage();
                                 QCOMPARE(d.db()->getJ1939SettingsValueLine(QStringLiteral("startaddress"), 1),
                                          QStringLiteral("0x80"));
                             }};
    const Edit stackSettings{fillLines, [](SettingsDesktop &d) {
                                 auto *page = d.showPage<CANopenStackSettingsForm>(QStringLiteral("CANopen Stack Settings"));
                                 QVERIFY(page);
                                 child<QTableWidget>(page, "tblCANopenLine")->item(1, 1)->setText(QStringLiteral("10"));
                                 d.leavePage();
                                 QCOMPARE(d.db()->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0),
                                          QStringLiteral("10"));
                             }};
    const Edit commonSettings{fillLines, [](SettingsDesktop &d) {
                                  auto *page = d.showPage<GeneralSettingsForm3>(QStringLiteral("Common Settings"));
                                  QVERIFY(page);
                                  child<QTableWidget>(page, "tblCommon")->item(1, 1)->setText(QStringLiteral("7"));
                                  d.leavePage();
                                  QCOMPARE(d.db()->getGeneralSettingsValue(QStringLiteral("user_tx_cob")),
                                           QStringLiteral("7"));
                              }};
    // The page on line 1; a write elsewhere changes the project-wide item
    // with a notice that names line 0 (as a settings import or a take-over
    // from another project sends it); the user types the value the page
    // showed before and leaves: the project holds what the page shows.
    const Edit staleSetting{[](SettingsDesktop &d) {
                                fillLines(d);
                                QVERIFY(d.db()->setGeneralSettingsValue(QStringLiteral("user_tx_cob"), QStringLiteral("5")));
                            },
                            [](SettingsDesktop &d) {
                                d.showLine(1);
                                auto *page = d.showPage<GeneralSettingsForm3>(QStringLiteral("Common Settings"));
                                QVERIFY(page);
                                QTableWidget *common = child<QTableWidget>(page, "tblCommon");
                                QCOMPARE(common->item(1, 1)->text(), QStringLiteral("5"));
                                QVERIFY(d.db()->setGeneralSettingsValue(QStringLiteral("user_tx_cob"), QStringLiteral("7")));
                                Desktop::settle();
                                QCOMPARE(common->item(1, 1)->text(), QStringLiteral("7"));
                                common->item(1, 1)->setText(QStringLiteral("5"));
                                d.leavePage();
                                QCOMPARE(d.db()->getGeneralSettingsValue(QStringLiteral("user_tx_cob")),
                                         QStringLiteral("5"));
                                QCOMPARE(common->item(1, 1)->text(), QStringLiteral("5"));
                            }};
    const Edit description{fillLines, [](SettingsDesktop &d) {
                               auto *page = d.showPage<DeviceDescriptionForm>(QStringLiteral("CANopen Device Description"));
                               QVERIFY(page);
                               QTest::keyClicks(child<QLineEdit>(page, "edtCreatedBy"), QStringLiteral("me"));
                               d.leavePage();
                               QCOMPARE(d.description(0, QStringLiteral("CreatedBy")), QStringLiteral("me"));
                           }};
    return {diffMerge, groupImport, canIdImport, pgn, spn, canId, udsService,
            j1939Settings, stackSettings, commonSettings, description, staleSetting};
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestUnsavedChangesPages : public QObject
{
    Q_OBJECT

private slots:
    void editAsksUntilSaved_data();
    void editAsksUntilSaved();
    void olderUdsServerOnlyLookedAt_data();
    void olderUdsServerOnlyLookedAt();
};

void TestUnsavedChangesPages::editAsksUntilSaved_data()
{
    QTest::addColumn<Edit>("edit");
    // The differences the comparison lists for the edit; 0 where it lists
    // none and the question names the write as one change.
    QTest::addColumn<int>("listed");
    const QList<Edit> all = edits();
    // The comparison covers every line, the shown one or not: the object
    // and its sub-index, a group and its SPN, a message and its element.
    QTest::newRow("Project Diff delete on line 40") << all.at(0) << 2;
    QTest::newRow("parameter-group import into line 1") << all.at(1) << 2;
    QTest::newRow("CAN identifier import into line 2") << all.at(2) << 2;
    QTest::newRow("PGN cycle time") << all.at(3) << 1;
    QTest::newRow("SPN variable") << all.at(4) << 2;
    QTest::newRow("CAN-ID cycle time") << all.at(5) << 1;
    QTest::newRow("UDS service") << all.at(6) << 0;
    QTest::newRow("J1939 Configuration start address") << all.at(7) << 1;
    QTest::newRow("CANopen Stack Settings node-ID") << all.at(8) << 1;
    QTest::newRow("Common Settings user tx") << all.at(9) << 1;
    QTest::newRow("Device Description created by") << all.at(10) << 0;
    // The item ends as saved: the writes count, the comparison lists none.
    QTest::newRow("Common Settings user tx over a write elsewhere") << all.at(11) << 0;
}

void TestUnsavedChangesPages::editAsksUntilSaved()
{
    QFETCH(Edit, edit);
    QFETCH(int, listed);
    SettingsDesktop d;
    d.start({1, 2, 4});
    edit.prepare(d);
    if (QTest::currentTestFailed())
        return;
    d.desktop->action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!d.desktop->modified());

    edit.edit(d);
    if (QTest::currentTestFailed())
        return;
    Desktop::settle();
    QVERIFY(d.desktop->modified());
    d.prompt.message(SettingsDesktop::unsavedQuestion(listed), QMessageBox::Cancel);
    d.desktop->action("actionQuit")->trigger();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(!userSettings().contains("Geometry/size"));

    d.desktop->action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!d.desktop->modified());
    d.desktop->action("actionQuit")->trigger();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(userSettings().contains("Geometry/size"));
}

void TestUnsavedChangesPages::olderUdsServerOnlyLookedAt_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("server");
    QTest::newRow("version 2, server on") << QStringLiteral("2") << QStringLiteral("1");
    QTest::newRow("version 3, server on") << QStringLiteral("3") << QStringLiteral("1");
    QTest::newRow("version 3, server off") << QStringLiteral("3") << QStringLiteral("0");
}

// Common Settings shows the server as version 4, on every line while it is
// on; looking at line 1 and 0 and leaving writes nothing, and the file
// stays as it was.
void TestUnsavedChangesPages::olderUdsServerOnlyLookedAt()
{
    QFETCH(QString, version);
    QFETCH(QString, server);
    SettingsDesktop d;
    d.start({1, 1});
    // The file written without the window, then opened.
    const QString path = d.path(QStringLiteral("uds.qvxp"));
    {
        ObjectDataBase file;
        QVERIFY(file.openDataBase(d.path(), true));
        QVERIFY(file.setGeneralSettingsValue(QStringLiteral("udsserver_supported"), server));
        QVERIFY(file.setGeneralSettingsValue(QStringLiteral("udsserver_version"), version));
        QVERIFY(file.setGeneralSettingsValue(QStringLiteral("uds_server_active"), QString()));
        QVERIFY(file.saveDataBase(path));
    }
    d.open(path);
    QCOMPARE(d.desktop->status()->text(), path);
    QVERIFY(!d.desktop->modified());
    const quint64 writes = d.db()->writeCount();

    for (const quint8 line : {1, 0}) {
        d.showLine(line);
        auto *page = d.showPage<GeneralSettingsForm3>(QStringLiteral("Common Settings"));
        QVERIFY(page);
        QCOMPARE(child<QTableWidget>(page, "tblUDS")->item(4, 0)->text(), QStringLiteral("4"));
        QWidget *cell = child<QTableWidget>(page, "tblUDSline")->cellWidget(0, 0);
        QVERIFY(cell);
        auto *active = qobject_cast<QCheckBox *>(cell) ? qobject_cast<QCheckBox *>(cell) : cell->findChild<QCheckBox *>();
        QVERIFY(active);
        QCOMPARE(active->isChecked(), server == QLatin1String("1"));
        d.leavePage();
    }
    QCOMPARE(d.db()->writeCount(), writes);
    QCOMPARE(d.db()->getGeneralSettingsValue(QStringLiteral("udsserver_version")), version);
    QVERIFY(!d.desktop->modified());
    d.desktop->action("actionQuit")->trigger();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(userSettings().contains("Geometry/size"));
}

QTEST_MAIN(TestUnsavedChangesPages)
#include "tst_unsavedchangespages.moc"
