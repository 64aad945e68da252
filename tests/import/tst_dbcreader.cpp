// The DBC line grammar shared by both DBC importers, and the DBC text reader
// that keeps messages, names, cycle times and signals in tables.

#include "basedbcimporter.h"
#include "dbcimporter.h"
#include "dbcreader.h"
#include "dbctesthelper.h"
#include "importrunner.h"
#include "rawcandbcimporter.h"

#include <QtTest>

using Reader = DbcLineReader;

// QTest::addColumn and QFETCH carry their values as meta types. This registration lets the enum be
// a test column, and it has to stand at global scope ahead of the first use in kinds_data.
Q_DECLARE_METATYPE(DbcLineReader::Kind)

namespace {

// The statements of a text other than blank lines.
QList<Reader::Statement> statementsOf(const QString &text)
{
    // Skipped statements stay in the list on purpose: the tests count them, so a damaged line
    // shows up as an entry, and a size of 0 proves that the text gave neither a statement nor a
    // complaint.
    QList<Reader::Statement> list;
    Reader reader(text);
    Reader::Statement s;
    // One statement object is handed to the reader again and again. The list stores a copy, so a
    // later call cannot alter entries already collected.
    while (reader.next(s)) {
        if (s.kind != Reader::Blank)
            list << s;
    }
    return list;
}

// The reader's tables: "id name cycle [signal@start/length:type ...]" per
// message in the order of getCanIDs.
QStringList dumpTables(const BASEDBCImporter &reader)
{
    // One line of text per message lets a test compare whole tables at once. "1 A 0 [S@0/8:5]"
    // reads as identifier 1, name A, no cycle time, and a signal S at start bit 0 with 8 bits and
    // data type 5.
    QStringList out;
    for (quint32 id : reader.getCanIDs()) {
        QStringList signalTexts;
        for (const DbcSignal &s : reader.getSignals(id))
            signalTexts << QStringLiteral("%1@%2/%3:%4").arg(s.name).arg(s.startBit).arg(s.bitLength).arg(s.dataType);
        // The arg calls run one after the other, so a name that itself held a marker such as %3
        // would be filled in by a later call. Names in new rows must not contain such markers.
        out << QStringLiteral("%1 %2 %3 [%4]")
                   .arg(id)
                   .arg(reader.getName(id))
                   .arg(reader.getCycleTime(id))
                   .arg(signalTexts.join(QLatin1Char(' ')));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, so the two must be renamed together, or the test runs
// without its rows and QFETCH fails.
class tst_DbcReader : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void signalColonSpellings_data();
    void signalColonSpellings();
    void cutStatementsAreSkipped_data();
    void cutStatementsAreSkipped();
    void headerAndIgnoredKinds();
    void symbolListSpellings_data();
    void symbolListSpellings();
    void malformedPositions_data();
    void malformedPositions();
    void commentsOverSeveralLines();
    void lineEnds();
    void tables_data();
    void tables();
    void signalRecord();
    void readErrors_data();
    void readErrors();
    void encodings();
    void notes();

private:
    // Shared by the tests and their data functions. The directory lives as long as the test
    // object, so a path stored in a row is still valid when that row runs; the files are removed
    // when the object is destroyed.
    QTemporaryDir tmp;
};

void tst_DbcReader::kinds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<DbcLineReader::Kind>("kind");
    // An SG_ line carries no identifier of its own, so signal rows expect 0. Linking a signal to
    // its message is the task of the tables, not of the line reader.
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("name");
    // Message and signal rows expect an empty value; attributes and comments put their payload
    // here, without the surrounding quotes or the closing semicolon.
    QTest::addColumn<QString>("value");

    // Identifiers follow the C prefixes: 0x100 is 256, and in the next row the leading zero makes
    // 0100 octal, which is 64 and not 100.
    QTest::newRow("message, hexadecimal id") << "BO_ 0x100 Door: 8 Body" << Reader::Message << 256u << "Door" << "";
    QTest::newRow("message, octal id") << "BO_ 0100 Door: 8 Body" << Reader::Message << 64u << "Door" << "";
    // 2566844672 is 0x98FEF100. Bit 31 marks an extended identifier in DBC files, and the line
    // reader must hand it on unchanged, because the importers still need it to tell the two
    // identifier formats apart.
    QTest::newRow("message, bit 31") << "BO_ 2566844672 CCVS: 8 Body" << Reader::Message << 2566844672u << "CCVS"
                                     << "";
    QTest::newRow("message, indented") << "  BO_ 300 Late: 8 X" << Reader::Message << 300u << "Late" << "";
    QTest::newRow("message, two blanks") << "BO_  300  Late: 8 X" << Reader::Message << 300u << "Late" << "";
    QTest::newRow("signal, two blanks") << "SG_  Speed  : 0|16@1+ (1,0) [0|0] \"\" X" << Reader::Signal << 0u
                                        << "Speed" << "";
    QTest::newRow("signal, tabs") << "\tSG_\tSpeed\t:\t0|16@1+\t(1,0)\t[0|0]\t\"\"\tX" << Reader::Signal << 0u
                                  << "Speed" << "";
    // The multiplexer mark stays part of the name, separated by one blank, so "Mode m2" is a
    // single name for the later lookups.
    QTest::newRow("signal, multiplexer") << " SG_ Mode m2 : 8|8@1- (1,0) [-128|127] \"\" Body" << Reader::Signal
                                         << 0u << "Mode m2" << "";
    QTest::newRow("signal, multiplexed multiplexer") << " SG_ Sub m3M : 8|8@1+ (1,0) [0|0] \"\" Body"
                                                     << Reader::Signal << 0u << "Sub m3M" << "";
    QTest::newRow("cycle time") << "BA_ \"GenMsgCycleTime\" BO_ 256 100;" << Reader::CycleTime << 256u << ""
                                << "100";
    QTest::newRow("cycle time, indented, blank before ;") << "  BA_  \"GenMsgCycleTime\" BO_ 0x10 50 ;"
                                                          << Reader::CycleTime << 16u << "" << "50";
    QTest::newRow("implementation") << "BA_ \"tavrin_implementation_type\" SG_ 1 Sig 1;"
                                    << Reader::ImplementationType << 1u << "Sig" << "1";
    QTest::newRow("variable name") << "BA_ \"tavrin_variable_name\" SG_ 1 Sig \"my_var\";" << Reader::VariableName
                                   << 1u << "Sig" << "my_var";
    QTest::newRow("bit size") << "BA_ \"tavrin_bitsize\" SG_ 1 Sig 200;" << Reader::BitSize << 1u << "Sig" << "200";
    QTest::newRow("SPN") << "BA_ \"SPN\" SG_ 2364539904 EngineSpeed 190;" << Reader::SpnNumber << 2364539904u
                         << "EngineSpeed" << "190";
    QTest::newRow("start value") << "BA_ \"GenSigStartValue\" SG_ 1 Sig 5;" << Reader::StartValue << 1u << "Sig"
                                 << "5";
    QTest::newRow("signal type") << "BA_ \"SigType\" SG_ 1 Sig 8;" << Reader::SignalType << 1u << "Sig" << "8";
    // Without the C++ escapes the text is "Speed \"raw\"; in km/h". The semicolon inside the
    // quotes must not end the statement, and the backslashes in front of the inner quotes are
    // dropped from the value.
    QTest::newRow("signal comment") << "CM_ SG_ 1 Sig \"Speed \\\"raw\\\"; in km/h\";" << Reader::SignalComment
                                    << 1u << "Sig" << "Speed \"raw\"; in km/h";
    QTest::newRow("message comment, indented") << "\tCM_ BO_ 0x7FF \"Last standard id\";"
                                               << Reader::MessageComment << 0x7FFu << "" << "Last standard id";
    // The quoted text may touch the name or identifier in front of it.
    QTest::newRow("signal comment, quote touching the name")
        << "CM_ SG_ 771 carx\"Car x \\\"raw\\\"\";" << Reader::SignalComment << 771u << "carx" << "Car x \"raw\"";
    QTest::newRow("message comment, quote touching the identifier")
        << "CM_ BO_ 771\"Brake unit\" ;" << Reader::MessageComment << 771u << "" << "Brake unit";
}

void tst_DbcReader::kinds()
{
    QFETCH(QString, line);
    QFETCH(DbcLineReader::Kind, kind);
    QFETCH(quint32, id);
    QFETCH(QString, name);
    QFETCH(QString, value);

    const QList<Reader::Statement> list = statementsOf(line);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].kind, kind);
    QCOMPARE(list[0].id, id);
    QCOMPARE(list[0].name, name);
    QCOMPARE(list[0].value, value);
    // Line numbers count from 1, as the notes show them to the user.
    QCOMPARE(list[0].line, 1);
}

