#include "pendingobjectmask.h"

#include "unavailableeditorform.h"

#include <QVBoxLayout>

PendingObjectMask::PendingObjectMask(quint16 index, QWidget *parent)
    : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("PendingObjectMask"));
    setObjectIndex(index);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UnavailableEditorForm::createNotice(
        tr("The mask for object 0x%1 is not available yet.").arg(index, 4, 16, QLatin1Char('0')), this));
}

bool PendingObjectMask::updateData()
{
    return true;
}

bool PendingObjectMask::saveData()
{
    return true;
}
