// J1939 DBC import: parameter groups and SPNs from messages and signals,
// dummy SPNs, SPN numbers, the system's own signal attributes, comments,
// message blocks, groups cut at 256 entries, what the notes tell (groups of
// several messages, identifiers wider than 29 bits, widths without a data
// type), and the files of the system's DBC writer and of public tools.

#include "dbcimporter.h"
#include "dbctesthelper.h"
#include "importrunner.h"

#include <QtTest>

namespace {

// The markers are name, start bit and length; the rest is fixed: little-endian (@1), unsigned (+),
// factor 1, offset 0. Rows that need a signed or big-endian signal, or a multiplexer mark, spell
// out their own SG_ line. The leading space and the final line break belong to the line, so calls
// can simply be concatenated.
const QString kSig = QStringLiteral(" SG_ %1 : %2|%3@1+ (1,0) [0|0] \"\" X\n");

QString sig(const char *name, int start, int length)
{
    return kSig.arg(QLatin1String(name)).arg(start).arg(length);
}

} // namespace

// Each case writes DBC text to a temporary file, or picks a data file, runs a new importer over it
// and compares the database with expected dump strings. The importer's messages are checked
// through the ImportRun that runImport returns. Qt Test calls init() before each data row, so a
// row starts with a new project and the SPN numbers it expects do not depend on the rows before
// it. Only variableNames() works without a database and calls the importer directly.
class tst_DBCImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void groups_data();
    void groups();
    void notes_data();
    void notes();
    void existingSpnNumbersAreKept();
    void groupCutAt256();
    void writerFile();
    void publicFile();
    void nothingToImport();
    void variableNames_data();
    void variableNames();

private:
    // The importer reads from a path, so inline text goes through a file in tmp and then takes the
    // same way as the data files.
    ImportRun import(const QString &text) { return importFile(writeDbc(tmp, text)); }
    ImportRun importFile(const QString &path)
    {
        DBCImporter importer;
        importer.setDatabase(db.get());
        importer.setActiveLine(255);
        importer.setImportFileName(path);
        return runImport(importer);
    }

    // Owned here; the importer gets only the raw pointer and is gone when importFile() returns,
    // while the database stays for the checks.
    std::unique_ptr<ObjectDataBase> db;
    QTemporaryDir tmp;
};

void tst_DBCImporter::init()
{
    db = newProject();
}

