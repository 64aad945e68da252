/*
 * Shows the project's general, hardware target, ISO-TP and UDS settings in tables and writes the
 * user's changes back, with some values kept per line and read for mCurrentLine. Notices arrive in
 * updateData, which has fullRefresh fill the widgets and then runs saveData inside mShown.take to
 * note the texts on show. A later saveData hands the same texts to mShown.put together with a
 * function that writes the value, so what the user left alone stays unwritten. The target tabs are
 * rebuilt on every refresh, so typed target texts are kept under names instead of by widget. A
 * line change has to save before mCurrentLine moves.
 */
#include "generalsettingsform3.h"

#include "dynamichwsettingsform.h"
#include "highlighters.h"
#include "prompt.h"
#include "settingscells.h"
#include "settingsimport.h"
#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "targettabs.h"
#include "targetsettingsform.h"
#include "udsservicesform.h"
#include "ui_generalsettingsform3.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

using namespace SettingsCells;
using ChangeSet = ObjectDataBase::ChangeSet;

// The active target is known by this mark in a tab caption, not by a stored index. Code that
// rewrites captions therefore has to take care of the mark as well.
const QString &ActiveMarker = TargetTabs::activeMarker();
// The stored target count holds 8 bits.
constexpr int MaxTargets = 255;

// Opens or closes a cell in column 0 for typing. A closed cell keeps its text, and saveData goes
// on reading it, so closing a row does not clear the setting behind it.
void setCellOpen(QTableWidget *table, int row, bool open)
{
    // A table cell that was never filled has no item, and flags can be set on an item only. The
    // table takes ownership of the new one.
    QTableWidgetItem *item = table->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, 0, item);
    }
    item->setFlags(open ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags);
}

// A stored number read as an unsigned decimal integer; 0 when it is none.
uint readDecimal(const QString &text)
{
    // The base is fixed at 10, so "12" gives 12, while "0x12" and an empty text give 0.
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// Builds the widgets that the .ui form lacks, then asks for a first refresh. That refresh comes
// last because it goes through all the members set here; without a project database it ends early.
GeneralSettingsForm3::GeneralSettingsForm3(bool flag, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::GeneralSettingsForm3)
    , mFlag(flag)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);

    // The row and column given here have to agree with those used for the texts in fullRefresh and
    // saveData: the common, generation and hardware tables hold their values in column 1, the
    // ISO-TP and UDS tables in column 0.
    mCANFD = putCheckBox(ui->tblCommon, 3, 1);
    mCANFD->setToolTip(tr("Enable CAN FD for CANopen FD or J1939 FD"));
    mInitStatic = putCheckBox(ui->tblGeneration, 0, 1);
    mCompactArray = putCheckBox(ui->tblGeneration, 2, 1);
    // Row 1 is out of sight but still in use: fullRefresh fills it with init_default_value and
    // saveData reads it back.
    ui->tblGeneration->hideRow(1);
    mGenerationCounter = putCheckBox(ui->tblGeneration, 3, 1);
    mStringDefaults = putCheckBox(ui->tblGeneration, 5, 1);

    // The index of an entry is the stored number, 0 for little and 1 for big endian, so the order
    // of the entries must not change.
    mEndian = new QComboBox(ui->tblHardware);
    mEndian->addItem(QStringLiteral("Little Endian"));
    mEndian->addItem(QStringLiteral("Big Endian"));
    ui->tblHardware->setCellWidget(1, 1, mEndian);
    mDrvFilter = putCheckBox(ui->tblHardware, 2, 1);
    mGroupFilter = putCheckBox(ui->tblHardware, 3, 1);
    // With this policy the tab widget emits customContextMenuRequested. The slot is found by its
    // name, on_tabWidget_2_customContextMenuRequested, through the automatic connection that
    // setupUi makes.
    ui->tabWidget_2->setContextMenuPolicy(Qt::CustomContextMenu);

    mIsoFormat = new QComboBox(ui->tblUDSline);
    mIsoFormat->setToolTip(QStringLiteral(
        "Normal addressing uses a set of CAN-IDs.\n"
        "Normal Fixed Addressing uses 29 bit CAN-IDs where the first 13 bits are prefined"
        "and the remain 16 bits contain device and tool address (source and desitination addresses).\n"
        "Extended Addressing uses a set of CAN-IDs and additional addresses in the 1st byte of the CAN message."));
    // The indexes 0, 1 and 2 are what uds_ext_addressing stores and what applyIsoFormat tests, so
    // the order of these entries is part of the project data.
    mIsoFormat->addItem(QStringLiteral("Normal Addressing"));
    mIsoFormat->addItem(QStringLiteral("Normal Fixed Addressing"));
    mIsoFormat->addItem(QStringLiteral("Extended Addressing"));
    ui->tblUDSline->setCellWidget(4, 0, mIsoFormat);
    // Connected after the entries are in, because adding the first entry to an empty combo box
    // moves its index from -1 to 0 and would already call the slot.
    connect(mIsoFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GeneralSettingsForm3::cbIsoFormatChanged);
    mServerActive = putCheckBox(ui->tblUDSline, 0, 0);
    mSessionCheck = putCheckBox(ui->tblUDS, 2, 0);
    mSecurityCheck = putCheckBox(ui->tblUDS, 3, 0);

    // The layout belongs to tabUDS, so adding the form makes that tab its parent in place of this
    // page.
    mUDSServices = new UDSServicesForm(this);
    auto *udsLayout = new QVBoxLayout(ui->tabUDS);
    udsLayout->addWidget(mUDSServices);

    // The actions live as long as the page, while the context menu is built anew for each request
    // and merely borrows them.
    mActSetTarget = new QAction(tr("Set as active target"), this);
    mActUnsetTarget = new QAction(tr("Unset active target"), this);
    mActRenameTarget = new QAction(tr("Rename target"), this);
    mActAddTarget = new QAction(tr("Add new target"), this);
    mActDelTarget = new QAction(tr("Remove target"), this);
    connect(mActSetTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleSetTarget);
    connect(mActUnsetTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleUnsetTarget);
    connect(mActRenameTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleRenameTarget);
    connect(mActAddTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleAddTarget);
    connect(mActDelTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleDelTarget);

    // Row 6 holds use_core_headers and shows up only when the application's own settings, not the
    // project's, switch it on. Hidden or not, it is filled and saved like the others.
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    if (!settings.value(QStringLiteral("enableinternalsettings"), false).toBool())
        ui->tblGeneration->hideRow(6);

    // The form is created without a parent; the layout hands it to frameHwMask, which then deletes
    // it.
    auto *hwLayout = new QVBoxLayout(ui->frameHwMask);
    hwLayout->setContentsMargins(0, 0, 0, 0);
    hwLayout->addWidget(new DynamicHWSettingsForm);

    // Done once the cell widgets are in place, so that the row heights can allow for them. The
    // search goes through all levels of children, so it also reaches tables inside the embedded
    // forms.
    for (QTableWidget *table : findChildren<QTableWidget *>())
        table->resizeRowsToContents();

    // One highlighter per define box for the page's life.
    new AnsiCHighlighter(ui->plainTextEdit->document());
    new AnsiCHighlighter(ui->textHDefines->document());

    // refreshTargets deletes the target forms, so a pointer to one of their widgets would not
    // outlast a refresh. These two functions read and restore the texts under names such as
    // "2/name" instead.
    mShown.keepByName([this] { return targetTexts(); },
                      [this](const SettingsPage::ShownTexts::NamedValues &typed) { putBackTargetTexts(typed); });

    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

