/*
 * Hands free heap memory back to the system under glibc only.
 */
#include "freeheap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zvxos {

void releaseFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace zvxos
