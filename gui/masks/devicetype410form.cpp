#include "devicetype410form.h"

#include "ui_devicetype410form.h"

#include "cnumber.h"

namespace {

constexpr quint32 Profile = 410;
constexpr int ClassShift = 16;
constexpr quint32 ClassMask = 0x00FF0000;
constexpr quint32 PdoMask = 0x07000000;
constexpr quint32 SrdoMask = 0x38000000;

} // namespace

DeviceType410Form::DeviceType410Form(QWidget *parent)
    : DeviceTypeProfileForm(Profile, parent, 8)
    , ui(new Ui::DeviceType410Form)
{
    ui->setupUi(this);
}

DeviceType410Form::~DeviceType410Form()
{
    delete ui;
}

void DeviceType410Form::bindFields()
{
    // The class item is the class byte modulo 8; the chosen item's index
    // is written as the whole byte.
    const SubIndexEdits::Text text = SubIndexEdits::hexText(8);
    mEdits.bind(
        mIndex, 0, QStringLiteral("class"), EditField(ui->cbClass, EditField::Combo::Index),
        [](const SubIndexEdits::Record &r) { return QVariant(int((readCUInt32(r.defaultvalue) >> ClassShift) & 0x7)); },
        [text](SubIndexEdits::Record &r, const QVariant &v) {
            r.defaultvalue = text((readCUInt32(r.defaultvalue) & ~ClassMask) | (quint32(v.toInt()) << ClassShift));
        });
    bindBits(QStringLiteral("pdo"), EditField(ui->cbPDO, EditField::Combo::Index), PdoMask);
    bindBits(QStringLiteral("srdo"), EditField(ui->cbSRDO, EditField::Combo::Index), SrdoMask);
}

bool DeviceType410Form::updateData()
{
    const quint32 stored = storedValue();
    mValue = (stored & 0xFFFF) == Profile ? stored : Profile;
    DeviceTypeProfileForm::updateData();
    updateAllMask();
    return true;
}

void DeviceType410Form::updateAllMask()
{
    ui->cbClass->setCurrentIndex(int((mValue >> ClassShift) & 0x7));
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
    mValue = (mValue & ~ClassMask) | (quint32(index) << ClassShift);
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

bool DeviceType410Form::writeWhole()
{
    // The value as shown, bits 30 and 31 as the form took them.
    return writeValue(mIndex, 0, ui->edtObjValue->text());
}
