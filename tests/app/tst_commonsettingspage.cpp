// The "Common Settings" page in the main window of the CAN edition: the
// first save of a project without the page's items, edits through the real
// cells, boxes and groups reaching the shown line, the hardware target
// tabs through their menu and rename editor, the settings import, deleted
// lines and another project, and the settings search over the page.

#include "generalsettingsform3.h"
#include "searchsettingdialog.h"
#include "settingspagecycle.h"
#include "settingsfixture.h"
#include "targetsettingsform.h"
#include "udsservicesform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

const QString PageTitle = QStringLiteral("Common Settings");
constexpr int DeleteLine = 254;

template <class T> T *child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(name);
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QTableWidget *table(QWidget *page, const char *name)
{
    return child<QTableWidget>(page, name);
}

QString cell(QWidget *page, const char *name, int row, int column)
{
    QTableWidgetItem *item = table(page, name)->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QWidget *page, const char *name, int row, int column, const QString &text)
{
    QTableWidget *t = table(page, name);
    if (!t->item(row, column))
        t->setItem(row, column, new QTableWidgetItem);
    t->item(row, column)->setText(text);
}

template <class T> T *cellWidget(QWidget *page, const char *name, int row, int column)
{
    return qobject_cast<T *>(table(page, name)->cellWidget(row, column));
}

bool rowOpen(QWidget *page, int row)
{
    return table(page, "tblUDSline")->item(row, 0)->flags().testFlag(Qt::ItemIsEnabled);
}

QTabWidget *targets(QWidget *page)
{
    return child<QTabWidget>(page, "tabWidget_2");
}

// Right-clicks the current target tab and picks the entry of that text;
// the state of "Unset active target" goes to unsetEnabled.
void targetMenu(SettingsDesktop &d, GeneralSettingsForm3 *page, const QString &entry,
                bool *unsetEnabled = nullptr)
{
    d.prompt.menu([entry, unsetEnabled](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Unset active target") && unsetEnabled)
                *unsetEnabled = action->isEnabled();
            if (action->text() == entry) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    });
    QTabWidget *tabs = targets(page);
    const QRect rect = tabs->tabBar()->tabRect(tabs->currentIndex());
    page->on_tabWidget_2_customContextMenuRequested(tabs->tabBar()->mapTo(tabs, rect.center()));
}

QString setting(SettingsDesktop &d, const char *key)
{
    return d.db()->getGeneralSettingsValue(QLatin1String(key));
}

} // namespace

class TestCommonSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void firstRefreshStoresEveryItem();
    void editsReachTheShownLine();
    void isoTpAddressFormat();
    void udsServerAndClient();
    void targetTabs();
    void targetValues();
    void settingsImport();
    void deletedLineAndOtherProject();
    void settingsSearch();
};

