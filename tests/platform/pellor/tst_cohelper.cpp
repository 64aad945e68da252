/*
 * Pins down how COHelper turns CANopen codes, names, limits, node-id formulas and integer texts
 * into one another. Most checks work in pairs: a slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name once for each row, which it reads through QFETCH. The other slots
 * walk a whole code range or the type map and check a property, such as distinct texts or a number
 * that survives being written and read back. The slots share no state, so they depend on no order
 * among themselves. The tables also fix what happens to unknown or empty input, so a changed
 * fallback shows up here.
 */
#include "cohelper.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cfloat>

// Qt Test finds the checks through the meta-object and runs the private slots in the order they
// are declared. The _data slots are not run as checks of their own. A pair has to be renamed
// together: a check whose _data slot no longer matches runs without rows, and its QFETCH calls
// find nothing.
class tst_COHelper : public QObject
{
    Q_OBJECT

private slots:
    void dataTypes_data();
    void dataTypes();
    void dataTypeMapHoldsExactlyTheNamedCodes();
    void unnamedCodes_data();
    void unnamedCodes();
    void mapDataTypeString_data();
    void mapDataTypeString();
    void defaultLimits_data();
    void defaultLimits();
    void realLimitsAreTheLargestFiniteValues();
    void objectCodes_data();
    void objectCodes();
    void objectCodeTextsRoundTrip();
    void accessTypes_data();
    void accessTypes();
    void displayTextsAreDistinct();
    void categories_data();
    void categories();
    void energyBusKinds_data();
    void energyBusKinds();
    void settingsKeyText();
    void nodeIdFormulas_data();
    void nodeIdFormulas();
    void readInteger_data();
    void readInteger();
    void integerValuesCompareAcrossTheSign();
    void integerTextReadsBack();
};

// Every code of CAN::CANopenDataType with its long name, short name and width.
void tst_COHelper::dataTypes_data()
{
    // Qt Test does not convert between number types here, so what is streamed into a row has to
    // have the exact type of its column. That is why the tables of plain literals wrap their codes
    // in quint16(...).
    QTest::addColumn<quint16>("code");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<quint32>("bits");

    // A width of 0 bits marks a type without a fixed length, such as the strings and DOMAIN.
    struct Row { quint16 code; const char* longName; const char* shortName; quint32 bits; };
    // Neither the short name nor the width can be worked out from the code. The text u48 belongs
    // to codes 12, 13 and 25, and vs to 9, 120 and 121. Code 117 has 19 bits while 118 has 18. The
    // codes also have gaps, for example 14, 23 and 113 to 116.
    const Row rows[] = {
        {1, "BOOLEAN", "b", 1},
        {2, "INTEGER8", "i8", 8},
        {3, "INTEGER16", "i16", 16},
        {4, "INTEGER32", "i32", 32},
        {5, "UNSIGNED8", "u8", 8},
        {6, "UNSIGNED16", "u16", 16},
        {7, "UNSIGNED32", "u32", 32},
        {8, "REAL32", "r32", 32},
        {9, "VISIBLE_STRING", "vs", 0},
        {10, "OCTET_STRING", "os", 0},
        {11, "UNICODE_STRING", "us", 0},
        {12, "TIME_OF_DAY", "u48", 48},
        {13, "TIME_DIFFERENCE", "u48", 48},
        {15, "DOMAIN", "d", 0},
        {16, "INTEGER24", "i24", 24},
        {17, "REAL64", "r64", 64},
        {18, "INTEGER40", "i40", 40},
        {19, "INTEGER48", "i48", 48},
        {20, "INTEGER56", "i56", 56},
        {21, "INTEGER64", "i64", 64},
        {22, "UNSIGNED24", "u24", 24},
        {24, "UNSIGNED40", "u40", 40},
        {25, "UNSIGNED48", "u48", 48},
        {26, "UNSIGNED56", "u56", 56},
        {27, "UNSIGNED64", "u64", 64},
        {100, "UNSIGNED2", "u2", 2},
        {101, "UNSIGNED3", "u3", 3},
        {102, "UNSIGNED4", "u4", 4},
        {103, "UNSIGNED5", "u5", 5},
        {104, "UNSIGNED6", "u6", 6},
        {105, "UNSIGNED7", "u7", 7},
        {106, "UNSIGNED9", "u9", 9},
        {107, "UNSIGNED10", "u10", 10},
        {108, "UNSIGNED11", "u11", 11},
        {109, "UNSIGNED12", "u12", 12},
        {110, "UNSIGNED13", "u13", 13},
        {111, "UNSIGNED14", "u14", 14},
        {112, "UNSIGNED15", "u15", 15},
        {117, "UNSIGNED19", "u19", 19},
        {118, "UNSIGNED18", "u18", 18},
        {119, "UNSIGNED21", "u21", 21},
        {120, "VIS_STRING_NULL", "vs", 0},
        {121, "VIS_STRING_ASTERIKS", "vs", 0},
        {124, "UTF8_STRING", "utf8", 0},
        {129, "UNSIGNED29", "u29", 29},
    };
    // The long name doubles as the row label, so a failure names the data type. It works as a
    // label because the long names are unique, which the short names are not.
    for (const Row& r : rows)
        QTest::newRow(r.longName) << r.code << QString::fromLatin1(r.longName)
                                  << QString::fromLatin1(r.shortName) << r.bits;
}

