/*
 * Shows the general settings of the project database in tables, check boxes and combo boxes, and
 * writes them back on saving. The constructor places the cell widgets first, then runs updateData,
 * which reads the stored texts into the cells; saveData is the reverse path and must name the same
 * key for the same row. The small handlers in between only open or close cells that depend on
 * another choice and write nothing to the database. While mSaving is set, updateData ignores
 * notices, so the writes of a save cannot reload the page half way.
 */
#include "generalsettingsform.h"

#include "highlighters.h"
#include "settingsimport.h"
#include "settingscells.h"
#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "ui_generalsettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include <iterator>

namespace {

using namespace SettingsCells;
using SettingsValue::readDecimal;

using ChangeSet = ObjectDataBase::ChangeSet;

// The numbers of indication functions, rows 0 to 26 of tblIndications.
const char *const IndicationCountKeys[] = {
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
    "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
    "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
    "event_time", "event_store", "event_lss", "event_srd", "event_ssdo_domain_write",
    "event_ssdo_domain_counter", "event_cfg", "event_flyma", "event_sdorouter", "event_manager",
    "event_mpdo", "event_gfc"};

// The names of indication functions, rows 0 to 25 of tblIndications_2.
// Rows 5 and 6 hold the SYNC and the receive call-back in this order,
// although their labels name them the other way round; projects saved by
// this page store them so.
const char *const IndicationNameKeys[] = {
    "fct_sdo_server_read", "fct_sdo_server_write", "fct_sdo_server_check_write", "fct_nmt", "fct_pdo",
    "fct_pdo_sync", "fct_pdo_receive", "fct_errctrl", "fct_sync", "fct_sync_finished", "fct_led_green",
    "fct_led_red", "fct_can", "fct_sdo_client_read", "fct_sdo_client_write", "fct_emcy",
    "fct_emcy_consumer", "fct_time", "fct_store", "fct_lss", "fct_lss_master", "fct_comm", "fct_cfgman",
    "fct_flyma", "fct_manager", "fct_mpdo"};

// The settings that "Import Settings" copies, in the order of copying.
const QStringList ImportedKeys = {
    "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
    "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
    "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
    "event_time", "event_store", "event_lss", "event_manager", "event_mpdo", "lss_supported",
    "canfd_supported", "init_static_variables", "user_defines", "sleep_wait_time",
    "sleep_mode_selection", "sdo_blocktransfer_supported", "sdo_blocktransfer_crc_supported",
    "sdo_blocktransfer_min_data", "sdo_blocktransfer_block_size"};



// The stored form of a number cell: blanks collapsed, read as a decimal
// integer (0 when it is none) and written in decimal.
QString numberText(const QString &cell)
{
    // " 0128 " becomes "128", and "abc" becomes "0".
    return QString::number(readDecimal(cell.simplified()));
}

// The position in the list is itself the stored value. A missing box and a box without a selection
// both give "-1", which lies outside every list, so loadIndex turns it back into no selection.
QString indexText(const QComboBox *box)
{
    return QString::number(box ? box->currentIndex() : -1);
}

} // namespace

