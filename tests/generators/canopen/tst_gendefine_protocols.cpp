/*
 * Fills an object database with network lines, messages and settings, has the classic or the
 * version 4 generator write gen_define.h from it, and checks the defines in the result. Each test
 * row gets a fresh database and output directory from init(), adds its lines first and its
 * settings after them, and then calls generate(), which returns the header text. Single values are
 * picked out with valueOf(), while the golden test compares whole headers and the last test
 * compares the two generators with each other. j1939Cobs() writes no header and asks the
 * generators for their count directly.
 */
#include "codefinegenerator.h"
#include "gendefinegenerator.h"
#include "objectdatabase.h"

#include <QtTest>

#include "generatedtext.h"

#include <memory>

using Settings = QList<QPair<QString, QString>>;

namespace {

// The macro has to expand to a string literal, because it is pasted to the next literal at compile
// time. goldenFiles() reads its expected headers here and also writes them here when
// ZVX_UPDATE_GOLDEN is set.
const QString GoldenDir = QStringLiteral(ZVX_TEST_DATA_DIR "/gendefine");

// The value text of a define ("" with the name missing), and whether it
// is there at all.
QString valueOf(const QString &text, const QString &name)
{
    // The separator is space plus tab, or else one space or one tab, and further blanks belong to
    // the value. So "X \t14" gives "14", while a list written as tab and " 2u, 0u" keeps its
    // leading space, which the expected texts below repeat. Since a separator must follow the
    // name, CO_COB_CNT does not match a longer name that starts with it.
    const QRegularExpression line(QStringLiteral("^#define ") + QRegularExpression::escape(name)
                                      + QStringLiteral("(?: \\t|[ \\t])(.*)$"),
                                  QRegularExpression::MultilineOption);
    // Takes the first definition in the text, so a second one with another value goes unnoticed
    // here. Tests that care about duplicates also count the name.
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<missing>");
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so rows share no database or files. A
// slot ending in _data supplies the rows for the slot of the same name, and its column names and
// types must match the QFETCH calls there.
class TestGenDefineProtocols : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();
    void j1939Cobs_data();
    void j1939Cobs();
    void j1939Defines_data();
    void j1939Defines();
    void j1939MultiLineLists();
    void corvaneEditionWithoutJ1939();
    void rawCan();
    void forcedMultiLineOnOneLine();
    void isotpUds_data();
    void isotpUds();
    void multiCobs_data();
    void multiCobs();
    void classicAndV4Differ();

private:
    void addLine(quint8 line, const QString &type);
    void addPgns(quint8 line, quint8 direction, const QList<quint32> &numbers, bool safe = false,
                 quint16 inhibit = 0);
    void addCanIds(quint8 line, quint8 direction, int count);
    void multiProtocolProject();
    // The three flags select the generator class, the J1939 part and the multi-protocol form of
    // the header. An empty result means that generation was refused or did not start.
    QString generate(bool v4, bool j1939, bool multiProtocol);
    bool settings(const Settings &values);
    bool j1939Settings(const Settings &values);

    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<QTemporaryDir> mDir;
    // Kept after generate() returns so that a test can still ask for the error state. It was
    // handed a raw pointer to mDb and is therefore declared after it, which makes it go first on
    // destruction.
    std::unique_ptr<DefineSectionWriter> mLast;
};

void TestGenDefineProtocols::initTestCase()
{
    // Name and version both end up in the banner of the header, which classicAndV4Differ()
    // compares word for word.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void TestGenDefineProtocols::init()
{
    // Set again for each row because corvaneEditionWithoutJ1939() changes the name, and a failing
    // check there would return before it is restored. The version is not changed by the tests, so
    // initTestCase() is enough for it.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestGenDefineProtocols::cleanup()
{
    // The generator goes before the database it was given a pointer to.
    mLast.reset();
    mDb.reset();
    mDir.reset();
}

bool TestGenDefineProtocols::settings(const Settings &values)
{
    // Stops at the first value the database refuses; the values before it stay stored. Returning
    // the result lets the caller's own QVERIFY end the test, which a QVERIFY in here could not do.
    for (const auto &value : values) {
        if (!mDb->setGeneralSettingsValue(value.first, value.second))
            return false;
    }
    return true;
}

bool TestGenDefineProtocols::j1939Settings(const Settings &values)
{
    for (const auto &value : values) {
        if (!mDb->setJ1939SettingsValue(value.first, value.second))
            return false;
    }
    return true;
}

void TestGenDefineProtocols::addLine(quint8 line, const QString &type)
{
    // An existing node is kept, so a line can be given another type without losing its content.
    // The type goes into a general setting named after the line, such as line0type. The tests use
    // "1" for CANopen, "2" for J1939 and "4" for raw CAN.
    if (!mDb->getNodes().contains(line))
        QVERIFY(mDb->addNode(line, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), type));
}

void TestGenDefineProtocols::addPgns(quint8 line, quint8 direction, const QList<quint32> &numbers, bool safe,
                                     quint16 inhibit)
{
    // Direction 0x55 stands for transmit and 0x77 for receive, as in addCanIds(). The safe flag
    // and the inhibit time apply to the whole list, so a mix of safe and normal groups needs two
    // calls, as in j1939MultiLineLists().
    for (quint32 number : numbers) {
        ObjectDataBase::PGN pgn;
        pgn.number = number;
        pgn.direction = direction;
        pgn.issafe = safe;
        pgn.inhibittime_ms = inhibit;
        QVERIFY(mDb->addPGN(line, number, pgn));
    }
}

void TestGenDefineProtocols::addCanIds(quint8 line, quint8 direction, int count)
{
    for (int i = 0; i < count; ++i) {
        ObjectDataBase::CANID id;
        // The direction is part of the identifier, which keeps the two directions of a line apart:
        // transmit starts at 0x100 + 0x550 = 0x650 and receive at 0x100 + 0x770 = 0x870. A second
        // call with the same line and direction would build the same identifiers again.
        id.id = quint32(0x100 + 0x10 * direction + i);
        id.direction = direction;
        QVERIFY(mDb->addCANID(line, id.id, id));
    }
}

QString TestGenDefineProtocols::generate(bool v4, bool j1939, bool multiProtocol)
{
    // A new generator is made for each call, so nothing carries over from an earlier run except
    // the database content. Replacing mLast also discards the error state of the run before.
    if (v4)
        mLast = std::make_unique<GenDefineGenerator>();
    else
        mLast = std::make_unique<CoDefineGenerator>();
    // Flags, output directory, database and project name must be in place before the writability
    // check and the start below.
    mLast->j1939Present = j1939;
    mLast->multiProtocol = multiProtocol;
    mLast->setOutputDirectory(mDir->path());
    mLast->setDataBase(mDb.get());
    mLast->setProjectName(QStringLiteral("Golden"));
    if (!mLast->checkWritability() || mLast->startGeneration() != 0)
        return QString();
    // The header may be read only after the generation has ended. Both generators write the same
    // file name into the same directory, so a later call overwrites the header and callers compare
    // the returned text instead of the file.
    mLast->wait();
    return GeneratedText::maskBannerDate(GeneratedText::read(mDir->path() + QStringLiteral("/gen_define.h")));
}

// A CANopen line 0, a J1939 line 1, a raw-CAN line 2, UDS server and
// client, ISO-TP and CAN FD.
void TestGenDefineProtocols::multiProtocolProject()
{
    addLine(0, "1");
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = 7;
    // Object type 7 is a plain variable in CANopen, so one entry at sub-index 0 completes each of
    // these objects.
    for (quint16 index : {0x1000, 0x1001, 0x1017}) {
        QVERIFY(mDb->addIndex(0, index, object));
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.datatype = CAN::UNSIGNED32;
        data.defaultvalue = QStringLiteral("0");
        QVERIFY(mDb->addSubIndex(0, index, 0, data));
    }
    addLine(1, "2");
    // Three transmit groups with an inhibit time of 100 ms, among them 0xEE00, the address claim,
    // which the J1939 counts treat separately. The receive group in the next call has no inhibit
    // time.
    addPgns(1, 0x55, {0xEE00, 0xF004, 0xFEF1}, false, 100);
    addPgns(1, 0x77, {0xFECA});
    addLine(2, "4");
    addCanIds(2, 0x55, 2);
    addCanIds(2, 0x77, 3);
    QVERIFY(settings({{"canfd_supported", "1"},
                      {"udsserver_supported", "1"},
                      {"uds_server_active", "0,1,0"},
                      {"udsclient_supported", "1"},
                      {"uds_client_cnt", "0,1,0"},
                      {"isotp_supported", "1"},
                      {"isotp_client_con", "1,1,0"},
                      {"isotp_server_con", "0,1,0"},
                      {"isotp_server_event", "4"},
                      {"uds_seedkey_length", "4"},
                      {"uds_session_timeout", "5000"},
                      {"rxindication_cnt", "2"},
                      {"event_can", "3"}}));
    // The receive size is a number and the transmit size a macro name, so the golden headers cover
    // both forms. rxindication_cnt exists here and in the general settings with different values,
    // 3 and 2, which shows up a generator that reads the wrong table.
    QVERIFY(j1939Settings({{"bamsupport", "1"},
                           {"bamcycletime", "50"},
                           {"requestsupport", "1"},
                           {"requestindication_cnt", "1"},
                           {"rxindication_cnt", "3"},
                           {"canindication_cnt", "2"},
                           {"diagsupport", "1"},
                           {"diagsupport_dm1", "1"},
                           {"dm_receivesize", "8"},
                           {"dm_transmitsize", "DM_TX_SIZE"},
                           {"cia510serversupport", "1"},
                           {"j1939fd_multipgbuffer", "2,3,1"}}));
}

// ---------------------------------------------------------------------------
// Golden files
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::goldenFiles_data()
{
    // The row name is also the file name of the golden header, so renaming a row means renaming
    // its file.
    QTest::addColumn<bool>("v4");
    QTest::newRow("mp_classic") << false;
    QTest::newRow("mp_v4") << true;
}

void TestGenDefineProtocols::goldenFiles()
{
    QFETCH(bool, v4);
    multiProtocolProject();
    const QString text = generate(v4, true, true);
    // An empty text means the generator did not run, while the next check catches errors it noted
    // during the run.
    QVERIFY(!text.isEmpty());
    QVERIFY2(!mLast->getWasError(), qPrintable(mLast->getLastErrorString()));

    const QString golden = GoldenDir + QLatin1Char('/') + QTest::currentDataTag() + QLatin1String(".h");
    // The variable only has to exist, its value is not looked at. The file object closes at the
    // end of the block, so the comparison below reads back the complete new header, and such a run
    // shows no difference from the previous one.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QCOMPARE(text, GeneratedText::read(golden));

    // No define without a value, none with a bare suffix.
    static const QRegularExpression emptyValue(QStringLiteral("^#define \\w+[ \\t]*(u)?$"),
                                               QRegularExpression::MultilineOption);
    // Matches "#define A" and "#define A u" but not "#define A 1u". The include guard has to carry
    // a value as well, which it does with GEN_DEFINE_H 1.
    QVERIFY2(!emptyValue.match(text).hasMatch(), qPrintable(emptyValue.match(text).captured(0)));
    // The dynamic ISO-TP event counts stand once, with the UDS extra.
    QCOMPARE(text.count("ISOTP_EVENT_DYNAMIC_SERVER"), 1);
    // The value is 0 from the unset isotp_dyn_server_ind plus 1 for the UDS server. The 4 from
    // isotp_server_event must not appear, since the ISO-TP section has already written this
    // define.
    QCOMPARE(valueOf(text, "ISOTP_EVENT_DYNAMIC_SERVER"), QStringLiteral("1u"));

    // The preprocessor reads the header without a redefinition warning.
    QProcess gcc;
    // The golden file is used because it equals the generated text at this point. With -dM gcc
    // lists the macros it ends up with, and -Werror turns the warning about a redefinition with
    // another value into a failing exit code.
    gcc.start(QStringLiteral("gcc"), {"-E", "-dM", "-Werror", "-x", "c", golden});
    // Also false when gcc cannot be started, so the test needs gcc in the search path. The limit
    // is two minutes.
    QVERIFY(gcc.waitForFinished(120000));
    QVERIFY2(gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0,
             gcc.readAllStandardError().constData());
    // Confirms that gcc really read the header and did not succeed on empty input.
    QVERIFY(gcc.readAllStandardOutput().contains("#define GEN_DEFINE_H 1"));
}

// ---------------------------------------------------------------------------
// J1939
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::j1939Cobs_data()
{
    QTest::addColumn<int>("transmit");
    QTest::addColumn<bool>("addressClaim");
    QTest::addColumn<int>("receive");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<int>("cobs");

    // A J1939 line without groups or services needs 3 COBs, the base of the sums below.
    QTest::newRow("empty") << 0 << false << 0 << Settings{} << Settings{} << 3;
    // CAN FD raises the empty line from 3 to 6, and the next row shows that one transmit group
    // leaves it at 6.
    QTest::newRow("empty, CAN FD") << 0 << false << 0 << Settings{{"canfd_supported", "1"}} << Settings{} << 6;
    QTest::newRow("CAN FD, two groups") << 1 << false << 0 << Settings{{"canfd_supported", "1"}} << Settings{} << 6;
    // The total is 3 + 4 transmit groups + 2 x 2 for the receive groups + 6 for BAM = 17.
    QTest::newRow("4 transmit, 2 receive, BAM") << 4 << false << 2 << Settings{} << Settings{{"bamsupport", "1"}} << 17;
    // The first of the four transmit groups becomes the address claim and is not counted again: 3
    // + 2 x 2 for receive + 3 for the remaining transmit groups = 10.
    QTest::newRow("address claim") << 4 << true << 2 << Settings{} << Settings{} << 3 + 4 + 3;
    // BAM and CMDT together add 6 to the base of 3. Counting them separately would give more than
    // 9.
    QTest::newRow("BAM and CMDT count once")
        << 0 << false << 0 << Settings{} << Settings{{"bamsupport", "1"}, {"cmdtsupport", "2"}} << 9;
    // The two messages switched on here add 2 in total; diagnostic support itself adds nothing.
    QTest::newRow("diagnostics: listed messages only")
        << 0 << false << 0 << Settings{}
        << Settings{{"diagsupport", "1"}, {"diagsupport_dm5", "1"}, {"diagsupport_dm7", "1"}} << 5;
    QTest::newRow("diagnostic tool")
        << 0 << false << 0 << Settings{} << Settings{{"diagtoolsupport", "1"}, {"diagsupport_dmtool1", "1"}} << 7;
    // Many services at once, with the expected value left as a sum that comes to 17. A service
    // that is dropped or counted twice moves the total.
    QTest::newRow("services")
        << 0 << false << 0 << Settings{{"additional_cob_count", "2"}}
        << Settings{{"requestsupport", "1"}, {"acknowledgeindication_cnt", "1"}, {"nmea2000support", "1"},
                    {"safetysupport", "1"}, {"dynsupport", "1"}, {"cia510serversupport", "0x1"},
                    {"cia510clientsupport", "1"}, {"j1939fd_11bitmultipg", "257"}}
        << 3 + 1 + 1 + 2 + 2 + 1 + 2 + 2 + 2 + 1;
    // A negative number or a word adds nothing and switches nothing on, so the base of 3 remains.
    QTest::newRow("not numbers") << 0 << false << 0 << Settings{{"additional_cob_count", "-4"}}
                                 << Settings{{"bamsupport", "yes"}, {"cia510serversupport", "-1"}} << 3;
}

void TestGenDefineProtocols::j1939Cobs()
{
    QFETCH(int, transmit);
    QFETCH(bool, addressClaim);
    QFETCH(int, receive);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);
    QFETCH(int, cobs);

    addLine(0, "2");
    QList<quint32> tx;
    // With address claim the first number is 0xEE00 and the others still follow their index,
    // 0xFF01 to 0xFF03 for four groups. The count of groups stays the same, only the kind of the
    // first one changes.
    for (int i = 0; i < transmit; ++i)
        tx << (addressClaim && i == 0 ? 0xEE00u : quint32(0xFF00 + i));
    addPgns(0, 0x55, tx);
    QList<quint32> rx;
    for (int i = 0; i < receive; ++i)
        rx << quint32(0xFE00 + i);
    addPgns(0, 0x77, rx);
    QVERIFY(settings(general));
    QVERIFY(j1939Settings(j1939));
    // The count comes straight from the database, so no output directory or generator run is
    // needed. Both generators must agree on it.
    for (bool v4 : {false, true}) {
        std::unique_ptr<DefineSectionWriter> generator;
        if (v4)
            generator = std::make_unique<GenDefineGenerator>();
        else
            generator = std::make_unique<CoDefineGenerator>();
        generator->setDataBase(mDb.get());
        QCOMPARE(generator->getJ1939Cobs(0), cobs);
    }
}

void TestGenDefineProtocols::j1939Defines_data()
{
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "<missing>": no such define

    const QString missing = QStringLiteral("<missing>");
    // The cycle time is cut to its low 8 bits: 300 - 256 = 44. In the next row 256 becomes 0 and
    // the define is left out, and 0x20 is converted to decimal 32.
    QTest::newRow("BAM cycle 300") << Settings{} << Settings{{"bamsupport", "1"}, {"bamcycletime", "300"}}
                                   << "J1939_BAM_CYLE_TIME" << "44u";
    QTest::newRow("BAM cycle 256") << Settings{} << Settings{{"bamsupport", "1"}, {"bamcycletime", "256"}}
                                   << "J1939_BAM_CYLE_TIME" << missing;
    QTest::newRow("BAM cycle 0x20") << Settings{} << Settings{{"bamsupport", "1"}, {"bamcycletime", "0x20"}}
                                    << "J1939_BAM_CYLE_TIME" << "32u";
    // Here the stored text is kept, so hexadecimal stays hexadecimal and just gains the suffix. In
    // the following rows a zero and a macro name get no suffix, and an empty setting gives no
    // define.
    QTest::newRow("SDG timer hexadecimal") << Settings{}
                                           << Settings{{"safetysupport", "1"}, {"sdm_timer_interval", "0x0A"}}
                                           << "J1939_SDG_TIMER_INTERVAL" << "0x0Au";
    QTest::newRow("SDG timer 0") << Settings{} << Settings{{"safetysupport", "1"}, {"sdm_timer_interval", "0"}}
                                 << "J1939_SDG_TIMER_INTERVAL" << "0";
    QTest::newRow("SDG timer macro") << Settings{}
                                     << Settings{{"safetysupport", "1"}, {"sdm_timer_interval", "SDG_TIME"}}
                                     << "J1939_SDG_TIMER_INTERVAL" << "SDG_TIME";
    QTest::newRow("SDG timer empty") << Settings{} << Settings{{"safetysupport", "1"}}
                                     << "J1939_SDG_TIMER_INTERVAL" << missing;
    // The list is written in full although the project has one line, and each element gets its own
    // suffix. The next row expects the sum, 2 + 3 = 5.
    QTest::newRow("destination buffers 2,3") << Settings{{"canfd_supported", "1"}}
                                             << Settings{{"j1939fd_multipgbuffer", "2,3"}}
                                             << "J1939_DEST_BUFFER_COUNTS" << "2u,3u";
    QTest::newRow("destination buffer sum") << Settings{{"canfd_supported", "1"}}
                                            << Settings{{"j1939fd_multipgbuffer", "2,3"}}
                                            << "J1939_DEST_BUFFER_CNT" << "5u";
    // An empty element counts as 0 and keeps its place, so the elements after it would still
    // belong to the right line.
    QTest::newRow("destination buffer empty part") << Settings{{"canfd_supported", "1"}}
                                                   << Settings{{"j1939fd_multipgbuffer", "2,"}}
                                                   << "J1939_DEST_BUFFER_COUNTS" << "2u,0u";
    QTest::newRow("destination buffer macro") << Settings{{"canfd_supported", "1"}}
                                              << Settings{{"j1939fd_multipgbuffer", "DEST_BUFS"}}
                                              << "J1939_DEST_BUFFER_CNT" << "DEST_BUFSu";
    // Without a setting each line gets one buffer. Without CAN FD, as in the row after this one,
    // the setting is ignored.
    QTest::newRow("destination buffer default") << Settings{{"canfd_supported", "1"}} << Settings{}
                                                << "J1939_DEST_BUFFER_COUNTS" << "1u";
    QTest::newRow("no CAN FD, no buffers") << Settings{} << Settings{{"j1939fd_multipgbuffer", "2"}}
                                           << "J1939_DEST_BUFFER_CNT" << missing;
    QTest::newRow("CMDT packets") << Settings{} << Settings{{"cmdtsupport", "1"}, {"cmdtpackets", "16"}}
                                  << "J1939_CMDT_MAX_PACKETS" << "16u";
    QTest::newRow("CMDT packets empty") << Settings{} << Settings{{"cmdtsupport", "1"}}
                                        << "J1939_CMDT_MAX_PACKETS" << missing;
    QTest::newRow("diagnostic size number") << Settings{} << Settings{{"diagsupport", "1"}, {"dm_receivesize", "0x10"}}
                                            << "J1939_DIAG_REC_BUF_SIZE" << "0x10u";
    QTest::newRow("diagnostic size empty") << Settings{} << Settings{{"diagsupport", "1"}}
                                           << "J1939_DIAG_REC_BUF_SIZE" << missing;
    QTest::newRow("DM32") << Settings{} << Settings{{"diagsupport", "1"}, {"diagsupport_dm32", "1"}}
                          << "J1939_DIAGNOSTIC_DM32_SUPPORTED" << "1u";
    QTest::newRow("DM33 ignored") << Settings{} << Settings{{"diagsupport", "1"}, {"diagsupport_dm33", "1"}}
                                  << "J1939_DIAGNOSTIC_DM33_SUPPORTED" << missing;
    // Both settings lead to the same define. The J1939 value 2 is written and the general value 3
    // is dropped, as a second definition would clash.
    QTest::newRow("CAN indication wins over event_can")
        << Settings{{"event_can", "3"}} << Settings{{"canindication_cnt", "2"}} << "CO_EVENT_DYNAMIC_CAN" << "2u";
    QTest::newRow("request indication needs request support") << Settings{} << Settings{{"requestindication_cnt", "2"}}
                                                              << "J1939_REQ_PGN_INDICATION_CNT" << missing;
    // The leading zero shows that the stored text is written and not a converted number.
    QTest::newRow("indication count as stored") << Settings{} << Settings{{"rxindication_cnt", "03"}}
                                                << "J1939_REC_PGN_INDICATION_CNT" << "03u";
    // An empty setting falls back to 10. In the next row a value that already ends in u must not
    // get a second suffix.
    QTest::newRow("receive buffer absent") << Settings{} << Settings{} << "CO_REC_BUFFER_CNT" << "10u";
    QTest::newRow("receive buffer 20u") << Settings{{"receivebuffersize", "20u"}} << Settings{}
                                        << "CO_REC_BUFFER_CNT" << "20u";
    // 0x101 is 257, and its low 8 bits are 1.
    QTest::newRow("ISO-TP connections 0x101")
        << Settings{{"isotp_connection_cnt", "0x101"}} << Settings{} << "ISOTP_CONNECTION_CNT" << "1u";
    // With one line the list is not written out but refers to the total by name.
    QTest::newRow("single-line COB list") << Settings{} << Settings{} << "CO_COB_COUNTS" << "CO_COB_CNT";
    // The base of 3 plus 6 for the UDS server gives 9, the same 6 that multiCobs() expects for an
    // active server.
    QTest::newRow("single-line COBs with UDS server") << Settings{{"udsserver_supported", "1"}} << Settings{}
                                                      << "CO_COB_CNT" << "9u";
}

void TestGenDefineProtocols::j1939Defines()
{
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);
    QFETCH(QString, name);
    QFETCH(QString, value);