void tst_COHelper::dataTypes()
{
    QFETCH(quint16, code);
    QFETCH(QString, longName);
    QFETCH(QString, shortName);
    QFETCH(quint32, bits);

    QCOMPARE(COHelper::index2DataTypeString(code), longName);
    QCOMPARE(COHelper::index2DataTypeShortString(code), shortName);
    QCOMPARE(COHelper::getDataLengthBits(static_cast<CAN::CANopenDataType>(code)), bits);
    // A missing key makes value() return an empty string, so this comparison also proves that the
    // map has an entry for the code.
    QCOMPARE(COHelper::stringDataTypeIndexMap.value(code), longName);

    // Writers put the name into files and C text; importers read it back,
    // often lower-cased.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(longName).hasMatch());
    // The long name has to lead back to its own code even where the short name is shared:
    // TIME_OF_DAY gives 12, although its short text u48 reads as 25.
    QCOMPARE(COHelper::mapDataTypeString(longName), code);
    QCOMPARE(COHelper::mapDataTypeString(longName.toLower()), code);
}

// Derives the expected keys from index2DataTypeString instead of a second list: each code up to
// 255 whose name does not start with the fallback prefix DATATYPE_ has to be in the map. A key
// above 255 would fail too, because the expected set cannot contain it.
void tst_COHelper::dataTypeMapHoldsExactlyTheNamedCodes()
{
    QSet<quint16> expected;
    for (int row = 0; row < 256; ++row) {
        const QString name = COHelper::index2DataTypeString(quint16(row));
        // Code 0 is left out by hand, since its name NO_DATATYPE lacks the fallback prefix and
        // would otherwise count as a named type.
        if (row != 0 && !name.startsWith(QLatin1String("DATATYPE_")))
            expected.insert(quint16(row));
    }
    const QList<quint16> keys = COHelper::stringDataTypeIndexMap.keys();
    // Comparing sets catches a missing key as well as a surplus one and does not depend on their
    // order.
    QCOMPARE(QSet<quint16>(keys.begin(), keys.end()), expected);
    // The same number as the rows of dataTypes_data. A new data type therefore needs a row there
    // and a higher count here, even if the map and the name function already agree.
    QCOMPARE(keys.size(), 45);
    QVERIFY(!COHelper::stringDataTypeIndexMap.contains(0));
}

// Codes without a name of their own still get a C identifier that maps back.
void tst_COHelper::unnamedCodes_data()
{
    // The fallback name is DATATYPE_ followed by the code as four lower-case hexadecimal digits:
    // 113 is 0x71 and becomes DATATYPE_0071. The last row takes the largest 16-bit code, which
    // must still fit the four digits.
    QTest::addColumn<quint16>("code");
    QTest::addColumn<QString>("longName");

    QTest::newRow("no data type") << quint16(0) << QStringLiteral("NO_DATATYPE");
    QTest::newRow("reserved 0x0e") << quint16(0x0E) << QStringLiteral("DATATYPE_000e");
    QTest::newRow("113") << quint16(113) << QStringLiteral("DATATYPE_0071");
    QTest::newRow("0xffff") << quint16(0xFFFF) << QStringLiteral("DATATYPE_ffff");
}

void tst_COHelper::unnamedCodes()
{
    QFETCH(quint16, code);
    QFETCH(QString, longName);

    QCOMPARE(COHelper::index2DataTypeString(code), longName);
    // The generated name maps back to a code that has no type: datatype_000e gives 14. The bare
    // number 0x000E, in contrast, is expected to give 0 in mapDataTypeString_data.
    QCOMPARE(COHelper::mapDataTypeString(longName.toLower()), code);
    QCOMPARE(COHelper::index2DataTypeShortString(code), QString());
    // The literal is unsigned because QCOMPARE wants both sides to have the same type.
    QCOMPARE(COHelper::getDataLengthBits(code), 0u);
}

