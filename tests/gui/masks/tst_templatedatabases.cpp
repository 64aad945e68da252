// The template databases beside the program, as the build writes them from
// their text forms: the 22 template objects of the service masks in
// objects.data, and the limits of the heartbeat producer in mt.data.

#include "baseobjectmask.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

// One expected sub-index. The value and limits are kept as text and compared as text, so 255 and
// 0xFF would not match although they are equal numbers.
struct ExpectedSub
{
    quint8 sub;
    const char *name;
    // CANopen data type code: 5 is UNSIGNED8, 6 UNSIGNED16 and 7 UNSIGNED32.
    quint16 type;
    const char *access;
    const char *value;
    const char *low;
    const char *high;
    quint8 implementation;
};

struct ExpectedObject
{
    quint16 index;
    const char *name;
    // CANopen object code: 7 is VAR, 8 ARRAY and 9 RECORD.
    qint32 code;
    quint16 type;
    QList<ExpectedSub> subs;
};

const char *const Highest = "Highest sub-index supported";

// A VAR has its data in sub 0, which repeats the object's name and type. variable(0x100C, "Guard
// Time", 6, "0", "0", "65535") thus yields code 7 and a single rw entry of type 6.
ExpectedObject variable(quint16 index, const char *name, quint16 type, const char *value, const char *low,
                        const char *high)
{
    return {index, name, 7, type, {{0, name, type, "rw", value, low, high, 0}}};
}

// Builds a PDO communication record. highest serves as both the value and the upper limit of sub
// 0, so 0x1400 with "5" allows 2 to 5 and 0x1800 with "6" allows 2 to 6. The numbers go from 3 to
// 5: no sub 4 is expected.
ExpectedObject communication(quint16 index, const char *name, const char *highest, const char *cobId, bool sync)
{
    ExpectedObject object{index,
                          name,
                          9,
                          5,
                          {{0, Highest, 5, "ro", highest, "2", highest, 1},
                           {1, "COB ID", 7, "rw", cobId, "0x181", "0xFFFFFFFF", 0},
                           {2, "Transmission Type", 5, "rw", "", "0", "255", 0},
                           {3, "Inhibit Time", 6, "rw", "0x0000", "0", "65535", 0},
                           {5, "Event Timer", 6, "rw", "0", "0", "65535", 0}}};
    // Sub 6 belongs to the transmit record alone, which is why highest must be 6 when sync is
    // true.
    if (sync)
        object.subs.append({6, "SYNC start value", 5, "rw", "0", "0", "255", 0});
    return object;
}

// Builds a PDO mapping record with a single entry: sub 1 with the $s placeholder in its name, and
// sub 0 with the value 1 to match, though its limit allows 255.
ExpectedObject mapping(quint16 index, const char *name)
{
    return {index,
            name,
            9,
            5,
            {{0, Highest, 5, "rw", "1", "0", "255", 0},
             {1, "PDO Mapping Entry $s", 7, "rw", "0x0000", "0", "0xFFFFFFFF", 0}}};
}

