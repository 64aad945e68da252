/*
 * Tests the building blocks of the checks: value ranges, number notation, switching off a COB-ID,
 * mapping rules, kinds of findings and the counting of errors. Most tests run a table against
 * static functions and need no project. The mapping rules and the entry points do need one, so
 * initTestCase fills a single database before the first test, and it is not rebuilt in between. A
 * derived checker makes the reporting functions and the internal count, line and database visible
 * to the last two tests.
 */
#include "modelchecker.h"
#include "modelchecker_numbers.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

// Opens the reporting helpers and fields for the assertions.
class OpenChecker : public ModelChecker
{
public:
    using ModelChecker::report;
    using ModelChecker::reportError;
    // Holds the errors reported without a counter of their own; reportError with a second argument
    // counts there instead.
    quint32 count() const { return errorCount; }
    quint8 checkedLine() const { return line; }
    ObjectDataBase *checkedDataBase() const { return db.data(); }
};

} // namespace

class TestModelCheckerCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void limitsByBits_data();
    void limitsByBits();
    void checkValues_data();
    void checkValues();
    // C notation, the plain decimal form included, as every check reads it.
    void cSigned_data();
    void cSigned();
    void disableCob_data();
    void disableCob();
    void mappingRules_data();
    void mappingRules();
    void findingKinds_data();
    void findingKinds();
    void onlyErrorsAreCounted();
    void entriesStartFresh();

private:
    void addObject(quint16 index, const QString &sub0Access, const QString &sub0Value);
    // Shared by the tests and filled once. The expected mapping results depend on the objects
    // added in initTestCase, so a change there has to be matched in mappingRules_data.
    ObjectDataBase mDb;
};

void TestModelCheckerCore::addObject(quint16 index, const QString &sub0Access,
                                     const QString &sub0Value)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::RECORD;
    QVERIFY(mDb.addIndex(0, index, object));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    sub0.accesstype = sub0Access;
    sub0.defaultvalue = sub0Value;
    QVERIFY(mDb.addSubIndex(0, index, 0, sub0));
}

void TestModelCheckerCore::initTestCase()
{
    QVERIFY(mDb.createNewDataBase());
    addObject(0x1003, "rw", "0");
    addObject(0x1A00, "rw", "3");
    addObject(0x1A01, "const", "3");
    // 254 and 255 in sub-index 0 stand for an MPDO, not for a number of mapped objects.
    addObject(0x1A02, "ro", "254");
    addObject(0x1600, "ro", "0xFF");
    addObject(0x1601, "ro", "0x1FD"); // low 8 bits: 253
    addObject(0x1800, "const", "5");
    addObject(0x1A03, "RW", "254");   // access type compared exactly
}

void TestModelCheckerCore::limitsByBits_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::newRow("8 signed") << 8 << false << qint64(-128) << qint64(127);
    QTest::newRow("8 unsigned") << 8 << true << qint64(0) << qint64(255);
    QTest::newRow("32 unsigned") << 32 << true << qint64(0) << qint64(4294967295LL);
    // In two's complement n bits reach from -2^(n-1) to 2^(n-1)-1; for one bit that is -1 to 0.
    QTest::newRow("1 signed") << 1 << false << qint64(-1) << qint64(0);
    // 2^63-1 is the largest qint64, so this is the widest unsigned range whose maximum fits the
    // result type.
    QTest::newRow("63 unsigned") << 63 << true << qint64(0) << std::numeric_limits<qint64>::max();
    QTest::newRow("63 signed") << 63 << false << qint64(-(1LL << 62)) << qint64((1LL << 62) - 1);
}

void TestModelCheckerCore::limitsByBits()
{
    QFETCH(int, bits);
    QFETCH(bool, isUnsigned);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    // Start values that form an empty range and occur in no row, so a function that returned true
    // without writing its results would fail the comparisons.
    qint64 min = 1;
    qint64 max = -1;
    QVERIFY(ModelChecker::getLimitsByBits(quint8(bits), isUnsigned, min, max));
    QCOMPARE(min, minimum);
    QCOMPARE(max, maximum);
}

