/* The common initialisation structure of the stacks: structure version,
 * buffer and COB counts and protocol type of each line, then the ISO-TP
 * connection counts and the CAN FD modes of the lines, each only in a
 * configuration that has them. The basic types and CO_STUB_MAX_LINES come
 * from the stub that includes this one. */
#ifndef CO_COMMON_INIT_STUB_H
#define CO_COMMON_INIT_STUB_H

typedef struct {
	UNSIGNED8 version;
	UNSIGNED16 recBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 trBufferCounts[CO_STUB_MAX_LINES];
	UNSIGNED16 cobCounts[CO_STUB_MAX_LINES];
	UNSIGNED8 protocolType[CO_STUB_MAX_LINES];
#ifdef ISOTP_SUPPORTED
	UNSIGNED8 isotpClientCounts[CO_STUB_MAX_LINES];
	UNSIGNED8 isotpServerCounts[CO_STUB_MAX_LINES];
#endif
#ifdef CO_CANFD_SUPPORTED
	BOOL_T fdMode[CO_STUB_MAX_LINES];
#endif
} CO_COMMON_INIT_VAL_T;

#endif /* CO_COMMON_INIT_STUB_H */