    addLine(0, "2");
    QVERIFY(settings(general));
    QVERIFY(j1939Settings(j1939));
    // Covers the classic generator in the single-protocol form; j1939Cobs() and
    // j1939MultiLineLists() run both generators.
    const QString text = generate(false, true, false);
    QVERIFY(text.contains("/* J1939 Defines */\n#define J1939_SUPPORTED\t1u\n"));
    QCOMPARE(valueOf(text, name), value);
    // The J1939 indication count and the general event count share this define, so it may stand at
    // most once whichever setting a row uses.
    QVERIFY(text.count("CO_EVENT_DYNAMIC_CAN") <= 1);
}

void TestGenDefineProtocols::j1939MultiLineLists()
{
    // Line 0 J1939 with three transmit groups (one of them the address
    // claim, one safe) and one receive group; line 1 CANopen with two SDO
    // servers.
    addLine(0, "2");
    addPgns(0, 0x55, {0xEE00, 0xF004, 0xFEF1});
    // A separate call because the safe flag applies to the whole list. This group is counted under
    // J1939_SDG_TRANS and not among the normal transmit groups.
    addPgns(0, 0x55, {0xFF10}, true);
    addPgns(0, 0x77, {0xFECA});
    addLine(1, "1");
    ObjectDataBase::INDEX_DATA_T object;
    // Object type 9 is a record in CANopen. The sub-indexes are left out, as the number of SDO
    // servers follows from the objects 0x1200 and 0x1201 being there.
    object.objecttype = 9;
    QVERIFY(mDb->addIndex(1, 0x1200, object));
    QVERIFY(mDb->addIndex(1, 0x1201, object));
    QVERIFY(j1939Settings({{"cia510serversupport", "1"}, {"safetysupport", "1"}}));
    QVERIFY(settings({{"canfd_supported", "1"}}));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4, true, false);
        // Four transmit groups were added, but the address claim and the safe group are left out,
        // so 2 remain. The lists hold one element per line, hence the 0 for the CANopen line.
        QCOMPARE(valueOf(text, "J1939_TRANSMIT_PGN_CNT"), QStringLiteral("2u"));
        QCOMPARE(valueOf(text, "J1939_TRANSMIT_PGN_COUNTS"), QStringLiteral(" 2u, 0u"));
        QCOMPARE(valueOf(text, "J1939_RECEIVE_PGN_COUNTS"), QStringLiteral(" 1u, 0u"));
        QCOMPARE(valueOf(text, "J1939_SSDO_COUNTS"), QStringLiteral("1u,2u"));
        QCOMPARE(valueOf(text, "J1939_CSDO_COUNTS"), QStringLiteral("0u,0u"));
        QCOMPARE(valueOf(text, "CO_SDO_SERVER_CNT"), QStringLiteral("1u"));
        QCOMPARE(valueOf(text, "J1939_SDG_TRANS_CNT"), QStringLiteral("1u"));
        QCOMPARE(valueOf(text, "J1939_SDG_TRANS_COUNTS"), QStringLiteral(" 1u, 0u"));
        // A total of zero gives no define, while the list next to it is still written with its
        // zeros.
        QCOMPARE(valueOf(text, "J1939_SDG_REC_CNT"), QStringLiteral("<missing>"));
        QCOMPARE(valueOf(text, "J1939_SDG_REC_COUNTS"), QStringLiteral(" 0u, 0u"));
        // No buffer setting is stored, so each of the two lines gets the default of 1 and the sum
        // is 2.
        QCOMPARE(valueOf(text, "J1939_DEST_BUFFER_CNT"), QStringLiteral("2u"));
        QCOMPARE(valueOf(text, "J1939_DEST_BUFFER_COUNTS"), QStringLiteral("1u,1u"));
        const QString multi = v4 ? "CAN_MULTI_LINE_CNT" : "CO_MULTI_LINE_CNT";
        QCOMPARE(valueOf(text, multi), QStringLiteral("2u"));
        QCOMPARE(text.count(multi), 1);
        // The multi-line COB list carries no suffix.
        const QString cobCounts = v4 ? "CORE_COB_COUNTS" : "CO_COB_COUNTS";
        // The numbers may change with the counting rules; what is checked is two elements, a comma
        // with one blank, and no suffix.
        QVERIFY(QRegularExpression("^\\d+, \\d+$").match(valueOf(text, cobCounts)).hasMatch());
    }
}

