#include "timecobidmaskform.h"

#include "cnumber.h"
#include "maskwidgets.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

using namespace maskwidgets;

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
{
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    mTitle = title(this, "label", tr("COB-ID Time Stamp Object"));
    layout->addWidget(mTitle);
    auto *grid = new QGridLayout;
    mConsumer = named(new QCheckBox(tr("Device is TIME consumer"), this), "cbConsumer");
    mProducer = named(new QCheckBox(tr("Device is TIME producer"), this), "cbProducer");
    auto *extended = named(new QCheckBox(tr("29-bit-ID (CAN extended frame)"), this), "cbProducer_2");
    extended->setEnabled(false);
    mCanId = named(new QLineEdit(QStringLiteral("0x100"), this), "edtCID");
    mCanId->setValidator(new CanIdValidator(mCanId));
    grid->addWidget(mConsumer, 0, 0, 1, 2);
    grid->addWidget(mProducer, 1, 0, 1, 2);
    grid->addWidget(extended, 2, 0, 1, 2);
    grid->addWidget(named(new QLabel(tr("11-bit CAN-ID:"), this), "label_2"), 3, 0);
    grid->addWidget(mCanId, 3, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    for (QCheckBox *box : {mConsumer, mProducer})
        connect(box, &QCheckBox::clicked, this, [this] { setModified(true); });
    connect(mCanId, &QLineEdit::textEdited, this, [this] { setModified(true); });
}

bool TimeCobIdMaskForm::updateData()
{
    if (mCreateService) {
        mLoaded = 0;
        mTitle->hide();
        setModified(false);
        return true;
    }
    if (mProjectDatabase)
        mLoaded = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, CobIdTime, 0));
    mConsumer->setChecked(mLoaded & ConsumerBit);
    mProducer->setChecked(mLoaded & ProducerBit);
    mCanId->setText(tr("0x%1").arg(mLoaded & MaxCanId, 3, 16, QLatin1Char('0')));
    setModified(false);
    return true;
}

bool TimeCobIdMaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return false;
    // An empty field counts 0; the identifier never reaches the flag bits.
    quint32 value = (mLoaded & KeptBits) | (quint32(readCUInt64(mCanId->text().trimmed())) & MaxCanId);
    if (mConsumer->isChecked())
        value |= ConsumerBit;
    if (mProducer->isChecked())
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
