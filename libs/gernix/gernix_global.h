/*
 * Switches GERNIX_EXPORT between exporting (GERNIX_LIBRARY defined) and importing the library's
 * symbols.
 */
#ifndef GERNIX_GLOBAL_H
#define GERNIX_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(GERNIX_LIBRARY)
#define GERNIX_EXPORT Q_DECL_EXPORT
#else
#define GERNIX_EXPORT Q_DECL_IMPORT
#endif

#endif // GERNIX_GLOBAL_H
