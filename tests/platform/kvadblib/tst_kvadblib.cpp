/*
 * Exercises the kvaDb C interface by building small databases through handles and checking the
 * status codes, the DBC text written and the values read back. A new database is opened and
 * created before each test run and closed after it, so tests share only the temporary directory.
 * The usual path is to add a definition, a message and a signal, attach an attribute to one of
 * them, set its value and then write the file through a descriptor. Definitions come before the
 * attributes that use them, and kvaDbCreate comes before writing.
 */
#include "kvadblib.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// compare the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of the text after the header (from the first BO_ or, without
// messages, from the first line after "BU_:").
QByteArray body(const QByteArray &text)
{
    // The 5 is the length of "BU_:" plus its line break. A text without that line comes back
    // whole, so a comparison that fails shows everything that was written.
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
    void writesFromTheStart();

private:
    // Adds a definition and gives it name, owner and type; returns null as soon as one of these
    // calls fails. QCOMPARE cannot be used inside, because on failure it returns without a value,
    // so callers check the handle themselves.
    KvaDbDefHandle define(const char *name, int owner, int type);
    // Writes mDb to out.dbc and returns the bytes of the file, or an empty array if opening or
    // writing fails.
    QByteArray write();

    // Lives as long as the test object, so files left by one test are still there for the next. It
    // is removed together with its content at the end.
    QTemporaryDir mDir;
    // Owned from init() to cleanup(). A test that closes the database itself must set this to
    // null.
    KvaDbHandle mDb = nullptr;
};

// Qt Test calls this before each test function and, for data-driven ones, before each row, so
// every row starts with an empty database.
void TestKvaDbLib::init()
{
    QCOMPARE(kvaDbOpen(&mDb), KVADB_OK);
    QCOMPARE(kvaDbCreate(mDb, qPrintable(mDir.filePath("x.dbc")), nullptr), KVADB_OK);
}

// Also runs after a failed test, hence the check for a database that was never opened or is
// already closed.
void TestKvaDbLib::cleanup()
{
    if (mDb)
        kvaDbClose(mDb);
    mDb = nullptr;
}

KvaDbDefHandle TestKvaDbLib::define(const char *name, int owner, int type)
{
    KvaDbDefHandle d = nullptr;
    if (kvaDbAddAttributeDefinition(mDb, &d) != KVADB_OK || kvaDbSetAttributeDefinitionName(d, name) != KVADB_OK
        || kvaDbSetAttributeDefinitionOwner(d, owner) != KVADB_OK || kvaDbSetAttributeDefinitionType(d, type) != KVADB_OK)
        return nullptr;
    return d;
}

QByteArray TestKvaDbLib::write()
{
    const QString path = mDir.filePath("out.dbc");
    QFile file(path);
    // Truncate empties what an earlier test left in out.dbc. Whether the library itself cuts off
    // old content is checked in writesFromTheStart().
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        || kvaDbWriteFile(mDb, int(file.handle())) != KVADB_OK)
        return QByteArray();
    // Closed first, because the file is then opened a second time by its path.
    file.close();
    return readAll(path);
}

void TestKvaDbLib::statusCodes_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("expected");
    // Calls numbered in statusCodes().
    QTest::newRow("null database") << 0 << int(KVADB_BAD_HANDLE);
    QTest::newRow("message handle passed as signal") << 1 << int(KVADB_BAD_HANDLE);
    QTest::newRow("name with a blank") << 2 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("name beginning with a digit") << 3 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("standard identifier above 11 bits") << 4 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("extended identifier above 29 bits") << 5 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("extended identifier of 29 bits") << 6 << int(KVADB_OK);
    QTest::newRow("signal of no bits") << 7 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("enumeration default not a value") << 8 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("integer default outside its range") << 9 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("attribute of another owner") << 10 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("definition name used twice") << 11 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("signal name used twice in a message") << 12 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("write into a file open for reading only") << 13 << int(KVADB_FILE_ERROR);
    QTest::newRow("write before create") << 14 << int(KVADB_NOT_READY);
    QTest::newRow("load file given") << 15 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("dlc above 1785") << 16 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("no descriptor") << 17 << int(KVADB_BAD_ARGUMENT);
}

