// The names the generated C files declare are the ones the model check
// refuses as names of the project: the console program generates every
// file for projects of each line kind (CANopen, J1939, raw CAN, alone and
// together, one line and several, classic and V4 stack headers, with the
// services that add files or functions), and every macro, every name of
// file scope, and every parameter and local of a function whose body uses
// a name of the project, is one CNames::isTaken refuses or one the
// project gave; the model check refuses such a local for each object or
// SPN whose variable the function uses. A generator that writes a new name
// fails here until the name is in GeneratedNames.

#include <QtTest>

#include "../j1939/decl_fixtures.h"
#include "cdeclarations.h"
#include "gatewayfixture.h"
#include "cnames.h"
#include "generatednames.h"
#include "modelchecker.h"
#include "objectdatabase.h"

using namespace DeclFixtures;

namespace {

// What a row adds to the project.
enum Feature {
    V4 = 1 << 0,
    Services = 1 << 1,  // indication functions, static store, limit check, string defaults
    Srdo = 1 << 2,      // SRDOs on the CANopen lines
    Safety = 1 << 3,    // safety groups on the J1939 lines
    Adapter = 1 << 4,   // the J1939 adapter sources
    Cia510 = 1 << 5,    // the CAM11/CAM21 SDO server
    UdsServer = 1 << 6,
    UdsClient = 1 << 7,
    Virtual = 1 << 8,   // virtual objects
    CanFd = 1 << 9,
};

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

Sub sub(quint16 type, const QString &value, const QString &access, quint8 kind, const QString &var = QString(),
        qint32 size = 0)
{
    Sub s;
    s.name = QStringLiteral("Entry");
    s.datatype = type;
    s.defaultvalue = value;
    s.accesstype = access;
    s.implementation = kind;
    s.varname = var;
    s.size = size;
    return s;
}

void object(ObjectDataBase &db, quint8 ln, quint16 index, qint32 code, const QString &name, const QList<Sub> &subs)
{
    ObjectDataBase::INDEX_DATA_T data;
    data.objecttype = code;
    data.name = name;
    data.datatype = subs.last().datatype;
    QVERIFY(db.addIndex(ln, index, data));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(db.addSubIndex(ln, index, quint8(i), subs.at(i)));
}

// Application variables of every shape on a CANopen line.
void canopenLine(ObjectDataBase &db, quint8 ln, int features)
{
    const QString l = QString::number(ln);
    object(db, ln, 0x2300, 7, QStringLiteral("App byte"), {sub(CAN::UNSIGNED8, "1", "rw", 2, "appByte" + l)});
    object(db, ln, 0x2301, 9, QStringLiteral("App record"),
           {sub(CAN::UNSIGNED8, "2", "const", 1), sub(CAN::UNSIGNED16, "3", "rw", 2, "appRec" + l + ".first"),
            sub(CAN::UNSIGNED32, "4", "rw", 2, "appRec" + l + ".second")});
    object(db, ln, 0x2302, 8, QStringLiteral("App array"),
           {sub(CAN::UNSIGNED8, "2", "const", 1), sub(CAN::INTEGER16, "5", "rw", 2, "appArr" + l + "[0]"),
            sub(CAN::INTEGER16, "6", "rw", 2, "appArr" + l + "[1]")});
    object(db, ln, 0x2303, 7, QStringLiteral("App text"),
           {sub(CAN::VISIBLE_STRING, "hi", "rw", 2, "appText" + l, 4)});
    object(db, ln, 0x2304, 7, QStringLiteral("App limited"), {[&] {
               Sub s = sub(CAN::UNSIGNED16, "15", "rw", 0);
               s.limitineds = true;
               s.lowlimit = QStringLiteral("10");
               s.uplimit = QStringLiteral("20");
               return s;
           }()});
    QVERIFY(db.saveIndexMetaData(ln, 0x2300, {{QStringLiteral("objectdefine"), "app define " + l}}));
    if (features & Virtual)
        object(db, ln, 0x2305, 7, QStringLiteral("App virtual"), {sub(CAN::UNSIGNED32, "0", "rw", 3)});
    if (features & Srdo) {
        // SRDO 1, transmit: 0x6200:1 plain and 0x6200:2 inverted.
        object(db, ln, 0x1301, 9, QStringLiteral("SRDO communication"),
               {sub(CAN::UNSIGNED8, "6", "const", 1), sub(CAN::UNSIGNED8, "1", "rw", 0),
                sub(CAN::UNSIGNED16, "20", "rw", 0), sub(CAN::UNSIGNED8, "25", "rw", 0),
                sub(CAN::UNSIGNED8, "254", "rw", 0), sub(CAN::UNSIGNED32, "0x101", "rw", 0),
                sub(CAN::UNSIGNED32, "0x102", "rw", 0)});
        object(db, ln, 0x1381, 9, QStringLiteral("SRDO mapping"),
               {sub(CAN::UNSIGNED8, "4", "rw", 0), sub(CAN::UNSIGNED32, "0x62000108", "rw", 0),
                sub(CAN::UNSIGNED32, "0x62000208", "rw", 0), sub(CAN::UNSIGNED32, "0x62010120", "rw", 0),
                sub(CAN::UNSIGNED32, "0x62010220", "rw", 0)});
        Sub plain = sub(CAN::UNSIGNED8, "0", "rw", 2, "safeIn" + l);
        plain.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
        Sub inverted = plain;
        inverted.varname = "safeInInv" + l;
        object(db, ln, 0x6200, 8, QStringLiteral("Safe inputs"), {sub(CAN::UNSIGNED8, "2", "const", 1), plain, inverted});
        Sub real = plain;
        real.datatype = CAN::REAL32;
        real.varname = "safeReal" + l;
        Sub realInverted = real;
        realInverted.varname = "safeRealInv" + l;
        object(db, ln, 0x6201, 8, QStringLiteral("Safe reals"), {sub(CAN::UNSIGNED8, "2", "const", 1), real, realInverted});
    }
}

void j1939Line(ObjectDataBase &db, quint8 ln, int features)
{
    const QString l = QString::number(ln);
    pgn(db, ln, 65330, Tx, QStringLiteral("App out"), 2);
    var(db, ln, 65330, Tx, 5330, CAN::UNSIGNED16, "appSpn" + l, 0);
    var(db, ln, 65330, Tx, 5331, CAN::UNSIGNED8, "appBlock" + l + ".level", 16);
    pgn(db, ln, 65331, Rx, QStringLiteral("App in"), 1);
    var(db, ln, 65331, Rx, 5332, CAN::UNSIGNED32, "appIn" + l + "[2]", 0);
    if (features & Safety) {
        j1939(db, "safetysupport", QStringLiteral("1"));
        j1939(db, "sdm_loop_counter", QStringLiteral("5"));
        safePgn(db, ln, 65300, Tx, {5, 102, 102, 6}, 6, 100, 0, "safeOut" + l + "_");
        safePgn(db, ln, 65301, Rx, {6, 100, 100, 100, 107}, 6, 100, 0, "safeIn" + l + "_");
    }
}

void rawLine(ObjectDataBase &db, quint8 ln)
{
    const QString l = QString::number(ln);
    canId(db, ln, 0x320, Tx, QStringLiteral("App out"));
    element(db, ln, 0x320, Tx, 0, CAN::UNSIGNED16, "appSignal" + l, 0);
    element(db, ln, 0x320, Tx, 1, CAN::UNSIGNED8, "appFrame" + l + ".mode", 16);
    canId(db, ln, 0x321, Rx, QStringLiteral("App in"));
    element(db, ln, 0x321, Rx, 0, CAN::UNSIGNED32, "appRaw" + l + "[1]", 0);
}

// The gateway example (line 0 CANopen, line 1 J1939, line 2 raw CAN)
// reduced or extended to the line types, with the features.
bool project(const QString &path, const QList<quint8> &types, int features)
{
    ObjectDataBase db;
    if (!GatewayFixture::open(db, path, types))
        return false;
    for (int ln = 0; ln < types.size(); ++ln) {
        const quint8 type = types.at(ln);
        if (!db.existNode(quint8(ln))) {
            line(db, quint8(ln), QString::number(type));
            if (type == 1 && !db.copyLineFromDatabase(&db, 0, quint8(ln), 0x1000, 0x22FF))
                return false;
            if (type == 2) {
                j1939(db, "identitynumber", QStringLiteral("4711,4712,4713"));
                j1939(db, "manufacturercode", QStringLiteral("100,100,100"));
                j1939(db, "startaddress", QStringLiteral("0x80,0x81,0x82"));
            }
        }
        if (type == 1)
            canopenLine(db, quint8(ln), features);
        else if (type == 2)
            j1939Line(db, quint8(ln), features);
        else
            rawLine(db, quint8(ln));
    }
    if (QTest::currentTestFailed())
        return false;
    if (features & V4)
        general(db, "use_core_headers", QStringLiteral("V4"));
    if (features & Services) {
        for (const char *key : {"fct_nmt", "fct_sync", "fct_emcy", "fct_pdo", "fct_sdo_server_read",
                                "fct_sdo_server_write", "fct_sdo_server_check_write", "fct_errctrl", "fct_led_green",
                                "fct_led_red", "fct_store", "fct_can", "fct_comm", "fct_time"})
            general(db, key, QStringLiteral("app_") + QLatin1String(key));
        general(db, "limit_check", QStringLiteral("1"));
        general(db, "generate_string_defaults", QStringLiteral("1"));
    }
    if (features & Adapter)
        j1939(db, "j1939adapter", QStringLiteral("1"));
    if (features & Cia510)
        j1939(db, "cia510serversupport", QStringLiteral("1"));
    if (features & UdsServer)
        general(db, "udsserver_supported", QStringLiteral("1"));
    if (features & CanFd)
        general(db, "canfd_supported", QStringLiteral("1"));
    if (features & UdsClient)
        general(db, "udsclient_supported", QStringLiteral("1"));
    return !QTest::currentTestFailed() && db.saveDataBase(path);
}

// The names the project gives that the generated files write: every name
// of its variable expressions, its function settings and its define names.
QSet<QString> projectNames(const QString &path)
{
    ObjectDataBase db;
    QSet<QString> names;
    if (!db.openDataBase(path, true))
        return names;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    const auto add = [&names](const QString &expression) {
        auto it = word.globalMatch(expression);
        while (it.hasNext())
            names.insert(it.next().captured());
    };
    for (quint8 ln : db.getNodes()) {
        if (ln >= 254)
            continue;
        for (quint16 index : db.getIndices(ln, 0x1000, 0xFFFF)) {
            ObjectDataBase::INDEX_DATA_T object;
            const QString define = db.getIndexData(ln, index, object)
                ? object.metadata.value(QStringLiteral("objectdefine"))
                : QString();
            // Written with the line's prefix where the device has several.
            if (!define.isEmpty())
                names << CNames::objectDefineName(define) << QStringLiteral("L%1_").arg(ln) + CNames::objectDefineName(define);
            for (quint8 number : db.getSubIndices(ln, index, 0)) {
                Sub s;
                if (db.getSubIndexData(ln, index, number, s))
                    add(s.varname);
            }
        }
        for (quint8 direction : {Rx, Tx}) {
            for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(ln, direction, 0, 0xFFFFFFFFu))
                for (const ObjectDataBase::SPN &s : group.spns)
                    add(s.varname);
            for (const ObjectDataBase::CANIDWithElements &message : db.getCANIDsWithElements(ln, direction))
                for (const ObjectDataBase::DataElement &e : message.elements)
                    add(e.varname);
        }
    }
    for (const QString &key : db.getGeneralSettingsKeys()) {
        if (key.startsWith(QLatin1String("fct_")) || key.endsWith(QLatin1String("_function")))
            add(db.getGeneralSettingsValue(key));
    }
    return names;
}