void TestCommonSettingsPage::firstRefreshStoresEveryItem()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bare.qvxp"));
    {
        ObjectDataBase bare;
        QVERIFY(bare.createNewDataBase());
        bare.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
        QVERIFY(bare.saveDataBase(path));
    }
    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<GeneralSettingsForm3 *>();
    QVERIFY(page);
    ObjectDataBase *db = desktop.db();
    QCOMPARE(cell(page, "tblCommonLine", 0, 1), QStringLiteral("5"));
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("5"));
    QCOMPARE(cell(page, "tblCommon", 0, 1), QString());
    QCOMPARE(cell(page, "tblHardware", 0, 1), QString());
    QVERIFY(!cellWidget<QCheckBox>(page, "tblCommon", 3, 1)->isChecked());
    QVERIFY(!child<QGroupBox>(page, "gbISOTP")->isChecked());
    QVERIFY(!child<QGroupBox>(page, "gbUDSServer")->isChecked());
    QVERIFY(!child<QGroupBox>(page, "gbUDSClient")->isChecked());
    QCOMPARE(cellWidget<QComboBox>(page, "tblUDSline", 4, 0)->currentText(), QStringLiteral("Normal Addressing"));
    QVERIFY(rowOpen(page, 1) && !rowOpen(page, 5));
    QCOMPARE(cell(page, "tblUDS", 4, 0), QStringLiteral("4"));

    const QStringList items = {
        "receivebuffersize", "transmitbuffersize", "additional_cob_count", "user_tx_cob", "user_rx_cob",
        "canfd_supported", "init_static_variables", "init_default_value", "compact_array_description",
        "generate_generation_counter", "static_memory_specifier", "generate_string_defaults",
        "new_init_structure", "use_core_headers", "co_timer_interval", "endian", "drv_filter",
        "drv_group_filter", "target_id", "all_targets", "user_defines", "hw_defines",
        "targetsettings_cnt", "targetsettings_active", "isotp_supported", "isotp_client_con",
        "isotp_server_con", "isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
        "isotp_dyn_split_ind", "udsserver_supported", "uds_seedkey_length", "uds_session_timeout",
        "uds_physical_request_id", "uds_physical_response_id", "uds_functional_request_id",
        "uds_ext_addressing", "uds_server_active", "uds_physical_request_ext_addr",
        "uds_physical_response_ext_addr", "uds_functional_request_ext_addr",
        "uds_only_appl_session_check", "uds_only_appl_security_check", "udsserver_version",
        "udsclient_supported"};
    for (const QString &key : items)
        QVERIFY2(db->existGeneralSettingsValue(key), qPrintable(key));
    // The client count is written only while the client is on; the import
    // key never by the save.
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("uds_client_cnt")));
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("applicationheader")));
    QCOMPARE(db->getGeneralSettingsValue("new_init_structure"), QStringLiteral("1"));
    QCOMPARE(db->getGeneralSettingsValue("udsserver_version"), QStringLiteral("4"));
    QCOMPARE(db->getGeneralSettingsValue("isotp_supported"), QStringLiteral("0"));
    QCOMPARE(db->getGeneralSettingsValue("udsserver_supported"), QStringLiteral("0"));
    QCOMPARE(db->getGeneralSettingsValue("udsclient_supported"), QString());
    QCOMPARE(db->getGeneralSettingsValue("receivebuffersize"), QStringLiteral("5"));
    // The items were really added.
    QVERIFY(desktop.modified());
}

void TestCommonSettingsPage::editsReachTheShownLine()
{
    SettingsDesktop d;
    d.start();
    d.db()->setGeneralSettingsValue("receivebuffersize", "5, ,8");
    d.showLine(2);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(page);
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 2"));
    QCOMPARE(child<QLabel>(page, "lblUDSline")->text(), QStringLiteral("2"));
    QCOMPARE(cell(page, "tblCommonLine", 0, 1), QStringLiteral("8"));
    setCell(page, "tblCommonLine", 0, 1, "32");
    cellWidget<QCheckBox>(page, "tblCommon", 3, 1)->setChecked(true);
    d.leavePage();
    QCOMPARE(setting(d, "receivebuffersize"), QStringLiteral("5, ,32"));
    QCOMPARE(setting(d, "canfd_supported"), QStringLiteral("1"));

    // ISO-TP off on line 2 empties the global items and element 2 only.
    d.db()->setGeneralSettingsValue("isotp_supported", "1");
    d.db()->setGeneralSettingsValue("isotp_client_con", "1,2,3");
    d.db()->setGeneralSettingsValue("isotp_dyn_server_ind", "4");
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(child<QGroupBox>(page, "gbISOTP")->isChecked());
    QCOMPARE(cell(page, "tblISOTPLine", 0, 0), QStringLiteral("3"));
    child<QGroupBox>(page, "gbISOTP")->setChecked(false);
    d.leavePage();
    QCOMPARE(setting(d, "isotp_supported"), QStringLiteral("0"));
    QCOMPARE(setting(d, "isotp_client_con"), QStringLiteral("1,2,"));
    for (const char *key : {"isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
                            "isotp_dyn_split_ind"})
        QCOMPARE(setting(d, key), QString());

    // A global item edited on line 2 is an unsaved change.
    d.saveAs();
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    setCell(page, "tblCommon", 1, 1, "7");
    d.leavePage();
    QCOMPARE(setting(d, "user_tx_cob"), QStringLiteral("7"));
    QVERIFY(d.newAsks(true));
}