void TestModelCheckerCore::checkValues_data()
{
    // The data type travels as int, which needs no registration as a meta type, and is cast back
    // in checkValues.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("fits");
    // With no value there is nothing that could be out of range.
    QTest::newRow("empty list") << int(CAN::UNSIGNED8) << QVariantList{} << true;
    QTest::newRow("UNSIGNED8 255") << int(CAN::UNSIGNED8) << QVariantList{"255"} << true;
    // One value out of range is enough to refuse the list: 255 fits, 0x100 is 256.
    QTest::newRow("UNSIGNED8 255, 0x100") << int(CAN::UNSIGNED8) << QVariantList{"255", "0x100"} << false;
    // A number and not a text, so that variants of both kinds are covered.
    QTest::newRow("UNSIGNED8 -1") << int(CAN::UNSIGNED8) << QVariantList{-1} << false;
    QTest::newRow("INTEGER8 0x7F") << int(CAN::INTEGER8) << QVariantList{"0x7F"} << true;
    // A hexadecimal value of a signed type is the two's complement of its
    // width; beyond the width it stays the number it is.
    QTest::newRow("INTEGER8 0x80 is -128") << int(CAN::INTEGER8) << QVariantList{"0x80"} << true;
    // 0x100 needs 9 bits, so it stays 256 and exceeds 127. Cut to 8 bits it would be 0 and pass.
    QTest::newRow("INTEGER8 0x100") << int(CAN::INTEGER8) << QVariantList{"0x100"} << false;
    QTest::newRow("INTEGER16 0xFFFF is -1") << int(CAN::INTEGER16) << QVariantList{"0xFFFF"} << true;
    // Two notations of the same value, -2^31.
    QTest::newRow("INTEGER32 0x80000000 is the least")
        << int(CAN::INTEGER32) << QVariantList{"0x80000000", "-2147483648"} << true;
    // This is -2147483649, one below the least value. A written minus sign makes it an ordinary
    // negative number.
    QTest::newRow("INTEGER32 -0x80000001") << int(CAN::INTEGER32) << QVariantList{"-0x80000001"} << false;
    QTest::newRow("INTEGER64 sixteen F is -1") << int(CAN::INTEGER64) << QVariantList{"0xFFFFFFFFFFFFFFFF"} << true;
    QTest::newRow("INTEGER16 -32768") << int(CAN::INTEGER16) << QVariantList{"-32768"} << true;
    QTest::newRow("INTEGER16 -32769") << int(CAN::INTEGER16) << QVariantList{"-32769"} << false;
    QTest::newRow("INTEGER24 -1") << int(CAN::INTEGER24) << QVariantList{"-1", "0xFFFFFF"} << true;
    QTest::newRow("INTEGER24 -0x800001") << int(CAN::INTEGER24) << QVariantList{"-0x800001"} << false;
    // Just the top bit of 56 is set, so the value is -2^55, the least of the type.
    QTest::newRow("INTEGER56 0x80000000000000") << int(CAN::INTEGER56) << QVariantList{"0x80000000000000"} << true;
    QTest::newRow("INTEGER24 0x7FFFFF") << int(CAN::INTEGER24) << QVariantList{"0x7FFFFF"} << true;
    QTest::newRow("UNSIGNED32 2^32") << int(CAN::UNSIGNED32) << QVariantList{"4294967296"} << false;
    QTest::newRow("UNSIGNED32 max") << int(CAN::UNSIGNED32) << QVariantList{"0xFFFFFFFF"} << true;
    QTest::newRow("UNSIGNED64 sixteen F") << int(CAN::UNSIGNED64)
                                          << QVariantList{"0xFFFFFFFFFFFFFFFF"} << true;
    QTest::newRow("BOOLEAN 2") << int(CAN::BOOLEAN) << QVariantList{"2"} << false;
    QTest::newRow("BOOLEAN 1.5 is no number") << int(CAN::BOOLEAN) << QVariantList{"1.5"} << false;
    QTest::newRow("formula reads as its offset") << int(CAN::UNSIGNED8) << QVariantList{"$NODEID+0x18"} << true;
    // The offset 0x180 is 384 and exceeds 255, while 0x18 in the row before is 24.
    QTest::newRow("formula offset too large") << int(CAN::UNSIGNED8) << QVariantList{"$NODEID+0x180"} << false;
    QTest::newRow("empty reads as 0") << int(CAN::UNSIGNED8) << QVariantList{""} << true;
    // 3*64 + 7*8 + 7 is 255, the largest value that fits. Read as decimal, 377 would be refused.
    QTest::newRow("leading zero is octal") << int(CAN::UNSIGNED8) << QVariantList{"0377"} << true;
    QTest::newRow("octal beyond the range") << int(CAN::UNSIGNED8) << QVariantList{"0400"} << false;
    // 17 bits are set, so the number stays 131071. Cut to 16 bits it would become -1 and pass.
    QTest::newRow("INTEGER16 0x1FFFF beyond the width") << int(CAN::INTEGER16) << QVariantList{"0x1FFFF"} << false;
    // Sixteen F are -1 for a 64-bit type, but for 32 bits they lie beyond the width and remain
    // 2^64-1.
    QTest::newRow("INTEGER32 sixteen F") << int(CAN::INTEGER32) << QVariantList{"0xFFFFFFFFFFFFFFFF"} << false;
    QTest::newRow("UNSIGNED32 2^64 - 1") << int(CAN::UNSIGNED32) << QVariantList{"18446744073709551615"} << false;
    // Such a text is no number. Read as 0x10 it would be 16 and fit.
    QTest::newRow("sign after the prefix") << int(CAN::INTEGER16) << QVariantList{"0x+10"} << false;
    QTest::newRow("UNSIGNED64 largest") << int(CAN::UNSIGNED64) << QVariantList{"18446744073709551615"} << true;
    QTest::newRow("REAL32 below") << int(CAN::REAL32) << QVariantList{"-2147483649"} << false;
    QTest::newRow("REAL32 large") << int(CAN::REAL32) << QVariantList{"9223372036854775807"} << true;
    // This is 2^48, the first value above the range.
    QTest::newRow("UNSIGNED48 above") << int(CAN::UNSIGNED48) << QVariantList{"0x1000000000000"} << false;
    // The digits alone are 2^63, one more than a qint64 can hold, so reading them as a signed
    // number and negating afterwards would fail.
    QTest::newRow("INTEGER64 min") << int(CAN::INTEGER64)
                                   << QVariantList{"-9223372036854775808"} << true;
}

