/*
 * Shows the CANopen settings of one line together with those stored once for the project, and
 * writes edits back. The tables of rows and keys drive both reload() and storeValues(), so a cell
 * is read and stored under the same key. updateData() filters a notice, refills the cells, lets
 * mShown record them by running storeValues(), and then brings typed values back. saveData() runs
 * the same storeValues() to write. mCurrentLine selects the line, mLineEditable says whether its
 * type allows saving, and while mSaving is set updateData() leaves the cells alone.
 */
#include "canopenstacksettingsform.h"

#include "settingscells.h"
#include "settingsimport.h"
#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "ui_canopenstacksettingsform.h"

#include <QCheckBox>
#include <QComboBox>

#include <iterator>

namespace {

using namespace SettingsCells;
using SettingsValue::readDecimal;

using ChangeSet = ObjectDataBase::ChangeSet;

// Rows of tblIndications whose count both lands in `event_led`.
constexpr int LedRedRow = 23;
constexpr int LedGreenRow = 24;

// The rows of tblOptional.
enum OptionalRow {
    // The numbers are row positions in the form's table. Inserting a row there means renumbering
    // here, in the bare row numbers of the two lists below and in the constructor.
    LssRow = 0,
    LssInquiryRow = 1,
    SleepModeRow = 2,
    SleepWaitRow = 3,
    BlockTransferRow = 4,
    BlockSizeRow = 5,
    BlockMinDataRow = 6,
    BlockCrcRow = 7,
    ClientQueueRow = 8,
    ClientQueueSizeRow = 9,
    QueueInternalRow = 10,
    LimitCheckRow = 11,
};

// Switches of tblOptional that are plain flags, with their keys. The block
// transfer, its CRC and the client queue have rules of their own.
struct FlagRow
{
    // The row needs a check box from the constructor, since reload() and storeValues() use the box
    // of each entry without a null test. A new flag therefore takes an entry in the list and its
    // row number in the constructor.
    int row;
    const char *key;
};
const FlagRow OptionalFlags[] = {
    {LssRow, "lss_supported"},
    {LssInquiryRow, "lss_inquiry_supported"},
    {QueueInternalRow, "sdo_client_queue_internal_access_supported"},
    {LimitCheckRow, "limit_check"},
    {13, "csdo_write_special"},
    {14, "emcy_routing"},
    {15, "sdo_routing"},
    {16, "bootup_manager"},
    {17, "config_manager"},
    {18, "sdo_split"},
    {21, "dynod"},
    {22, "bitwise_mapping"},
    {24, "idnego_supported"},
    {25, "1010autostore_by_application"},
};

// Text cells of tblOptional that are stored as they stand.
struct TextRow
{
    int row;
    const char *key;
};
const TextRow OptionalTexts[] = {
    {SleepWaitRow, "sleep_wait_time"},
    {12, "event_ssdo_domain_counter"},
    {19, "srdo_loop_counter"},
    {20, "co_srdo_interval"},
    {26, "max_slave_assignment"},
};

// Keys of tblIndications per row: column 0 the dynamic count, column 1 the
// static function name; nullptr where the cell has no key.
struct IndicationRow
{
    const char *count;
    const char *function;
};
// The position of an entry is its row number. The two empty entries keep the places of the hidden
// rows 33 and 34; without them event_idnego would land in row 33 instead of 35.
const IndicationRow Indications[] = {
    {"event_can", "fct_can"},
    {nullptr, "fct_comm"},
    {"event_sdo_server_read", "fct_sdo_server_read"},
    {"event_sdo_server_write", "fct_sdo_server_write"},
    {"event_sdo_server_check_write", "fct_sdo_server_check_write"},
    {"event_ssdo_domain_write", nullptr},
    {"event_ssdo_domain_read", nullptr},
    {"event_sdo_client_read", "fct_sdo_client_read"},
    {"event_sdo_client_write", "fct_sdo_client_write"},
    {"event_sdorouter", nullptr},
    {"event_srd", nullptr},
    {"event_pdo", nullptr},
    {nullptr, "fct_pdo"},
    {nullptr, "fct_pdo_sync"},
    {nullptr, "fct_pdo_receive"},
    {"event_pdo_update", nullptr},
    {"event_mpdo", "fct_mpdo"},
    {"event_nmt", "fct_nmt"},
    {"event_errctrl", "fct_errctrl"},
    {"event_store", "fct_store"},
    {"event_gfc", nullptr},
    {"event_sync", "fct_sync"},
    {"event_sync_finished", "fct_sync_finished"},
    {"event_led", "fct_led_red"},
    {"event_led", "fct_led_green"},
    {"event_emcy", "fct_emcy"},
    {"event_emcy_consumer", "fct_emcy_consumer"},
    {"event_time", "fct_time"},
    {"event_lss", "fct_lss"},
    {"event_manager", "fct_manager"},
    {"event_cfg", "fct_cfgman"},
    {"event_flyma", "fct_flyma"},
    {"object_changed_event", nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"event_idnego", nullptr},
};

// Column 1 of tblServer and tblClient, row by row.
const char *const ServerKeys[] = {
    "usdo_server_cnt",
    "usdo_server_ind_read_cnt",
    "usdo_server_read_ind_function",
    "usdo_server_ind_read_finished_cnt",
    "usdo_server_read_finished_ind_function",
    "usdo_server_ind_write_cnt",
    "usdo_server_write_ind_function",
    "usdo_server_ind_check_write_cnt",
    "usdo_server_ind_check_write_function",
    "usdo_server_domain_write_ind_size",
    "usdo_server_ind_domain_read_cnt",
    "usdo_server_domain_read_ind_function",
    "usdo_server_ind_domain_write_cnt",
    "usdo_server_domain_write_ind_function",
};
// The client has no read-finished and no check-write entries, so its rows do not line up with the
// server's: the domain write size is in row 5 here and in row 9 there.
const char *const ClientKeys[] = {
    "usdo_client_cnt",
    "usdo_client_ind_read_cnt",
    "usdo_client_read_ind_function",
    "usdo_client_ind_write_cnt",
    "usdo_client_write_ind_function",
    "usdo_client_domain_write_ind_size",
    "usdo_client_ind_domain_read_cnt",
    "usdo_client_domain_read_ind_function",
    "usdo_client_ind_domain_write_cnt",
    "usdo_client_domain_write_ind_function",
};

// The general settings that "Import Settings" copies from another project.
const QStringList ImportKeys = {
    QStringLiteral("applicationheader"), QStringLiteral("co_node_id"), QStringLiteral("nmtmaster"),
    QStringLiteral("receivebuffersize"), QStringLiteral("transmitbuffersize"),
    QStringLiteral("event_sdo_server_read"), QStringLiteral("event_sdo_server_write"),
    QStringLiteral("event_sdo_server_check_write"), QStringLiteral("event_pdo"), QStringLiteral("event_nmt"),
    QStringLiteral("event_errctrl"), QStringLiteral("event_sync"), QStringLiteral("event_sync_finished"),
    QStringLiteral("event_finished"), QStringLiteral("event_led"), QStringLiteral("event_can"),
    QStringLiteral("event_sdo_client_read"), QStringLiteral("event_sdo_client_write"),
    QStringLiteral("event_emcy"), QStringLiteral("event_emcy_consumer"), QStringLiteral("event_time"),
    QStringLiteral("event_store"), QStringLiteral("event_lss"), QStringLiteral("event_manager"),
    QStringLiteral("event_mpdo"), QStringLiteral("event_pdo_update"), QStringLiteral("lss_supported"),
    QStringLiteral("canfd_supported"), QStringLiteral("init_static_variables"),
    QStringLiteral("compact_array_description"), QStringLiteral("generate_generation_counter"),
    QStringLiteral("generate_string_defaults"), QStringLiteral("user_defines"), QStringLiteral("hw_defines"),
    QStringLiteral("sleep_wait_time"), QStringLiteral("sleep_mode_selection"),
    QStringLiteral("sdo_blocktransfer_supported"), QStringLiteral("sdo_blocktransfer_crc_supported"),
    QStringLiteral("sdo_blocktransfer_min_data"), QStringLiteral("sdo_blocktransfer_block_size"),
};



// A combo-box index stored as a decimal number: outside the items, the box
// shows no entry.
int comboIndex(qlonglong value, const QComboBox *box)
{
    // With three items, 2 gives index 2, while 3 and -1 both give -1. The range is tested before
    // the cast, because a large number such as 4294967296 could otherwise be cut down to 0 and
    // select the first item.
    return value >= 0 && value < box->count() ? int(value) : -1;
}

} // namespace