GeneralSettingsForm3::~GeneralSettingsForm3()
{
    // This frees the structure of pointers only. The widgets are children of the page and go with
    // it.
    delete ui;
}

// Brings the four labels that name the current line up to date. Whoever changes mCurrentLine has
// to call it, as the labels do not follow by themselves.
void GeneralSettingsForm3::showLineLabels()
{
    ui->lblLineIndicator->setText(tr("line %1").arg(mCurrentLine));
    const QString number = tr("%1").arg(mCurrentLine);
    ui->lblISOTPline->setText(number);
    ui->lblUDSline->setText(number);
    ui->lblUDSClient->setText(number);
}

// Switches the page to another line: the old line is saved, then the new one is shown.
void GeneralSettingsForm3::lineHandle(quint8 currentLine)
{
    saveData();
    mCurrentLine = currentLine;
    // updateData redraws the labels only when the notice itself moves the line. Here mCurrentLine
    // already has its new value, so updateData would see no difference.
    showLineLabels();
    updateData(SettingsPage::notice(ChangeSet::GeneralSettingsChanged, mCurrentLine));
    if (mUDSServices)
        mUDSServices->setActiveLine(mCurrentLine);
}

// The reset works through the kind of the notice: ProjectChanged tells updateData not to keep
// typed values, so the cells go back to what the project holds.
void GeneralSettingsForm3::on_btnResetChanges_clicked()
{
    updateData(SettingsPage::notice(ChangeSet::ProjectChanged, 0));
}

void GeneralSettingsForm3::handleExpertMode(bool exportModeActive)
{
    ui->btnImportSettings->setEnabled(exportModeActive);
}

void GeneralSettingsForm3::on_btnImportSettings_clicked()
{
    // The three keys are passed along as extra settings to copy. With any result other than Copied
    // the page stays as it is. The refresh goes out as GeneralSettingsChanged, so values typed but
    // not yet saved are kept.
    const SettingsImport::Result result = SettingsImport::importGeneralSettings(
        this, mProjectDatabase,
        {QStringLiteral("applicationheader"), QStringLiteral("generate_generation_counter"),
         QStringLiteral("generate_string_defaults")});
    // The page shows the copied values at once, before the copy's queued
    // notices arrive.
    if (result == SettingsImport::Result::Copied)
        updateData(SettingsPage::notice(ChangeSet::GeneralSettingsChanged, mCurrentLine));
}

void GeneralSettingsForm3::cbIsoFormatChanged(int index)
{
    applyIsoFormat(index);
}

// Opens the cells that the chosen addressing uses. Index 0 opens the CAN-ID rows 1 to 3 and closes
// the address rows 5 to 7, index 1 does the reverse, and index 2 opens both groups. An index of
// -1, with nothing chosen, changes nothing.
void GeneralSettingsForm3::applyIsoFormat(int index)
{
    if (index < 0 || index > 2)
        return;
    const bool canIds = index != 1;
    const bool addresses = index != 0;
    for (int row : {1, 2, 3})
        setCellOpen(ui->tblUDSline, row, canIds);
    for (int row : {5, 6, 7})
        setCellOpen(ui->tblUDSline, row, addresses);
}

