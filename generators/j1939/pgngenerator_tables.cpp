// The table sections of gen_pgn.c: managed variables, mapping tables,
// transmit and receive PGN tables, the address-claim record and the J1939
// configuration of each line.

#include "pgngenerator.h"

#include "cohelper.h"
#include "ctext.h"
#include "datatypetable.h"
#include "generatednames.h"
#include "signalwidth.h"

#include <QVector>

namespace {

// These two codes go to the database queries and into the slot keys, so a signal is found again
// only under the direction it was stored with. The name choices below test for Transmit alone and
// treat another value as receive.
const quint8 Transmit = 0x55;
const quint8 Receive = 0x77;
const quint32 AddressClaimPgn = 60928;

// The managed-variable arrays in the order they are written.
struct ArrayText
{
    // Matches the family name the data type table gives, and signalAddress builds the array name
    // from that same name. It must therefore agree with the name inside head: family u8 goes with
    // mv_u8.
    const char *family;
    const char *head;
    // Text around each initialiser value: a cast in front and a literal suffix behind. The 64-bit
    // row has neither, so there the text from convertValue stands alone.
    const char *before;
    const char *after;
    // Picks the narrowing in valueText and also tells defineManagedVariables which arrays are
    // signed.
    enum Conversion { Unsigned8, Unsigned16, Unsigned32, Signed8, Signed16, Signed32, Unsigned64 } conversion;
};

// The row number is also the index of the element lists in defineManagedVariables, so the row
// order decides the order of the C definitions. A family the data type table can return needs a
// row here, because signalAddress forms its text without looking into this table.
const ArrayText arrayTexts[] = {
    {"u8", "static UNSIGNED8\tmv_u8[", "\t(UNSIGNED8)", "u", ArrayText::Unsigned8},
    {"i8", "static INTEGER8\tmv_i8[", "\t(INTEGER8)", "u", ArrayText::Signed8},
    {"u16", "static UNSIGNED16\tmv_u16[", "\t(UNSIGNED16)", "u", ArrayText::Unsigned16},
    {"i16", "static INTEGER16\tmv_i16[", "\t(INTEGER16)", "u", ArrayText::Signed16},
    {"u32", "static UNSIGNED32\tmv_u32[", "\t(UNSIGNED32)", "UL", ArrayText::Unsigned32},
    {"i32", "static INTEGER32\tmv_i32[", "\t(INTEGER32)", "UL", ArrayText::Signed32},
    {"u64", "static UNSIGNED64\tmv_u64[", "\t", "", ArrayText::Unsigned64},
};
const int ArrayCount = int(sizeof(arrayTexts) / sizeof(arrayTexts[0]));

// The family of the array that keeps a managed signal of the data type, as
// the data type table gives it; null for a type the stack keeps in none.
const char *signalFamily(quint16 dataType)
{
    // Null comes back in two cases: the type has no row at all, or its row names no family.
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    return row ? row->signalTable : nullptr;
}

int arrayIndex(quint16 dataType)
{
    // -1 means that the signal gets no managed element. Callers test for it before they use the
    // result as an index.
    const char *family = signalFamily(dataType);
    if (!family)
        return -1;
    for (int i = 0; i < ArrayCount; ++i) {
        if (qstrcmp(arrayTexts[i].family, family) == 0)
            return i;
    }
    return -1;
}

// The C value text of a number in an array, from the number as read.
QString valueText(ArrayText::Conversion conversion, quint64 unsignedValue, qint64 signedValue)
{
    // Unsigned arrays take the masked first number, signed arrays the second number cut to the
    // array's width. For example, 300 for an 8-bit unsigned array gives 44, and a signed value
    // with the low byte 0xFB gives -5. A caller may pass 0 for the number its array does not use.
    switch (conversion) {
    case ArrayText::Unsigned8:
        return QString::number(unsignedValue & 0xFFu);
    case ArrayText::Unsigned16:
        return QString::number(unsignedValue & 0xFFFFu);
    case ArrayText::Unsigned32:
        return QString::number(unsignedValue & 0xFFFFFFFFu);
    case ArrayText::Signed8:
        return QString::number(qint8(signedValue));
    case ArrayText::Signed16:
        return QString::number(qint16(signedValue));
    case ArrayText::Signed32:
        return QString::number(qint32(signedValue));
    case ArrayText::Unsigned64:
        return AbstractGenerator::convertValue(CAN::UNSIGNED64, unsignedValue, 0);
    }
    return QString();
}

// A default value text of a signal, read by its data type through the one
// reading of value texts, as its array writes it; 0 for a text that reading
// refuses (the model check refuses it too).
QString convertedDefault(ArrayText::Conversion conversion, quint16 dataType, const QString &text)
{
    // The same bits serve as the unsigned and the signed reading. This works for negative defaults
    // because valueText keeps just the low bits of the array's width, whatever the upper bits
    // hold.
    const COHelper::IntegerValue value = COHelper::readInteger(dataType, text);
    const quint64 bits = value.isOk() ? value.bits : 0;
    return valueText(conversion, bits, qint64(bits));
}

// The stack's data-type kind of a signal ("U1", "U16", "I32", ...), as the
// data type table gives it; a type without one (which the model check
// refuses) by its short name.
QString kindName(quint16 dataType)
{
    // The fallback also covers a row that exists but has no signal kind, so the result is never
    // the bare prefix on account of a missing kind alone.
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    const QString kind = row && row->signalKind ? QString::fromLatin1(row->signalKind)
                                                : COHelper::index2DataTypeShortString(dataType).toUpper();
    return QLatin1String("CORE_DTYPE_") + kind;
}

// The size of a numeric signal's mapping row: its data type's width, or
// the bit size of a signed signal narrower than its type, which the stack
// sends in its own bits and extends by its sign.
quint32 numericSize(quint16 dataType, quint16 bitSize)
{
    // A signed 16-bit signal of 12 bits yields 12, while an unsigned one of 12 bits in a 16-bit
    // type yields 16. The mask below keeps the width within 0 to 255.
    if (SignalWidth::isNarrowedSigned(dataType, bitSize))
        return bitSize;
    return COHelper::getDataLengthBits(dataType) & 0xFFu;
}

QString hexText(quint32 number)
{
    // Pads to at least four digits and cuts nothing off: 60928 becomes 0xee00, 255 becomes 0x00ff,
    // and a longer CAN identifier is written in full.
    return QStringLiteral("0x%1").arg(number, 4, 16, QLatin1Char('0'));
}

// The address of an application variable: "&" in front unless it already is
// an address or a pointer.
QString variableAddress(const QString &varname)
{
    // The test looks at the whole text, not just its start. "speed" becomes "&speed", while
    // "&buf[2]" and a generated "&mv_u8[3]" pass unchanged, so declareMappings can send both kinds
    // of address through here.
    if (varname.contains(QLatin1Char('&')) || varname.contains(QLatin1Char('*')))
        return varname;
    return QLatin1Char('&') + varname;
}

QString rowComment(const QString &name)
{
    // The name goes through commentSafe because it is free text placed inside a C comment. A
    // signal without a name gets no comment instead of an empty one.
    return name.isEmpty() ? QString() : QLatin1String("\t/* ") + CText::commentSafe(name) + QLatin1String(" */");
}

} // namespace

