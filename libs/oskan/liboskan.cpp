/*
 * Defines the constructor of LibOskan, a class without state.
 */
#include "liboskan.h"

LibOskan::LibOskan() = default;