// The group box emits clicked when the user toggles it, not when setChecked is called. For that
// reason fullRefresh and updateData call this slot directly after setting the box.
void GeneralSettingsForm3::on_gbUDSServer_clicked(bool checked)
{
    ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(ui->tabUDS), checked);
}

void GeneralSettingsForm3::on_cbAllTargets_clicked(bool)
{
}

// Takes a notice from the project, or one the page makes for itself, and refills the widgets if
// its kind calls for that. The steps have a fixed order: put typed values aside, fill, note what
// is shown, bring the typed values back.
void GeneralSettingsForm3::updateData(ObjectDataBase::ChangeSet modification)
{
    const quint8 shownBefore = mCurrentLine;
    // Following a notice can move mCurrentLine, which is why the old number is kept above and
    // compared below.
    if (!SettingsPage::followNotice(modification, mCurrentLine))
        return;
    if (mCurrentLine != shownBefore)
        showLineLabels();
    // While a save is running, its own writes must not lead to a refill, which would replace cells
    // that the save has not read yet.
    if (!mProjectDatabase || mSaving)
        return;

    bool reload = false;
    // The target tab shown stays shown, though the refresh builds the tabs
    // beyond the first anew.
    const int targetTab = ui->tabWidget_2->currentIndex();
    switch (modification.kind) {
    case ChangeSet::NodeDeleted:
    case ChangeSet::GeneralSettingsChanged:
    case ChangeSet::ProjectChanged:
        // A write elsewhere leaves the cells the user typed as they are;
        // another project or a reset replaces them all.
        mShown.beforeFill(this, mCurrentLine, modification.kind != ChangeSet::ProjectChanged);
        fullRefresh(modification.kind == ChangeSet::ProjectChanged);
        reload = true;
        break;
    default:
        break;
    }

    // The client step, with the reload only: the notice of another kind (a
    // UDS service edit on this page) must not replace client cells that the
    // user has typed and not yet saved.
    ObjectDataBase *db = mProjectDatabase;
    if (reload) {
        if (SettingsValue::isDecimalOne(db->getGeneralSettingsValue(QStringLiteral("udsclient_supported")))) {
            ui->gbUDSClient->setChecked(true);
            setCellText(ui->tblUDSClientline, 0, 0,
                        db->getGeneralSettingsValueLine(QStringLiteral("uds_client_cnt"), mCurrentLine));
        } else {
            // When the client is off, its count stays in the cell unless the whole project is
            // shown anew; then the cell is emptied, so that no count of the previous project
            // remains.
            ui->gbUDSClient->setChecked(false);
            if (modification.kind == ChangeSet::ProjectChanged)
                setCellText(ui->tblUDSClientline, 0, 0, QString());
        }
    }
    // What the page shows now is what its save leaves alone; then the
    // values the user typed come back.
    if (reload) {
        // Has to be cleared before take: saveData returns early while it is set, and no text would
        // be noted as shown.
        mFirstRefresh = false;
        // saveData serves here as the list of the page's values: within take, its calls to put
        // note the texts instead of storing them.
        mShown.take([this] { saveData(); });
        // Must come after take. If the typed values returned earlier, they would be noted as
        // shown, and the next save would leave them out.
        mShown.afterFill(this);
        // Bringing back the typed values can toggle the server box again, so the UDS tab is
        // matched to it once more.
        on_gbUDSServer_clicked(ui->gbUDSServer->isChecked());
        if (targetTab >= 0 && targetTab < ui->tabWidget_2->count())
            ui->tabWidget_2->setCurrentIndex(targetTab);
    }
}

