// Every data type code on every road: a project of one item of the type
// (an object, an SPN, a raw CAN signal) through a whole generation run of
// both stack generations. Either the model check refuses the item with the
// item named, or the generated C holds its value (and an object's limits
// where the stack checks them), its rows describe it by a data type the
// stack has, the variable of an SPN or signal is declared in every file as
// the C type that its row's data type writes, every C file of the run
// compiles as strict ISO C against the stubs, and our EDS, ICSV, CSV and
// DBC files read back by our own readers give the same numbers, width and
// sign.

#include "cohelper.h"
#include "csvimporter.h"
#include "dbcimporter.h"
#include "edsimporter.h"
#include "generatormainhandler.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "rawcandbcimporter.h"
#include "signalwidth.h"

#include "../generators/j1939/stubcompile.h"
#include "../generators/multiprotocol/mpstubcompile.h"
#include "../import/importrunner.h"
#include "generatedtext.h"
#include "valueitem.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using namespace ValueItem;

// The roads: which lines the project has, which item each holds, the
// stack generation and the generated file that holds the values.
enum class Road {
    ObjDict,
    ObjDictV4,
    Pgn,
    PgnV4,
    PgnVariable,
    RawCan,
    RawCanVariable,
    MultiProtocol,
    PgnV4Variable,
    MultiProtocolVariable
};

struct RoadInfo
{
    Road road;
    const char *name;
    bool canopen;   // an object on a CANopen line
    bool j1939;     // an SPN on a J1939 line
    bool raw;       // a signal on a raw CAN line
    bool variable;  // the SPN or signal in an application variable, else managed
    bool v4;
    const char *source;
};

const RoadInfo roadInfos[] = {
    {Road::ObjDict, "gen_objdict.c", true, false, false, false, false, "gen_objdict.c"},
    {Road::ObjDictV4, "gen_objdict.c V4", true, false, false, false, true, "gen_objdict.c"},
    {Road::Pgn, "gen_pgn.c", false, true, false, false, false, "gen_pgn.c"},
    {Road::PgnV4, "gen_pgn.c V4", false, true, false, false, true, "gen_pgn.c"},
    {Road::PgnVariable, "gen_pgn.c variable", false, true, false, true, false, "gen_pgn.c"},
    {Road::RawCan, "gen_rawcan.c", false, false, true, false, false, "gen_rawcan.c"},
    {Road::RawCanVariable, "gen_rawcan.c variable", false, false, true, true, false, "gen_rawcan.c"},
    {Road::MultiProtocol, "gen_mp.c", true, true, true, false, false, "gen_mp.c"},
    {Road::PgnV4Variable, "gen_pgn.c V4 variable", false, true, false, true, true, "gen_pgn.c"},
    {Road::MultiProtocolVariable, "gen_mp.c variable", true, true, true, true, false, "gen_mp.c"},
};

// What an item of the data type holds: numbers (default between two
// distinct limits inside the type's range), a text, or nothing (DOMAIN).
struct Values
{
    enum Kind { Number, Real, Text, None } kind = None;
    QString value, low, high;
};

Values valuesOf(quint16 type)
{
    Values v;
    if (type == CAN::REAL32 || type == CAN::REAL64) {
        v = {Values::Real, QStringLiteral("15.5"), QStringLiteral("10"), QStringLiteral("20")};
    } else if (COHelper::isIntegerType(type)) {
        QString low, high;
        COHelper::getDefaultLimits(type, low, high);
        const quint64 largest = high.toULongLong();
        const quint64 top = qMin<quint64>(20, largest);
        v.kind = Values::Number;
        v.high = QString::number(top);
        v.value = QString::number(top > 1 ? qMin<quint64>(15, top - 1) : top);
        // A signed type's low limit below 0.
        v.low = COHelper::isSignedType(type) ? QStringLiteral("-10")
                                              : QString::number(top > 2 ? qMin<quint64>(10, top - 2) : 0);
    } else if (type != CAN::DOMAIN) {
        v = {Values::Text, QStringLiteral("abc"), QString(), QString()};
    }
    return v;
}