// Each row starts from the same setup: a message with a signal "A", an enumeration definition
// whose only value is 0, and an integer definition, both owned by signals. One call is then made
// and its status compared, so the setup must succeed in full for the row to mean anything.
void TestKvaDbLib::statusCodes()
{
    QFETCH(int, call);
    QFETCH(int, expected);
    KvaDbMsgHandle m = nullptr;
    KvaDbSigHandle s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    QCOMPARE(kvaDbSetSignalName(s, "A"), KVADB_OK);
    KvaDbDefHandle sigDef = define("SigDef", KVADB_OWNER_SIGNAL, KVADB_TYPE_ENUMERATION);
    QVERIFY(sigDef);
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(sigDef, "one", 0), KVADB_OK);
    KvaDbDefHandle intDef = define("IntDef", KVADB_OWNER_SIGNAL, KVADB_TYPE_INTEGER);
    QVERIFY(intDef);
    KvaDbAttrHandle a = nullptr;
    KvaDbHandle fresh = nullptr;
    KvaDbSigHandle s2 = nullptr;
    KvaDbResult status = KVADB_OK;
    switch (call) {
    case 0: status = kvaDbAddMsg(nullptr, &m); break;
    // The cast gets a message handle past the compiler; the library has to notice the wrong kind
    // at run time.
    case 1: status = kvaDbSetSignalName(reinterpret_cast<KvaDbSigHandle>(m), "B"); break;
    case 2: status = kvaDbSetMsgName(m, "Engine Speed"); break;
    case 3: status = kvaDbSetSignalName(s, "1st"); break;
    // 0x800 is one above 0x7FF, the largest identifier of 11 bits.
    case 4: status = kvaDbSetMsgId(m, 0x800, 0); break;
    // 0x20000000 is one above 0x1FFFFFFF, the largest identifier of 29 bits.
    case 5: status = kvaDbSetMsgId(m, 0x20000000, KVADB_EXTENDED_ID); break;
    // This is 0x1FFFFFFF with bit 31 set as well. Bit 31 marks an extended identifier and does not
    // count towards the 29 bits, so the call is accepted.
    case 6: status = kvaDbSetMsgId(m, 0x9FFFFFFF, KVADB_EXTENDED_ID); break;
    case 7: status = kvaDbSetSignalValueSize(s, 0, 0); break;
    // The setup added only the value 0, so 1 names nothing.
    case 8: status = kvaDbSetAttributeDefinitionEnumDefault(sigDef, 1); break;
    // The arguments are default, minimum and maximum: 11 lies outside 0 to 10.
    case 9: status = kvaDbSetAttributeDefinitionInt(intDef, 11, 0, 10); break;
    // The definition belongs to signals, and here it is attached to a message.
    case 10: status = kvaDbAddMsgAttribute(m, sigDef, &a); break;
    case 11: status = kvaDbSetAttributeDefinitionName(intDef, "SigDef"); break;
    case 12:
        QCOMPARE(kvaDbAddSignal(m, &s2), KVADB_OK);
        status = kvaDbSetSignalName(s2, "A");
        break;
    // The braces are needed because a switch may not jump past the initialization of the QFile
    // into a later case.
    case 13: {
        QFile file(mDir.filePath("x.dbc"));
        // Opening for writing makes sure that the file exists, since opening a missing file for
        // reading only would fail before the library is reached.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        status = kvaDbWriteFile(mDb, file.handle());
        break;
    }
    case 14: {
        QFile file(mDir.filePath("y.dbc"));
        // The descriptor is writable, so the missing kvaDbCreate is the one thing left to refuse.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(kvaDbOpen(&fresh), KVADB_OK);
        status = kvaDbWriteFile(fresh, file.handle());
        kvaDbClose(fresh);
        break;
    }
    case 17: status = kvaDbWriteFile(mDb, -1); break;
    case 15:
        // Needs a database of its own, because init() has already called kvaDbCreate on mDb.
        QCOMPARE(kvaDbOpen(&fresh), KVADB_OK);
        status = kvaDbCreate(fresh, "y", "other.dbc");
        kvaDbClose(fresh);
        break;
    case 16: status = kvaDbSetMsgDlc(m, 1786); break;
    // A row whose number has no case fails here instead of passing with the initial KVADB_OK.
    default: QFAIL("unknown call");
    }
    QCOMPARE(int(status), expected);
}

