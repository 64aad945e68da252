#include "devicetype437form.h"

#include "ui_devicetype437form.h"

#include "cnumber.h"

#include <QCheckBox>

namespace {

// The check boxes of the group named cbBit<n>, with n taken from the two
// characters after the prefix (0 when they are no number).
QList<QPair<QCheckBox *, int>> flagBoxes(QWidget *group)
{
    QList<QPair<QCheckBox *, int>> boxes;
    const QLatin1String prefix("cbBit");
    for (QObject *child : group->children()) {
        auto *box = qobject_cast<QCheckBox *>(child);
        if (!box || !box->objectName().startsWith(prefix))
            continue;
        bool ok = false;
        const int bit = box->objectName().mid(prefix.size(), 2).toInt(&ok);
        boxes.append({box, (ok ? bit : 0) % 32});
    }
    return boxes;
}

} // namespace

DeviceType437Form::DeviceType437Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType437Form)
{
    ui->setupUi(this);
}

DeviceType437Form::~DeviceType437Form()
{
    delete ui;
}

void DeviceType437Form::on_cbBit19_clicked()
{
}

bool DeviceType437Form::updateData()
{
    const quint32 value = mProjectDatabase ? readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0)) : 0;
    for (const auto &flag : flagBoxes(ui->groupBox)) {
        if (value & (1u << flag.second))
            flag.first->setChecked(true);
    }
    return true;
}

bool DeviceType437Form::saveData()
{
    quint32 value = 437;
    for (const auto &flag : flagBoxes(ui->groupBox)) {
        if (flag.first->isChecked())
            value |= 1u << flag.second;
    }
    if (mProjectDatabase)
        mProjectDatabase->setSubIndexValue(mLine, mIndex, 0, tr("0x%1").arg(value, 4, 16, QLatin1Char('0')));
    return true;
}