// Fills the widgets from the project for mCurrentLine. With wholeProject set, two things differ:
// buffer cells without a stored item are set to a default, and the services table is handed the
// database again.
void GeneralSettingsForm3::fullRefresh(bool wholeProject)
{
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    auto value = [db](const char *key) { return db->getGeneralSettingsValue(QLatin1String(key)); };
    auto lineValue = [db, line](const char *key) {
        return db->getGeneralSettingsValueLine(QLatin1String(key), line);
    };
    auto setSwitch = [&value](QCheckBox *box, const char *key) {
        box->setChecked(SettingsValue::isDecimalOne(value(key)));
    };

    setSwitch(mCANFD, "canfd_supported");
    int row = 0;
    for (const char *key : {"receivebuffersize", "transmitbuffersize"}) {
        // An absent item leaves the cell as it is, except for another
        // project, whose cell must not carry the previous project's value.
        if (db->existGeneralSettingsValue(QLatin1String(key)))
            setCellText(ui->tblCommonLine, row, 1, lineValue(key));
        else if (wholeProject)
            setCellText(ui->tblCommonLine, row, 1, QStringLiteral("5"));
        // Counts on even when the item is absent, so that transmitbuffersize stays on row 1 if
        // receivebuffersize is missing.
        ++row;
    }
    setCellText(ui->tblCommon, 0, 1, value("additional_cob_count"));
    setCellText(ui->tblCommon, 1, 1, value("user_tx_cob"));
    setCellText(ui->tblCommon, 2, 1, value("user_rx_cob"));

    setSwitch(mInitStatic, "init_static_variables");
    setCellText(ui->tblGeneration, 1, 1, value("init_default_value"));
    setSwitch(mCompactArray, "compact_array_description");
    setSwitch(mGenerationCounter, "generate_generation_counter");
    setCellText(ui->tblGeneration, 4, 1, value("static_memory_specifier"));
    setSwitch(mStringDefaults, "generate_string_defaults");
    setCellText(ui->tblGeneration, 6, 1, value("use_core_headers"));

    // The first hardware target.
    setCellText(ui->tblHardware, 0, 1, value("co_timer_interval"));
    // A number without an entry in the box selects nothing: with two entries, a stored 2 gives
    // index -1 instead of a wrong choice.
    const qlonglong endian = SettingsValue::readSigned(value("endian"));
    mEndian->setCurrentIndex(endian >= 0 && endian < mEndian->count() ? int(endian) : -1);
    mDrvFilter->setChecked(SettingsValue::readSigned(value("drv_filter")) == 1);
    mGroupFilter->setChecked(SettingsValue::readSigned(value("drv_group_filter")) == 1);
    setCellText(ui->tblHardware, 4, 1, value("target_id"));
    ui->plainTextEdit->setPlainText(value("user_defines"));
    ui->textHDefines->setPlainText(value("hw_defines"));
    ui->cbAllTargets->setChecked(SettingsValue::isNotZero(value("all_targets")));
    refreshTargets();

    ui->gbISOTP->setChecked(SettingsValue::isDecimalOne(value("isotp_supported")));
    const bool server = SettingsValue::isDecimalOne(value("udsserver_supported"));
    ui->gbUDSServer->setChecked(server);
    on_gbUDSServer_clicked(server);

    setCellText(ui->tblISOTPLine, 0, 0, lineValue("isotp_client_con"));
    setCellText(ui->tblISOTPLine, 1, 0, lineValue("isotp_server_con"));
    setCellText(ui->tblISOTP, 0, 0, value("isotp_dyn_server_ind"));
    setCellText(ui->tblISOTP, 1, 0, value("isotp_dyn_client_ind"));
    setCellText(ui->tblISOTP, 2, 0, value("isotp_dyn_client_txack_ind"));
    setCellText(ui->tblISOTP, 3, 0, value("isotp_dyn_split_ind"));

    setCellText(ui->tblUDS, 0, 0, value("uds_seedkey_length"));
    setCellText(ui->tblUDS, 1, 0, value("uds_session_timeout"));
    setCellText(ui->tblUDSline, 1, 0, lineValue("uds_physical_request_id"));
    setCellText(ui->tblUDSline, 2, 0, lineValue("uds_physical_response_id"));
    setCellText(ui->tblUDSline, 3, 0, lineValue("uds_functional_request_id"));
    // An empty or unreadable text counts as 0, normal addressing. A number above 2 leaves the box
    // and the cells as they are.
    const uint format = readDecimal(lineValue("uds_ext_addressing"));
    if (format <= 2) {
        mIsoFormat->setCurrentIndex(int(format));
        // Called directly because setCurrentIndex emits nothing when the index stays the same.
        // With a stored 0 and the box already at 0, the cells would otherwise never be opened or
        // closed.
        applyIsoFormat(int(format));
    }
    setCellText(ui->tblUDSline, 5, 0, lineValue("uds_physical_request_ext_addr"));
    setCellText(ui->tblUDSline, 6, 0, lineValue("uds_physical_response_ext_addr"));
    setCellText(ui->tblUDSline, 7, 0, lineValue("uds_functional_request_ext_addr"));
    mSessionCheck->setChecked(readDecimal(value("uds_only_appl_session_check")) == 1);
    mSecurityCheck->setChecked(readDecimal(value("uds_only_appl_security_check")) == 1);

    // Servers of the API versions 2 and 3 were active on every line; the
    // page shows version 4, where each line has its own switch, and so
    // shows the switch on. Looking writes nothing: the conversion reaches
    // the project with the user's first edit on the page.
    const QString version = value("udsserver_version");
    // Both flags are worked out anew on each refresh, so a conversion that is still pending ends
    // as soon as the project is shown with another version.
    mUdsVersionToConvert = version == QLatin1String("2") || version == QLatin1String("3");
    mUdsServerOnEveryLine = mUdsVersionToConvert && server;
    setCellText(ui->tblUDS, 4, 0, QStringLiteral("4"));
    // The version is there to be read, not typed. The item is used without a null test, so the
    // text has to be set first for the item to exist.
    ui->tblUDS->item(4, 0)->setFlags(Qt::NoItemFlags);
    // In a version 3 project with the server on, the switch shows on for every line, even where
    // uds_server_active is empty.
    mServerActive->setChecked(mUdsServerOnEveryLine || SettingsValue::isExactlyOne(lineValue("uds_server_active")));

    if (mUDSServices) {
        // Another project is shown anew; a write elsewhere leaves the
        // services table's open editor alone. setObjectDatabase puts the
        // services table on line 0.
        if (wholeProject) {
            mUDSServices->setObjectDatabase(db);
            mUDSServices->setActiveLine(line);
        } else {
            mUDSServices->showServices(db, line);
        }
    }
}