QList<quint32> PGNGenerator::tablePGNs(quint8 line, quint8 direction) const
{
    // PGN 60928 is taken out because defineIdentify writes its record separately. Its variables
    // and mapping table are still written, since those writers ask the database directly. Table
    // writer and configuration writer both use this list, so the table sizes and the counts agree.
    QList<quint32> pgns = database->getPGNs(line, direction, mSafetySupport);
    pgns.removeAll(AddressClaimPgn);
    return pgns;
}

QString PGNGenerator::noArrayError(const char *groupKind, quint8 line, quint32 group, quint32 number)
{
    // The text ends with a line break because a preprocessor directive needs a line of its own.
    // declareMappings puts it in front of the row, which then carries 0 as its address. The group
    // kind also selects the word for the number: "PGN" goes with "SPN", anything else with "data
    // element".
    return QStringLiteral("#error \"line %1, %2 %3, %4 %5: managed signal of a data type without managed "
                          "variable array\"\n")
        .arg(line)
        .arg(QLatin1String(groupKind))
        .arg(group)
        .arg(QLatin1String(qstrcmp(groupKind, "PGN") == 0 ? "SPN" : "data element"))
        .arg(number);
}

QString PGNGenerator::noVariableError(const char *groupKind, quint8 line, quint32 group, quint32 number)
{
    // Used for a signal whose implementation is not 0 and whose variable name is empty or blank.
    // Like the text above it ends its own line, so the mapping row can follow directly.
    return QStringLiteral("#error \"line %1, %2 %3, %4 %5: signal without variable name\"\n")
        .arg(line)
        .arg(QLatin1String(groupKind))
        .arg(group)
        .arg(QLatin1String(qstrcmp(groupKind, "PGN") == 0 ? "SPN" : "data element"))
        .arg(number);
}

