#ifndef MULTIPROGENERATORV4_H
#define MULTIPROGENERATORV4_H

#include "multiprogeneratorbase.h"
#include "objdictgeneratorv4.h"
#include "pgngeneratorv4.h"

// gen_mp.c or gen_rawcan.c of version 4 of the embedded stacks: the texts of
// the classic generator with the V4 names.
class MultiProGeneratorV4 : public MultiProGeneratorBase<ObjDictGeneratorV4, PGNGeneratorV4>
{
public:
    MultiProGeneratorV4();
    ~MultiProGeneratorV4() override;
};

#endif // MULTIPROGENERATORV4_H
