// The variable names that open editors show and the project does not hold
// yet: kept in memory beside the project, never written.

#include "objectdatabase.h"

#include <QMutexLocker>

void ObjectDataBase::setShownVariableName(const QString &holder, const QString &name)
{
    const QMutexLocker locker(&mShownVariableNamesMutex);
    mShownVariableNames.insert(holder, name);
}

void ObjectDataBase::withdrawShownVariableName(const QString &holder)
{
    const QMutexLocker locker(&mShownVariableNamesMutex);
    mShownVariableNames.remove(holder);
}

QHash<QString, QString> ObjectDataBase::shownVariableNames() const
{
    const QMutexLocker locker(&mShownVariableNamesMutex);
    return mShownVariableNames;
}