// Passes every value of the page to mShown.put, either to store it or, during a take, to note it.
// A value left out here is therefore neither saved nor known as shown.
void GeneralSettingsForm3::saveData()
{
    // Queued notices are dealt with before mCurrentLine is read, because following one can move
    // the line. During a take this is left out, as updateData is then already running.
    if (!mShown.taking())
        SettingsPage::takeQueuedNotices(this);
    // If the current line is gone, nothing is stored, the project-wide values included.
    if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine))
        return;
    // Until the first refresh the cells hold the form's initial texts, not
    // the project's values.
    if (mFirstRefresh)
        return;
    // Holds mSaving until the method returns by whatever path; updateData checks it and refills
    // nothing meanwhile.
    SettingsPage::SavingScope saving(mSaving, this, &mShown);
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    auto store = [this](const char *key, const QString &text) { storeItem(QLatin1String(key), text); };
    auto storeLine = [this, db, line](const char *key, const QString &text) {
        const QString item = QLatin1String(key);
        // The key contains the line, so the same item on two lines counts as two values. The
        // function refers to item and text by reference and is thus valid only while put is
        // running.
        mShown.put(SettingsPage::ShownTexts::lineKey(item, line), text, [this, db, &item, &text, line] {
            convertUdsServerVersion();
            return SettingsPage::storeLineElement(db, item, text, line);
        });
    };
    auto storeSwitch = [&store](const char *key, const QCheckBox *box) {
        store(key, SettingsValue::switchText(box->isChecked()));
    };

    storeLine("receivebuffersize", cellText(ui->tblCommonLine, 0, 1));
    storeLine("transmitbuffersize", cellText(ui->tblCommonLine, 1, 1));
    store("additional_cob_count", cellText(ui->tblCommon, 0, 1));
    store("user_tx_cob", cellText(ui->tblCommon, 1, 1));
    store("user_rx_cob", cellText(ui->tblCommon, 2, 1));
    storeSwitch("canfd_supported", mCANFD);
    storeSwitch("init_static_variables", mInitStatic);
    store("init_default_value", cellText(ui->tblGeneration, 1, 1));
    storeSwitch("compact_array_description", mCompactArray);
    storeSwitch("generate_generation_counter", mGenerationCounter);
    store("static_memory_specifier", cellText(ui->tblGeneration, 4, 1));
    storeSwitch("generate_string_defaults", mStringDefaults);
    store("new_init_structure", QStringLiteral("1"));
    store("use_core_headers", cellText(ui->tblGeneration, 6, 1));

    store("co_timer_interval", cellText(ui->tblHardware, 0, 1));
    // With no entry selected this is "-1". The refresh noted the same text as shown, so a stored
    // number that the box cannot display is not replaced unless the user picks an entry.
    store("endian", QString::number(mEndian->currentIndex()));
    storeSwitch("drv_filter", mDrvFilter);
    storeSwitch("drv_group_filter", mGroupFilter);
    store("target_id", cellText(ui->tblHardware, 4, 1));
    storeSwitch("all_targets", ui->cbAllTargets);

    const QString userDefines = ui->plainTextEdit->toPlainText();
    store("user_defines", userDefines);
    qDebug() << "";
    qDebug() << Q_FUNC_INFO;
    qDebug() << userDefines;
    qDebug() << "";
    saveTargetItems();

    const bool isotp = ui->gbISOTP->isChecked();
    store("isotp_supported", SettingsValue::switchText(isotp));
    // Switching ISO-TP off stores empty texts in place of the cell contents. For the two line
    // values this clears the current line only; other lines keep their connection counts.
    auto isotpText = [isotp](const QString &text) { return isotp ? text : QString(); };
    storeLine("isotp_client_con", isotpText(cellText(ui->tblISOTPLine, 0, 0)));
    storeLine("isotp_server_con", isotpText(cellText(ui->tblISOTPLine, 1, 0)));
    store("isotp_dyn_server_ind", isotpText(cellText(ui->tblISOTP, 0, 0)));
    store("isotp_dyn_client_ind", isotpText(cellText(ui->tblISOTP, 1, 0)));
    store("isotp_dyn_client_txack_ind", isotpText(cellText(ui->tblISOTP, 2, 0)));
    store("isotp_dyn_split_ind", isotpText(cellText(ui->tblISOTP, 3, 0)));

    store("udsserver_supported", SettingsValue::switchText(ui->gbUDSServer->isChecked()));
    store("uds_seedkey_length", cellText(ui->tblUDS, 0, 0));
    store("uds_session_timeout", cellText(ui->tblUDS, 1, 0));
    storeLine("uds_physical_request_id", cellText(ui->tblUDSline, 1, 0));
    storeLine("uds_physical_response_id", cellText(ui->tblUDSline, 2, 0));
    storeLine("uds_functional_request_id", cellText(ui->tblUDSline, 3, 0));
    // Without a selection there is no format to store, so the line keeps the one it has.
    if (mIsoFormat->currentIndex() >= 0)
        storeLine("uds_ext_addressing", QString::number(mIsoFormat->currentIndex()));
    // Off is stored as an empty text here, not through switchText; fullRefresh shows the switch on
    // for exactly one only.
    storeLine("uds_server_active", mServerActive->isChecked() ? QStringLiteral("1") : QString());
    storeLine("uds_physical_request_ext_addr", cellText(ui->tblUDSline, 5, 0));
    storeLine("uds_physical_response_ext_addr", cellText(ui->tblUDSline, 6, 0));
    storeLine("uds_functional_request_ext_addr", cellText(ui->tblUDSline, 7, 0));
    storeSwitch("uds_only_appl_session_check", mSessionCheck);
    storeSwitch("uds_only_appl_security_check", mSecurityCheck);
    store("udsserver_version", cellText(ui->tblUDS, 4, 0));

    if (ui->gbUDSClient->isChecked()) {
        store("udsclient_supported", QStringLiteral("1"));
        // The count passes through a number, so the stored text is a plain decimal whatever the
        // cell looked like. With the client off it is not written, and the project keeps its last
        // count.
        storeLine("uds_client_cnt",
                  QString::number(SettingsValue::readUnsigned(cellText(ui->tblUDSClientline, 0, 0))));
    } else {
        store("udsclient_supported", QString());
    }
    // The box and the count are read back from the project, so the cell ends up with the number as
    // stored and not as typed.
    if (SettingsValue::isDecimalOne(db->getGeneralSettingsValue(QStringLiteral("udsclient_supported")))) {
        ui->gbUDSClient->setChecked(true);
        setCellText(ui->tblUDSClientline, 0, 0,
                    db->getGeneralSettingsValueLine(QStringLiteral("uds_client_cnt"), line));
    } else {
        ui->gbUDSClient->setChecked(false);
    }
}