void tst_COHelper::mapDataTypeString_data()
{
    // The accepted spellings are a long name, a short name or a number, in either case and with
    // blanks around. What fits none of them gives 0, the code of NO_DATATYPE, so callers have to
    // treat 0 as not found.
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint16>("code");

    QTest::newRow("blanks around") << QStringLiteral("  Unsigned16 ") << quint16(6);
    QTest::newRow("eds number") << QStringLiteral("0x0007") << quint16(7);
    // 0x0064 is 100, the code of UNSIGNED2, so numbers from the upper block of codes are accepted
    // as well.
    QTest::newRow("eds number bit field") << QStringLiteral("0x0064") << quint16(100);
    QTest::newRow("short name") << QStringLiteral("I16") << quint16(3);
    // A short name shared by several types has to settle on one of them. For u48 that is
    // UNSIGNED48 with 25, not the two time types 12 and 13; for vs it is VISIBLE_STRING with 9,
    // not 120 or 121.
    QTest::newRow("shared short u48") << QStringLiteral("u48") << quint16(25);
    QTest::newRow("shared short vs") << QStringLiteral("vs") << quint16(9);
    QTest::newRow("number of no type") << QStringLiteral("0x000E") << quint16(0);
    // A leading zero makes the number octal, and 8 is no octal digit. Read as decimal, the text
    // would wrongly name code 8, REAL32.
    QTest::newRow("invalid octal") << QStringLiteral("08") << quint16(0);
    // The whole text has to match. U8S begins with the short name u8, and UNSIGNED8X below begins
    // with a long name, yet neither is a type.
    QTest::newRow("unknown name") << QStringLiteral("U8S") << quint16(0);
    QTest::newRow("empty") << QString() << quint16(0);
    QTest::newRow("name with suffix") << QStringLiteral("UNSIGNED8X") << quint16(0);
}

void tst_COHelper::mapDataTypeString()
{
    QFETCH(QString, text);
    QFETCH(quint16, code);
    QCOMPARE(COHelper::mapDataTypeString(text), code);
}

void tst_COHelper::defaultLimits_data()
{
    // The limits are texts, because no single integer type holds both the least INTEGER64 and the
    // largest UNSIGNED64. A signed type of n bits runs from -2^(n-1) to 2^(n-1)-1, an unsigned one
    // from 0 to 2^n-1. INTEGER24 thus ends at 8388607 and UNSIGNED21 at 2097151.
    QTest::addColumn<quint16>("code");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("hasRange");

    QTest::newRow("BOOLEAN") << quint16(1) << "0" << "1" << true;
    QTest::newRow("INTEGER8") << quint16(2) << "-128" << "127" << true;
    QTest::newRow("INTEGER24") << quint16(16) << "-8388608" << "8388607" << true;
    QTest::newRow("INTEGER32") << quint16(4) << "-2147483648" << "2147483647" << true;
    QTest::newRow("INTEGER64") << quint16(21) << "-9223372036854775808" << "9223372036854775807" << true;
    QTest::newRow("UNSIGNED8") << quint16(5) << "0" << "255" << true;
    QTest::newRow("UNSIGNED32") << quint16(7) << "0" << "4294967295" << true;
    QTest::newRow("UNSIGNED48") << quint16(25) << "0" << "281474976710655" << true;
    // The time types have 48 bits and get the range of UNSIGNED48.
    QTest::newRow("TIME_OF_DAY") << quint16(12) << "0" << "281474976710655" << true;
    QTest::newRow("UNSIGNED64") << quint16(27) << "0" << "18446744073709551615" << true;
    QTest::newRow("UNSIGNED2") << quint16(100) << "0" << "3" << true;
    QTest::newRow("UNSIGNED21") << quint16(119) << "0" << "2097151" << true;
    QTest::newRow("UNSIGNED29") << quint16(129) << "0" << "536870911" << true;
    QTest::newRow("REAL32") << quint16(8) << "-3.4028234e+38" << "3.4028234e+38" << true;
    // Types without a range return false, but both texts are still set to 0. A caller that needs
    // to tell them from a real range has to look at the return value.
    QTest::newRow("VISIBLE_STRING") << quint16(9) << "0" << "0" << false;
    QTest::newRow("DOMAIN") << quint16(15) << "0" << "0" << false;
    QTest::newRow("VIS_STRING_NULL") << quint16(120) << "0" << "0" << false;
    QTest::newRow("unknown") << quint16(113) << "0" << "0" << false;
}

void tst_COHelper::defaultLimits()
{
    QFETCH(quint16, code);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, hasRange);

    // Both outputs start with a text that no row expects. A call that returned false without
    // writing them would fail the comparisons below.
    QString gotLow = QStringLiteral("stale");
    QString gotHigh = QStringLiteral("stale");
    QCOMPARE(COHelper::getDefaultLimits(static_cast<CAN::CANopenDataType>(code), gotLow, gotHigh),
             hasRange);
    QCOMPARE(gotLow, low);
    QCOMPARE(gotHigh, high);
}

void tst_COHelper::realLimitsAreTheLargestFiniteValues()
{
    QString low, high;
    QVERIFY(COHelper::getDefaultLimits(CAN::REAL32, low, high));
    bool ok = false;
    QCOMPARE(high.toFloat(&ok), FLT_MAX);
    // Each conversion overwrites ok, so it is checked before the next one runs.
    QVERIFY(ok);
    QCOMPARE(low.toFloat(&ok), -FLT_MAX);
    QVERIFY(ok);

    QVERIFY(COHelper::getDefaultLimits(CAN::REAL64, low, high));
    QCOMPARE(high.toDouble(&ok), DBL_MAX);
    QVERIFY(ok);
    QCOMPARE(low.toDouble(&ok), -DBL_MAX);
    QVERIFY(ok);
}

