#include "kvadblib.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of the text after the header (from the first BO_ or, without
// messages, from the first line after "BU_:").
QByteArray body(const QByteArray &text)
{
    const int bu = text.indexOf("BU_:\n");
    return bu < 0 ? text : text.mid(bu + 5);
}

} // namespace

class TestKvaDbLib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusCodes_data();
    void statusCodes();
    void handlesDieWithTheirDatabase();
    void layout();
    void duplicateEnumerationNames();
    void valuesOnMismatchedDefinitions_data();
    void valuesOnMismatchedDefinitions();
    void quotedTexts();
    void readBack();

private:
    KvaDbAttributeDefHnd define(const char *name, int owner, int type);
    QByteArray write();

    QTemporaryDir mDir;
    KvaDbHnd mDb = nullptr;
};

void TestKvaDbLib::init()
{
    QCOMPARE(kvaDbOpen(&mDb), kvaDbOK);
    QCOMPARE(kvaDbCreate(mDb, qPrintable(mDir.filePath("x.dbc")), nullptr), kvaDbOK);
}

void TestKvaDbLib::cleanup()
{
    if (mDb)
        kvaDbClose(mDb);
    mDb = nullptr;
}

KvaDbAttributeDefHnd TestKvaDbLib::define(const char *name, int owner, int type)
{
    KvaDbAttributeDefHnd d = nullptr;
    if (kvaDbAddAttributeDefinition(mDb, &d) != kvaDbOK || kvaDbSetAttributeDefinitionName(d, name) != kvaDbOK
        || kvaDbSetAttributeDefinitionOwner(d, owner) != kvaDbOK || kvaDbSetAttributeDefinitionType(d, type) != kvaDbOK)
        return nullptr;
    return d;
}

QByteArray TestKvaDbLib::write()
{
    const QString path = mDir.filePath("out.dbc");
    if (kvaDbWriteFile(mDb, qPrintable(path)) != kvaDbOK)
        return QByteArray();
    return readAll(path);
}

void TestKvaDbLib::statusCodes_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("expected");
    // Calls numbered in statusCodes().
    QTest::newRow("null database") << 0 << int(kvaDbErr_BadHandle);
    QTest::newRow("message handle passed as signal") << 1 << int(kvaDbErr_BadHandle);
    QTest::newRow("name with a blank") << 2 << int(kvaDbErr_BadArgument);
    QTest::newRow("name beginning with a digit") << 3 << int(kvaDbErr_BadArgument);
    QTest::newRow("standard identifier above 11 bits") << 4 << int(kvaDbErr_BadArgument);
    QTest::newRow("extended identifier above 29 bits") << 5 << int(kvaDbErr_BadArgument);
    QTest::newRow("extended identifier of 29 bits") << 6 << int(kvaDbOK);
    QTest::newRow("signal of no bits") << 7 << int(kvaDbErr_BadArgument);
    QTest::newRow("enumeration default not a value") << 8 << int(kvaDbErr_BadArgument);
    QTest::newRow("integer default outside its range") << 9 << int(kvaDbErr_BadArgument);
    QTest::newRow("attribute of another owner") << 10 << int(kvaDbErr_BadArgument);
    QTest::newRow("definition name used twice") << 11 << int(kvaDbErr_BadArgument);
    QTest::newRow("signal name used twice in a message") << 12 << int(kvaDbErr_BadArgument);
    QTest::newRow("write into a missing folder") << 13 << int(kvaDbErr_File);
    QTest::newRow("write before create") << 14 << int(kvaDbErr_NotReady);
    QTest::newRow("load file given") << 15 << int(kvaDbErr_BadArgument);
    QTest::newRow("dlc above 1785") << 16 << int(kvaDbErr_BadArgument);
}

