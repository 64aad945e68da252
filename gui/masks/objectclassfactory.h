#ifndef OBJECTCLASSFACTORY_H
#define OBJECTCLASSFACTORY_H

#include <QtGlobal>

class BaseObjectMask;
class QWidget;

// Picks the mask of an object.
class ObjectClassFactory
{
public:
    // The mask for the object, parented to parent, or null when the object
    // has none for this device profile (the low 16 bits of the device type).
    static BaseObjectMask *getObjectMask(quint8 line, quint16 index, quint16 profile, QWidget *parent);
};

#endif // OBJECTCLASSFACTORY_H
