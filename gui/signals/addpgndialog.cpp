#include "addpgndialog.h"
#include "ui_addpgndialog.h"

#include <climits>

namespace {

constexpr int DataPage = 0x10000;
constexpr int ExtendedDataPage = 0x20000;
constexpr uchar Transmit = 0x55;
constexpr uchar Receive = 0x77;

} // namespace

AddPGNDialog::AddPGNDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_AddPGNDialog)
{
    ui->setupUi(this);
}

AddPGNDialog::~AddPGNDialog()
{
    delete ui;
}

void AddPGNDialog::setDirection(bool transmit)
{
    if (transmit)
        ui->rbTx->setChecked(true);
    else
        ui->rbRx->setChecked(true);
}

int AddPGNDialog::getPgn(uchar &direction) const
{
    direction = ui->rbTx->isChecked() ? Transmit : Receive;
    return mAcceptedPgn;
}

// Each handler writes the other views; a write that leaves a widget as it
// was emits nothing, so the chain ends once all three agree.

void AddPGNDialog::on_spPGN_valueChanged(int value)
{
    ui->leSPN->setText(QStringLiteral("%1").arg(value, 0, 16));
    ui->cbDP->setChecked((value & DataPage) != 0);
    ui->cbEDP->setChecked((value & ExtendedDataPage) != 0);
}

void AddPGNDialog::on_leSPN_textChanged(const QString &text)
{
    // A text that is no hexadecimal number reads as 0; the spin box clamps
    // the value to its range, while the boxes follow the bits as typed.
    const uint value = text.toUInt(nullptr, 16);
    ui->spPGN->setValue(int(qMin<uint>(value, INT_MAX)));
    ui->cbDP->setChecked((value & DataPage) != 0);
    ui->cbEDP->setChecked((value & ExtendedDataPage) != 0);
}

void AddPGNDialog::on_cbEDP_stateChanged(int state)
{
    const int value = ui->spPGN->value();
    ui->spPGN->setValue(state == Qt::Checked ? (value | ExtendedDataPage) : (value & 0x1FFFF));
}

void AddPGNDialog::on_cbDP_stateChanged(int state)
{
    const int value = ui->spPGN->value();
    ui->spPGN->setValue(state == Qt::Checked ? (value | DataPage) : (value & 0x2FFFF));
}

void AddPGNDialog::on_buttonBox_accepted()
{
    mAcceptedPgn = ui->spPGN->value();
}
