/* Stand-ins for the headers of the combined stacks (mp_mp.h, rawcan_rawcan.h
 * and the internal headers) as far as gen_mp.c and gen_rawcan.c use them:
 * the CANopen names of the dictionary stub, the J1939 names of the J1939
 * stub and the multi-protocol and raw CAN names. Start-up functions whose
 * call form depends on single or several lines are declared without a
 * parameter list. */
#ifndef MP_STACK_STUBS_H
#define MP_STACK_STUBS_H

#include "co_objdict_stub.h"

/* The J1939 stub on the CANopen stub's basic types. */
#define CO_STACK_STUBS_H
#define J1939_DATATYPE_STUBS_H
typedef long long INTEGER40;
typedef long long INTEGER48;
typedef long long INTEGER56;
typedef long long INTEGER64;
typedef unsigned long long UNSIGNED56;
typedef double REAL64;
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
#ifndef CORE_REC_BUFFER_COUNTS
#define CORE_REC_BUFFER_COUNTS 10u
#endif
#ifndef CORE_TR_BUFFER_COUNTS
#define CORE_TR_BUFFER_COUNTS 10u
#endif
#ifndef CORE_COB_COUNTS
#define CORE_COB_COUNTS 40u
#endif
typedef CO_COMMON_INIT_VAL_T CORE_COMMON_INIT_VAL_T;
#undef U64_SET
#include "j1939_stack_stubs.h"

#define RET_SERVICE_NOT_INITIALIZED 2

/* Protocol types of the lines, as the application passes them. */
typedef UNSIGNED8 MP_PROTOCOL_TYPE_T;
typedef UNSIGNED8 CORE_PROTOCOL_TYPE_T;

/* Loop variable of the lines (CO_LINE_TYPE comes from the dictionary
 * stub: ISO C99 allows no second typedef of a name). */
typedef UNSIGNED8 CAN_LINE_TYPE;
#ifndef CAN_MULTI_LINE_CNT
#define CAN_MULTI_LINE_CNT CO_MULTI_LINE_CNT
#endif

/* NMT state of the NMT indication. */
typedef UNSIGNED8 CO_NMT_STATE_T;

/* The load function of stored parameters, CO_EVENT_STORE_T, comes from the
 * dictionary stub. */

/* Raw CAN: one transmit message (identifier, first mapping, cycle time,
 * inhibit time, number of mappings), one receive message (identifier,
 * ignore mask, first mapping, number of mappings), the configuration of a
 * line (transmit table and count, receive table and count) and the service
 * counts (structure version, then, in the old layout, the buffers and COBs,
 * then the receive and transmit counts). */
typedef struct {
	UNSIGNED32 canId;
	const CORE_MAPPING_T *pMapping;
	UNSIGNED16 cycleTime;
	UNSIGNED16 inhibitTime;
	UNSIGNED16 mappingCnt;
} RAWCAN_TR_CONFIG_T;
typedef struct {
	UNSIGNED32 canId;
	UNSIGNED32 ignoreMask;
	const CORE_MAPPING_T *pMapping;
	UNSIGNED16 mappingCnt;
} RAWCAN_REC_CONFIG_T;
typedef struct {
	RAWCAN_TR_CONFIG_T *pTransmit;
	UNSIGNED16 transmitCnt;
	RAWCAN_REC_CONFIG_T *pReceive;
	UNSIGNED16 receiveCnt;
} RAWCAN_CONFIG_T;
typedef struct {
	UNSIGNED8 version;
#ifdef RAWCAN_STUB_OLD_INIT
	UNSIGNED16 recBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 trBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 cobCounts[CO_STUB_MAX_LINES];
#endif
	UNSIGNED16 receiveCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 transmitCounts[CO_STUB_MAX_LINES];
} RAWCAN_SERVICE_INIT_VAL_T;

/* The stack's own service counts, which the start-up uses where the
 * generated file defines none of its own (old structure layout). */
extern CO_COMMON_INIT_VAL_T commonInitVars;
extern CO_SERVICE_INIT_VAL_T serviceInitVars;

RET_T rawcanStackInit_common();
RET_T rawcanStackInit_line();
void icoOdAccessVarInit(void);

#endif /* MP_STACK_STUBS_H */
