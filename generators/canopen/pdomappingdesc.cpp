/*
 * Decides whether two mapping descriptions are equal, comparing the counts first and the entries
 * afterwards.
 */
#include "pdomappingdesc.h"

bool PdoMappingDesc::operator==(const PdoMappingDesc &other) const
{
    if (entryCount != other.entryCount || mappedCount != other.mappedCount)
        return false;
    // entryCount can hold up to 255, so this bound keeps the loop inside the array.
    const int count = qMin(int(entryCount), int(MaxEntries));
    for (int i = 0; i < count; ++i) {
        const Entry &a = entries[i];
        const Entry &b = other.entries[i];
        if (a.variableName != b.variableName || a.length != b.length || a.mappingValue != b.mappingValue)
            return false;
    }
    return true;
}
