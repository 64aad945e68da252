/*
 * Registers the classic and the V4 multi-protocol generator through two namespace-scope objects,
 * each pairing a name with a lambda that returns a new instance per call. Constructors and
 * destructors are defaulted here, outside the headers.
 */
#include "multiprogenerator.h"
#include "multiprogeneratorv4.h"

#include "generatorregistry.h"

MultiProGenerator::MultiProGenerator() = default;
MultiProGenerator::~MultiProGenerator() = default;

MultiProGeneratorV4::MultiProGeneratorV4() = default;
MultiProGeneratorV4::~MultiProGeneratorV4() = default;

namespace {

const GeneratorRegistration classic(
    QStringLiteral("MultiProGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new MultiProGenerator; }, {}, {}});

const GeneratorRegistration v4(
    QStringLiteral("MultiProGeneratorV4"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new MultiProGeneratorV4; }, {}, {}});

} // namespace
