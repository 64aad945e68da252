/*
 * Shows a project's general settings in tabbed tables, with one extra tab per hardware target. The
 * constructor puts the check and combo boxes into the table cells, and updateData then fills them
 * from the database whenever the settings or the project change. Small slots open or close the
 * cells that depend on a switch. Edits stay in the widgets, because saveData is empty; the import
 * hands the database its list of keys, and the page is filled again through updateData. The active
 * target is marked in its tab title, and an open rename is tracked by editor and tab index, so
 * target tabs have to go through removeTargetTab.
 */
#include "generalsettingsform2.h"

#include "highlighters.h"
#include "prompt.h"
#include "settingscells.h"
#include "settingsimport.h"
#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "targettabs.h"
#include "targetsettingsform.h"
#include "ui_generalsettingsform2.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <climits>
#include <iterator>

namespace {

using namespace SettingsCells;
using SettingsValue::readDecimal;

using ChangeSet = ObjectDataBase::ChangeSet;

// The mark of the active target, appended to its tab title without a blank.
const QString &ActiveMarker = TargetTabs::activeMarker();

// Pairs a table row with the setting shown in it, so that a list can skip rows or name one key for
// two rows. The plain key arrays further down can't do that, as there the position is the row.
struct RowKey
{
    int row;
    // A string literal, read as Latin-1 when the setting is looked up.
    const char *key;
};

// The numbers of dynamically registered indication functions, column 0 of
// tblIndications. Both LED rows show the one count of LED events; rows 1
// and 12 to 14 have no count of their own (the PDO count of row 11 serves
// the PDO rows).
const RowKey IndicationCounts[] = {
    {0, "event_can"}, {2, "event_sdo_server_read"}, {3, "event_sdo_server_write"},
    {4, "event_sdo_server_check_write"}, {5, "event_ssdo_domain_write"}, {6, "event_ssdo_domain_read"},
    {7, "event_sdo_client_read"}, {8, "event_sdo_client_write"}, {9, "event_sdorouter"}, {10, "event_srd"},
    {11, "event_pdo"}, {15, "event_pdo_update"}, {16, "event_mpdo"}, {17, "event_nmt"}, {18, "event_errctrl"},
    {19, "event_store"}, {20, "event_gfc"}, {21, "event_sync"}, {22, "event_sync_finished"}, {23, "event_led"},
    {24, "event_led"}, {25, "event_emcy"}, {26, "event_emcy_consumer"}, {27, "event_time"}, {28, "event_lss"},
    {29, "event_manager"}, {30, "event_cfg"}, {31, "event_flyma"}, {32, "object_changed_event"},
    {33, "isotp_server_event"}, {34, "isotp_client_event"}, {35, "event_idnego"}};

// The names of the static indication functions, column 1 of tblIndications.
const RowKey IndicationNames[] = {
    {0, "fct_can"}, {1, "fct_comm"}, {2, "fct_sdo_server_read"}, {3, "fct_sdo_server_write"},
    {4, "fct_sdo_server_check_write"}, {7, "fct_sdo_client_read"}, {8, "fct_sdo_client_write"},
    {12, "fct_pdo"}, {13, "fct_pdo_sync"}, {14, "fct_pdo_receive"}, {16, "fct_mpdo"}, {17, "fct_nmt"},
    {18, "fct_errctrl"}, {19, "fct_store"}, {21, "fct_sync"}, {22, "fct_sync_finished"}, {23, "fct_led_red"},
    {24, "fct_led_green"}, {25, "fct_emcy"}, {26, "fct_emcy_consumer"}, {27, "fct_time"}, {28, "fct_lss"},
    {29, "fct_manager"}, {30, "fct_cfgman"}, {31, "fct_flyma"}};

// Row 7 is left out because it holds the limit-check box, which is loaded as a switch and not as
// text.
const RowKey UsdoTexts[] = {
    {0, "usdo_server_cnt"}, {1, "usdo_server_bulk_timeout"}, {2, "usdo_server_domain_write_ind_size"},
    {3, "usdo_server_ind_read_cnt"}, {4, "usdo_server_ind_write_cnt"}, {5, "usdo_server_ind_check_write_cnt"},
    {6, "usdo_server_ind_domain_write_cnt"}, {8, "usdo_server_read_ind_function"},
    {9, "usdo_server_write_ind_function"}, {10, "usdo_server_domain_write_ind_function"},
    {11, "usdo_client_cnt"}, {12, "usdo_client_ind_read_cnt"}, {13, "usdo_client_ind_write_cnt"}};

// Column 0 of tblISOTP and tblUDS, rows 0 up.
const char *const IsoTpKeys[] = {"isotp_client_con",     "isotp_server_con",           "isotp_dyn_server_ind",
                                 "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind", "isotp_dyn_split_ind"};
// The position in the array is the table row, so a key inserted in the middle moves all later ones
// down by one row.
const char *const UdsKeys[] = {"uds_seedkey_length", "uds_session_timeout", "uds_physical_request_id",
                               "uds_physical_response_id", "uds_functional_request_id"};

// What "Import Settings" copies, in the order of copying.
const QStringList ImportedKeys = {
    "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
    "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
    "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
    "event_time", "event_store", "event_lss", "event_manager", "event_mpdo", "event_pdo_update",
    "lss_supported", "canfd_supported", "init_static_variables", "compact_array_description",
    "generate_generation_counter", "generate_string_defaults", "user_defines", "hw_defines",
    "sleep_wait_time", "sleep_mode_selection", "sdo_blocktransfer_supported",
    "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_min_data", "sdo_blocktransfer_block_size"};

// The ISO-TP settings that switching the UDS server on brings with it:
// one client connection, two server connections, one dynamic indication
// of each kind.
const char *const IsoTpForUds[] = {"1", "2", "1", "1", "1", "1"};



// Selects the entry of that index; an index outside the list selects none.
void selectIndex(QComboBox *box, qlonglong index)
{
    // The range is checked in 64 bits before the value is narrowed. Cast first, 4294967296 would
    // turn into 0 and select the first entry; here it clears the selection.
    if (box)
        box->setCurrentIndex(index < 0 || index >= box->count() ? -1 : int(index));
}

// Gives the state in the form the stateChanged slots take, so that updateData can call them
// directly. A missing box counts as unchecked.
int stateOf(const QCheckBox *box)
{
    return box && box->isChecked() ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// The order matters: the cell widgets must be in place before the closing updateData call, which
// finds most of them by table and row.
GeneralSettingsForm2::GeneralSettingsForm2(bool flag, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::GeneralSettingsForm2)
    , mFlag(flag)
{
    // Besides creating the widgets, setupUi connects the slots named on_object_signal by name.
    // Renaming a widget in the form or such a slot cuts the connection without a compile error.
    ui->setupUi(this);
    // The first page holds an earlier single-table arrangement of the same
    // settings that the page does not use; it opens on "CANopen".
    ui->tabWidget->removeTab(0);
    ui->tabWidget->setCurrentIndex(0);

    auto *nmt = new QComboBox(this);
    nmt->addItem(tr("NMT Slave"), 0);
    nmt->addItem(tr("NMT Master"), 1);
    nmt->addItem(tr("NMT Master or Slave"), 2);
    // Connected after the entries are added, since the first addItem already changes the current
    // index from -1 to 0 and would call the slot.
    connect(nmt, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GeneralSettingsForm2::handleMSClick);
    ui->tblCommon->setCellWidget(0, ValueColumn, nmt);
    putCheckBox(ui->tblCommon, 5);

    // Kept in a member because updateData passes its state on to handleFDSetting after loading.
    mCanFd = new QCheckBox(this);
    mCanFd->setToolTip(tr("Enable CAN FD for CANopen FD or J1939 FD"));
    connect(mCanFd, &QCheckBox::stateChanged, this, &GeneralSettingsForm2::handleFDSetting);
    ui->tblQueue->setCellWidget(7, ValueColumn, mCanFd);

    putCheckBox(ui->tblOptional, 0);
    putCheckBox(ui->tblOptional, 1);
    auto *sleepMode = new QComboBox(this);
    sleepMode->addItems({QStringLiteral("No"), QStringLiteral("CiA 447"), QStringLiteral("CiA 454")});
    ui->tblOptional->setCellWidget(2, ValueColumn, sleepMode);
    mSdoBlockTransfer = new QCheckBox(this);
    connect(mSdoBlockTransfer, &QCheckBox::stateChanged, this, &GeneralSettingsForm2::handleSdoBlockTransfer);
    ui->tblOptional->setCellWidget(4, ValueColumn, mSdoBlockTransfer);
    putCheckBox(ui->tblOptional, 7);
    mSdoClientQueue = new QCheckBox(this);
    mSdoClientQueue->setEnabled(true);
    mSdoClientQueue->setCheckable(true);
    connect(mSdoClientQueue, &QCheckBox::stateChanged, this, &GeneralSettingsForm2::handleSdoClientQueue);
    ui->tblOptional->setCellWidget(8, ValueColumn, mSdoClientQueue);
    putCheckBox(ui->tblOptional, 10);
    putCheckBox(ui->tblQueue, 5);
    putCheckBox(ui->tblQueue, 6);
    // The SDO and the USDO server share one limit-check switch.
    connect(putCheckBox(ui->tblOptional, 11), &QCheckBox::stateChanged, this,
            &GeneralSettingsForm2::handleLimitCheck);
    // Both boxes report to the same slot, which copies the new state to the other one.
    connect(putCheckBox(ui->tblUSDO, 7), &QCheckBox::stateChanged, this,
            &GeneralSettingsForm2::handleLimitCheck);
    // These rows match the loadFlag calls in updateData. A switch added here needs its load there,
    // and a load there needs its box here.
    for (int row : {13, 14, 15, 16, 17, 18, 21, 22, 24})
        putCheckBox(ui->tblOptional, row);
    for (int row : {0, 1, 2, 4})
        putCheckBox(ui->tblGeneration, row);
    auto *endian = new QComboBox(this);
    endian->addItems({QStringLiteral("Little Endian"), QStringLiteral("Big Endian")});
    ui->tblHardware->setCellWidget(1, ValueColumn, endian);
    putCheckBox(ui->tblHardware, 2);
    putCheckBox(ui->tblHardware, 3);

    // Only the tabs go. removeTab doesn't delete the page widget, so the table pointers stay valid
    // and updateData still fills the hidden tables.
    if (mFlag) {
        ui->tblCommon->hide();
        ui->tblOptional->hide();
        ui->tblIndications->hide();
        ui->tblUSDO->hide();
        // "CANopen", "Optional Services", "Indication functions" and "USDO"
        // go; "Queue && Buffer", "Generation", "Hardware/Target" and
        // "ISO-TP && UDS" stay.
        ui->tabWidget->removeTab(0);
        // Each removal moves the later tabs down by one. Counted before this block, the four calls
        // take the tabs 0, 2, 3 and 6, so changing their order or the tabs in the form means
        // working out the indexes again.
        ui->tabWidget->removeTab(1);
        ui->tabWidget->removeTab(1);
        ui->tabWidget->removeTab(3);
    }

    // With this policy a right click emits customContextMenuRequested, and the slot of that name
    // builds the menu from the actions below.
    ui->tabWidget_2->setContextMenuPolicy(Qt::CustomContextMenu);
    mActAddTarget = new QAction(tr("Add new target"), this);
    mActDelTarget = new QAction(tr("Remove target"), this);
    mActRenameTarget = new QAction(tr("Rename target"), this);
    mActSetTarget = new QAction(tr("Set as active target"), this);
    mActUnsetTarget = new QAction(tr("Unset active target"), this);
    connect(mActAddTarget, &QAction::triggered, this, &GeneralSettingsForm2::handleAddTarget);
    connect(mActDelTarget, &QAction::triggered, this, &GeneralSettingsForm2::handleDelTarget);
    connect(mActRenameTarget, &QAction::triggered, this, &GeneralSettingsForm2::handleRenameTarget);
    connect(mActSetTarget, &QAction::triggered, this, &GeneralSettingsForm2::handleSetTarget);
    connect(mActUnsetTarget, &QAction::triggered, this, &GeneralSettingsForm2::handleUnsetTarget);

    // Runs after the cell widgets are set, so that they count towards the row heights.
    for (QTableWidget *table : findChildren<QTableWidget *>())
        table->resizeRowsToContents();

    // One highlighter per defines editor for the page's life; each document
    // owns its highlighter.
    new AnsiCHighlighter(ui->plainTextEdit->document());
    new AnsiCHighlighter(ui->textHDefines->document());

    // First load, sent as a project change so that it passes the filter in updateData. During
    // construction the virtual call runs this class's version, even for an object of a derived
    // class.
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

GeneralSettingsForm2::~GeneralSettingsForm2()
{
    // Frees only the structure with the widget pointers; the widgets are children of the page and
    // go with it.
    delete ui;
}

void GeneralSettingsForm2::saveData()
{
    // The page only shows the settings; the import is its only way of
    // writing them.
}

// Setting the widgets emits their change signals in the middle of the load. The slots connected to
// them in the constructor only touch other widgets, so they may run here, but one that wrote to
// the database would turn loading into saving.
void GeneralSettingsForm2::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mProjectDatabase)
        return;
    if (modification.kind != ChangeSet::GeneralSettingsChanged && modification.kind != ChangeSet::ProjectChanged)
        return;
    ObjectDataBase *db = mProjectDatabase;
    auto value = [db](const char *key) { return db->getGeneralSettingsValue(QLatin1String(key)); };
    auto loadText = [&](QTableWidget *table, int row, const char *key) {
        setItemText(table, row, ValueColumn, value(key));
    };
    // Leaves the cell as it is when the project has no such setting, so a text already there, such
    // as one from the form, isn't replaced by an empty one.
    auto loadKept = [&](QTableWidget *table, int row, const char *key) {
        if (db->existGeneralSettingsValue(QLatin1String(key)))
            loadText(table, row, key);
    };
    // A switch is on exactly when its text reads as the decimal integer 1.
    auto loadFlag = [&](QTableWidget *table, int row, const char *key) {
        if (QCheckBox *box = checkBoxAt(table, row))
            box->setChecked(SettingsValue::isDecimalOne(value(key)));
    };
    // Compares the number itself, so a setting read as 2 or -1 leaves the box off.
    auto loadFlagC = [&](QTableWidget *table, int row, const char *key) {
        if (QCheckBox *box = checkBoxAt(table, row))
            box->setChecked(SettingsValue::readSigned(value(key)) == 1);
    };

    // Only the low eight bits count: a value read as 258 becomes 2 and selects "NMT Master or
    // Slave".
    const quint8 nmtMaster = quint8(readDecimal(value("nmtmaster")));
    selectIndex(comboBoxAt(ui->tblCommon, 0), nmtMaster);
    // Called directly because the combo box emits nothing when the index stays the same, and the
    // flags of row 4 would then not be set. The direct slot calls after the CAN FD, block transfer
    // and client queue switches have the same reason.
    handleMSClick(nmtMaster);
    loadKept(ui->tblCommon, 1, "applicationheader");
    loadText(ui->tblCommon, 2, "co_node_id");
    loadText(ui->tblCommon, 3, "co_node_id_fct");
    loadText(ui->tblCommon, 4, "co_ml_ms");
    // Unlike the switches read by loadFlag, each value with a non-zero low byte checks this box: 2
    // does, 256 does not.
    if (QCheckBox *box = checkBoxAt(ui->tblCommon, 5))
        box->setChecked(quint8(readDecimal(value("overwrite_predef"))) != 0);
    loadFlag(ui->tblQueue, 7, "canfd_supported");
    handleFDSetting(stateOf(mCanFd));
    loadText(ui->tblCommon, 6, "mp_simultan");
    loadKept(ui->tblQueue, 0, "receivebuffersize");
    loadKept(ui->tblQueue, 1, "transmitbuffersize");
    loadText(ui->tblQueue, 2, "additional_cob_count");
    loadText(ui->tblQueue, 3, "user_tx_cob");
    loadText(ui->tblQueue, 4, "user_rx_cob");
    loadFlag(ui->tblQueue, 5, "sorted_coblist");
    loadFlag(ui->tblQueue, 6, "only_one_hb_buffer");
    // The J1939 edition keeps one buffer per heartbeat consumer out of view.
    if (QCoreApplication::applicationName() == QLatin1String("J1939 Corvane"))
        ui->tblQueue->hideRow(6);
    loadFlag(ui->tblOptional, 0, "lss_supported");
    loadFlag(ui->tblOptional, 1, "lss_inquiry_supported");
    loadFlag(ui->tblOptional, 4, "sdo_blocktransfer_supported");
    // Must come before rows 5 and 6 are loaded. The slot puts 32 and 64 into empty cells, and the
    // two loads that follow replace these with the stored values; the other way round, the page
    // could show a default as if it were stored.
    handleSdoBlockTransfer(stateOf(mSdoBlockTransfer));
    loadText(ui->tblOptional, 5, "sdo_blocktransfer_block_size");
    loadText(ui->tblOptional, 6, "sdo_blocktransfer_min_data");
    loadFlag(ui->tblOptional, 7, "sdo_blocktransfer_crc_supported");
    // The stored number is the position in the list: 0 for "No", 1 for "CiA 447", 2 for "CiA 454".
    // Other numbers leave the box without a selection.
    selectIndex(comboBoxAt(ui->tblOptional, 2), readDecimal(value("sleep_mode_selection")));
    loadText(ui->tblOptional, 3, "sleep_wait_time");
    if (mSdoClientQueue) {
        mSdoClientQueue->setEnabled(true);
        mSdoClientQueue->setCheckable(true);
    }
    loadFlag(ui->tblOptional, 8, "sdo_client_queue_supported");
    handleSdoClientQueue(stateOf(mSdoClientQueue));
    loadText(ui->tblOptional, 9, "sdo_client_queue_size");
    if (QCheckBox *box = checkBoxAt(ui->tblOptional, 10)) {
        box->setEnabled(true);
        box->setCheckable(true);
    }
    loadFlag(ui->tblOptional, 10, "sdo_client_queue_internal_access_supported");
    loadFlag(ui->tblOptional, 11, "limit_check");
    // Same key as the line before, so both boxes start out equal and the slot that links them has
    // nothing left to change.
    loadFlag(ui->tblUSDO, 7, "limit_check");
    loadText(ui->tblOptional, 12, "event_ssdo_domain_counter");
    loadFlag(ui->tblOptional, 13, "csdo_write_special");
    loadFlag(ui->tblOptional, 14, "emcy_routing");
    loadFlag(ui->tblOptional, 15, "sdo_routing");
    loadFlag(ui->tblOptional, 16, "bootup_manager");
    loadFlag(ui->tblOptional, 17, "config_manager");
    loadFlag(ui->tblOptional, 18, "sdo_split");
    loadText(ui->tblOptional, 19, "srdo_loop_counter");
    loadText(ui->tblOptional, 20, "co_srdo_interval");
    loadFlag(ui->tblOptional, 21, "dynod");
    loadFlag(ui->tblOptional, 22, "bitwise_mapping");
    loadText(ui->tblOptional, 23, "isotp_connection_cnt");
    loadFlag(ui->tblOptional, 24, "idnego_supported");
    for (const RowKey &count : IndicationCounts)
        setItemText(ui->tblIndications, count.row, 0, value(count.key));
    for (const RowKey &name : IndicationNames)
        setItemText(ui->tblIndications, name.row, 1, value(name.key));
    // Checked unless a valid 0: an absent or unreadable switch means on.
    // Whether the counts column shows follows the user's clicks only.
    {
        bool ok = false;
        const qlonglong dynamic = value("enable_dynamic").toLongLong(&ok, 10);
        // setChecked doesn't emit clicked, so on_cbDynamicIndication_clicked isn't run by a load.
        ui->cbDynamicIndication->setChecked(!(ok && dynamic == 0));
    }
    loadFlag(ui->tblGeneration, 0, "init_static_variables");
    loadFlag(ui->tblGeneration, 1, "compact_array_description");
    loadFlag(ui->tblGeneration, 2, "generate_generation_counter");
    loadText(ui->tblGeneration, 3, "static_memory_specifier");
    loadFlag(ui->tblGeneration, 4, "generate_string_defaults");
    loadText(ui->tblHardware, 0, "co_timer_interval");
    // 0 selects "Little Endian" and 1 "Big Endian"; other values select nothing.
    selectIndex(comboBoxAt(ui->tblHardware, 1), SettingsValue::readSigned(value("endian")));
    loadFlagC(ui->tblHardware, 2, "drv_filter");
    loadFlagC(ui->tblHardware, 3, "drv_group_filter");
    loadText(ui->tblHardware, 4, "target_id");
    // The defines are stored with their single quotes doubled.
    ui->plainTextEdit->setPlainText(value("user_defines").replace(QLatin1String("''"), QLatin1String("'")));
    ui->textHDefines->setPlainText(value("hw_defines"));
    loadTargets();
    for (const RowKey &text : UsdoTexts)
        loadText(ui->tblUSDO, text.row, text.key);
    // Setting the group boxes from code emits toggled but not clicked. Loading a project with the
    // UDS server on therefore doesn't start on_gbUDSServer_clicked, which could put its own
    // numbers into the ISO-TP table.
    ui->gbISOTP->setChecked(SettingsValue::isDecimalOne(value("isotp_supported")));
    ui->gbUDSServer->setChecked(SettingsValue::isDecimalOne(value("udsserver_supported")));
    for (int row = 0; row < int(std::size(IsoTpKeys)); ++row)
        setItemText(ui->tblISOTP, row, 0, value(IsoTpKeys[row]));
    for (int row = 0; row < int(std::size(UdsKeys)); ++row)
        setItemText(ui->tblUDS, row, 0, value(UdsKeys[row]));
}

// The NMT role, the indication table and the import can be used in expert mode only, while the LSS
// switch is enabled in both modes.
void GeneralSettingsForm2::handleExpertMode(bool exportModeActive)
{
    if (QComboBox *nmt = comboBoxAt(ui->tblCommon, 0))
        nmt->setEnabled(exportModeActive);
    if (QCheckBox *lss = checkBoxAt(ui->tblOptional, 0))
        lss->setEnabled(true);
    // Outside expert mode the sleep mode shows the EnergyBus choice, fixed.
    if (QComboBox *sleepMode = comboBoxAt(ui->tblOptional, 2)) {
        sleepMode->setCurrentIndex(2);
        sleepMode->setEnabled(exportModeActive);
    }
    ui->tblIndications->setEnabled(exportModeActive);
    ui->btnImportSettings->setEnabled(exportModeActive);
}

// Reads the page again from the database by way of a project change made up for the purpose. That
// is enough to go back, as editing a cell doesn't write to the database.
void GeneralSettingsForm2::on_btnResetChanges_clicked()
{
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

void GeneralSettingsForm2::on_btnImportSettings_clicked()
{
    // The copies announce themselves; the page reloads from those notices.
    SettingsImport::importGeneralSettings(this, mProjectDatabase, ImportedKeys);
}

// Only Qt::Checked counts as on. Rows 5 to 7 are the block size, the threshold and the CRC switch,
// which have a use only with block transfer.
void GeneralSettingsForm2::handleSdoBlockTransfer(int state)
{
    const bool on = state == Qt::Checked;
    setValueFlags(ui->tblOptional, 5, on ? OpenFlags : Qt::NoItemFlags);
    setValueFlags(ui->tblOptional, 6, on ? OpenFlags : Qt::NoItemFlags);
    setValueFlags(ui->tblOptional, 7, on ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (on) {
        // A block transfer switched on starts from the usual block and
        // threshold sizes.
        QTableWidgetItem *blockSize = ui->tblOptional->item(5, ValueColumn);
        // Only an empty cell gets the default: a block size of 100 stays when the transfer is
        // switched off and on again.
        if (blockSize && blockSize->text().isEmpty())
            blockSize->setText(QStringLiteral("32"));
        QTableWidgetItem *threshold = ui->tblOptional->item(6, ValueColumn);
        if (threshold && threshold->text().isEmpty())
            threshold->setText(QStringLiteral("64"));
    }
    // The box lies on top of the cell and doesn't follow the item's flags, so it has to be enabled
    // or disabled separately.
    if (QCheckBox *crc = checkBoxAt(ui->tblOptional, 7))
        crc->setEnabled(on);
}

void GeneralSettingsForm2::handleSdoClientQueue(int state)
{
    setValueFlags(ui->tblOptional, 9, state == Qt::Checked ? OpenFlags : Qt::NoItemFlags);
}

// Column 0 holds the counts for dynamic registration; the function names in column 1 stay visible
// either way.
void GeneralSettingsForm2::on_cbDynamicIndication_clicked(bool checked)
{
    ui->tblIndications->setColumnHidden(0, !checked);
}

void GeneralSettingsForm2::handleMSClick(int index)
{
    // Only index 2, "NMT Master or Slave", opens the co_ml_ms cell. Indexes 0 and 1 close it, and
    // so does -1 for no selection.
    setValueFlags(ui->tblCommon, 4, index > 1 ? OpenFlags : Qt::NoItemFlags);
}

void GeneralSettingsForm2::handleFDSetting(int state)
{
    ui->tab_9->setEnabled(state == Qt::Checked);
}

void GeneralSettingsForm2::on_cbAllTargets_clicked(bool)
{
}

// Setting the other box emits stateChanged and enters this slot a second time. By then both boxes
// have the new state, setChecked emits nothing more, and the calls end.
void GeneralSettingsForm2::handleLimitCheck(int state)
{
    const bool on = state == Qt::Checked;
    for (QCheckBox *box : {checkBoxAt(ui->tblOptional, 11), checkBoxAt(ui->tblUSDO, 7)}) {
        if (box)
            box->setChecked(on);
    }
}

// If ISO-TP is already on, its numbers are left alone. Switching the UDS server off doesn't switch
// ISO-TP off again.
void GeneralSettingsForm2::on_gbUDSServer_clicked(bool checked)
{
    // The UDS server runs on ISO-TP.
    if (!checked || ui->gbISOTP->isChecked())
        return;
    ui->gbISOTP->setChecked(true);
    // Uses the row order of IsoTpKeys, so the two arrays must be changed together: row 0 gets 1
    // client connection, row 1 gets 2 server connections.
    for (int row = 0; row < int(std::size(IsoTpForUds)); ++row)
        setItemText(ui->tblISOTP, row, 0, QLatin1String(IsoTpForUds[row]));
}

// ---------------------------------------------------------------------------
// Hardware targets
// ---------------------------------------------------------------------------

void GeneralSettingsForm2::loadTargets()
{
    ObjectDataBase *db = mProjectDatabase;
    auto value = [db](const QString &key) { return db->getGeneralSettingsValue(key); };
    QTabWidget *tabs = ui->tabWidget_2;
    ui->cbAllTargets->setChecked(SettingsValue::isNotZero(value(QStringLiteral("all_targets"))));
    // Goes from the last tab down, so that a removal doesn't shift the tabs still to be removed.
    // Tab 0 comes from the form and is never deleted here.
    for (int i = tabs->count() - 1; i >= 1; --i)
        removeTargetTab(i);
    const int count = SettingsValue::readLow8(value(QStringLiteral("targetsettings_cnt")));
    const qlonglong active = SettingsValue::readSigned(value(QStringLiteral("targetsettings_active")));
    // The stored count includes the first tab: with 3, two tabs are added at the indexes 1 and 2,
    // and with 0 or 1 none.
    for (int i = 1; i < count; ++i)
        handleAddTarget();
    // Takes off the mark of an earlier load. Tab 0 outlives the reload and would otherwise keep it
    // when the stored active target is -1, since nothing is marked then.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->tabText(i).remove(ActiveMarker));
    // Limits the value before it is narrowed to int. A stored 4294967297 becomes INT_MAX, whereas
    // a plain cast would make it 1 and point to the second tab.
    if (active != -1)
        setActiveTarget(int(qBound<qlonglong>(INT_MIN, active, INT_MAX)));
    for (int i = 1; i < count; ++i) {
        // The number in the key is the tab index: the name of the tab at index 2 is read from
        // targetsettings_2_name.
        const QString prefix = QStringLiteral("targetsettings_%1_").arg(i);
        const QString name = value(prefix + QLatin1String("name"));
        const auto timer = quint32(SettingsValue::readUnsigned(value(prefix + QLatin1String("timer"))));
        const quint8 endian = SettingsValue::readLow8(value(prefix + QLatin1String("endianess")));
        const quint8 fullcan = SettingsValue::readLow8(value(prefix + QLatin1String("fullcan")));
        const quint8 group = SettingsValue::readLow8(value(prefix + QLatin1String("groupfilter")));
        const QString defines = value(prefix + QLatin1String("defines"));
        const QString targetId = value(prefix + QLatin1String("targetid"));
        if (auto *form = qobject_cast<TargetSettingsForm *>(tabs->widget(i))) {
            // The stored name replaces the title, and with it any mark.
            tabs->setTabText(i, name);
            form->setValues(timer, endian, fullcan, group, defines, targetId);
        }
    }
}

// Asks the tab widget, whose titles carry the mark, and not the stored setting, so it also sees a
// target marked since the last load.
int GeneralSettingsForm2::getActiveTarget()
{
    return TargetTabs::activeTab(ui->tabWidget_2);
}

void GeneralSettingsForm2::setActiveTarget(int index)
{
    TargetTabs::markActiveTab(ui->tabWidget_2, index);
}

void GeneralSettingsForm2::handleAddTarget()
{
    QTabWidget *tabs = ui->tabWidget_2;
    auto *form = new TargetSettingsForm(this);
    // The number is worked out before the tab is added: with one tab present, the new one becomes
    // "Target 2" at index 1. The tab widget takes over the form, which removeTargetTab deletes
    // later.
    tabs->addTab(form, tr("Target %1").arg(tabs->count() + 1));
}

void GeneralSettingsForm2::handleDelTarget()
{
    // The first tab holds the base target settings and stays.
    const int index = ui->tabWidget_2->currentIndex();
    if (index > 0)
        removeTargetTab(index);
}

void GeneralSettingsForm2::removeTargetTab(int index)
{
    QTabWidget *tabs = ui->tabWidget_2;
    // Keeps an open rename on its own tab and has to run while the old indexes still hold. With
    // the editor on tab 3, removing tab 1 moves it to 2; removing tab 3 itself closes the editor.
    if (mRenameEditor) {
        if (index == mRenameIndex)
            dropRename();
        else if (index < mRenameIndex)
            --mRenameIndex;
    }
    // Fetched first, because after removeTab the index belongs to the next tab. removeTab leaves
    // the page alive, hence the delete.
    QWidget *page = tabs->widget(index);
    tabs->removeTab(index);
    delete page;
}

// Closes the rename editor without using its text. The members are cleared first, because hiding a
// focused editor can emit editingFinished once more; handleEditingFinished then finds no open
// rename and returns.
void GeneralSettingsForm2::dropRename()
{
    QLineEdit *editor = mRenameEditor;
    const int index = mRenameIndex;
    mRenameEditor = nullptr;
    mRenameIndex = -1;
    if (!editor)
        return;
    QTabBar *bar = ui->tabWidget_2->tabBar();
    // Clears the tab's button only if it is still this editor.
    if (index >= 0 && index < bar->count() && bar->tabButton(index, QTabBar::LeftSide) == editor)
        bar->setTabButton(index, QTabBar::LeftSide, nullptr);
    editor->hide();
    // The editor may be the sender of the signal being handled, so it must not be deleted before
    // that call has returned.
    editor->deleteLater();
}

void GeneralSettingsForm2::handleSetTarget()
{
    const int index = ui->tabWidget_2->currentIndex();
    // The check keeps out the -1 of an empty tab widget, which setActiveTarget gets from
    // handleUnsetTarget to mean no target.
    if (index >= 0)
        setActiveTarget(index);
}

void GeneralSettingsForm2::handleUnsetTarget()
{
    setActiveTarget(-1);
}

void GeneralSettingsForm2::handleRenameTarget()
{
    QTabWidget *tabs = ui->tabWidget_2;
    const int index = tabs->currentIndex();
    // One rename at a time: a second request while an editor is open is
    // ignored.
    if (index < 0 || mRenameEditor)
        return;
    // Read before the title is blanked below, because the mark is part of the title and is lost
    // with it.
    mRenameActive = getActiveTarget();
    QString title = tabs->tabText(index);
    if (index == mRenameActive)
        title.remove(ActiveMarker);
    auto *editor = new QLineEdit(title, tabs->tabBar());
    mRenameEditor = editor;
    mRenameIndex = index;
    tabs->setTabText(index, QString());
    tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, editor);
    connect(editor, &QLineEdit::editingFinished, this, &GeneralSettingsForm2::handleEditingFinished);
    // Without the focus the editor couldn't lose it, and clicking elsewhere wouldn't end the
    // rename.
    editor->setFocus();
}

void GeneralSettingsForm2::handleEditingFinished()
{
    // sender() is null unless a signal called this slot, so a direct call does nothing.
    auto *editor = qobject_cast<QLineEdit *>(sender());
    QTabWidget *tabs = ui->tabWidget_2;
    // A line edit reports the end of editing more than once (Return, then
    // the loss of focus); only the open rename's first report counts.
    if (!editor || tabs->currentIndex() < 0 || editor != mRenameEditor)
        return;
    // The title goes to the tab being renamed, whichever tab is current now.
    const int index = mRenameIndex;
    // Index and text are taken before dropRename, which resets mRenameIndex to -1 and gives the
    // editor up for deletion.
    const QString text = editor->text();
    dropRename();
    if (index < 0 || index >= tabs->count())
        return;
    tabs->setTabText(index, text);
    // The line above replaced the whole title, so the active target needs its mark put on again.
    if (mRenameActive == index)
        setActiveTarget(index);
}

void GeneralSettingsForm2::on_tabWidget_2_customContextMenuRequested(const QPoint &pos)
{
    QTabWidget *tabs = ui->tabWidget_2;
    // The position comes in the tab widget's coordinates, whose top left
    // corner the tab bar shares.
    const int index = tabs->tabBar()->tabAt(pos);
    // The actions work on the current tab, so the menu opens only on that one; a menu over another
    // tab would change the wrong target. Beside the tabs, tabAt gives -1.
    if (index < 0 || index != tabs->currentIndex())
        return;
    // The menu lives only for this call and doesn't own the actions, which belong to the page and
    // are used again next time.
    QMenu menu;
    menu.addAction(mActSetTarget);
    menu.addAction(mActUnsetTarget);
    menu.addAction(mActRenameTarget);
    menu.addSeparator();
    menu.addAction(mActAddTarget);
    menu.addAction(mActDelTarget);
    mActUnsetTarget->setEnabled(getActiveTarget() == index);
    // The chosen action runs its slot through its triggered() signal.
    Prompt::current().exec(&menu, tabs->mapToGlobal(pos));
}