void TestKvaDbLib::statusCodes()
{
    QFETCH(int, call);
    QFETCH(int, expected);
    KvaDbMessageHnd m = nullptr;
    KvaDbSignalHnd s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    QCOMPARE(kvaDbSetSignalName(s, "A"), kvaDbOK);
    KvaDbAttributeDefHnd sigDef = define("SigDef", kvaDbOwnerSignal, kvaDbTypeEnumeration);
    QVERIFY(sigDef);
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(sigDef, "one", 0), kvaDbOK);
    KvaDbAttributeDefHnd intDef = define("IntDef", kvaDbOwnerSignal, kvaDbTypeInteger);
    QVERIFY(intDef);
    KvaDbAttributeHnd a = nullptr;
    KvaDbHnd fresh = nullptr;
    KvaDbSignalHnd s2 = nullptr;
    KvaDbStatus status = kvaDbOK;
    switch (call) {
    case 0: status = kvaDbAddMsg(nullptr, &m); break;
    case 1: status = kvaDbSetSignalName(reinterpret_cast<KvaDbSignalHnd>(m), "B"); break;
    case 2: status = kvaDbSetMsgName(m, "Engine Speed"); break;
    case 3: status = kvaDbSetSignalName(s, "1st"); break;
    case 4: status = kvaDbSetMsgId(m, 0x800, 0); break;
    case 5: status = kvaDbSetMsgId(m, 0x20000000, KVADB_MSG_EXT); break;
    case 6: status = kvaDbSetMsgId(m, 0x9FFFFFFF, KVADB_MSG_EXT); break;
    case 7: status = kvaDbSetSignalValueSize(s, 0, 0); break;
    case 8: status = kvaDbSetAttributeDefinitionEnumDefault(sigDef, 1); break;
    case 9: status = kvaDbSetAttributeDefinitionInt(intDef, 11, 0, 10); break;
    case 10: status = kvaDbAddMsgAttribute(m, sigDef, &a); break;
    case 11: status = kvaDbSetAttributeDefinitionName(intDef, "SigDef"); break;
    case 12:
        QCOMPARE(kvaDbAddSignal(m, &s2), kvaDbOK);
        status = kvaDbSetSignalName(s2, "A");
        break;
    case 13: status = kvaDbWriteFile(mDb, qPrintable(mDir.filePath("missing/x.dbc"))); break;
    case 14:
        QCOMPARE(kvaDbOpen(&fresh), kvaDbOK);
        status = kvaDbWriteFile(fresh, qPrintable(mDir.filePath("y.dbc")));
        kvaDbClose(fresh);
        break;
    case 15:
        QCOMPARE(kvaDbOpen(&fresh), kvaDbOK);
        status = kvaDbCreate(fresh, "y", "other.dbc");
        kvaDbClose(fresh);
        break;
    case 16: status = kvaDbSetMsgDlc(m, 1786); break;
    default: QFAIL("unknown call");
    }
    QCOMPARE(int(status), expected);
}

// After kvaDbClose every handle of that database is refused, the database
// handle included.
void TestKvaDbLib::handlesDieWithTheirDatabase()
{
    KvaDbMessageHnd m = nullptr;
    KvaDbSignalHnd s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    KvaDbAttributeDefHnd d = define("A", kvaDbOwnerSignal, kvaDbTypeInteger);
    QVERIFY(d);
    QCOMPARE(kvaDbClose(mDb), kvaDbOK);
    QCOMPARE(kvaDbSetMsgDlc(m, 8), kvaDbErr_BadHandle);
    QCOMPARE(kvaDbSetSignalValueSize(s, 0, 8), kvaDbErr_BadHandle);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(d, 0, 0, 1), kvaDbErr_BadHandle);
    QCOMPARE(kvaDbClose(mDb), kvaDbErr_BadHandle);
    mDb = nullptr;
}

// Every message block, also one without signals, ends with one blank line;
// the comment, definition, default and value lines start at column 0 with
// single blanks and ";" right after the value.
void TestKvaDbLib::layout()
{
    KvaDbAttributeDefHnd cycle = define("GenMsgCycleTime", kvaDbOwnerMessage, kvaDbTypeInteger);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(cycle, 0, 0, 3600000), kvaDbOK);
    KvaDbAttributeDefHnd protocol = define("ProtocolType", kvaDbOwnerDatabase, kvaDbTypeString);
    QCOMPARE(kvaDbSetAttributeDefinitionString(protocol, ""), kvaDbOK);
    KvaDbAttributeHnd a = nullptr;
    QCOMPARE(kvaDbAddAttribute(mDb, protocol, &a), kvaDbOK);
    QCOMPARE(kvaDbSetAttributeValueString(a, "J1939xx", 5), kvaDbOK);

    KvaDbMessageHnd empty = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &empty), kvaDbOK);
    QCOMPARE(kvaDbSetMsgName(empty, "Empty"), kvaDbOK);
    QCOMPARE(kvaDbSetMsgId(empty, 0x18EA80FE, KVADB_MSG_EXT), kvaDbOK);
    KvaDbMessageHnd m = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbSetMsgName(m, "Speed"), kvaDbOK);
    QCOMPARE(kvaDbSetMsgId(m, 0x100, 0), kvaDbOK);
    QCOMPARE(kvaDbSetMsgDlc(m, 10), kvaDbOK);
    QCOMPARE(kvaDbSetMsgComment(m, "Wheel speed"), kvaDbOK);
    QCOMPARE(kvaDbAddMsgAttribute(m, cycle, &a), kvaDbOK);
    QCOMPARE(kvaDbSetAttributeValueInt(a, 100), kvaDbOK);
    KvaDbSignalHnd s = nullptr;
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    QCOMPARE(kvaDbSetSignalName(s, "Front"), kvaDbOK);
    QCOMPARE(kvaDbSetSignalValueSize(s, 8, 16), kvaDbOK);

    const QByteArray text = write();
    QVERIFY(text.startsWith("VERSION \"\"\n\n\nNS_ :\n\tNS_DESC_\n"));
    QCOMPARE(body(text),
             QByteArray("\n\n"
                        "BO_ 2565505278 Empty: 8 Vector__XXX\n"
                        "\n"
                        "BO_ 256 Speed: 10 Vector__XXX\n"
                        " SG_ Front : 8|16@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                        "\n"
                        "\n"
                        "CM_ BO_ 256 \"Wheel speed\";\n"
                        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 3600000;\n"
                        "BA_DEF_ \"ProtocolType\" STRING;\n"
                        "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n"
                        "BA_DEF_DEF_ \"ProtocolType\" \"\";\n"
                        "BA_ \"ProtocolType\" \"J1939\";\n"
                        "BA_ \"GenMsgCycleTime\" BO_ 256 100;\n"));
}

