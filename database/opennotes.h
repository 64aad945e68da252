#ifndef OPENNOTES_H
#define OPENNOTES_H

// What the last successful open of a project file mended in it (its damaged
// indexes built again), one text each, for the program to tell the user.
// Every open of an ObjectDataBase sets it on the object, empty when nothing
// was mended.

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace OpenNotes {

inline const char *const PropertyName = "zvxOpenNotes";

inline QStringList of(const QObject *database)
{
    return database ? database->property(PropertyName).toStringList() : QStringList();
}

} // namespace OpenNotes

#endif // OPENNOTES_H
