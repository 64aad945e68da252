#ifndef GENDEFINEGENERATOR_H
#define GENDEFINEGENERATOR_H

#include "definesectionwriter.h"

// Writes gen_define.h for version 4 of the embedded stacks.
class GenDefineGenerator : public DefineSectionWriter
{
    Q_OBJECT

public:
    GenDefineGenerator();
};

#endif // GENDEFINEGENERATOR_H
