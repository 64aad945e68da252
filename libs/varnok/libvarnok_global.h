/*
 * Exports the library's symbols while it is built and imports them otherwise.
 */
#ifndef LIBVARNOK_GLOBAL_H
#define LIBVARNOK_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(LIBVARNOK_LIBRARY)
#define LIBVARNOK_EXPORT Q_DECL_EXPORT
#else
#define LIBVARNOK_EXPORT Q_DECL_IMPORT
#endif

#endif // LIBVARNOK_GLOBAL_H
