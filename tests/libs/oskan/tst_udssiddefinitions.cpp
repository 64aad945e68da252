/*
 * Compares the two tables of UDSSIDDefinitions, service names and sub-service flags, with
 * written-out expectations. It also shows that the getters return references to shared maps, while
 * a copy of a map can be changed without affecting them. The tests only read the shared maps, so
 * they can run in any order.
 */
#include "udssiddefinitions.h"

#include <QtTest>

class TestUdsSidDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void namesInOrder();
    void subServiceFlags();
    void sameObjectEveryCall();
    void copiesAreIndependent();
};

// The map iterates by ascending key, so the expected list must be sorted by number too.
void TestUdsSidDefinitions::namesInOrder()
{
    const QList<QPair<int, QString>> expected = {
        {0x10, "Diagnostic Session Control"}, {0x11, "ECU Reset"},
        {0x14, "Clear Diagnostic Information"}, {0x19, "Read DTC Information"},
        {0x22, "Read Data by Identifier"}, {0x23, "Read Memory by Address"},
        {0x27, "Security Access"}, {0x28, "Communication Control"},
        {0x2E, "Write Data by Identifier"}, {0x2F, "IO Control by Identifier"},
        {0x31, "Routine Control"}, {0x34, "Request Download"},
        {0x35, "Request Upload"}, {0x36, "Transfer Data"},
        {0x37, "Request Transfer Exit"}, {0x38, "Request File Transfer"},
        {0x3D, "Write Memory by Address"}, {0x3E, "Tester Present"},
        {0x85, "Control DTC Setting"}, {0x87, "Link Control"},
    };
    const auto &names = UDSSIDDefinitions::getSIDNames();
    // Checked before the loop, which uses i as an index into expected.
    QCOMPARE(names.size(), expected.size());
    int i = 0;
    for (auto it = names.cbegin(); it != names.cend(); ++it, ++i) {
        QCOMPARE(int(it.key()), expected.at(i).first);
        QCOMPARE(it.value(), expected.at(i).second);
    }
}

// The 18 entries are the 20 named services less 0x38 and 0x87; a lookup of those two has to supply
// its own default.
void TestUdsSidDefinitions::subServiceFlags()
{
    const auto &flags = UDSSIDDefinitions::getSubServiceProperty();
    QCOMPARE(flags.size(), 18);
    QVERIFY(!flags.contains(UDS::SID(0x38)));
    QVERIFY(!flags.contains(UDS::SID(0x87)));
    const QList<int> withSubServices = {0x11, 0x19, 0x31};
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        QCOMPARE(it.value(), withSubServices.contains(int(it.key())));
    QCOMPARE(flags.value(UDS::SID(0x38), false), false);
}

// Equal addresses prove that no call builds or copies a map.
void TestUdsSidDefinitions::sameObjectEveryCall()
{
    QCOMPARE(&UDSSIDDefinitions::getSIDNames(), &UDSSIDDefinitions::smSIDNameMap);
    QCOMPARE(&UDSSIDDefinitions::getSIDNames(), &UDSSIDDefinitions::getSIDNames());
    QCOMPARE(&UDSSIDDefinitions::getSubServiceProperty(),
             &UDSSIDDefinitions::getSubServiceProperty());
}

void TestUdsSidDefinitions::copiesAreIndependent()
{
    QMap<UDS::SID, QString> mine = UDSSIDDefinitions::getSIDNames();
    QMap<UDS::SID, QString> other = UDSSIDDefinitions::getSIDNames();
    mine[UDS::SID(0x99)]; // inserts an empty name into this copy only
    // Overwrites an existing entry, so the size grows only by the insertion above, from 20 to 21.
    mine[UDS::SID(0x10)] = "changed";
    QCOMPARE(mine.size(), 21);
    QCOMPARE(UDSSIDDefinitions::getSIDNames().size(), 20);
    QCOMPARE(other.size(), 20);
    QCOMPARE(UDSSIDDefinitions::getSIDNames().value(UDS::SID(0x10)),
             QString("Diagnostic Session Control"));
}

QTEST_APPLESS_MAIN(TestUdsSidDefinitions)
#include "tst_udssiddefinitions.moc"
