#include "timecobidmaskform.h"

#include "ui_timecobidmaskform.h"

#include "cnumber.h"
#include "servicetemplate.h"

#include <QValidator>

namespace {

constexpr quint16 CobIdTime = 0x1012;
constexpr quint32 ConsumerBit = 0x80000000;
constexpr quint32 ProducerBit = 0x40000000;
constexpr quint32 MaxCanId = 0x7FF;
// The bits the mask does not show (the frame bit and the upper identifier
// of a 29-bit COB-ID) keep the value they were loaded with.
constexpr quint32 KeptBits = 0x3FFFF800;

// An 11-bit identifier written with a C base prefix; the empty text and a
// bare prefix may still grow into one.
class CanIdValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        const QString text = input.trimmed();
        if (text.isEmpty() || text.compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
            return Intermediate;
        bool ok = false;
        const qulonglong value = readCNumber(text, &ok);
        if (!ok || value > MaxCanId)
            return Invalid;
        return Acceptable;
    }
};

} // namespace

TimeCobIdMaskForm::TimeCobIdMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::TimeCobIdMaskForm)
{
    ui->setupUi(this);
    ui->edtCID->setValidator(new CanIdValidator(ui->edtCID));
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
    ui->edtCID->setText(tr("0x%1").arg(mLoaded & MaxCanId, 3, 16, QLatin1Char('0')));
    setModified(false);
    return true;
}

bool TimeCobIdMaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return false;
    // Compared with (and the other bits kept from) what the project holds
    // now, not what the last refresh read.
    if (!mCreateService)
        mLoaded = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, CobIdTime, 0));
    // An empty field counts 0; the identifier never reaches the flag bits.
    quint32 value = (mLoaded & KeptBits) | (quint32(readCUInt64(ui->edtCID->text().trimmed())) & MaxCanId);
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
