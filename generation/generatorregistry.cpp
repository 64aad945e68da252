#include "generatorregistry.h"

#include <QHash>
#include <QMutex>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, GeneratorEntry> entries;
};

// Built on first use, so registrations from static objects of any file
// find it in place whatever the order of static initialisation.
Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void GeneratorRegistry::add(const QString &className, const GeneratorEntry &entry)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.entries.insert(className, entry);
}

void GeneratorRegistry::remove(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.entries.remove(className);
}

bool GeneratorRegistry::contains(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.entries.contains(className);
}

GeneratorEntry GeneratorRegistry::entry(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.entries.value(className);
}