GeneralSettingsForm::GeneralSettingsForm(bool flag, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::GeneralSettingsForm)
    , mFlag(flag)
{
    // Creates the tables used below, so it has to come before any access through ui.
    ui->setupUi(this);
    // The first page holds an earlier single-table arrangement of the same
    // settings; the page opens on "Common".
    ui->tabWidget->removeTab(0);

    // The items are added before the connect: the first one added selects index 0, which would
    // otherwise already call handleMSClick.
    QComboBox *nmt = new QComboBox(this);
    // saveData stores the index and not the item data, so the order of these items is the stored
    // format: 0, 1 and 2 must keep their places.
    nmt->addItem(tr("NMT Slave"), 0);
    nmt->addItem(tr("NMT Master"), 1);
    nmt->addItem(tr("NMT Master or Slave"), 2);
    connect(nmt, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GeneralSettingsForm::handleMSClick);
    ui->tblCommon->setCellWidget(0, ValueColumn, nmt);
    putCheckBox(ui->tblCommon, 5);
    putCheckBox(ui->tblCommon, 6);

    putCheckBox(ui->tblOptional, 0);
    // CAN FD is shown and kept as stored, never changed here.
    putCheckBox(ui->tblOptional, 1)->setEnabled(false);
    // As with the NMT box, the index is what gets stored: "CiA 447" is saved as 1 and "CiA 454" as
    // 2. A new choice belongs at the end, or existing projects change their meaning.
    putComboBox(ui->tblOptional, 2,
                {QStringLiteral("No"), QStringLiteral("CiA 447"), QStringLiteral("CiA 454")});
    // Kept in a member because loading and saving ask for its state directly. The table owns a
    // widget set into a cell and deletes it with the cell, hence the null tests before each use.
    mSdoBlockTransfer = new QCheckBox(this);
    connect(mSdoBlockTransfer, &QCheckBox::stateChanged, this, &GeneralSettingsForm::handleSdoBlockTransfer);
    ui->tblOptional->setCellWidget(4, ValueColumn, mSdoBlockTransfer);
    putCheckBox(ui->tblOptional, 7);
    mSdoClientQueue = new QCheckBox(this);
    connect(mSdoClientQueue, &QCheckBox::stateChanged, this, &GeneralSettingsForm::handleSdoClientQueue);
    ui->tblOptional->setCellWidget(8, ValueColumn, mSdoClientQueue);
    putCheckBox(ui->tblQueue, 5);
    // Row 11 is left out because it holds text, the value of object_changed_event.
    for (int row : {10, 12, 13, 14, 15})
        putCheckBox(ui->tblOptional, row);
    putCheckBox(ui->tblGeneration, 0);
    putComboBox(ui->tblHardware, 1, {QStringLiteral("Little Endian"), QStringLiteral("Big Endian")});
    putCheckBox(ui->tblHardware, 2);
    putCheckBox(ui->tblHardware, 3);

    // Hiding the tables and removing their tabs deletes nothing, as removeTab leaves the page
    // widget alive. updateData and saveData therefore still load and store every row in this mode,
    // and need no case of their own for it.
    if (mFlag) {
        ui->tblCommon->hide();
        ui->tblOptional->hide();
        ui->tblIndications->hide();
        ui->tblIndications_2->hide();
        ui->tblGeneration->hide();
        // Common, Optional Services, Indication functions, Generation go;
        // Queue && Buffer and Hardware stay.
        ui->tabWidget->removeTab(0);
        // The same index three times, because each removal moves the later tabs down by one. Queue
        // && Buffer has become tab 0 and stays; the tab at 1 goes until only Hardware is left
        // there.
        ui->tabWidget->removeTab(1);
        ui->tabWidget->removeTab(1);
        ui->tabWidget->removeTab(1);
    }

    for (QTableWidget *table : findChildren<QTableWidget *>())
        table->resizeRowsToContents();

    // One highlighter for the page's life; the document owns it.
    new AnsiCHighlighter(ui->plainTextEdit->document());

    // Comes last because the load skips a row whose box does not exist yet, without any message.
    // The notice is made up here to pass the filter in updateData; the call runs this class's own
    // version, as virtual calls in a constructor do.
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

GeneralSettingsForm::~GeneralSettingsForm()
{
    delete ui;
}

// Reloads the whole page from the database, whichever setting changed, so text typed but not yet
// saved is replaced as well. The line in the notice is not looked at, since these settings are
// read without one. Without a database, or during the page's own save, nothing happens.
void GeneralSettingsForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mProjectDatabase || mSaving)
        return;
    if (modification.kind != ChangeSet::GeneralSettingsChanged && modification.kind != ChangeSet::ProjectChanged)
        return;
    ObjectDataBase *db = mProjectDatabase;
    auto value = [db](const char *key) { return db->getGeneralSettingsValue(QLatin1String(key)); };
    auto loadText = [&](QTableWidget *table, int row, const char *key) { setItemText(table, row, ValueColumn, value(key)); };
    // For settings that may be absent: the cell then keeps the text it has, where loadText would
    // overwrite it with whatever the database returns for a missing key.
    auto loadKept = [&](QTableWidget *table, int row, const char *key) {
        if (db->existGeneralSettingsValue(QLatin1String(key)))
            setItemText(table, row, ValueColumn, value(key));
    };
    // The three flag loaders differ in what counts as on. This one accepts only the number 1, so a
    // stored 2 shows as off.
    auto loadFlag = [&](QTableWidget *table, int row, const char *key) {
        if (QCheckBox *box = checkBoxAt(table, row))
            box->setChecked(SettingsValue::isDecimalOne(value(key)));
    };
    // Any value whose low 8 bits are not zero counts as on: 2 is on, 256 is off.
    auto loadFlag8 = [&](QTableWidget *table, int row, const char *key) {
        if (QCheckBox *box = checkBoxAt(table, row))
            box->setChecked(quint8(readDecimal(value(key))) != 0);
    };
    auto loadFlagC = [&](QTableWidget *table, int row, const char *key) {
        if (QCheckBox *box = checkBoxAt(table, row))
            box->setChecked(SettingsValue::readUnsigned(value(key)) == 1);
    };
    auto loadIndex = [&](QTableWidget *table, int row, qlonglong index) {
        // An index outside the list leaves the box without a selection.
        if (QComboBox *box = comboBoxAt(table, row))
            box->setCurrentIndex(index < 0 || index >= box->count() ? -1 : int(index));
    };

    // Cut to 8 bits before use, so 256 reads as 0, NMT Slave. A stored 3 is outside the list and
    // leaves the box empty.
    const quint8 nmtMaster = quint8(readDecimal(value("nmtmaster")));
    loadIndex(ui->tblCommon, 0, nmtMaster);
    // Set here as well as in handleMSClick, because the box sends no signal when its index stays
    // the same. It has to follow loadIndex, whose signal may just have set the flags from the
    // index instead of the stored number.
    setValueFlags(ui->tblCommon, 4, nmtMaster >= 2 ? OpenFlags : Qt::NoItemFlags);
    loadKept(ui->tblCommon, 1, "applicationheader");
    loadText(ui->tblCommon, 2, "co_node_id");
    loadText(ui->tblCommon, 3, "co_node_id_fct");
    loadText(ui->tblCommon, 4, "co_ml_ms");
    loadFlag8(ui->tblCommon, 5, "dynod");
    loadFlag8(ui->tblCommon, 6, "overwrite_predef");
    loadKept(ui->tblQueue, 0, "receivebuffersize");
    loadKept(ui->tblQueue, 1, "transmitbuffersize");
    loadText(ui->tblQueue, 2, "additional_cob_count");
    loadText(ui->tblQueue, 3, "user_tx_cob");
    loadText(ui->tblQueue, 4, "user_rx_cob");
    loadFlag(ui->tblQueue, 5, "sorted_coblist");
    loadFlag(ui->tblOptional, 0, "lss_supported");
    loadFlag(ui->tblOptional, 1, "canfd_supported");
    loadFlag(ui->tblOptional, 4, "sdo_blocktransfer_supported");
    // Called directly because setChecked sends stateChanged only on a real change. A box that was
    // off and is loaded as off would leave rows 5 to 7 with their former flags. The client queue
    // below needs the same call.
    handleSdoBlockTransfer(mSdoBlockTransfer && mSdoBlockTransfer->isChecked() ? Qt::Checked : Qt::Unchecked);
    loadText(ui->tblOptional, 5, "sdo_blocktransfer_block_size");
    loadText(ui->tblOptional, 6, "sdo_blocktransfer_min_data");
    loadFlag(ui->tblOptional, 7, "sdo_blocktransfer_crc_supported");
    loadIndex(ui->tblOptional, 2, readDecimal(value("sleep_mode_selection")));
    loadText(ui->tblOptional, 3, "sleep_wait_time");
    loadFlag(ui->tblOptional, 8, "sdo_client_queue_supported");
    handleSdoClientQueue(mSdoClientQueue && mSdoClientQueue->isChecked() ? Qt::Checked : Qt::Unchecked);
    loadText(ui->tblOptional, 9, "sdo_client_queue_size");
    loadFlag(ui->tblOptional, 10, "limit_check");
    loadText(ui->tblOptional, 11, "object_changed_event");
    loadFlag(ui->tblOptional, 12, "emcy_routing");
    loadFlag(ui->tblOptional, 13, "sdo_routing");
    loadFlag(ui->tblOptional, 14, "bootup_manager");
    loadFlag(ui->tblOptional, 15, "sdo_split");
    loadText(ui->tblOptional, 16, "srdo_loop_counter");
    loadText(ui->tblOptional, 17, "co_srdo_interval");
    // The position in the key array is the table row, here and in saveData. A key inserted in the
    // middle would move all later settings to other rows, so array and table must change together.
    for (int row = 0; row < int(std::size(IndicationCountKeys)); ++row)
        loadText(ui->tblIndications, row, IndicationCountKeys[row]);
    for (int row = 0; row < int(std::size(IndicationNameKeys)); ++row)
        loadText(ui->tblIndications_2, row, IndicationNameKeys[row]);
    // Checked unless a valid 0: an absent or unreadable switch means on.
    {
        bool ok = false;
        // A failed conversion also returns 0, so ok is needed to tell a stored "0", which clears
        // the box, from an empty or unreadable text, which checks it.
        const qlonglong dynamic = value("enable_dynamic").toLongLong(&ok, 10);
        ui->cbDynamicIndication->setChecked(!(ok && dynamic == 0));
    }
    loadFlag(ui->tblGeneration, 0, "init_static_variables");
    loadText(ui->tblHardware, 0, "co_timer_interval");
    loadIndex(ui->tblHardware, 1, SettingsValue::readSigned(value("endian")));
    loadFlagC(ui->tblHardware, 2, "drv_filter");
    loadFlagC(ui->tblHardware, 3, "drv_group_filter");
    ui->plainTextEdit->setPlainText(value("user_defines"));
}