// ---------------------------------------------------------------------------
// Managed variables and signal addresses
// ---------------------------------------------------------------------------

bool PGNGenerator::defineManagedVariables(bool)
{
    // Runs in two passes: the first collects the elements per array and records their positions in
    // mSlots, the second writes the arrays. It has to run before declareMappings, which turns
    // those positions into addresses.
    struct Element
    {
        // Number text without cast or suffix; the second pass adds both.
        QString value;
        quint64 commentKey;
    };
    // One list per row of arrayTexts, under the same index.
    QVector<Element> arrays[ArrayCount];

    auto commentKey = [](quint8 line, quint32 group, quint32 number) {
        // The number has the low 24 bits, the group the next 32 and the line the top 8, so a
        // number of 2^24 or more would run into the group. Direction and kind are missing here,
        // which is enough for a comment; mSlots uses the full SlotKey, as one SPN can occur in
        // both directions.
        return (quint64(line) << 56) + (quint64(group) << 24) + quint64(number);
    };
    auto append = [&](int array, const QString &value, const SlotKey &key) {
        arrays[array].append(Element{value, commentKey(key.line, key.group, key.number)});
        // The position counts within one array, so the first u8 and the first u16 signal both have
        // position 0. It is taken after the append, hence the minus one, and kept in 16 bits.
        mSlots.insert(key, quint16(arrays[array].size() - 1));
    };

    // The signals of the lines whose mapping tables address them: SPNs of
    // J1939 lines, data elements of raw CAN lines.
    for (quint8 line : visitedLines()) {
        const int type = lineType(line);
        const bool j1939 = type == 2 || type == 5;
        const bool raw = type == 4;
        if (!j1939 && !raw)
            continue;
        // The cache is filled per line ahead of the loops that read single signals, and cleared
        // once after the last line. declareMappings follows the same pattern.
        database->cacheAllSpnDataForLine(line);
        // Receive comes first, so within an array the receive signals of a line stand before its
        // transmit signals. Changing this order moves the indexes in the generated file.
        for (quint8 direction : {Receive, Transmit}) {
            if (j1939) {
                // Asks the database rather than tablePGNs, because the NAME SPNs of PGN 60928 need
                // variables too. The safety flag is passed as in declareMappings, so both walk the
                // same PGNs.
                for (quint32 pgn : database->getPGNs(line, direction, mSafetySupport)) {
                    for (quint32 number : database->getSPNs(line, pgn, direction)) {
                        ObjectDataBase::SPN spn;
                        database->getSPNData(line, pgn, direction, number, spn);
                        const int array = arrayIndex(spn.datatype);
                        // A signal with another implementation lives in an application variable
                        // and needs no element. One without a matching array gets no slot either;
                        // for a type without family, declareMappings writes an #error in its
                        // place.
                        if (spn.implementation != 0 || array < 0)
                            continue;
                        const ArrayText &text = arrayTexts[array];
                        const bool signedArray = text.conversion == ArrayText::Signed8
                                                 || text.conversion == ArrayText::Signed16
                                                 || text.conversion == ArrayText::Signed32;
                        QString value;
                        // The V4 dialect, the address claim and signed arrays start from the
                        // configured default. Other signals start with all bits set, which J1939
                        // receivers read as "not available": an 8-bit signal gets 255, a 16-bit
                        // one 65535.
                        if (isV4() || pgn == AddressClaimPgn || signedArray) {
                            value = convertedDefault(text.conversion, spn.datatype, spn.defaultvalue);
                        } else {
                            // Every bit of the type's width set.
                            const quint32 bits = COHelper::getDataLengthBits(spn.datatype);
                            // A shift by 64 is undefined in C++, so full-width values are formed
                            // by inverting zero. For 8 bits the other branch computes 256 - 1 =
                            // 255.
                            const quint64 ones = text.conversion == ArrayText::Unsigned64 || bits >= 64
                                                     ? ~quint64(0)
                                                     : (quint64(1) << bits) - 1;
                            value = valueText(text.conversion, ones, 0);
                        }
                        append(array, value, SlotKey{line, direction, SignalKind::Spn, pgn, number});
                    }
                }
            }
            if (raw) {
                // Raw CAN signals take their configured default in both dialects; the all-bits-set
                // start value applies to SPNs only. No safety flag is passed for identifiers.
                for (quint32 id : database->getCANIDs(line, direction)) {
                    for (quint32 number : database->getDataElements(line, id, direction)) {
                        ObjectDataBase::DataElement element;
                        database->getDataElementData(line, id, direction, number, element);
                        const int array = arrayIndex(element.datatype);
                        if (element.implementation != 0 || array < 0)
                            continue;
                        append(array, convertedDefault(arrayTexts[array].conversion, element.datatype, element.defaultvalue),
                               SlotKey{line, direction, SignalKind::DataElement, id, number});
                    }
                }
            }
        }
    }
    database->clearAllCachedSpnData();

    // Only the value 1 turns initialisers on. Otherwise the arrays are written without values, and
    // C sets static objects to zero at start, so the defaults collected above do not reach the
    // output.
    const bool initialise =
        CText::decimal(database->getGeneralSettingsValue(QStringLiteral("init_static_variables"))) == 1;
    QString t = QStringLiteral("\n/* definition of managed variables */\n");
    for (int i = 0; i < ArrayCount; ++i) {
        const QVector<Element> &elements = arrays[i];
        // ISO C has no array of length 0, so a family without signals gets no definition.
        if (elements.isEmpty())
            continue;
        const ArrayText &text = arrayTexts[i];
        // Closes the bracket that head leaves open, giving for instance mv_u8[3] for three
        // elements.
        t += QLatin1String(text.head) + QString::number(elements.size()) + QLatin1Char(']');
        if (!initialise) {
            t += QLatin1String(";\n");
            continue;
        }
        t += QLatin1String("= {\n");
        for (int e = 0; e < elements.size(); ++e) {
            // The elements are written in list order, which is what makes the positions in mSlots
            // valid C indexes. The key comment stands before the comma, so the last element can
            // end with the closing brace instead.
            t += QLatin1String(text.before) + elements.at(e).value + QLatin1String(text.after)
                 + indexStrFromKey(elements.at(e).commentKey);
            t += e + 1 < elements.size() ? QLatin1String(",\n") : QLatin1String("};\n");
        }
    }
    write(t);
    return true;
}

