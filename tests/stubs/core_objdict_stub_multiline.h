/* V4 stack names used by the multiline sections of gen_objdict.c. */
#ifndef CORE_OBJDICT_STUB_MULTILINE_H
#define CORE_OBJDICT_STUB_MULTILINE_H

#endif /* CORE_OBJDICT_STUB_MULTILINE_H */
