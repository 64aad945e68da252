#ifndef GERNIX_H
#define GERNIX_H

#include "gernix_global.h"

#include <QString>

// Marker of the library; carries its version text.
class GERNIX_EXPORT Gernix
{
public:
    Gernix();

    static QString version;
};

#endif // GERNIX_H