void TestGenDefineProtocols::corvaneEditionWithoutJ1939()
{
    addLine(0, "4");
    addCanIds(0, 0x77, 3);
    // The application name decides what happens when J1939 is not present: under this name the
    // header holds no J1939 defines, under the other one they are written with zero counts. The
    // name must be set before generate() is called.
    QCoreApplication::setApplicationName(QStringLiteral("CAN Corvane"));
    QVERIFY(!generate(false, false, true).contains("J1939_SUPPORTED"));
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    const QString text = generate(false, false, true);
    QCOMPARE(valueOf(text, "J1939_RECEIVE_PGN_CNT"), QStringLiteral("0u"));
    // One raw-CAN line with 3 receive and no transmit identifiers.
    QCOMPARE(valueOf(text, "RAWCAN_RECEIVE_CNT"), QStringLiteral("3u"));
    QCOMPARE(valueOf(text, "RAWCAN_RECEIVE_COUNTS"), QStringLiteral("3u"));
    // A zero total is left out, but the list stays with its 0u, as for the J1939 groups.
    QCOMPARE(valueOf(text, "RAWCAN_TRANSMIT_CNT"), QStringLiteral("<missing>"));
    QCOMPARE(valueOf(text, "RAWCAN_TRANSMIT_COUNTS"), QStringLiteral("0u"));
    QCOMPARE(valueOf(text, "CO_COB_COUNTS"), QStringLiteral("3"));
    // The multi-protocol form writes the total without a suffix, in contrast to the 9u of the
    // single-line form in j1939Defines_data().
    QCOMPARE(valueOf(text, "CO_COB_CNT"), QStringLiteral("3"));
}