CANopenStackSettingsForm::CANopenStackSettingsForm(bool, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::CANopenStackSettingsForm)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);

    // The project stores the index of the selected item, not its text or item data, so the order
    // of the items is part of the stored format and a new choice belongs at the end.
    auto *nmt = new QComboBox(this);
    nmt->addItem(tr("NMT Slave"), 0);
    nmt->addItem(tr("NMT Master"), 1);
    nmt->addItem(tr("NMT Master or Slave"), 2);
    ui->tblCANopenLine->setCellWidget(0, 1, nmt);
    putCheckBox(ui->tblCANopenLine, 3);
    for (int row : {1, 2})
        putCheckBox(ui->tblCANopen, row);

    QTableWidget *optional = ui->tblOptional;
    for (int row : {LssRow, LssInquiryRow})
        putCheckBox(optional, row);
    // Stored by index as well; handleExpertMode() also relies on CiA 454 being item 2.
    auto *sleepMode = new QComboBox(this);
    sleepMode->addItem(QStringLiteral("No"));
    sleepMode->addItem(QStringLiteral("CiA 447"));
    sleepMode->addItem(QStringLiteral("CiA 454"));
    optional->setCellWidget(SleepModeRow, 1, sleepMode);
    mSdoBlockTransfer = putCheckBox(optional, BlockTransferRow);
    connect(mSdoBlockTransfer, &QCheckBox::stateChanged, this,
            &CANopenStackSettingsForm::handleSdoBlockTransfer);
    putCheckBox(optional, BlockCrcRow);
    mSdoClientQueue = new QCheckBox(this);
    mSdoClientQueue->setEnabled(true);
    mSdoClientQueue->setCheckable(true);
    optional->setCellWidget(ClientQueueRow, 1, mSdoClientQueue);
    connect(mSdoClientQueue, &QCheckBox::stateChanged, this, &CANopenStackSettingsForm::handleSdoClientQueue);
    for (int row : {10, 11, 13, 14, 15, 16, 17, 18, 21, 22, 24, 25})
        putCheckBox(optional, row);
    // The ISO-TP connection count belongs to the Common Settings page.
    optional->hideRow(23);
    ui->tblIndications->hideRow(33);
    ui->tblIndications->hideRow(34);

    // Both LED rows stand for the one key `event_led`: an edit of either
    // count shows in the other, so that the value saved is the one edited.
    connect(ui->tblIndications, &QTableWidget::itemChanged, this, &CANopenStackSettingsForm::mirrorLedCount);

    for (QTableWidget *table : findChildren<QTableWidget *>())
        table->resizeRowsToContents();

    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