void TestModelCheckerCore::checkValues()
{
    QFETCH(int, type);
    QFETCH(QVariantList, values);
    QFETCH(bool, fits);
    QCOMPARE(ModelChecker::checkValues(CAN::CANopenDataType(type), values), fits);
    // The list form and the single form have to agree. The empty list and the longer ones have no
    // single value to compare, and toString turns the number -1 into its text.
    if (values.size() == 1)
        QCOMPARE(ModelChecker::checkValue(CAN::CANopenDataType(type), values.first().toString()), fits);
}

void TestModelCheckerCore::cSigned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("minus zero") << "-0" << qint64(0);
    QTest::newRow("decimal") << "42" << qint64(42);
    QTest::newRow("negative") << "-42" << qint64(-42);
    QTest::newRow("leading zero is octal") << "010" << qint64(8);
    QTest::newRow("negative octal") << "-010" << qint64(-8);
    QTest::newRow("hexadecimal") << "0x1F" << qint64(31);
    QTest::newRow("18 digits") << "999999999999999999" << qint64(999999999999999999LL);
    QTest::newRow("19 digits") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    // One above the largest qint64 gives 0, not a wrapped or capped value.
    QTest::newRow("too large") << "9223372036854775808" << qint64(0);
    QTest::newRow("blanks around") << " 7 " << qint64(7);
    QTest::newRow("plus sign") << "+7" << qint64(7);
    // 0 is also the result for unreadable text, so a caller cannot tell these rows from a real 0
    // by the value. In 12a the leading digits are not used either.
    QTest::newRow("sign alone") << "-" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("trailing letter") << "12a" << qint64(0);
}

void TestModelCheckerCore::cSigned()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(checknumbers::cSigned(text), value);
}

