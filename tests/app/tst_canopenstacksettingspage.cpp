// The "CANopen Stack Settings" page in the main window of the CAN edition
// (lines 0 CANopen and J1939, 1 J1939, 2 CANopen): edits through the real
// cells and boxes saved by leaving the page, what a visit without edits
// leaves alone, the first save of a project without the page's keys, the
// settings import, the settings search and pictures of the four tabs.

#include "canopenstacksettingsform.h"
#include "searchsettingdialog.h"
#include "settingsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// The tests hand this title to showPage() and pageIndex(), so it has to match the page's title in
// the tool box exactly.
const QString PageTitle = QStringLiteral("CANopen Stack Settings");

// Searches all descendants of the page by object name and type. A miss ends the whole test program
// through qFatal(), so callers use the result without a null check; renaming a widget in the form
// therefore stops the run with the missing name.
template <class T> T *child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QTableWidget *table(QWidget *page, const char *name)
{
    return child<QTableWidget>(page, name);
}

// Gives an empty text both for a cell without an item and for an item without text, so a
// comparison with QString() accepts either.
QString cell(QWidget *page, const char *name, int row, int column)
{
    QTableWidgetItem *item = table(page, name)->item(row, column);
    return item ? item->text() : QString();
}

// An edit as the user makes it: the cell's item gets the new text.
void edit(QWidget *page, const char *name, int row, int column, const QString &text)
{
    // The cell must already hold an item, since item() returns null for a bare cell. setText()
    // makes the table emit its change signals, as the end of a user's edit does, and it works on
    // disabled cells too.
    table(page, name)->item(row, column)->setText(text);
}

// The column is fixed at 1, where these tables keep their check boxes and combo boxes. The result
// is null when the cell has no widget or one of another type, so T has to fit the row.
template <class T> T *cellWidget(QWidget *page, const char *name, int row)
{
    return qobject_cast<T *>(table(page, name)->cellWidget(row, 1));
}

// Returns the stored text as a whole. For a setting kept per line that is the comma-separated
// list, such as "3,4,5" for co_node_id.
QString setting(SettingsDesktop &d, const char *key)
{
    return d.db()->getGeneralSettingsValue(QLatin1String(key));
}

QString lineSetting(SettingsDesktop &d, const char *key, quint8 line)
{
    return d.db()->getGeneralSettingsValueLine(QLatin1String(key), line);
}

// Every general setting with its value.
QMap<QString, QString> allSettings(ObjectDataBase *db)
{
    QMap<QString, QString> all;
    for (const QString &key : db->getGeneralSettingsKeys())
        all.insert(key, db->getGeneralSettingsValue(key));
    return all;
}

// The settings of this page with their values (the other pages save their
// own values at each line change).
QMap<QString, QString> pageSettings(ObjectDataBase *db, const QStringList &keys)
{
    QMap<QString, QString> values;
    // A key that does not exist is left out instead of entered with an empty value. A page that
    // creates a key during a visit is thus noticed, even if it stores an empty text.
    for (const QString &key : keys) {
        if (db->existGeneralSettingsValue(key))
            values.insert(key, db->getGeneralSettingsValue(key));
    }
    return values;
}

// The keys that differ between two states of the settings.
QStringList changedKeys(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList changed;
    // Keys of both states are joined, so a removed key is found as well as an added one;
    // removeDuplicates() keeps a key present in both from being reported twice.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        // The control character stands for a missing key. With a plain value() a key that appears
        // with an empty text would equal its absence; here "" differs from "\x01" and the key is
        // listed.
        if (before.value(key, QStringLiteral("\x01")) != after.value(key, QStringLiteral("\x01")))
            changed << key;
    }
    // The joined list puts keys found only in the second state last. Sorting gives one fixed
    // order, so the expected lists in the tests are written alphabetically.
    changed.sort();
    return changed;
}