CANopenStackSettingsForm::~CANopenStackSettingsForm()
{
    delete ui;
}

QCheckBox *CANopenStackSettingsForm::optionalBox(int row) const
{
    return checkBoxAt(ui->tblOptional, row);
}

QComboBox *CANopenStackSettingsForm::nmtBox() const
{
    return comboBoxAt(ui->tblCANopenLine, 0);
}

QComboBox *CANopenStackSettingsForm::sleepModeBox() const
{
    return comboBoxAt(ui->tblOptional, SleepModeRow);
}

// Setting the twin's text raises itemChanged again and enters this slot with the rows swapped; the
// comparison of the texts ends that. Typing 5 in row 23 sets row 24 to 5, and the nested call
// finds row 23 already at 5 and stops.
void CANopenStackSettingsForm::mirrorLedCount(QTableWidgetItem *item)
{
    if (!item || item->column() != 0 || (item->row() != LedRedRow && item->row() != LedGreenRow))
        return;
    const int other = item->row() == LedRedRow ? LedGreenRow : LedRedRow;
    QTableWidgetItem *twin = cellItem(ui->tblIndications, other, 0);
    if (twin->text() != item->text())
        twin->setText(item->text());
}

void CANopenStackSettingsForm::lineHandle(quint8 currentLine)
{
    SettingsPage::changeLine(this, mCurrentLine, currentLine, ChangeSet::GeneralSettingsChanged);
    ui->lblLineIndicator->setText(tr("line %1").arg(mCurrentLine));
}