// After kvaDbClose every handle of that database is refused, the database
// handle included.
void TestKvaDbLib::handlesDieWithTheirDatabase()
{
    KvaDbMsgHandle m = nullptr;
    KvaDbSigHandle s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    KvaDbDefHandle d = define("A", KVADB_OWNER_SIGNAL, KVADB_TYPE_INTEGER);
    QVERIFY(d);
    QCOMPARE(kvaDbClose(mDb), KVADB_OK);
    // One handle of each kind is tried: message, signal, definition and the database itself. The
    // stale handles have to be recognised as such and answered with a status.
    QCOMPARE(kvaDbSetMsgDlc(m, 8), KVADB_BAD_HANDLE);
    QCOMPARE(kvaDbSetSignalValueSize(s, 0, 8), KVADB_BAD_HANDLE);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(d, 0, 0, 1), KVADB_BAD_HANDLE);
    QCOMPARE(kvaDbClose(mDb), KVADB_BAD_HANDLE);
    // Keeps cleanup() from closing the same handle once more.
    mDb = nullptr;
}

// Every message block, also one without signals, ends with one blank line;
// the comment, definition, default and value lines start at column 0 with
// single blanks and ";" right after the value.
void TestKvaDbLib::layout()
{
    KvaDbDefHandle cycle = define("GenMsgCycleTime", KVADB_OWNER_MESSAGE, KVADB_TYPE_INTEGER);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(cycle, 0, 0, 3600000), KVADB_OK);
    KvaDbDefHandle protocol = define("ProtocolType", KVADB_OWNER_DATABASE, KVADB_TYPE_STRING);
    QCOMPARE(kvaDbSetAttributeDefinitionString(protocol, ""), KVADB_OK);
    KvaDbAttrHandle a = nullptr;
    QCOMPARE(kvaDbAddAttribute(mDb, protocol, &a), KVADB_OK);
    // The length counts, not the terminator: 5 takes "J1939" out of "J1939xx".
    QCOMPARE(kvaDbSetAttributeValueString(a, "J1939xx", 5), KVADB_OK);

    KvaDbMsgHandle empty = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &empty), KVADB_OK);
    QCOMPARE(kvaDbSetMsgName(empty, "Empty"), KVADB_OK);
    // The written identifier has bit 31 set for an extended frame: 0x18EA80FE is 418021630, and
    // adding 2147483648 gives the 2565505278 expected below. The standard identifier 0x100 is
    // written as plain 256.
    QCOMPARE(kvaDbSetMsgId(empty, 0x18EA80FE, KVADB_EXTENDED_ID), KVADB_OK);
    KvaDbMsgHandle m = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbSetMsgName(m, "Speed"), KVADB_OK);
    QCOMPARE(kvaDbSetMsgId(m, 0x100, 0), KVADB_OK);
    // "Empty" gets no length of its own and is expected with the default of 8, while this one must
    // show 10.
    QCOMPARE(kvaDbSetMsgDlc(m, 10), KVADB_OK);
    QCOMPARE(kvaDbSetMsgComment(m, "Wheel speed"), KVADB_OK);
    QCOMPARE(kvaDbAddMsgAttribute(m, cycle, &a), KVADB_OK);
    QCOMPARE(kvaDbSetAttributeValueInt(a, 100), KVADB_OK);
    KvaDbSigHandle s = nullptr;
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    QCOMPARE(kvaDbSetSignalName(s, "Front"), KVADB_OK);
    // Start bit 8 and length 16 become "8|16" in the SG_ line. The factor, offset, range and unit
    // there are the defaults, as this test sets none.
    QCOMPARE(kvaDbSetSignalValueSize(s, 8, 16), KVADB_OK);

    const QByteArray text = write();
    QVERIFY(text.startsWith("VERSION \"\"\n\n\nNS_ :\n\tNS_DESC_\n"));
    // The whole rest of the file is compared, so a stray blank or a changed order of the sections
    // fails too.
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
    KvaDbDefHandle d = define("GenMsgSendType", KVADB_OWNER_MESSAGE, KVADB_TYPE_ENUMERATION);
    const char *texts[] = {"cyclic", "reserved", "cyclicIfActive", "reserved", "noMsgSendType"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, texts[i], i), KVADB_OK);
    // Numbers come in order: a gap or a number used twice is refused.
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "late", 7), KVADB_BAD_ARGUMENT);
    // The numbers 0 to 4 are taken, so 5 is the next one accepted: 7 leaves a gap and 2 is in use.
    // The following call has the right number and is refused for its empty text.
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "again", 2), KVADB_BAD_ARGUMENT);
    QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "", 5), KVADB_BAD_ARGUMENT);
    QCOMPARE(kvaDbSetAttributeDefinitionEnumDefault(d, 4), KVADB_OK);
    KvaDbMsgHandle m = nullptr;
    KvaDbAttrHandle a = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbSetMsgName(m, "M"), KVADB_OK);
    QCOMPARE(kvaDbAddMsgAttribute(m, d, &a), KVADB_OK);
    QCOMPARE(kvaDbSetAttributeValueEnumeration(a, 3), KVADB_OK);
    const QByteArray text = write();
    QVERIFY2(text.contains("BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"cyclic\",\"reserved\",\"cyclicIfActive\","
                           "\"reserved\",\"noMsgSendType\";\n"),
             text.constData());
    // The default is set by its number 4 but written as text, whereas the attribute value in the
    // next check is written as a number. With "reserved" standing for both 1 and 3, only the
    // number tells which one is meant.
    QVERIFY(text.contains("BA_DEF_DEF_ \"GenMsgSendType\" \"noMsgSendType\";\n"));
    QVERIFY(text.contains("BA_ \"GenMsgSendType\" BO_ 0 3;\n"));
}

