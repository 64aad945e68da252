/*
 * Registers, during static initialisation, a factory that builds the define writer with the
 * classic name set, together with a callback that hands out its user section, or an empty text for
 * any other generator type.
 */
#include "codefinegenerator.h"

#include "generatorregistry.h"

CoDefineGenerator::CoDefineGenerator()
    : DefineSectionWriter(DefineSectionWriter::ClassicNames)
{
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("CoDefineGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new CoDefineGenerator; },
                   {},
                   [](AbstractGenerator *generator) {
                       auto *writer = qobject_cast<DefineSectionWriter *>(generator);
                       return writer ? writer->getUserSection() : QString();
                   }});

} // namespace