// Writes the page to the database, changed or not, one key at a time; without a database it does
// nothing. Most cells are stored as typed, and only the header name and the two buffer sizes are
// normalised first. The dependent block transfer and queue values are written only while their
// switch is on.
void GeneralSettingsForm::saveData()
{
    if (!mProjectDatabase)
        return;
    // Must live until the last store: a notice sent by one write would otherwise reload the page
    // and replace the cells that are still to be saved.
    SettingsPage::SavingScope saving(mSaving);
    ObjectDataBase *db = mProjectDatabase;
    auto store = [db](const char *key, const QString &text) {
        db->setGeneralSettingsValue(QLatin1String(key), text);
    };
    auto storeText = [&](QTableWidget *table, int row, const char *key) { store(key, cellText(table, row)); };
    auto storeNumber = [&](QTableWidget *table, int row, const char *key) {
        store(key, numberText(cellText(table, row)));
    };
    auto storeFlag = [&](QTableWidget *table, int row, const char *key) {
        const QCheckBox *box = checkBoxAt(table, row);
        store(key, SettingsValue::switchText(box && box->isChecked()));
    };

    store("nmtmaster", indexText(comboBoxAt(ui->tblCommon, 0)));
    store("applicationheader", cellText(ui->tblCommon, 1).simplified());
    storeText(ui->tblCommon, 2, "co_node_id");
    storeText(ui->tblCommon, 3, "co_node_id_fct");
    storeText(ui->tblCommon, 4, "co_ml_ms");
    storeNumber(ui->tblQueue, 0, "receivebuffersize");
    storeNumber(ui->tblQueue, 1, "transmitbuffersize");
    storeText(ui->tblQueue, 2, "additional_cob_count");
    storeText(ui->tblQueue, 3, "user_tx_cob");
    storeText(ui->tblQueue, 4, "user_rx_cob");
    storeFlag(ui->tblQueue, 5, "sorted_coblist");
    storeFlag(ui->tblCommon, 5, "dynod");
    storeFlag(ui->tblCommon, 6, "overwrite_predef");
    storeFlag(ui->tblOptional, 0, "lss_supported");
    storeFlag(ui->tblOptional, 1, "canfd_supported");
    store("sleep_mode_selection", indexText(comboBoxAt(ui->tblOptional, 2)));
    storeText(ui->tblOptional, 3, "sleep_wait_time");
    storeFlag(ui->tblOptional, 4, "sdo_blocktransfer_supported");
    // With the switch off these three keys keep their stored values. If 64 is stored as block size
    // and the user clears the switch, the save leaves 64 in place, and it is shown again on the
    // next load.
    if (mSdoBlockTransfer && mSdoBlockTransfer->isChecked()) {
        storeText(ui->tblOptional, 5, "sdo_blocktransfer_block_size");
        storeText(ui->tblOptional, 6, "sdo_blocktransfer_min_data");
        storeFlag(ui->tblOptional, 7, "sdo_blocktransfer_crc_supported");
    }
    storeFlag(ui->tblOptional, 8, "sdo_client_queue_supported");
    if (mSdoClientQueue && mSdoClientQueue->isChecked())
        storeText(ui->tblOptional, 9, "sdo_client_queue_size");
    storeFlag(ui->tblOptional, 10, "limit_check");
    storeText(ui->tblOptional, 11, "object_changed_event");
    storeFlag(ui->tblOptional, 12, "emcy_routing");
    storeFlag(ui->tblOptional, 13, "sdo_routing");
    storeFlag(ui->tblOptional, 14, "bootup_manager");
    storeFlag(ui->tblOptional, 15, "sdo_split");
    storeText(ui->tblOptional, 16, "srdo_loop_counter");
    storeText(ui->tblOptional, 17, "co_srdo_interval");
    for (int row = 0; row < int(std::size(IndicationCountKeys)); ++row)
        storeText(ui->tblIndications, row, IndicationCountKeys[row]);
    for (int row = 0; row < int(std::size(IndicationNameKeys)); ++row)
        storeText(ui->tblIndications_2, row, IndicationNameKeys[row]);
    store("enable_dynamic", SettingsValue::switchText(ui->cbDynamicIndication->isChecked()));
    storeFlag(ui->tblGeneration, 0, "init_static_variables");
    storeText(ui->tblHardware, 0, "co_timer_interval");
    store("endian", indexText(comboBoxAt(ui->tblHardware, 1)));
    storeFlag(ui->tblHardware, 2, "drv_filter");
    storeFlag(ui->tblHardware, 3, "drv_group_filter");
    store("user_defines", ui->plainTextEdit->toPlainText());
}