// The keys of the first two tabs and of the indication and USDO tabs.
const QStringList PageKeys = {
    "nmtmaster", "co_node_id", "co_node_id_fct", "overwrite_predef", "applicationheader", "sorted_coblist",
    "only_one_hb_buffer", "lss_supported", "lss_inquiry_supported", "sleep_mode_selection", "sleep_wait_time",
    "sdo_blocktransfer_supported", "sdo_client_queue_supported", "sdo_client_queue_internal_access_supported",
    "limit_check", "event_ssdo_domain_counter", "csdo_write_special", "emcy_routing", "sdo_routing",
    "bootup_manager", "config_manager", "sdo_split", "srdo_loop_counter", "co_srdo_interval", "dynod",
    "bitwise_mapping", "idnego_supported", "1010autostore_by_application", "max_slave_assignment",
    "event_can", "fct_can", "fct_comm", "event_sdo_server_read", "fct_sdo_server_read",
    "event_sdo_server_write", "fct_sdo_server_write", "event_sdo_server_check_write",
    "fct_sdo_server_check_write", "event_ssdo_domain_write", "event_ssdo_domain_read",
    "event_sdo_client_read", "fct_sdo_client_read", "event_sdo_client_write", "fct_sdo_client_write",
    "event_sdorouter", "event_srd", "event_pdo", "fct_pdo", "fct_pdo_sync", "fct_pdo_receive",
    "event_pdo_update", "event_mpdo", "fct_mpdo", "event_nmt", "fct_nmt", "event_errctrl", "fct_errctrl",
    "event_store", "fct_store", "event_gfc", "event_sync", "fct_sync", "event_sync_finished",
    "fct_sync_finished", "event_led", "fct_led_red", "fct_led_green", "event_emcy", "fct_emcy",
    "event_emcy_consumer", "fct_emcy_consumer", "event_time", "fct_time", "event_lss", "fct_lss",
    "event_manager", "fct_manager", "event_cfg", "fct_cfgman", "event_flyma", "fct_flyma",
    "object_changed_event", "event_idnego", "enable_dynamic", "usdo_server_enabled", "usdo_server_cnt",
    "usdo_server_ind_read_cnt", "usdo_server_read_ind_function", "usdo_server_ind_read_finished_cnt",
    "usdo_server_read_finished_ind_function", "usdo_server_ind_write_cnt", "usdo_server_write_ind_function",
    "usdo_server_ind_check_write_cnt", "usdo_server_ind_check_write_function",
    "usdo_server_domain_write_ind_size", "usdo_server_ind_domain_read_cnt",
    "usdo_server_domain_read_ind_function", "usdo_server_ind_domain_write_cnt",
    "usdo_server_domain_write_ind_function", "usdo_client_enabled", "usdo_client_cnt",
    "usdo_client_ind_read_cnt", "usdo_client_read_ind_function", "usdo_client_ind_write_cnt",
    "usdo_client_write_ind_function", "usdo_client_domain_write_ind_size", "usdo_client_ind_domain_read_cnt",
    "usdo_client_domain_read_ind_function", "usdo_client_ind_domain_write_cnt",
    "usdo_client_domain_write_ind_function"};

} // namespace

// Each slot builds its own desktop and project, so no slot depends on settings stored by another.
// Most use SettingsDesktop; the two about projects without the page's keys write a bare file first
// and open that.
class TestCANopenStackSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void lineEditsReachTheirElements();
    void blockTransferAndSleepMode();
    void indicationsAndUsdo();
    void visitsStoreNothing();
    void firstRefreshStoresNothing();
    void laterCANopenLineStoresNothing();
    void settingsImport();
    void settingsSearch();
    void screenshots();
};

void TestCANopenStackSettingsPage::lineEditsReachTheirElements()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    d.showLine(2);
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QVERIFY(page);
    QVERIFY(page->isEnabled());
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 2"));
    // Taken after the line change and after the page is shown, so the later comparison covers just
    // the three edits and the leaving of the page.
    const auto before = allSettings(d.db());
    const QString nmtLine0 = lineSetting(d, "nmtmaster", 0);
    const QString predefLine0 = lineSetting(d, "overwrite_predef", 0);
    cellWidget<QComboBox>(page, "tblCANopenLine", 0)->setCurrentIndex(1);
    edit(page, "tblCANopenLine", 1, 1, "10");
    cellWidget<QCheckBox>(page, "tblCANopenLine", 3)->setChecked(true);
    d.leavePage();
    // Comparing all settings, not just the edited ones, also catches a fourth key written by the
    // way. The three names stand in the sorted order that changedKeys() returns.
    QCOMPARE(changedKeys(before, allSettings(d.db())),
             (QStringList{"co_node_id", "nmtmaster", "overwrite_predef"}));
    QCOMPARE(lineSetting(d, "nmtmaster", 2), QStringLiteral("1"));
    QCOMPARE(lineSetting(d, "co_node_id", 2), QStringLiteral("10"));
    QCOMPARE(lineSetting(d, "overwrite_predef", 2), QStringLiteral("1"));
    // Line 0's elements are as they were.
    QCOMPARE(lineSetting(d, "nmtmaster", 0), nmtLine0);
    QCOMPARE(lineSetting(d, "overwrite_predef", 0), predefLine0);
    QVERIFY(d.desktop->modified());
}

