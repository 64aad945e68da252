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
    for (QCheckBox *box : {ui->cbConsumer, ui->cbProducer})
        connect(box, &QCheckBox::clicked, this, [this] { setModified(true); });
    connect(ui->edtCID, &QLineEdit::textEdited, this, [this] { setModified(true); });
}

TimeCobIdMaskForm::~TimeCobIdMaskForm()
{
    delete ui;
}

bool TimeCobIdMaskForm::updateData()
{
    if (mCreateService) {
        mLoaded = 0;
        ui->label->hide();
        setModified(false);
        return true;
    }
    if (mProjectDatabase)
        mLoaded = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, CobIdTime, 0));
    ui->cbConsumer->setChecked(mLoaded & ConsumerBit);
    ui->cbProducer->setChecked(mLoaded & ProducerBit);
    ui->edtCID->setText(tr("0x%1").arg(mLoaded & CanIdBits, 3, 16, QLatin1Char('0')));
    setModified(false);
    return true;
}

bool TimeCobIdMaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return false;
    // Compared with what the project holds now, not what the last refresh
    // read, so that a value set back after a save is written.
    if (!mCreateService)
        mLoaded = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, CobIdTime, 0));
    // The typed number is taken whole (an empty field or no number counts
    // 0), so the bits the mask does not show come from the field alone:
    // a loaded frame bit or upper identifier is dropped, and a wide number
    // typed there keeps its flag bits.
    quint32 value = quint32(readCUInt64(ui->edtCID->text().trimmed()));
    if (ui->cbConsumer->isChecked())
        value |= ConsumerBit;
    if (ui->cbProducer->isChecked())
        value |= ProducerBit;
    if (mCreateService) {
        if (!checkForExistingIndex(mLine, CobIdTime))
            return false;
        ObjectDataBase templates;
        if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
            return false;
        mProjectDatabase->copyIndexFromDatabase(&templates, 0, CobIdTime, mLine, CobIdTime, true);
    }
    if (value == mLoaded)
        return true;
    mProjectDatabase->setSubIndexValue(mLine, CobIdTime, 0, tr("0x%1").arg(value, 4, 16, QLatin1Char('0')));
    return true;
}