// Each row pairs a DBC text with the expected dump, one string per group. Padding is measured from
// the furthest bit used so far, not from the end of the previous signal. In the row of multiplexed
// signals, Sig covers bits 8 to 23 and Other bits 8 to 15, so the dummy before Tail at bit 32 has
// 8 bits (24 to 31), not 16.
void tst_DBCImporter::groups_data()
{
    QTest::addColumn<QString>("text");
    // A dump string holds the group number in hex, name, priority, cycle time, entry count and
    // comment. After the bar follow the entries as SPN:position:name:data type:implementation
    // type:variable name:bit size:default value:comment. A bit size of 0 means that the data type
    // alone gives the width, so 8 bits are stored as type 5 and 16 bits as type 6, both with size
    // 0.
    QTest::addColumn<QStringList>("stored");

    // Identifiers: priority 6, PDU2 group 0xFEF1, source address 0x80, bit 31.
    QTest::newRow("priority and PDU2 group")
        << "BO_ 2566844800 CCVS: 8 X\n" + sig("A", 0, 8) << QStringList{"fef1 CCVS 6 0 1  | 0:0:A:5:2:a:0:0:"};
    // 2565537536 is 0x98EAFF00. The PDU format 0xEA is below 0xF0, so the low byte 0xFF is a
    // destination address; it stays in the stored number, which is 0xEAFF and not 0xEA00.
    QTest::newRow("PDU1 keeps its destination")
        << "BO_ 2565537536 Req: 8 X\n" + sig("A", 0, 8) << QStringList{"eaff Req 6 0 1  | 0:0:A:5:2:a:0:0:"};
    // 2348810243 is 0x8C000003: priority 3, group 0, source address 3. A check that takes group
    // number 0 for "no group" would lose this message.
    QTest::newRow("PGN 0 is a group")
        << "BO_ 2348810243 TSC1: 8 X\n" + sig("A", 0, 8) << QStringList{"0 TSC1 3 0 1  | 0:0:A:5:2:a:0:0:"};
    // A and B differ only in their source address (0x80 and 0x81), so both are group 0xFEF1. B
    // comes later and wins with its own 200, not with A's 100. C is group 0xFEF2, and its 70000 is
    // limited to 65535 instead of wrapping round to 4464.
    QTest::newRow("cycle time of the message kept, at most 65535")
        << "BO_ 2566844800 A: 8 X\n\nBO_ 2566844801 B: 8 X\n\nBO_ 2566845056 C: 8 X\n"
           "BA_ \"GenMsgCycleTime\" BO_ 2566844800 100;\nBA_ \"GenMsgCycleTime\" BO_ 2566844801 200;\n"
           "BA_ \"GenMsgCycleTime\" BO_ 2566845056 70000;\n"
        << QStringList{"fef1 B 6 200 0  |", "fef2 C 6 65535 0  |"};
    // Identifier 256 is 0x100, which gives group 1 with priority 0. A ends at bit 8 and B starts
    // at bit 16, so an 8-bit dummy fills the gap. Dummies and unnumbered signals draw on the same
    // run of free numbers in entry order: the dummy takes 0, B takes 1.
    QTest::newRow("SPN 190, dummy 0, then 1")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + sig("B", 16, 8) + "BA_ \"SPN\" SG_ 256 A 190;\n"
        << QStringList{"1 M 0 0 3  | 190:0:A:5:2:a:0:0: 0:1:Dummy:5:0::0:0:Dummy Entry 1:2:B:5:2:b:0:0:"};
    QTest::newRow("first signal at bit 8")
        << "BO_ 256 M: 8 X\n" + sig("A", 8, 16) << QStringList{"1 M 0 0 2  | 0:0:Dummy:5:0::0:0:Dummy Entry 1:1:A:6:2:a:0:0:"};
    // Gaps that no fixed-width type holds keep their widths as bit sizes;
    // positions are entry numbers, so a signal far in a long frame has one.
    QTest::newRow("gaps of 55 and of 236 bits, a signal at bit 300")
        << "BO_ 256 M: 64 X\n" + sig("A", 0, 8) + sig("B", 63, 1) + sig("C", 300, 16)
        << QStringList{"1 M 0 0 5  | 0:0:A:5:2:a:0:0: 1:1:Dummy:0:0::55:0:Dummy Entry 2:2:B:1:2:b:0:0: "
                       "3:3:Dummy:10:0::236:0:Dummy Entry 4:4:C:6:2:c:0:0:"};
    // B's number 1 is reserved before free numbers are handed out, although B comes last. The
    // dummy takes 0, and A has to skip 1 and take 2.
    QTest::newRow("dummy SPNs and unnumbered signals leave the file's numbers")
        << "BO_ 256 M: 8 X\n" + sig("A", 8, 8) + sig("B", 16, 8) + "BA_ \"SPN\" SG_ 256 B 1;\n"
        << QStringList{"1 M 0 0 3  | 0:0:Dummy:5:0::0:0:Dummy Entry 2:1:A:5:2:a:0:0: 1:2:B:5:2:b:0:0:"};
    // The first signal keeps 84; the second counts up from the number it asked for to the next
    // free one, 85, instead of falling back to the lowest free number.
    QTest::newRow("one SPN number twice")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + sig("B", 8, 8) + "BA_ \"SPN\" SG_ 256 A 84;\nBA_ \"SPN\" SG_ 256 B 84;\n"
        << QStringList{"1 M 0 0 2  | 84:0:A:5:2:a:0:0: 85:1:B:5:2:b:0:0:"};
    // For A the later 0 is ignored and 70 stays. For B the later 71 replaces 70, so the two
    // signals do not clash in the end and B needs no substitute number.
    QTest::newRow("SPN 0 replaces nothing, another number does")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + sig("B", 8, 8)
               + "BA_ \"SPN\" SG_ 256 A 70;\nBA_ \"SPN\" SG_ 256 A 0;\nBA_ \"SPN\" SG_ 256 B 70;\n"
                 "BA_ \"SPN\" SG_ 256 B 71;\n"
        << QStringList{"1 M 0 0 2  | 70:0:A:5:2:a:0:0: 71:1:B:5:2:b:0:0:"};
    // Implementation type 0 is stored as 0, while 1 is stored as 2, the value that signals without
    // the attribute get as well. SigType 8 turns Text into data type 121, and the bit size
    // attribute replaces the 8 bits of the signal line with 200. SigType 3 leaves Plain with the
    // type its width gives.
    QTest::newRow("own attributes")
        << "BO_ 256 M: 8 X\n" + sig("Managed", 0, 8) + sig("Variable", 8, 8) + sig("Plain", 16, 8)
               + sig("Named", 24, 8) + sig("Text", 32, 8)
               + "BA_ \"tavrin_implementation_type\" SG_ 256 Managed 0;\n"
                 "BA_ \"tavrin_implementation_type\" SG_ 256 Variable 1;\n"
                 "BA_ \"tavrin_variable_name\" SG_ 256 Variable \"\";\n"
                 "BA_ \"tavrin_variable_name\" SG_ 256 Named \"my_name\";\n"
                 "BA_ \"SigType\" SG_ 256 Text 8;\nBA_ \"tavrin_bitsize\" SG_ 256 Text 200;\n"
                 "BA_ \"SigType\" SG_ 256 Plain 3;\n"
        << QStringList{"1 M 0 0 5  | 0:0:Managed:5:0:managed:0:0: 1:1:Variable:5:2::0:0: 2:2:Plain:5:2:plain:0:0: "
                       "3:3:Named:5:2:my_name:0:0: 4:4:Text:121:2:text:200:0:"};
    // A start value that is not a number, such as x, leaves the default at 0 and does not stop the
    // import.
    QTest::newRow("start value is the default value")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + sig("B", 8, 8)
               + "BA_ \"GenSigStartValue\" SG_ 256 A 5;\nBA_ \"GenSigStartValue\" SG_ 256 B x;\n"
        << QStringList{"1 M 0 0 2  | 0:0:A:5:2:a:0:5: 1:1:B:5:2:b:0:0:"};
    // Only the enclosing quotes go; an escaped quote inside the text becomes a plain one. A
    // comment runs on over line breaks up to its closing quote. Group 2 also shows that a message
    // without signals is still stored, with 0 entries.
    QTest::newRow("comments lose their quotes, in every form")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + sig("B", 8, 8) + "\nBO_ 512 N: 8 X\n"
               + "CM_ BO_ 256 \"One line\";\nCM_ BO_ 512 \"First\nsecond\";\n"
                 "CM_ SG_ 256 A \"Signal \\\"A\\\"\";\nCM_ SG_ 256 B \"Over\nthree\nlines\";\n"
        << QStringList{"1 M 0 0 2 One line | 0:0:A:5:2:a:0:0:Signal \"A\" 1:1:B:5:2:b:0:0:Over\nthree\nlines",
                       "2 N 0 0 0 First\nsecond |"};
    // The white space before CM_ must not hide the statement, while the white space inside the
    // quotes is part of the text. Trimming whole lines while reading would pass the first half of
    // this row and break the second.
    QTest::newRow("comment lines keep the white space before their breaks")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + "\n \tCM_ SG_ 256 A \"Blank \nTab\t\n  indented\";\n"
        << QStringList{"1 M 0 0 1  | 0:0:A:5:2:a:0:0:Blank \nTab\t\n  indented"};
    // Attributes and comments name a multiplexed signal without its mark.
    QTest::newRow("multiplexed signals")
        << "BO_ 256 M: 8 X\n SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Sig m1 : 8|16@1+ (1,0) [0|0] \"\" X\n"
           " SG_ Other m2 : 8|8@1+ (1,0) [0|0] \"\" X\n" + sig("Tail", 32, 8)
               + "BA_ \"SPN\" SG_ 256 Sig 300;\nCM_ SG_ 256 Sig \"Muxed\";\n"
        << QStringList{"1 M 0 0 5  | 0:0:Sel M:5:2:selm:0:0: 300:1:Sig m1:6:2:sigm1:0:0:Muxed "
                       "1:2:Other m2:5:2:otherm2:0:0: 2:3:Dummy:5:0::0:0:Dummy Entry 3:4:Tail:5:2:tail:0:0:"};
    // Here the colon follows the name or mark without a space. It must end up neither in the
    // stored name ("Sel M") nor in the name that attributes are matched by, or Sig would miss its
    // SPN 300.
    QTest::newRow("colons glued to names and marks")
        << "BO_ 256 M: 8 X\n SG_ Sel M: 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Sig m0: 8|8@1+ (1,0) [0|0] \"\" X\n"
           " SG_ P: 16|8@1+ (1,0) [0|0] \"\" X\nBA_ \"SPN\" SG_ 256 Sig 300;\n"
        << QStringList{"1 M 0 0 3  | 0:0:Sel M:5:2:selm:0:0: 300:1:Sig m0:5:2:sigm0:0:0: 1:2:P:5:2:p:0:0:"};
    // Without the new block, B would land in group 1 as a second signal at bit 0 and group 2 would
    // be empty.
    QTest::newRow("BO_ right after signal lines opens its own block")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + "BO_ 512 N: 8 X\n" + sig("B", 0, 8)
        << QStringList{"1 M 0 0 1  | 0:0:A:5:2:a:0:0:", "2 N 0 0 1  | 0:0:B:5:2:b:0:0:"};
    // The later message replaces the group as a whole: B and the comment of the first message are
    // gone, nothing is merged. The variable name of A is the plain "a", so the replaced signal of
    // the same name does not force a suffix on it.
    QTest::newRow("a later message of the group is the group")
        << "BO_ 2566844800 First: 8 X\n" + sig("A", 0, 8) + sig("B", 8, 8) + "\nBO_ 2566844801 Second: 8 X\n"
               + sig("A", 0, 8) + "CM_ BO_ 2566844800 \"first\";\n"
        << QStringList{"fef1 Second 6 0 1  | 0:0:A:5:2:a:0:0:"};
    // A blank line closes a block, so Lost belongs to no message and is dropped. The end of the
    // file closes a block too; otherwise N would be missing.
    QTest::newRow("last block without a blank line, signals outside a block")
        << "BO_ 256 M: 8 X\n" + sig("A", 0, 8) + "\n" + sig("Lost", 8, 8) + "BO_ 512 N: 8 X\n" + sig("B", 0, 8)
        << QStringList{"1 M 0 0 1  | 0:0:A:5:2:a:0:0:", "2 N 0 0 1  | 0:0:B:5:2:b:0:0:"};
    // 3221225472 is 0xC0000000, the identifier under which DBC files collect signals that belong
    // to no message. Its SPN 99 must not reach the signal of the same name in message 256, so
    // attributes are matched by identifier and name together.
    QTest::newRow("pseudo-message not imported")
        << "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n" + sig("Orphan", 0, 8)
               + "\nBO_ 256 M: 8 X\n" + sig("Orphan", 0, 8) + "BA_ \"SPN\" SG_ 3221225472 Orphan 99;\n"
        << QStringList{"1 M 0 0 1  | 0:0:Orphan:5:2:orphan:0:0:"};
}