QString PGNGenerator::signalAddress(SignalKind kind, quint8 line, quint32 group, quint32 number,
                                    quint8 direction, quint16 dataType) const
{
    const char *family = signalFamily(dataType);
    // The empty text tells declareMappings to write an #error and a 0 address.
    if (!family)
        return QString();
    // The braces follow the member order of SlotKey, which differs from the parameter order of
    // this method. A key that is not in the map yields position 0, so defineManagedVariables must
    // have stored the signal first.
    const quint16 position = mSlots.value(SlotKey{line, direction, kind, group, number}, 0);
    return QStringLiteral("&mv_%1[%2]").arg(QLatin1String(family)).arg(position);
}

QString PGNGenerator::getSPNAddres(quint8 line, quint32 pgn, quint32 spn, quint8 direction,
                                   CAN::CANopenDataType dataType)
{
    quint16 type = dataType;
    // A caller that does not know the type passes 0. declareMappings passes the type it has just
    // read and so normally avoids the second query.
    if (type == 0)
        type = database->getSPNDataType(line, pgn, spn, direction);
    return signalAddress(SignalKind::Spn, line, pgn, spn, direction, type);
}

// ---------------------------------------------------------------------------
// Mapping tables
// ---------------------------------------------------------------------------

namespace {

// The rows of a mapping table. ISO C has no array without elements: a
// message without signals gets one row of zeros, which the stack never
// reads, as the message's mapping count is 0.
QString mappingRows(const QStringList &rows)
{
    // The row also gives the "[0]" address in pgnRow an element to point to.
    if (rows.isEmpty())
        return QStringLiteral("\t{ 0 }\t/* no signal */\n");
    return rows.join(QLatin1String(",\n")) + QLatin1Char('\n');
}

} // namespace