// A variable of the project: an object's sub-index or an SPN, with the
// first name of its variable expression (the one of file scope).
struct Holder
{
    quint8 line;
    bool spn;
    quint32 group; // the object's index, the SPN's parameter group
    quint32 number; // the sub-index, the SPN's number
    quint8 direction;
    QString varname;
};

QString firstName(const QString &expression)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return word.match(expression).captured();
}

// The objects and SPNs of the project by the first names of their
// variables.
QMultiHash<QString, Holder> holders(ObjectDataBase &db)
{
    QMultiHash<QString, Holder> found;
    for (quint8 ln : db.getNodes()) {
        if (ln >= 254)
            continue;
        for (quint16 index : db.getIndices(ln, 0x1000, 0xFFFF)) {
            for (quint8 number : db.getSubIndices(ln, index, 0)) {
                Sub s;
                if (db.getSubIndexData(ln, index, number, s) && s.implementation == 2)
                    found.insert(firstName(s.varname), {ln, false, index, number, 0, s.varname});
            }
        }
        for (quint8 direction : {Rx, Tx}) {
            for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(ln, direction, 0, 0xFFFFFFFFu))
                for (const ObjectDataBase::SPN &s : group.spns)
                    if (s.implementation != 0)
                        found.insert(firstName(s.varname), {ln, true, group.number, s.spnnumber, direction, s.varname});
        }
    }
    return found;
}