// The notice is ProjectChanged because that is the one kind for which updateData() tells
// beforeFill() not to keep typed values. With GeneralSettingsChanged the edits would survive the
// reset.
void CANopenStackSettingsForm::on_btnResetChanges_clicked()
{
    // The stored values of the line shown replace the edits.
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, mCurrentLine));
}

void CANopenStackSettingsForm::on_btnImportSettings_clicked()
{
    const SettingsImport::Result result =
        SettingsImport::importGeneralSettings(this, mProjectDatabase, ImportKeys);
    // The notices of the copy name line 0; on another line the page would
    // keep its cells and write them over the import at the next save.
    if (result == SettingsImport::Result::Copied)
        updateData(SettingsPage::notice(ChangeSet::GeneralSettingsChanged, mCurrentLine));
}

void CANopenStackSettingsForm::handleExpertMode(bool exportModeActive)
{
    nmtBox()->setEnabled(exportModeActive);
    optionalBox(LssRow)->setEnabled(true);
    // Either switch of the mode shows the EnergyBus sleep mode, CiA 454;
    // the next refresh shows the stored choice again.
    sleepModeBox()->setCurrentIndex(2);
    sleepModeBox()->setEnabled(exportModeActive);
    // The index was set by the page and not by the user. Recording it as filled keeps the next
    // refresh from treating it as an edit and restoring it over the stored choice.
    mShown.takeAsFilled(sleepModeBox());
    ui->tblIndications->setEnabled(exportModeActive);
    ui->btnImportSettings->setEnabled(exportModeActive);
}

