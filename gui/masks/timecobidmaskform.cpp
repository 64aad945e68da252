#include "timecobidmaskform.h"

#include "ui_timecobidmaskform.h"

#include "cnumber.h"
#include "servicetemplate.h"

namespace {

constexpr quint16 CobIdTime = 0x1012;
constexpr quint32 ConsumerBit = 0x80000000;
constexpr quint32 ProducerBit = 0x40000000;
constexpr quint32 CanIdBits = 0x7FF;

} // namespace

TimeCobIdMaskForm::TimeCobIdMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::TimeCobIdMaskForm)
{
    ui->setupUi(this);
}

TimeCobIdMaskForm::~TimeCobIdMaskForm()
{
    delete ui;
}

quint32 TimeCobIdMaskForm::shownValue() const
{
    // The typed number is taken whole (an empty field or no number counts
    // 0), so the bits the mask does not show come from the field alone: a
    // wide number typed there keeps its flag bits.
    quint32 value = quint32(readCUInt64(ui->edtCID->text().trimmed()));
    if (ui->cbConsumer->isChecked())
        value |= ConsumerBit;
    if (ui->cbProducer->isChecked())
        value |= ProducerBit;
    return value;
}

bool TimeCobIdMaskForm::updateData()
{
    if (mCreateService) {
        ui->label->hide();
        setModified(false);
        return true;
    }
    if (mEdits.isEmpty()) {
        const SubIndexEdits::Text text = SubIndexEdits::hexText(4);
        mEdits.bindBits(CobIdTime, 0, QStringLiteral("consumer"), EditField(ui->cbConsumer), ConsumerBit, text);
        mEdits.bindBits(CobIdTime, 0, QStringLiteral("producer"), EditField(ui->cbProducer), ProducerBit, text);
        // Bound last: a typed identifier writes the value as the mask shows
        // it, over the boxes' bits.
        mEdits.bind(
            CobIdTime, 0, QStringLiteral("identifier"), EditField(ui->edtCID),
            [](const SubIndexEdits::Record &r) {
                return QVariant(tr("0x%1").arg(readCUInt32(r.defaultvalue) & CanIdBits, 3, 16, QLatin1Char('0')));
            },
            [this, text](SubIndexEdits::Record &r, const QVariant &) { r.defaultvalue = text(shownValue()); });
    }
    loadEdits();
    return true;
}

bool TimeCobIdMaskForm::saveData()
{
    if (!mCreateService)
        return storeEdits();
    setModified(false);
    if (!mProjectDatabase)
        return false;
    const quint32 value = shownValue();
    if (!checkForExistingIndex(mLine, CobIdTime))
        return false;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;
    mProjectDatabase->copyIndexFromDatabase(&templates, 0, CobIdTime, mLine, CobIdTime, true);
    // An emptied field composes 0: the template's value stays.
    if (value == 0)
        return true;
    return writeValue(CobIdTime, 0, SubIndexEdits::hexText(4)(value));
}