void TestKvaDbLib::valuesOnMismatchedDefinitions_data()
{
    // asEnumeration selects the setter, independent of the type of the definition. The limits are
    // those set up in the test: three enumeration values, 0 to 2, and integers from 0 to 5120, so
    // 3 and 5121 are each one too high.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("asEnumeration");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("enumeration set as integer") << int(KVADB_TYPE_ENUMERATION) << false << 2 << int(KVADB_OK);
    QTest::newRow("integer set as enumeration") << int(KVADB_TYPE_INTEGER) << true << 200 << int(KVADB_OK);
    QTest::newRow("enumeration outside its values") << int(KVADB_TYPE_ENUMERATION) << false << 3
                                                   << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("integer above its maximum") << int(KVADB_TYPE_INTEGER) << true << 5121 << int(KVADB_BAD_ARGUMENT);
    QTest::newRow("string set as integer") << int(KVADB_TYPE_STRING) << false << 1 << int(KVADB_BAD_ARGUMENT);
}

// Integer and enumeration attributes keep the number whichever call sets
// it; the number is checked against the definition.
void TestKvaDbLib::valuesOnMismatchedDefinitions()
{
    QFETCH(int, type);
    QFETCH(bool, asEnumeration);
    QFETCH(int, value);
    QFETCH(int, expected);
    KvaDbDefHandle d = define("Attr", KVADB_OWNER_SIGNAL, type);
    QVERIFY(d);
    if (type == KVADB_TYPE_ENUMERATION) {
        // The three values share the text "v", so a number can only be found again by position.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kvaDbAddAttributeDefinitionEnum(d, "v", i), KVADB_OK);
    } else if (type == KVADB_TYPE_INTEGER) {
        QCOMPARE(kvaDbSetAttributeDefinitionInt(d, 64, 0, 5120), KVADB_OK);
    }
    KvaDbMsgHandle m = nullptr;
    KvaDbSigHandle s = nullptr;
    KvaDbAttrHandle a = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    QCOMPARE(kvaDbSetSignalName(s, "S"), KVADB_OK);
    QCOMPARE(kvaDbAddSignalAttribute(s, d, &a), KVADB_OK);
    const KvaDbResult status = asEnumeration ? kvaDbSetAttributeValueEnumeration(a, value)
                                             : kvaDbSetAttributeValueInt(a, value);
    QCOMPARE(int(status), expected);
    // For a string definition the number is refused, but a text is still accepted afterwards.
    if (type == KVADB_TYPE_STRING) {
        QCOMPARE(kvaDbSetAttributeValueString(a, "x", 1), KVADB_OK);
        return;
    }
    // Number types refuse a text. As this comes after the number was set, the checks below also
    // show that the refused call left the number alone.
    QCOMPARE(kvaDbSetAttributeValueString(a, "x", 1), KVADB_BAD_ARGUMENT);
    if (expected != KVADB_OK)
        return;
    // Starts at a value that no row uses, so a getter that reports success without storing
    // anything is noticed.
    int stored = -1;
    QCOMPARE(kvaDbGetSignalAttributeInt(s, "Attr", &stored), KVADB_OK);
    QCOMPARE(stored, value);
    // The message has no identifier set and is written as 0. For the first row the line reads: BA_
    // "Attr" SG_ 0 S 2;
    QVERIFY(write().contains(QByteArray("BA_ \"Attr\" SG_ 0 S ") + QByteArray::number(value) + ";\n"));
}

