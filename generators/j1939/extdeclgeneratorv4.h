#ifndef EXTDECLGENERATORV4_H
#define EXTDECLGENERATORV4_H

#include "extdeclgenerator.h"

// gen_extern_decl.h and gen_var_decl.c for version 4 of the embedded
// stacks: the classic files with " (V4)" in their banners and the V4
// data-type header.
class ExtDeclGeneratorV4 : public ExtDeclGenerator
{
    Q_OBJECT

public:
    ExtDeclGeneratorV4();
    ~ExtDeclGeneratorV4() override;
};

#endif // EXTDECLGENERATORV4_H