void TestCANopenStackSettingsPage::blockTransferAndSleepMode()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QTableWidget *optional = table(page, "tblOptional");
    // This pointer, like the table's, is used again after the page has been left and shown anew.
    // The test relies on the form and its cell widgets living on through each refresh.
    auto *block = cellWidget<QCheckBox>(page, "tblOptional", 4);
    QVERIFY(!block->isChecked());
    // No flags at all means the block size cell can be neither selected nor edited while block
    // transfer is off.
    QCOMPARE(int(optional->item(5, 1)->flags()), 0);
    QVERIFY(!cellWidget<QCheckBox>(page, "tblOptional", 7)->isEnabled());
    block->setChecked(true);
    // Checking the box alone brings up 32 and 64; the test has entered neither. Both are then
    // stored on leaving, together with "0" for the CRC box, which became enabled but was left
    // unchecked.
    QCOMPARE(cell(page, "tblOptional", 5, 1), QStringLiteral("32"));
    QCOMPARE(cell(page, "tblOptional", 6, 1), QStringLiteral("64"));
    QVERIFY(cellWidget<QCheckBox>(page, "tblOptional", 7)->isEnabled());
    d.leavePage();
    QCOMPARE(setting(d, "sdo_blocktransfer_supported"), QStringLiteral("1"));
    QCOMPARE(setting(d, "sdo_blocktransfer_block_size"), QStringLiteral("32"));
    QCOMPARE(setting(d, "sdo_blocktransfer_min_data"), QStringLiteral("64"));
    QCOMPARE(setting(d, "sdo_blocktransfer_crc_supported"), QStringLiteral("0"));

    // Off: the stored block values stay whatever the cells hold.
    d.db()->setGeneralSettingsValue("sdo_blocktransfer_block_size", "100");
    Desktop::settle();
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QCOMPARE(cell(page, "tblOptional", 5, 1), QStringLiteral("100"));
    block->setChecked(false);
    // Item flags restrict the user, not setText(), so the test can put 7 into the cell with block
    // transfer switched off. The save has to ignore it and keep 100.
    optional->item(5, 1)->setText("7");
    d.leavePage();
    QCOMPARE(setting(d, "sdo_blocktransfer_supported"), QStringLiteral("0"));
    QCOMPARE(setting(d, "sdo_blocktransfer_block_size"), QStringLiteral("100"));
    QCOMPARE(setting(d, "sdo_blocktransfer_min_data"), QStringLiteral("64"));

    // Either switch of expert mode shows CiA 454 in the sleep mode; the
    // user's choice after it is what the page stores.
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    auto *sleep = cellWidget<QComboBox>(page, "tblOptional", 2);
    auto *nmt = cellWidget<QComboBox>(page, "tblCANopenLine", 0);
    QCOMPARE(sleep->currentText(), QStringLiteral("No"));
    QAction *expert = d.desktop->action("actionEnable_Expert_Mode");
    QVERIFY(expert->isChecked());
    // The action is checkable and was just seen to be checked, so this first trigger turns expert
    // mode off and the second one below turns it on again.
    expert->trigger();
    QVERIFY(!sleep->isEnabled());
    QVERIFY(!nmt->isEnabled());
    QVERIFY(!table(page, "tblIndications")->isEnabled());
    QVERIFY(!child<QPushButton>(page, "btnImportSettings")->isEnabled());
    // Expert mode off does not disable the page as a whole: the check box in row 0 of the same
    // table stays usable while the sleep mode in row 2 does not.
    QVERIFY(cellWidget<QCheckBox>(page, "tblOptional", 0)->isEnabled());
    QCOMPARE(sleep->currentText(), QStringLiteral("CiA 454"));
    // A disabled combo box still accepts setCurrentIndex(). Entry 1 is set here so that the return
    // to expert mode has something to replace: the box must show "CiA 454" again, and "2", its
    // index, is what gets stored.
    sleep->setCurrentIndex(1);
    expert->trigger();
    QVERIFY(sleep->isEnabled() && nmt->isEnabled());
    QCOMPARE(sleep->currentText(), QStringLiteral("CiA 454"));
    d.leavePage();
    QCOMPARE(setting(d, "sleep_mode_selection"), QStringLiteral("2"));
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    sleep->setCurrentIndex(1);
    d.leavePage();
    QCOMPARE(setting(d, "sleep_mode_selection"), QStringLiteral("1"));
    // A stored value beyond the entries leaves the box without one; a
    // visit keeps the stored value, a choice replaces it.
    d.db()->setGeneralSettingsValue("sleep_mode_selection", "4");
    Desktop::settle();
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    // The stored 4 has no entry, so the box has no selection. Saving the index without regard to
    // edits would write "-1" over the 4, which the visit below rules out.
    QCOMPARE(sleep->currentIndex(), -1);
    d.leavePage();
    QCOMPARE(setting(d, "sleep_mode_selection"), QStringLiteral("4"));
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    sleep->setCurrentIndex(0);
    d.leavePage();
    QCOMPARE(setting(d, "sleep_mode_selection"), QStringLiteral("0"));
}

