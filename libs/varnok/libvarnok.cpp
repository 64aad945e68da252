/*
 * Defines the constructor of LibVarnok, a class without state.
 */
#include "libvarnok.h"

LibVarnok::LibVarnok() = default;