// The colon after a signal's name or multiplexer mark may stand alone or
// touch its neighbours; every spelling reads as the independent DBC readers
// read it.
void tst_DbcReader::signalColonSpellings_data()
{
    QTest::addColumn<QString>("line");
    // The expected text ends in the data type, which follows from length and sign: 8 bits unsigned
    // give 5, 16 bits unsigned 6, 8 bits signed 2, and the odd sizes 2 and 4 bits give 100 and
    // 102.
    QTest::addColumn<QString>("signal");

    QTest::newRow("spaced") << "SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" X"
                            << "Speed 0|16 (0.1,0) [0|6553.5] \"km/h\" type 6";
    QTest::newRow("glued to the name") << "SG_ P: 0|8@1+ (1,0) [0|0] \"\" X" << "P 0|8 (1,0) [0|0] \"\" type 5";
    QTest::newRow("glued to the name, signed") << " SG_ Temp: 8|8@1- (0.5,-40) [-40|87.5] \"C\" X"
                                               << "Temp 8|8 (0.5,-40) [-40|87.5] \"C\" type 2";
    QTest::newRow("glued to the position") << "SG_ Speed :0|16@1+ (1,0) [0|0] \"\" X"
                                           << "Speed 0|16 (1,0) [0|0] \"\" type 6";
    QTest::newRow("glued on both sides") << "SG_ Speed:0|16@1+ (1,0) [0|0] \"\" X"
                                         << "Speed 0|16 (1,0) [0|0] \"\" type 6";
    QTest::newRow("mark spaced") << "SG_ Mode m2 : 8|8@1- (1,0) [-128|127] \"\" X"
                                 << "Mode m2 8|8 (1,0) [-128|127] \"\" type 2";
    QTest::newRow("glued to a mark") << "SG_ SwitchStatus2 m0: 8|2@1+ (1,0) [0|3] \"\" X"
                                     << "SwitchStatus2 m0 8|2 (1,0) [0|3] \"\" type 100";
    QTest::newRow("glued to the multiplexer") << "SG_ Sel M: 0|8@1+ (1,0) [0|0] \"\" X"
                                              << "Sel M 0|8 (1,0) [0|0] \"\" type 5";
    QTest::newRow("glued to a multiplexed multiplexer") << "\tSG_ Sub m3M: 16|4@1+ (1,0) [0|15] \"\" X"
                                                         << "Sub m3M 16|4 (1,0) [0|15] \"\" type 102";
    QTest::newRow("mark glued to the position") << "SG_ Mode m1 :8|8@1+ (1,0) [0|0] \"\" X"
                                                << "Mode m1 8|8 (1,0) [0|0] \"\" type 5";
    // The scaling and the range are taken by their brackets.
    QTest::newRow("blank after the scaling's comma") << "SG_ Volt : 0|8@1+ (0.1, 0) [0|25.5] \"V\" X"
                                                     << "Volt 0|8 (0.1,0) [0|25.5] \"V\" type 5";
    QTest::newRow("range glued to the scaling") << "SG_ Gear : 8|8@1+ (1,0)[0|255] \"\" X"
                                                << "Gear 8|8 (1,0) [0|255] \"\" type 5";
    // Blanks within the round and square brackets vanish, so "( 2 , -1 )" gives factor 2 and
    // offset -1. A reader that split the line at blanks alone would see several tokens here.
    QTest::newRow("blanks inside the brackets") << "SG_ Level : 16|8@1- ( 2 , -1 ) [ -100 | 100 ] \"%\" X"
                                                << "Level 16|8 (2,-1) [-100|100] \"%\" type 2";
    QTest::newRow("unit glued to the range") << "SG_ Flow : 24|16@1+ (1,0) [0|65535]\"l/h\" X"
                                             << "Flow 24|16 (1,0) [0|65535] \"l/h\" type 6";
    // The blanks in the unit "km / h" must survive, although blanks separate tokens elsewhere on
    // the line.
    QTest::newRow("scaling glued to the position") << "SG_ Flow : 24|16@1+(1,0) [0|0] \"km / h\" X"
                                                   << "Flow 24|16 (1,0) [0|0] \"km / h\" type 6";
    // The receiver is not among the values a signal needs, so a line that ends after its unit is
    // complete.
    QTest::newRow("no receiver") << "SG_ Last : 56|8@1+ (1,0) [0|0] \"\"" << "Last 56|8 (1,0) [0|0] \"\" type 5";
}