void TestCANopenStackSettingsPage::indicationsAndUsdo()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    d.db()->setGeneralSettingsValue("event_led", "2");
    // As a number this would be one, yet the group shows it as off. If the page wrote back what it
    // shows, the text would become "0", so "01" reveals a save without an edit.
    d.db()->setGeneralSettingsValue("usdo_server_enabled", "01");
    d.db()->setGeneralSettingsValue("usdo_server_cnt", "3");
    Desktop::settle();
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    // Rows 23 and 24 are the red and the green LED function. Both take their count from the single
    // setting event_led, so the 2 stored above shows twice.
    QCOMPARE(cell(page, "tblIndications", 23, 0), QStringLiteral("2"));
    QCOMPARE(cell(page, "tblIndications", 24, 0), QStringLiteral("2"));
    // The red count edited shows in the green row and is the one saved.
    edit(page, "tblIndications", 23, 0, "5");
    QCOMPARE(cell(page, "tblIndications", 24, 0), QStringLiteral("5"));
    // Column 0 of this table holds the count and column 1 the function name, so this edit goes to
    // fct_nmt and leaves the count alone.
    edit(page, "tblIndications", 17, 1, "onNmt");
    // Server group off: its values are saved all the same.
    QVERIFY(!child<QGroupBox>(page, "gbServer")->isChecked());
    QCOMPARE(cell(page, "tblServer", 0, 1), QStringLiteral("3"));
    edit(page, "tblServer", 0, 1, "4");
    d.leavePage();
    QCOMPARE(setting(d, "event_led"), QStringLiteral("5"));
    QCOMPARE(setting(d, "fct_nmt"), QStringLiteral("onNmt"));
    // The group shown off for "01" was not touched: its text stays.
    QCOMPARE(setting(d, "usdo_server_enabled"), QStringLiteral("01"));
    QCOMPARE(setting(d, "usdo_server_cnt"), QStringLiteral("4"));
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QCOMPARE(cell(page, "tblIndications", 23, 0), QStringLiteral("5"));
    QCOMPARE(cell(page, "tblIndications", 24, 0), QStringLiteral("5"));

    // The green count edited is saved too.
    edit(page, "tblIndications", 24, 0, "6");
    QCOMPARE(cell(page, "tblIndications", 23, 0), QStringLiteral("6"));
    // Dynamic registration off hides the count column.
    auto *dynamic = child<QCheckBox>(page, "cbDynamicIndication");
    QVERIFY(dynamic->isChecked());
    // click() emits clicked() as well as toggled(), as a user's click does, while setChecked()
    // would emit toggled() only. The test thus works whichever signal the form listens to.
    dynamic->click();
    QVERIFY(table(page, "tblIndications")->isColumnHidden(0));
    d.leavePage();
    // The count typed before the column was hidden is stored all the same: hiding changes the
    // display, not what is saved.
    QCOMPARE(setting(d, "event_led"), QStringLiteral("6"));
    QCOMPARE(setting(d, "enable_dynamic"), QStringLiteral("0"));
}