// ---------------------------------------------------------------------------
// Raw CAN
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::rawCan()
{
    // No raw-CAN line: no section.
    addLine(0, "2");
    QVERIFY(!generate(false, true, false).contains("RAWCAN"));

    addLine(1, "4");
    addCanIds(1, 0x55, 2);
    // The receive count is given in decimal and the transmit count in hexadecimal. The checks
    // below expect 4u for the first and no define for the second.
    QVERIFY(settings({{"rxindication_cnt", "4"}, {"txindication_cnt", "0x4"}}));
    for (bool v4 : {false, true}) {
        // The J1939 section wrote the buffer counts first: they stand once.
        const QString text = generate(v4, true, true);
        // The leading line break makes sure that the section title starts its own line.
        QVERIFY(text.contains("\n/* CAN RAW Defines */\n#define RAWCAN_SUPPORTED\t1u\n"));
        QCOMPARE(valueOf(text, "RAWCAN_TRANSMIT_CNT"), QStringLiteral("2u"));
        QCOMPARE(valueOf(text, "RAWCAN_TRANSMIT_COUNTS"), QStringLiteral(" 0u, 2u"));
        QCOMPARE(valueOf(text, "RAWCAN_RECEIVE_COUNTS"), QStringLiteral(" 0u, 0u"));
        QCOMPARE(valueOf(text, "RAWCAN_RECEIVE_CNT"), QStringLiteral("<missing>"));
        QCOMPARE(valueOf(text, "RAWCAN_REC_INDICATION_CNT"), QStringLiteral("4u"));
        QCOMPARE(valueOf(text, "RAWCAN_TR_INDICATION_CNT"), QStringLiteral("<missing>"));
        const QString recCounts = v4 ? "CORE_REC_BUFFER_COUNTS" : "CO_REC_BUFFER_COUNTS";
        QCOMPARE(text.count(recCounts), 1);
    }
}

