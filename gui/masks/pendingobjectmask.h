#ifndef PENDINGOBJECTMASK_H
#define PENDINGOBJECTMASK_H

#include "baseobjectmask.h"

// The mask of an object whose own mask the program does not have yet: it says so and leaves the project as it is.
class PendingObjectMask : public BaseObjectMask
{
    Q_OBJECT

public:
    PendingObjectMask(quint16 index, QWidget *parent = nullptr);

    bool updateData() override;
    bool saveData() override;

private:
    void addNotice(const QString &text);
};

#endif // PENDINGOBJECTMASK_H
