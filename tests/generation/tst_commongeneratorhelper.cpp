/*
 * Checks the C source text that CommonGeneratorHelper and CommonGeneratorHelperV4 make from an
 * ObjectDataBase: the common initialisation structure, the UDS session and security tables, and
 * the UDS structures and calls. project() builds a database with chosen lines and settings,
 * activate() switches services on, and the tests compare the answers with literal text or with
 * golden files. compileErrors() goes further and has gcc compile the assembled text against stub
 * headers. The helpers read the database at each call and do not own it, which the tests use to
 * change a setting and ask again.
 */
#include <QtTest>

#include <functional>
#include <memory>

#include "commongeneratorhelper.h"
#include "commongeneratorhelperv4.h"
#include "objectdatabase.h"

using Setup = std::function<void(ObjectDataBase &)>;
using Settings = QMap<QString, QString>;
// Lets a std::function be stored in a test data column. Settings needs no such line, since Qt
// registers a QMap of known types by itself.
Q_DECLARE_METATYPE(Setup)

namespace {

// The macro has to expand to a string literal, as it is joined with the following text at compile
// time.
const char *const dataDir = ZVX_TEST_DATA_DIR "/commongeneratorhelper/";
const char *const stubsDir = ZVX_SOURCE_DIR "/tests/stubs";

// Reads without the text flag, so line ends and trailing blanks count in the comparison. A missing
// file gives a text with its name, so the test fails with the cause in view and not with an empty
// expectation.
QString golden(const QString &name)
{
    QFile file(QString::fromLatin1(dataDir) + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

// A new project with the given lines (line 0 always exists) whose types
// and settings are set; every UDS service of every line starts inactive.
std::unique_ptr<ObjectDataBase> project(const QList<quint8> &lines = {0},
                                        const QMap<QString, QString> &settings = {})
{
    auto db = std::make_unique<ObjectDataBase>();
    db->createNewDataBase();
    for (quint8 line : lines)
        db->addNode(line, ObjectDataBase::NODE_DATA_T());
    if (!lines.contains(0))
        db->delNode(0);
    // Starting from no active service at all, a table holds just the rows that a test asks for
    // through activate().
    for (quint8 line : db->getNodes())
        for (int sid = 0x10; sid <= 0xFE; ++sid)
            if (db->isUDSServiceActive(line, UDS::SID(sid)))
                db->setUDSServiceActive(line, UDS::SID(sid), false);
    // Written last, so the caller's values win over what creating the database and its lines has
    // set.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        db->setGeneralSettingsValue(it.key(), it.value());
    return db;
}

// Sessions and levels are comma-separated texts, stored as given. Leaving out the levels writes an
// empty text, so levels from an earlier call do not stay behind.
void activate(ObjectDataBase &db, quint8 line, int sid, const QString &sessions,
              const QString &levels = QString())
{
    db.setUDSServiceActive(line, UDS::SID(sid), true);
    db.setUDSServiceSessions(line, UDS::SID(sid), sessions);
    db.setUDSServiceUserLevels(line, UDS::SID(sid), levels);
}

// The services a new line gets, each in the default session.
void defaultServices(ObjectDataBase &db, quint8 line)
{
    for (int sid : {0x10, 0x11, 0x22, 0x2E, 0x3E})
        activate(db, line, sid, QStringLiteral("1"));
}

// A minimal UDS server with one value for each identifier. In decimal, as the generated text has
// them, 0x7E0 is 2016, 0x7E8 is 2024 and 0x7DF is 2015.
const QMap<QString, QString> udsIds = {{QStringLiteral("udsserver_supported"), QStringLiteral("1")},
                                       {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0")},
                                       {QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7E8")},
                                       {QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7DF")}};

// Entries of the second map replace those of the first with the same key; identifierBases() relies
// on this to swap the request identifier. The base is taken by value, so the shared udsIds stays
// as it is.
QMap<QString, QString> with(QMap<QString, QString> base, const QMap<QString, QString> &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The two-line project of the version 4 golden text: line 0 with sessions
// and security levels (also of Routine Control and of a service without a
// name), line 1 without active services.
std::unique_ptr<ObjectDataBase> udsTwoLineProject()
{
    // Mixes the list forms on purpose: the response identifier and the client count have one
    // element per line, the request identifier has a single one for both. The functional
    // identifier is written in decimal; 2015 is the 0x7DF of udsIds.
    auto db = project({0, 1}, with(udsIds, {{QStringLiteral("udsserver_version"), QStringLiteral("0x4")},
                                            {QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                                            {QStringLiteral("uds_client_cnt"), QStringLiteral("2,1")},
                                            {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0")},
                                            {QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7E8,0x7E9")},
                                            {QStringLiteral("uds_functional_request_id"), QStringLiteral("2015")},
                                            {QStringLiteral("uds_physical_request_ext_addr"), QString()},
                                            {QStringLiteral("uds_physical_response_ext_addr"), QString()},
                                            {QStringLiteral("uds_functional_request_ext_addr"), QString()},
                                            {QStringLiteral("uds_ext_addressing"), QStringLiteral("2")},
                                            {QStringLiteral("uds_server_active"), QStringLiteral("1,0")}}));
    activate(*db, 0, 0x10, QStringLiteral("1,2,3,4"));
    // No sessions are given here, which the session table treats as session 1. The blank before
    // the 3 has to reach the security table unchanged.
    activate(*db, 0, 0x27, QString(), QStringLiteral("1, 3"));
    activate(*db, 0, 0x31, QStringLiteral("0x40,0x42"), QStringLiteral("5"));
    // The empty item before the comma becomes 0x00 in the table, so this service has two sessions:
    // 0x00 and the default session.
    activate(*db, 0, 0x7F, QStringLiteral(",0x1"));
    return db;
}

// Compiles a C text fully against the stub headers; empty when
// it compiles, else the compiler's messages.
QString compileErrors(const QString &source, const QStringList &defines = {})
{
    // The folder holds both the source and the object file and is deleted on return, so repeated
    // calls leave nothing behind.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fragment.c")));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the source file");
    file.write(source.toUtf8());
    // Closing flushes the buffered text; gcc could otherwise read an incomplete file.
    file.close();
    // A full compile: unused tables are only found past the syntax check.
    QStringList args{QStringLiteral("-c"), QStringLiteral("-o"), dir.filePath(QStringLiteral("fragment.o")),
                     QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
                     QStringLiteral("-Werror"), QStringLiteral("-I") + QLatin1String(stubsDir)};
    for (const QString &define : defines)
        args << QStringLiteral("-D") + define;
    args << file.fileName();
    QProcess gcc;
    // gcc writes its messages to the error channel; merging the channels lets readAll() return
    // them.
    gcc.setProcessChannelMode(QProcess::MergedChannels);
    gcc.start(QStringLiteral("gcc"), args);
    // Also false when gcc could not be started, not just after the 60 seconds.
    if (!gcc.waitForFinished(60000))
        return QStringLiteral("gcc did not run");
    // The exit code means nothing after a crash, so the kind of exit is checked first. The source
    // is added to the messages because the file is gone by the time the text is read.
    if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
        return QString::fromLocal8Bit(gcc.readAll()) + QLatin1String("\n--- source ---\n") + source;
    return QString();
}

} // namespace

// There is no init(): each test builds its own database through project(), so the tests do not
// depend on one another. The one shared value is mHaveGcc.
class tst_CommonGeneratorHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void commonInitVars_data();
    void commonInitVars();
    void protocolItems_data();
    void protocolItems();
    void initStructVersion_data();
    void initStructVersion();

    void sessionDefine_data();
    void sessionDefine();
    void sessionItems_data();
    void sessionItems();
    void defaultLineTables();
    void securityTable();
    void tableNamesOfLine12();

    void udsStructures_data();
    void udsStructures();
    void udsUnusedGivesNothing();
    void udsInitCalls();
    void clientCountsAndListExtension();
    void identifierBases_data();
    void identifierBases();
    void v4SameUdsTextAsClassic();

    void generatedTextCompiles_data();
    void generatedTextCompiles();

    void workerThreadGivesSameText();
    void guardedDatabase();

private:
    // Set once by initTestCase(), which Qt Test runs before the tests. On a machine without gcc
    // the compile test is skipped and not failed.
    bool mHaveGcc = false;
};

void tst_CommonGeneratorHelper::initTestCase()
{
    mHaveGcc = !QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty();
}

// ---------------------------------------------------------------------------
// Common initialisation structure
// ---------------------------------------------------------------------------

void tst_CommonGeneratorHelper::commonInitVars_data()
{
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("golden");

    // Line type 1 is written as CANopen, 2 as J1939 and 4 as raw CAN; protocolItems_data() shows
    // the text for each.
    const QMap<QString, QString> canopen{{QStringLiteral("line0type"), QStringLiteral("1")}};
    const QMap<QString, QString> twoLines{{QStringLiteral("line0type"), QStringLiteral("1")},
                                          {QStringLiteral("line1type"), QStringLiteral("4")}};
    const QMap<QString, QString> fd{{QStringLiteral("canfd_supported"), QStringLiteral("1")}};

    QTest::newRow("single CANopen line") << QList<quint8>{0} << canopen << false
                                         << "common_single_canopen.txt";
    // The same project as the row above. The V4 helper has a golden text of its own for it.
    QTest::newRow("single CANopen line, V4") << QList<quint8>{0} << canopen << true
                                             << "common_single_canopen_v4.txt";
    QTest::newRow("two lines with UDS server")
        << QList<quint8>{0, 1}
        << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("1")},
                                  {QStringLiteral("line1type"), QStringLiteral("2")},
                                  {QStringLiteral("udsserver_supported"), QStringLiteral("1")}}
        << false << "common_two_lines_uds.txt";
    QTest::newRow("single UDS line, V4")
        << QList<quint8>{0}
        << with(canopen, {{QStringLiteral("udsserver_supported"), QStringLiteral("1")}}) << true
        << "common_single_uds_v4.txt";
    QTest::newRow("CAN FD without ISO-TP") << QList<quint8>{0, 1} << with(twoLines, fd) << false
                                           << "common_canfd.txt";
    QTest::newRow("CAN FD with ISO-TP")
        << QList<quint8>{0, 1}
        << with(with(twoLines, fd), {{QStringLiteral("isotp_supported"), QStringLiteral("1")}}) << false
        << "common_canfd_isotp.txt";
    // The scratch lines are no lines of the device.
    QTest::newRow("clipboard and staging lines ignored")
        << QList<quint8>{0, 1, 254, 255} << with(twoLines, fd) << false << "common_canfd.txt";
}

void tst_CommonGeneratorHelper::commonInitVars()
{
    QFETCH(QList<quint8>, lines);
    QFETCH(Settings, settings);
    QFETCH(bool, v4);
    QFETCH(QString, golden);

    auto db = project(lines, settings);
    const QString text = v4 ? CommonGeneratorHelperV4(db.get()).getCommonInitVars()
                            : CommonGeneratorHelper(db.get()).getCommonInitVars();
    // The fetched variable hides the function of the same name, hence the leading "::".
    QCOMPARE(text, ::golden(golden));
}

void tst_CommonGeneratorHelper::protocolItems_data()
{
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("protocolLine");
    QTest::addColumn<bool>("isoTp");

    // Type 5 stands for two protocols on one line, joined by "|" with J1939 first.
    QTest::newRow("type 5") << QList<quint8>{0}
                            << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("5")}}
                            << "\t{ MP_PROT_TYPE_J1939 | MP_PROT_TYPE_CANOPEN}" << false;
    QTest::newRow("type unset") << QList<quint8>{0} << QMap<QString, QString>{}
                                << "\t{ MP_PROT_TYPE_UNKNOWN}" << false;
    // A type without a protocol gives the same text as a type that is not set.
    QTest::newRow("type 3") << QList<quint8>{0}
                            << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("3")}}
                            << "\t{ MP_PROT_TYPE_UNKNOWN}" << false;
    QTest::newRow("only line 1 reads line 0's type")
        << QList<quint8>{1}
        << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("2")},
                                  {QStringLiteral("line1type"), QStringLiteral("4")}}
        << "\t{ MP_PROT_TYPE_J1939}" << false;
    // A UDS client alone has gen_define.h's ISO-TP section, so its counts.
    QTest::newRow("client only: suffix and ISO-TP counts")
        << QList<quint8>{0, 1}
        << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("1")},
                                  {QStringLiteral("line1type"), QStringLiteral("2")},
                                  {QStringLiteral("udsclient_supported"), QStringLiteral("1")}}
        << "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_UDS}" << true;
    // The client and the ISO-TP setting both ask for the counts, yet these appear once.
    QTest::newRow("client and ISO-TP")
        << QList<quint8>{0}
        << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("1")},
                                  {QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                                  {QStringLiteral("isotp_supported"), QStringLiteral("1")}}
        << "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS}" << true;
    QTest::newRow("lines 0 and 2")
        << QList<quint8>{0, 2}
        << QMap<QString, QString>{{QStringLiteral("line0type"), QStringLiteral("4")},
                                  {QStringLiteral("line2type"), QStringLiteral("1")}}
        << "\t{ MP_PROT_TYPE_RAWCAN, MP_PROT_TYPE_CANOPEN}" << false;
}

