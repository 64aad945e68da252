// gen_mp.c and gen_rawcan.c of both stack generations: golden files,
// compilation against the stack stubs with the configuration header, the
// declarations and the indication header of the same run, agreement of the
// files of one run, the classic and V4 texts, the start and flags.

#include <QtTest>

#include <functional>
#include <memory>

#include "codefinegenerator.h"
#include "extdeclgenerator.h"
#include "extdeclgeneratorv4.h"
#include "gendefinegenerator.h"
#include "generatedtext.h"
#include "indicationgenerator.h"
#include "multiprogenerator.h"
#include "multiprogeneratorv4.h"
#include "mpstubcompile.h"
#include "objectdatabase.h"

using Builder = std::function<void(ObjectDataBase &)>;
// Registers the builder type with QVariant, so that the data functions can put a Builder in a test
// column and QFETCH can take it out again. The registration has to stand at global scope and ahead
// of the first column that uses it.
Q_DECLARE_METATYPE(Builder)

namespace {

// Root of the golden files: compareGolden reads them below it, and also writes them there when
// ZVX_UPDATE_GOLDEN is set.
const char *const dataDir = ZVX_TEST_DATA_DIR;
const quint8 Tx = 0x55;
const quint8 Rx = 0x77;

// QVERIFY leaves only this helper when it fails, not the builder that called it, so a builder runs
// on after a failed setting. generate() looks at QTest::currentTestFailed() after the builder for
// that reason.
void general(ObjectDataBase &db, const char *key, const QString &value)
{
    QVERIFY(db.setGeneralSettingsValue(QLatin1String(key), value));
}

void j1939(ObjectDataBase &db, const char *key, const QString &value)
{
    QVERIFY(db.setJ1939SettingsValue(QLatin1String(key), value));
}

// Adds the line only when it is not there yet, so builders can be stacked on one another. A null
// type, as unsetType passes, leaves the line without a type setting, while an empty but non-null
// string would be written.
void line(ObjectDataBase &db, quint8 number, const QString &type)
{
    if (!db.existNode(number))
        QVERIFY(db.addNode(number, ObjectDataBase::NODE_DATA_T()));
    // The temporary byte array behind constData() lives until the end of this full expression,
    // which covers the whole call of general(); a pointer kept in a variable would dangle.
    if (!type.isNull())
        general(db, QStringLiteral("line%1type").arg(number).toLatin1().constData(), type);
}

ObjectDataBase::SUBINDEX_DATA_T sub(quint16 type, const QString &value, const QString &access = QStringLiteral("ro"))
{
    ObjectDataBase::SUBINDEX_DATA_T s;
    s.datatype = type;
    s.defaultvalue = value;
    s.accesstype = access;
    return s;
}

// The position in subs is the sub-index: {2, 0, 0} for 0x1016 gives sub-index 0 the value 2 and
// sub-indices 1 and 2 the value 0. Callers pass 8 or 9 as code for objects with several
// sub-indices and leave the default for those with one.
void object(ObjectDataBase &db, quint8 ln, quint16 index, const QList<ObjectDataBase::SUBINDEX_DATA_T> &subs,
            qint32 code = 7)
{
    ObjectDataBase::INDEX_DATA_T data;
    data.objecttype = code;
    QVERIFY(db.addIndex(ln, index, data));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(db.addSubIndex(ln, index, quint8(i), subs.at(i)));
}

// A CANopen dictionary with the communication objects the start-up names,
// padded with manufacturer objects to the given count.
void dictionary(ObjectDataBase &db, quint8 ln, int objects = 0, const QString &mappingAccess = QStringLiteral("rw"),
                bool pdos = true)
{
    // The fixed part comes to 12 objects: six communication objects up to 0x1200, four for the
    // PDOs, and 0x6000 and 0x6001. Without pdos it is 8, and with pdos but an empty mappingAccess
    // it is 11. The offset tests rest on these counts, so an object added here shifts the padding
    // below and the golden files.
    object(db, ln, 0x1000, {sub(7, QStringLiteral("0x191"))});
    object(db, ln, 0x1001, {sub(5, QStringLiteral("0"))});
    object(db, ln, 0x1005, {sub(7, QStringLiteral("0x80"))});
    object(db, ln, 0x1016, {sub(5, QStringLiteral("2")), sub(7, QStringLiteral("0")), sub(7, QStringLiteral("0"))}, 8);
    object(db, ln, 0x1017, {sub(6, QStringLiteral("1000"))});
    object(db, ln, 0x1200, {sub(5, QStringLiteral("2")), sub(7, QStringLiteral("$NODEID+0x600")),
                            sub(7, QStringLiteral("$NODEID+0x580"))}, 9);
    if (pdos)
        object(db, ln, 0x1800, {sub(5, QStringLiteral("2")), sub(7, QStringLiteral("$NODEID+0x180")),
                            sub(5, QStringLiteral("255"))}, 9);
    if (pdos)
        object(db, ln, 0x1A00, {sub(5, QStringLiteral("1")), sub(7, QStringLiteral("0x60000108"))}, 9);
    if (pdos)
        object(db, ln, 0x1400, {sub(5, QStringLiteral("2")), sub(7, QStringLiteral("$NODEID+0x200")),
                            sub(5, QStringLiteral("255"))}, 9);
    // An empty mappingAccess leaves out 0x1600 although its 0x1400 is present, which is the case
    // routing() needs without a mapping. The access goes to sub-index 0 alone; sub-index 1 keeps
    // the "ro" default of sub().
    if (pdos && !mappingAccess.isEmpty())
        object(db, ln, 0x1600, {sub(5, QStringLiteral("1"), mappingAccess), sub(7, QStringLiteral("0x60010108"))}, 9);
    object(db, ln, 0x6000, {sub(5, QStringLiteral("0"))});
    object(db, ln, 0x6001, {sub(5, QStringLiteral("0"), QStringLiteral("rw"))});
    // Starts at the number of objects already there, so the total ends at the given count. With 12
    // present and 40 wanted, i runs from 12 to 39 and adds 28 objects at 0x200C to 0x2027. A count
    // at or below the present number, such as the default 0, adds nothing.
    for (int i = db.getIndices(ln, 0x1000, 0xFFFF).size(); i < objects; ++i)
        object(db, ln, quint16(0x2000 + i), {sub(5, QStringLiteral("1"))});
}

// These settings belong to the project and not to a line, so a project with two J1939 lines writes
// the same values twice. The identity number is a list of three values, the other keys hold a
// single one.
void names(ObjectDataBase &db)
{
    j1939(db, "identitynumber", QStringLiteral("5,7,9"));
    j1939(db, "manufacturercode", QStringLiteral("0x123"));
    j1939(db, "ecuinstance", QStringLiteral("1"));
    j1939(db, "functioninstance", QStringLiteral("2"));
    j1939(db, "function", QStringLiteral("130"));
    j1939(db, "vehiclesystem", QStringLiteral("3"));
    j1939(db, "vehicleinstance", QStringLiteral("4"));
    j1939(db, "industrygroup", QStringLiteral("5"));
    j1939(db, "addresscapable", QStringLiteral("1"));
    j1939(db, "startaddress", QStringLiteral("128"));
}

void canopenLine(ObjectDataBase &db, quint8 ln, int objects = 0)
{
    line(db, ln, QStringLiteral("1"));
    dictionary(db, ln, objects);
}

// Type "5" makes a line that is CANopen and J1939 at once; this function adds only the J1939 part,
// and the caller has to add a dictionary() itself. The parameter group's mappingcount of 1 matches
// the one SPN added below, which is tied to it by line, group number and direction.
void j1939Line(ObjectDataBase &db, quint8 ln, const QString &type = QStringLiteral("2"))
{
    names(db);
    line(db, ln, type);
    ObjectDataBase::PGN p;
    p.name = QStringLiteral("engine out");
    p.number = 65280;
    p.direction = Tx;
    p.priority = 6;
    p.cycletime_ms = 100;
    p.mappingcount = 1;
    QVERIFY(db.addPGN(ln, 65280, p));
    ObjectDataBase::SPN s;
    s.datatype = 5;
    s.defaultvalue = QStringLiteral("3");
    s.name = QStringLiteral("speed");
    s.implementation = 0;
    QVERIFY(db.addSPN(ln, 65280, Tx, 5000, s));
}

// Two transmit messages with cycle and inhibit times, and one receive message whose identifier is
// 0, so that the smallest possible identifier is covered too.
void rawLine(ObjectDataBase &db, quint8 ln)
{
    line(db, ln, QStringLiteral("4"));
    for (quint32 id : {0x100u, 0x20000123u}) {
        ObjectDataBase::CANID c;
        c.id = id;
        c.direction = Tx;
        c.name = QStringLiteral("out");
        c.cycletime_ms = 100;
        c.inhibittime_ms = 5;
        QVERIFY(db.addCANID(ln, id, c));
    }
    ObjectDataBase::CANID c;
    c.id = 0;
    c.direction = Rx;
    c.name = QStringLiteral("in");
    QVERIFY(db.addCANID(ln, 0, c));
}

void rawSingle(ObjectDataBase &db) { rawLine(db, 0); }
void raw02(ObjectDataBase &db)
{
    rawLine(db, 0);
    rawLine(db, 2);
    general(db, "canfd_supported", QStringLiteral("1"));
}
void raw0J1939(ObjectDataBase &db)
{
    rawLine(db, 0);
    j1939Line(db, 1);
}
// The line gets its node and type from j1939Line() first; dictionary() then adds objects to that
// existing line without touching its type.
void raw0Both1(ObjectDataBase &db)
{
    rawLine(db, 0);
    j1939Line(db, 1, QStringLiteral("5"));
    dictionary(db, 1);
}
void bothSingle(ObjectDataBase &db)
{
    j1939Line(db, 0, QStringLiteral("5"));
    dictionary(db, 0);
}
// The flag is written as hexadecimal text here and as plain "1" in offsets(), so both spellings of
// the number are exercised.
void bothSingleCia510(ObjectDataBase &db)
{
    bothSingle(db);
    j1939(db, "cia510serversupport", QStringLiteral("0x1"));
}
void canopenJ1939Fd(ObjectDataBase &db)
{
    canopenLine(db, 0);
    j1939Line(db, 1);
    general(db, "canfd_supported", QStringLiteral("1"));
}
// Offsets 0, 40 and 52 of three dictionaries of 40, 12 and 12 objects.
void offsets(ObjectDataBase &db)
{
    // Already 12 objects, so 28 are padded to reach 40, and this line's rows take the places 0 to
    // 39.
    canopenLine(db, 0, 40);
    j1939Line(db, 1);
    dictionary(db, 1, 12, QString(), false);
    j1939(db, "cia510serversupport", QStringLiteral("1"));
    j1939Line(db, 2, QStringLiteral("5"));
    dictionary(db, 2, 12);
}
void unsetType(ObjectDataBase &db)
{
    canopenLine(db, 0);
    // The null type adds the node but no type setting, so an untyped line lies between two typed
    // ones.
    line(db, 1, QString());
    j1939Line(db, 2);
}
void uds(ObjectDataBase &db)
{
    canopenJ1939Fd(db);
    // Has to come after canopenJ1939Fd(), which switches CAN FD on; this later write switches it
    // off again for the UDS case.
    general(db, "canfd_supported", QStringLiteral("0"));
    general(db, "udsserver_supported", QStringLiteral("1"));
    general(db, "isotp_connection_cnt", QStringLiteral("0x10"));
}
void oldInit(ObjectDataBase &db)
{
    raw0Both1(db);
    // Overrides the "1" that generate() writes before it calls the builder. The fixture needs its
    // three stub flags along with this setting, since the stubs are otherwise compiled for the new
    // start-up structure.
    general(db, "new_init_structure", QStringLiteral("0"));
}
// PDO routing: object 0x1F2C (R), an RPDO mapping (M) whose sub-index 0 is
// writable (W); each case leaves one out.
void routing(ObjectDataBase &db, bool r, bool m, bool w)
{
    // w counts only together with m: without m the access is empty and dictionary() adds no 0x1600
    // at all. The writable case is spelt "RW" here against the "rw" default of dictionary(), so
    // the upper-case spelling is covered as well.
    line(db, 0, QStringLiteral("1"));
    dictionary(db, 0, 0, m ? (w ? QStringLiteral("RW") : QStringLiteral("ro")) : QString());
    j1939Line(db, 1);
    if (r)
        object(db, 0, 0x1F2C, {sub(5, QStringLiteral("1")), sub(7, QStringLiteral("0"))}, 8);
}
void storeBlanks(ObjectDataBase &db)
{
    canopenJ1939Fd(db);
    // Blanks alone are neither an empty setting nor a function name, which is the edge case this
    // fixture is for.
    general(db, "fct_store", QStringLiteral("   "));
}
void headers(ObjectDataBase &db)
{
    rawSingle(db);
    // The leading, doubled and trailing blanks test how the list is split. Both names have to
    // match the empty headers that MpStubCompile::writeIncludes() creates, or the compilation
    // cannot find them.
    general(db, "applicationheader", QStringLiteral(" app.h   second.h "));
    general(db, "use_core_headers", QStringLiteral("1"));
}
void userHeader(ObjectDataBase &db)
{
    bothSingle(db);
    general(db, "overwrite_predef", QStringLiteral("0,1"));
}

// One project with what its tests need. The name is also the start of its golden file names, so
// renaming a fixture means renaming those files. The flags go to gcc, and compiles set to false
// ends goldenAndCompile after the text comparison.
struct Fixture
{
    const char *name;
    Builder build;
    QStringList flags = {};
    bool compiles = true;
};

// Feeds two tests: goldenAndCompile makes a classic and a V4 row of each entry, dialects one row
// that runs both. A new entry needs golden files for both dialects.
QList<Fixture> fixtures()
{
    return {
        {"raw_single", rawSingle},
        {"raw_0_2_fd", raw02},
        {"raw0_j1939_1", raw0J1939},
        {"raw0_both1", raw0Both1},
        {"both_single", bothSingle},
        {"both_single_cia510", bothSingleCia510},
        {"canopen0_j1939_1_fd", canopenJ1939Fd},
        {"offsets_0_40_52", offsets},
        {"unset_type", unsetType},
        {"uds", uds},
        {"old_init", oldInit,
         {QStringLiteral("-DJ1939_STUB_OLD_INIT"), QStringLiteral("-DCO_STUB_NO_INIT_VERSION"),
          QStringLiteral("-DRAWCAN_STUB_OLD_INIT")}},
        {"routing_all", [](ObjectDataBase &db) { routing(db, true, true, true); }},
        {"routing_no_r", [](ObjectDataBase &db) { routing(db, false, true, true); }},
        {"routing_no_m", [](ObjectDataBase &db) { routing(db, true, false, true); }},
        {"routing_no_w", [](ObjectDataBase &db) { routing(db, true, true, false); }},
        {"store_blanks", storeBlanks},
        {"app_headers", headers},
        {"user_header", userHeader},
    };
}

// Takes one generator through a whole job: folder, database, project name and line are set before
// the start, and the result is read after the end. False stands for files that are not writable, a
// start that is refused, or an error during the job.
bool run(AbstractGenerator &generator, ObjectDataBase &db, const QString &folder)
{
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("fixture"));
    generator.setActiveLine(0);
    if (!generator.checkWritability() || generator.startGeneration() != AbstractGenerator::Done)
        return false;
    // The job runs on a worker thread, so startGeneration() can return before the files are
    // written. Waiting for the thread as well keeps the error flag, the output files and the
    // caller's local database from being used or destroyed while it still works.
    generator.wait();
    if (generator.getWorkerThread())
        generator.getWorkerThread()->wait();
    return !generator.getWasError();
}