void TestGenDefineProtocols::forcedMultiLineOnOneLine()
{
    // One raw-CAN line, the force flag and the object clipboard: the pair
    // is written for one line, the counts keep the single-line form, and
    // the clipboard is no line.
    addLine(0, "4");
    addCanIds(0, 0x77, 2);
    // The flag asks for the multi-line form even though one line exists.
    QVERIFY(mDb->setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
    // Node 254 is the clipboard. It gets a raw-CAN type and four transmit identifiers, so counting
    // it by mistake would show in the transmit list, which must stay at 0u.
    QVERIFY(mDb->addNode(254, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(settings({{"line254type", "4"}}));
    addCanIds(254, 0x55, 4);
    for (bool v4 : {false, true}) {
        const QString text = generate(v4, false, false);
        QCOMPARE(valueOf(text, v4 ? "CAN_MULTI_LINE_CNT" : "CO_MULTI_LINE_CNT"), QStringLiteral("1u"));
        QCOMPARE(valueOf(text, "RAWCAN_RECEIVE_COUNTS"), QStringLiteral("2u"));
        QCOMPARE(valueOf(text, "RAWCAN_TRANSMIT_COUNTS"), QStringLiteral("0u"));
    }
    // A J1939 line with the force flag: the J1939 COB block stays single-line.
    QVERIFY(settings({{"line0type", "2"}}));
    const QString text = generate(true, true, false);
    QCOMPARE(valueOf(text, "CORE_COB_COUNTS"), QStringLiteral("CORE_COB_CNT"));
    QCOMPARE(valueOf(text, "J1939_TRANSMIT_PGN_COUNTS"), QStringLiteral("0u"));
}

// ---------------------------------------------------------------------------
// ISO-TP and UDS
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::isotpUds_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<QStringList>("expected"); // name=value; value <missing> for an absent define

    // The switch value 2 does not count as on, so the whole ISO-TP section is missing.
    QTest::newRow("all off") << 2 << Settings{{"isotp_supported", "2"}}
                             << QStringList{"ISOTP_SUPPORTED=<missing>", "ISOTP_CLIENT_COUNTS=<missing>"};
    // The UDS server needs one client and two server connections on each line, so two lines give 2
    // and 4. It also adds one event: 2 + 1 = 3 for the server and 0 + 1 = 1 for the client.
    QTest::newRow("UDS server, two lines")
        << 2 << Settings{{"udsserver_supported", "1"}, {"isotp_dyn_server_ind", "2"}}
        << QStringList{"ISOTP_SUPPORTED=1u", "ISOTP_CLIENT_CONNECTION_CNT=2u", "ISOTP_SERVER_CONNECTION_CNT=4u",
                       "ISOTP_CLIENT_COUNTS=1u,1u", "ISOTP_SERVER_COUNTS=2u,2u", "ISOTP_EVENT_DYNAMIC_SERVER=3u",
                       "ISOTP_EVENT_DYNAMIC_CLIENT=1u", "ISOTP_EVENT_DYNAMIC_CLIENT_TXACK=1u",
                       "UDS_SERVER_SUPPORTED=1u", "UDS_SECURITY_SEED_KEY_LEN=0u", "UDS_CLIENT_CNT=<missing>"};
    // Each UDS client takes one client and two server connections. The list "1,2" therefore gives
    // 1 and 2 clients against 2 and 4 servers, with totals of 3 and 6.
    QTest::newRow("UDS clients, two lines")
        << 2 << Settings{{"udsclient_supported", "1"}, {"uds_client_cnt", "1,2"}}
        << QStringList{"ISOTP_CLIENT_CONNECTION_CNT=3u", "ISOTP_SERVER_CONNECTION_CNT=6u",
                       "ISOTP_CLIENT_COUNTS=1u,2u", "ISOTP_SERVER_COUNTS=2u,4u", "UDS_CLIENT_SUPPORTED=1u",
                       "UDS_CLIENT_CNT=3", "UDS_SERVER_SUPPORTED=<missing>"};
    // The project has one line, so the second element of "2,1" is not used and the total is 2.
    // Without UDS the event count stays at the 2 from the setting.
    QTest::newRow("ISO-TP only")
        << 1 << Settings{{"isotp_supported", "1"}, {"isotp_client_con", "2,1"}, {"isotp_server_con", "3"},
                         {"isotp_dyn_client_ind", "2"}}
        << QStringList{"ISOTP_CLIENT_CONNECTION_CNT=2u", "ISOTP_CLIENT_COUNTS=2u", "ISOTP_SERVER_COUNTS=3u",
                       "ISOTP_SERVER_CONNECTION_CNT=3u", "ISOTP_EVENT_DYNAMIC_CLIENT=2u",
                       "ISOTP_EVENT_DYNAMIC_CLIENT_TXACK=<missing>"};
    // The server adds its connections to the configured ones, 2 + 1 = 3 and 3 + 2 = 5. Adding the
    // two UDS clients as well would give 5 and 9.
    QTest::newRow("ISO-TP and UDS server, clients not added")
        << 1 << Settings{{"isotp_supported", "1"}, {"udsserver_supported", "1"}, {"udsclient_supported", "1"},
                         {"uds_client_cnt", "2"}, {"isotp_client_con", "2"}, {"isotp_server_con", "3"}}
        << QStringList{"ISOTP_CLIENT_COUNTS=3u", "ISOTP_SERVER_COUNTS=5u", "UDS_CLIENT_CNT=2"};
    QTest::newRow("ISO-TP with empty connections")
        << 1 << Settings{{"isotp_supported", "1"}}
        << QStringList{"ISOTP_CLIENT_CONNECTION_CNT=0u", "ISOTP_CLIENT_COUNTS=0u", "ISOTP_SERVER_COUNTS=0u"};
    // The missing second element becomes 0 and the list keeps one element per line.
    QTest::newRow("ISO-TP with an empty element")
        << 2 << Settings{{"isotp_supported", "1"}, {"isotp_client_con", "2,"}}
        << QStringList{"ISOTP_CLIENT_CONNECTION_CNT=2u", "ISOTP_CLIENT_COUNTS=2u,0u"};
    // The value 2 does not switch the security check on, so its define is absent.
    QTest::newRow("seed length and checks")
        << 1 << Settings{{"udsserver_supported", "1"}, {"uds_seedkey_length", "4"},
                         {"uds_only_appl_session_check", "1"}, {"uds_only_appl_security_check", "2"}}
        << QStringList{"UDS_SECURITY_SEED_KEY_LEN=4u", "UDS_ONLY_APPL_REQUIRED_SESSION_CHECK=1u",
                       "UDS_ONLY_APPL_SECURITY_LEVEL_CHECK=<missing>"};
    // The low 8 bits of 257 are 1, which counts as on.
    QTest::newRow("server switch 257 is on") << 1 << Settings{{"udsserver_supported", "257"}}
                                             << QStringList{"UDS_SERVER_SUPPORTED=1u"};
}

void TestGenDefineProtocols::isotpUds()
{
    QFETCH(int, lines);
    QFETCH(Settings, general);
    QFETCH(QStringList, expected);
    for (int line = 0; line < lines; ++line)
        addLine(quint8(line), "1");
    QVERIFY(settings(general));
    // Set for each row, but it may show up only where the ISO-TP section is missing, which is the
    // first row.
    QVERIFY(settings({{"isotp_server_event", "7"}}));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4, false, false);
        for (const QString &item : expected) {
            // The name is the part before the first equals sign, and the expected value is all
            // that follows it.
            const QString name = item.section(QLatin1Char('='), 0, 0);
            QCOMPARE(valueOf(text, name), item.section(QLatin1Char('='), 1));
        }
        // The event section writes its ISO-TP count only without the
        // ISO-TP section.
        QCOMPARE(text.count("ISOTP_EVENT_DYNAMIC_SERVER"), 1);
        // Without the ISO-TP section the 7 from isotp_server_event has to come through. In the
        // other rows the ISO-TP section supplies the one definition counted above.
        if (!text.contains("ISOTP_SUPPORTED"))
            QCOMPARE(valueOf(text, "ISOTP_EVENT_DYNAMIC_SERVER"), QStringLiteral("7u"));
    }
}

