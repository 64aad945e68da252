/*
 * Hands the V4 dialect to the PGNGenerator base and registers a factory lambda under the name
 * "PGNGeneratorV4".
 */
#include "pgngeneratorv4.h"

#include "generatorregistry.h"

PGNGeneratorV4::PGNGeneratorV4()
    : PGNGenerator(Dialect::V4)
{
}

PGNGeneratorV4::~PGNGeneratorV4() = default;

namespace {

const GeneratorRegistration registration(
    QStringLiteral("PGNGeneratorV4"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new PGNGeneratorV4; }, {}, {}});

} // namespace