void tst_CommonGeneratorHelper::protocolItems()
{
    QFETCH(QList<quint8>, lines);
    QFETCH(Settings, settings);
    QFETCH(QString, protocolLine);
    QFETCH(bool, isoTp);

    auto db = project(lines, settings);
    const QString text = CommonGeneratorHelper(db.get()).getCommonInitVars();
    // With ISO-TP a comma and the two count lines follow the protocol line. Without it the closing
    // "};" stands directly behind the protocol line's brace, so the text ends in "}};".
    const QString tail = isoTp ? QStringLiteral(",\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n};\n\n")
                               : QStringLiteral("};\n\n");
    // Looks at the end of the text alone; commonInitVars() compares complete structures. The blank
    // after the comma of CO_COB_COUNTS is part of the expected text.
    QVERIFY2(text.endsWith(QStringLiteral("\t{ CO_COB_COUNTS }, \n") + protocolLine + tail),
             qPrintable(text));
}

void tst_CommonGeneratorHelper::initStructVersion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("udsVersion");
    QTest::addColumn<int>("expected");

    // The types other than UDS get a UDS version of 7 as well, to show that it has no influence on
    // them.
    QTest::newRow("common") << 0 << "7" << 1;
    QTest::newRow("raw CAN") << 1 << "7" << 4;
    QTest::newRow("CANopen") << 2 << "7" << 5;
    QTest::newRow("J1939") << 3 << "7" << 5;
    QTest::newRow("type 4") << 4 << "7" << 0;
    QTest::newRow("UDS decimal") << 5 << "3" << 3;
    QTest::newRow("UDS hexadecimal") << 5 << "0x3" << 3;
    // 0x103 is 259; its low 8 bits are 259 - 256 = 3.
    QTest::newRow("UDS low 8 bits") << 5 << "0x103" << 3;
    // A leading 0 marks an octal number, so "010" is 8 and not 10.
    QTest::newRow("UDS octal") << 5 << "010" << 8;
    // The null text tells the test to leave the setting unwritten, which is another case than
    // storing an unreadable one as in the next row.
    QTest::newRow("UDS unset") << 5 << QString() << 0;
    QTest::newRow("UDS no number") << 5 << "four" << 0;
}