void TestCANopenStackSettingsPage::visitsStoreNothing()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    d.db()->setGeneralSettingsValue("nmtmaster", "1");
    d.db()->setGeneralSettingsValue("co_node_id", "5");
    Desktop::settle();
    d.saveAs();
    // PageKeys has the switches for block transfer and the client queue but not the values that
    // depend on them. The four are added here so that a visit which stores their defaults is
    // noticed.
    const QStringList keys = PageKeys + QStringList{"sdo_blocktransfer_block_size", "sdo_blocktransfer_min_data",
                                                   "sdo_blocktransfer_crc_supported", "sdo_client_queue_size"};
    const auto before = pageSettings(d.db(), keys);
    d.showLine(2);
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QCOMPARE(cellWidget<QComboBox>(page, "tblCANopenLine", 0)->currentText(), QStringLiteral("NMT Master"));
    QCOMPARE(cell(page, "tblCANopenLine", 1, 1), QStringLiteral("5"));
    d.leavePage();
    // The line is changed before the comparison as well, since a line change is a further occasion
    // for pages to save.
    d.showLine(0);
    QCOMPARE(changedKeys(before, pageSettings(d.db(), keys)), QStringList());
    QCOMPARE(lineSetting(d, "nmtmaster", 1), QStringLiteral("1"));

    // On the J1939 line the page is disabled and saves nothing, even with
    // a cell changed behind its back.
    d.showLine(1);
    QVERIFY(!page->isEnabled());
    // The page is gone from the tool box but the form object still exists, so the pointer stays
    // valid. As it cannot be left by way of the tool box, saveData() is called directly below.
    QCOMPARE(d.pageIndex(PageTitle), -1);
    edit(page, "tblCANopen", 0, 1, "other.h");
    page->saveData();
    d.showLine(0);
    QCOMPARE(changedKeys(before, pageSettings(d.db(), keys)), QStringList());
    QVERIFY(page->isEnabled());
}

void TestCANopenStackSettingsPage::firstRefreshStoresNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bare.qvxp"));
    {
        // The inner block ends the life of this database before the desktop opens the same file.
        ObjectDataBase bare;
        QVERIFY(bare.createNewDataBase());
        bare.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
        QVERIFY(bare.saveDataBase(path));
    }
    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    // Declared before the desktop and so destroyed after it, which keeps it available for
    // questions raised while the project is opened or closed.
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<CANopenStackSettingsForm *>();
    QVERIFY(page);
    ObjectDataBase *db = desktop.db();
    // The page shows its defaults and stores none of them: the project holds
    // what its file holds, with the open's own new_init_structure.
    QMap<QString, QString> held;
    {
        // The expected state is read back from the file, not spelled out, so keys that creating or
        // saving a project adds by itself are part of it.
        ObjectDataBase file;
        QVERIFY(file.openDataBase(path, true));
        held = allSettings(&file);
    }
    held.insert(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    QCOMPARE(allSettings(db), held);
    QVERIFY(!desktop.modified());
    QCOMPARE(cellWidget<QComboBox>(page, "tblCANopenLine", 0)->currentText(), QStringLiteral("NMT Slave"));
    QCOMPARE(cellWidget<QComboBox>(page, "tblOptional", 2)->currentText(), QStringLiteral("No"));
    // The form's initial texts do not survive the refresh.
    QCOMPARE(cell(page, "tblCANopenLine", 1, 1), QString());
    QCOMPARE(cell(page, "tblOptional", 3, 1), QString());
    QCOMPARE(cell(page, "tblOptional", 26, 1), QString());
    QCOMPARE(cell(page, "tblServer", 0, 1), QString());
    QVERIFY(!cellWidget<QCheckBox>(page, "tblCANopen", 1)->isChecked());
    // No enable_dynamic: the box is on and the count column shown.
    QVERIFY(child<QCheckBox>(page, "cbDynamicIndication")->isChecked());
    QVERIFY(!table(page, "tblIndications")->isColumnHidden(0));

    // An edit stores its own item only.
    desktop.toolBox()->setCurrentWidget(page);
    Desktop::settle();
    edit(page, "tblCANopen", 0, 1, "app.h");
    // Saving directly, without a change of page, keeps the comparison to what this page writes:
    // the earlier state plus applicationheader and nothing else.
    page->saveData();
    held.insert(QStringLiteral("applicationheader"), QStringLiteral("app.h"));
    QCOMPARE(allSettings(db), held);
    Desktop::settle();
    QVERIFY(desktop.modified());
}

