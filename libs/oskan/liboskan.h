#ifndef LIBOSKAN_H
#define LIBOSKAN_H

#include "oskan_global.h"

// Marker class of the library; it carries no state.
class LIBOSKAN_EXPORT LibOskan
{
public:
    LibOskan();
};

#endif // LIBOSKAN_H
