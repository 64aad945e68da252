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
#undef U64_SET
#include "j1939_stack_stubs.h"
#include "core_objdict_stub.h"

#define RET_SERVICE_NOT_INITIALIZED 2

/* Protocol types of the lines, as the application passes them. */
typedef UNSIGNED8 MP_PROTOCOL_TYPE_T;
typedef UNSIGNED8 CORE_PROTOCOL_TYPE_T;

/* Loop variable of the lines. */
typedef UNSIGNED8 CO_LINE_TYPE;
typedef UNSIGNED8 CAN_LINE_TYPE;
#ifndef CAN_MULTI_LINE_CNT
#define CAN_MULTI_LINE_CNT CO_MULTI_LINE_CNT
#endif

/* Load function of stored parameters. */
typedef RET_T (*CO_EVENT_STORE_T)(UNSIGNED8 line);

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
	UNSIGNED16 counts1[CO_STUB_MAX_LINES];
	UNSIGNED16 counts2[CO_STUB_MAX_LINES];
	UNSIGNED16 counts3[CO_STUB_MAX_LINES];
	UNSIGNED16 counts4[CO_STUB_MAX_LINES];
	UNSIGNED16 counts5[CO_STUB_MAX_LINES];
} RAWCAN_SERVICE_INIT_VAL_T;

RET_T rawcanStackInit_common();
RET_T rawcanStackInit_line();
void icoOdAccessVarInit(void);

#endif /* MP_STACK_STUBS_H */
