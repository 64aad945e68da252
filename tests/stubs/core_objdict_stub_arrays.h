/* V4 stack names used by the arrays sections of gen_objdict.c. */
#ifndef CORE_OBJDICT_STUB_ARRAYS_H
#define CORE_OBJDICT_STUB_ARRAYS_H

#endif /* CORE_OBJDICT_STUB_ARRAYS_H */
