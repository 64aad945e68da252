#ifndef MULTIPROGENERATOR_H
#define MULTIPROGENERATOR_H

#include "multiprogeneratorbase.h"
#include "objdictgenerator.h"
#include "pgngenerator.h"

// gen_mp.c or gen_rawcan.c of the classic embedded stacks.
class MultiProGenerator : public MultiProGeneratorBase<ObjDictGenerator, PGNGenerator>
{
public:
    MultiProGenerator();
    ~MultiProGenerator() override;
};

#endif // MULTIPROGENERATOR_H
