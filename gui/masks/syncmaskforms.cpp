#include "syncmaskforms.h"

#include "ui_syncintervalmaskform.h"
#include "ui_syncservicemaskform.h"

#include "cnumber.h"
#include "servicetemplate.h"

namespace {

constexpr quint16 CobIdSync = 0x1005;
constexpr quint16 CyclePeriod = 0x1006;
constexpr quint16 WindowLength = 0x1007;
constexpr quint16 CounterOverflow = 0x1019;
constexpr quint32 ProducerBit = 0x40000000;

} // namespace

SyncIntervalMaskForm::SyncIntervalMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::SyncIntervalMaskForm)
{
    ui->setupUi(this);
    // The period read as a signed number (a text above 2147483647 reads as
    // 0), written back as a decimal text.
    mEdits.bind(
        CyclePeriod, 0, QStringLiteral("period"), EditField(ui->spValue),
        [](const SubIndexEdits::Record &record) { return QVariant(readCInt32(record.defaultvalue)); },
        [](SubIndexEdits::Record &record, const QVariant &value) {
            record.defaultvalue = QString::number(value.toInt());
        });
}

SyncIntervalMaskForm::~SyncIntervalMaskForm()
{
    delete ui;
}

bool SyncIntervalMaskForm::updateData()
{
    if (!isItemGone())
        loadEdits();
    return true;
}

bool SyncIntervalMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    return storeEdits();
}

SyncServiceMaskForm::SyncServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::SyncServiceMaskForm)
{
    ui->setupUi(this);
}

SyncServiceMaskForm::~SyncServiceMaskForm()
{
    delete ui;
}

void SyncServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    // A producer always gets its cycle period.
    ui->cbSyncInterval->setChecked(true);
    ui->cbSyncInterval->setEnabled(false);
    ui->spCycle->setEnabled(true);
}

void SyncServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (checked)
        ui->cbSyncInterval->setEnabled(true);
}

void SyncServiceMaskForm::on_cbSyncWindow_clicked(bool checked)
{
    ui->spWindowLength->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncCounter_clicked(bool checked)
{
    ui->spSyncCounter->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_clicked(bool checked)
{
    ui->spCycle->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_toggled(bool checked)
{
    ui->spCycle->setEnabled(checked);
}

bool SyncServiceMaskForm::updateData()
{
    ui->spWindowLength->setEnabled(false);
    ui->spSyncCounter->setEnabled(false);
    return true;
}

bool SyncServiceMaskForm::saveData()
{
    const bool producer = ui->rbProd->isChecked();
    if (!producer && !ui->rbCon->isChecked())
        return true;
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;

    // Each object is asked about and created in turn: a declined question
    // leaves the earlier ones made.
    auto create = [&](quint16 index) {
        if (!checkForExistingIndex(mLine, index))
            return false;
        db->copyLineFromDatabase(&templates, 0, mLine, index, index);
        return true;
    };
    if (!create(CobIdSync))
        return false;
    if (producer) {
        const quint32 cobId = readCUInt32(db->getSubIndexValue(mLine, CobIdSync, 0)) | ProducerBit;
        db->setSubIndexValue(mLine, CobIdSync, 0, tr("0x%1").arg(cobId, 4, 16, QLatin1Char('0')));
    }
    const struct {
        bool wanted;
        quint16 index;
        QSpinBox *value;
    } parts[] = {{producer || ui->cbSyncInterval->isChecked(), CyclePeriod, ui->spCycle},
                 {ui->cbSyncWindow->isChecked(), WindowLength, ui->spWindowLength},
                 {ui->cbSyncCounter->isChecked(), CounterOverflow, ui->spSyncCounter}};
    for (const auto &part : parts) {
        if (!part.wanted)
            continue;
        if (!create(part.index))
            return false;
        db->setSubIndexValue(mLine, part.index, 0, tr("%1").arg(part.value->value()));
    }
    return true;
}