void tst_CommonGeneratorHelper::initStructVersion()
{
    QFETCH(int, type);
    QFETCH(QString, udsVersion);
    QFETCH(int, expected);

    auto db = project();
    if (!udsVersion.isNull())
        db->setGeneralSettingsValue(QStringLiteral("udsserver_version"), udsVersion);
    const auto t = CommonGeneratorHelper::InitStructTypes(type);
    // Both sides are made int because QCOMPARE needs the same type on each side. The two helpers
    // must agree on every row.
    QCOMPARE(int(CommonGeneratorHelper(db.get()).getInitStructVersion(t)), expected);
    QCOMPARE(int(CommonGeneratorHelperV4(db.get()).getInitStructVersion(t)), expected);
}

// ---------------------------------------------------------------------------
// Session and security-level tables
// ---------------------------------------------------------------------------

void tst_CommonGeneratorHelper::sessionDefine_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<QString>("define");

    QTest::newRow("0") << 0 << "0x00";
    QTest::newRow("1") << 1 << "UDS_SUB_SESSION_DS";
    QTest::newRow("2") << 2 << "UDS_SUB_SESSION_PRGS";
    QTest::newRow("3") << 3 << "UDS_SUB_SESSION_EXTDS";
    QTest::newRow("4") << 4 << "UDS_SUB_SESSION_SSDS";
    QTest::newRow("5") << 5 << "0x05";
    // The last value below the manufacturer range: it has no define and is written as two
    // lower-case hexadecimal digits.
    QTest::newRow("0x3f") << 0x3F << "0x3f";
    QTest::newRow("0x40") << 0x40 << "UDS_SUB_SESSION_MANU_40";
    QTest::newRow("0x41") << 0x41 << "UDS_SUB_SESSION_MANU_40 + 0x01";
    // From 0x40 on the text is the base define plus the distance: 0xff - 0x40 = 0xbf. At 0x40
    // itself the "+ 0x00" is left out.
    QTest::newRow("0xff") << 0xFF << "UDS_SUB_SESSION_MANU_40 + 0xbf";
}

