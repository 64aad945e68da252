#ifndef FREEHEAP_H
#define FREEHEAP_H

namespace zvxos {

// Gives the memory the C library holds free back to the system, so that a
// run that has just dropped a large buffer does not keep it resident.
void releaseFreeHeap();

} // namespace zvxos

#endif // FREEHEAP_H
