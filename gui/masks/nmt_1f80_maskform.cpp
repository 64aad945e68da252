#include "nmt_1f80_maskform.h"

#include "ui_nmt_1f80_maskform.h"

#include "cnumber.h"

namespace {
constexpr int Bits = 7;
} // namespace

NMT_1F80_MaskForm::NMT_1F80_MaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::NMT_1F80_MaskForm)
{
    ui->setupUi(this);
    // Only a click is the user's; the fill sets the boxes silently.
    for (int bit = 0; bit < Bits; ++bit)
        connect(bitBox(bit), &QCheckBox::clicked, this, [this] { setModified(true); });
}

NMT_1F80_MaskForm::~NMT_1F80_MaskForm()
{
    delete ui;
}

QCheckBox *NMT_1F80_MaskForm::bitBox(int bit) const
{
    QCheckBox *const boxes[Bits] = {ui->cb0, ui->cb1, ui->cb2, ui->cb3, ui->cb4, ui->cb5, ui->cb6};
    return boxes[bit];
}

bool NMT_1F80_MaskForm::updateData()
{
    mLoaded = mProjectDatabase ? readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0)) : 0;
    for (int bit = 0; bit < Bits; ++bit)
        bitBox(bit)->setChecked(mLoaded & (1u << bit));
    setModified(false);
    return true;
}

bool NMT_1F80_MaskForm::saveData()
{
    setModified(false);
    quint32 value = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        if (bitBox(bit)->isChecked())
            value |= 1u << bit;
    }
    if (!mProjectDatabase)
        return true;
    // Compared with what the project holds now, not with the last refresh.
    mLoaded = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0));
    if (value == mLoaded)
        return true;
    mProjectDatabase->setSubIndexValue(mLine, mIndex, 0, QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')));
    return true;
}