// A number type: a writable managed variable with its default and limits
// (the limit check on); a text: a managed constant; DOMAIN: an application
// variable.
void addObject(ObjectDataBase &db, quint8 line, quint16 type)
{
    const Values v = valuesOf(type);
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::VAR;
    object.name = QStringLiteral("value under test");
    object.datatype = type;
    QVERIFY(db.addIndex(line, ObjectIndex, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = type;
    sub.defaultineds = true;
    if (v.kind == Values::Number || v.kind == Values::Real) {
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 0;
        sub.defaultvalue = v.value;
        sub.lowlimit = v.low;
        sub.uplimit = v.high;
        sub.limitineds = true;
    } else if (v.kind == Values::Text) {
        sub.accesstype = QStringLiteral("const");
        sub.implementation = 1;
        sub.defaultvalue = v.value;
        sub.size = 3;
    } else {
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = QStringLiteral("appDomain");
    }
    QVERIFY(db.addSubIndex(line, ObjectIndex, 0, sub));
}

void addSpn(ObjectDataBase &db, quint8 line, quint16 type, bool variable)
{
    ObjectDataBase::SPN spn;
    spn.datatype = type;
    spn.implementation = variable ? 2 : 0;
    spn.varname = variable ? QStringLiteral("appSpn") : QString();
    spn.defaultvalue = valuesOf(type).kind == Values::Number ? valuesOf(type).value : QString();
    spn.bitsize = COHelper::getDataLengthBits(type) == 0 ? 24 : 0;
    ValueItem::addSpn(db, line, spn);
}

void addSignal(ObjectDataBase &db, quint8 line, quint16 type, bool variable)
{
    ObjectDataBase::DataElement element;
    element.datatype = type;
    element.implementation = variable ? 2 : 0;
    element.varname = variable ? QStringLiteral("appSignal") : QString();
    element.defaultvalue = valuesOf(type).kind == Values::Number ? valuesOf(type).value : QString();
    element.bitsize = COHelper::getDataLengthBits(type) == 0 ? 24 : 0;
    ValueItem::addSignal(db, line, element);
}

// The types the object dictionary has no array for, of those the signal
// stacks keep no managed signal of, and of those they have no signal of.
bool objectRefused(quint16 type)
{
    using namespace CAN;
    static const QList<quint16> refused = {UNICODE_STRING, INTEGER24, REAL64, INTEGER40, INTEGER48,
                                           INTEGER56, INTEGER64, UNSIGNED56, VIS_STRING_NULL, VIS_STRING_ASTERIKS};
    return refused.contains(type);
}

bool signalRefused(quint16 type, bool variable)
{
    using namespace CAN;
    if (type == UNICODE_STRING || type == UTF8_STRING)
        return true;
    static const QList<quint16> unmanaged = {REAL32, VISIBLE_STRING, OCTET_STRING, TIME_OF_DAY, TIME_DIFFERENCE,
                                             DOMAIN, REAL64, INTEGER40, INTEGER48, INTEGER56, INTEGER64,
                                             VIS_STRING_NULL, VIS_STRING_ASTERIKS};
    return !variable && unmanaged.contains(type);
}

// The run's messages.
class RecordingOutput : public OutputHandlerBase
{
public:
    void printLine(QVariant line) override { lines << line.toString(); }
    QString getLogging() override { return lines.join('\n'); }
    QStringList lines;
};

const QString ObjectName = QStringLiteral("Object 0x2000-0x00");
const QString SpnName = QStringLiteral("SPN 520000");
const QString SignalName = QStringLiteral("signal &quot;value&quot;");

// The check's findings of a kind that name one of the items.
QStringList findingsNaming(const QStringList &lines, ModelChecker::FindingKind kind)
{
    QStringList naming;
    for (const QString &line : lines) {
        for (const QString &f : line.split(QLatin1Char('\n'))) {
            if (ModelChecker::findingKind(f) == kind
                && (f.contains(ObjectName) || f.contains(SpnName) || f.contains(SignalName)))
                naming << f;
        }
    }
    return naming;
}

// One initialised array of a generated file, element texts without their
// comments; "absent" when the file has no such array.
QStringList arrayElements(const QString &source, const QString &name)
{
    const int head = source.indexOf(QRegularExpression(QStringLiteral("[\\t ]%1\\[").arg(name)));
    if (head < 0)
        return {QStringLiteral("absent")};
    const int open = source.indexOf(QLatin1Char('{'), head);
    const int close = source.indexOf(QLatin1String("};"), open);
    QStringList elements;
    for (QString element : source.mid(open + 1, close - open - 1).split(QLatin1String(",\n"))) {
        element.remove(QRegularExpression(QStringLiteral("/\\*.*\\*/")));
        elements << element.trimmed();
    }
    return elements;
}

// The number an element holds as the compiler reads it: the literal after
// its cast converted to the cast's type, the byte macros of the wide types
// assembled most significant first, a REAL32 literal as its number.
QString cValue(const QString &element)
{
    static const QRegularExpression macro(QStringLiteral("^([UI])(24|40|48|64)_SET\\((.*)\\)$"));
    const QRegularExpressionMatch m = macro.match(element);
    if (m.hasMatch()) {
        quint64 bits = 0;
        for (const QString &byte : m.captured(3).split(QLatin1Char(',')))
            bits = (bits << 8) | byte.trimmed().toULongLong(nullptr, 16);
        return QString::number(bits);
    }
    static const QRegularExpression real(QStringLiteral("^\\(REAL32\\)(-?[0-9.]+)f$"));
    const QRegularExpressionMatch r = real.match(element);
    if (r.hasMatch())
        return QString::number(r.captured(1).toDouble());
    static const QRegularExpression literal(
        QStringLiteral("^\\((UNSIGNED|INTEGER)(8|16|32)\\)(-?)([0-9]+)(u|U|L|UL|ul)?$"));
    const QRegularExpressionMatch l = literal.match(element);
    if (!l.hasMatch())
        return QStringLiteral("unreadable element '%1'").arg(element);
    const int width = l.captured(2).toInt();
    const quint64 mask = (quint64(1) << width) - 1;
    const quint64 bits = (l.captured(3).isEmpty() ? l.captured(4).toULongLong() : 0 - l.captured(4).toULongLong()) & mask;
    if (l.captured(1) == QLatin1String("INTEGER") && (bits >> (width - 1)) & 1)
        return QString::number(qint64(bits | ~mask));
    return QString::number(bits);
}

QString number(const QString &text)
{
    return QString::number(text.toDouble());
}

// The description row of the object under test, split at its commas: the
// data type, the reference, the attributes, the default's position and
// (with the limit check) the limits' positions.
QStringList descriptionRow(const QString &source)
{
    static const QRegularExpression row(
        QStringLiteral("\\{ \\(UNSIGNED8\\)0u, ([^\\n]*)\\},/\\* (?:0-)?0x2000:0\\*/"));
    const QRegularExpressionMatch m = row.match(source);
    if (!m.hasMatch())
        return {};
    QStringList fields;
    for (const QString &field : m.captured(1).split(QLatin1Char(',')))
        fields << field.trimmed().remove(QStringLiteral("(UNSIGNED16)")).remove(QLatin1Char('u'));
    return fields;
}

// Every C file of the run as strict ISO C against the stubs; the
// compiler's messages, empty when all compile.
QString compileAll(const QString &folder)
{
    QTemporaryDir includes, sdgIncludes;
    if (!MpStubCompile::writeIncludes(includes) || !StubCompile::writeForwarders(sdgIncludes.path()))
        return QStringLiteral("cannot write the forwarding headers");
    QString failures;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name)) {
        QProcess gcc;
        gcc.start(QStringLiteral("gcc"),
                  {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
                   QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-fsyntax-only"),
                   QStringLiteral("-I") + folder,
                   QStringLiteral("-I") + (name == QLatin1String("gen_sdg.c") ? sdgIncludes.path() : includes.path()),
                   QStringLiteral("-I" ZVX_SOURCE_DIR "/tests/stubs"), folder + QLatin1Char('/') + name});
        if (!gcc.waitForFinished(60000) || gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
            failures += name + QStringLiteral(": ") + QString::fromLocal8Bit(gcc.readAllStandardError());
    }
    return failures;
}

// The first file of the folder that matches the pattern.
QString fileMatching(const QString &folder, const QString &pattern)
{
    const QStringList files = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

// The C type the signal stacks write into the variable of a mapping row's
// kind: the type of the kind's width, 64 bits for the wide kinds (a managed
// UNSIGNED40 is an element of mv_u64), a text the bytes of its bit size.
QString writtenType(const QString &kind, quint16 bitSize)
{
    static const QRegularExpression number(QStringLiteral("^CORE_DTYPE_([UI])([0-9]+)$"));
    const QRegularExpressionMatch n = number.match(kind);
    if (n.hasMatch()) {
        const int bits = n.captured(2).toInt();
        const int width = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64;
        return (n.captured(1) == QLatin1String("U") ? QStringLiteral("UNSIGNED%1") : QStringLiteral("INTEGER%1"))
            .arg(width);
    }
    if (kind == QLatin1String("CORE_DTYPE_R32"))
        return QStringLiteral("REAL32");
    if (kind == QLatin1String("CORE_DTYPE_R64"))
        return QStringLiteral("REAL64");
    return QStringLiteral("UNSIGNED8[%1]").arg((bitSize + 7) / 8);
}

// Each declaration or definition of a variable in the C files and headers
// of the folder, as "<file>: <type><array size>".
QStringList declarations(const QString &folder, const QString &name)
{
    const QRegularExpression line(
        QStringLiteral("^(?:extern )?([A-Za-z_][A-Za-z0-9_]*)\\t%1(\\[[0-9]*\\])?;").arg(name),
        QRegularExpression::MultilineOption);
    QStringList found;
    for (const QString &file :
         QDir(folder).entryList({QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files, QDir::Name)) {
        const QString text = GeneratedText::read(QDir(folder).filePath(file));
        QRegularExpressionMatchIterator it = line.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            found << file + QStringLiteral(": ") + m.captured(1) + m.captured(2);
        }
    }
    return found;
}

} // namespace

class TestDataTypeRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roads_data();
    void roads();

private:
    void objectValues(const QString &source, quint16 type, const QStringList &warnings);
    void signalValues(const QString &folder, const QString &source, quint16 type, bool spn, bool v4,
                      bool variable);
    void descriptionFilesReadBack(const QString &folder, ObjectDataBase &db);
    void dbcReadsBack(const QString &folder, quint16 type);
};

