#ifndef PENDINGOBJECTMASK_H
#define PENDINGOBJECTMASK_H

#include "baseobjectmask.h"

// The mask of an object whose own mask the program does not have yet: it
// says so and leaves the object as it is.
class PendingObjectMask : public BaseObjectMask
{
    Q_OBJECT

public:
    PendingObjectMask(quint16 index, QWidget *parent = nullptr);

    bool updateData() override;
    bool saveData() override;
};

#endif // PENDINGOBJECTMASK_H