void tst_COHelper::objectCodes_data()
{
    // The codes are 7 for VAR, 8 for ARRAY and 9 for RECORD, found by name in any case or by
    // number. Unknown and empty texts give VAR, so the result alone does not tell a caller whether
    // the text was understood.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("VAR") << "VAR" << 7;
    QTest::newRow("Variable") << "Variable" << 7;
    QTest::newRow("VARIABLE") << "VARIABLE" << 7;
    QTest::newRow("ARRAY") << "ARRAY" << 8;
    QTest::newRow("Array") << "Array" << 8;
    QTest::newRow("RECORD") << "RECORD" << 9;
    QTest::newRow("Record") << "Record" << 9;
    QTest::newRow("blanks") << " array " << 8;
    QTest::newRow("eds number") << "0x9" << 9;
    QTest::newRow("eds number padded") << "0x0008" << 8;
    QTest::newRow("unknown gives VAR") << "DOMAIN" << 7;
    QTest::newRow("empty gives VAR") << "" << 7;
}

void tst_COHelper::objectCodes()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(COHelper::string2objectCode(text)), code);
}

void tst_COHelper::objectCodeTextsRoundTrip()
{
    // The codes are written and read back without a table, so the two functions have to agree on
    // the texts. The line with code 2 below shows the one-way case: a code without a text gives
    // UNKNOWN instead of falling back to VAR.
    for (const CANopen::ObjectCode code : {CANopen::VAR, CANopen::ARRAY, CANopen::RECORD})
        QCOMPARE(COHelper::string2objectCode(COHelper::objectCode2String(code)), code);
    QCOMPARE(COHelper::objectCode2String(CANopen::VAR), QStringLiteral("VAR"));
    QCOMPARE(COHelper::objectCode2String(static_cast<CANopen::ObjectCode>(2)), QStringLiteral("UNKNOWN"));
}

void tst_COHelper::accessTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");

    // Each access type gives two rows, one as it stands and one in upper case with a blank before
    // and a tab after. " RWW\t" has to come back as rww. The upper-case label keeps the two rows
    // apart in the report.
    for (const char* access : {"ro", "rw", "wo", "rww", "rwr", "const"}) {
        const QString a = QString::fromLatin1(access);
        QTest::newRow(access) << a << a;
        QTest::newRow(qPrintable(a.toUpper())) << QStringLiteral(" %1\t").arg(a.toUpper()) << a;
    }
    // Unknown and empty texts fall back to ro, so a text that is not understood does not make an
    // entry writable. EdsParser is stricter: its tests expect the same word readwrite to be
    // refused.
    QTest::newRow("unknown") << "readwrite" << "ro";
    QTest::newRow("empty") << "" << "ro";
}

void tst_COHelper::accessTypes()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(COHelper::normalizeAccessType(text), normalized);
}

// The comparison views and editors show one text per value.
void tst_COHelper::displayTextsAreDistinct()
{
    // The loop goes through all 256 values of a byte, including those without a name of their own.
    // If two values shared a text, the set would end up with fewer than 256 entries.
    QSet<QString> mappingTexts, implementationTexts;
    for (int value = 0; value < 256; ++value) {
        mappingTexts.insert(COHelper::pdoMapping2String(
            PDOMapping(static_cast<PDOMapping::PDOMappingType>(value))));
        implementationTexts.insert(COHelper::implementation2String(quint8(value)));
    }
    QCOMPARE(mappingTexts.size(), 256);
    QCOMPARE(implementationTexts.size(), 256);
    QCOMPARE(COHelper::pdoMapping2String(PDOMapping(PDOMapping::RPDO_ONLY)), QStringLiteral("RPDO"));
    QCOMPARE(COHelper::implementation2String(1), QStringLiteral("Managed Const"));
}

void tst_COHelper::categories_data()
{
    // The results are plain numbers: 0 mandatory, 1 optional, 2 conditional. An unknown word
    // counts as optional, the same result as the word itself.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");

    QTest::newRow("mandatory") << "mandatory" << 0;
    QTest::newRow("Optional") << "Optional" << 1;
    QTest::newRow("CONDITIONAL") << " CONDITIONAL " << 2;
    QTest::newRow("unknown gives optional") << "sometimes" << 1;
}

void tst_COHelper::categories()
{
    QFETCH(QString, text);
    QFETCH(int, category);
    QCOMPARE(COHelper::convertCategory(text), category);
}