// ---------------------------------------------------------------------------
// Hardware targets
// ---------------------------------------------------------------------------

void GeneralSettingsForm3::refreshTargets()
{
    // Rebuilds the tabs beyond the first from the project in this order: take the rename editor
    // off, delete the old tabs, add new ones, mark the active one, fill in the values, put the
    // editor back.
    ObjectDataBase *db = mProjectDatabase;
    auto value = [db](const QString &key) { return db->getGeneralSettingsValue(key); };
    QTabWidget *tabs = ui->tabWidget_2;
    // A rename under way on a further target goes on on the tab built anew
    // for that target: its editor is taken off the tab bar first, whose
    // removal of the tab would delete it, and its signals held, so that
    // losing the focus does not end the rename.
    const int renaming = mRenameEditor && mRenamePage ? tabs->indexOf(mRenamePage) : -1;
    // Tab 0 is never deleted, so a rename there needs none of this. The focus has to be noted now,
    // because taking the editor off the bar loses it.
    const bool renameHadFocus = renaming >= 1 && mRenameEditor->hasFocus();
    if (renaming >= 1) {
        mRenameEditor->blockSignals(true);
        tabs->tabBar()->setTabButton(renaming, QTabBar::LeftSide, nullptr);
    }
    // Runs from the last tab down, so that the indexes still to come stay valid. removeTab does
    // not delete the page, hence the delete.
    for (int i = tabs->count() - 1; i >= 1; --i) {
        QWidget *page = tabs->widget(i);
        tabs->removeTab(i);
        delete page;
    }
    // The count includes the first tab: 3 means tabs 0, 1 and 2, so two forms are added. With 0 or
    // 1 the first tab stands alone.
    const int count = SettingsValue::readLow8(value(QStringLiteral("targetsettings_cnt")));
    const qlonglong active = SettingsValue::readSigned(value(QStringLiteral("targetsettings_active")));
    for (int i = 1; i < count; ++i)
        handleAddTarget();
    // The first tab outlives the refresh and may still carry the mark from the previous filling.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->tabText(i).remove(ActiveMarker));
    if (active != -1)
        setActiveTarget(int(active));
    for (int i = 1; i < count; ++i) {
        const QString prefix = QStringLiteral("targetsettings_%1_").arg(i);
        const QString name = value(prefix + QLatin1String("name"));
        const QString defines = value(prefix + QLatin1String("defines"));
        const uint timer = uint(SettingsValue::readUnsigned(value(prefix + QLatin1String("timer"))));
        const quint8 endian = SettingsValue::readLow8(value(prefix + QLatin1String("endianess")));
        const quint8 fullcan = SettingsValue::readLow8(value(prefix + QLatin1String("fullcan")));
        const quint8 group = SettingsValue::readLow8(value(prefix + QLatin1String("groupfilter")));
        const QString targetId = value(prefix + QLatin1String("targetid"));
        if (auto *form = qobject_cast<TargetSettingsForm *>(tabs->widget(i))) {
            tabs->setTabText(i, name);
            form->setValues(timer, endian, fullcan != 0, group != 0, defines, targetId);
        }
    }
    if (renaming >= 1) {
        QLineEdit *editor = mRenameEditor;
        if (renaming < tabs->count()) {
            // The rename carries on at the same index, now with the new page. The caption is
            // emptied again because the loop above has just set the stored name.
            mRenamePage = tabs->widget(renaming);
            tabs->tabBar()->setTabButton(renaming, QTabBar::LeftSide, editor);
            tabs->setTabText(renaming, QString());
            if (renameHadFocus)
                editor->setFocus();
        } else {
            // The target is gone from the project: so is its rename.
            mRenameEditor = nullptr;
            mRenamePage = nullptr;
            // Hidden while its signals are still blocked, so that losing the focus reports no
            // finished rename. deleteLater keeps the editor valid for the call that unblocks it
            // below.
            editor->hide();
            editor->deleteLater();
        }
        editor->blockSignals(false);
    }
}