bool PGNGenerator::declareMappings(bool multi)
{
    // With dynamic support the J1939 mapping tables lose their const word, so they can be changed
    // at run time, and each signal row gets one more member set to 0. The raw CAN tables further
    // down keep the const word and their three members.
    const bool dynamic = CText::decimal(database->getJ1939SettingsValue(QStringLiteral("dynsupport"))) >= 1;
    const QString constWord = QLatin1Char(' ') + stackName(StackName::Const) + QLatin1Char(' ');
    const QString j1939Storage = dynamic ? QString() : constWord;
    const QString extraMember = dynamic ? QStringLiteral(", 0u") : QString();

    QString t = QStringLiteral("\n/*  PGN Mapping Definitions */\n");
    for (quint8 line : visitedLines()) {
        // The prefix keeps table names of several lines apart, for example l1_tx_mapping_60928.
        // pgnRow and defineIdentify refer to the tables by the same name, so the parts must change
        // together.
        const QString prefix = multi ? QStringLiteral("l%1_").arg(line) : QString();
        const int type = lineType(line);
        if (type == 2 || type == 5) {
            database->cacheAllSpnDataForLine(line);
            for (quint8 direction : {Receive, Transmit}) {
                const QLatin1String name(direction == Transmit ? "tx_mapping_" : "rx_mapping_");
                // PGN 60928 is included here: the record from defineIdentify points to its
                // transmit mapping table.
                for (quint32 pgn : database->getPGNs(line, direction, mSafetySupport)) {
                    const QList<quint32> spns = database->getSPNs(line, pgn, direction);
                    ObjectDataBase::PGN record;
                    database->getPGNData(line, pgn, direction, record);
                    t += QStringLiteral("/* PGN %1/%2 %3 */\n")
                             .arg(pgn)
                             .arg(hexText(pgn), CText::commentSafe(record.name));
                    t += QLatin1String("static ") + j1939Storage + QLatin1String("J1939_MAPPING_T ") + prefix + name
                         + QString::number(pgn) + QLatin1String("[] = {\n");
                    QStringList rows;
                    for (quint32 number : spns) {
                        ObjectDataBase::SPN spn;
                        database->getSPNData(line, pgn, direction, number, spn);
                        QString error;
                        QString address = spn.varname;
                        // The blank name is tested first because the row still has to be valid
                        // after the #error. A managed signal ignores varname and takes its address
                        // from mSlots.
                        if (spn.implementation != 0 && address.trimmed().isEmpty()) {
                            error = noVariableError("PGN", line, pgn, number);
                            address = QStringLiteral("0");
                        } else if (spn.implementation == 0) {
                            address = getSPNAddres(line, pgn, number, direction, CAN::CANopenDataType(spn.datatype));
                            if (address.isEmpty()) {
                                error = noArrayError("PGN", line, pgn, number);
                                address = QStringLiteral("0");
                            }
                        }
                        quint32 size = 0;
                        QString kind;
                        // Strings and octet data have no fixed width, so the size is the signal's
                        // own bit size. Their address is written as it stands, without an added
                        // "&", since the name of a C array already acts as an address.
                        switch (spn.datatype) {
                        case CAN::VIS_STRING_ASTERIKS:
                            size = spn.bitsize;
                            kind = QStringLiteral("CORE_DTYPE_STRING_ASTERIKS");
                            break;
                        case CAN::VIS_STRING_NULL:
                            size = spn.bitsize;
                            kind = QStringLiteral("CORE_DTYPE_STRING_NULL");
                            break;
                        case CAN::OCTET_STRING:
                        case CAN::DOMAIN:
                            size = spn.bitsize;
                            kind = QStringLiteral("CORE_DTYPE_NON_NUMERIC");
                            break;
                        default:
                            // Numeric signals take their size from the type, apart from narrowed
                            // signed ones.
                            size = numericSize(spn.datatype, spn.bitsize);
                            kind = kindName(spn.datatype);
                            // After an error the address is the plain 0, which must not become
                            // "&0".
                            if (error.isEmpty())
                                address = variableAddress(address);
                        }
                        // The signal name is added behind the finished text, so a percent sign in
                        // it cannot be taken for a place marker. A 16-bit unsigned managed signal
                        // may read { &mv_u16[0], 16u, 190u, CORE_DTYPE_U16 }.
                        rows << error
                                    + QStringLiteral("\t{ %1, %2u, %3u, %4%5 }").arg(address).arg(size).arg(number).arg(kind, extraMember)
                                    + rowComment(spn.name);
                    }
                    t += mappingRows(rows);
                    t += QLatin1String("};\n\n");
                }
            }
        } else if (type == 4) {
            database->cacheAllSpnDataForLine(line);
            for (quint8 direction : {Receive, Transmit}) {
                const QLatin1String name(direction == Transmit ? "tx_mapping_" : "rx_mapping_");
                for (quint32 id : database->getCANIDs(line, direction)) {
                    const QList<quint32> numbers = database->getDataElements(line, id, direction);
                    ObjectDataBase::CANID record;
                    database->getCANIDData(line, id, direction, record);
                    t += QStringLiteral("/* canid %1/%2 %3 */\n").arg(id).arg(hexText(id), CText::commentSafe(record.name));
                    // Raw CAN tables use their own row type and stay const even with dynamic
                    // support.
                    t += QLatin1String("static ") + constWord + QLatin1String("CORE_MAPPING_T ") + prefix + name
                         + QString::number(id) + QLatin1String("[] = {\n");
                    QStringList rows;
                    for (quint32 number : numbers) {
                        ObjectDataBase::DataElement element;
                        database->getDataElementData(line, id, direction, number, element);
                        QString error;
                        QString address = element.varname;
                        if (element.implementation != 0 && address.trimmed().isEmpty()) {
                            error = noVariableError("CAN-ID", line, id, number);
                            address = QStringLiteral("0");
                        } else if (element.implementation == 0) {
                            address = signalAddress(SignalKind::DataElement, line, id, number, direction,
                                                    element.datatype);
                            if (address.isEmpty()) {
                                error = noArrayError("CAN-ID", line, id, number);
                                address = QStringLiteral("0");
                            }
                        }
                        // As for SPNs, the 0 written after an error is left alone.
                        if (error.isEmpty())
                            address = variableAddress(address);
                        // Unlike a J1939 row, this one holds no signal number: address, size and
                        // kind are its three members.
                        rows << error
                                    + QStringLiteral("\t{ %1, %2u, %3 }")
                                          .arg(address)
                                          .arg(numericSize(element.datatype, element.bitsize))
                                          .arg(kindName(element.datatype))
                                    + rowComment(element.name);
                    }
                    t += mappingRows(rows);
                    t += QLatin1String("};\n");
                }
            }
        }
    }
    database->clearAllCachedSpnData();
    write(t);
    return true;
}

