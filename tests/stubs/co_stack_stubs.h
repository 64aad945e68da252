/* Common stack names used by the generated start-up texts. */
#ifndef CO_STACK_STUBS_H
#define CO_STACK_STUBS_H

typedef unsigned char UNSIGNED8;
typedef unsigned short UNSIGNED16;
typedef unsigned int UNSIGNED32;
typedef int RET_T;
typedef UNSIGNED8 BOOL_T;

#define CO_TRUE 1u
#define CO_FALSE 0u
#define RET_OK 0
#ifndef NULL
#define NULL ((void *)0)
#endif

#define CO_STUB_MAX_LINES 32

/* Buffer and COB counts of every line (the stack's configuration), unless
 * the configuration header included before gives them. */
#ifndef CO_REC_BUFFER_COUNTS
#define CO_REC_BUFFER_COUNTS 10u
#endif
#ifndef CO_TR_BUFFER_COUNTS
#define CO_TR_BUFFER_COUNTS 10u
#endif
#ifndef CO_COB_COUNTS
#define CO_COB_COUNTS 40u
#endif
#ifndef CORE_REC_BUFFER_COUNTS
#define CORE_REC_BUFFER_COUNTS 10u
#endif
#ifndef CORE_TR_BUFFER_COUNTS
#define CORE_TR_BUFFER_COUNTS 10u
#endif
#ifndef CORE_COB_COUNTS
#define CORE_COB_COUNTS 40u
#endif
#ifndef ISOTP_CLIENT_COUNTS
#define ISOTP_CLIENT_COUNTS 1u
#endif
#ifndef ISOTP_SERVER_COUNTS
#define ISOTP_SERVER_COUNTS 1u
#endif

/* Protocol kinds of a line. */
#define MP_PROT_TYPE_UNKNOWN 0x00u
#define MP_PROT_TYPE_CANOPEN 0x01u
#define MP_PROT_TYPE_J1939 0x02u
#define MP_PROT_TYPE_RAWCAN 0x04u
#define MP_PROT_TYPE_UDS 0x08u
#define CORE_PROT_TYPE_UNKNOWN 0x00u
#define CORE_PROT_TYPE_CANOPEN 0x01u
#define CORE_PROT_TYPE_J1939 0x02u
#define CORE_PROT_TYPE_RAWCAN 0x04u
#define CORE_PROT_TYPE_UDS 0x08u

#include "co_common_init_stub.h"
typedef CO_COMMON_INIT_VAL_T CORE_COMMON_INIT_VAL_T;

#endif /* CO_STACK_STUBS_H */