void tst_CommonGeneratorHelper::sessionDefine()
{
    QFETCH(int, session);
    QFETCH(QString, define);
    auto db = project();
    QCOMPARE(CommonGeneratorHelper(db.get()).convertSessionToStackDefine(quint8(session)), define);
}

void tst_CommonGeneratorHelper::sessionItems_data()
{
    QTest::addColumn<QString>("sessions");
    QTest::addColumn<QString>("list");

    QTest::newRow("four sessions") << "1,2,3,4"
                                   << "{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_PRGS, UDS_SUB_SESSION_EXTDS, "
                                      "UDS_SUB_SESSION_SSDS}, 4u";
    // An empty text as a whole means the default session, whereas an empty item inside a list
    // becomes 0x00, as the next row shows.
    QTest::newRow("empty text is session 1") << "" << "{UDS_SUB_SESSION_DS}, 1u";
    QTest::newRow("empty item") << ",0x1" << "{0x00, UDS_SUB_SESSION_DS}, 2u";
    // Splitting at the commas gives four items: 2, empty, 3 and empty. The empty ones are kept and
    // counted, hence 4u.
    QTest::newRow("trailing and doubled comma") << "2,,3," << "{UDS_SUB_SESSION_PRGS, 0x00, UDS_SUB_SESSION_EXTDS, 0x00}, 4u";
    QTest::newRow("manufacturer sessions") << "0x40,0x42"
                                           << "{UDS_SUB_SESSION_MANU_40, UDS_SUB_SESSION_MANU_40 + 0x02}, 2u";
    QTest::newRow("octal") << "010" << "{0x08}, 1u";
    // Just the low byte counts: 0x141 becomes 0x41, which is 0x40 + 0x01.
    QTest::newRow("low byte") << "0x141" << "{UDS_SUB_SESSION_MANU_40 + 0x01}, 1u";
    QTest::newRow("blanks around digits") << " 2 , 3" << "{UDS_SUB_SESSION_PRGS, UDS_SUB_SESSION_EXTDS}, 2u";
    // The leading 0 makes "08" octal, and 8 is no octal digit, so it reads as 0 just like "abc".
    QTest::newRow("no number") << "abc,08" << "{0x00, 0x00}, 2u";
}

