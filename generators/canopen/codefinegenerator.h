#ifndef CODEFINEGENERATOR_H
#define CODEFINEGENERATOR_H

#include "definesectionwriter.h"

// Writes gen_define.h for the classic embedded stack.
class CoDefineGenerator : public DefineSectionWriter
{
    Q_OBJECT

public:
    CoDefineGenerator();
};

#endif // CODEFINEGENERATOR_H
