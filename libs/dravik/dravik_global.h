/*
 * Exports the marked classes where DRAVIK_LIBRARY is defined and imports them elsewhere.
 */
#ifndef DRAVIK_GLOBAL_H
#define DRAVIK_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(DRAVIK_LIBRARY)
#define DRAVIK_EXPORT Q_DECL_EXPORT
#else
#define DRAVIK_EXPORT Q_DECL_IMPORT
#endif

#endif // DRAVIK_GLOBAL_H
