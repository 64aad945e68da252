/* Data types of the J1939 and raw CAN stack builds (co_datatype.h and
 * core_datatype.h), as the generated declarations name them. */
#ifndef J1939_DATATYPE_STUBS_H
#define J1939_DATATYPE_STUBS_H

#include "co_stack_stubs.h"

typedef signed char INTEGER8;
typedef short INTEGER16;
typedef int INTEGER32;
typedef int INTEGER24;
typedef long long INTEGER40;
typedef long long INTEGER48;
typedef long long INTEGER56;
typedef long long INTEGER64;
typedef unsigned int UNSIGNED24;
typedef unsigned long long UNSIGNED40;
typedef unsigned long long UNSIGNED48;
typedef unsigned long long UNSIGNED56;
typedef unsigned long long UNSIGNED64;
typedef float REAL32;
typedef double REAL64;

#endif /* J1939_DATATYPE_STUBS_H */