// ---------------------------------------------------------------------------
// COBs per line of a multi-protocol device
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::multiCobs_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("total");

    // Line counts without extras: raw CAN 3 + 2 = 5, J1939 without groups 3.
    QTest::newRow("raw CAN 3 and 2") << QStringList{"4"} << Settings{} << "5" << "5";
    // A line of unknown type is not skipped but listed with 0, so later lines keep their position:
    // 5 + 0 + 3 = 8.
    QTest::newRow("unknown type between") << QStringList{"4", "0", "2"} << Settings{} << "5, 0, 3" << "8";
    QTest::newRow("unknown type last") << QStringList{"4", "0"} << Settings{} << "5, 0" << "5";
    // The raw-CAN line grows from 5 to 7. The J1939 line grows from 3 to 7, because the additional
    // 2 enters its count twice.
    QTest::newRow("additional count") << QStringList{"4", "2"} << Settings{{"additional_cob_count", "2"}}
                                      << "7, 7" << "14";
    // Only an element that is exactly "1" makes the server active; "01" and " 1" do not. The first
    // line gets 5 + 6 = 11, the others stay at 5, and the sum is 21.
    QTest::newRow("UDS server active exactly 1")
        << QStringList{"4", "4", "4"}
        << Settings{{"udsserver_supported", "1"}, {"uds_server_active", "1,01, 1"}} << "11, 5, 5" << "21";
    QTest::newRow("ISO-TP connections")
        << QStringList{"4", "2"}
        << Settings{{"isotp_supported", "1"}, {"isotp_client_con", "2,0"}, {"isotp_server_con", "1,0x100"}}
        << "11, 3" << "14";
}

