#ifndef PDOMAPPINGDESC_H
#define PDOMAPPINGDESC_H

#include <QString>
#include <QtGlobal>

// The description of one static receive-PDO mapping: the leading entries of
// the mapping object in use and, per entry, the address text of the mapped
// variable, its length in bits and the 32-bit mapping value. Equal
// descriptions share one constant mapping table in gen_objdict.c.
struct PdoMappingDesc
{
    static constexpr int MaxEntries = 64;

    struct Entry
    {
        QString variableName;
        quint8 length = 0;
        quint8 used = 0;
        quint32 mappingValue = 0;
    };

    // Entries in use: mappedCount, or 1 when that exceeds 64.
    quint8 entryCount = 0;
    // Sub-index 0 of the mapping object, low 8 bits.
    quint8 mappedCount = 0;
    Entry entries[MaxEntries];

    // Equal counts and equal leading entries (name, length, value); the used
    // flags and the entries behind entryCount are not compared.
    bool operator==(const PdoMappingDesc &other) const;
    bool operator!=(const PdoMappingDesc &other) const { return !(*this == other); }
};

#endif // PDOMAPPINGDESC_H