void TestCANopenStackSettingsPage::laterCANopenLineStoresNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("j1939first.qvxp"));
    {
        ObjectDataBase bare;
        QVERIFY(bare.createNewDataBase());
        bare.addNode(1, ObjectDataBase::NODE_DATA_T());
        bare.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
        bare.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("1"));
        QVERIFY(bare.saveDataBase(path));
    }
    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<CANopenStackSettingsForm *>();
    ObjectDataBase *db = desktop.db();
    // Line 0 speaks J1939 only: the page is disabled and has stored nothing.
    QVERIFY(!page->isEnabled());
    // Both keys would show up if the page stored its display: the indication box, for example, is
    // shown as on when enable_dynamic is missing, and saving that would create the key.
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("event_led")));
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("enable_dynamic")));
    QVERIFY(!desktop.modified());
    // This is the first time the page is enabled in this run, so a save tied to that first refresh
    // would show in the checks that follow.
    desktop.choose(1);
    Desktop::settle();
    QVERIFY(page->isEnabled());
    // Shown on the CANopen line, the page still stores nothing.
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("event_led")));
    QVERIFY(!desktop.modified());
}

void TestCANopenStackSettingsPage::settingsImport()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    ObjectDataBase *db = d.db();
    // The source: every key of the import with a value of its own, written
    // past the page, which saves only what it shows.
    const QStringList keys = {
        "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
        "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
        "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
        "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
        "event_time", "event_store", "event_lss", "event_manager", "event_mpdo", "event_pdo_update",
        "lss_supported", "canfd_supported", "init_static_variables", "compact_array_description",
        "generate_generation_counter", "generate_string_defaults", "user_defines", "hw_defines",
        "sleep_wait_time", "sleep_mode_selection", "sdo_blocktransfer_supported",
        "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_min_data", "sdo_blocktransfer_block_size"};
    // Guards the list itself: a key dropped by mistake would otherwise shorten the loops below
    // without any failure.
    QCOMPARE(keys.size(), 40);
    const QString source = d.path(QStringLiteral("source.qvxp"));
    {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        // Per-line lists hold one element per line of their project.
        other.addNode(1, ObjectDataBase::NODE_DATA_T());
        other.addNode(2, ObjectDataBase::NODE_DATA_T());
        // Each key gets a text that contains its own name, so a value copied to the wrong key is
        // noticed. The assignments after the loop replace four of them with values the page can
        // show as numbers or entries.
        for (const QString &key : keys)
            other.setGeneralSettingsValue(key, QStringLiteral("src_") + key);
        other.setGeneralSettingsValue("co_node_id", "3,4,5");
        other.setGeneralSettingsValue("nmtmaster", "1,0,2");
        other.setGeneralSettingsValue("event_led", "7");
        other.setGeneralSettingsValue("sleep_mode_selection", "2");
        // Not among the imported keys. The project's own "mine" has to survive, which shows that
        // the import copies a fixed set and not every setting of the source.
        other.setGeneralSettingsValue("fct_nmt", "notCopied");
        QVERIFY(other.saveDataBase(source));
    }
    const QString partial = d.path(QStringLiteral("partial.qvxp"));
    {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        other.setGeneralSettingsValue("user_defines", "#define PARTIAL");
        QVERIFY(other.saveDataBase(partial));
    }
    db->setGeneralSettingsValue("hw_defines", "#define MINE");
    db->setGeneralSettingsValue("fct_nmt", "mine");
    Desktop::settle();

    d.showLine(2);
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    auto *button = child<QPushButton>(page, "btnImportSettings");
    // The answer is queued before the click because the file dialog is asked for inside it.
    // pending() at 0 afterwards proves that the dialog did come up and took the answer.
    d.prompt.file(QStringLiteral("Select project file"), source);
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(d.prompt.lastFilter, QStringLiteral("Project Files (*.qvxp)"));
    QCOMPARE(setting(d, "co_node_id"), QStringLiteral("3,4,5"));
    QCOMPARE(setting(d, "fct_nmt"), QStringLiteral("mine"));
    // The four keys left out here do not hold the "src_" text in the source; their values are
    // compared one by one instead.
    for (const QString &key : keys) {
        if (key != QLatin1String("co_node_id") && key != QLatin1String("nmtmaster") && key != QLatin1String("event_led")
            && key != QLatin1String("sleep_mode_selection"))
            QCOMPARE(db->getGeneralSettingsValue(key), QStringLiteral("src_") + key);
    }
    // The page shows the import for line 2 at once; leaving it keeps it.
    QCOMPARE(cell(page, "tblCANopenLine", 1, 1), QStringLiteral("5"));
    QCOMPARE(cellWidget<QComboBox>(page, "tblCANopenLine", 0)->currentIndex(), 2);
    d.leavePage();
    QCOMPARE(setting(d, "co_node_id"), QStringLiteral("3,4,5"));
    QCOMPARE(setting(d, "nmtmaster"), QStringLiteral("1,0,2"));
    QCOMPARE(setting(d, "event_led"), QStringLiteral("7"));
    QCOMPARE(setting(d, "sleep_mode_selection"), QStringLiteral("2"));
    QCOMPARE(setting(d, "applicationheader"), QStringLiteral("src_applicationheader"));
    // QSettings objects on the same store share their values within a process, so this one also
    // sees the path written by the second import and serves for the check at the end.
    QSettings settings;
    QCOMPARE(settings.value("General/importpath").toString(), source);

    // A source without hw_defines keeps the project's.
    db->setGeneralSettingsValue("hw_defines", "#define MINE");
    Desktop::settle();
    page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    d.prompt.file(QStringLiteral("Select project file"), partial);
    button->click();
    QCOMPARE(setting(d, "user_defines"), QStringLiteral("#define PARTIAL"));
    QCOMPARE(setting(d, "hw_defines"), QStringLiteral("#define MINE"));

    // A text file warns and copies nothing; the path stays.
    const QString text = d.path(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no project\n");
    file.close();
    // Taken after both imports, so the comparison below covers the failed one alone.
    const auto before = allSettings(db);
    d.prompt.file(QStringLiteral("Select project file"), text);
    d.prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                         QStringLiteral("%1 could not be opened as a project.").arg(text),
                                         QString(), QMessageBox::Ok),
                     QMessageBox::Ok);
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    Desktop::settle();
    QCOMPARE(changedKeys(before, allSettings(db)), QStringList());
    QCOMPARE(settings.value("General/importpath").toString(), partial);
}

