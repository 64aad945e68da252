#ifndef BASEOBJECTMASK_H
#define BASEOBJECTMASK_H

#include "basetreeform.h"

// Base of the object masks: editors for objects with a fixed meaning, shown
// as the "Mask" tab of the index editor.
class BaseObjectMask : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit BaseObjectMask(QWidget *parent = nullptr);

    bool setNode(quint8 line);
    // False for null; else the mask reads and writes this database.
    bool setProjectDatabase(ObjectDataBase *database);
    // Marks the mask as one that creates a new service.
    void setCreateServiceFlag(bool create);

    quint16 objectIndex() const { return mIndex; }
    void setObjectIndex(quint16 index) { mIndex = index; }

public slots:
    void setExpertFlag(bool flag);

protected:
    quint16 mIndex = 0;
    bool mCreateService = false;
};

#endif // BASEOBJECTMASK_H
