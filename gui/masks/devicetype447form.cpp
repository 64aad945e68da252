#include "devicetype447form.h"

#include "ui_devicetype447form.h"

#include "cnumber.h"

#include <QCheckBox>

namespace {

constexpr quint16 DeviceType = 0x1000;
constexpr quint16 VirtualDevices = 0x6000;
constexpr quint32 Profile = 447;

// The box of virtual device n, null for a number without box.
QCheckBox *deviceBox(QWidget *form, int number)
{
    return form->findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(number));
}

} // namespace

DeviceType447Form::DeviceType447Form(QWidget *parent)
    : DeviceTypeProfileForm(Profile, parent)
    , ui(new Ui::DeviceType447Form)
{
    ui->setupUi(this);
}

DeviceType447Form::~DeviceType447Form()
{
    delete ui;
}

void DeviceType447Form::bindFields()
{
    // The device type reads as a signed number: a text of 0x80000000 or
    // more does not convert and so counts as 0, version "1.0". A version
    // chosen writes the whole device type.
    mEdits.bind(
        DeviceType, 0, QStringLiteral("version"), EditField(ui->cbVersion, EditField::Combo::Index),
        [](const SubIndexEdits::Record &r) {
            const quint32 version = quint32(readCInt32(r.defaultvalue)) >> 16;
            return QVariant(version <= 1 ? int(version) : 2);
        },
        [](SubIndexEdits::Record &r, const QVariant &v) {
            const quint32 version = quint32(qBound(0, v.toInt(), 2));
            r.defaultvalue = QStringLiteral("0x%1").arg((version << 16) | Profile, 8, 16, QLatin1Char('0'));
        });
    // Numbers 0 to 31 are the bits of sub-index 1, 32 to 63 those of
    // sub-index 2.
    for (const quint8 sub : {quint8(1), quint8(2)}) {
        const int first = (sub - 1) * 32;
        for (int n = first; n < first + 32; ++n) {
            if (QCheckBox *box = deviceBox(this, n))
                mEdits.bindBits(VirtualDevices, sub, box->objectName(), EditField(box), 1u << (n - first),
                                SubIndexEdits::decimalText());
        }
    }
}

bool DeviceType447Form::updateData()
{
    DeviceTypeProfileForm::updateData();
    showPresentDevices();
    return true;
}

bool DeviceType447Form::refresh()
{
    DeviceTypeProfileForm::refresh();
    showPresentDevices();
    return true;
}

void DeviceType447Form::showPresentDevices()
{
    // The boxes of a 0x6000 sub-index the line lacks are disabled.
    for (const quint8 sub : {quint8(1), quint8(2)}) {
        const bool present = mProjectDatabase && mProjectDatabase->existSubIndex(mLine, VirtualDevices, sub);
        const int first = (sub - 1) * 32;
        for (int n = first; n < first + 32; ++n) {
            if (QCheckBox *box = deviceBox(this, n))
                box->setEnabled(present);
        }
    }
}

bool DeviceType447Form::writeWhole()
{
    // The version's device type and both sets of virtual devices.
    bool ok = true;
    const SubIndexEdits::Record type = mEdits.composed(DeviceType, 0, SubIndexEdits::Record());
    ok = writeValue(DeviceType, 0, type.defaultvalue) && ok;
    for (const quint8 sub : {quint8(1), quint8(2)}) {
        SubIndexEdits::Record none;
        none.defaultvalue = QStringLiteral("0");
        if (mProjectDatabase && mProjectDatabase->existSubIndex(mLine, VirtualDevices, sub))
            ok = writeValue(VirtualDevices, sub, mEdits.composed(VirtualDevices, sub, none).defaultvalue) && ok;
    }
    return ok;
}