void tst_CommonGeneratorHelper::sessionItems()
{
    QFETCH(QString, sessions);
    QFETCH(QString, list);

    auto db = project();
    // With one active service the table has a single row, so the whole text can be written out
    // below and only the list changes.
    activate(*db, 0, 0x10, sessions);
    CommonGeneratorHelper helper(db.get());
    QCOMPARE(helper.getUDSSessionTable(0),
             QStringLiteral("\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n"
                            "\t\t/* Diagnostic Session Control */\n"
                            "\t\t{ 0x10, 0u,\n"
                            "\t\t\t%1}\n"
                            "\t};\n\n")
                 .arg(list));
    // Counts the rows of the table, not the sessions in them: it is "1" for the four-session row
    // as well.
    QCOMPARE(helper.getUDSSessionTableSize(0), QStringLiteral("1"));
}

void tst_CommonGeneratorHelper::defaultLineTables()
{
    // The services of a new line, each in session 1, without security levels;
    // an inactive service with texts has no row in either table.
    auto db = project();
    defaultServices(*db, 0);
    // The texts of 0x27 are stored but the service stays inactive, so neither table may show it.
    db->setUDSServiceSessions(0, UDS::SID(0x27), QStringLiteral("2"));
    db->setUDSServiceUserLevels(0, UDS::SID(0x27), QStringLiteral("1"));

    CommonGeneratorHelper helper(db.get());
    QCOMPARE(helper.getUDSSessionTable(0), golden(QStringLiteral("session_default.txt")));
    // Five services give seven rows, so the number of active services cannot serve as the size of
    // the table.
    QCOMPARE(helper.getUDSSessionTableSize(0), QStringLiteral("7"));
    QCOMPARE(helper.getUDSSecurityTableSize(0), QStringLiteral("0"));
    // Without rows there is no array to point to, so the name becomes "NULL" and the table text
    // stays empty.
    QCOMPARE(helper.getUDSSecurityTableName(0), QStringLiteral("NULL"));
    QCOMPARE(helper.getUDSSecurityTable(0), QString());
}

void tst_CommonGeneratorHelper::securityTable()
{
    // Levels go in as entered (blanks kept); Routine Control has three rows;
    // a service with sessions but no levels has no security row.
    auto db = udsTwoLineProject();
    CommonGeneratorHelper helper(db.get());
    QCOMPARE(helper.getUDSSecurityTable(0), golden(QStringLiteral("security_v4.txt")));
    // One row for 0x27 and three for 0x31.
    QCOMPARE(helper.getUDSSecurityTableSize(0), QStringLiteral("4"));
    QCOMPARE(helper.getUDSSecurityTableName(0), QStringLiteral("securityLvlTbl_0"));
    // One row each for 0x10, 0x27 and 0x7F and three for 0x31 make 6. Unlike the security table,
    // it also holds the services without levels.
    QCOMPARE(helper.getUDSSessionTableSize(0), QStringLiteral("6"));

    // Only 0x27 with levels: one row.
    db->setUDSServiceActive(0, UDS::SID(0x31), false);
    // The same helper is asked again: it has to see the change in the database and must not answer
    // from an earlier result.
    QCOMPARE(helper.getUDSSecurityTableSize(0), QStringLiteral("1"));
    // The stored text is "1, 3". Its items "1" and " 3" are joined with a comma and a blank, which
    // gives the two blanks before the 3.
    QCOMPARE(helper.getUDSSecurityTable(0),
             QStringLiteral("\tstatic UDS_SECURITY_LEVEL_TABLE_T\tsecurityLvlTbl_0[] = {\n"
                            "\t\t/* Security Access */\n"
                            "\t\t{ 0x27, 0u,\n"
                            "\t\t\t{1,  3}, 2u}\n"
                            "\t};\n\n"));
}

void tst_CommonGeneratorHelper::tableNamesOfLine12()
{
    auto db = project({0, 12});
    activate(*db, 12, 0x27, QStringLiteral("1"), QStringLiteral("1"));
    CommonGeneratorHelper helper(db.get());
    QCOMPARE(helper.getUDSSessionTableName(12), QStringLiteral("sessionTbl_12"));
    QCOMPARE(helper.getUDSSecurityTableName(12), QStringLiteral("securityLvlTbl_12"));
    QVERIFY(helper.getUDSSessionTable(12).startsWith(
        QStringLiteral("\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_12[] = {\n")));
    QCOMPARE(helper.getUDSSecurityTableName(0), QStringLiteral("NULL"));
}

// ---------------------------------------------------------------------------
// UDS initialisation text
// ---------------------------------------------------------------------------