// ---------------------------------------------------------------------------
// Transmit and receive PGN tables
// ---------------------------------------------------------------------------

QString PGNGenerator::getFDTrailerData(ObjectDataBase::PGN pgn) const
{
    // The position in each list is the number stored in the PGN record, so entries must not be
    // reordered.
    static const char *const formats[] = {"J1939_ATF_SAE_NONE",          "J1939_ATF_MANU_CYBERSEC_32",
                                          "J1939_ATF_MANU_CYBERSEC_64",  "J1939_ATF_MANU_FUNC_SAFETY_32",
                                          "J1939_ATF_MANU_FUNC_SAFETY_64", "J1939_ATF_MANU_FUNC_CYB_SAFE_32"};
    static const char *const assurances[] = {"J1939_ADT_NONE", "J1939_ADT_MANU_CYBERSEC",
                                             "J1939_ADT_MANU_FUNC_SAFETY", "J1939_ADT_MANU_FUNC_CYB_SAFE"};
    QString t = QStringLiteral("\t");
    // A number beyond the list, 6 or more here and 4 or more for the assurance type, writes
    // INVALID_VALUE instead of reading past the array.
    t += QLatin1String(pgn.FD_TrailerFormat < 6 ? formats[pgn.FD_TrailerFormat] : "INVALID_VALUE");
    t += QLatin1String(",\n\t");
    t += QLatin1String(pgn.FD_AssuranceType < 4 ? assurances[pgn.FD_AssuranceType] : "INVALID_VALUE");
    t += QStringLiteral(",\n\t%1u\n").arg(pgn.FD_AssuranceDataSize);
    return t;
}

