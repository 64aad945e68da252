/*
 * Builds the C definition of commonInitVars from the project's general settings and supplies the
 * setting readers and layout versions that go with it. Settings are fetched as text from the
 * object database on each call and turned into numbers by cNumber or decimalSetting.
 * getCommonInitVars puts the members down in the order of the stack's structure, taking type and
 * macro names from the StackNames table, so one implementation serves several stacks. Without a
 * database the readers fall back to 0 or empty results.
 */
#include "commongeneratorhelperbase.h"

#include "objectdatabase.h"

// The names are held by reference and not copied, so the table has to outlive the helper; a
// constant with static storage duration, such as v4Names, does.
CommonGeneratorHelperBase::CommonGeneratorHelperBase(ObjectDataBase *database,
                                                     const StackNames &names)
    : mDataBase(database)
    , mSIDNames(UDSSIDDefinitions::getSIDNames())
    , mNames(names)
{
}

CommonGeneratorHelperBase::~CommonGeneratorHelperBase() = default;

quint64 CommonGeneratorHelperBase::cNumber(const QString &text)
{
    // QString's base 0 follows the C rules and gives 0 for a text that is no
    // number (also for digits that do not fit the base, such as 08).
    return text.trimmed().toULongLong(nullptr, 0);
}

// Always base 10, so "010" is 10 here, whereas cNumber reads it as octal 8.
int CommonGeneratorHelperBase::decimalSetting(const char *item) const
{
    if (!mDataBase)
        return 0;
    return mDataBase->getGeneralSettingsValue(QLatin1String(item)).trimmed().toInt(nullptr, 10);
}

bool CommonGeneratorHelperBase::udsUsed() const
{
    return decimalSetting("udsserver_supported") == 1 || decimalSetting("udsclient_supported") == 1;
}

QList<unsigned char> CommonGeneratorHelperBase::linesUpTo(unsigned char highest) const
{
    QList<unsigned char> lines;
    if (!mDataBase)
        return lines;
    const QList<quint8> nodes = mDataBase->getNodes();
    for (quint8 node : nodes) {
        // The limit itself is included, and the order is the one getNodes delivers.
        if (node <= highest)
            lines.append(node);
    }
    return lines;
}

QString CommonGeneratorHelperBase::protocolName(int lineType) const
{
    switch (lineType) {
    case 1:
        return QLatin1String(mNames.protCanopen);
    case 2:
        return QLatin1String(mNames.protJ1939);
    case 4:
        return QLatin1String(mNames.protRawCan);
    // A line with both protocols still fills one array element, so the two macros are joined with
    // "|" and not with a comma.
    case 5:
        return QLatin1String(mNames.protJ1939) + QLatin1String(" | ")
            + QLatin1String(mNames.protCanopen);
    default:
        return QLatin1String(mNames.protUnknown);
    }
}

quint8 CommonGeneratorHelperBase::getInitStructVersion(InitStructTypes type) const
{
    switch (type) {
    case InitStructCommon:
        return 1;
    case InitStructRawCan:
        return 4;
    case InitStructCANopen:
    case InitStructJ1939:
        return 5;
    case InitStructUDS:
        if (!mDataBase)
            return 0;
        // The cast keeps the low 8 bits: a setting of 0x105 is reported as 5.
        return quint8(cNumber(mDataBase->getGeneralSettingsValue(QStringLiteral("udsserver_version"))));
    }
    // Reached only by a value outside the enumerators, which a cast can produce.
    return 0;
}

QString CommonGeneratorHelperBase::getCommonInitVars() const
{
    if (!mDataBase)
        return QString();

    const QList<unsigned char> lines = linesUpTo(32);

    QString text = QLatin1String(mNames.commonInitType) + QLatin1String("    commonInitVars = {\n");
    text += QStringLiteral("\t%1u,\n").arg(1);
    text += QStringLiteral("\t{ %1 },\n").arg(QLatin1String(mNames.recBufferCounts));
    text += QStringLiteral("\t{ %1 },\n").arg(QLatin1String(mNames.trBufferCounts));
    text += QStringLiteral("\t{ %1 }, \n").arg(QLatin1String(mNames.cobCounts));

    // Added to every line's entry, as UDS is switched on for the whole project and not for a
    // single line.
    const QString udsSuffix =
        udsUsed() ? QLatin1String(" | ") + QLatin1String(mNames.protUds) : QString();
    QStringList protocols;
    if (lines.size() > 1) {
        for (unsigned char line : lines) {
            const int type = mDataBase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line))
                                 .trimmed()
                                 .toInt(nullptr, 10);
            protocols << protocolName(type) + udsSuffix;
        }
    } else {
        // A single line is described by the type of line 0, whichever line
        // the project has.
        const int type =
            mDataBase->getGeneralSettingsValue(QStringLiteral("line0type")).trimmed().toInt(nullptr, 10);
        protocols << protocolName(type) + udsSuffix;
    }
    // No comma or line break follows the brace yet, because the next member depends on the
    // settings; whichever part comes next has to write the separator first.
    text += QLatin1String("\t{ ") + protocols.join(QLatin1String(", ")) + QLatin1String("}");

    // The ISO-TP counts stand where gen_define.h has its ISO-TP section
    // (ISO-TP itself, a UDS server or a UDS client): the stack's structure
    // has them there, and the CAN FD modes follow them.
    const bool isoTp = decimalSetting("isotp_supported") == 1 || udsUsed();
    if (isoTp)
        text += QLatin1String(",\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n");

    if (decimalSetting("canfd_supported") > 0) {
        // The ISO-TP part already ends with a comma and a line break; a second comma would be a
        // syntax error in the generated C.
        if (!isoTp)
            text += QLatin1String(",\n");
        QStringList flags;
        const QList<unsigned char> fdLines = linesUpTo(31);
        // One flag per line: three lines give "CO_TRUE, CO_TRUE, CO_TRUE".
        for (int i = 0; i < fdLines.size(); ++i)
            flags << QStringLiteral("CO_TRUE");
        text += QLatin1String("\t{ ") + flags.join(QLatin1String(", ")) + QLatin1String(" }\n");
    }

    text += QLatin1String("};\n\n");
    return text;
}