void TestCommonSettingsPage::isoTpAddressFormat()
{
    SettingsDesktop d;
    d.start();
    d.showLine(1);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *format = cellWidget<QComboBox>(page, "tblUDSline", 4, 0);
    format->setCurrentIndex(2);
    for (int row : {1, 2, 3, 5, 6, 7})
        QVERIFY(rowOpen(page, row));
    d.leavePage();
    QCOMPARE(d.db()->getGeneralSettingsValueLine("uds_ext_addressing", 1), QStringLiteral("2"));

    d.db()->setGeneralSettingsValue("uds_ext_addressing", "0,1");
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QCOMPARE(format->currentIndex(), 1);
    QVERIFY(!rowOpen(page, 1) && rowOpen(page, 5));
    // A number beyond the three formats leaves box and rows as they were.
    d.db()->setGeneralSettingsValue("uds_ext_addressing", "0,7");
    Desktop::settle();
    d.showLine(1);
    QCOMPARE(format->currentIndex(), 1);
    QVERIFY(!rowOpen(page, 1) && rowOpen(page, 5));
}

void TestCommonSettingsPage::udsServerAndClient()
{
    SettingsDesktop d;
    d.start();
    d.db()->setGeneralSettingsValue("udsserver_supported", "1");
    d.db()->setGeneralSettingsValue("udsserver_version", "3");
    d.db()->setGeneralSettingsValue("udsclient_supported", "1");
    d.showLine(1);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QCOMPARE(setting(d, "uds_server_active"), QStringLiteral(",1"));
    QVERIFY(cellWidget<QCheckBox>(page, "tblUDSline", 0, 0)->isChecked());
    QCOMPARE(cell(page, "tblUDS", 4, 0), QStringLiteral("4"));
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    const int udsTab = tabs->indexOf(child<QWidget>(page, "tabUDS"));
    QVERIFY(tabs->isTabEnabled(udsTab));

    // Clients in C notation are stored in decimal; no number stores 0.
    setCell(page, "tblUDSClientline", 0, 0, "0x10");
    // Server off disables its tab at once and still saves its values.
    auto *server = child<QGroupBox>(page, "gbUDSServer");
    server->setChecked(false);
    emit server->clicked(false);
    QVERIFY(!tabs->isTabEnabled(udsTab));
    setCell(page, "tblUDS", 1, 0, "999");
    d.leavePage();
    QCOMPARE(setting(d, "udsserver_version"), QStringLiteral("4"));
    QCOMPARE(setting(d, "udsserver_supported"), QStringLiteral("0"));
    QCOMPARE(setting(d, "uds_session_timeout"), QStringLiteral("999"));
    QCOMPARE(d.db()->getGeneralSettingsValueLine("uds_client_cnt", 1), QStringLiteral("16"));
    QCOMPARE(cell(page, "tblUDSClientline", 0, 0), QStringLiteral("16"));
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    setCell(page, "tblUDSClientline", 0, 0, "abc");
    d.leavePage();
    QCOMPARE(d.db()->getGeneralSettingsValueLine("uds_client_cnt", 1), QStringLiteral("0"));
    QCOMPARE(cell(page, "tblUDSClientline", 0, 0), QStringLiteral("0"));

    // A blank element, as the per-line writer leaves in gaps, is off.
    d.db()->setGeneralSettingsValue("uds_server_active", "1, ,1");
    d.showLine(1);
    QVERIFY(!cellWidget<QCheckBox>(page, "tblUDSline", 0, 0)->isChecked());

    // The services tab follows the line.
    auto *services = page->findChild<UDSServicesForm *>();
    QVERIFY(services);
    d.showLine(2);
    d.db()->setUDSServiceActive(2, UDS::SID(0x85), true);
    d.db()->setUDSServiceActive(0, UDS::SID(0x85), false);
    auto *view = services->findChild<QTableView *>();
    bool shownActive = false;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString().contains(QLatin1String("Control DTC")))
            shownActive = view->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    QVERIFY(shownActive);
}