void TestGenDefineProtocols::multiCobs()
{
    QFETCH(QStringList, types);
    QFETCH(Settings, general);
    QFETCH(QString, counts);
    QFETCH(QString, total);
    for (int line = 0; line < types.size(); ++line) {
        addLine(quint8(line), types.at(line));
        // Each raw-CAN line gets three transmit and two receive identifiers, the 5 on which the
        // expected counts are built. Other types stay empty.
        if (types.at(line) == QLatin1String("4")) {
            addCanIds(quint8(line), 0x55, 3);
            addCanIds(quint8(line), 0x77, 2);
        }
    }
    QVERIFY(settings(general));
    for (bool v4 : {false, true}) {
        // J1939 is switched on only for rows that contain such a line.
        const QString text = generate(v4, types.contains("2"), true);
        const QString countsName = v4 ? "CORE_COB_COUNTS" : "CO_COB_COUNTS";
        const QString cntName = v4 ? "CORE_COB_CNT" : "CO_COB_CNT";
        // Compares title, list and total as one block, so their order and separators count too.
        // The J1939 section uses the same title with a small d, and the check after this one
        // depends on that difference in case.
        QVERIFY2(text.contains("/* COB Definitions */\n#define " + countsName + " " + counts + "\n#define " + cntName
                               + " \t" + total + "\n"),
                 qPrintable(text));
        // The J1939 section leaves its COB block to this one.
        QVERIFY(!text.contains("/* COB definitions */"));
    }
}