void TestDataTypeRoads::initTestCase()
{
    qRegisterMetaType<GeneratorMainHandler::GeneratorResult>();
}

void TestDataTypeRoads::roads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("road");
    for (quint16 code = 1; code < 256; ++code) {
        if (!COHelper::stringDataTypeIndexMap.contains(code))
            continue;
        for (const RoadInfo &r : roadInfos)
            QTest::addRow("%s %s", qPrintable(COHelper::index2DataTypeString(code)), r.name) << int(code) << int(r.road);
    }
}

void TestDataTypeRoads::roads()
{
    QFETCH(int, type);
    QFETCH(int, road);
    const quint16 dataType = quint16(type);
    const RoadInfo &info = roadInfos[road];

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("limit_check"), QStringLiteral("1")));
    if (info.v4)
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    PgnFixtures::nameSettings(db);
    // The J1939 adapter defines the variables of line 0 as well.
    if (info.variable)
        QVERIFY(db.setJ1939SettingsValue(QStringLiteral("j1939adapter"), QStringLiteral("1")));
    quint8 line = 0;
    if (info.canopen) {
        PgnFixtures::line(db, line, QStringLiteral("1"));
        addObject(db, line++, dataType);
    }
    if (info.j1939) {
        PgnFixtures::line(db, line, QStringLiteral("2"));
        addSpn(db, line++, dataType, info.variable);
    }
    if (info.raw) {
        PgnFixtures::line(db, line, QStringLiteral("4"));
        addSignal(db, line++, dataType, info.variable);
    }
    if (QTest::currentTestFailed())
        return;

    // The whole run, as both programs make it; past the check's errors, so
    // that a refused item is seen to be named by the check.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    RecordingOutput output;
    {
        GeneratorMainHandler handler(&output, nullptr);
        handler.openProject(&db, out.path(), QStringLiteral("types"));
        QSignalSpy finished(&handler, &GeneratorMainHandler::finished);
        handler.generateOutput(true);
        QCOMPARE(finished.count(), 1);
    }
    // Each item of a type its road cannot hold is refused with the item
    // named, and no other is; nothing more is asked of a refused project.
    const QStringList errors = findingsNaming(output.lines, ModelChecker::Error);
    const bool objectOut = info.canopen && objectRefused(dataType);
    const bool spnOut = info.j1939 && signalRefused(dataType, info.variable);
    const bool signalOut = info.raw && signalRefused(dataType, info.variable);
    QVERIFY2(!errors.filter(ObjectName).isEmpty() == objectOut, qPrintable(errors.join('\n')));
    QVERIFY2(!errors.filter(SpnName).isEmpty() == spnOut, qPrintable(errors.join('\n')));
    QVERIFY2(!errors.filter(SignalName).isEmpty() == signalOut, qPrintable(errors.join('\n')));
    if (objectOut || spnOut || signalOut)
        return;

    const QString source = GeneratedText::read(out.filePath(QLatin1String(info.source)));
    QVERIFY2(!source.isEmpty(), info.source);
    if (info.canopen)
        objectValues(source, dataType, findingsNaming(output.lines, ModelChecker::Warning));
    if (info.j1939)
        signalValues(out.path(), source, dataType, true, info.v4, info.variable);
    if (info.raw)
        signalValues(out.path(), source, dataType, false, info.v4, info.variable);
    if (QTest::currentTestFailed())
        return;
    const QString compilerMessages = compileAll(out.path());
    QVERIFY2(compilerMessages.isEmpty(), qPrintable(compilerMessages));

    if (info.road == Road::ObjDict)
        descriptionFilesReadBack(out.path(), db);
    if (info.road == Road::Pgn)
        dbcReadsBack(out.path(), dataType);
}

