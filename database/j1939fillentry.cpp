/*
 * Makes the names of gap entries and later recognises such entries by several fields together,
 * since a user may type the same name.
 */
#include "j1939fillentry.h"

namespace J1939FillEntry {

const QString DbcName = QStringLiteral("Dummy");
const QString DbcDescription = QStringLiteral("Dummy Entry");

namespace {

const QString AnnexPrefix = QStringLiteral("dummy");

// "dummy" followed by a width in decimal digits, nothing else.
bool isAnnexName(const QString &name)
{
    // The bare prefix is refused here, because the digit loop would run zero times and accept it.
    if (name.size() <= AnnexPrefix.size() || !name.startsWith(AnnexPrefix))
        return false;
    for (int i = AnnexPrefix.size(); i < name.size(); ++i) {
        const ushort u = name.at(i).unicode();
        if (u < '0' || u > '9')
            return false;
    }
    return true;
}

} // namespace

QString annexName(quint32 bits)
{
    return AnnexPrefix + QString::number(bits);
}

bool isFillEntry(quint32 number, const ObjectDataBase::SPN &spn)
{
    // The annex prefix is lower case and matched case-sensitively, so this name never needs the
    // second test.
    if (spn.name == DbcName)
        return spn.desc == DbcDescription && spn.implementation == 0 && spn.varname.isEmpty();
    // With number 10000 "dummy12" can pass, with 9999 it cannot.
    return isAnnexName(spn.name) && spn.varname == spn.name && spn.implementation == 2 && spn.desc.isEmpty()
        && number >= AnnexFirstNumber;
}

} // namespace J1939FillEntry
