#include "objectclassfactory.h"

#include "pendingobjectmask.h"

BaseObjectMask *ObjectClassFactory::getObjectMask(quint8 line, quint16 index, quint16 profile,
                                                  QWidget *parent)
{
    if (!BaseTreeForm::hasIndexMask(index))
        return nullptr;
    // 0x6000 has a mask only in the CiA 454 profile.
    if (index == 0x6000 && profile != 454)
        return nullptr;
    auto *mask = new PendingObjectMask(index, parent);
    mask->setNode(line);
    return mask;
}