// ---------------------------------------------------------------------------
// Classic and version 4
// ---------------------------------------------------------------------------

void TestGenDefineProtocols::classicAndV4Differ()
{
    // Raw CAN line 0 and J1939 line 1; UDS clients, a split indication and
    // an 11-bit multi-PG setting of 257.
    addLine(0, "4");
    addCanIds(0, 0x55, 1);
    addLine(1, "2");
    addPgns(1, 0x55, {0xF004}, false, 10);
    QVERIFY(settings({{"canfd_supported", "1"}, {"udsclient_supported", "1"}, {"uds_client_cnt", "1,1"},
                      {"isotp_dyn_split_ind", "2"}, {"event_can", "1"}}));
    QVERIFY(j1939Settings({{"j1939fd_11bitmultipg", "257"}}));

    // Has to be kept as text, since the next call writes its header over this one.
    const QString classic = generate(false, true, true);
    QString v4 = generate(true, true, true);
    // The names of the version 4 stack, mapped back.
    static const char *const names[][2] = {
        {"CAN_MULTI_LINE", "CO_MULTI_LINE"},       {"CORE_EVENT_DYNAMIC_CAN", "CO_EVENT_DYNAMIC_CAN"},
        {"CORE_REC_BUFFER", "CO_REC_BUFFER"},      {"CORE_TR_BUFFER", "CO_TR_BUFFER"},
        {"CORE_INHIBIT", "CO_INHIBIT"},            {"CORE_COB_", "CO_COB_"},
        {"CORE_CONFIG_", "CO_CONFIG_"},            {"CORE_TIMER_INTERVAL", "CO_TIMER_INTERVAL"},
    };
    // The entries are prefixes, so one of them covers both the _CNT and the _COUNTS name. What
    // still differs afterwards is a real difference between the generators.
    for (const auto &name : names)
        v4.replace(QLatin1String(name[0]), QLatin1String(name[1]));

    // Drops empty lines, so different spacing between the sections does not count as a difference.
    auto lines = [](const QString &text) {
        QStringList result = text.split(QLatin1Char('\n'));
        result.removeAll(QString());
        return result;
    };
    QStringList onlyClassic = lines(classic), onlyV4 = lines(v4);
    // Loops over a fresh list because onlyClassic shrinks meanwhile. Equal lines are paired one to
    // one: a line that stands twice in one header and once in the other is left over once. The
    // order of lines is not compared, but the remaining ones keep theirs.
    for (const QString &line : lines(classic)) {
        if (onlyV4.removeOne(line))
            onlyClassic.removeOne(line);
    }
    // The banner, the J1939 timer line after the application defines, the
    // 11-bit multi-PG switch (257: the classic stack reads its low 8 bits),
    // the split indication (the version 4 stack adds the UDS event) and the
    // UDS client message objects (three each on the version 4 stack).
    QCOMPARE(onlyClassic,
             QStringList({" * Stack definitions for Golden - generated by CANopen Corvane 3.11.1",
                          "#define J1939_MULTI_PG_11BIT\t1u", "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t2u",
                          "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL", "#define CO_COB_COUNTS 2, 8",
                          "#define CO_COB_CNT \t10"}));
    QCOMPARE(onlyV4,
             QStringList({" * Stack definitions for Golden - generated by CANopen Corvane 3.11.1 (v4)",
                          "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t3u", "#define CO_COB_COUNTS 4, 10",
                          "#define CO_COB_CNT \t14"}));
}

// The test class is declared in a source file and not in a header, so the moc output has to be
// included after it. Without that the slots would have no meta-object code to link against.
QTEST_MAIN(TestGenDefineProtocols)
#include "tst_gendefine_protocols.moc"