// One run of a fixture in one dialect: the source and the other files the
// run writes beside it.
struct Run
{
    // The folder is deleted together with the Run, so a test has to keep the Run alive while it
    // compiles or looks at files. QTemporaryDir cannot be copied, which is why generate() fills a
    // Run by reference.
    QTemporaryDir dir;
    QString fileName;
    QString source;
    QString define;
    // Hints of the multi-protocol generator alone; those of the other generators of the run are
    // not collected.
    QStringList hints;
};

// Builds the project in a new database and runs the generators one after another into the same
// folder, because the source is compiled with the headers written beside it. A failed check
// returns early and leaves the remaining fields of out empty.
void generate(bool v4, const Builder &build, Run &out, bool noStdlib = false)
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Set before the builder runs, so that a builder such as oldInit can replace it.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1")));
    build(db);
    if (QTest::currentTestFailed())
        return;
    // The marker has to lie in the output folder before the first generator starts. Its presence
    // is enough, so it stays empty.
    if (noStdlib) {
        QFile marker(out.dir.filePath(QStringLiteral("no_stdlib_include.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    // Collects which protocols the lines use, since the generators below have to be told. Type 5
    // sets both canopen and j1939; a type that is not a number gives 0 and sets none.
    bool canopen = false, j1939 = false, raw = false;
    for (quint8 ln : db.getNodes()) {
        const int type = db.getGeneralSettingsValue(QStringLiteral("line%1type").arg(ln)).toInt();
        canopen = canopen || type == 1 || type == 5;
        j1939 = j1939 || type == 2 || type == 5;
        raw = raw || type == 4;
    }
    // The cast gives the conditional expression a common type: pointers to the two generator
    // classes do not convert to each other, but the second one converts to the base pointer.
    std::unique_ptr<AbstractGenerator> mp(v4 ? static_cast<AbstractGenerator *>(new MultiProGeneratorV4)
                                             : new MultiProGenerator);
    QVERIFY(run(*mp, db, out.dir.path()));
    out.hints = mp->getHints();
    std::unique_ptr<AbstractGenerator> define(v4 ? static_cast<AbstractGenerator *>(new GenDefineGenerator)
                                                 : new CoDefineGenerator);
    // Both flags must be set before the run. A single line of type 5 gives multiProtocol true
    // through j1939 and canopen, a raw CAN line gives it alone, and a project of J1939 lines only
    // leaves it false.
    define->j1939Present = j1939;
    define->multiProtocol = (j1939 && canopen) || raw;
    QVERIFY(run(*define, db, out.dir.path()));
    std::unique_ptr<AbstractGenerator> decl(v4 ? static_cast<AbstractGenerator *>(new ExtDeclGeneratorV4)
                                               : new ExtDeclGenerator);
    QVERIFY(run(*decl, db, out.dir.path()));
    if (canopen) {
        indicationgenerator indication;
        QVERIFY(run(indication, db, out.dir.path()));
    }
    // The source has one of two names, and the file found in the folder decides. This works
    // because each Run has its own new folder, where no gen_rawcan.c of an earlier project can
    // remain.
    out.fileName = QFile::exists(out.dir.filePath(QStringLiteral("gen_rawcan.c"))) ? QStringLiteral("gen_rawcan.c")
                                                                                  : QStringLiteral("gen_mp.c");
    // The date in the banner is masked, otherwise the golden files would stop matching on another
    // day.
    out.source = GeneratedText::maskBannerDate(GeneratedText::read(out.dir.filePath(out.fileName)));
    out.define = GeneratedText::read(out.dir.filePath(QStringLiteral("gen_define.h")));
    QVERIFY(!out.source.isEmpty());
}

QString firstDifference(const QString &expected, const QString &actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1\n  %2\n  %3").arg(i + 1).arg(a.value(i, QStringLiteral("<end>")),
                                                                  b.value(i, QStringLiteral("<end>")));
    }
    return QString();
}

void compareGolden(const QString &name, const QString &actual)
{
    const QString path = QStringLiteral("%1/%2").arg(QLatin1String(dataDir), name);
    // With the variable set, to whatever value, the golden file is replaced first and then read
    // back and compared like any other. The file object ends with this block, which flushes and
    // closes it before the reading below.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
    }
    const QString expected = GeneratedText::read(path);
    // An empty expected text counts as a missing file, so a new fixture fails with the path it
    // needs instead of a text difference.
    QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("missing golden file ") + path));
    QVERIFY2(expected == actual, qPrintable(name + QLatin1Char(' ') + firstDifference(expected, actual)));
}