void TestModelCheckerCore::disableCob_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<QString>("disabled");
    // Bit 31 of a PDO's COB-ID marks it as not valid, so disabling sets that bit and keeps the
    // rest: 0x180 becomes 0x80000180.
    QTest::newRow("number") << "0x180" << "0x80000180";
    QTest::newRow("formula") << "$NODEID+0x180" << "$NODEID+0x80000180";
    // The node-id term is kept in the case it was written in; just the number behind it changes.
    QTest::newRow("lower-case formula") << "$nodeid+0x181" << "$nodeid+0x80000181";
    QTest::newRow("text around a number") << "abc 0x181 def" << "0x80000181";
    // With bit 31 already set the text comes back as it was, its capitals and blanks included, as
    // the next row and a later formula row show.
    QTest::newRow("already disabled") << "0x80000181" << "0x80000181";
    QTest::newRow("already disabled, capitals") << "0X800001AB" << "0X800001AB";
    // Without a hexadecimal number the text is returned unchanged, although 385 is 0x181.
    QTest::newRow("decimal") << "385" << "385";
    // The number needs 33 bits and counts as 0, so bit 31 is what remains.
    QTest::newRow("too large for 32 bits") << "0x1FFFFFFFF" << "0x80000000";
    QTest::newRow("repeated prefix") << "$NODEID+$NODEID+0x180" << "$NODEID+0x80000180";
    // A formula that gets rewritten loses its blanks, unlike one that is returned unchanged.
    QTest::newRow("formula with blanks") << "$NODEID + 0x380" << "$NODEID+0x80000380";
    QTest::newRow("lower-case formula with blanks") << "$nodeid  +0x380" << "$nodeid+0x80000380";
    QTest::newRow("mixed-case formula with blanks") << "$NodeID + 0x181" << "$NodeID+0x80000181";
    QTest::newRow("formula already disabled") << "$NODEID + 0x80000181" << "$NODEID + 0x80000181";
    QTest::newRow("formula with a decimal offset") << "$NODEID + 385" << "$NODEID + 385";
    // The number first: the node-id term stays behind it.
    QTest::newRow("offset first") << "0x180+$NODEID" << "0x80000180+$NODEID";
    QTest::newRow("offset first with blanks, lower case") << " 0x380 + $nodeid" << "0x80000380+$nodeid";
    // 0xC0000380 has bits 31 and 30 set, so it is already disabled.
    QTest::newRow("offset first already disabled") << "0xC0000380+$NODEID" << "0xC0000380+$NODEID";
    QTest::newRow("offset first, decimal") << "1280+$NODEID" << "1280+$NODEID";
    // The integer suffix is understood but not written back.
    QTest::newRow("formula with a suffixed offset") << "0x180UL+$NODEID" << "0x80000180+$NODEID";
}

void TestModelCheckerCore::disableCob()
{
    QFETCH(QString, cobId);
    QFETCH(QString, disabled);
    QCOMPARE(ModelChecker::disableCob(cobId), disabled);
}

void TestModelCheckerCore::mappingRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<bool>("sub0Required");
    // A dynamic mapping can be changed at run time, which takes a writable sub-index 0, so the
    // value need not be given there. The rows with rw access expect this pair of results.
    QTest::newRow("0x1003 error field") << 0x1003 << true << false;
    QTest::newRow("0x1800 communication") << 0x1800 << false << true;
    QTest::newRow("0x2000 missing object") << 0x2000 << false << true;
    QTest::newRow("0x1A00 rw") << 0x1A00 << true << false;
    QTest::newRow("0x1A01 const 3") << 0x1A01 << false << true;
    // An MPDO is neither dynamic nor in need of the sub-index 0 rule, so both answers are false.
    QTest::newRow("0x1A02 MPDO 254") << 0x1A02 << false << false;
    QTest::newRow("0x1600 MPDO 0xFF") << 0x1600 << false << false;
    // 0x1FD is 253 in its low byte, which is neither 254 nor 255, so the object counts as an
    // ordinary fixed mapping.
    QTest::newRow("0x1601 low byte 253") << 0x1601 << false << true;
    // The upper-case access type is not taken for rw, so the mapping is not dynamic. The value 254
    // still makes it an MPDO, so sub-index 0 is not required either.
    QTest::newRow("0x1A03 RW is not rw") << 0x1A03 << false << false;
    QTest::newRow("0x1BFF missing mapping") << 0x1BFF << false << true;
}

void TestModelCheckerCore::mappingRules()
{
    QFETCH(int, index);
    QFETCH(bool, dynamic);
    QFETCH(bool, sub0Required);
    ModelChecker checker;
    // Run for its side effect: it gives the checker the database that the two questions below
    // read.
    checker.startGlobalCheck(&mDb);
    QCOMPARE(checker.isDynamicMapping(0, quint16(index)), dynamic);
    QCOMPARE(checker.checkSub0Required(0, quint16(index)), sub0Required);
}