void tst_COHelper::energyBusKinds_data()
{
    // Unlike the other lookups here, this one is exact in its case: Battery gives bat, while
    // battery is no kind and gives an empty key.
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<QString>("key");

    QTest::newRow("bat") << "Battery" << "bat";
    QTest::newRow("ebc") << "EnergyBus Controller" << "ebc";
    QTest::newRow("vc") << "Voltage Converter" << "vc";
    QTest::newRow("mcu") << "Motor Controller Unit" << "mcu";
    QTest::newRow("lmd") << "Load Monitoring Device" << "lmd";
    QTest::newRow("hmi") << "Display" << "hmi";
    QTest::newRow("sec") << "Security Device/Extension" << "sec";
    QTest::newRow("manup") << "Manufacturer specific device (passive)" << "manup";
    QTest::newRow("manua") << "Manufacturer specific device (active)" << "manua";
    QTest::newRow("not a kind") << "battery" << "";
}

void tst_COHelper::energyBusKinds()
{
    QFETCH(QString, kindName);
    QFETCH(QString, key);
    QCOMPARE(COHelper::convertEBType(kindName), key);
}

void tst_COHelper::settingsKeyText()
{
    // Underscores become blanks and the first letter a capital. The empty text on the next line
    // matters because it has no first letter to change.
    QCOMPARE(COHelper::convertDbNames(QStringLiteral("canfd_supported")), QStringLiteral("Canfd supported"));
    QCOMPARE(COHelper::convertDbNames(QString()), QString());
}

// The node-id formula in the spellings device files use; anything else is
// no formula.
void tst_COHelper::nodeIdFormulas_data()
{
    // In the refused rows the last two columns are only fillers; the check does not take them as
    // expected results.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("offsetFirst");
    QTest::newRow("plain") << "$NODEID+0x180" << true << "0x180" << false;
    QTest::newRow("blanks around the plus") << "$NODEID + 0x80" << true << "0x80" << false;
    QTest::newRow("mixed case") << "$NodeID + 0x80" << true << "0x80" << false;
    QTest::newRow("lower case, tab") << "$nodeid\t+\t384" << true << "384" << false;
    QTest::newRow("blanks around the whole") << "  $NODEID+0x200 " << true << "0x200" << false;
    // The offset is handed back as text and not evaluated, so the suffix stays. It still has to be
    // one piece: the rows further down refuse a blank inside it and a second number.
    QTest::newRow("offset kept as written") << "$NODEID+0x180UL" << true << "0x180UL" << false;
    QTest::newRow("offset first") << "0x80+$NODEID" << true << "0x80" << true;
    QTest::newRow("offset first, bit 31 set") << "0x40000180+$NODEID" << true << "0x40000180" << true;
    QTest::newRow("offset first, decimal, lower case") << "1280+$nodeid" << true << "1280" << true;
    QTest::newRow("offset first with blanks") << " 0x80 +  $NodeId " << true << "0x80" << true;
    QTest::newRow("no plus") << "$NODEID" << false << "" << false;
    QTest::newRow("nothing after the plus") << "$NODEID+ " << false << "" << false;
    QTest::newRow("nothing before the plus") << " +$NODEID" << false << "" << false;
    QTest::newRow("one letter off") << "$NODEIE+1" << false << "" << false;
    QTest::newRow("another mark") << "#NODEID+1" << false << "" << false;
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("$NODE\u0130D+1") << false << "" << false;
    // The marker has to end where the word ends, on either side of the plus. A search for $NODEID
    // anywhere in the text would accept this row and the next.
    QTest::newRow("longer word") << "$NODEIDS+1" << false << "" << false;
    QTest::newRow("longer word after") << "1+$NODEIDS" << false << "" << false;
    QTest::newRow("minus") << "$NODEID-1" << false << "" << false;
    QTest::newRow("two numbers") << "$NODEID+0x180+1" << false << "" << false;
    QTest::newRow("two numbers, offset first") << "1+0x180+$NODEID" << false << "" << false;
    QTest::newRow("marker twice") << "$NODEID+$NODEID" << false << "" << false;
    QTest::newRow("number with a blank") << "$NODEID+0x 80" << false << "" << false;
    // The marker stands last, as in the offset-first form, but what precedes it is not just a
    // number and a plus.
    QTest::newRow("a product") << "0x100 + 2 * $NODEID" << false << "" << false;
    QTest::newRow("number") << "0x180" << false << "" << false;
    QTest::newRow("empty") << "" << false << "" << false;
}