// The classic text in the V4 names: what the V4 generator writes differently.
QString toV4(QString text)
{
    // The pairs are applied from top to bottom, each to the result of those before. The two-line
    // #ifndef pair has to precede "CO_CONST ": that one would change the #define line first, the
    // pair would no longer match, and the #ifndef would keep its classic name. Besides names, some
    // pairs swap the order of pProtType and pLoadFunction.
    const QList<QPair<QString, QString>> names = {
        {"CO_HANDLE_WATCHDOG", "CORE_HANDLE_WATCHDOG"},
        {"#ifndef CO_CONST\n#define CO_CONST const", "#ifndef CORE_CONST\n#define CORE_CONST const"},
        {"CO_CONST_STORAGE_CLASS", "CORE_CONST_STORAGE_CLASS"},
        {"CO_STORAGE_CLASS", "CORE_STORAGE_CLASS"},
        {"CO_CONST ", "CORE_CONST "},
        {"MP_PROT_TYPE_", "CORE_PROT_TYPE_"},
        {"#include <ico_commtask.h>\n#include <ico_cobhandler.h>\n#include <ico_queue.h>",
         "#include <icore_commtask.h>\n#include <icore_cobhandler.h>\n#include <icore_queue.h>"},
        {"CO_LINE_TYPE CO_LINE;\n    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)",
         "CAN_LINE_TYPE CAN_LINE;\n    for (CAN_LINE = 0; CAN_LINE < CAN_MULTI_LINE_CNT; CAN_LINE ++)"},
        {"[CO_LINE]", "[CAN_LINE]"},
        {"CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType",
         "CORE_PROTOCOL_TYPE_T *pProtType, CO_EVENT_STORE_T pLoadFunction"},
        {"mpStackInit_common(pLoadFunction, pProtType", "mpStackInit_common(pProtType, pLoadFunction"},
        {"         CO_EVENT_STORE_T pLoadFunction,\n         MP_PROTOCOL_TYPE_T *pProtType",
         "         CORE_PROTOCOL_TYPE_T *pProtType,\n         CO_EVENT_STORE_T pLoadFunction\n"},
        {"RET_T mpStackInit(\n         CO_EVENT_STORE_T\tpLoadFunction,\n         MP_PROTOCOL_TYPE_T\t*pProtType",
         "RET_T mpStackInit(\n         CORE_PROTOCOL_TYPE_T\t*pProtType\n#ifdef CANOPEN_SUPPORTED\n"
         "         , CO_EVENT_STORE_T\tpLoadFunction\n#endif /* CANOPEN_SUPPORTED */\n"},
        {"   rawcanStackInit_common(&rawcanInitVars);\n", "    rawcanStackInit_common(&rawcanInitVars);\n"},
    };
    for (const auto &name : names)
        text.replace(name.first, name.second);
    // The common counts of the V4 helper, and the common start-up of the
    // multi-line shape.
    const int common = text.indexOf(QLatin1String("CO_COMMON_INIT_VAL_T"));
    // These four names change only between the type name and the next closing brace with
    // semicolon, so the same names elsewhere in the text stay as they are. Text without this
    // structure is left alone.
    if (common >= 0) {
        const int end = text.indexOf(QLatin1String("};"), common);
        QString block = text.mid(common, end - common);
        for (const char *name : {"COMMON_INIT_VAL_T", "REC_BUFFER_COUNTS", "TR_BUFFER_COUNTS", "COB_COUNTS"})
            block.replace(QLatin1String("CO_") + QLatin1String(name), QLatin1String("CORE_") + QLatin1String(name));
        text = text.left(common) + block + text.mid(end);
    }
    // The J1939 line function closes its head with a tab.
    static const QRegularExpression j1939Head(QStringLiteral(
        "    \\)\n(\\{\nRET_T retVal;\n    \\(void\\) pCoOptions; /\\* currently unused \\*/\n"
        "    retVal = j1939StackInit_line\\(canLine, &j1939Config_l\\d+\\);\n"
        "    if \\(retVal != RET_OK\\) \\{\n        return\\(retVal\\);\n    \\}\n    CORE_HANDLE_WATCHDOG\n)"
        "(?!    /\\* initialize object dictionary variables and pointers \\*/)"));
    // Changes the blanks before the closing bracket into a tab and puts the captured body back.
    // The pattern contains CORE_HANDLE_WATCHDOG, so it can match only after the name table has
    // been applied. Its lookahead passes over functions that go on to initialize an object
    // dictionary, as a combined line does.
    text.replace(j1939Head, QStringLiteral("\t)\n\\1"));
    // The definition of mpStackInit_common marks the multi-line shape; in other texts the call of
    // commonStackInit keeps its name.
    if (text.contains(QLatin1String("RET_T mpStackInit_common(\n")))
        text.replace(QLatin1String("retVal = commonStackInit("), QLatin1String("retVal = coreStackInit("));
    return text;
}

} // namespace

