#ifndef OVERWRITEMARK_H
#define OVERWRITEMARK_H

#include <QColor>

// The colour of an entry of an import list whose item the project holds
// already: taking the entry overwrites that item.
namespace OverwriteMark {

inline QColor colour()
{
    return QColor(255, 25, 25);
}

} // namespace OverwriteMark

#endif // OVERWRITEMARK_H