void tst_DbcReader::signalColonSpellings()
{
    QFETCH(QString, line);
    QFETCH(QString, signal);

    const QList<Reader::Statement> list = statementsOf(line);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].kind, Reader::Signal);
    const DbcSignal &s = list[0].signal;
    // The statement repeats the name of its signal record, mark included, so callers may use
    // either one.
    QCOMPARE(list[0].name, s.name);
    // The unit is inserted with its quotes. In the row with the unit "%" the percent sign is
    // followed by a quote, which makes no place marker, so the last arg call still fills in the
    // type alone.
    QCOMPARE(QStringLiteral("%1 %2|%3 (%4,%5) [%6|%7] %8 type %9")
                 .arg(s.name)
                 .arg(s.startBit)
                 .arg(s.bitLength)
                 .arg(s.factor)
                 .arg(s.offset)
                 .arg(s.minimum)
                 .arg(s.maximum)
                 .arg(s.unit)
                 .arg(s.dataType),
             signal);
}

// A statement that ends before a token its kind uses, or whose tokens lack
// their separators, is skipped as a whole.
void tst_DbcReader::cutStatementsAreSkipped_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<DbcLineReader::Kind>("kind");

    struct Full
    {
        const char *text;
        DbcLineReader::Kind kind;
        // The count includes the keyword. For a message it is 3: BO_, the identifier and the name.
        // The size and the sender come after that, so "BO_ 256 Door:" would already be a complete
        // statement and is not produced as a cut row.
        int used; // tokens the kind uses
    };
    const Full full[] = {
        {"BO_ 256 Door: 8 Body", Reader::Message, 3},
        {"SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Body", Reader::Signal, 7},
        {"SG_ Mode m2 : 8|8@1- (1,0) [-128|127] \"\" Body", Reader::Signal, 8},
        {"BA_ \"GenMsgCycleTime\" BO_ 256 100;", Reader::CycleTime, 5},
        {"BA_ \"tavrin_implementation_type\" SG_ 1 Sig 1;", Reader::ImplementationType, 6},
        {"BA_ \"tavrin_variable_name\" SG_ 1 Sig \"v\";", Reader::VariableName, 6},
        {"BA_ \"tavrin_bitsize\" SG_ 1 Sig 200;", Reader::BitSize, 6},
        {"BA_ \"SPN\" SG_ 1 Sig 190;", Reader::SpnNumber, 6},
        {"BA_ \"GenSigStartValue\" SG_ 1 Sig 5;", Reader::StartValue, 6},
        {"BA_ \"SigType\" SG_ 1 Sig 8;", Reader::SignalType, 6},
        {"CM_ SG_ 1 Sig \"text\";", Reader::SignalComment, 5},
        {"CM_ BO_ 1 \"text\";", Reader::MessageComment, 4},
    };
    for (const Full &f : full) {
        // Splitting at single blanks matches the reader's tokens because no quoted text in the
        // table above contains a blank. A new entry must keep to that, or its count of used tokens
        // would be wrong.
        const QStringList tokens = QString::fromLatin1(f.text).split(QLatin1Char(' '));
        // Cut after token 0 the kind is not known yet for BA_ and CM_.
        for (int cut = 1; cut < f.used; ++cut) {
            // BO_ and SG_ name their kind at once. An attribute needs its name and the object
            // keyword, three tokens; a comment needs two. Thus BA_ "SPN" is expected with the kind
            // Blank, while BA_ "SPN" SG_ is expected with SpnNumber.
            const bool known = f.kind == Reader::Message || f.kind == Reader::Signal || cut >= 3
                || (cut == 2 && f.kind == Reader::SignalComment) || (cut == 2 && f.kind == Reader::MessageComment);
            QTest::addRow("%s cut after token %d", f.text, cut - 1)
                << QStringList(tokens.mid(0, cut)).join(QLatin1Char(' ')) << (known ? f.kind : Reader::Blank);
        }
    }
    QTest::newRow("position without |") << "SG_ S : 016@1+ (1,0) [0|0] \"\" X" << Reader::Signal;
    QTest::newRow("position without @") << "SG_ S : 0|161+ (1,0) [0|0] \"\" X" << Reader::Signal;
    QTest::newRow("scaling without ,") << "SG_ S : 0|16@1+ (1;0) [0|0] \"\" X" << Reader::Signal;
    QTest::newRow("range without |") << "SG_ S : 0|16@1+ (1,0) [0,0] \"\" X" << Reader::Signal;
    QTest::newRow("no colon after a mark") << "SG_ S m1 0|16@1+ (1,0) [0|0] \"\" X" << Reader::Signal;
    // The colon inside the unit "a:b" must not be taken for the missing colon after the name.
    QTest::newRow("no colon at all") << "SG_ S 0|16@1+ (1,0) [0|0] \"a:b\" X" << Reader::Signal;
    QTest::newRow("three pieces before the colon") << "SG_ S m1 x: 0|16@1+ (1,0) [0|0] \"\" X" << Reader::Signal;
    QTest::newRow("no name before the colon") << "SG_ : 0|16@1+ (1,0) [0|0] \"\" X" << Reader::Signal;
    QTest::newRow("glued colon, unit missing") << "SG_ S: 0|16@1+ (1,0) [0|0]" << Reader::Signal;
    QTest::newRow("identifier no number") << "BO_ Door 256: 8 Body" << Reader::Message;
    // 4294967296 is 2 to the power of 32, one more than a quint32 can hold. It must be refused,
    // since cutting it to 32 bits would turn it into identifier 0.
    QTest::newRow("identifier above 32 bits") << "BO_ 4294967296 Big: 8 Body" << Reader::Message;
    QTest::newRow("attribute identifier no number") << "BA_ \"SPN\" SG_ x Sig 190;" << Reader::SpnNumber;
    QTest::newRow("comment identifier no number") << "CM_ BO_ -1 \"text\";" << Reader::MessageComment;
}

