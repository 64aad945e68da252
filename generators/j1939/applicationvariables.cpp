/*
 * Sorts the variable names found in signal records into expressions, array elements and plain
 * names, and derives array lengths and the set of safety variables from them. Both collecting
 * functions walk lines, directions, groups and signals in the database, skip signals of
 * implementation kind 0 and pass the remaining names through classify. Nothing is kept between
 * calls, so a result reflects the project as it was when read.
 */
#include "applicationvariables.h"

#include "cnames.h"
#include "cohelper.h"
#include "ctext.h"

namespace ApplicationVariables {

NameClass classify(const QString &varname, QString *declared)
{
    declared->clear();
    // Tested before the brackets, so "&buf[2]" and "s.buf[1]" count as expressions and leave
    // declared empty instead of yielding a base name.
    if (varname.contains(QLatin1Char('&')) || varname.contains(QLatin1Char('.'))
        || varname.contains(QLatin1Char('*')))
        return NameClass::NotHandled;
    if (varname.contains(QLatin1Char('[')) || varname.contains(QLatin1Char(']'))) {
        // "buf[3]" gives "buf" and "[3]" gives an empty name; a name with only "]" is returned
        // whole.
        const int open = varname.indexOf(QLatin1Char('['));
        *declared = open < 0 ? varname : varname.left(open);
        return NameClass::ArrayElement;
    }
    *declared = varname;
    return NameClass::Plain;
}

QString externType(quint16 dataType, quint16 bitSize, QString *arraySize)
{
    return CNames::signalType(dataType, bitSize, arraySize);
}

int lineType(const ObjectDataBase *database, quint8 line)
{
    return CText::decimal(database->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)));
}

bool isJ1939Line(const ObjectDataBase *database, quint8 line)
{
    const int type = lineType(database, line);
    return type == 2 || type == 5;
}

quint32 prioritised(const ObjectDataBase::PGN &pgn)
{
    // The number must fit into 18 bits or it would run into the priority. Priority 6 with PGN
    // 60928 gives 1572864 + 60928 = 1633792.
    return (quint32(pgn.priority) << 18) | pgn.number;
}

namespace {

// Notes the length an element name needs of its array.
void noteElement(QHash<QString, quint32> &lengths, const QString &varname)
{
    QString base;
    if (classify(varname, &base) != NameClass::ArrayElement || base.isEmpty())
        return;
    const int open = varname.indexOf(QLatin1Char('['));
    const int close = varname.indexOf(QLatin1Char(']'), open + 1);
    // Needed although classify reported an element: "buf]" has a base name but no opening bracket.
    if (open < 0 || close < 0)
        return;
    bool ok = false;
    // Base 0 reads the index as C does: "0x10" is 16 and "010" is 8. A symbolic index such as
    // "buf[N]" fails here and notes no length.
    const quint64 index = varname.mid(open + 1, close - open - 1).trimmed().toULongLong(&ok, 0);
    // The upper bound keeps index + 1 from wrapping to 0 in 32 bits.
    if (!ok || index >= 0xFFFFFFFFu)
        return;
    // A missing entry reads as 0 and a smaller index does not shrink the array: "buf[3]" followed
    // by "buf[1]" stays at 4.
    lengths[base] = qMax(lengths.value(base), quint32(index + 1));
}

} // namespace

QHash<QString, quint32> arrayLengths(ObjectDataBase *database)
{
    QHash<QString, quint32> lengths;
    for (quint8 line : database->getNodes()) {
        // Ends the walk instead of skipping the line, which relies on getNodes listing lines in
        // ascending order.
        if (line > MaxLine)
            break;
        const int type = lineType(database, line);
        for (quint8 direction : {Receive, Transmit}) {
            if (type == 2 || type == 5) {
                for (quint32 pgn : database->getPGNs(line, direction, false)) {
                    for (quint32 number : database->getSPNs(line, pgn, direction)) {
                        ObjectDataBase::SPN spn;
                        if (database->getSPNData(line, pgn, direction, number, spn) && spn.implementation != 0)
                            noteElement(lengths, spn.varname);
                    }
                }
            } else if (type == 4) {
                for (quint32 id : database->getCANIDs(line, direction)) {
                    for (quint32 number : database->getDataElements(line, id, direction)) {
                        ObjectDataBase::DataElement element;
                        if (database->getDataElementData(line, id, direction, number, element)
                            && element.implementation != 0)
                            noteElement(lengths, element.varname);
                    }
                }
            }
        }
    }
    return lengths;
}

QSet<QString> safetyVariables(ObjectDataBase *database)
{
    QSet<QString> names;
    for (quint8 line : database->getNodes()) {
        if (line > MaxLine)
            break;
        if (!isJ1939Line(database, line))
            continue;
        for (quint8 direction : {Receive, Transmit}) {
            for (quint32 number : database->getPGNs(line, direction, false)) {
                ObjectDataBase::PGN pgn;
                if (!database->getPGNData(line, number, direction, pgn) || !pgn.issafe)
                    continue;
                for (quint32 spnNumber : database->getSPNs(line, number, direction)) {
                    ObjectDataBase::SPN spn;
                    if (!database->getSPNData(line, number, direction, spnNumber, spn) || spn.implementation == 0)
                        continue;
                    QString declared;
                    // An element enters the set under its array name, so "buf[0]" and "buf[3]"
                    // together give one entry "buf".
                    if (classify(spn.varname, &declared) != NameClass::NotHandled && !declared.isEmpty())
                        names.insert(declared);
                }
            }
        }
    }
    return names;
}

} // namespace ApplicationVariables