// The object's row describes it by a stack type whose arrays hold its
// value; a number's default and limits lie in the constants where the row
// points, or the row claims no limits and the check says so.
void TestDataTypeRoads::objectValues(const QString &source, quint16 type, const QStringList &warnings)
{
    const Values v = valuesOf(type);
    const QStringList row = descriptionRow(source);
    QVERIFY2(row.size() == 6, qPrintable(row.join(QLatin1String(" | "))));
    static const QRegularExpression dtype(QStringLiteral("^CO_DTYPE_([A-Z0-9]+?)(_VAR|_CONST|_PTR)?$"));
    const QRegularExpressionMatch m = dtype.match(row.at(0));
    QVERIFY2(m.hasMatch(), qPrintable(row.at(0)));
    // The stack's own names of its data types.
    static const QStringList stackTypes = {"BOOL", "U8",  "U16", "U24", "U32", "U40", "U48", "U64",  "I8",    "I16",
                                           "I32",  "R32", "VS",  "OS",  "UTF8", "DOMAIN"};
    QVERIFY2(stackTypes.contains(m.captured(1)), qPrintable(row.at(0)));
    const QString family = m.captured(1) == QLatin1String("BOOL") ? QStringLiteral("u8") : m.captured(1).toLower();

    if (v.kind == Values::Number || v.kind == Values::Real) {
        const QString expected = v.kind == Values::Real ? number(v.value) : v.value;
        const QStringList variables = arrayElements(source, QStringLiteral("od_") + family);
        QCOMPARE(variables.size(), 1);
        QCOMPARE(cValue(variables.first()), expected);
        const QStringList constants = arrayElements(source, QStringLiteral("od_const_") + family);
        QCOMPARE(cValue(constants.value(row.at(3).toInt())), expected);
        // The stack checks limits in these arrays only.
        static const QStringList limitFamilies = {"u8", "u16", "u32", "i8", "i16", "i32", "r32"};
        const bool limits = row.at(2).contains(QLatin1String("CO_ATTR_LIMIT"));
        QCOMPARE(limits, limitFamilies.contains(family));
        const QStringList notChecked = warnings.filter(QLatin1String("the limits of this sub-object are not checked"));
        if (limits) {
            const QString low = v.kind == Values::Real ? number(v.low) : v.low;
            const QString high = v.kind == Values::Real ? number(v.high) : v.high;
            QCOMPARE(cValue(constants.value(row.at(4).toInt())), low);
            QCOMPARE(cValue(constants.value(row.at(5).toInt())), high);
            QVERIFY2(notChecked.isEmpty(), qPrintable(notChecked.join('\n')));
        } else {
            // Nothing is said to be checked that is not.
            QCOMPARE(notChecked.size(), 1);
            QVERIFY(notChecked.first().contains(ObjectName));
        }
    } else if (v.kind == Values::Text) {
        QCOMPARE(m.captured(2), QStringLiteral("_CONST"));
        const QString array = m.captured(1) == QLatin1String("UTF8") ? QStringLiteral("od_const_utf8_string")
                                                                     : QStringLiteral("od_const_vis_string");
        const QStringList texts = arrayElements(source, array);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QLatin1String("abc")) || texts.first().contains(QLatin1String("0x61")),
                 qPrintable(texts.first()));
    } else {
        QCOMPARE(m.captured(1), QStringLiteral("DOMAIN"));
        QCOMPARE(arrayElements(source, QStringLiteral("od_domain")), QStringList{QStringLiteral("NULL")});
    }
}

