#include "devicedescriptionform.h"

#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "ui_devicedescriptionform.h"

namespace {

using ChangeSet = ObjectDataBase::ChangeSet;

// The three items of the granularity box, by the low 8 bits of the stored
// number: 0 and 1 select themselves, every other value selects "8".
int granularityItem(const QString &stored)
{
    switch (SettingsValue::readLow8(stored)) {
    case 0:
        return 0;
    case 1:
        return 1;
    default:
        return 2;
    }
}

} // namespace

DeviceDescriptionForm::DeviceDescriptionForm(QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::DeviceDescriptionForm)
{
    ui->setupUi(this);
}

DeviceDescriptionForm::~DeviceDescriptionForm()
{
    delete ui;
}

void DeviceDescriptionForm::lineHandle(quint8 line)
{
    SettingsPage::changeLine(this, mCurrentLine, line, ChangeSet::DescriptionSettingsChanged);
}

void DeviceDescriptionForm::on_btnResetChanges_clicked()
{
    // The stored values of the line shown replace the edits.
    mShown.dropTyped();
    updateData(SettingsPage::notice(ChangeSet::DescriptionSettingsChanged, mCurrentLine));
}

void DeviceDescriptionForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!SettingsPage::followNotice(modification, mCurrentLine))
        return;
    // A description notice names the line whose items changed: another
    // line's leaves what this page shows as it is, and its refresh would
    // move the database's description line under the writer.
    if (modification.kind == ChangeSet::DescriptionSettingsChanged && modification.line != mCurrentLine)
        return;
    if (!mProjectDatabase || mSaving)
        return;
    switch (modification.kind) {
    case ChangeSet::NodeDeleted:
    case ChangeSet::DescriptionSettingsChanged:
    case ChangeSet::ProjectChanged:
        break;
    default:
        return;
    }

    // A write elsewhere leaves the fields the user typed as they are;
    // another project replaces them all.
    mShown.beforeFill(this, mCurrentLine, modification.kind != ChangeSet::ProjectChanged);
    ObjectDataBase *db = mProjectDatabase;
    db->setDescriptionSettingsLine(mCurrentLine);
    auto value = [db](const char *key) { return db->getDescriptionSettingsValue(QLatin1String(key)); };
    auto setSwitch = [&value](QCheckBox *box, const char *key) {
        box->setChecked(SettingsValue::isExactlyOne(value(key)));
    };
    setSwitch(ui->cb_10, "BaudRate_10");
    setSwitch(ui->cb_20, "BaudRate_20");
    setSwitch(ui->cb_50, "BaudRate_50");
    setSwitch(ui->cb_125, "BaudRate_125");
    setSwitch(ui->cb_250, "BaudRate_250");
    setSwitch(ui->cb_500, "BaudRate_500");
    setSwitch(ui->cb_800, "BaudRate_800");
    setSwitch(ui->cb_1000, "BaudRate_1000");
    setSwitch(ui->cbbool, "Dummy0001");
    setSwitch(ui->cbi8, "Dummy0002");
    setSwitch(ui->cbi16, "Dummy0003");
    setSwitch(ui->cbi32, "Dummy0004");
    setSwitch(ui->cbu8, "Dummy0005");
    setSwitch(ui->cbu16, "Dummy0006");
    setSwitch(ui->cbu32, "Dummy0007");
    setSwitch(ui->cb_lss, "LSS_Supported");
    setSwitch(ui->cb_selfstart, "SelfStarting");
    ui->cbGranularity->setCurrentIndex(granularityItem(value("Granularity")));
    ui->edtVendor->setText(value("VendorName"));
    ui->edtProduct->setText(value("ProductName"));
    ui->edtOrderCode->setText(value("OrderCode"));
    ui->edtFileVersion->setText(value("FileVersion"));
    ui->edtFileRevision->setText(value("FileRevision"));
    ui->edtCreatedBy->setText(value("CreatedBy"));
    ui->edtModifiedBy->setText(value("ModifiedBy"));
    ui->plainTextEdit->setPlainText(value("Comment"));
    ui->teAdditional->setPlainText(value("AdditionalSections"));

    // What the page shows now is what its save leaves alone; then the
    // values the user typed come back.
    mShown.take([this] { saveData(); });
    mShown.afterFill(this);
}

void DeviceDescriptionForm::saveData()
{
    if (!mShown.taking())
        SettingsPage::takeQueuedNotices(this);
    if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine))
        return;
    SettingsPage::SavingScope saving(mSaving, this, &mShown);
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    db->setDescriptionSettingsLine(line);
    auto store = [this, db, line](const char *key, const QString &text) {
        const QString item = QLatin1String(key);
        mShown.put(SettingsPage::ShownTexts::lineKey(item, line), text,
                   [db, &item, &text] { return db->setDescriptionSettingsValue(item, text); });
    };
    auto storeSwitch = [&store](const char *key, const QCheckBox *box) {
        store(key, SettingsValue::switchText(box->isChecked()));
    };
    storeSwitch("BaudRate_10", ui->cb_10);
    storeSwitch("BaudRate_20", ui->cb_20);
    storeSwitch("BaudRate_50", ui->cb_50);
    storeSwitch("BaudRate_125", ui->cb_125);
    storeSwitch("BaudRate_250", ui->cb_250);
    storeSwitch("BaudRate_500", ui->cb_500);
    storeSwitch("BaudRate_800", ui->cb_800);
    storeSwitch("BaudRate_1000", ui->cb_1000);
    storeSwitch("Dummy0001", ui->cbbool);
    storeSwitch("Dummy0002", ui->cbi8);
    storeSwitch("Dummy0003", ui->cbi16);
    storeSwitch("Dummy0004", ui->cbi32);
    storeSwitch("Dummy0005", ui->cbu8);
    storeSwitch("Dummy0006", ui->cbu16);
    storeSwitch("Dummy0007", ui->cbu32);
    storeSwitch("LSS_Supported", ui->cb_lss);
    storeSwitch("SelfStarting", ui->cb_selfstart);
    store("VendorName", ui->edtVendor->text());
    store("ProductName", ui->edtProduct->text());
    store("CreatedBy", ui->edtCreatedBy->text());
    store("ModifiedBy", ui->edtModifiedBy->text());
    store("FileVersion", ui->edtFileVersion->text());
    store("FileRevision", ui->edtFileRevision->text());
    store("OrderCode", ui->edtOrderCode->text());
    store("Granularity", ui->cbGranularity->currentText());
    store("Comment", ui->plainTextEdit->toPlainText());
    store("AdditionalSections", ui->teAdditional->toPlainText());
}

void DeviceDescriptionForm::handleExpertMode(bool exportModeActive)
{
    // Only these boxes follow the expert mode; a disabled box keeps its
    // state and is saved like the others.
    for (QCheckBox *box : {ui->cb_selfstart, ui->cb_10, ui->cb_20, ui->cb_50, ui->cb_125,
                           ui->cb_500, ui->cb_800, ui->cb_1000})
        box->setEnabled(exportModeActive);
}