void tst_DbcReader::cutStatementsAreSkipped()
{
    QFETCH(QString, line);
    QFETCH(DbcLineReader::Kind, kind);

    // The statement after it is read as usual.
    const QList<Reader::Statement> list = statementsOf(line + QStringLiteral("\nBO_ 5 Next: 8 X\n"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].kind, Reader::Skipped);
    // The skipped entry still tells what the line was meant to be, as far as its tokens reveal it.
    QCOMPARE(list[0].skippedKind, kind);
    QCOMPARE(list[1].kind, Reader::Message);
    QCOMPARE(list[1].name, QStringLiteral("Next"));
}

void tst_DbcReader::headerAndIgnoredKinds()
{
    // The header block, the tab-indented NS_ list and every kind that no
    // importer keeps give no statement.
    const QString text = QStringLiteral(
        "VERSION \"1.0\"\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tSIG_VALTYPE_\n\tBO_TX_BU_\n"
        "\tSG_MUL_VAL_\n\nBS_:\n\nBU_: Engine Body\nVAL_TABLE_ Gear 1 \"Drive\" 0 \"Park\" ;\n"
        "BO_TX_BU_ 256 : Body,Engine;\nSG_MUL_VAL_ 1024 Temp Selector 0-0;\n"
        "# a comment line\nBA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 65535;\nBA_DEF_DEF_  \"GenMsgCycleTime\" 0;\n"
        "BA_ \"BusType\" \"CAN\";\nBA_ \"GenMsgSendType\" BO_ 256 0;\nBA_ \"SPN\" BO_ 256 3;\n"
        "CM_ \"Database comment\";\nCM_ BU_ Engine \"Engine control unit\";\n"
        "CM_ BU_ Body\"Body unit\";\nCM_ EV_ Env\"Environment\";\nVAL_ 256 Open 1 \"Open\" 0 \"Closed\" ;\n"
        "SIG_VALTYPE_ 256 Ratio : 1;\nEV_ Env: 0 [0|0] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n");
    // Zero entries also means no skipped ones: these lines are ignored without a complaint. That
    // covers known attributes on an unexpected object, such as BA_ "SPN" BO_, and comments on
    // nodes or on the whole database.
    QCOMPARE(statementsOf(text).size(), 0);

    // The indented list ends at the first line that is not a single symbol.
    const QList<Reader::Statement> list = statementsOf(QStringLiteral("NS_ :\n\tCM_\n\tBA_\n BO_ 1 A: 8 X\n"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].kind, Reader::Message);
    QCOMPARE(list[0].line, 4);
}