void tst_DBCImporter::groups()
{
    QFETCH(QString, text);
    QFETCH(QStringList, stored);

    const ImportRun run = import(text);
    // The import reports progress exactly once, with 100.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(dumpPGNs(*db, 255), stored);
    // Imported groups are stored under direction 0x55, which the tests below read back; nothing
    // may appear under 0x77.
    QCOMPARE(db->getPGNs(255, 0x77, false), QList<quint32>());
}

// These rows also pin down the notes. Entries are laid out by start bit and width alone: the row
// of widths places Last at bits 64 to 126 although its message states 8 bytes. In the signed row
// the big-endian Odd starts at 29 and has 33 bits, so with the start bit taken as written Wide
// follows at 62 without a dummy.
void tst_DBCImporter::notes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("notes");

    // EEC1 (PGN 0xF004) from the source addresses 0x0F, 0x00 and 0x03, each
    // with SPNs 899 and 190; the attribute lines of the last message come
    // first.
    const QString eec1 = QStringLiteral(" SG_ TorqueMode : 0|%1@1+ (1,0) [0|0] \"\" X\n"
                                        " SG_ EngineSpeed : %2|16@1+ (1,0) [0|0] \"\" X\n");
    // arg() replaces both %1 at once, so one call gives the two SPN lines of a message.
    const QString spns = QStringLiteral("BA_ \"SPN\" SG_ %1 TorqueMode 899;\nBA_ \"SPN\" SG_ %1 EngineSpeed 190;\n");
    // The order of the messages in the file decides, not their source addresses: the last one,
    // from address 0x03, is kept. Its attributes come before those of the others, so a later line
    // for another identifier must not overwrite them: the cycle time stays 20, not 10. Its layout
    // is kept too, with 4 bits of TorqueMode, a 4-bit dummy and EngineSpeed at bit 8.
    QTest::newRow("one group from three messages")
        << "BO_ 2364539919 EEC1_Retarder: 8 R\n" + eec1.arg(8).arg(16) + "\nBO_ 2364539904 EEC1: 8 Engine\n"
               + eec1.arg(8).arg(24) + "\nBO_ 2364539907 EEC1_Trans: 8 Trans\n" + eec1.arg(4).arg(8)
               + "\nBA_ \"GenMsgCycleTime\" BO_ 2364539907 20;\nCM_ BO_ 2364539907 \"Transmission\";\n"
               + spns.arg(2364539907u) + spns.arg(2364539919u) + spns.arg(2364539904u)
               + "BA_ \"GenMsgCycleTime\" BO_ 2364539904 10;\nCM_ BO_ 2364539904 \"Engine\";\n"
        << QStringList{"f004 EEC1_Trans 3 20 3 Transmission | 899:0:TorqueMode:102:2:torquemode:0:0: "
                       "0:1:Dummy:102:0::0:0:Dummy Entry 190:2:EngineSpeed:6:2:enginespeed:0:0:"}
        << QStringList{"These parameter groups come from more than one message; the last one is kept: 0xF004."};

    // 0xBCF00405 is 0x3CF00405 with the extended-frame mark: 30 bits, whose
    // bits 8 to 25 would make it the later message of EEC1's group 0xF004.
    QTest::newRow("identifier wider than 29 bits")
        << "BO_ 2364539904 EEC1: 8 Engine\n" + sig("EngineSpeed", 24, 16) + "\nBO_ 3169846277 Wide: 8 X\n"
               + sig("EngineSpeed", 0, 8)
               + "BA_ \"GenMsgCycleTime\" BO_ 3169846277 50;\nBA_ \"SPN\" SG_ 3169846277 EngineSpeed 999;\n"
                 "CM_ BO_ 3169846277 \"wide\";\nBA_ \"SPN\" SG_ 2364539904 EngineSpeed 190;\n"
        << QStringList{"f004 EEC1 3 0 2  | 0:0:Dummy:22:0::0:0:Dummy Entry 190:1:EngineSpeed:6:2:enginespeed:0:0:"}
        << QStringList{"1 message(s) have no valid CAN identifier and were not imported: Wide."};

    // A text (SigType 8) needs no width of its own; the others keep theirs
    // as bit size. A width of the system's own bit fields (9 bits) has its
    // type.
    QTest::newRow("widths without a data type")
        << "BO_ 256 M: 8 X\n" + sig("Nine", 0, 9) + sig("Byte", 9, 8) + sig("Odd", 17, 33) + sig("Text", 50, 14)
               + sig("Last", 64, 63) + "BA_ \"SigType\" SG_ 256 Text 8;\n"
        << QStringList{"1 M 0 0 5  | 0:0:Nine:106:2:nine:0:0: 1:1:Byte:5:2:byte:0:0: 2:2:Odd:0:2:odd:33:0: "
                       "3:3:Text:121:2:text:14:0: 4:4:Last:0:2:last:63:0:"}
        << QStringList{"2 signal(s) have a width that no J1939 data type takes and were imported without a data "
                       "type: M.Odd (33 bits), M.Last (63 bits)."};

    // A signed signal keeps its sign in the smallest signed type, its width
    // as bit size where the type is wider; no signed type holds 72 bits.
    QTest::newRow("signed signals of every width")
        << "BO_ 256 M: 64 X\n SG_ One : 0|1@1- (1,0) [0|0] \"\" X\n SG_ Twelve : 1|12@1- (1,0) [0|0] \"\" X\n"
           " SG_ Word : 13|16@1- (1,0) [0|0] \"\" X\n SG_ Odd : 29|33@0- (1,0) [0|0] \"\" X\n"
           " SG_ Wide : 62|72@1- (1,0) [0|0] \"\" X\n"
        << QStringList{"1 M 0 0 5  | 0:0:One:2:2:one:1:0: 1:1:Twelve:3:2:twelve:12:0: 2:2:Word:3:2:word:0:0: "
                       "3:3:Odd:21:2:odd:33:0: 4:4:Wide:10:2:wide:72:0:"}
        << QStringList{"Big-endian signals were imported with their start bits as written in 1 message(s): M.",
                       "1 signal(s) are signed but wider than any signed data type (64 bits); they were imported "
                       "as octet strings, without their sign: M.Wide (72 bits)."};
}

