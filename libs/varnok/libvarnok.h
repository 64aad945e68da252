#ifndef LIBVARNOK_H
#define LIBVARNOK_H

#include "libvarnok_global.h"

// The library class of libVarnok; it holds nothing.
class LIBVARNOK_EXPORT LibVarnok
{
public:
    LibVarnok();
};

#endif // LIBVARNOK_H