void tst_CommonGeneratorHelper::udsStructures_data()
{
    // The function in this column runs on the database after project() has stored the identifiers,
    // so a row can also activate services, which a map of settings cannot.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<QString>("golden");

    QTest::newRow("version 1, no active service")
        << Setup([](ObjectDataBase &db) {
               db.setGeneralSettingsValue(QStringLiteral("uds_ext_addressing"), QStringLiteral("2"));
           })
        << QList<quint8>{0} << "uds_v1.txt";
    QTest::newRow("version 2, extended addresses")
        << Setup([](ObjectDataBase &db) {
               db.setGeneralSettingsValue(QStringLiteral("udsserver_version"), QStringLiteral("2"));
               // The three addresses use three notations: 0x10 is 16, "32" is decimal and 060 is
               // octal for 48.
               db.setGeneralSettingsValue(QStringLiteral("uds_physical_request_ext_addr"), QStringLiteral("0x10"));
               db.setGeneralSettingsValue(QStringLiteral("uds_physical_response_ext_addr"), QStringLiteral("32"));
               db.setGeneralSettingsValue(QStringLiteral("uds_functional_request_ext_addr"), QStringLiteral("060"));
               db.setGeneralSettingsValue(QStringLiteral("uds_ext_addressing"), QStringLiteral("1"));
               db.setGeneralSettingsValue(QStringLiteral("uds_server_active"), QStringLiteral("1"));
           })
        << QList<quint8>{0} << "uds_v2.txt";
    QTest::newRow("version 3, default services")
        << Setup([](ObjectDataBase &db) {
               db.setGeneralSettingsValue(QStringLiteral("udsserver_version"), QStringLiteral("3"));
               defaultServices(db, 0);
           })
        << QList<quint8>{0} << "uds_v3.txt";
}

void tst_CommonGeneratorHelper::udsStructures()
{
    QFETCH(Setup, setup);
    QFETCH(QList<quint8>, lines);
    QFETCH(QString, golden);

    auto db = project(lines, udsIds);
    // Has to run before the text is asked for, since the helper reads the settings at that moment.
    setup(*db);
    QCOMPARE(CommonGeneratorHelper(db.get()).getUDSInitStructures(), ::golden(golden));
}

void tst_CommonGeneratorHelper::udsUnusedGivesNothing()
{
    auto db = udsTwoLineProject();
    // Server and client are switched off together, as one of them alone is enough for UDS text.
    // The "2" shows that a number other than 1 does not count as on. The project has identifiers
    // and active services, so the two switches are what empties the text.
    for (const char *value : {"", "0", "2"}) {
        db->setGeneralSettingsValue(QStringLiteral("udsserver_supported"), QLatin1String(value));
        db->setGeneralSettingsValue(QStringLiteral("udsclient_supported"), QLatin1String(value));
        CommonGeneratorHelper helper(db.get());
        QCOMPARE(helper.getUDSInitStructures(), QString());
        QCOMPARE(helper.getUDSInit_common(), QString());
        QCOMPARE(helper.getUDSInit_lines(0, true), QString());
    }
}

void tst_CommonGeneratorHelper::udsInitCalls()
{
    // The server is not switched on here, so the client alone must produce the calls.
    auto db = project({0, 1}, {{QStringLiteral("udsclient_supported"), QStringLiteral("1")}});
    CommonGeneratorHelper helper(db.get());
    // Each generated call is followed by this check, so the generated function returns at the
    // first call that fails.
    const QString check = QStringLiteral("\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n\n");
    QCOMPARE(helper.getUDSInit_common(),
             QStringLiteral("\t/* UDS common initialization */ \n"
                            "\tretVal = udsStackInit_common(&udsServiceInitVars);\n")
                 + check);
    // Without the second argument the call has the single-line form; with true, as below, the line
    // number is passed in front of the structure.
    QCOMPARE(helper.getUDSInit_lines(1),
             QStringLiteral("\t/* UDS line initialization */ \n"
                            "\tretVal = udsStackInit_line(&udsLine1);\n")
                 + check);
    QCOMPARE(helper.getUDSInit_lines(1, true),
             QStringLiteral("\t/* UDS line initialization */ \n"
                            "\tretVal = udsStackInit_line(1, &udsLine1);\n")
                 + check);
}

