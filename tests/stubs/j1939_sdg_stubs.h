/* Names of the J1939 safety data handling (SDG) used by gen_sdg.c: its
 * record types, return codes, line parameter and the functions the file
 * defines or calls. */
#ifndef J1939_SDG_STUBS_H
#define J1939_SDG_STUBS_H

#include "j1939_stack_stubs.h"

#define RET_IDX_NOT_FOUND 10
#define RET_INVALID_PARAMETER 11

/* The line parameter of multi-line functions; the bodies call it canLine. */
typedef UNSIGNED8 CO_LINE_TYPE;
#define CO_LINE canLine

/* Configuration of one safety receive PGN: prioritised PGN, cycle time,
 * inhibit time. */
typedef struct {
	UNSIGNED32 pgn;
	UNSIGNED16 cycleTime;
	UNSIGNED16 inhibitTime;
} SDG_REC_CONFIG_T;

/* State of one safety receive PGN. */
typedef struct {
	SDG_REC_CONFIG_T cfg;
	UNSIGNED16 timer;
	UNSIGNED8 state;
} SDG_REC_T;

/* What the stack calls in gen_sdg.c and what gen_sdg.c calls of the
 * application, so that the generated signatures are checked. */
#ifdef J1939_STUB_MULTI_LINE
RET_T genSdgGetTxPgn(CO_LINE_TYPE CO_LINE, UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
SDG_REC_T *getRecSdg(CO_LINE_TYPE CO_LINE, UNSIGNED16 recSdg);
RET_T genSdgGetRxPgn(CO_LINE_TYPE CO_LINE, UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
void sdgProducerIndication(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn);
#else
RET_T genSdgGetTxPgn(UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
SDG_REC_T *getRecSdg(UNSIGNED16 recSdg);
RET_T genSdgGetRxPgn(UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
void sdgProducerIndication(UNSIGNED32 pgn);
#endif

#endif /* J1939_SDG_STUBS_H */
