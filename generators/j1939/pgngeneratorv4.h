#ifndef PGNGENERATORV4_H
#define PGNGENERATORV4_H

#include "pgngenerator.h"

// Writes gen_pgn.c for version 4 of the embedded stacks. The sections are
// those of the classic generator; the texts that differ between the two
// stack generations (the CORE_ names, coreStackInit, the initial values of
// managed SPNs) are chosen inside the shared writers by the dialect.
class PGNGeneratorV4 : public PGNGenerator
{
    Q_OBJECT

public:
    PGNGeneratorV4();
    ~PGNGeneratorV4() override;
};

#endif // PGNGENERATORV4_H