void tst_DBCImporter::notes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, notes);

    const ImportRun run = import(text);
    QCOMPARE(dumpPGNs(*db, 255), stored);
    // All notes of a run arrive as one message with one note per line, even when there are two of
    // them.
    QCOMPARE(run.errors.size(), 1);
    // The first line is a heading and is left out of the comparison; the order of the notes after
    // it counts.
    QCOMPARE(run.errors[0].split(QLatin1Char('\n')).mid(1), notes);
}

// Numbers a group has before the run are never reused.
void tst_DBCImporter::existingSpnNumbersAreKept()
{
    ObjectDataBase::PGN group;
    group.direction = 0x55;
    // The group has to exist before SPNs can be added to it, with the direction that the importer
    // uses; otherwise the run would not meet these old numbers.
    QVERIFY(db->addPGN(255, 1, group));
    ObjectDataBase::SPN old;
    old.name = QStringLiteral("Old");
    QVERIFY(db->addSPN(255, 1, 0x55, 190, old));
    QVERIFY(db->addSPN(255, 1, 0x55, 0, old));

    // A starts at bit 8, so the import needs a dummy as well as A. The dummy finds 0 taken and
    // gets 1; A asks for 190, finds it taken and gets 191.
    const ImportRun run = import("BO_ 256 M: 8 X\n" + sig("A", 8, 8) + "BA_ \"SPN\" SG_ 256 A 190;\n");
    QCOMPARE(run.errors, QStringList());
    // The old entries stay in front and the imported ones are appended, so the list is not sorted
    // by number. The run gives no note about the changed number.
    QCOMPARE(db->getSPNs(255, 1, 0x55), (QList<quint32>{190, 0, 1, 191}));
    QCOMPARE(db->getPGNMappingCount(255, 1, 0x55), quint8(4));
}