// The mapping row of the SPN or signal names a data type of the signal
// stacks and the managed array holding its default, or the variable.
void TestDataTypeRoads::signalValues(const QString &folder, const QString &source, quint16 type, bool spn, bool v4,
                                     bool variable)
{
    const QString mark = spn ? QStringLiteral("65280:520000 */") : QStringLiteral("256:1 */");
    static const QRegularExpression mapping(
        QStringLiteral("\\{ (&?[A-Za-z_][^,]*|0), ([0-9]+)u, (?:[0-9]+u, )?(CORE_DTYPE_[A-Z0-9_]+)"));
    const int table = source.indexOf(spn ? QStringLiteral("tx_mapping_65280[]") : QStringLiteral("tx_mapping_256[]"));
    QVERIFY2(table >= 0, qPrintable(source.left(4000)));
    const QRegularExpressionMatch m = mapping.match(source, table);
    QVERIFY2(m.hasMatch(), qPrintable(source.mid(table, 400)));
    static const QStringList kinds = {
        "CORE_DTYPE_U1",  "CORE_DTYPE_U2",  "CORE_DTYPE_U3",  "CORE_DTYPE_U4",  "CORE_DTYPE_U5",  "CORE_DTYPE_U6",
        "CORE_DTYPE_U7",  "CORE_DTYPE_U8",  "CORE_DTYPE_U16", "CORE_DTYPE_U32", "CORE_DTYPE_U40", "CORE_DTYPE_U48",
        "CORE_DTYPE_U56", "CORE_DTYPE_U64", "CORE_DTYPE_I8",  "CORE_DTYPE_I16", "CORE_DTYPE_I32", "CORE_DTYPE_I40",
        "CORE_DTYPE_I48", "CORE_DTYPE_I56", "CORE_DTYPE_I64", "CORE_DTYPE_R32", "CORE_DTYPE_R64", "CORE_DTYPE_VS",
        "CORE_DTYPE_OS",  "CORE_DTYPE_D",   "CORE_DTYPE_STRING_ASTERIKS", "CORE_DTYPE_STRING_NULL",
        "CORE_DTYPE_NON_NUMERIC"};
    QVERIFY2(kinds.contains(m.captured(3)), qPrintable(m.captured(0)));
    if (variable) {
        // A text is an array: its name is its address.
        QString name = m.captured(1);
        name.remove(QLatin1Char('&'));
        const QString variableName = spn ? QStringLiteral("appSpn") : QStringLiteral("appSignal");
        QCOMPARE(name, variableName);
        // Every declaration and definition of the variable is of the type
        // the stack writes for the row's kind, a text of its bytes.
        const QStringList declared = declarations(folder, variableName);
        QVERIFY2(declared.filter(QLatin1String("gen_extern_decl.h: ")).size() == 1, qPrintable(declared.join('\n')));
        QVERIFY2(declared.filter(QLatin1String("gen_var_decl.c: ")).size() == 1, qPrintable(declared.join('\n')));
        if (spn && !fileMatching(folder, QStringLiteral("gen_j1939_adapter.c")).isEmpty())
            QVERIFY2(declared.filter(QLatin1String("gen_j1939_adapter.c: ")).size() == 1,
                     qPrintable(declared.join('\n')));
        const QString written = writtenType(m.captured(3), COHelper::getDataLengthBits(type) == 0 ? 24 : 0);
        for (const QString &declaration : declared)
            QCOMPARE(declaration.section(QLatin1String(": "), 1), written);
        return;
    }
    static const QRegularExpression address(QStringLiteral("^&mv_([a-z0-9]+)\\[([0-9]+)\\]$"));
    const QRegularExpressionMatch a = address.match(m.captured(1));
    QVERIFY2(a.hasMatch(), qPrintable(m.captured(1)));
    // The classic stack starts an unsigned transmit SPN with every bit set
    // (not available): there only the signal carries the default.
    if (spn && !v4 && !COHelper::isSignedType(type))
        return;
    const QString head = QStringLiteral("mv_%1[").arg(a.captured(1));
    const int at = source.indexOf(head);
    QVERIFY(at >= 0);
    const int end = source.indexOf(QLatin1String("};"), at);
    QString element;
    for (const QString &line : source.mid(at, end - at).split(QLatin1Char('\n'))) {
        if (line.contains(mark))
            element = line;
    }
    element.remove(QRegularExpression(QStringLiteral("/\\*.*\\*/")));
    element = element.trimmed();
    if (element.endsWith(QLatin1Char(',')))
        element.chop(1);
    element = element.trimmed();
    // The INTEGER casts of the signal arrays carry an unsigned suffix.
    element.replace(QRegularExpression(QStringLiteral("^(\\(INTEGER(?:8|16|32)\\)-?[0-9]+)(?:u|UL)$")),
                    QStringLiteral("\\1"));
    QCOMPARE(cValue(element), valuesOf(type).value);
}