// The symbol list opens with its colon apart or touching; its indented
// names are no statements, so nothing is noted.
void tst_DbcReader::symbolListSpellings_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("colon apart") << "NS_ :";
    QTest::newRow("colon touching") << "NS_:";
    QTest::newRow("colon touching, tab-indented names") << "NS_:\t";
}

void tst_DbcReader::symbolListSpellings()
{
    QFETCH(QString, opening);

    // The names are indented partly by a tab and partly by four blanks. CM_, BA_ and the like are
    // keywords too, so a list opening that went unrecognised would turn them into cut statements.
    const QString text = QStringLiteral("VERSION \"\"\n\n") + opening
        + QStringLiteral("\n\tNS_DESC_\n    CM_\n    BA_DEF_\n    BA_\n\tVAL_\n\nBS_:\n\nBU_: Engine Body\n\n"
                         "BO_ 1 A: 8 Engine\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Body\n");
    const QList<Reader::Statement> list = statementsOf(text);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].kind, Reader::Message);
    QCOMPARE(list[1].kind, Reader::Signal);

    // The second half runs the full import, where skipped lines would surface as an error text.
    // The project is declared ahead of the reader that gets its raw pointer, so it is destroyed
    // after the reader.
    auto db = newProject();
    BASEDBCImporter reader;
    reader.setDatabase(db.get());
    reader.setImportFileName(writeDbc(tmp, text));
    const ImportRun run = runImport(reader);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpTables(reader), QStringList{"1 A 0 [S@0/8:5]"});
}

// A start bit or length that is no decimal number, or does not fit (32 bits
// for the start, 16 for the length), and a byte order or sign other than
// 0 or 1 and "+" or "-", make the signal line unreadable: both imports skip
// and name it, and store nothing of it.
void tst_DbcReader::malformedPositions_data()
{
    QTest::addColumn<QString>("position");

    QTest::newRow("start no number") << "x|8@1+";
    QTest::newRow("start negative") << "-8|8@1+";
    // This is 2 to the power of 32, the first value that does not fit. The length row with 65536
    // tests the same edge for 16 bits, where a cut value would silently become 0.
    QTest::newRow("start above 32 bits") << "4294967296|8@1+";
    // Unlike message identifiers, which may be written as 0x100, positions accept decimal digits
    // alone.
    QTest::newRow("start hexadecimal") << "0x10|8@1+";
    QTest::newRow("start with a sign") << "+8|8@1+";
    QTest::newRow("start empty") << "|8@1+";
    QTest::newRow("length above 16 bits") << "8|65536@1+";
    QTest::newRow("length no number") << "8|y@1+";
    QTest::newRow("length empty") << "8|@1+";
    // The byte order is 0 or 1 and the sign "+" or "-", nothing else.
    QTest::newRow("byte order 4") << "8|8@4+";
    QTest::newRow("byte order x") << "8|8@x+";
    QTest::newRow("byte order x, signed") << "8|8@x-";
    QTest::newRow("byte order two digits") << "8|8@01+";
    QTest::newRow("sign a letter") << "8|8@1s";
    QTest::newRow("sign missing") << "8|8@1";
    QTest::newRow("byte order and sign missing") << "8|8@";
    QTest::newRow("sign twice") << "8|8@0+-";
}

void tst_DbcReader::malformedPositions()
{
    QFETCH(QString, position);

    const QString text = QStringLiteral("BO_ 2566844672 CCVS: 8 X\n SG_ Good : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                        " SG_ Bad : %1 (1,0) [0|0] \"\" X\n")
                             .arg(position);
    const QList<Reader::Statement> list = statementsOf(text);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[2].kind, Reader::Skipped);
    QCOMPARE(list[2].skippedKind, Reader::Signal);
    const QString note = QStringLiteral("1 line(s) could not be read and were skipped: lines 3.");

    auto rawDb = newProject();
    // Both importers get the same text, each with a project of its own, so entries stored by the
    // first cannot hide a failure of the second.
    RawCanDBCImporter raw;
    raw.setDatabase(rawDb.get());
    raw.setActiveLine(255);
    raw.setImportFileName(writeDbc(tmp, text));
    raw.directionFilter = 0x55;
    const ImportRun rawRun = runImport(raw);
    QCOMPARE(rawRun.errors.size(), 1);
    // The first line of the error text is a heading and is left out. The section runs to the end
    // of the text, so any further note would make the comparison fail.
    QCOMPARE(rawRun.errors[0].section(QLatin1Char('\n'), 1), note);
    // The file's identifier 0x98FEF100 is stored as 38fef100: the extended mark moves from bit 31
    // to bit 29, and the 29 identifier bits 0x18FEF100 stay as they are.
    QCOMPARE(dumpCANIDs(*rawDb, 255), QStringList{"38fef100 CCVS 0 55 1 | 0:Good:0:8:5:2:good"});

    auto j1939Db = newProject();
    DBCImporter j1939;
    j1939.setDatabase(j1939Db.get());
    j1939.setActiveLine(255);
    j1939.setImportFileName(writeDbc(tmp, text));
    const ImportRun j1939Run = runImport(j1939);
    QCOMPARE(j1939Run.errors.size(), 1);
    QCOMPARE(j1939Run.errors[0].section(QLatin1Char('\n'), 1), note);
    // The J1939 import takes the identifier apart: 0x18FEF100 holds the parameter group FEF1 and,
    // in its top three bits, priority 6, and both appear in this line.
    QCOMPARE(dumpPGNs(*j1939Db, 255), QStringList{"fef1 CCVS 6 0 1  | 0:0:Good:5:2:good:0:0:"});
}