// Enumerations are written by position: a text that stands for several
// values ("reserved") keeps every one of them, and the numbers stay right.
void TestKvaDbLib::duplicateEnumerationNames()
{
    KvaDbAttributeDefHnd d = define("GenMsgSendType", kvaDbOwnerMessage, kvaDbTypeEnumeration);
    const char *texts[] = {"cyclic", "reserved", "cyclicIfActive", "reserved", "noMsgSendType"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, texts[i], i), kvaDbOK);
    // Numbers come in order: a gap or a number used twice is refused.
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "late", 7), kvaDbErr_BadArgument);
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "again", 2), kvaDbErr_BadArgument);
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "", 5), kvaDbErr_BadArgument);
    QCOMPARE(kvaDbSetAttributeDefinitionEnumDefault(d, 4), kvaDbOK);
    KvaDbMessageHnd m = nullptr;
    KvaDbAttributeHnd a = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbSetMsgName(m, "M"), kvaDbOK);
    QCOMPARE(kvaDbAddMsgAttribute(m, d, &a), kvaDbOK);
    QCOMPARE(kvaDbSetAttributeValueEnumeration(a, 3), kvaDbOK);
    const QByteArray text = write();
    QVERIFY2(text.contains("BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"cyclic\",\"reserved\",\"cyclicIfActive\","
                           "\"reserved\",\"noMsgSendType\";\n"),
             text.constData());
    QVERIFY(text.contains("BA_DEF_DEF_ \"GenMsgSendType\" \"noMsgSendType\";\n"));
    QVERIFY(text.contains("BA_ \"GenMsgSendType\" BO_ 0 3;\n"));
}

void TestKvaDbLib::valuesOnMismatchedDefinitions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("asEnumeration");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("enumeration set as integer") << int(kvaDbTypeEnumeration) << false << 2 << int(kvaDbOK);
    QTest::newRow("integer set as enumeration") << int(kvaDbTypeInteger) << true << 200 << int(kvaDbOK);
    QTest::newRow("enumeration outside its values") << int(kvaDbTypeEnumeration) << false << 3
                                                   << int(kvaDbErr_BadArgument);
    QTest::newRow("integer above its maximum") << int(kvaDbTypeInteger) << true << 5121 << int(kvaDbErr_BadArgument);
    QTest::newRow("string set as integer") << int(kvaDbTypeString) << false << 1 << int(kvaDbErr_BadArgument);
}

// Integer and enumeration attributes keep the number whichever call sets
// it; the number is checked against the definition.
void TestKvaDbLib::valuesOnMismatchedDefinitions()
{
    QFETCH(int, type);
    QFETCH(bool, asEnumeration);
    QFETCH(int, value);
    QFETCH(int, expected);
    KvaDbAttributeDefHnd d = define("Attr", kvaDbOwnerSignal, type);
    QVERIFY(d);
    if (type == kvaDbTypeEnumeration) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "v", i), kvaDbOK);
    } else if (type == kvaDbTypeInteger) {
        QCOMPARE(kvaDbSetAttributeDefinitionInt(d, 64, 0, 5120), kvaDbOK);
    }
    KvaDbMessageHnd m = nullptr;
    KvaDbSignalHnd s = nullptr;
    KvaDbAttributeHnd a = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    QCOMPARE(kvaDbSetSignalName(s, "S"), kvaDbOK);
    QCOMPARE(kvaDbAddSignalAttribute(s, d, &a), kvaDbOK);
    const KvaDbStatus status = asEnumeration ? kvaDbSetAttributeValueEnumeration(a, value)
                                             : kvaDbSetAttributeValueInt(a, value);
    QCOMPARE(int(status), expected);
    if (type == kvaDbTypeString) {
        QCOMPARE(kvaDbSetAttributeValueString(a, "x", 1), kvaDbOK);
        return;
    }
    QCOMPARE(kvaDbSetAttributeValueString(a, "x", 1), kvaDbErr_BadArgument);
    if (expected != kvaDbOK)
        return;
    int stored = -1;
    QCOMPARE(kvaDbGetSignalAttributeInt(s, "Attr", &stored), kvaDbOK);
    QCOMPARE(stored, value);
    QVERIFY(write().contains(QByteArray("BA_ \"Attr\" SG_ 0 S ") + QByteArray::number(value) + ";\n"));
}

