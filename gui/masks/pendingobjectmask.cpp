/*
 * Shows a notice in place of an editor; the constructor builds it once, and loading and saving
 * both report success without touching the project.
 */
#include "pendingobjectmask.h"

#include "unavailableeditorform.h"

#include <QVBoxLayout>

PendingObjectMask::PendingObjectMask(quint16 index, QWidget *parent)
    : BaseObjectMask(parent)
{
    setObjectIndex(index);
    // The index is padded to four hex digits.
    addNotice(tr("The mask for object 0x%1 is not available yet.").arg(index, 4, 16, QLatin1Char('0')));
}

void PendingObjectMask::addNotice(const QString &text)
{
    setObjectName(QStringLiteral("PendingObjectMask"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UnavailableEditorForm::createNotice(text, this));
}

bool PendingObjectMask::updateData()
{
    return true;
}

bool PendingObjectMask::saveData()
{
    return true;
}