// Changes only what can be edited, apart from the sleep mode choice, and stores nothing itself.
// The LSS box stays enabled in both modes.
void GeneralSettingsForm::handleExpertMode(bool exportModeActive)
{
    if (QComboBox *nmt = comboBoxAt(ui->tblCommon, 0))
        nmt->setEnabled(exportModeActive);
    if (QCheckBox *lss = checkBoxAt(ui->tblOptional, 0))
        lss->setEnabled(true);
    // Either switch of the mode shows the EnergyBus sleep mode, CiA 454;
    // the next refresh shows the stored choice again.
    if (QComboBox *sleepMode = comboBoxAt(ui->tblOptional, 2)) {
        sleepMode->setCurrentIndex(2);
        sleepMode->setEnabled(exportModeActive);
    }
    ui->tblIndications->setEnabled(exportModeActive);
    ui->btnImportSettings->setEnabled(exportModeActive);
}

void GeneralSettingsForm::on_btnResetChanges_clicked()
{
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

void GeneralSettingsForm::on_btnImportSettings_clicked()
{
    // The copies announce themselves; the page reloads from those notices.
    SettingsImport::importGeneralSettings(this, mProjectDatabase, ImportedKeys);
}

// Runs on each change of the box and once per load. Only a full check counts as on.
void GeneralSettingsForm::handleSdoBlockTransfer(int state)
{
    const bool on = state == Qt::Checked;
    setValueFlags(ui->tblOptional, 5, on ? OpenFlags : Qt::NoItemFlags);
    setValueFlags(ui->tblOptional, 6, on ? OpenFlags : Qt::NoItemFlags);
    // Row 7 holds a check box instead of text, so its cell is enabled but not opened for editing.
    // The box has an enabled state of its own, which the cell flags do not reach, and is switched
    // separately.
    setValueFlags(ui->tblOptional, 7, on ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (QCheckBox *crc = checkBoxAt(ui->tblOptional, 7))
        crc->setEnabled(on);
}

void GeneralSettingsForm::handleSdoClientQueue(int state)
{
    setValueFlags(ui->tblOptional, 9, state == Qt::Checked ? OpenFlags : Qt::NoItemFlags);
}

// Follows clicks by the user only, since setChecked during a load does not send clicked. The
// table's enabled state is shared with handleExpertMode, and the later of the two calls decides.
void GeneralSettingsForm::on_cbDynamicIndication_clicked(bool checked)
{
    ui->tblIndications->setEnabled(checked);
}

// Row 4, co_ml_ms, can be edited only for index 2, "NMT Master or Slave"; 0, 1 and the -1 of an
// empty box close it. The text in the cell stays and is still saved.
void GeneralSettingsForm::handleMSClick(int index)
{
    setValueFlags(ui->tblCommon, 4, index >= 2 ? OpenFlags : Qt::NoItemFlags);
}