// The complete expected content of objects.data. The list must stay in ascending index order,
// because objectsData() compares its indices as a sequence, and a change to a template has to be
// made here with the same spelling, down to 0 against 0x0 or 0x0000.
QList<ExpectedObject> templateObjects()
{
    return {
        variable(0x1005, "COB ID SYNC", 7, "0x00000080", "0", "4294967295"),
        variable(0x1006, "Communication Cycle Period", 7, "1000000", "0", "4294967295"),
        variable(0x1007, "Synchronous Window Length", 7, "0x00000000", "0", "4294967295"),
        variable(0x100C, "Guard Time", 6, "0", "0", "65535"),
        variable(0x100D, "Life Time Factor", 5, "0", "0", "255"),
        variable(0x1012, "COB ID Time Stamp", 7, "0x80000100", "0", "4294967295"),
        variable(0x1014, "COB ID EMCY", 7, "$NODEID+0x80", "0", "0xFFFFFFFF"),
        variable(0x1015, "Inhibit Time Emergency", 6, "0x0", "0", "65535"),
        {0x1016,
         "Consumer Heartbeat Time",
         8,
         7,
         {{0, Highest, 5, "const", "1", "1", "127", 0},
          {1, "Consumer Heartbeat Time $s", 7, "rw", "0x10000", "0", "8388607", 0}}},
        variable(0x1019, "Synchronous counter overflow value", 5, "0", "0", "255"),
        {0x1028,
         "Emergency Consumer",
         8,
         7,
         {{0, Highest, 5, "const", "1", "1", "127", 0}, {1, "EMCY Consumer $s", 7, "rw", "0", "0", "0xFFFFFFFF", 0}}},
        variable(0x102A, "NMT inhibit time", 6, "0", "0", "65535"),
        {0x1280,
         "SDO client parameter",
         9,
         5,
         {{0, Highest, 5, "const", "3", "0", "255", 1},
          {1, "COB-ID client -> server", 7, "rw", "0x80000000", "0x80", "0xFFFFFFFF", 0},
          {2, "COB-ID server -> client", 7, "rw", "0x80000000", "0x80", "0xFFFFFFFF", 0},
          {3, "Node-ID of the SDO server", 5, "rw", "", "1", "127", 0}}},
        variable(0x1300, "Global fail-safe command parameter", 5, "", "0", "255"),
        {0x1301,
         "SRDO communication parameter",
         9,
         5,
         {{0, Highest, 5, "ro", "6", "0", "0", 0},
          {1, "Information direction", 5, "rw", "", "0", "0", 0},
          {2, "tx : refresh-time rx : SCT ", 6, "rw", "", "0", "0", 0},
          {3, "tx : reserved rx : SRVT", 5, "rw", "", "0", "0", 0},
          {4, "Transmission type", 5, "rw", "", "0", "0", 0},
          {5, "COB-ID 1", 7, "rw", "", "0", "0", 0},
          {6, "COB-ID 2", 7, "rw", "", "0", "0", 0}}},
        {0x1381,
         "SRDO mapping parameter",
         8,
         7,
         {{0, Highest, 5, "const", "4", "0", "0", 0},
          {1, "SR application data object 1 (plain data)", 7, "const", "0x0000", "0", "0", 0},
          {2, "SR application data object 1 (bitwise inverted data)", 7, "const", "0x0000", "0", "0", 0},
          {3, "SR application data object 2 (plain data)", 7, "const", "0x0000", "0", "0", 0},
          {4, "SR application data object 2 (bitwise inverted data)", 7, "const", "0x0000", "0", "0", 0}}},
        variable(0x13FE, "Configuration valid", 5, "", "0", "0"),
        {0x13FF,
         "Safety configuration signature",
         8,
         6,
         {{0, Highest, 5, "ro", "1", "0", "0", 0}, {1, "SRDO$s signature", 6, "rw", "", "0", "0", 0}}},
        communication(0x1400, "Receive PDO Communication Parameter", "5", "$NODEID+0x200", false),
        mapping(0x1600, "Receive PDO Mapping Parameter"),
        communication(0x1800, "Transmit PDO Communication Parameter", "6", "$NODEID+0x180", true),
        mapping(0x1A00, "Transmit PDO Mapping Parameter"),
    };
}

} // namespace

class TestTemplateDatabases : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so the application names are set before either of them asks for
    // a template path.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    }
    void objectsData();
    void heartbeatProducerTemplate();
};