QString PGNGenerator::pgnRow(quint8 line, quint32 pgn, quint8 direction, const QString &mappingPrefix,
                             bool canFd) const
{
    ObjectDataBase::PGN record;
    database->getPGNData(line, pgn, direction, record);
    QString t = QStringLiteral("    {\n");
    t += QStringLiteral("\t%1u, /* PGN number */ \n").arg(pgn);
    // Points to the first mapping row, so the mapping table must stand earlier in the generated
    // file. With the prefix "l1_" and PGN 65262 a transmit row reads &l1_tx_mapping_65262[0].
    t += QStringLiteral("\t&%1%2%3[0], \n")
             .arg(mappingPrefix, QLatin1String(direction == Transmit ? "tx_mapping_" : "rx_mapping_"))
             .arg(pgn);
    t += QStringLiteral("\t%1u, /* cycletime in ms */ \n").arg(record.cycletime_ms);
    t += QStringLiteral("\t%1u, /* inhibit time in ms */ \n").arg(record.inhibittime_ms);
    t += QStringLiteral("\t%1u, /* priority */ \n").arg(uint(record.priority));
    // The comma depends on CAN FD because the mapping count is otherwise the last member. It has
    // to go together with the trailer lines below.
    t += QStringLiteral("\t%1u%2 /* number of mappings */\n")
             .arg(record.mappingcount)
             .arg(canFd ? QStringLiteral(",") : QString());
    if (canFd)
        t += getFDTrailerData(record);
    t += QLatin1String("    }");
    return t;
}

namespace {

// What the transmit and the receive table writer differ in.
struct PgnTableText
{
    // Key by which writePgnTables and its two public callers pair a direction with its texts.
    quint8 direction;
    // Array size used with a single line; with several lines the writer puts in the actual number.
    const char *count;
    const char *comment;
    const char *table;
    const char *opening;
};

const PgnTableText transmitTables = {Transmit, "[J1939_TRANSMIT_PGN_CNT]", "/*  TX PGN definitions */\n",
                                     "jPgnTransmitConfig", " = {\n"};
const PgnTableText receiveTables = {Receive, "[J1939_RECEIVE_PGN_CNT]", "/*  RX PGN definitions */\n",
                                    "jPgnReceiveConfig", "= {\n"};

} // namespace

bool PGNGenerator::defineTransmitPGNs(bool multi)
{
    return writePgnTables(transmitTables.direction, multi);
}

bool PGNGenerator::defineReceivePGNs(bool multi)
{
    return writePgnTables(receiveTables.direction, multi);
}

bool PGNGenerator::writePgnTables(quint8 direction, bool multi)
{
    // The choice has two outcomes, so a direction other than Transmit selects the receive texts.
    const PgnTableText &text = direction == Transmit ? transmitTables : receiveTables;
    const bool canFd = CText::decimal(database->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) >= 1;
    QString t = QStringLiteral("\n");
    for (quint8 line : visitedLines()) {
        if (!isJ1939Line(line))
            continue;
        const QList<quint32> pgns = tablePGNs(line, direction);
        // No table is written for an empty list. defineJ1939Config makes the same test and then
        // writes 0 instead of an address, so it does not name a table that was never defined.
        if (pgns.isEmpty())
            continue;
        const QString prefix = multi ? QStringLiteral("l%1_").arg(line) : QString();
        const QString suffix = multi ? QStringLiteral("_l%1").arg(line) : QString();
        // One count macro cannot describe several lines of different length, so the multi-line
        // form writes the size of this line's list.
        const QString count = multi ? QStringLiteral("[%1]").arg(pgns.size()) : QLatin1String(text.count);
        t += QLatin1String(text.comment);
        t += QLatin1String("static ") + stackName(StackName::Const) + QLatin1String(" J1939_PGN_CONFIG_T\t")
             + QLatin1String(text.table) + suffix + count + QLatin1String(text.opening);
        QStringList rows;
        for (quint32 pgn : pgns)
            rows << pgnRow(line, pgn, direction, prefix, canFd);
        t += rows.join(QLatin1String(",\n")) + QLatin1String("\n};\n");
    }
    write(t);
    return true;
}

// ---------------------------------------------------------------------------
// Address-claim records and J1939 configuration
// ---------------------------------------------------------------------------

