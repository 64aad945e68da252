/*
 * Exports the library's symbols while it is built, imports them otherwise.
 */
#ifndef OSKAN_GLOBAL_H
#define OSKAN_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(LIBOSKAN_LIBRARY)
#define LIBOSKAN_EXPORT Q_DECL_EXPORT
#else
#define LIBOSKAN_EXPORT Q_DECL_IMPORT
#endif

#endif // OSKAN_GLOBAL_H