// Lists the tab count and, per tab, the caption and the texts of its form, under names such as
// "count" and "2/name". A tab whose page is no TargetSettingsForm adds its caption alone.
SettingsPage::ShownTexts::NamedValues GeneralSettingsForm3::targetTexts() const
{
    SettingsPage::ShownTexts::NamedValues texts;
    const QTabWidget *tabs = ui->tabWidget_2;
    texts.insert(QStringLiteral("count"), QString::number(tabs->count()));
    for (int i = 0; i < tabs->count(); ++i) {
        const QString prefix = QString::number(i) + QLatin1Char('/');
        texts.insert(prefix + QLatin1String("name"), tabs->tabText(i));
        if (const auto *form = qobject_cast<const TargetSettingsForm *>(tabs->widget(i))) {
            const QMap<QString, QString> shown = form->shownTexts();
            for (auto text = shown.constBegin(); text != shown.constEnd(); ++text)
                texts.insert(prefix + text.key(), text.value());
        }
    }
    return texts;
}

void GeneralSettingsForm3::putBackTargetTexts(const SettingsPage::ShownTexts::NamedValues &typed)
{
    QTabWidget *tabs = ui->tabWidget_2;
    // Targets the user added or removed first, so that every typed value
    // finds its tab.
    const auto count = typed.constFind(QStringLiteral("count"));
    if (count != typed.constEnd()) {
        // At least one tab stays, since the first holds the base settings; an unreadable count
        // becomes 0 and so ends up as 1 too. If the project has 3 targets and the user had added
        // one, "4" adds a tab for the texts beginning with "3/".
        const int wanted = qMax(1, count->toInt());
        while (tabs->count() > wanted) {
            QWidget *page = tabs->widget(tabs->count() - 1);
            tabs->removeTab(tabs->count() - 1);
            delete page;
        }
        // The second condition ends the loop: at MaxTargets handleAddTarget adds nothing, and the
        // count would never reach a larger number.
        while (tabs->count() < wanted && tabs->count() < MaxTargets)
            handleAddTarget();
    }
    for (auto text = typed.constBegin(); text != typed.constEnd(); ++text) {
        const int slash = text.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        // "2/name" splits into index 2 and item "name". An index without a tab is passed over, as
        // its target no longer exists.
        const int index = text.key().leftRef(slash).toInt();
        const QString item = text.key().mid(slash + 1);
        if (index < 0 || index >= tabs->count())
            continue;
        // A tab being renamed keeps its empty caption beside the editor.
        if (item == QLatin1String("name")) {
            if (!(mRenameEditor && tabs->widget(index) == mRenamePage))
                tabs->setTabText(index, text.value());
        } else if (auto *form = qobject_cast<TargetSettingsForm *>(tabs->widget(index))) {
            form->showText(item, text.value());
        }
    }
}

void GeneralSettingsForm3::storeItem(const QString &key, const QString &text)
{
    ObjectDataBase *db = mProjectDatabase;
    // The conversion sits inside the function, so it runs just when a value is really written and
    // not when put finds the text unchanged. Key and text are held by reference, so the function
    // must not be kept beyond this call.
    mShown.put(key, text, [this, db, &key, &text] {
        convertUdsServerVersion();
        return db->setGeneralSettingsValue(key, text);
    });
}

// The page's picture of a UDS server of the API version 2 or 3 as the
// project's: version 4 and, when the server is on, the switch of every line
// on, as the older versions served every line. It runs before the first
// value a save writes, so that the user's own edit of a line's switch comes
// after it and stays.
void GeneralSettingsForm3::convertUdsServerVersion()
{
    if (!mUdsVersionToConvert)
        return;
    // Cleared at the start because each value that a save writes calls this method first; the
    // conversion has to take place before the first of them and not again.
    mUdsVersionToConvert = false;
    ObjectDataBase *db = mProjectDatabase;
    const QString item = QStringLiteral("uds_server_active");
    if (mUdsServerOnEveryLine) {
        for (const quint8 line : db->getNodes()) {
            if (line <= 239)
                SettingsPage::storeLineElement(db, item, QStringLiteral("1"), line);
        }
    }
    // Written directly to the database: the page already shows "4", so put would take the version
    // as unchanged and leave the old number in the project.
    db->setGeneralSettingsValue(QStringLiteral("udsserver_version"), QStringLiteral("4"));
}

