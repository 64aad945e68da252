#ifndef CO_ADDONS_STUB_H
#define CO_ADDONS_STUB_H

/* Stand-ins for the types that gen_indication.h, gen_vobjdict.c and
 * gen_srdo.c refer to. */
#include "co_stack_stubs.h"

#ifndef CO_CONST
#define CO_CONST const
#endif

typedef int CO_NMT_STATE_T;
typedef int CO_ERRCTRL_T;
typedef int CO_CAN_STATE_T;
typedef int CO_CFG_TRANSFER_T;
typedef int CO_FLYMA_STATE_T;
typedef struct { UNSIGNED32 msec; UNSIGNED16 days; } CO_TIME_T;
typedef int CO_LSS_SERVICE_T;
typedef int CO_LSS_MASTER_SERVICE_T;
typedef int CO_COMM_STATE_EVENT_T;
typedef int CO_MANAGER_EVENT_T;

#endif /* CO_ADDONS_STUB_H */