// Compares in narrowing steps: the list of indices, then name and codes of each object, its
// sub-index numbers and at last each record. The QVERIFY and QCOMPARE macros return on failure, so
// the first difference ends the test.
void TestTemplateDatabases::objectsData()
{
    ObjectDataBase db;
    QVERIFY(db.openDataBase(BaseObjectMask::templatePath(QStringLiteral("objects.data")), true));
    const QList<ExpectedObject> expected = templateObjects();
    QList<quint16> indices;
    for (const ExpectedObject &object : expected)
        indices << object.index;
    // Guards the table itself: an object dropped from both the table and the database would
    // otherwise go unnoticed.
    QCOMPARE(indices.size(), 22);
    // The range covers all 16-bit indices, so an object too many in the database fails here as
    // well.
    QCOMPARE(db.getIndices(0, 0, 0xFFFF), indices);

    for (const ExpectedObject &object : expected) {
        const QString where = QStringLiteral("0x%1").arg(object.index, 4, 16, QLatin1Char('0'));
        ObjectDataBase::INDEX_DATA_T record;
        QVERIFY(db.getIndexData(0, object.index, record));
        QCOMPARE(record.name, QString::fromUtf8(object.name));
        QVERIFY2(record.objecttype == object.code, qPrintable(where));
        QVERIFY2(record.datatype == object.type, qPrintable(where));
        QList<quint8> subs;
        for (const ExpectedSub &sub : object.subs)
            subs << sub.sub;
        // Exact list: for 0x1400 it is 0, 1, 2, 3, 5, and a stored sub 4 would fail.
        QCOMPARE(db.getSubIndices(0, object.index, 0), subs);
        for (const ExpectedSub &sub : object.subs) {
            const QString at = where + QStringLiteral(":%1").arg(sub.sub);
            ObjectDataBase::SUBINDEX_DATA_T stored;
            QVERIFY(db.getSubIndexData(0, object.index, sub.sub, stored));
            // The seven fields become one string, so a failure shows the whole record at once. Sub
            // 0 of 0x100C reads Guard Time|6|rw|0|0|65535|0.
            const QString got = QStringList{stored.name, QString::number(stored.datatype), stored.accesstype,
                                            stored.defaultvalue, stored.lowlimit, stored.uplimit,
                                            QString::number(stored.implementation)}
                                    .join(QLatin1Char('|'));
            const QString want = QStringList{QString::fromUtf8(sub.name), QString::number(sub.type),
                                             QString::fromUtf8(sub.access), QString::fromUtf8(sub.value),
                                             QString::fromUtf8(sub.low), QString::fromUtf8(sub.high),
                                             QString::number(sub.implementation)}
                                     .join(QLatin1Char('|'));
            QVERIFY2(got == want, qPrintable(at + QStringLiteral(": ") + got + QStringLiteral(" != ") + want));
            // Everything else as a new record has it.
            const ObjectDataBase::SUBINDEX_DATA_T fresh;
            // pdomapping and allowedaccesstypes are measured against a default-constructed record;
            // the other fields are pinned to fixed values, so a changed default in the struct
            // would not carry them along.
            QVERIFY2(stored.pdomapping == fresh.pdomapping && stored.defaultineds && !stored.limitineds
                         && stored.writedefaulttoeds == 1 && stored.allowedaccesstypes == fresh.allowedaccesstypes
                         && stored.category == 1 && stored.currentvalue.isEmpty(),
                     qPrintable(at));
        }
    }
}

void TestTemplateDatabases::heartbeatProducerTemplate()
{
    ObjectDataBase db;
    QVERIFY(db.openDataBase(BaseObjectMask::templatePath(QStringLiteral("mt.data")), true));
    // The full list, so an object added to or lost from mt.data fails here. The extra parentheses
    // keep the commas inside the braces from splitting the macro arguments.
    QCOMPARE(db.getIndices(0, 0, 0xFFFF), (QList<quint16>{0x1000, 0x1001, 0x1017, 0x1018, 0x1200}));
    ObjectDataBase::SUBINDEX_DATA_T producer;
    QVERIFY(db.getSubIndexData(0, 0x1017, 0, producer));
    QCOMPARE(producer.name, QStringLiteral("Producer Heartbeat Time"));
    // The cast gives both sides of QCOMPARE the same type; 6 is UNSIGNED16, whose range matches
    // the upper limit of 65535 below.
    QCOMPARE(producer.datatype, quint16(6));
    QCOMPARE(producer.accesstype, QStringLiteral("rw"));
    // The New Project default; the heartbeat service writes over it.
    QCOMPARE(producer.defaultvalue, QStringLiteral("1000"));
    QCOMPARE(producer.lowlimit, QStringLiteral("0"));
    QCOMPARE(producer.uplimit, QStringLiteral("65535"));
}

QTEST_MAIN(TestTemplateDatabases)
#include "tst_templatedatabases.moc"
