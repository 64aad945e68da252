#include "nmt_1f80_maskform.h"

#include "ui_nmt_1f80_maskform.h"

namespace {
constexpr int Bits = 7;
} // namespace

NMT_1F80_MaskForm::NMT_1F80_MaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::NMT_1F80_MaskForm)
{
    ui->setupUi(this);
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
    if (mEdits.isEmpty()) {
        for (int bit = 0; bit < Bits; ++bit)
            mEdits.bindBits(mIndex, 0, QStringLiteral("bit%1").arg(bit), EditField(bitBox(bit)), 1u << bit,
                            SubIndexEdits::hexText(2));
    }
    loadEdits();
    return true;
}

bool NMT_1F80_MaskForm::saveData()
{
    // True whatever the write answered; a refused write is reported in the
    // output.
    storeEdits();
    return true;
}