void tst_COHelper::nodeIdFormulas()
{
    QFETCH(QString, text);
    QFETCH(bool, formula);
    QFETCH(QString, offset);
    QFETCH(bool, offsetFirst);
    // Both outputs start with values that differ from a successful result. This one setup proves
    // that a match writes both, and that a refusal leaves both as they were.
    QString found = QStringLiteral("untouched");
    bool first = !offsetFirst;
    QCOMPARE(COHelper::splitNodeIdFormula(text, &found, &first), formula);
    QCOMPARE(found, formula ? offset : QStringLiteral("untouched"));
    QCOMPARE(first, formula ? offsetFirst : !offsetFirst);

    // Another number in its place, the rest as written.
    const QString replaced = COHelper::replaceNodeIdOffset(text, QStringLiteral("0x7"));
    // A text that is no formula comes back unchanged, and the checks below would have nothing to
    // split.
    if (!formula) {
        QCOMPARE(replaced, text);
        return;
    }
    QVERIFY(COHelper::splitNodeIdFormula(replaced, &found, &first));
    QCOMPARE(found, QStringLiteral("0x7"));
    QCOMPARE(first, offsetFirst);
    // Only the offset may change, so the length differs by exactly the two offsets; 3 is the
    // length of 0x7. "$NODEID + 0x80" has 14 characters and becomes "$NODEID + 0x7" with 14 - 4 +
    // 3 = 13. A version that dropped the blanks around the plus would fail here.
    QCOMPARE(replaced.size(), text.size() - offset.size() + 3);
}

