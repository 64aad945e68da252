#ifndef FREEHEAP_H
#define FREEHEAP_H

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zvxos {

// Gives the memory the C library holds free back to the system, so that a
// run that has just dropped a large buffer does not keep it resident.
// Defined here, so that the console program's libraries use it without
// linking the desktop program's hooks.
inline void releaseFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace zvxos

#endif // FREEHEAP_H