// Opens or closes the three cells that depend on the block transfer. Switching on proposes values
// for empty cells only: with a block size of 16 and no minimum, 16 stays and the minimum becomes
// 64. Switching off leaves the texts in place, so they are there again when it is switched back
// on.
void CANopenStackSettingsForm::handleSdoBlockTransfer(int state)
{
    QTableWidget *optional = ui->tblOptional;
    const bool on = state == Qt::Checked;
    const Qt::ItemFlags open = Qt::ItemIsEditable | Qt::ItemIsEnabled;
    cellItem(optional, BlockSizeRow, 1)->setFlags(on ? open : Qt::NoItemFlags);
    cellItem(optional, BlockMinDataRow, 1)->setFlags(on ? open : Qt::NoItemFlags);
    // This cell is never made editable, because its value is in the check box on top of it and not
    // in the cell's text.
    cellItem(optional, BlockCrcRow, 1)->setFlags(on ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (on) {
        if (cellText(optional, BlockSizeRow, 1).isEmpty())
            setCellText(optional, BlockSizeRow, 1, QStringLiteral("32"));
        if (cellText(optional, BlockMinDataRow, 1).isEmpty())
            setCellText(optional, BlockMinDataRow, 1, QStringLiteral("64"));
    }
    if (QCheckBox *crc = optionalBox(BlockCrcRow))
        crc->setEnabled(on);
}

void CANopenStackSettingsForm::handleSdoClientQueue(int state)
{
    // Closing the cell keeps its text; storeValues() skips the size while the queue is off.
    cellItem(ui->tblOptional, ClientQueueSizeRow, 1)
        ->setFlags(state == Qt::Checked ? Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

// Changes the view only: storeValues() goes through the counts of column 0 whether or not the
// column is shown.
void CANopenStackSettingsForm::on_cbDynamicIndication_clicked(bool checked)
{
    if (checked)
        ui->tblIndications->showColumn(0);
    else
        ui->tblIndications->hideColumn(0);
}

void CANopenStackSettingsForm::handleLimitCheck(int state)
{
    optionalBox(LimitCheckRow)->setChecked(state == Qt::Checked);
}

void CANopenStackSettingsForm::on_gbServer_clicked(bool)
{
}

void CANopenStackSettingsForm::on_gbClient_clicked(bool)
{
}

void CANopenStackSettingsForm::updateData(ObjectDataBase::ChangeSet modification)
{
    // followNotice() may move mCurrentLine, so the old value is kept to tell whether the label has
    // to change.
    const quint8 shownBefore = mCurrentLine;
    if (!SettingsPage::followNotice(modification, mCurrentLine))
        return;
    if (mCurrentLine != shownBefore)
        ui->lblLineIndicator->setText(tr("line %1").arg(mCurrentLine));
    // A notice arriving while storeValues() is writing must not refill the page, or edits that
    // have not been stored yet would be replaced.
    if (!mProjectDatabase || mSaving)
        return;

    bool reloaded = false;
    switch (modification.kind) {
    case ChangeSet::NodeDeleted:
    case ChangeSet::GeneralSettingsChanged:
    case ChangeSet::ProjectChanged:
        // A write elsewhere leaves the cells the user typed as they are;
        // another project or a reset replaces them all.
        mShown.beforeFill(this, mCurrentLine, modification.kind != ChangeSet::ProjectChanged);
        reload();
        reloaded = true;
        break;
    // Other kinds leave the cells alone, but the line type below is still read again, as it
    // decides whether the page is enabled.
    default:
        break;
    }

    // CANopen lines only (1 CANopen, 5 CANopen and J1939).
    const qlonglong type =
        readDecimal(mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(mCurrentLine)));
    // Masking out bit 2 maps both accepted types to 1: 1 stays 1 and 5 becomes 1, while 0 and 4
    // become 0 and disable the page.
    mLineEditable = (type & ~qlonglong(4)) == 1;
    setEnabled(mLineEditable);

    // What the page shows now is what its save leaves alone; then the
    // values the user typed come back.
    if (reloaded && mLineEditable)
        mShown.take([this] { storeValues(); });
    // This has to follow take(). Typed values put back earlier would be recorded as the values
    // shown, and the save would then leave them unwritten.
    if (reloaded)
        mShown.afterFill(this);

    // The slot is called directly because clicked() is not emitted when reload() sets the box from
    // code; the column would otherwise keep its previous visibility.
    on_cbDynamicIndication_clicked(ui->cbDynamicIndication->isChecked());
}

void CANopenStackSettingsForm::reload()
{
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    auto value = [db](const char *key) { return db->getGeneralSettingsValue(QLatin1String(key)); };
    auto lineValue = [db, line](const char *key) {
        return db->getGeneralSettingsValueLine(QLatin1String(key), line);
    };
    auto setFlag = [&value](QCheckBox *box, const char *key) {
        box->setChecked(SettingsValue::isDecimalOne(value(key)));
    };
    auto tableBox = [](QTableWidget *table, int row) {
        return checkBoxAt(table, row);
    };

    // Basic settings: the line's elements first.
    QComboBox *nmt = nmtBox();
    // Only the low byte counts: 257 selects item 1, while 3 or 255 is outside the three items and
    // leaves the box without a selection.
    nmt->setCurrentIndex(comboIndex(readDecimal(lineValue("nmtmaster")) & 0xFF, nmt));
    setCellText(ui->tblCANopenLine, 1, 1, lineValue("co_node_id"));
    setCellText(ui->tblCANopenLine, 2, 1, lineValue("co_node_id_fct"));
    // Any value whose low byte is not 0 switches this box on, unlike setFlag(), which accepts only
    // 1. A stored 2 is on here but would be off for sorted_coblist.
    tableBox(ui->tblCANopenLine, 3)->setChecked(SettingsValue::readLow8(lineValue("overwrite_predef")) != 0);
    setCellText(ui->tblCANopen, 0, 1, value("applicationheader"));
    setFlag(tableBox(ui->tblCANopen, 1), "sorted_coblist");
    setFlag(tableBox(ui->tblCANopen, 2), "only_one_hb_buffer");

    // Optional services.
    QTableWidget *optional = ui->tblOptional;
    QComboBox *sleepMode = sleepModeBox();
    sleepMode->setCurrentIndex(comboIndex(readDecimal(value("sleep_mode_selection")), sleepMode));
    for (const TextRow &text : OptionalTexts)
        setCellText(optional, text.row, 1, value(text.key));

    // The block transfer's rule runs before its cells are filled, so a
    // missing block size stays empty rather than taking the proposal.
    setFlag(mSdoBlockTransfer, "sdo_blocktransfer_supported");
    // stateChanged is not emitted when the box already has the stored state, so the rule is
    // applied directly to get the cell flags right in either case. If the signal did fire, the
    // second run finds nothing more to change.
    handleSdoBlockTransfer(mSdoBlockTransfer->isChecked() ? Qt::Checked : Qt::Unchecked);
    setCellText(optional, BlockSizeRow, 1, value("sdo_blocktransfer_block_size"));
    setCellText(optional, BlockMinDataRow, 1, value("sdo_blocktransfer_min_data"));
    setFlag(optionalBox(BlockCrcRow), "sdo_blocktransfer_crc_supported");

    mSdoClientQueue->setEnabled(true);
    mSdoClientQueue->setCheckable(true);
    setFlag(mSdoClientQueue, "sdo_client_queue_supported");
    handleSdoClientQueue(mSdoClientQueue->isChecked() ? Qt::Checked : Qt::Unchecked);
    setCellText(optional, ClientQueueSizeRow, 1, value("sdo_client_queue_size"));
    QCheckBox *internal = optionalBox(QueueInternalRow);
    internal->setEnabled(true);
    internal->setCheckable(true);
    for (const FlagRow &flag : OptionalFlags)
        setFlag(optionalBox(flag.row), flag.key);

    // Indication functions: the counts, then the function names.
    QTableWidget *indications = ui->tblIndications;
    for (int row = 0; row < int(std::size(Indications)); ++row) {
        if (Indications[row].count)
            setCellText(indications, row, 0, value(Indications[row].count));
    }
    for (int row = 0; row < int(std::size(Indications)); ++row) {
        if (Indications[row].function)
            setCellText(indications, row, 1, value(Indications[row].function));
    }
    // Cleared only by a valid 0; absent, empty or no number keeps it on.
    bool ok = false;
    // A stored 0 or 00 clears the box; 1, 7, an empty text and a word all leave it checked.
    const qlonglong dynamic = value("enable_dynamic").toLongLong(&ok, 10);
    ui->cbDynamicIndication->setChecked(!(ok && dynamic == 0));

    // USDO server and client.
    ui->gbServer->setChecked(SettingsValue::isExactlyOne(value("usdo_server_enabled")));
    for (int row = 0; row < int(std::size(ServerKeys)); ++row)
        setCellText(ui->tblServer, row, 1, value(ServerKeys[row]));
    ui->gbClient->setChecked(SettingsValue::isExactlyOne(value("usdo_client_enabled")));
    for (int row = 0; row < int(std::size(ClientKeys)); ++row)
        setCellText(ui->tblClient, row, 1, value(ClientKeys[row]));
}

void CANopenStackSettingsForm::saveData()
{
    // Waiting notices can still change the line shown or whether it is editable, so they are
    // handled before either is tested.
    SettingsPage::takeQueuedNotices(this);
    if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine))
        return;
    // Nothing on a page disabled by the line's type can be edited, and
    // before the first refresh the cells hold the form's initial texts.
    if (!mLineEditable)
        return;
    // Has to be a named object that lives to the end of the function: a temporary would end its
    // scope before storeValues() runs, and mSaving would no longer hold back a refresh.
    SettingsPage::SavingScope saving(mSaving, this, &mShown);
    storeValues();
}