void tst_CommonGeneratorHelper::clientCountsAndListExtension()
{
    // Version 4 over two lines: client counts per line, a single stored
    // identifier or addressing value serves both lines, the second line
    // without active services refers to no tables.
    auto db = udsTwoLineProject();
    QCOMPARE(CommonGeneratorHelper(db.get()).getUDSInitStructures(), golden(QStringLiteral("uds_v4.txt")));

    // With the client off the counts do not come from the stored "2,1" any more but are written as
    // 0 for both lines.
    db->setGeneralSettingsValue(QStringLiteral("udsclient_supported"), QStringLiteral("0"));
    QVERIFY(CommonGeneratorHelper(db.get()).getUDSInitStructures().contains(
        QStringLiteral("\t\t4u,\n\t\t{0,0}\n\t};\n")));

    // Lines 0 and 2: line 2 has no element of its own and takes the first.
    auto gap = project({0, 2}, with(udsIds, {{QStringLiteral("udsserver_version"), QStringLiteral("2")},
                                             {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0,0x7E1")},
                                             {QStringLiteral("uds_ext_addressing"), QStringLiteral("7,1")}}));
    const QString text = CommonGeneratorHelper(gap.get()).getUDSInitStructures();
    const int line2 = text.indexOf(QStringLiteral("udsLine2 = {\n"));
    // Also guards the calls of mid() and left() below, which need a found position.
    QVERIFY(line2 > 0);
    QVERIFY(text.mid(line2).startsWith(QStringLiteral("udsLine2 = {\n\t\t2016u,\n")));
    // An addressing value outside 0..2 is written as normal addressing.
    QVERIFY(text.left(line2).contains(QStringLiteral("\t\tISOTP_FORMAT_NORMAL,\n")));
    QVERIFY(text.mid(line2).contains(QStringLiteral("\t\tISOTP_FORMAT_NORMAL,\n")));
}

void tst_CommonGeneratorHelper::identifierBases_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("element");
    QTest::newRow("decimal") << "2016" << "2016u";
    QTest::newRow("hexadecimal") << "0x7E0" << "2016u";
    // The leading 0 selects octal, where E is no digit, so the text is no number and gives 0.
    QTest::newRow("invalid octal") << "07E0" << "0u";
    // Octal 3740 is 3*512 + 7*64 + 4*8 = 2016, the same identifier as in the rows above.
    QTest::newRow("octal") << "03740" << "2016u";
    QTest::newRow("blank") << " " << "0u";
    // The largest value of 32 bits, 2^32 - 1, still passes; the next row is one higher.
    QTest::newRow("32 bits") << "0xFFFFFFFF" << "4294967295u";
    QTest::newRow("beyond 32 bits") << "0x100000000" << "0u";
}

void tst_CommonGeneratorHelper::identifierBases()
{
    QFETCH(QString, id);
    QFETCH(QString, element);
    auto db = project({0}, with(udsIds, {{QStringLiteral("uds_physical_request_id"), id}}));
    // The request identifier is the first member of the line structure, so the match can start at
    // the opening brace.
    QVERIFY(CommonGeneratorHelper(db.get()).getUDSInitStructures().contains(
        QStringLiteral("udsLine0 = {\n\t\t%1,\n").arg(element)));
}

// Compares the two helpers on one database, so it needs no golden text: what the other tests check
// for the classic helper then holds for V4 in this project too.
void tst_CommonGeneratorHelper::v4SameUdsTextAsClassic()
{
    auto db = udsTwoLineProject();
    CommonGeneratorHelper classic(db.get());
    CommonGeneratorHelperV4 v4(db.get());
    QCOMPARE(v4.getUDSInitStructures(), classic.getUDSInitStructures());
    QCOMPARE(v4.getUDSInit_common(), classic.getUDSInit_common());
    QCOMPARE(v4.getUDSInit_lines(1, true), classic.getUDSInit_lines(1, true));
    for (quint8 line : {0, 1}) {
        QCOMPARE(v4.getUDSSessionTable(line), classic.getUDSSessionTable(line));
        QCOMPARE(v4.getUDSSessionTableSize(line), classic.getUDSSessionTableSize(line));
        QCOMPARE(v4.getUDSSecurityTable(line), classic.getUDSSecurityTable(line));
        QCOMPARE(v4.getUDSSecurityTableName(line), classic.getUDSSecurityTableName(line));
    }
    QCOMPARE(v4.convertSessionToStackDefine(0x41), classic.convertSessionToStackDefine(0x41));
}

// ---------------------------------------------------------------------------
// The generated text is valid C
// ---------------------------------------------------------------------------

void tst_CommonGeneratorHelper::generatedTextCompiles_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("v4");

    // The inner function keeps a copy of the pointer and runs later, when its row is tested. That
    // works because the versions are string literals, which live as long as the program.
    auto versionSetup = [](const char *version) {
        return Setup([version](ObjectDataBase &db) {
            db.setGeneralSettingsValue(QStringLiteral("udsserver_version"), QLatin1String(version));
            defaultServices(db, 0);
            // Gives Routine Control levels, so these rows also compile a security table. The last
            // row has no levels and covers the text without one.
            activate(db, 0, 0x31, QStringLiteral("1,0x41"), QStringLiteral("1,2"));
        });
    };
    QTest::newRow("version 1") << versionSetup("1") << false;
    QTest::newRow("version 2") << versionSetup("2") << false;
    QTest::newRow("version 3") << versionSetup("3") << false;
    QTest::newRow("version 4") << versionSetup("4") << false;
    QTest::newRow("version 4, V4, CAN FD and ISO-TP") << Setup([](ObjectDataBase &db) {
        db.setGeneralSettingsValue(QStringLiteral("udsserver_version"), QStringLiteral("4"));
        db.setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        defaultServices(db, 0);
    }) << true;
}

