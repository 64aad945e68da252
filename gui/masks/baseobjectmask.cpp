#include "baseobjectmask.h"

BaseObjectMask::BaseObjectMask(QWidget *parent)
    : BaseTreeForm(parent)
{
    // Not a line yet: 240 is above every real line.
    mLine = 240;
    mExpertFlag = false;
}

bool BaseObjectMask::setNode(quint8 line)
{
    mLine = line;
    return true;
}

bool BaseObjectMask::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    return true;
}

void BaseObjectMask::setCreateServiceFlag(bool create)
{
    mCreateService = create;
}

void BaseObjectMask::setExpertFlag(bool flag)
{
    mExpertFlag = flag;
}