void tst_DbcReader::commentsOverSeveralLines()
{
    const QString text = QStringLiteral("CM_ SG_ 100 Speed \"First line\nBO_ 999 NotAMessage: 8 Body\n\n"
                                        "# not skipped here\nlast line\";\nBO_ 100 Real: 8 X\n"
                                        "CM_ BO_ 100 \"open \\\" quote\nclosed\";\n");
    const QList<Reader::Statement> list = statementsOf(text);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].kind, Reader::SignalComment);
    // The inner BO_, the empty line and the line starting with # belong to the text while the
    // quote is open. The reader must look for the closing quote before it judges a line by its
    // first word.
    QCOMPARE(list[0].value,
             QStringLiteral("First line\nBO_ 999 NotAMessage: 8 Body\n\n# not skipped here\nlast line"));
    QCOMPARE(list[1].kind, Reader::Message);
    QCOMPARE(list[1].line, 6);
    QCOMPARE(list[2].kind, Reader::MessageComment);
    QCOMPARE(list[2].value, QStringLiteral("open \" quote\nclosed"));

    // Every character between the quotes stays, the white space before each
    // line break and at the start of a continued line too; the indentation
    // in front of CM_ goes.
    const QString kept = QStringLiteral("Blank \nTab\t\n \tthird");
    for (const QString &comment : {"CM_ BO_ 7 \"" + kept + "\";", " \tCM_ SG_ 7 Sig \"" + kept + "\" ; "}) {
        const QList<Reader::Statement> three = statementsOf(comment + QStringLiteral("\nBO_ 7 M: 8 X\n"));
        QCOMPARE(three.size(), 2);
        QCOMPARE(three[0].value, kept);
        QCOMPARE(three[1].line, 4);
    }

    // A text that never closes loses only its own line.
    const QList<Reader::Statement> open =
        statementsOf(QStringLiteral("CM_ BO_ 1 \"never closed;\nBO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"));
    QCOMPARE(open.size(), 3);
    QCOMPARE(open[0].kind, Reader::Skipped);
    QCOMPARE(open[0].skippedKind, Reader::MessageComment);
    QCOMPARE(open[1].kind, Reader::Message);
    QCOMPARE(open[2].kind, Reader::Signal);
}

void tst_DbcReader::lineEnds()
{
    for (const QString &end : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}) {
        const QList<Reader::Statement> list = statementsOf(QStringLiteral("BO_ 1 A: 8 X") + end + end
                                                           + QStringLiteral(" SG_ S : 0|8@1+ (1,0) [0|0] \"\" X")
                                                           + end);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("A"));
        QCOMPARE(list[1].name, QStringLiteral("S"));
        QCOMPARE(list[1].line, 3);
    }
}