void tst_CommonGeneratorHelper::generatedTextCompiles()
{
    if (!mHaveGcc)
        QSKIP("gcc is not installed");
    // Fetched after the skip above, which leaves the function when there is no compiler.
    QFETCH(Setup, setup);
    QFETCH(bool, v4);

    // Single line and two lines (the multi-line call form).
    for (const QList<quint8> &lines : {QList<quint8>{0}, QList<quint8>{0, 1}}) {
        auto db = project(lines, with(udsIds, {{QStringLiteral("line0type"), QStringLiteral("1")},
                                               {QStringLiteral("line1type"), QStringLiteral("2")}}));
        setup(*db);
        const QString common = v4 ? CommonGeneratorHelperV4(db.get()).getCommonInitVars()
                                  : CommonGeneratorHelper(db.get()).getCommonInitVars();
        // The UDS text comes from the classic helper in the V4 row too; v4SameUdsTextAsClassic()
        // checks that both give the same.
        CommonGeneratorHelper uds(db.get());
        // Selects the call with the line number and, further down, the matching define for the
        // stub header. The two must go together, or the number of arguments would not fit the
        // declaration.
        const bool multi = lines.size() > 1;
        // The order matters to the C compiler: the stub header first, then the structures, then
        // the function whose calls refer to them.
        QString source = QStringLiteral("#include \"uds_stack_stubs.h\"\n\n") + common
            + uds.getUDSInitStructures() + QStringLiteral("RET_T stackInit(void)\n{\n\tRET_T retVal = RET_OK;\n\n")
            + uds.getUDSInit_common();
        for (quint8 line : lines)
            source += uds.getUDSInit_lines(line, multi);
        // Closes the function opened above. The last check before it returns early on an error, so
        // this return is reached with RET_OK.
        source += QStringLiteral("\treturn retVal;\n}\n");
        // The switches the configuration header writes for these settings
        // (the UDS server takes ISO-TP): the common structure holds the
        // ISO-TP counts and the CAN FD modes only under them, and the UDS
        // line structure has the members of its structure version.
        QStringList defines{QStringLiteral("ISOTP_SUPPORTED"),
                            QStringLiteral("GEN_UDS_INIT_STRUCT_VERSION=%1")
                                .arg(uds.getInitStructVersion(CommonGeneratorHelperBase::InitStructUDS))};
        if (db->getGeneralSettingsValue(QStringLiteral("canfd_supported")).toInt() > 0)
            defines << QStringLiteral("CO_CANFD_SUPPORTED");
        if (multi)
            defines << QStringLiteral("UDS_STUB_MULTI_LINE");
        // Any warning counts as an error in this compile, so a table that no structure refers to
        // fails the test as well.
        const QString errors = compileErrors(source, defines);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
}

void tst_CommonGeneratorHelper::workerThreadGivesSameText()
{
    // Generators build their helpers in their worker threads.
    auto db = udsTwoLineProject();
    QString inWorker;
    // The thread writes to inWorker by reference, so the text may be read only after wait() has
    // returned.
    std::unique_ptr<QThread> worker(QThread::create([&db, &inWorker] {
        CommonGeneratorHelperV4 helper(db.get());
        inWorker = helper.getCommonInitVars() + helper.getUDSInitStructures();
    }));
    worker->start();
    QVERIFY(worker->wait(60000));
    CommonGeneratorHelperV4 helper(db.get());
    // The second helper is used after the worker has ended, so the two threads do not work on the
    // database at the same time.
    QCOMPARE(inWorker, helper.getCommonInitVars() + helper.getUDSInitStructures());
}

// ---------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------

void tst_CommonGeneratorHelper::guardedDatabase()
{
    auto db = project({0}, {{QStringLiteral("line0type"), QStringLiteral("1")}});
    {
        // The inner scope destroys the helper while the database lives on; the read after it would
        // fail if the helper had deleted the database.
        CommonGeneratorHelper helper(db.get());
        QVERIFY(!helper.getCommonInitVars().isEmpty());
    }
    // The helper never owns the database.
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("1"));

    CommonGeneratorHelperV4 helper(db.get());
    // Now the other way round: the database goes first and the helper stays. Its calls must notice
    // this and answer with an empty text, "NULL" or 0 instead of using the old pointer.
    db.reset();
    QCOMPARE(helper.getCommonInitVars(), QString());
    QCOMPARE(helper.getUDSSessionTable(0), QString());
    QCOMPARE(helper.getUDSSecurityTableName(0), QStringLiteral("NULL"));
    // Also 0 when a database exists but has no readable version, so a caller cannot tell the two
    // cases apart by this number.
    QCOMPARE(int(helper.getInitStructVersion(CommonGeneratorHelperV4::InitStructUDS)), 0);
}

// Supplies main() with an application object. The moc output follows because the test class is
// defined in this .cpp file.
QTEST_MAIN(tst_CommonGeneratorHelper)
#include "tst_commongeneratorhelper.moc"
