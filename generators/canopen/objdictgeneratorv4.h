#ifndef OBJDICTGENERATORV4_H
#define OBJDICTGENERATORV4_H

#include "objdictgenerator.h"

// Writes gen_objdict.c (and gen_user.h) for version 4 of the embedded stack.
// The sections are those of the classic generator; the texts that differ
// between the two stack generations (the CORE_ names, the common start-up
// through coreStackInit and the few table details of the V4 stack) are
// chosen inside the shared section writers by the dialect.
class ObjDictGeneratorV4 : public ObjDictGenerator
{
    Q_OBJECT

public:
    explicit ObjDictGeneratorV4(bool compactArrayDescription);
    ~ObjDictGeneratorV4() override;
};

#endif // OBJDICTGENERATORV4_H
