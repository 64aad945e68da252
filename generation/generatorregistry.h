#ifndef GENERATORREGISTRY_H
#define GENERATORREGISTRY_H

#include <functional>

#include <QList>
#include <QString>

class AbstractGenerator;

// What the generator sequence hands to a generator class when it creates
// one: its constructor arguments and the class-specific settings. A factory
// uses the members that concern its class and ignores the rest.
struct GeneratorOptions
{
    bool compactArrayDescription = false; // ObjDictGenerator, ObjDictGeneratorV4
    bool camMode = false;                 // ObjDictGenerator: CAM11/CAM21 SDO server variant
    QString edsDefine;                    // EDSGenerator
    bool canFd = false;                   // EDSGenerator
    bool classical = false;               // EDSGenerator: classical twin of a CAN FD EDS
    QList<unsigned char> lines;           // IndicesGenerator::setLines
    bool includeDescription = true;       // ICSVGenerator::setIncludeDescription
};

// How the generation run creates and asks one generator class.
struct GeneratorEntry
{
    // Creates a generator without parent, configured from the options.
    std::function<AbstractGenerator *(const GeneratorOptions &)> create;
    // Asked after the setters: whether the generator has anything to write
    // (VobjDictGenerator::areVirtualObjectsPresent). Unset: always.
    std::function<bool(AbstractGenerator *)> hasContent;
    // Asked after the job: the user section kept from the previous file
    // (the gen_define.h generators). Unset: none.
    std::function<QString(AbstractGenerator *)> keptUserSection;
};

// The generator classes known to the generation run, by class name
// ("ObjDictGeneratorV4", "EDSGenerator", ...). The run asks for each class
// of its sequence here; a class that is not registered is skipped quietly.
//
// A generator's own source file registers its class with a static
// GeneratorRegistration. Such an object only runs when its object file is
// linked into the program: a library of generators is linked whole
// (CMake: $<LINK_LIBRARY:WHOLE_ARCHIVE,library>), or the program calls
// GeneratorRegistry::add itself at start-up.
class GeneratorRegistry
{
public:
    // Registers or replaces the entry of a class.
    static void add(const QString &className, const GeneratorEntry &entry);
    static void remove(const QString &className);
    static bool contains(const QString &className);
    // The entry of a class; an entry without create when it is unknown.
    static GeneratorEntry entry(const QString &className);
};

// Registers a generator class while the program starts.
struct GeneratorRegistration
{
    GeneratorRegistration(const QString &className, const GeneratorEntry &entry)
    {
        GeneratorRegistry::add(className, entry);
    }
};

#endif // GENERATORREGISTRY_H