void tst_DBCImporter::groupCutAt256()
{
    // 2147549184 is 0x80010000: the extended-frame mark and group 0x100.
    QString text = QStringLiteral("BO_ 2147549184 Bits: 64 X\n");
    // The 300 one-bit signals lie side by side, so no dummies use up entries and the cut falls
    // exactly after B255.
    for (int bit = 0; bit < 300; ++bit)
        text += kSig.arg(QStringLiteral("B%1").arg(bit)).arg(bit).arg(1);
    const ImportRun run = import(text);
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(run.errors[0].section(QLatin1Char('\n'), 1),
             QStringLiteral("1 message(s) need more than 256 entries; only the first 256 were imported: Bits."));
    const QList<quint32> spns = db->getSPNs(255, 0x100, 0x55);
    QCOMPARE(spns.size(), 256);
    ObjectDataBase::SPN last;
    QVERIFY(db->getSPNData(255, 0x100, 0x55, spns.last(), last));
    QCOMPARE(last.name, QStringLiteral("B255"));
    // Positions are stored in a quint8, so 255 is the highest one; a 257th entry would wrap round
    // to position 0.
    QCOMPARE(last.pos, quint8(255));
    QCOMPARE(last.datatype, quint16(1));
}

// The file form of the system's DBC writer comes back with the SPNs it
// encodes.
void tst_DBCImporter::writerFile()
{
    const ImportRun run = importFile(dbcData("j1939writer.dbc"));
    QCOMPARE(run.errors, QStringList());
    // Groups 0 and 0xF003 both have a dummy with number 0: free numbers are looked for within a
    // group, not across the whole file.
    QCOMPARE(dumpPGNs(*db, 255),
             (QStringList{
                 "0 TSC1 3 10 4 Torque/Speed Control 1 | 695:0:Override_Mode:100:2:tsc1_mode:0:0: "
                 "696:1:Speed_Condition:100:0:speedcondition:0:0: 0:2:Dummy:102:0::0:0:Dummy Entry "
                 "898:3:Requested_Speed:6:2:tsc1_speed:0:0:Speed the engine is asked to hold",
                 "ea80 Request 6 0 1  | 2540:0:PGN_Requested:22:0:pgnrequested:0:0:",
                 "f003 EEC2 3 50 5 Electronic Engine Controller 2 | 558:0:Low_Idle_Switch:100:0:lowidleswitch:0:0: "
                 "559:1:Kickdown_Switch:100:0:kickdownswitch:0:0: 0:2:Dummy:102:0::0:0:Dummy Entry "
                 "91:3:Pedal_Position:5:2:pedal_pos:0:0:Accelerator pedal position 1\nin percent of the full travel "
                 "237:4:Pedal_Text:121:2:pedal_text:200:0:"}));
}