// The macros the indices header makes of the project's texts (objects,
// sub-indices, groups, SPNs, messages and signals, on a line or not).
bool isIndicesMacro(const QString &name)
{
    static const QRegularExpression made(QStringLiteral("^(?:L[0-9]+_)?(?:I|S|ID|PGN|SPN)_[A-Z0-9_]+$"));
    return made.match(name).hasMatch();
}

} // namespace

class TestGeneratedNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }

    void everyDeclaredNameIsTaken_data()
    {
        QTest::addColumn<QList<quint8>>("types"); // of lines 0, 1, ...
        QTest::addColumn<int>("features");
        const int all = Services | Srdo | Safety | Virtual;
        for (int v4 : {0, int(V4)}) {
            const char *stack = v4 ? "V4" : "classic";
            QTest::addRow("CANopen, J1939 and raw CAN, %s", stack) << QList<quint8>{1, 2, 4} << (all | v4);
            QTest::addRow("CANopen alone, %s", stack) << QList<quint8>{1} << (all | v4);
            QTest::addRow("two CANopen lines, %s", stack) << QList<quint8>{1, 1} << (all | v4);
            QTest::addRow("J1939 alone, %s", stack) << QList<quint8>{2} << (Safety | Adapter | Cia510 | v4);
            QTest::addRow("two J1939 lines, %s", stack) << QList<quint8>{2, 2} << (Safety | Adapter | v4);
            QTest::addRow("raw CAN alone, %s", stack) << QList<quint8>{4} << v4;
            QTest::addRow("J1939 and raw CAN, %s", stack) << QList<quint8>{2, 4} << (Safety | v4);
            QTest::addRow("CANopen and J1939, CAM SDO server, %s", stack) << QList<quint8>{1, 2} << (Cia510 | v4);
            QTest::addRow("CANopen, J1939 and raw CAN, UDS server, %s", stack)
                << QList<quint8>{1, 2, 4} << (UdsServer | Services | v4);
            QTest::addRow("J1939 alone, UDS server, CAN FD, %s", stack) << QList<quint8>{2} << (UdsServer | CanFd | v4);
            QTest::addRow("CANopen alone, UDS client, %s", stack) << QList<quint8>{1} << (UdsClient | Services | v4);
        }
    }

    void everyDeclaredNameIsTaken()
    {
        QFETCH(QList<quint8>, types);
        QFETCH(int, features);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.qvxp"));
        QVERIFY(project(path, types, features));
        const QSet<QString> given = projectNames(path);

        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
            env.insert(QLatin1String(name), dir.path());
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(dir.path());
        cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), QStringLiteral("names.qvxp")});
        QVERIFY(cli.waitForFinished(120000));
        const QString output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(output));

        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("gen_*.c"), QStringLiteral("gen_*.h")},
                                                             QDir::Files, QDir::Name);
        // The sources of the features are among them.
        QStringList expected{QStringLiteral("gen_define.h"), QStringLiteral("gen_indices.h")};
        if ((features & Srdo) && types.contains(1))
            expected << QStringLiteral("gen_srdo.c");
        if ((features & Safety) && types.contains(2))
            expected << QStringLiteral("gen_sdg.c");
        if (features & Adapter)
            expected << QStringLiteral("gen_j1939_adapter.c");
        if ((features & Virtual) && types == QList<quint8>{1})
            expected << QStringLiteral("gen_vobjdict.c");
        for (const QString &name : expected)
            QVERIFY2(files.contains(name), qPrintable(name + QStringLiteral(" missing: ") + files.join(' ')));
        QStringList loose;
        int functions = 0;
        // The Local names of the functions that use names of the project,
        // with those names.
        QHash<QString, QSet<QString>> localsOver;
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const CDeclarations::File declared = CDeclarations::read(QString::fromUtf8(file.readAll()));
            const auto check = [&](const QString &what, const QString &word) {
                if (!CNames::isTaken(word) && !given.contains(word)
                    && !(name == QLatin1String("gen_indices.h") && isIndicesMacro(word)))
                    loose << QStringLiteral("%1: %2 %3").arg(name, what, word);
            };
            for (const QString &word : declared.macros)
                check(QStringLiteral("macro"), word);
            for (const QString &word : declared.names)
                check(QStringLiteral("name"), word);
            // A parameter or local of a function that writes a name of the
            // project would hide the project's name of that spelling.
            for (const CDeclarations::Function &function : declared.functions) {
                ++functions;
                const bool writesGiven = std::any_of(function.used.cbegin(), function.used.cend(),
                                                     [&](const QString &w) { return given.contains(w); });
                if (!writesGiven)
                    continue;
                for (const QString &word : function.locals) {
                    if (!CNames::isTaken(word) || given.contains(word))
                        loose << QStringLiteral("%1: local %2 of %3").arg(name, word, function.name);
                    if (GeneratedNames::isLocal(word))
                        localsOver[word] += function.used;
                }
            }
        }
        loose.removeDuplicates();
        for (const QString &finding : qAsConst(loose))
            qWarning("%s", qPrintable(finding));
        QVERIFY2(loose.isEmpty(), "names that CNames::isTaken lets pass (above)");
        // The reading found the functions of the sources.
        QVERIFY(functions > 0);

        // A Local name is refused for every holder whose variable a function
        // declaring it uses: each such holder renamed to it (its first name)
        // is named by the line's check.
        for (auto local = localsOver.constBegin(); local != localsOver.constEnd(); ++local) {
            ObjectDataBase db;
            QVERIFY(db.openDataBase(path, true));
            const QMultiHash<QString, Holder> all = holders(db);
            QStringList expected;
            for (const QString &word : local.value()) {
                for (const Holder &holder : all.values(word)) {
                    const QString renamed = QString(holder.varname).replace(holder.varname.indexOf(word), word.size(), local.key());
                    if (holder.spn) {
                        QCOMPARE(db.modifySPN(holder.line, holder.group, holder.direction, holder.number,
                                              [&](ObjectDataBase::SPN &spn) { spn.varname = renamed; }),
                                 ObjectDataBase::RowWrite::Written);
                        expected << QStringLiteral("Line %1, PGN %2, SPN %3: ").arg(holder.line).arg(holder.group).arg(holder.number);
                    } else {
                        QCOMPARE(db.modifySubIndex(holder.line, quint16(holder.group), quint8(holder.number),
                                                   [&](Sub &sub) { sub.varname = renamed; }),
                                 ObjectDataBase::RowWrite::Written);
                        expected << QStringLiteral("Object 0x%1-0x%2: ")
                                        .arg(ModelChecker::objectIndexText(quint16(holder.group)),
                                             ModelChecker::subIndexText(quint8(holder.number)));
                    }
                    expected.last() += QStringLiteral("The variable name '%1' holds '%2'").arg(renamed, local.key());
                }
            }
            QVERIFY2(!expected.isEmpty(), qPrintable(local.key()));
            ModelChecker checker;
            QStringList findings;
            connect(&checker, &ModelChecker::newError, [&findings](const QString &finding) { findings << finding; });
            for (int ln = 0; ln < types.size(); ++ln) {
                bool corrected = false;
                if (types.at(ln) == 1)
                    checker.startCANopenCheck(quint8(ln), &db, corrected);
                else if (types.at(ln) == 2)
                    checker.startJ1939Check(quint8(types.size()), quint8(ln), &db, {});
            }
            for (const QString &finding : qAsConst(expected))
                QVERIFY2(std::any_of(findings.cbegin(), findings.cend(),
                                     [&](const QString &f) { return f.contains(finding); }),
                         qPrintable(finding));
        }
    }

    // The rule's word lists answer by spelling: a family's names by their
    // beginning (a line family's also after "l", digits and "_", a numbered
    // one's with a digit after it), any other name only as it is spelt,
    // long names and the empty word included.
    void takenBySpelling_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("keyword");
        QTest::newRow("line family") << "rx_mapping_1" << true << false;
        QTest::newRow("line family after a line") << "l0_rx_mapping_a" << true << false;
        QTest::newRow("line family after line 12") << "l12_tx_mapping_" << true << false;
        QTest::newRow("line prefix without digits") << "l_rx_mapping_a" << false << false;
        QTest::newRow("line prefix with a letter") << "lx0_rx_mapping_" << false << false;
        QTest::newRow("line prefix without underscore") << "l0rx_mapping_" << false << false;
        QTest::newRow("line prefix alone") << "l3_" << false << false;
        QTest::newRow("short of the family") << "l0_rx_mappin" << false << false;
        QTest::newRow("numbered") << "srdo1" << true << false;
        QTest::newRow("numbered and more") << "srdo1_line0" << true << false;
        QTest::newRow("numbered without number") << "srdo" << false << false;
        QTest::newRow("numbered with a letter") << "srdox" << false << false;
        QTest::newRow("family") << "od_x" << true << false;
        QTest::newRow("short of a family") << "od" << false << false;
        QTest::newRow("family of a spelling constant") << "addrTrCfg_l1" << true << false;
        QTest::newRow("stack family") << "coEventX" << true << false;
        QTest::newRow("name") << "canLineTable" << true << false;
        QTest::newRow("name and more") << "canLineTables" << false << false;
        QTest::newRow("local") << "canLine" << true << false;
        QTest::newRow("local and more") << "values" << false << false;
        QTest::newRow("name of 32 characters") << "userOverwriteStringDefaultvalues" << true << false;
        QTest::newRow("one more") << "userOverwriteStringDefaultvaluesX" << false << false;
        QTest::newRow("one less") << "userOverwriteStringDefaultvalue" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("project name") << "app_2" << false << false;
        QTest::newRow("compiler keyword") << "__int128" << false << true;
        QTest::newRow("short of a keyword") << "__int12" << false << false;
        QTest::newRow("longest keyword") << "__builtin_offsetof" << false << true;
        QTest::newRow("non-ASCII start") << QString::fromUtf8("\u00e9od_x") << false << false;
    }

    void takenBySpelling()
    {
        QFETCH(QString, word);
        QFETCH(bool, taken);
        QFETCH(bool, keyword);
        QCOMPARE(CNames::isTaken(word), taken);
        QCOMPARE(CNames::isKeyword(word), keyword);
        // A part of a longer text is looked at as the part alone.
        const QString text = QStringLiteral("x.") + word + QStringLiteral(".y");
        QCOMPARE(CNames::isTaken(QStringView(text).mid(2, word.size())), taken);
    }

    // The derived names keep clear of the generated ones: every table name
    // the rule refuses, and no generated name begins with "v_", the start
    // that the derivation's last fallback gives.
    void tableAgainstTheRule()
    {
        for (const GeneratedNames::Name &entry : GeneratedNames::table()) {
            const QString spelling = QLatin1String(entry.spelling);
            if (entry.kind != GeneratedNames::Kind::Numbered)
                QVERIFY2(CNames::isTaken(spelling), entry.spelling);
            // A Local names the functions that declare it, and the
            // derivation's rule refuses it.
            if (entry.kind == GeneratedNames::Kind::Local) {
                QVERIFY2(entry.writers != GeneratedNames::Writer::None, entry.spelling);
                QVERIFY2(!CNames::isAddressable(spelling), entry.spelling);
            }
            QVERIFY2(!spelling.startsWith(QLatin1String("v_")), entry.spelling);
            if (entry.kind == GeneratedNames::Kind::Numbered)
                QVERIFY2(CNames::isTaken(spelling + QLatin1String("1_x")), entry.spelling);
            else if (entry.kind != GeneratedNames::Kind::Name && entry.kind != GeneratedNames::Kind::Local)
                QVERIFY2(CNames::isTaken(spelling + QLatin1String("x_1")), entry.spelling);
        }
    }
};

QTEST_GUILESS_MAIN(TestGeneratedNames)
#include "tst_generatednames.moc"