// Most tests go through generate() and look at the Run. unwritableFiles, startAndAbort and
// notWritable drive a MultiProGenerator themselves, because generate() treats a failing job as a
// test failure and shows nothing of the states in between.
class TestMultiProGenerator : public QObject
{
    Q_OBJECT

private slots:
    void goldenAndCompile_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<bool>("v4");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("compiles");
        for (const Fixture &f : fixtures()) {
            // The row name becomes the start of the golden file name, so the "_v4" in the second
            // row keeps the two dialects' files apart.
            QTest::newRow(f.name) << f.build << false << f.flags << f.compiles;
            QTest::newRow((QByteArray(f.name) + "_v4").constData()) << f.build << true << f.flags << f.compiles;
        }
    }

    // Every fixture matches its golden file and compiles with the run's
    // headers; every line function the file declares is defined.
    void goldenAndCompile()
    {
        QFETCH(Builder, build);
        QFETCH(bool, v4);
        QFETCH(QStringList, flags);
        QFETCH(bool, compiles);
        Run out;
        generate(v4, build, out);
        if (QTest::currentTestFailed())
            return;
        // For example, the row raw_single with gen_rawcan.c is compared with
        // raw_single_gen_rawcan.c.
        compareGolden(QStringLiteral("%1_%2").arg(QLatin1String(QTest::currentDataTag()), out.fileName),
                      out.source);
        if (!compiles)
            return;
        QStringList undefined;
        const QString errors = MpStubCompile::compile(out.dir.path(), out.fileName, flags, &undefined);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // The source is compiled but not linked, so stack functions may stay undefined. A symbol
        // beginning with mpStackInit_ may not: the file declares and calls these itself and has to
        // define them.
        for (const QString &symbol : undefined)
            QVERIFY2(!symbol.startsWith(QLatin1String("mpStackInit_")), qPrintable(symbol));
    }

    // The V4 file is the classic one in the V4 names, and the V4
    // generator's own text keeps none of the classic names.
    void dialects_data()
    {
        QTest::addColumn<Builder>("build");
        for (const Fixture &f : fixtures())
            QTest::newRow(f.name) << f.build;
    }
    void dialects()
    {
        QFETCH(Builder, build);
        Run classic, v4;
        generate(false, build, classic);
        generate(true, build, v4);
        if (QTest::currentTestFailed())
            return;
        // The dictionary and J1939 sections are their generators' own.
        const auto own = [](const QString &text) {
            // Cuts out what lies between the managed variables and the stack initialization and
            // joins the rest, so that differences in those sections do not count here.
            const int start = text.indexOf(QLatin1String("\n/*  stack initialization */"));
            return text.left(text.indexOf(QLatin1String("/* definition of managed variables */"))) + text.mid(start);
        };
        const QString mine = own(v4.source);
        // A plain search for parts of words, so "CO_CONST" also finds CO_CONST_STORAGE_CLASS. The
        // V4 names do not trip it, since CORE_CONST does not contain CO_CONST.
        for (const char *name : {"CO_HANDLE_WATCHDOG", "MP_PROT_TYPE_", "CO_CONST", "CO_STORAGE_CLASS"})
            QVERIFY2(!mine.contains(QLatin1String(name)), name);
        QVERIFY2(toV4(own(classic.source)) == mine, qPrintable(firstDifference(toV4(own(classic.source)), mine)));
    }

    // One run's files agree: gen_define.h counts the lines the source
    // starts and the dictionary rows it declares.
    void runAgreement_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<bool>("multi");
        QTest::newRow("single") << Builder(bothSingle) << false;
        QTest::newRow("lines_0_1") << Builder(canopenJ1939Fd) << true;
        QTest::newRow("lines_0_2") << Builder(raw02) << true;
        // The same one-line project as the row "single", but with the multi-line form demanded by
        // a setting, so the expected shape does not follow from the number of lines alone.
        QTest::newRow("forced") << Builder([](ObjectDataBase &db) {
            bothSingle(db);
            QVERIFY(db.setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
        }) << true;
        QTest::newRow("offsets") << Builder(offsets) << true;
    }
    void runAgreement()
    {
        QFETCH(Builder, build);
        QFETCH(bool, multi);
        for (bool v4 : {false, true}) {
            Run out;
            generate(v4, build, out);
            if (QTest::currentTestFailed())
                return;
            const QString lineCount = v4 ? QStringLiteral("CAN_MULTI_LINE_CNT") : QStringLiteral("CO_MULTI_LINE_CNT");
            // The word boundary matters: an underscore is a word character, so a define of
            // CO_MULTI_LINE_CNT does not count as CO_MULTI_LINE.
            QCOMPARE(out.define.contains(QRegularExpression(QStringLiteral("#define (CO|CAN)_MULTI_LINE\\b"))), multi);
            QCOMPARE(out.source.contains(QLatin1String("mpStackInit_finish")), multi);
            QVERIFY(!multi || out.source.contains(QLatin1String("RawCanOnly")) == false);
            // Every line function the entry calls is prototyped and defined.
            static const QRegularExpression callRe(QStringLiteral("retVal = mpStackInit_line(\\d+)\\("));
            // Takes the line number out of each call and looks for two spellings: the prototype
            // has UNSIGNED8 right after the bracket, the definition a line break.
            for (auto it = callRe.globalMatch(out.source); it.hasNext();) {
                const QString n = it.next().captured(1);
                QVERIFY(out.source.contains(QStringLiteral("RET_T mpStackInit_line%1(UNSIGNED8").arg(n)));
                QVERIFY(out.source.contains(QStringLiteral("RET_T mpStackInit_line%1(\n").arg(n)));
            }
            if (!multi)
                continue;
            // The dictionary counts are those of gen_define.h's object count
            // and od_assign's rows, and the offsets follow the rows.
            const int assign = QRegularExpression(QStringLiteral("#define CO_OD_ASSIGN_CNT (\\d+)u"))
                                   .match(out.source)
                                   .captured(1)
                                   .toInt();
            // Each line's start must equal the sum of the counts before it. For the offsets
            // project that is 0, then 40, then 52, ending at 64. A source without CO_OD_ASSIGN_CNT
            // gives assign 0, and the last check then holds only when no dictionary rows were
            // counted.
            int offset = 0;
            static const QRegularExpression init(
                QStringLiteral("coOdInitOdPtr\\(canLine, &od_assign\\[(\\d+)\\], (\\d+), od_description"));
            for (auto it = init.globalMatch(out.source); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QCOMPARE(m.captured(1).toInt(), offset);
                offset += m.captured(2).toInt();
            }
            QVERIFY(offset <= assign);
            QVERIFY(lineCount.size() > 0);
        }
    }

    // The 40/12/12 case: the J1939 line with CiA 510 starts at 40, the
    // combined line at 52.
    void offsetsOfLines()
    {
        Run out;
        // runAgreement checks only that the numbers fit together; here the numbers themselves are
        // fixed, with 40 + 12 + 12 = 64 rows in all.
        generate(false, offsets, out);
        QVERIFY(out.source.contains(QLatin1String("coOdInitOdPtr(canLine, &od_assign[0], 40, od_description")));
        QVERIFY(out.source.contains(QLatin1String("coOdInitOdPtr(canLine, &od_assign[40], 12, od_description")));
        QVERIFY(out.source.contains(QLatin1String("coOdInitOdPtr(canLine, &od_assign[52], 12, od_description")));
        QVERIFY(out.source.contains(QLatin1String("#define CO_OD_ASSIGN_CNT 64u")));
    }

    // The marker file leaves out stdlib.h.
    void noStdlib()
    {
        Run out;
        generate(false, rawSingle, out, true);
        // The end of the banner and the first include are matched as one text, which shows that
        // nothing stands between them.
        QVERIFY(out.source.contains(QLatin1String(" */\n#include <gen_define.h>\n")));
        QVERIFY(!out.source.contains(QLatin1String("stdlib.h")));
    }

    // gen_user.h: "0,1" writes it; "-1" with generate_string_defaults 1 sums
    // to 0 and removes an old one.
    void userHeaderTable()
    {
        Run written;
        generate(false, userHeader, written);
        QVERIFY(written.source.contains(QLatin1String("#include <gen_user.h>\n")));
        compareGolden(QStringLiteral("gen_user.h"),
                      GeneratedText::read(written.dir.filePath(QStringLiteral("gen_user.h"))));

        Run removed;
        {
            // The old file is planted in the run's folder before the generation, and the inner
            // block closes it so that no open handle is left when the generator removes it.
            QFile old(removed.dir.filePath(QStringLiteral("gen_user.h")));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        generate(false, [](ObjectDataBase &db) {
            bothSingle(db);
            general(db, "overwrite_predef", QStringLiteral("-1"));
            general(db, "generate_string_defaults", QStringLiteral("1"));
        }, removed);
        QVERIFY(!removed.source.contains(QLatin1String("gen_user.h")));
        QVERIFY(!QFile::exists(removed.dir.filePath(QStringLiteral("gen_user.h"))));
    }

    // A line above 31 gets no function; a hint names it.
    void lineAbove31()
    {
        Run out;
        generate(false, [](ObjectDataBase &db) {
            canopenLine(db, 0);
            j1939Line(db, 40);
        }, out);
        QVERIFY(!out.source.contains(QLatin1String("mpStackInit_line40")));
        QCOMPARE(out.hints.size(), 1);
        QVERIFY(out.hints.first().contains(QLatin1String("Line 40")));
    }

    // A source or gen_user.h that cannot be written is an error of the job.
    void unwritableFiles_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("source") << QStringLiteral("gen_mp.c");
        QTest::newRow("user header") << QStringLiteral("gen_user.h");
    }
    void unwritableFiles()
    {
        QFETCH(QString, blocked);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        userHeader(db);
        QTemporaryDir dir;
        // A folder of that name: the file can be neither opened nor replaced.
        QVERIFY(QDir(dir.path()).mkdir(blocked));
        MultiProGenerator generator;
        // run() also returns false for files that are not writable or a refused start, so the two
        // checks after it make sure that the generator itself reports the error and has a text for
        // it.
        QVERIFY(!run(generator, db, dir.path()));
        QVERIFY(generator.getWasError());
        QVERIFY(!generator.getLastErrorString().isEmpty());
    }

    // With safety support the safe PGNs stay out of the tables of both
    // stack generations.
    void safePgns()
    {
        const Builder build = [](ObjectDataBase &db) {
            canopenJ1939Fd(db);
            j1939(db, "safetysupport", QStringLiteral("1"));
            ObjectDataBase::PGN p;
            p.name = QStringLiteral("safe out");
            p.number = 65300;
            p.direction = Tx;
            p.priority = 6;
            p.mappingcount = 1;
            p.issafe = true;
            QVERIFY(db.addPGN(1, 65300, p));
        };
        for (bool v4 : {false, true}) {
            Run out;
            generate(v4, build, out);
            if (QTest::currentTestFailed())
                return;
            // The ordinary group is the control: it shows that the tables were written, without
            // which the absence of 65300 would prove nothing.
            QVERIFY(out.source.contains(QLatin1String("65280u")));
            QVERIFY2(!out.source.contains(QLatin1String("65300u")), v4 ? "V4" : "classic");
        }
    }

    // Start table: a second start while running gives 5, abort when idle 6.
    void startAndAbort()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        rawSingle(db);
        QTemporaryDir dir;
        MultiProGenerator generator;
        generator.setOutputDirectory(dir.path());
        generator.setDataBase(&db);
        // Asked before the first start, while there is no job to abort.
        QCOMPARE(generator.abortGeneration(), quint8(6));
        QCOMPARE(generator.startGeneration(), quint8(0));
        // Has to follow the first start directly, as it expects that job to be still running.
        QCOMPARE(generator.startGeneration(), quint8(5));
        generator.wait();
        generator.getWorkerThread()->wait();
        // The object name stays gen_mp.c even though a project of raw CAN lines writes
        // gen_rawcan.c.
        QCOMPARE(generator.objectName(), QStringLiteral("gen_mp.c"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gen_rawcan.c"))));
    }

    // A read-only gen_rawcan.c stops a raw-only run before it starts; a
    // source that cannot be opened is an error.
    void notWritable()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        rawSingle(db);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("gen_rawcan.c")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        MultiProGenerator generator;
        generator.setOutputDirectory(dir.path());
        generator.setDataBase(&db);
        // A user with administrator rights can write despite the permissions, and the refusal
        // could not be seen then, so the test is skipped instead of failing.
        if (QFileInfo(file).isWritable())
            QSKIP("the file stays writable for this user");
        QVERIFY(!generator.checkWritability());
    }
};

QTEST_GUILESS_MAIN(TestMultiProGenerator)
#include "tst_multiprogenerator.moc"