// The one reading of value texts: the number, or why the text is none.
// "value" is the decimal text of the number read.
void tst_COHelper::readInteger_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("value");
    const int ok = COHelper::IntegerValue::Ok;
    const int none = COHelper::IntegerValue::NoNumber;
    const int out = COHelper::IntegerValue::OutOfRange;
    const int noInteger = COHelper::IntegerValue::NoIntegerType;
    // Refused rows leave out the value, and the check compares it only when the status is Ok.
    auto row = [](const char *name, quint16 type, const char *text, int status, const char *value = "") {
        QTest::newRow(name) << int(type) << QString::fromLatin1(text) << status << QString::fromLatin1(value);
    };
    // Notations.
    row("decimal", CAN::UNSIGNED16, "1000", ok, "1000");
    row("hexadecimal", CAN::UNSIGNED16, "0x1F", ok, "31");
    row("capital prefix", CAN::UNSIGNED16, "0XfF", ok, "255");
    row("octal", CAN::UNSIGNED16, "010", ok, "8");
    row("zero", CAN::UNSIGNED8, "0", ok, "0");
    row("octal zero", CAN::UNSIGNED8, "00", ok, "0");
    row("blanks around", CAN::INTEGER8, "  -5\t", ok, "-5");
    row("plus", CAN::INTEGER8, "+5", ok, "5");
    // Minus zero is still 0 and lies in the range of an unsigned type, whereas -1 below is out of
    // range.
    row("minus zero of an unsigned type", CAN::UNSIGNED8, "-0", ok, "0");
    // A plain hexadecimal number of a signed type is its two's complement.
    row("INTEGER16 0xFFFF", CAN::INTEGER16, "0xFFFF", ok, "-1");
    // The top bit of the type's own width decides the sign: 0x8000 is 32768, and with 16 bits this
    // means 32768 - 65536 = -32768. The same rule turns 0xFFFFFF80 of an INTEGER32 into -128.
    row("INTEGER16 0x8000", CAN::INTEGER16, "0x8000", ok, "-32768");
    row("INTEGER16 0x7FFF", CAN::INTEGER16, "0x7FFF", ok, "32767");
    row("INTEGER8 0xFF", CAN::INTEGER8, "0xFF", ok, "-1");
    row("INTEGER32 0x80000000", CAN::INTEGER32, "0x80000000", ok, "-2147483648");
    row("INTEGER32 0xFFFFFF80", CAN::INTEGER32, "0xFFFFFF80", ok, "-128");
    row("INTEGER24 0xFFFFFF", CAN::INTEGER24, "0xFFFFFF", ok, "-1");
    row("INTEGER64 sixteen F", CAN::INTEGER64, "0xFFFFFFFFFFFFFFFF", ok, "-1");
    row("INTEGER64 0x8000000000000000", CAN::INTEGER64, "0x8000000000000000", ok, "-9223372036854775808");
    // The number needs 17 bits. Cut to 16 it would be 0xFFFF and read as -1, so the width has to
    // be checked before the pattern is taken as signed.
    row("INTEGER16 0x1FFFF beyond the width", CAN::INTEGER16, "0x1FFFF", out);
    row("INTEGER16 0x10000 beyond the width", CAN::INTEGER16, "0x10000", out);
    // With a sign it is the number it says.
    row("INTEGER32 -0x80000000", CAN::INTEGER32, "-0x80000000", ok, "-2147483648");
    row("INTEGER32 -0x80000001", CAN::INTEGER32, "-0x80000001", out);
    row("INTEGER16 -0x100", CAN::INTEGER16, "-0x100", ok, "-256");
    row("INTEGER16 +0x10", CAN::INTEGER16, "+0x10", ok, "16");
    // With a sign the digits are a number and not a pattern: +0x8000 is 32768, one above the
    // largest INTEGER16. The same digits without the sign are the valid -32768.
    row("INTEGER16 +0x8000", CAN::INTEGER16, "+0x8000", out);
    row("INTEGER16 -0x8000", CAN::INTEGER16, "-0x8000", ok, "-32768");
    row("INTEGER8 -0x7F", CAN::INTEGER8, "-0x7F", ok, "-127");
    // Ranges, never cut or wrapped.
    row("INTEGER8 200", CAN::INTEGER8, "200", out);
    row("INTEGER8 -128", CAN::INTEGER8, "-128", ok, "-128");
    row("INTEGER8 -129", CAN::INTEGER8, "-129", out);
    row("UNSIGNED8 300", CAN::UNSIGNED8, "300", out);
    row("UNSIGNED8 -1", CAN::UNSIGNED8, "-1", out);
    // Octal 0377 is 3*64 + 7*8 + 7 = 255, the largest value that fits; 0400 is 256.
    row("UNSIGNED8 0377", CAN::UNSIGNED8, "0377", ok, "255");
    row("UNSIGNED8 0400", CAN::UNSIGNED8, "0400", out);
    // Keeping only the low 24 bits would turn this number into a plausible 5.
    row("UNSIGNED24 2^24 + 5", CAN::UNSIGNED24, "0x1000005", out);
    row("UNSIGNED32 largest", CAN::UNSIGNED32, "0xFFFFFFFF", ok, "4294967295");
    row("UNSIGNED32 2^32", CAN::UNSIGNED32, "4294967296", out);
    row("UNSIGNED64 largest", CAN::UNSIGNED64, "18446744073709551615", ok, "18446744073709551615");
    row("UNSIGNED64 sixteen F", CAN::UNSIGNED64, "0xFFFFFFFFFFFFFFFF", ok, "18446744073709551615");
    // 2^64 does not fit a 64-bit number and would wrap to 0, so the overflow has to be noticed
    // while the digits are read.
    row("UNSIGNED64 2^64", CAN::UNSIGNED64, "18446744073709551616", out);
    row("UNSIGNED64 seventeen digits", CAN::UNSIGNED64, "0x10000000000000000", out);
    row("INTEGER64 least", CAN::INTEGER64, "-9223372036854775808", ok, "-9223372036854775808");
    row("INTEGER64 below the least", CAN::INTEGER64, "-9223372036854775809", out);
    row("INTEGER64 2^63", CAN::INTEGER64, "9223372036854775808", out);
    // In 64 bits this pattern is -1, which an INTEGER32 could hold. It is still out of range,
    // because a pattern has to fit the type's own width.
    row("INTEGER32 sixteen F", CAN::INTEGER32, "0xFFFFFFFFFFFFFFFF", out);
    row("INTEGER8 sixteen F", CAN::INTEGER8, "0xFFFFFFFFFFFFFFFF", out);
    row("UNSIGNED16 sixteen F", CAN::UNSIGNED16, "0xFFFFFFFFFFFFFFFF", out);
    row("UNSIGNED32 2^64 - 1", CAN::UNSIGNED32, "18446744073709551615", out);
    row("INTEGER32 2^64 - 1", CAN::INTEGER32, "18446744073709551615", out);
    row("BOOLEAN 1", CAN::BOOLEAN, "1", ok, "1");
    row("BOOLEAN 2", CAN::BOOLEAN, "2", out);
    row("UNSIGNED2 3", CAN::UNSIGNED2, "3", ok, "3");
    row("UNSIGNED2 4", CAN::UNSIGNED2, "4", out);
    row("TIME_OF_DAY 48 bits", CAN::TIME_OF_DAY, "0xFFFFFFFFFFFF", ok, "281474976710655");
    // Nothing else is a number.
    row("empty", CAN::UNSIGNED8, "", none);
    row("blank", CAN::UNSIGNED8, "  ", none);
    row("sign alone", CAN::INTEGER8, "-", none);
    row("prefix alone", CAN::UNSIGNED8, "0x", none);
    // A conversion run on the digits after the prefix might accept a sign of its own and read this
    // as 16. The sign is allowed only in front of the prefix.
    row("sign after the prefix", CAN::INTEGER16, "0x+10", none);
    row("minus after the prefix", CAN::INTEGER16, "0x-10", none);
    row("second prefix", CAN::INTEGER16, "0x0x10", none);
    row("blank after the prefix", CAN::INTEGER16, "0x 10", none);
    row("blank inside", CAN::UNSIGNED16, "1 0", none);
    row("two signs", CAN::INTEGER16, "--1", none);
    row("sign and blank", CAN::INTEGER16, "- 1", none);
    row("octal 8", CAN::UNSIGNED8, "08", none);
    row("hexadecimal digit in decimal", CAN::UNSIGNED8, "1F", none);
    row("suffix", CAN::UNSIGNED32, "10u", none);
    row("decimal point", CAN::UNSIGNED8, "1.5", none);
    row("node-id formula", CAN::UNSIGNED32, "$NODEID+0x180", none);
    // Both reasons apply here, and NoNumber wins. The text has to be looked at to its end even
    // after the value has grown too large.
    row("too wide and no number", CAN::UNSIGNED8, "99999999999999999999x", none);
    // The text is a valid number in this row and the two below; the type alone decides the status.
    row("REAL32", CAN::REAL32, "1", noInteger);
    row("VISIBLE_STRING", CAN::VISIBLE_STRING, "1", noInteger);
    row("no data type", CAN::NO_DATATYPE, "1", noInteger);
}

