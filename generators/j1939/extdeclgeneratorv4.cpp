/*
 * Selects the V4 dialect for the inherited declaration writers and registers the class under its
 * own name for creation.
 */
#include "extdeclgeneratorv4.h"

#include "generatorregistry.h"

ExtDeclGeneratorV4::ExtDeclGeneratorV4()
    : ExtDeclGenerator(Dialect::V4)
{
}

ExtDeclGeneratorV4::~ExtDeclGeneratorV4() = default;

namespace {

const GeneratorRegistration registration(
    QStringLiteral("ExtDeclGeneratorV4"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new ExtDeclGeneratorV4; }, {}, {}});

} // namespace
