/* V4 stack names used by the head sections of gen_objdict.c. */
#ifndef CORE_OBJDICT_STUB_HEAD_H
#define CORE_OBJDICT_STUB_HEAD_H

#endif /* CORE_OBJDICT_STUB_HEAD_H */
