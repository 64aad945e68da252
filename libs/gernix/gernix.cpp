/*
 * Defines the library's version text and an empty constructor.
 */
#include "gernix.h"

QString Gernix::version = QStringLiteral("0.9");

Gernix::Gernix()
{
}