void tst_DbcReader::tables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tables");

    // The marker %1 takes the start bit, so the rows can place 8-bit signals freely and show the
    // order in which the table returns them.
    const QString sig8 = QStringLiteral(" : %1|8@1+ (1,0) [0|0] \"\" X\n");
    // Two blocks of one identifier are merged: the first name stays, and the signals of both are
    // sorted by start bit. B at bit 0 therefore comes before A at bit 8, although it was read
    // later.
    QTest::newRow("two BO_ of one identifier")
        << "BO_ 7 First: 8 X\n SG_ A" + sig8.arg(8) + "\nBO_ 7 Second: 8 X\n SG_ B" + sig8.arg(0)
        << QStringList{"7 First 0 [B@0/8:5 A@8/8:5]"};
    QTest::newRow("indented BO_ gets its own signals")
        << "BO_ 1 A: 8 X\n SG_ S1" + sig8.arg(0) + " BO_ 2 B: 8 X\n SG_ S2" + sig8.arg(0)
        << QStringList{"1 A 0 [S1@0/8:5]", "2 B 0 [S2@0/8:5]"};
    // Names need to be unique within one message, not in the file: both messages keep their own S.
    QTest::newRow("messages 1 and 12 apart")
        << "BO_ 1 A: 8 X\n SG_ S" + sig8.arg(0) + "BO_ 12 B: 8 X\n SG_ S" + sig8.arg(8) + " SG_ T" + sig8.arg(0)
        << QStringList{"1 A 0 [S@0/8:5]", "12 B 0 [T@0/8:5 S@8/8:5]"};
    QTest::newRow("first signal of one name is kept")
        << "BO_ 1 A: 8 X\n SG_ S" + sig8.arg(0) + " SG_ S : 8|16@1- (1,0) [0|0] \"\" X\n"
        << QStringList{"1 A 0 [S@0/8:5]"};
    {
        // Beyond 32 signals names are found through an index.
        QString many = QStringLiteral("BO_ 1 A: 64 X\n");
        QStringList dumped;
        // This writes S0 to S33, 34 signals, with S33 starting at bit 264. The extra line repeats
        // that last name at bit 400, so the index must also know names added beyond the first 32.
        for (int i = 0; i < 34; ++i) {
            many += QStringLiteral(" SG_ S%1").arg(i) + sig8.arg(i * 8);
            dumped << QStringLiteral("S%1@%2/8:5").arg(i).arg(i * 8);
        }
        many += QStringLiteral(" SG_ S33 : 400|4@1+ (1,0) [0|0] \"\" X\n");
        QTest::newRow("first signal of one name is kept, many signals")
            << many << QStringList{"1 A 0 [" + dumped.join(QLatin1Char(' ')) + "]"};
    }
    // The expected order puts B before A at bit 8, as in the file. Sorting has to be stable and
    // must not fall back on the names.
    QTest::newRow("equal start bits keep the file order")
        << "BO_ 1 A: 8 X\n SG_ B m1" + sig8.arg(8) + " SG_ A m0" + sig8.arg(8) + " SG_ M M" + sig8.arg(0)
        << QStringList{"1 A 0 [M M@0/8:5 B m1@8/8:5 A m0@8/8:5]"};
    QTest::newRow("blank lines do not end a message")
        << "BO_ 1 A: 8 X\n\n\n SG_ S" + sig8.arg(0) << QStringList{"1 A 0 [S@0/8:5]"};
    QTest::newRow("BO_TX_BU_ and SG_MUL_VAL_ are no message or signal")
        << "BO_ 1 A: 8 X\nBO_TX_BU_ 2 : X;\nSG_MUL_VAL_ 1 S M 0-0;\n SG_ S" + sig8.arg(0)
        << QStringList{"1 A 0 [S@0/8:5]"};
    // The time for message 2 arrives before its BO_ line and must be kept until then. 70000 would
    // not fit in 16 bits. For message 1 the later line wins, and 0x20 is read as 32.
    QTest::newRow("cycle times, also before the message and above 16 bits")
        << "BA_ \"GenMsgCycleTime\" BO_ 2 70000;\nBO_ 1 A: 8 X\nBO_ 2 B: 8 X\n"
           "BA_ \"GenMsgCycleTime\" BO_ 1 100;\nBA_ \"GenMsgCycleTime\" BO_ 1 0x20;"
        << QStringList{"1 A 32 []", "2 B 70000 []"};
    // The signals after the pseudo-message must not fall to message 1, the last real one. The
    // following row checks the same for a BO_ line that cannot be read: either line ends the block
    // before it.
    QTest::newRow("pseudo-message and its signals left out")
        << "BO_ 1 A: 8 X\n SG_ S" + sig8.arg(0) + "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
           " SG_ Orphan" + sig8.arg(8)
        << QStringList{"1 A 0 [S@0/8:5]"};
    QTest::newRow("signals of an unreadable BO_ go nowhere")
        << "BO_ 1 A: 8 X\n SG_ S" + sig8.arg(0) + "BO_ x B: 8 X\n SG_ T" + sig8.arg(8)
        << QStringList{"1 A 0 [S@0/8:5]"};
    QTest::newRow("comment lines with BO_ inside")
        << "BO_ 1 A: 8 X\nCM_ BO_ 1 \"see\nBO_ 2 B: 8 X\";\n SG_ S" + sig8.arg(0)
        << QStringList{"1 A 0 [S@0/8:5]"};
}

void tst_DbcReader::tables()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tables);

    BASEDBCImporter reader;
    reader.setImportFileName(writeDbc(tmp, text));
    QString error;
    // Called directly, readFile needs no database: it fills the tables of the reader and reports a
    // failure through its argument.
    QVERIFY2(reader.readFile(error), qPrintable(error));
    QCOMPARE(dumpTables(reader), tables);
}