void TestCommonSettingsPage::targetTabs()
{
    SettingsDesktop d;
    d.start();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QTabWidget *tabs = targets(page);
    // The project holds no active target after the first save? It holds 0.
    QCOMPARE(tabs->tabText(0), QStringLiteral("Target 1- active"));
    targetMenu(d, page, "Add new target");
    targetMenu(d, page, "Add new target");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(2);
    bool unsetEnabled = true;
    targetMenu(d, page, "Set as active target", &unsetEnabled);
    QVERIFY(!unsetEnabled);
    QCOMPARE(tabs->tabText(2), QStringLiteral("Target 3- active"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Target 1"));
    QCOMPARE(d.prompt.pending(), 0);
    d.leavePage();
    QCOMPARE(setting(d, "targetsettings_cnt"), QStringLiteral("3"));
    QCOMPARE(setting(d, "targetsettings_active"), QStringLiteral("2"));
    QCOMPARE(setting(d, "targetsettings_2_name"), QStringLiteral("Target 3- active"));
    QCOMPARE(setting(d, "targetsettings_1_name"), QStringLiteral("Target 2"));
    QCOMPARE(setting(d, "targetsettings_1_timer"), QStringLiteral("10000"));
    QVERIFY(d.db()->existGeneralSettingsValue("targetsettings_1_targetid"));

    // Renaming the active tab: the editor shows the caption without marker.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    tabs->setCurrentIndex(2);
    targetMenu(d, page, "Rename target");
    auto *editor = qobject_cast<QLineEdit *>(tabs->tabBar()->tabButton(2, QTabBar::LeftSide));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Target 3"));
    editor->setText("Board");
    emit editor->editingFinished();
    QCOMPARE(tabs->tabText(2), QStringLiteral("Board- active"));

    // A rename whose editor loses focus to another tab ends on its own tab.
    tabs->setCurrentIndex(1);
    targetMenu(d, page, "Rename target");
    editor = qobject_cast<QLineEdit *>(tabs->tabBar()->tabButton(1, QTabBar::LeftSide));
    QVERIFY(editor);
    editor->setText("Second");
    tabs->setCurrentIndex(2);
    emit editor->editingFinished();
    QCOMPARE(tabs->tabText(1), QStringLiteral("Second"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Board- active"));
    d.leavePage();
    QCOMPARE(setting(d, "targetsettings_1_name"), QStringLiteral("Second"));

    // Removing the second tab and adding one gives "Target 3" again.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    tabs->setCurrentIndex(1);
    targetMenu(d, page, "Remove target");
    QCOMPARE(tabs->count(), 2);
    tabs->setCurrentIndex(0);
    targetMenu(d, page, "Add new target");
    QCOMPARE(tabs->tabText(2), QStringLiteral("Target 3"));

    // The stored count holds 8 bits: the 256th tab is refused.
    while (tabs->count() < 255)
        page->handleAddTarget();
    page->handleAddTarget();
    QCOMPARE(tabs->count(), 255);
    QCOMPARE(d.prompt.pending(), 0);
}

void TestCommonSettingsPage::targetValues()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("targetsettings_cnt", "3");
    db->setGeneralSettingsValue("targetsettings_active", "-1");
    db->setGeneralSettingsValue("targetsettings_1_name", "Board");
    db->setGeneralSettingsValue("targetsettings_1_timer", "0x10");
    db->setGeneralSettingsValue("targetsettings_1_endianess", "1");
    db->setGeneralSettingsValue("targetsettings_1_fullcan", "2");
    db->setGeneralSettingsValue("endian", "0x1");
    db->setGeneralSettingsValue("all_targets", "2");
    db->setGeneralSettingsValue("drv_filter", "2");
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QTabWidget *tabs = targets(page);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Target 1"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Board"));
    QCOMPARE(tabs->tabText(2), QString());
    auto *third = qobject_cast<TargetSettingsForm *>(tabs->widget(2));
    unsigned int timer = 1;
    unsigned char endian = 1, filter = 1, group = 1;
    QString defines = "x", id = "x";
    third->getValues(timer, endian, filter, group, defines, id);
    QCOMPARE(timer, 0u);
    QCOMPARE(int(endian), 0);
    QCOMPARE(int(filter), 0);
    QCOMPARE(defines, QString());
    qobject_cast<TargetSettingsForm *>(tabs->widget(1))->getValues(timer, endian, filter, group, defines, id);
    QCOMPARE(timer, 16u);
    QCOMPARE(int(endian), 1);
    QCOMPARE(int(filter), 1);
    auto *endianBox = cellWidget<QComboBox>(page, "tblHardware", 1, 1);
    QCOMPARE(endianBox->currentText(), QStringLiteral("Big Endian"));
    QVERIFY(child<QCheckBox>(page, "cbAllTargets")->isChecked());
    QVERIFY(!cellWidget<QCheckBox>(page, "tblHardware", 2, 1)->isChecked());

    // 5 is no entry; the next save writes -1.
    db->setGeneralSettingsValue("endian", "5");
    Desktop::settle();
    QCOMPARE(endianBox->currentIndex(), -1);
    d.leavePage();
    QCOMPARE(setting(d, "endian"), QStringLiteral("-1"));
}

void TestCommonSettingsPage::settingsImport()
{
    SettingsDesktop d;
    d.start();
    // The source: the fixture project with two of the three keys.
    d.db()->setGeneralSettingsValue("generate_string_defaults", "1");
    d.saveAs(QStringLiteral("source.qvxp"));
    d.db()->setGeneralSettingsValue("generate_string_defaults", "0");
    d.db()->setGeneralSettingsValue("applicationheader", "mine.h");
    Desktop::settle();

    d.showLine(2);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *button = child<QPushButton>(page, "btnImportSettings");
    auto *strings = cellWidget<QCheckBox>(page, "tblGeneration", 5, 1);
    QVERIFY(button->isEnabled());
    QVERIFY(!strings->isChecked());
    d.prompt.file(QStringLiteral("Select project file"), d.path(QStringLiteral("source.qvxp")));
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(d.prompt.lastFilter, QStringLiteral("Project Files (*.qvxp)"));
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QCOMPARE(setting(d, "applicationheader"), QStringLiteral("mine.h"));
    QVERIFY(strings->isChecked());
    d.leavePage();
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QSettings settings;
    QCOMPARE(settings.value("General/importpath").toString(), d.path(QStringLiteral("source.qvxp")));
    d.showLine(0);
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(strings->isChecked());

    // A text file copies nothing, keeps the path and warns.
    const QString text = d.path(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no project\n");
    file.close();
    d.prompt.file(QStringLiteral("Select project file"), text);
    d.prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                         QStringLiteral("%1 could not be opened as a project.").arg(text),
                                         QString(), QMessageBox::Ok),
                     QMessageBox::Ok);
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QCOMPARE(setting(d, "applicationheader"), QStringLiteral("mine.h"));
    QCOMPARE(settings.value("General/importpath").toString(), d.path(QStringLiteral("source.qvxp")));

    d.desktop->action("actionEnable_Expert_Mode")->trigger();
    QVERIFY(!button->isEnabled());
}

