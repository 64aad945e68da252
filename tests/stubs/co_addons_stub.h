/*
 * Supplies declarations alone, no code, so that generated dictionary, indication and SRDO sources
 * compile against plain C types. The unsigned base types and RET_OK come from co_stack_stubs.h;
 * the record types, flag bits and return codes here build on them. CO_CONST and CO_LINE_ARRAY_DECL
 * keep a value that was defined before this header is included.
 */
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

/* Virtual object dictionary tables. */
enum {
    /* Counting starts at 1, so 0 names no type, and CO_DTYPE_U64_PTR ends up as 23. A name
       inserted in the middle shifts all later values. */
    CO_DTYPE_BOOL_PTR = 1, CO_DTYPE_I8_PTR, CO_DTYPE_I16_PTR, CO_DTYPE_I32_PTR, CO_DTYPE_U8_PTR,
    CO_DTYPE_U16_PTR, CO_DTYPE_U32_PTR, CO_DTYPE_R32_PTR, CO_DTYPE_VS_PTR, CO_DTYPE_OS_PTR,
    CO_DTYPE_US_PTR, CO_DTYPE_U48_PTR, CO_DTYPE_DOMAIN, CO_DTYPE_I24_PTR, CO_DTYPE_R64_PTR,
    CO_DTYPE_I40_PTR, CO_DTYPE_I48_PTR, CO_DTYPE_I56_PTR, CO_DTYPE_I64_PTR, CO_DTYPE_U24_PTR,
    CO_DTYPE_U40_PTR, CO_DTYPE_U56_PTR, CO_DTYPE_U64_PTR
};
/* One bit per attribute, to be combined with OR: read and write together give 0x0006. */
#define CO_ATTR_NUM      0x0001u
#define CO_ATTR_READ     0x0002u
#define CO_ATTR_WRITE    0x0004u
#define CO_ATTR_MAP_TR   0x0008u
#define CO_ATTR_MAP_REC  0x0010u
#define CO_ATTR_DYNOD    0x0020u
#define CO_ATTR_COMPACT  0x0040u
typedef struct {
    UNSIGNED8 subIndex;
    UNSIGNED8 dType;
    UNSIGNED16 tableIdx;
    UNSIGNED16 attr;
    UNSIGNED16 defValRef;
    UNSIGNED16 limitMinRef;
    UNSIGNED16 limitMaxRef;
} CO_OBJECT_DESC_T;
#define CO_ODTYPE_VAR    1u
#define CO_ODTYPE_ARRAY  2u
#define CO_ODTYPE_STRUCT 3u
#define CO_ODTYPE_DOM    4u
typedef struct {
    UNSIGNED16 index;
    UNSIGNED8 numberOfSubs;
    UNSIGNED8 highestSub;
    UNSIGNED8 odType;
    UNSIGNED16 odDescIdx;
} CO_OD_ASSIGN_T;

/* SRDO (CiA 304) part. */
typedef UNSIGNED8 BOOLEAN;
typedef signed char INTEGER8;
typedef short INTEGER16;
typedef int INTEGER32;
typedef float REAL32;
/* A structure of eight bytes, not an integer, so arithmetic on it does not compile. It also
   clashes with the integer typedef of the same name in j1939_datatype_stubs.h. */
typedef struct { UNSIGNED8 val[8]; } UNSIGNED64;
typedef UNSIGNED8 CO_LINE_TYPE;
#ifndef CO_LINE_ARRAY_DECL
#define CO_LINE_ARRAY_DECL 2
#endif
enum { CO_NMT_STATE_PREOP = 0x7f, CO_NMT_STATE_OPERATIONAL = 5, CO_NMT_STATE_RESET_COMM = 0x81 };
#define RET_INVALID_PARAMETER 2
#define RET_INVALID_NMT_STATE 3
typedef struct { UNSIGNED32 ticks; } CO_SRDO_TIMER_T;
typedef struct {
    UNSIGNED8 direction;
    UNSIGNED16 refreshTime;
    UNSIGNED8 srvt;
    UNSIGNED8 transType;
    UNSIGNED32 cobId1;
    UNSIGNED32 cobId2;
    UNSIGNED8 mapCnt;
    UNSIGNED8 maxMapCnt;
    /* The record holds a pointer, not the entries, so the table must live as long as the record is
       used. */
    const UNSIGNED32 *mapTable;
    UNSIGNED16 signature;
} CO_SRDO_DATA_T;

#endif /* CO_ADDONS_STUB_H */