// Runs both for a save and inside mShown.take() during a refresh. Each value is therefore handed
// to mShown.put() together with a function that does the write, and is not written directly. A new
// key has to go through store or storeLine as well; a direct call to the database would change the
// project on every refresh.
void CANopenStackSettingsForm::storeValues()
{
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    auto store = [this, db](const char *key, const QString &text) {
        const QString name = QLatin1String(key);
        // The inner function holds name and text by reference, so it may only run before put()
        // returns.
        mShown.put(name, text, [db, &name, &text] { return db->setGeneralSettingsValue(name, text); });
    };
    auto storeLine = [this, db, line](const char *key, const QString &text) {
        const QString name = QLatin1String(key);
        mShown.put(SettingsPage::ShownTexts::lineKey(name, line), text,
                   [db, &name, &text, line] { return SettingsPage::storeLineElement(db, name, text, line); });
    };
    auto storeFlag = [&store](const char *key, const QCheckBox *box) {
        store(key, SettingsValue::switchText(box->isChecked()));
    };
    auto tableBox = [](QTableWidget *table, int row) {
        return checkBoxAt(table, row);
    };

    // A stored number the box cannot show gives -1 here, both when take() records the page and at
    // the save. An untouched box thus counts as unchanged, and the stored number is not replaced
    // by -1.
    storeLine("nmtmaster", QString::number(nmtBox()->currentIndex()));
    storeLine("co_node_id", cellText(ui->tblCANopenLine, 1, 1));
    storeLine("co_node_id_fct", cellText(ui->tblCANopenLine, 2, 1));
    storeLine("overwrite_predef", SettingsValue::switchText(tableBox(ui->tblCANopenLine, 3)->isChecked()));
    store("applicationheader", cellText(ui->tblCANopen, 0, 1));
    storeFlag("sorted_coblist", tableBox(ui->tblCANopen, 1));
    storeFlag("only_one_hb_buffer", tableBox(ui->tblCANopen, 2));

    QTableWidget *optional = ui->tblOptional;
    store("sleep_mode_selection", QString::number(sleepModeBox()->currentIndex()));
    for (const TextRow &text : OptionalTexts)
        store(text.key, cellText(optional, text.row, 1));
    for (const FlagRow &flag : OptionalFlags)
        storeFlag(flag.key, optionalBox(flag.row));
    // The switch itself is stored in both states; only the values that depend on it are skipped
    // while it is off.
    storeFlag("sdo_blocktransfer_supported", mSdoBlockTransfer);
    // While block transfer or the queue is off, their values stay as stored.
    if (mSdoBlockTransfer->isChecked()) {
        store("sdo_blocktransfer_block_size", cellText(optional, BlockSizeRow, 1));
        store("sdo_blocktransfer_min_data", cellText(optional, BlockMinDataRow, 1));
        storeFlag("sdo_blocktransfer_crc_supported", optionalBox(BlockCrcRow));
    }
    storeFlag("sdo_client_queue_supported", mSdoClientQueue);
    if (mSdoClientQueue->isChecked())
        store("sdo_client_queue_size", cellText(optional, ClientQueueSizeRow, 1));

    QTableWidget *indications = ui->tblIndications;
    // event_led is put twice, from row 23 and then from row 24. This works because
    // mirrorLedCount() keeps the two texts equal; if they differed, the edit of one row could be
    // overwritten by the other.
    for (int row = 0; row < int(std::size(Indications)); ++row) {
        if (Indications[row].count)
            store(Indications[row].count, cellText(indications, row, 0));
    }
    for (int row = 0; row < int(std::size(Indications)); ++row) {
        if (Indications[row].function)
            store(Indications[row].function, cellText(indications, row, 1));
    }
    // A missing key is shown as checked and recorded that way, so a save with the box untouched
    // does not add the key to the project.
    storeFlag("enable_dynamic", ui->cbDynamicIndication);
    store("usdo_server_enabled", SettingsValue::switchText(ui->gbServer->isChecked()));
    // Unlike the block transfer and queue values, these cells are stored even while their group is
    // switched off, and the same holds for the client.
    for (int row = 0; row < int(std::size(ServerKeys)); ++row)
        store(ServerKeys[row], cellText(ui->tblServer, row, 1));
    store("usdo_client_enabled", SettingsValue::switchText(ui->gbClient->isChecked()));
    for (int row = 0; row < int(std::size(ClientKeys)); ++row)
        store(ClientKeys[row], cellText(ui->tblClient, row, 1));
}