void tst_DBCImporter::publicFile()
{
    const ImportRun run = importFile(dbcData("public.dbc"));
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(run.errors[0].section(QLatin1Char('\n'), 1),
             QStringLiteral("Signals that overlap an earlier signal were imported without padding in 1 message(s): Mux."));
    // Temp m0 and Volt m1 in group 4 follow each other without a dummy, as the note about overlaps
    // says. In the comment of EngineSpeed one line starts with BO_; it must stay text and not open
    // a message. In group 0xF004 the two dummies take 0 and 1 around the file's own 512.
    QCOMPARE(dumpPGNs(*db, 255),
             (QStringList{"1 Door 0 100 3 Door state and speed | 0:0:Open:1:2:open:0:0: "
                          "1:1:Dummy:105:0::0:0:Dummy Entry 2:2:Speed:6:2:speed:0:0:",
                          "4 Mux 0 0 3  | 0:0:Selector M:5:2:selectorm:0:0: "
                          "1:1:Temp m0:3:2:tempm0:0:0:Temperature while the selector is 0 2:2:Volt m1:6:2:voltm1:0:0:",
                          "8 Float 0 0 1  | 0:0:Ratio:4:2:ratio:0:0:",
                          "f004 EEC1 3 20 5  | 899:0:TorqueMode:102:2:torquemode:0:0: 0:1:Dummy:102:0::0:0:Dummy Entry "
                          "512:2:DriverDemand:5:2:driverdemand:0:125: 1:3:Dummy:5:0::0:0:Dummy Entry "
                          "190:4:EngineSpeed:6:2:enginespeed:0:0:Actual engine speed\nBO_ 999 NotAMessage: 8 Body\n"
                          "calculated over one revolution",
                          "fef1 CCVS 6 0 4  | 0:0:Dummy:100:0::0:0:Dummy Entry 70:1:ParkingBrake:100:2:parkingbrake:0:0: "
                          "1:2:Dummy:102:0::0:0:Dummy Entry 84:3:WheelSpeed:6:2:wheelspeed:0:0:"}));
}

