/* UDS stack names used by the generated UDS initialisation texts. */
#ifndef UDS_STACK_STUBS_H
#define UDS_STACK_STUBS_H

#include "co_stack_stubs.h"

#include "uds_types_stub.h"

#endif /* UDS_STACK_STUBS_H */
