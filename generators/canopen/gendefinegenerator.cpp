/*
 * Enters the version 4 variant of the defines writer in the generator registry; all writing is
 * inherited, and the constructor merely selects the V4Names set that steers the base class.
 */
#include "gendefinegenerator.h"

#include "generatorregistry.h"

GenDefineGenerator::GenDefineGenerator()
    : DefineSectionWriter(DefineSectionWriter::V4Names)
{
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("GenDefineGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new GenDefineGenerator; },
                   {},
                   [](AbstractGenerator *generator) {
                       auto *writer = qobject_cast<DefineSectionWriter *>(generator);
                       return writer ? writer->getUserSection() : QString();
                   }});

} // namespace