// Quotes and backslashes are escaped; a line break goes on on the next
// line, which ends the comment.
void TestKvaDbLib::quotedTexts()
{
    KvaDbMsgHandle m = nullptr;
    KvaDbSigHandle s = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbSetMsgName(m, "M"), KVADB_OK);
    QCOMPARE(kvaDbSetMsgComment(m, "a \"b\" c:\\d\r\nsecond"), KVADB_OK);
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    QCOMPARE(kvaDbSetSignalName(s, "S"), KVADB_OK);
    QCOMPARE(kvaDbSetSignalComment(s, "\u00fcber"), KVADB_OK);
    const QByteArray text = write();
    // The carriage return of the input is dropped and only the line feed reaches the file, each
    // quote gets a backslash and the backslash is doubled.
    QVERIFY2(text.contains("CM_ BO_ 0 \"a \\\"b\\\" c:\\\\d\nsecond\";\n"), text.constData());
    // The umlaut is expected as its two UTF-8 bytes. The literal is split because "b" and "e" are
    // hexadecimal digits and would otherwise be read as part of the \xbc escape.
    QVERIFY(text.contains("CM_ SG_ 0 S \"\xc3\xbc" "ber\";\n"));
}

// Sets up one message with one signal through the setters and then reaches both again by count and
// index, without using the original handles.
void TestKvaDbLib::readBack()
{
    KvaDbDefHandle spn = define("SPN", KVADB_OWNER_SIGNAL, KVADB_TYPE_INTEGER);
    QCOMPARE(kvaDbSetAttributeDefinitionInt(spn, 0, 0, 524287), KVADB_OK);
    KvaDbMsgHandle m = nullptr;
    QCOMPARE(kvaDbAddMsg(mDb, &m), KVADB_OK);
    QCOMPARE(kvaDbSetMsgName(m, "EEC1"), KVADB_OK);
    QCOMPARE(kvaDbSetMsgId(m, 0x0CF00400, KVADB_EXTENDED_ID), KVADB_OK);
    KvaDbSigHandle s = nullptr;
    KvaDbAttrHandle a = nullptr;
    QCOMPARE(kvaDbAddSignal(m, &s), KVADB_OK);
    QCOMPARE(kvaDbSetSignalValueSize(s, 24, 16), KVADB_OK);
    QCOMPARE(kvaDbAddSignalAttribute(s, spn, &a), KVADB_OK);
    QCOMPARE(kvaDbSetAttributeValueInt(a, 190), KVADB_OK);

    int count = 0;
    QCOMPARE(kvaDbGetMsgCount(mDb, &count), KVADB_OK);
    QCOMPARE(count, 1);
    KvaDbMsgHandle first = nullptr;
    QCOMPARE(kvaDbGetMsgByIndex(mDb, 0, &first), KVADB_OK);
    // Index 1 is one past the end. The calls below go on using first, so the refused call must
    // leave the handle in it unchanged.
    QCOMPARE(kvaDbGetMsgByIndex(mDb, 1, &first), KVADB_BAD_ARGUMENT);
    unsigned int id = 0;
    unsigned int flags = 0;
    QCOMPARE(kvaDbGetMsgId(first, &id, &flags), KVADB_OK);
    // The identifier was set as 0x0CF00400 and comes back with bit 31 added. Code that compares it
    // with a plain 29-bit identifier has to mask that bit.
    QCOMPARE(id, 0x8CF00400u);
    QCOMPARE(flags, KVADB_EXTENDED_ID);
    // Exactly enough for the four characters of "EEC1" and the terminator. With a size of 4 the
    // call is refused, not answered with a shortened name.
    char name[5];
    QCOMPARE(kvaDbGetMsgName(first, name, sizeof name), KVADB_OK);
    QCOMPARE(QByteArray(name), QByteArray("EEC1"));
    QCOMPARE(kvaDbGetMsgName(first, name, 4), KVADB_BAD_ARGUMENT);
    KvaDbSigHandle signal = nullptr;
    QCOMPARE(kvaDbGetSignalCount(first, &count), KVADB_OK);
    QCOMPARE(count, 1);
    QCOMPARE(kvaDbGetSignalByIndex(first, 0, &signal), KVADB_OK);
    int start = 0;
    int length = 0;
    QCOMPARE(kvaDbGetSignalValueSize(signal, &start, &length), KVADB_OK);
    QCOMPARE(start, 24);
    QCOMPARE(length, 16);
    int value = 0;
    QCOMPARE(kvaDbGetSignalAttributeInt(signal, "SPN", &value), KVADB_OK);
    QCOMPARE(value, 190);
    // The attribute sits on the signal, so asking its message for it finds nothing.
    QCOMPARE(kvaDbGetMsgAttributeInt(first, "SPN", &value), KVADB_BAD_ARGUMENT);
}

// The text goes into the descriptor from the file's start, and what a
// longer earlier content left is cut off; the descriptor stays open.
void TestKvaDbLib::writesFromTheStart()
{
    // The database has no messages, and its text serves as the reference. The call also leaves
    // out.dbc behind, which is opened again below without truncating.
    const QByteArray empty = write();
    QVERIFY(empty.startsWith("VERSION"));
    QFile file(mDir.filePath("out.dbc"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Three times the reference length, so two thirds of the filler would remain if the file were
    // not cut to its new size.
    QVERIFY(file.write(QByteArray(3 * empty.size(), 'x')) > 0);
    // Moves the position away from the start. A writer that began at the current position would
    // leave five filler bytes in front of "VERSION".
    QVERIFY(file.seek(5));
    QCOMPARE(kvaDbWriteFile(mDb, file.handle()), KVADB_OK);
    QVERIFY(file.isOpen());
    // isOpen() only tells what the QFile itself believes. Seeking and reading go through the
    // descriptor and would fail if the library had closed it.
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), empty);
}

QTEST_GUILESS_MAIN(TestKvaDbLib)
#include "tst_kvadblib.moc"
