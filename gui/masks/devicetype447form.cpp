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
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType447Form)
{
    ui->setupUi(this);
}

DeviceType447Form::~DeviceType447Form()
{
    delete ui;
}

bool DeviceType447Form::updateData()
{
    if (!mProjectDatabase)
        return true;
    ObjectDataBase *db = mProjectDatabase;
    // The device type reads as a signed number: a text of 0x80000000 or
    // more does not convert and so counts as 0, version "1.0".
    const quint32 version = quint32(readCInt32(db->getSubIndexValue(mLine, DeviceType, 0))) >> 16;
    ui->cbVersion->setCurrentIndex(version <= 1 ? int(version) : 2);

    // Numbers 0 to 31 are the bits of sub-index 1, 32 to 63 those of
    // sub-index 2.
    for (const quint8 sub : {quint8(1), quint8(2)}) {
        const quint32 bits = readCUInt32(db->getSubIndexValue(mLine, VirtualDevices, sub));
        const bool present = db->existSubIndex(mLine, VirtualDevices, sub);
        const int first = (sub - 1) * 32;
        for (int n = first; n < first + 32; ++n) {
            if (QCheckBox *box = deviceBox(this, n)) {
                box->setChecked(bits & (1u << (n - first)));
                box->setEnabled(present);
            }
        }
    }
    return true;
}

bool DeviceType447Form::saveData()
{
    if (!mProjectDatabase)
        return true;
    ObjectDataBase *db = mProjectDatabase;
    const quint32 version = quint32(qBound(0, ui->cbVersion->currentIndex(), 2));
    db->setSubIndexValue(mLine, DeviceType, 0, tr("0x%1").arg((version << 16) | Profile, 8, 16, QLatin1Char('0')));
    for (const quint8 sub : {quint8(1), quint8(2)}) {
        quint32 bits = 0;
        const int first = (sub - 1) * 32;
        for (int n = first; n < first + 32; ++n) {
            const QCheckBox *box = deviceBox(this, n);
            if (box && box->isChecked())
                bits |= 1u << (n - first);
        }
        db->setSubIndexValue(mLine, VirtualDevices, sub, QStringLiteral("%1").arg(bits));
    }
    return true;
}
