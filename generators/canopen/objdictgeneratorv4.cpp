#include "objdictgeneratorv4.h"

#include "generatorregistry.h"

ObjDictGeneratorV4::ObjDictGeneratorV4(bool compactArrayDescription)
    : ObjDictGenerator(compactArrayDescription, Dialect::V4)
{
}

ObjDictGeneratorV4::~ObjDictGeneratorV4() = default;

namespace {

// The run never asks this generator for CAM mode: a J1939 line's CAM
// dictionary always comes from the classic generator.
const GeneratorRegistration registration(
    QStringLiteral("ObjDictGeneratorV4"),
    GeneratorEntry{[](const GeneratorOptions &options) -> AbstractGenerator * {
                       return new ObjDictGeneratorV4(options.compactArrayDescription);
                   },
                   {},
                   {}});

} // namespace
