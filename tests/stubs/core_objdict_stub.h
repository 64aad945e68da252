/* Stand-ins for the headers of version 4 of the embedded stack as far as
 * its gen_objdict.c and gen_user.h use them: the classic names they share,
 * then the names only the V4 stack has, one header per group of sections. */
#ifndef CORE_OBJDICT_STUB_H
#define CORE_OBJDICT_STUB_H

#include "co_objdict_stub.h"

#include "core_objdict_stub_head.h"
#include "core_objdict_stub_arrays.h"
#include "core_objdict_stub_tables.h"
#include "core_objdict_stub_init.h"
#include "core_objdict_stub_multiline.h"

#endif /* CORE_OBJDICT_STUB_H */