void tst_DbcReader::signalRecord()
{
    BASEDBCImporter reader;
    reader.setImportFileName(writeDbc(
        tmp, QStringLiteral("  SG_ Early : 0|1@1+ (1,0) [0|1] \"\" X\nBO_ 256 Door: 8 Body\n"
                            "   SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Body\n"
                            " SG_ Mode m2 : 8|8@0- (1,-1.5) [-128|127] \"\" Body\n")));
    QString error;
    QVERIFY(reader.readFile(error));
    QCOMPARE(reader.getCanIDs(), QList<quint32>{256});
    // An identifier that is not in the file gives an empty name and a cycle time of 0 instead of
    // an error.
    QCOMPARE(reader.getName(99), QString());
    QCOMPARE(reader.getCycleTime(99), 0u);

    const QList<DbcSignal> door = reader.getSignals(256);
    QCOMPARE(door.size(), 2);
    const DbcSignal speed = door[0];
    QCOMPARE(speed.name, QStringLiteral("Speed"));
    QCOMPARE(speed.startBit, 0u);
    QCOMPARE(speed.bitLength, quint16(16));
    QCOMPARE(speed.dataType, 6u);
    QCOMPARE(speed.factor, 0.1);
    // QCOMPARE allows a tiny relative difference between doubles, but against 0.0 this leaves no
    // room, so the offset has to be exactly zero.
    QCOMPARE(speed.offset, 0.0);
    QCOMPARE(speed.minimum, 0.0);
    QCOMPARE(speed.maximum, 6553.5);
    QCOMPARE(speed.unit, QStringLiteral("\"km/h\""));
    QVERIFY(!speed.bigEndian);
    const DbcSignal mode = door[1];
    QCOMPARE(mode.name, QStringLiteral("Mode m2"));
    // Mode is 8 bits, signed and big-endian, and has the same type 2 as a little-endian one. The
    // byte order is kept in its own flag and does not change the type.
    QCOMPARE(mode.dataType, 2u);
    QCOMPARE(mode.offset, -1.5);
    QCOMPARE(mode.minimum, -128.0);
    QVERIFY(mode.isSigned);
    QVERIFY(mode.bigEndian);

    // A signal before any message belongs to none: it is not kept, and
    // the notes name its line.
    QVERIFY(reader.getSignals(0).isEmpty());
    // The section takes just the second line of the text, which follows the heading.
    QCOMPARE(reader.notes().text(QStringLiteral("f")).section(QLatin1Char('\n'), 1, 1),
             QStringLiteral("1 signal line(s) outside a message block were not imported: lines 1."));

    quint32 start = 0;
    quint16 length = 0;
    // The start bit and the length come back through the last two arguments, the type as the
    // result. "8|16@1-" gives start 8, length 16 and type 3 for 16 bits signed.
    QCOMPARE(BASEDBCImporter::getDataType(QStringLiteral("8|16@1-"), start, length), 3u);
    QCOMPARE(start, 8u);
    QCOMPARE(length, quint16(16));
}

void tst_DbcReader::readErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << tmp.filePath(QStringLiteral("missing.dbc")) << "Cannot open the file";
    QTest::newRow("only comment lines") << writeDbc(tmp, QStringLiteral("# one\n\n# two\n")) << "holds no message";
    QTest::newRow("only a pseudo-message")
        << writeDbc(tmp, QStringLiteral("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"))
        << "holds no message";
    // The zero character is appended as a QChar, because a zero inside a plain C string would end
    // the text there. The valid message in front of it must not rescue the file.
    QTest::newRow("binary") << writeDbc(tmp, QStringLiteral("BO_ 1 A: 8 X\n") + QChar(0) + QStringLiteral("x"))
                            << "not a text file";
}

void tst_DbcReader::readErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, error);

    auto db = newProject();
    BASEDBCImporter reader;
    reader.setDatabase(db.get());
    reader.setImportFileName(path);
    const ImportRun run = runImport(reader);
    // A failed import still reports 100 exactly once, so a progress display waiting for the end is
    // not left hanging.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors[0].contains(error), qPrintable(run.errors[0]));
    QVERIFY(reader.getCanIDs().isEmpty());
}

void tst_DbcReader::encodings()
{
    const QString text = QStringLiteral("BO_ 1 T\u00FCr: 8 X\n SG_ Gr\u00F6\u00DFe : 0|8@1+ (1,0) [0|0] \"\u00B0C\" X\n");
    const QStringList paths = {writeDbc(tmp, text, "UTF-8"), writeDbc(tmp, text, "Windows-1252"),
                               writeDbc(tmp, text, "UTF-16LE", QByteArray("\xFF\xFE", 2)),
                               writeDbc(tmp, text, "UTF-16BE", QByteArray("\xFE\xFF", 2))};
    for (const QString &path : paths) {
        BASEDBCImporter reader;
        reader.setImportFileName(path);
        QString error;
        QVERIFY2(reader.readFile(error), qPrintable(error));
        QCOMPARE(reader.getName(1), QStringLiteral("T\u00FCr"));
        QCOMPARE(reader.getSignals(1).value(0).name, QStringLiteral("Gr\u00F6\u00DFe"));
        QCOMPARE(reader.getSignals(1).value(0).unit, QStringLiteral("\"\u00B0C\""));
    }
}

void tst_DbcReader::notes()
{
    QString text = QStringLiteral("BO_ 1 Motorola: 8 X\n SG_ S : 7|8@0+ (1,0) [0|0] \"\" X\n");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral(" SG_ Broken%1 : 8|8@1+\n").arg(i);
    auto db = newProject();
    BASEDBCImporter reader;
    reader.setDatabase(db.get());
    reader.setImportFileName(writeDbc(tmp, text));
    const ImportRun run = runImport(reader);
    QCOMPARE(run.errors.size(), 1);
    // The note lists ten line numbers, 3 to 12, and counts the remaining two, 13 and 14. The outer
    // parentheses around the expected list are needed, because the preprocessor would otherwise
    // split the macro's arguments at the comma inside the braces.
    QCOMPARE(run.errors[0].split(QLatin1Char('\n')).mid(1),
             (QStringList{"12 line(s) could not be read and were skipped: lines 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 and 2 "
                          "more.",
                          "Big-endian signals were imported with their start bits as written in 1 message(s): "
                          "Motorola."}));
    QCOMPARE(reader.getSignals(1).size(), 1);
}

// The generated main creates a QCoreApplication, so the tests run without a display. The .moc file
// below must stay included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_DbcReader)
#include "tst_dbcreader.moc"