// Our EDS, ICSV and CSV, each read back by our own importer into a new
// project: the same default and limits, and the check takes them there.
void TestDataTypeRoads::descriptionFilesReadBack(const QString &folder, ObjectDataBase &db)
{
    ObjectDataBase::SUBINDEX_DATA_T original;
    QVERIFY(db.getSubIndexData(0, ObjectIndex, 0, original));
    struct File
    {
        const char *pattern;
        std::function<BaseDataImporter *()> reader;
    };
    const File files[] = {
        {"*.eds", [] { return new EDSImporter; }},
        {"*.icsv", [] { return new CsvImporter; }},
        {"*.csv", [] { return new CsvImporter; }},
    };
    for (const File &file : files) {
        const QString path = fileMatching(folder, QLatin1String(file.pattern));
        QVERIFY2(!path.isEmpty(), file.pattern);
        ObjectDataBase again;
        QVERIFY(again.createNewDataBase());
        std::unique_ptr<BaseDataImporter> reader(file.reader());
        reader->setDatabase(&again);
        reader->setActiveLine(0);
        reader->setImportFileName(path);
        const ImportRun imported = runImport(*reader);
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
        ObjectDataBase::SUBINDEX_DATA_T read;
        QVERIFY2(again.getSubIndexData(0, ObjectIndex, 0, read), file.pattern);
        const auto numbers = [](const ObjectDataBase::SUBINDEX_DATA_T &sub, bool limits) {
            QStringList texts{sub.defaultvalue};
            if (limits)
                texts << sub.lowlimit << sub.uplimit;
            QStringList result;
            for (const QString &text : qAsConst(texts)) {
                const COHelper::IntegerValue value = COHelper::readInteger(sub.datatype, text);
                result << (value.isOk() ? value.toDecimal() : text);
            }
            return result;
        };
        const bool limits = original.limitineds;
        QVERIFY2(numbers(read, limits) == numbers(original, limits),
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(QLatin1String(file.pattern),
                                                                numbers(read, limits).join(QLatin1String(", ")),
                                                                numbers(original, limits).join(QLatin1String(", ")))));
        // A type of the system's own is read back as the type that holds it
        // (EDS has no bit fields), of the same sign and no narrower.
        QCOMPARE(COHelper::isSignedType(read.datatype), COHelper::isSignedType(original.datatype));
        QVERIFY(COHelper::getDataLengthBits(read.datatype) >= COHelper::getDataLengthBits(original.datatype));
        ModelChecker checker;
        QStringList findings;
        QObject::connect(&checker, &ModelChecker::newError, [&findings](const QString &f) { findings << f; });
        bool corrected = false;
        checker.startCANopenCheck(0, &again, corrected);
        const QStringList naming = findingsNaming(findings, ModelChecker::Error);
        QVERIFY2(naming.isEmpty(), qPrintable(naming.join(QLatin1Char('\n'))));
    }
}

