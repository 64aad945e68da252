#include "devicetype410form.h"

#include "ui_devicetype410form.h"

#include "cnumber.h"

#include <iterator>

namespace {

constexpr quint32 Profile = 410;
constexpr int ClassShift = 16;
constexpr quint32 ClassMask = 0x00FF0000;
constexpr quint32 PdoMask = 0x07000000;
constexpr quint32 SrdoMask = 0x38000000;

// The class codes of the cbClass items, in their order.
const int ClassCodes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};

} // namespace

DeviceType410Form::DeviceType410Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType410Form)
{
    ui->setupUi(this);
    for (int row = 0; row < int(std::size(ClassCodes)); ++row)
        ui->cbClass->setItemData(row, ClassCodes[row]);
}

DeviceType410Form::~DeviceType410Form()
{
    delete ui;
}

bool DeviceType410Form::updateData()
{
    const quint32 stored = mProjectDatabase ? readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0)) : 0;
    mValue = (stored & 0xFFFF) == Profile ? stored : Profile;
    updateAllMask();
    return true;
}

void DeviceType410Form::updateAllMask()
{
    // The class byte selects the item carrying it; a code without item
    // gets one of its own, so that it shows and is written back unchanged.
    const int code = int((mValue & ClassMask) >> ClassShift);
    int row = ui->cbClass->findData(code);
    if (row < 0) {
        if (mAddedClassRow >= 0)
            ui->cbClass->removeItem(mAddedClassRow);
        ui->cbClass->addItem(tr("0x%1").arg(code, 2, 16, QLatin1Char('0')), code);
        mAddedClassRow = ui->cbClass->count() - 1;
        row = mAddedClassRow;
    }
    ui->cbClass->setCurrentIndex(row);
    ui->cbPDO->setCurrentIndex(int((mValue & PdoMask) >> 24));
    ui->cbSRDO->setCurrentIndex(int((mValue & SrdoMask) >> 27));
    ui->edtObjValue->setEnabled(true);
    ui->edtObjValue->setText(tr("0x%1").arg(mValue, 8, 16, QLatin1Char('0')));
    ui->edtObjValue->setEnabled(false);
}

void DeviceType410Form::on_cbClass_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const quint32 code = quint32(ui->cbClass->itemData(index).toInt()) & 0xFF;
    mValue = (mValue & ~ClassMask) | (code << ClassShift);
    // The item of a stored code goes once another class is chosen; it is
    // the last row, so the current row stays.
    if (mAddedClassRow >= 0 && index != mAddedClassRow) {
        const int added = mAddedClassRow;
        mAddedClassRow = -1;
        ui->cbClass->removeItem(added);
    }
    updateAllMask();
}

void DeviceType410Form::on_cbPDO_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    mValue = (mValue & ~PdoMask) | (quint32(index) << 24);
    updateAllMask();
}

void DeviceType410Form::on_cbSRDO_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    mValue = (mValue & ~SrdoMask) | (quint32(index) << 27);
    updateAllMask();
}

bool DeviceType410Form::saveData()
{
    if (mProjectDatabase)
        mProjectDatabase->setSubIndexValue(mLine, mIndex, 0, ui->edtObjValue->text());
    return true;
}