void TestCommonSettingsPage::deletedLineAndOtherProject()
{
    SettingsDesktop d;
    d.start();
    d.db()->setGeneralSettingsValue("transmitbuffersize", "11,22,33");
    d.showLine(2);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("33"));
    page->updateData(SettingsPage::notice(ObjectDataBase::ChangeSet::NodeDeleted, 2));
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("11"));
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 0"));

    // Another project: cells the refresh leaves for an absent item return
    // to their first texts.
    d.db()->setGeneralSettingsValue("udsclient_supported", "1");
    d.db()->setGeneralSettingsValue("uds_client_cnt", "9");
    page->updateData(SettingsPage::notice(ObjectDataBase::ChangeSet::GeneralSettingsChanged, 0));
    QCOMPARE(cell(page, "tblUDSClientline", 0, 0), QStringLiteral("9"));
    QTemporaryDir other;
    const QString path = other.filePath(QStringLiteral("other.qvxp"));
    {
        ObjectDataBase bare;
        QVERIFY(bare.createNewDataBase());
        bare.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
        QVERIFY(bare.saveDataBase(path));
    }
    d.prompt.message(SettingsDesktop::unsavedQuestion(), QMessageBox::Discard);
    d.open(path);
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("5"));
    QCOMPARE(cell(page, "tblUDSClientline", 0, 0), QString());
    QCOMPARE(setting(d, "transmitbuffersize"), QStringLiteral("5"));
}

void TestCommonSettingsPage::settingsSearch()
{
    SettingsDesktop d;
    d.start();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    SearchSettingDialog dialog(page);
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtSearchText"));
    auto *next = dialog.findChild<QPushButton *>(QStringLiteral("btnSearchNext"));
    edit->setText(QStringLiteral("CO_TIMER_INTERVAL"));
    next->click();
    QCOMPARE(table(page, "tblHardware")->item(0, 0)->foreground().color(), QColor(255, 140, 50));
    edit->setText(QStringLiteral("user tx"));
    next->click();
    QCOMPARE(table(page, "tblCommon")->verticalHeaderItem(1)->foreground().color(), QColor(255, 140, 50));
}

QTEST_MAIN(TestCommonSettingsPage)
#include "tst_commonsettingspage.moc"
