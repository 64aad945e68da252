/* V4 stack names used by the init sections of gen_objdict.c. */
#ifndef CORE_OBJDICT_STUB_INIT_H
#define CORE_OBJDICT_STUB_INIT_H

#endif /* CORE_OBJDICT_STUB_INIT_H */