void tst_DBCImporter::nothingToImport()
{
    const ImportRun run = import(QStringLiteral("# only a comment\n\n# and another\n"));
    // Progress reaches 100 even when nothing is found, so a caller waiting for the end is not left
    // hanging.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.errors[0].contains(QLatin1String("holds no message")));
    QCOMPARE(db->getPGNs(255, 0, false), QList<quint32>());
}

// Names are proposed in lower case with underscores dropped. The importer remembers what it has
// proposed, so names that differ only in case would collide: "Speed" takes "speed", and the second
// one gets the group number in hex as a suffix, "speed_fef1".
void tst_DBCImporter::variableNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("varnames");

    QTest::newRow("camel case") << QStringList{"EngineSpeed"} << QStringList{"enginespeed"};
    QTest::newRow("with _ and digits") << QStringList{"Engine_Speed_2"} << QStringList{"enginespeed2"};
    QTest::newRow("upper case") << QStringList{"ABS_Active"} << QStringList{"absactive"};
    QTest::newRow("lower case") << QStringList{"speed"} << QStringList{"speed"};
    QTest::newRow("proposed before") << QStringList{"Speed", "speed"} << QStringList{"speed", "speed_fef1"};
}

void tst_DBCImporter::variableNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, varnames);

    // One importer has to serve all names of a row; a new one per name would not know the earlier
    // proposals, and the last row would fail.
    DBCImporter importer;
    QStringList proposed;
    for (const QString &name : names)
        proposed << importer.proposeVarname(0xFEF1, name);
    QCOMPARE(proposed, varnames);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DBCImporter)
#include "tst_dbcimporter.moc"
