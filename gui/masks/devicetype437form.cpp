#include "devicetype437form.h"

#include "ui_devicetype437form.h"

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
    : DeviceTypeProfileForm(437, parent)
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

void DeviceType437Form::bindFields()
{
    for (const auto &flag : flagBoxes(ui->groupBox))
        bindBits(flag.first->objectName(), EditField(flag.first), 1u << flag.second);
}