// Our DBC read back by both DBC importers: the signal's width (a signed
// one may come back in a wider type with its own width as bit size) and sign.
void TestDataTypeRoads::dbcReadsBack(const QString &folder, quint16 type)
{
    const QString path = fileMatching(folder, QStringLiteral("*.dbc"));
    QVERIFY(!path.isEmpty());
    const quint32 width = COHelper::getDataLengthBits(type);
    for (bool raw : {false, true}) {
        ObjectDataBase again;
        QVERIFY(again.createNewDataBase());
        QVERIFY(again.addNode(255, ObjectDataBase::NODE_DATA_T()));
        std::unique_ptr<BaseDataImporter> importer;
        if (raw) {
            auto *rawImporter = new RawCanDBCImporter;
            rawImporter->directionFilter = Tx;
            importer.reset(rawImporter);
        } else {
            importer.reset(new DBCImporter);
        }
        importer->setDatabase(&again);
        importer->setActiveLine(255);
        importer->setImportFileName(path);
        const ImportRun imported = runImport(*importer);
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
        QList<QPair<quint32, bool>> read;
        if (raw) {
            for (quint32 id : again.getCANIDs(255, Tx)) {
                for (quint32 number : again.getDataElements(255, id, Tx)) {
                    ObjectDataBase::DataElement element;
                    QVERIFY(again.getDataElementData(255, id, Tx, number, element));
                    if (element.name == QLatin1String("value"))
                        read << qMakePair(quint32(SignalWidth::bits(element.datatype, element.bitsize)),
                                          COHelper::isSignedType(element.datatype));
                }
            }
        } else {
            for (quint32 pgn : again.getPGNs(255, Tx, false)) {
                for (quint32 spn : again.getSPNs(255, pgn, Tx)) {
                    ObjectDataBase::SPN record;
                    QVERIFY(again.getSPNData(255, pgn, Tx, spn, record));
                    if (record.name == QLatin1String("value"))
                        read << qMakePair(quint32(SignalWidth::bits(record.datatype, record.bitsize)),
                                          COHelper::isSignedType(record.datatype));
                }
            }
        }
        QCOMPARE(read, (QList<QPair<quint32, bool>>{qMakePair(width, COHelper::isSignedType(type))}));
    }
}

QTEST_GUILESS_MAIN(TestDataTypeRoads)
#include "tst_datatyperoads.moc"
