/* UDS stack names used by the generated UDS initialisation texts, on the
 * basic types of whichever stack stub is included before. */
#ifndef UDS_TYPES_STUB_H
#define UDS_TYPES_STUB_H

#define UDS_STUB_MAX_ITEMS 255

/* Diagnostic sessions (ISO 14229-1). */
#define UDS_SUB_SESSION_DS 0x01u
#define UDS_SUB_SESSION_PRGS 0x02u
#define UDS_SUB_SESSION_EXTDS 0x03u
#define UDS_SUB_SESSION_SSDS 0x04u
#define UDS_SUB_SESSION_MANU_40 0x40u

/* Sub-functions of ECU Reset and Routine Control. */
#define UDS_SUB_RESET_HR 0x01u
#define UDS_SUB_RESET_KOFFONR 0x02u
#define UDS_SUB_RESET_SR 0x03u
#define UDS_ROUTINE_CTRL_START 0x01u
#define UDS_ROUTINE_CTRL_STOP 0x02u
#define UDS_ROUTINE_CTRL_REQ_RESULT 0x03u

typedef enum {
	ISOTP_FORMAT_NORMAL,
	ISOTP_FORMAT_NORMAL_FIXED,
	ISOTP_FORMAT_EXTENDED
} ISOTP_FORMAT_T;

typedef struct {
	UNSIGNED8 sid;
	UNSIGNED8 subFunction;
	UNSIGNED8 sessions[UDS_STUB_MAX_ITEMS];
	UNSIGNED8 sessionCnt;
} UDS_REQ_SESSION_TYPE_TABLE_T;

typedef struct {
	UNSIGNED8 sid;
	UNSIGNED8 subFunction;
	UNSIGNED8 levels[UDS_STUB_MAX_ITEMS];
	UNSIGNED8 levelCnt;
} UDS_SECURITY_LEVEL_TABLE_T;

typedef struct {
	UNSIGNED8 version;
	UNSIGNED8 clientCnt[CO_STUB_MAX_LINES];
} UDS_SERVICE_INIT_VAL_T;

/* The line structure grows with the structure version the configuration
 * header gives (none set reads as version 1): the extended addresses and
 * the addressing format from version 2 on, the session and security tables
 * from 3, the server switch from 4. Without that header, the newest. */
#ifdef GEN_UDS_INIT_STRUCT_VERSION
#define UDS_STUB_INIT_VERSION GEN_UDS_INIT_STRUCT_VERSION
#else
#define UDS_STUB_INIT_VERSION 4u
#endif
typedef struct {
	UNSIGNED32 physReqId;
	UNSIGNED32 physRespId;
	UNSIGNED32 isotpRxId;
	UNSIGNED32 isotpTxId;
	UNSIGNED32 funcReqId;
	UNSIGNED32 funcRespId;
#if UDS_STUB_INIT_VERSION >= 2
	UNSIGNED32 physReqExtAddr;
	UNSIGNED32 physRespExtAddr;
	UNSIGNED32 funcReqExtAddr;
	UNSIGNED32 funcRespExtAddr;
	ISOTP_FORMAT_T format;
#endif
#if UDS_STUB_INIT_VERSION >= 3
	const UDS_REQ_SESSION_TYPE_TABLE_T *sessionTbl;
	UNSIGNED8 sessionTblSize;
	const UDS_SECURITY_LEVEL_TABLE_T *securityTbl;
	UNSIGNED8 securityTblSize;
#endif
#if UDS_STUB_INIT_VERSION >= 4
	BOOL_T serverActive;
#endif
} UDS_CONFIG_INIT_VAL_T;

RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *init);
/* The stack offers one line form or the other, by its multi-line build. */
#ifdef UDS_STUB_MULTI_LINE
RET_T udsStackInit_line(UNSIGNED8 line, const UDS_CONFIG_INIT_VAL_T *init);
#else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *init);
#endif

#endif /* UDS_TYPES_STUB_H */