void TestModelCheckerCore::findingKinds_data()
{
    QTest::addColumn<QString>("finding");
    QTest::addColumn<int>("kind");
    QTest::newRow("error") << "<strong>Error: </strong>Object 0x1000" << int(ModelChecker::Error);
    QTest::newRow("project error") << "<strong><font color='red'>Error: </font></strong>x"
                                   << int(ModelChecker::Error);
    QTest::newRow("stack error, sentence in span")
        << "<strong><font color='red'>Error: too many SDO servers.</font></strong>" << int(ModelChecker::Error);
    // The leading line break must be passed over, or the error would be taken for the continuation
    // of another finding.
    QTest::newRow("stack error after line break")
        << "\n<strong><font color='red'>Error: </font></strong>x" << int(ModelChecker::Error);
    QTest::newRow("plain warning") << "Warning: x" << int(ModelChecker::Warning);
    QTest::newRow("strong warning") << "<strong>Warning: </strong>x" << int(ModelChecker::Warning);
    QTest::newRow("warning, colon outside") << "<strong>Warning</strong>: x" << int(ModelChecker::Warning);
    QTest::newRow("bold warning") << "<strong>Warning: all bold</strong>" << int(ModelChecker::Warning);
    QTest::newRow("hint") << "<strong>Hint: </strong>x" << int(ModelChecker::Hint);
    QTest::newRow("info") << "Info: x" << int(ModelChecker::Info);
    // The prefix has a place for the object index that arg fills in, so the kind has to be
    // recognised with an index inside it.
    QTest::newRow("corrected")
        << ModelChecker::CorrectedPrefix.arg(ModelChecker::objectIndexText(0x1a00)) + "x"
        << int(ModelChecker::Corrected);
    QTest::newRow("corrected sub 0") << "<i>Corrected: Object 0x1a00-0</i>:x" << int(ModelChecker::Corrected);
    // A text that opens with none of the known words belongs to the finding before it.
    QTest::newRow("continuation") << "the limit is 4." << int(ModelChecker::Continuation);
}

void TestModelCheckerCore::findingKinds()
{
    QFETCH(QString, finding);
    QFETCH(int, kind);
    QCOMPARE(int(ModelChecker::findingKind(finding)), kind);
}

void TestModelCheckerCore::onlyErrorsAreCounted()
{
    OpenChecker checker;
    // Has to exist before the first report, since a spy records just the signals sent after its
    // creation.
    QSignalSpy spy(&checker, &ModelChecker::newError);
    quint32 projectCount = 0;
    checker.reportError(ModelChecker::ErrorPrefix + "one");
    checker.report(ModelChecker::WarningPrefix + "two");
    checker.report(ModelChecker::InfoPrefix + "three");
    checker.reportError(ModelChecker::ProjectErrorPrefix + "four", projectCount);
    checker.reportError(ModelChecker::ErrorPrefix + "five");
    // Five reports reach the signal, but the checker counts two, the first and the last. The
    // fourth goes to projectCount, and the warning and the info are not counted.
    QCOMPARE(checker.count(), quint32(2));
    QCOMPARE(projectCount, quint32(1));
    QCOMPARE(spy.count(), 5);
    QCOMPARE(spy.at(1).at(0).toString(), QString("Warning: two"));
    QCOMPARE(spy.at(3).at(0).toString(),
             QString("<strong><font color='red'>Error: </font></strong>four"));
    // Indexes are padded to four hexadecimal digits and sub-indexes to two.
    QCOMPARE(ModelChecker::objectIndexText(0x1a), QString("001a"));
    QCOMPARE(ModelChecker::subIndexText(1), QString("01"));
}

void TestModelCheckerCore::entriesStartFresh()
{
    // Each entry takes its database and line first; a line check counts
    // from 0 and returns its own count, the project-wide check leaves the
    // line count alone.
    OpenChecker checker;
    // Leaves the count at 1, so that a reset by the project-wide check would show below.
    checker.reportError(ModelChecker::ErrorPrefix + "left over");
    bool corrected = false;
    checker.startGlobalCheck(&mDb);
    QCOMPARE(checker.count(), quint32(1));
    QCOMPARE(checker.checkedDataBase(), &mDb);
    quint32 found = checker.startCANopenCheck(3, &mDb, corrected);
    QCOMPARE(found, checker.count());
    QCOMPARE(checker.checkedLine(), quint8(3));
    found = checker.startJ1939Check(2, 1, &mDb, {0xEE00});
    QCOMPARE(found, checker.count());
    // The calls pass 2 and 1; the expected line shows that the second argument is the line.
    QCOMPARE(checker.checkedLine(), quint8(1));
    found = checker.startCANopenFeatureCheck(0, &mDb);
    QCOMPARE(found, checker.count());
    QCOMPARE(checker.checkedLine(), quint8(0));
}

QTEST_MAIN(TestModelCheckerCore)
#include "tst_modelcheckercore.moc"
