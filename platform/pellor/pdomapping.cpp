/*
 * Translates one number, the mapping kind, into its EDS, CSV and XDD forms and reads the last two
 * back. The CSV pair loses nothing, because a kind without a word of its own travels as decimal
 * digits. The EDS and XDD forms are narrower, so a kind written as XDD text may come back as a
 * different one.
 */
#include "pdomapping.h"

PDOMapping::PDOMapping(PDOMappingType type)
    : mType(type)
{
}

PDOMapping::PDOMapping(bool mappable)
    : mType(mappable ? MAPPABLE : NOT_MAPPABLE)
{
}

void PDOMapping::setValue(PDOMappingType type)
{
    mType = type;
}

bool PDOMapping::isEqualToType(PDOMappingType type) const
{
    return mType == static_cast<quint32>(type);
}

quint32 PDOMapping::toUInt() const
{
    return mType;
}

quint32 PDOMapping::toBinary() const
{
    // Kinds above 4 count as mappable here too.
    return mType == NOT_MAPPABLE ? 0 : 1;
}

QString PDOMapping::getCSVStringValue() const
{
    switch (mType) {
    case NOT_MAPPABLE:
        return QStringLiteral("no");
    case MAPPABLE:
        return QStringLiteral("yes");
    case DEFAULT_MAPPED:
        return QStringLiteral("default");
    case RPDO_ONLY:
        return QStringLiteral("rpdo");
    case TPDO_ONLY:
        return QStringLiteral("tpdo");
    default:
        return QString::number(mType);
    }
}

PDOMapping PDOMapping::fromCSVString(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("yes"))
        return PDOMapping(MAPPABLE);
    if (t == QLatin1String("default"))
        return PDOMapping(DEFAULT_MAPPED);
    if (t == QLatin1String("rpdo"))
        return PDOMapping(RPDO_ONLY);
    if (t == QLatin1String("tpdo"))
        return PDOMapping(TPDO_ONLY);

    // Kinds without a name travel as their number; only plain decimal digits
    // count, so "0x3" or "-1" is no kind.
    bool digitsOnly = !t.isEmpty();
    for (const QChar c : t)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digitsOnly) {
        // Kind 7 is written as "7" and comes back as 7, while "3" gives the same kind as "rpdo". A
        // number beyond 32 bits, such as 4294967296, clears ok and ends as not mappable.
        bool ok = false;
        const quint32 number = t.toUInt(&ok, 10);
        if (ok)
            return PDOMapping(static_cast<PDOMappingType>(number));
    }
    return PDOMapping(NOT_MAPPABLE);
}

QString PDOMapping::getXDDStringValue() const
{
    switch (mType) {
    case NOT_MAPPABLE:
        return QStringLiteral("no");
    case RPDO_ONLY:
        return QStringLiteral("r");
    case TPDO_ONLY:
        return QStringLiteral("t");
    default:
        // Kinds 1, 2 and those above 4 share this text, so 7 goes out as "tr" and returns as 1.
        return QStringLiteral("tr");
    }
}

PDOMapping PDOMapping::fromXDDString(const QString& text)
{
    if (text == QLatin1String("tr"))
        return PDOMapping(MAPPABLE);
    if (text == QLatin1String("r"))
        return PDOMapping(RPDO_ONLY);
    if (text == QLatin1String("t"))
        return PDOMapping(TPDO_ONLY);
    return PDOMapping(NOT_MAPPABLE);
}