void tst_COHelper::readInteger()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QString, value);
    const COHelper::IntegerValue read = COHelper::readInteger(quint16(type), text);
    QCOMPARE(int(read.status), status);
    if (status == COHelper::IntegerValue::Ok) {
        QCOMPARE(read.toDecimal(), value);
        // The pattern is the value's two's complement.
        QCOMPARE(read.negative, value.startsWith(QLatin1Char('-')));
        // The value is read through the function whose range holds it: the largest UNSIGNED64 does
        // not fit a signed 64-bit number, and a negative value does not fit an unsigned one.
        if (read.negative)
            QCOMPARE(QString::number(read.toSigned()), value);
        else
            QCOMPARE(QString::number(read.toUnsigned()), value);
    }
}

void tst_COHelper::integerValuesCompareAcrossTheSign()
{
    // The pattern with only bit 63 set is the least INTEGER64. The values below come from a signed
    // and an unsigned type, so compare() has to work across types.
    const auto least = COHelper::readInteger(CAN::INTEGER64, QStringLiteral("0x8000000000000000"));
    const auto minusOne = COHelper::readInteger(CAN::INTEGER64, QStringLiteral("-1"));
    const auto zero = COHelper::readInteger(CAN::UNSIGNED64, QStringLiteral("0"));
    const auto largest = COHelper::readInteger(CAN::UNSIGNED64, QStringLiteral("0xFFFFFFFFFFFFFFFF"));
    QCOMPARE(least.compare(minusOne), -1);
    QCOMPARE(minusOne.compare(zero), -1);
    // The largest UNSIGNED64 has the pattern of -1 and is above every number.
    QCOMPARE(largest.bits, minusOne.bits);
    // Comparing the bits alone would call these two equal, and comparing them as signed numbers
    // would put the largest below zero. The sign has to be considered first.
    QCOMPARE(largest.compare(minusOne), 1);
    QCOMPARE(largest.compare(zero), 1);
    QCOMPARE(zero.compare(zero), 0);
}

// Every number of every integer type, written in each base, reads back as
// the same number, in the base it was written in.
void tst_COHelper::integerTextReadsBack()
{
    for (auto it = COHelper::stringDataTypeIndexMap.constBegin(); it != COHelper::stringDataTypeIndexMap.constEnd(); ++it) {
        const quint16 type = it.key();
        if (!COHelper::isIntegerType(type))
            continue;
        QString low;
        QString high;
        QVERIFY(COHelper::getDefaultLimits(type, low, high));
        QStringList texts{low, high, QStringLiteral("1"), QStringLiteral("0")};
        // Signed types add two negative numbers, and -8 needs two digits in base 8. The wider
        // unsigned types add a padded hexadecimal text, whose value 256 needs more than 8 bits.
        if (COHelper::isSignedType(type))
            texts << QStringLiteral("-1") << QStringLiteral("-8");
        else if (COHelper::getDataLengthBits(type) > 8)
            texts << QStringLiteral("0x0100");
        // Without qAsConst the range loop would use the non-const iterators of the Qt list, which
        // may copy its shared data.
        for (const QString &text : qAsConst(texts)) {
            const COHelper::IntegerValue value = COHelper::readInteger(type, text);
            QVERIFY2(value.isOk(), qPrintable(it.value() + QLatin1Char(' ') + text));
            for (const int base : {8, 10, 16}) {
                const QString written = COHelper::integerText(type, value, base);
                const COHelper::IntegerValue back = COHelper::readInteger(type, written);
                const QString what = QStringLiteral("%1 %2 in base %3: %4").arg(it.value(), text).arg(base).arg(written);
                QVERIFY2(back == value, qPrintable(what));
                // Zero is left out of the base check, since a single 0 looks the same in octal and
                // in decimal.
                if (value.bits != 0)
                    QVERIFY2(back.base == base, qPrintable(what));
                // Hexadecimal output has to be in lower case and without padding: 0x0100 is
                // written back as 0x100. Only zero itself may start with 0x0.
                if (base == 16)
                    QVERIFY2(written == written.toLower()
                                 && (!written.startsWith(QLatin1String("0x0")) || written == QLatin1String("0x0")),
                             qPrintable(what));
            }
        }
    }
    // A value that is no number writes nothing.
    QCOMPARE(COHelper::integerText(CAN::UNSIGNED8, COHelper::readInteger(CAN::UNSIGNED8, QStringLiteral("256")), 10),
             QString());
}

QTEST_APPLESS_MAIN(tst_COHelper)
#include "tst_cohelper.moc"
