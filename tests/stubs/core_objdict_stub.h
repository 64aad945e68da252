/* Stand-ins for the headers of version 4 of the embedded stack as far as
 * its gen_objdict.c and gen_user.h use them: the names it shares with the
 * classic stack, then those only the V4 stack has. The CORE_ qualifiers
 * are left to the generated file's own defaults. */
#ifndef CORE_OBJDICT_STUB_H
#define CORE_OBJDICT_STUB_H

#include "co_objdict_stub.h"

/* The common initialisation structure and its counts and protocol types,
 * as the classic stack's ones. */
typedef CO_COMMON_INIT_VAL_T CORE_COMMON_INIT_VAL_T;
#define CORE_REC_BUFFER_COUNTS 10u
#define CORE_TR_BUFFER_COUNTS 10u
#define CORE_COB_COUNTS 40u
#define CORE_PROT_TYPE_UNKNOWN 0x00u
#define CORE_PROT_TYPE_CANOPEN 0x01u
#define CORE_PROT_TYPE_J1939 0x02u
#define CORE_PROT_TYPE_RAWCAN 0x04u
#define CORE_PROT_TYPE_UDS 0x08u

/* Common part of the stack start-up. */
RET_T coreStackInit();

#endif /* CORE_OBJDICT_STUB_H */