bool PGNGenerator::defineIdentify(bool multi)
{
    QString t = QStringLiteral("\n");
    if (isJ1939Line(0))
        t += QLatin1String("/*  J1939 device Identifiy information (NAME PGN) */\n");
    const bool canFd = CText::decimal(database->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) > 0;
    for (quint8 line : visitedLines()) {
        if (!isJ1939Line(line))
            continue;
        const QString prefix = multi ? QStringLiteral("l%1_").arg(line) : QString();
        const QString suffix = multi ? QStringLiteral("_l%1").arg(line) : QString();
        // defineJ1939Config takes the address of this record, so it has to be written first. The
        // record in turn needs the mapping table of PGN 60928 from declareMappings.
        t += QLatin1String("static ") + stackName(StackName::Const) + QLatin1String(" J1939_PGN_CONFIG_T\t")
             + QLatin1String(GeneratedNames::AddressClaimConfig) + suffix + QLatin1String(" = {\n");
        t += QLatin1String("\t60928u, /* PGN number */\n");
        t += QLatin1String("\t&") + prefix + QLatin1String("tx_mapping_60928[0],\n");
        t += QLatin1String("\t0u, /* cycletime in ms */\n");
        t += QLatin1String("\t250u, /* inhibitime in us */\n");
        t += QLatin1String("\t6u, /* priority */\n");
        // The count is fixed at ten, matching the ten NAME SPNs that declareIdentify adds. The
        // comma follows the same rule as in pgnRow.
        t += QLatin1String("\t10u") + (canFd ? QLatin1String(",") : QLatin1String(""))
             + QLatin1String(" /* number of mappings */\n");
        // The address claim carries no trailer, so both types are NONE and the size is 0, whatever
        // its PGN record holds.
        if (canFd)
            t += QLatin1String("\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n");
        t += QLatin1String("};\n");
    }
    write(t);
    return true;
}

QString PGNGenerator::startAddress(quint8 line, bool multi) const
{
    const QString key = QStringLiteral("startaddress");
    const QString element = database->getJ1939SettingsValueLine(key, line).trimmed();
    // A missing or blank setting falls back to 254, so the configuration record never has an empty
    // member.
    if (element.isEmpty())
        return QStringLiteral("254");
    // One address for several lines is written as stored.
    if (multi && !database->getJ1939SettingsValue(key).contains(QLatin1Char(',')))
        return element;
    // Adds the unsigned suffix once: "128" becomes "128u", and "128u" stays as it is.
    return element.endsWith(QLatin1Char('u')) ? element : element + QLatin1Char('u');
}

bool PGNGenerator::defineJ1939Config(bool multi)
{
    QString t = QStringLiteral("\n/*  J1939 PGN configuration */\n");
    bool written = false;
    for (quint8 line : visitedLines()) {
        if (!isJ1939Line(line))
            continue;
        const QString suffix = multi ? QStringLiteral("_l%1").arg(line) : QString();
        // Both lists are read the same way as for the PGN tables, so addresses and counts fit what
        // writePgnTables has written.
        const QList<quint32> transmit = tablePGNs(line, Transmit);
        const QList<quint32> receive = tablePGNs(line, Receive);
        // Written without static, unlike the tables it points to, so other C sources can refer to
        // it by name.
        t += QLatin1String("J1939_CONFIG_T  j1939Config") + suffix + QLatin1String(" = {\n");
        t += transmit.isEmpty() ? QStringLiteral("\t0, \n") : QStringLiteral("\t&jPgnTransmitConfig%1[0],\n").arg(suffix);
        // With a single line the count macro is written even if the list is empty; the table
        // address above is then 0.
        t += QStringLiteral("\t%1, \n").arg(multi ? QString::number(transmit.size()) : QStringLiteral("J1939_TRANSMIT_PGN_CNT"));
        t += receive.isEmpty() ? QStringLiteral("\t0, \n") : QStringLiteral("\t&jPgnReceiveConfig%1[0], \n").arg(suffix);
        t += QStringLiteral("\t%1, \n").arg(multi ? QString::number(receive.size()) : QStringLiteral("J1939_RECEIVE_PGN_CNT"));
        t += QLatin1String("\t&") + QLatin1String(GeneratedNames::AddressClaimConfig) + suffix + QLatin1String(",\n");
        t += QLatin1Char('\t') + startAddress(line, multi) + QLatin1String(" \n");
        t += QLatin1String("};\n");
        written = true;
    }
    write(t);
    // False means that only the section heading was written, as no visited line is a J1939 line.
    return written;
}