// Quotes and backslashes are escaped; a line break goes on on the next
// line, which ends the comment.
void TestKvaDbLib::quotedTexts()
{
    KvaDbMessageHnd m = nullptr;
    KvaDbSignalHnd s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbSetMsgName(m, "M"), kvaDbOK);
    QCOMPARE(kvaDbSetMsgComment(m, "a \"b\" c:\\d\r\nsecond"), kvaDbOK);
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    QCOMPARE(kvaDbSetSignalName(s, "S"), kvaDbOK);
    QCOMPARE(kvaDbSetSignalComment(s, "\u00fcber"), kvaDbOK);
    const QByteArray text = write();
    QVERIFY2(text.contains("CM_ BO_ 0 \"a \\\"b\\\" c:\\\\d\nsecond\";\n"), text.constData());
    QVERIFY(text.contains("CM_ SG_ 0 S \"\xc3\xbc" "ber\";\n"));
}

void TestKvaDbLib::readBack()
{
    KvaDbAttributeDefHnd spn = define("SPN", kvaDbOwnerSignal, kvaDbTypeInteger);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(spn, 0, 0, 524287), kvaDbOK);
    KvaDbMessageHnd m = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), kvaDbOK);
    QCOMPARE(kvaDbSetMsgName(m, "EEC1"), kvaDbOK);
    QCOMPARE(kvaDbSetMsgId(m, 0x0CF00400, KVADB_MSG_EXT), kvaDbOK);
    KvaDbSignalHnd s = nullptr;
    KvaDbAttributeHnd a = nullptr;
    QCOMPARE(kvaDbAddSignal(m, &s), kvaDbOK);
    QCOMPARE(kvaDbSetSignalValueSize(s, 24, 16), kvaDbOK);
    QCOMPARE(kvaDbAddSignalAttribute(s, spn, &a), kvaDbOK);
    QCOMPARE(kvaDbSetAttributeValueInt(a, 190), kvaDbOK);

    int count = 0;
    QCOMPARE(kvaDbGetMsgCount(mDb, &count), kvaDbOK);
    QCOMPARE(count, 1);
    KvaDbMessageHnd first = nullptr;
    QCOMPARE(kvaDbGetMsgByIndex(mDb, 0, &first), kvaDbOK);
    QCOMPARE(kvaDbGetMsgByIndex(mDb, 1, &first), kvaDbErr_BadArgument);
    unsigned int id = 0;
    unsigned int flags = 0;
    QCOMPARE(kvaDbGetMsgId(first, &id, &flags), kvaDbOK);
    QCOMPARE(id, 0x8CF00400u);
    QCOMPARE(flags, KVADB_MSG_EXT);
    char name[5];
    QCOMPARE(kvaDbGetMsgName(first, name, sizeof name), kvaDbOK);
    QCOMPARE(QByteArray(name), QByteArray("EEC1"));
    QCOMPARE(kvaDbGetMsgName(first, name, 4), kvaDbErr_BadArgument);
    KvaDbSignalHnd signal = nullptr;
    QCOMPARE(kvaDbGetSignalCount(first, &count), kvaDbOK);
    QCOMPARE(count, 1);
    QCOMPARE(kvaDbGetSignalByIndex(first, 0, &signal), kvaDbOK);
    int start = 0;
    int length = 0;
    QCOMPARE(kvaDbGetSignalValueSize(signal, &start, &length), kvaDbOK);
    QCOMPARE(start, 24);
    QCOMPARE(length, 16);
    int value = 0;
    QCOMPARE(kvaDbGetSignalAttributeInt(signal, "SPN", &value), kvaDbOK);
    QCOMPARE(value, 190);
    QCOMPARE(kvaDbGetMsgAttributeInt(first, "SPN", &value), kvaDbErr_BadArgument);
}

QTEST_GUILESS_MAIN(TestKvaDbLib)
#include "tst_kvadblib.moc"