// Stores the tabs under keys with their index. The items of a removed target are not written here;
// refreshTargets stops at the stored count and so does not read them.
void GeneralSettingsForm3::saveTargetItems()
{
    auto store = [this](const QString &key, const QString &text) { storeItem(key, text); };
    store(QStringLiteral("hw_defines"), ui->textHDefines->toPlainText());
    QTabWidget *tabs = ui->tabWidget_2;
    const int count = tabs->count() % 256;
    store(QStringLiteral("targetsettings_cnt"), QString::number(count));
    // This is -1 when no tab carries the mark, the value refreshTargets tests for before it marks
    // a tab.
    store(QStringLiteral("targetsettings_active"), QString::number(getActiveTarget()));
    for (int i = 1; i < count; ++i) {
        auto *form = qobject_cast<TargetSettingsForm *>(tabs->widget(i));
        if (!form)
            continue;
        unsigned int timer = 0;
        unsigned char endian = 0, fullcan = 0, group = 0;
        QString defines, targetId;
        form->getValues(timer, endian, fullcan, group, defines, targetId);
        const QString prefix = QStringLiteral("targetsettings_%1_").arg(i);
        // The caption is stored as it stands, an active mark included. refreshTargets sets the
        // names after marking, so for these tabs the stored text decides what the caption shows.
        store(prefix + QLatin1String("name"), tabs->tabText(i));
        store(prefix + QLatin1String("defines"), defines);
        store(prefix + QLatin1String("timer"), QString::number(timer));
        store(prefix + QLatin1String("endianess"), QString::number(endian));
        store(prefix + QLatin1String("fullcan"), QString::number(fullcan));
        store(prefix + QLatin1String("groupfilter"), QString::number(group));
        store(prefix + QLatin1String("targetid"), targetId);
    }
}

// Serves the menu action as well as refreshTargets and putBackTargetTexts. The caption is worked
// out before the tab is added, so the first added one is "Target 2". Nothing reaches the project
// until saveData runs.
void GeneralSettingsForm3::handleAddTarget()
{
    QTabWidget *tabs = ui->tabWidget_2;
    // Beyond this the stored count could not describe the tabs.
    if (tabs->count() >= MaxTargets)
        return;
    auto *form = new TargetSettingsForm(this);
    tabs->addTab(form, tr("Target %1").arg(tabs->count() + 1));
}

void GeneralSettingsForm3::handleDelTarget()
{
    QTabWidget *tabs = ui->tabWidget_2;
    const int index = tabs->currentIndex();
    // The first tab holds the base target settings and cannot be removed; -1 means there is no
    // current tab.
    if (index <= 0)
        return;
    // Fetched before removeTab, after which the same index would give the next page.
    QWidget *page = tabs->widget(index);
    tabs->removeTab(index);
    delete page;
}

void GeneralSettingsForm3::handleSetTarget()
{
    if (ui->tabWidget_2->currentIndex() >= 0)
        setActiveTarget(ui->tabWidget_2->currentIndex());
}

void GeneralSettingsForm3::handleUnsetTarget()
{
    setActiveTarget(-1);
}

// Looks at the captions on each call, so no index has to be corrected when tabs are added or
// removed.
int GeneralSettingsForm3::getActiveTarget()
{
    return TargetTabs::activeTab(ui->tabWidget_2);
}

void GeneralSettingsForm3::setActiveTarget(int index)
{
    TargetTabs::markActiveTab(ui->tabWidget_2, index);
}

// Puts a line edit into the current tab in place of its caption. One rename can be open at a time;
// a further request is ignored until handleEditingFinished has ended the first.
void GeneralSettingsForm3::handleRenameTarget()
{
    QTabWidget *tabs = ui->tabWidget_2;
    const int index = tabs->currentIndex();
    if (index < 0 || mRenameEditor)
        return;
    // Read before the caption is emptied, because the mark disappears with the text and the active
    // target could not be found afterwards.
    mRenameActive = getActiveTarget();
    QString caption = tabs->tabText(index);
    if (index == mRenameActive)
        caption.remove(ActiveMarker);
    auto *editor = new QLineEdit(caption, tabs->tabBar());
    // The page is remembered and not the index, as removing an earlier tab would shift the index.
    mRenamePage = tabs->widget(index);
    mRenameEditor = editor;
    tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, editor);
    tabs->setTabText(index, QString());
    connect(editor, &QLineEdit::editingFinished, this, &GeneralSettingsForm3::handleEditingFinished);
    editor->setFocus();
}

// Runs when the user presses Return or the editor loses the focus, and turns the typed text into
// the caption.
void GeneralSettingsForm3::handleEditingFinished()
{
    auto *editor = qobject_cast<QLineEdit *>(sender());
    if (!editor || editor != mRenameEditor)
        return;
    QTabWidget *tabs = ui->tabWidget_2;
    // The rename ends on the tab it began on, whichever tab is current now.
    const int index = mRenamePage ? tabs->indexOf(mRenamePage) : -1;
    // Cleared before the editor is taken off the bar and hidden. Either can cost it the focus and
    // emit editingFinished again; the test above then ends that second call.
    mRenameEditor = nullptr;
    mRenamePage = nullptr;
    const QString text = editor->text();
    if (index >= 0) {
        tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
        tabs->setTabText(index, text);
        // The typed text has no mark, so a target that was active when the rename began gets it
        // back here.
        if (index == mRenameActive)
            setActiveTarget(index);
    }
    editor->hide();
    // The editor is still emitting the signal that led here, so it must not be deleted at once.
    editor->deleteLater();
}

void GeneralSettingsForm3::on_tabWidget_2_customContextMenuRequested(const QPoint &pos)
{
    QTabWidget *tabs = ui->tabWidget_2;
    QTabBar *bar = tabs->tabBar();
    // The position refers to the tab widget, while tabAt expects one within the bar. Beside the
    // tabs it returns -1.
    const int index = bar->tabAt(bar->mapFrom(tabs, pos));
    // The menu opens over the current tab only, because its actions work on the current index and
    // not on the tab that was clicked.
    if (index < 0 || index != tabs->currentIndex())
        return;
    QMenu menu(this);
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
