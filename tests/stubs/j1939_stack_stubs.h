/* J1939 stack names used by the generated J1939 configuration source. */
#ifndef J1939_STACK_STUBS_H
#define J1939_STACK_STUBS_H

#include "co_stack_stubs.h"
#include "j1939_datatype_stubs.h"

/* A multi-line configuration header makes the stack a multi-line build. */
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
#define J1939_STUB_MULTI_LINE
#ifndef UDS_STUB_MULTI_LINE
#define UDS_STUB_MULTI_LINE
#endif
#endif

/* Storage class of the adapter's exported functions. */
#ifndef EXTERN_DECL
#define EXTERN_DECL
#endif

/* A 64-bit value from its eight bytes, most significant first. */
#define U64_SET(b7, b6, b5, b4, b3, b2, b1, b0) \
	((((UNSIGNED64)(b7)) << 56) | (((UNSIGNED64)(b6)) << 48) | (((UNSIGNED64)(b5)) << 40) | \
	 (((UNSIGNED64)(b4)) << 32) | (((UNSIGNED64)(b3)) << 24) | (((UNSIGNED64)(b2)) << 16) | \
	 (((UNSIGNED64)(b1)) << 8) | ((UNSIGNED64)(b0)))

/* Data-type kinds of mapped signals. */
typedef enum {
	CORE_DTYPE_U1, CORE_DTYPE_U2, CORE_DTYPE_U3, CORE_DTYPE_U4, CORE_DTYPE_U5, CORE_DTYPE_U6,
	CORE_DTYPE_U7, CORE_DTYPE_U8, CORE_DTYPE_U16, CORE_DTYPE_U32, CORE_DTYPE_U40, CORE_DTYPE_U48,
	CORE_DTYPE_U56, CORE_DTYPE_U64, CORE_DTYPE_I8, CORE_DTYPE_I16, CORE_DTYPE_I32, CORE_DTYPE_I40,
	CORE_DTYPE_I48, CORE_DTYPE_I56, CORE_DTYPE_I64, CORE_DTYPE_R32, CORE_DTYPE_R64,
	CORE_DTYPE_VS, CORE_DTYPE_OS, CORE_DTYPE_D,
	CORE_DTYPE_STRING_ASTERIKS, CORE_DTYPE_STRING_NULL, CORE_DTYPE_NON_NUMERIC
} CORE_DTYPE_T;

/* One signal of a PGN: storage, size in bits, SPN number, kind (and, with
 * dynamic PGNs, one further member). */
typedef struct {
	void *pVar;
	UNSIGNED8 size;
	UNSIGNED32 spn;
	CORE_DTYPE_T type;
#ifdef J1939_DYNAMIC_PGN
	UNSIGNED8 dynamic;
#endif
} J1939_MAPPING_T;

/* One signal of a raw CAN message: storage, size in bits, kind. */
typedef struct {
	void *pVar;
	UNSIGNED8 size;
	CORE_DTYPE_T type;
} CORE_MAPPING_T;

/* CAN FD trailer: format, assurance data type. */
typedef enum {
	J1939_ATF_SAE_NONE,
	J1939_ATF_MANU_CYBERSEC_32,
	J1939_ATF_MANU_CYBERSEC_64,
	J1939_ATF_MANU_FUNC_SAFETY_32,
	J1939_ATF_MANU_FUNC_SAFETY_64,
	J1939_ATF_MANU_FUNC_CYB_SAFE_32
} J1939_ATF_T;
typedef enum {
	J1939_ADT_NONE,
	J1939_ADT_MANU_CYBERSEC,
	J1939_ADT_MANU_FUNC_SAFETY,
	J1939_ADT_MANU_FUNC_CYB_SAFE
} J1939_ADT_T;
#define INVALID_VALUE 0xFFu

/* One PGN: number, first mapping, cycle time, inhibit time, priority, number
 * of mappings; on CAN FD devices the trailer format, assurance data type and
 * assurance data size. */
typedef struct {
	UNSIGNED32 pgn;
	const J1939_MAPPING_T *pMapping;
	UNSIGNED16 cycleTime;
	UNSIGNED16 inhibitTime;
	UNSIGNED8 priority;
	UNSIGNED16 mappingCnt;
#ifdef CO_CANFD_SUPPORTED
	UNSIGNED8 trailerFormat;
	UNSIGNED8 assuranceType;
	UNSIGNED8 assuranceDataSize;
#endif
} J1939_PGN_CONFIG_T;

/* One line: transmit table and count, receive table and count, address-claim
 * PGN, start address. */
typedef struct {
	const J1939_PGN_CONFIG_T *pTransmit;
	UNSIGNED16 transmitCnt;
	const J1939_PGN_CONFIG_T *pReceive;
	UNSIGNED16 receiveCnt;
	const J1939_PGN_CONFIG_T *pAddrClaim;
	UNSIGNED8 startAddress;
} J1939_CONFIG_T;

/* Service initialisation values: the new layout (structure version, PGN
 * buffers, SDO server and client, safety data, destination buffers) or the
 * old one (version, common buffers and COBs, PGN buffers). */
typedef struct {
	UNSIGNED8 version;
#ifdef J1939_STUB_OLD_INIT
	UNSIGNED16 recBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 trBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 cobCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 receivePgnCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 transmitPgnCounts[CO_STUB_MAX_LINES];
#else
	UNSIGNED16 receivePgnCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 transmitPgnCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 ssdoCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 csdoCounts[CO_STUB_MAX_LINES];
#ifdef J1939_SDG_SUPPORTED
	UNSIGNED16 sdgTransCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 sdgRecCounts[CO_STUB_MAX_LINES];
#endif
#ifdef J1939_DEST_BUFFER_COUNTS
	UNSIGNED16 destBufferCounts[CO_STUB_MAX_LINES];
#endif
#endif
} J1939_SERVICE_INIT_VAL_T;

RET_T commonStackInit(CO_COMMON_INIT_VAL_T *init);
RET_T coreStackInit(CO_COMMON_INIT_VAL_T *init);
RET_T j1939StackInit_common(const J1939_SERVICE_INIT_VAL_T *init);
#ifdef J1939_STUB_MULTI_LINE
RET_T j1939StackInit_line(UNSIGNED8 line, J1939_CONFIG_T *config);
RET_T j1939OdInit(UNSIGNED8 line);
#else
RET_T j1939StackInit_line(J1939_CONFIG_T *config);
RET_T j1939OdInit(void);
#endif

#endif /* J1939_STACK_STUBS_H */