void TestCANopenStackSettingsPage::settingsSearch()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    d.db()->setGeneralSettingsValue("sdo_blocktransfer_block_size", "20");
    Desktop::settle();
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    QCOMPARE(cell(page, "tblOptional", 5, 1), QStringLiteral("20"));
    SearchSettingDialog dialog(page);
    auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("edtSearchText"));
    auto *next = dialog.findChild<QPushButton *>(QStringLiteral("btnSearchNext"));
    text->setText(QStringLiteral("CO_SDO_BLOCK"));
    next->click();
    // Found in the tool tips: the block-transfer cell under its check box
    // has no text, the block size has one.
    QTableWidget *optional = table(page, "tblOptional");
    // A cell without text has nothing to colour in the foreground, so the hit is marked by a
    // translucent background. The block size cell shows 20, and there the same orange colours the
    // text.
    QCOMPARE(optional->item(4, 1)->background().color(), QColor(255, 140, 50, 50));
    QCOMPARE(optional->item(5, 1)->foreground().color(), QColor(255, 140, 50));
}

void TestCANopenStackSettingsPage::screenshots()
{
    SettingsDesktop d;
    d.start({5, 2, 1});
    // These values only fill the pictures, so that cells, the block transfer rows and the USDO
    // server group appear in use. The slot compares nothing after this.
    d.db()->setGeneralSettingsValue("co_node_id", "16");
    d.db()->setGeneralSettingsValue("applicationheader", "app.h");
    d.db()->setGeneralSettingsValue("sdo_blocktransfer_supported", "1");
    d.db()->setGeneralSettingsValue("usdo_server_enabled", "1");
    d.db()->setGeneralSettingsValue("usdo_server_cnt", "5");
    Desktop::settle();
    auto *page = d.showPage<CANopenStackSettingsForm>(PageTitle);
    d.window()->resize(1280, 960);
    d.window()->show();
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    // One name per tab in the order of the tabs; a fifth tab would make names.at(i) run past the
    // end of the list.
    const QStringList names = {"basic", "optional", "indications", "usdo"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Desktop::settle();
        saveScreenshot(d.window(), QStringLiteral("canopenstacksettings_%1").arg(names.at(i)));
    }
}

// QTEST_MAIN supplies main() with the QApplication that widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestCANopenStackSettingsPage)
#include "tst_canopenstacksettingspage.moc"
