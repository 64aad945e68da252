/* V4 stack names used by the tables sections of gen_objdict.c. */
#ifndef CORE_OBJDICT_STUB_TABLES_H
#define CORE_OBJDICT_STUB_TABLES_H

#endif /* CORE_OBJDICT_STUB_TABLES_H */
