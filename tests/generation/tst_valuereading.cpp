// One number on every road: value texts of each integer data type in each
// notation, through the model check, the generated C of every stack source
// (CANopen classic and V4, J1939, raw CAN, multi-protocol) and our device
// and object-list files read back by our own importers. An accepted text
// gives the same number everywhere; any other text is refused by the check
// with its object, SPN or signal named.

#include "cohelper.h"
#include "csvgenerator.h"
#include "csvimporter.h"
#include "dbcgenerator.h"
#include "dbcimporter.h"
#include "edsgenerator.h"
#include "edsimporter.h"
#include "icsvgenerator.h"
#include "modelchecker.h"
#include "multiprogenerator.h"
#include "multiprogeneratorv4.h"
#include "objdictgenerator.h"
#include "objdictgeneratorv4.h"
#include "objectdatabase.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"
#include "rawcandbcimporter.h"

#include "../import/importrunner.h"
#include "generatedtext.h"
#include "valueitem.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using namespace ValueItem;

bool run(AbstractGenerator &generator, ObjectDataBase &db, const QString &folder, quint8 line = 0)
{
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("values"));
    generator.setActiveLine(line);
    if (!generator.checkWritability() || generator.startGeneration() != AbstractGenerator::Done)
        return false;
    generator.wait();
    if (QThread *thread = generator.getWorkerThread())
        thread->wait();
    return !generator.getWasError();
}

// A writable managed variable whose default and both limits are the text.
void addObject(ObjectDataBase &db, quint8 line, quint16 type, const QString &text)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::VAR;
    object.name = QStringLiteral("value under test");
    QVERIFY(db.addIndex(line, ObjectIndex, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = type;
    sub.accesstype = QStringLiteral("rw");
    sub.implementation = 0;
    sub.defaultvalue = text;
    sub.lowlimit = text;
    sub.uplimit = text;
    sub.limitineds = true;
    sub.defaultineds = true;
    QVERIFY(db.addSubIndex(line, ObjectIndex, 0, sub));
}

// A managed SPN or signal whose default is the text.
void addSpn(ObjectDataBase &db, quint8 line, quint16 type, const QString &text)
{
    ObjectDataBase::SPN spn;
    spn.datatype = type;
    spn.implementation = 0;
    spn.defaultvalue = text;
    ValueItem::addSpn(db, line, spn);
}

void addSignal(ObjectDataBase &db, quint8 line, quint16 type, const QString &text)
{
    ObjectDataBase::DataElement element;
    element.datatype = type;
    element.implementation = 0;
    element.defaultvalue = text;
    ValueItem::addSignal(db, line, element);
}

// The findings of the check on every line of the project that name the
// item under test.
QStringList findingsNaming(ObjectDataBase &db)
{
    ModelChecker checker;
    QStringList findings;
    QObject::connect(&checker, &ModelChecker::newError, [&findings](const QString &f) { findings << f; });
    const QList<quint8> lines = db.getNodes();
    for (quint8 line : lines) {
        const int type = db.getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)).toInt();
        bool corrected = false;
        if (type == 1)
            checker.startCANopenCheck(line, &db, corrected);
        else if (type == 2)
            checker.startJ1939Check(quint8(lines.size()), line, &db, {});
        else if (type == 4)
            checker.startRawCanCheck(line, &db);
    }
    QStringList naming;
    for (const QString &f : findings) {
        if (ModelChecker::findingKind(f) == ModelChecker::Error
            && (f.contains(QLatin1String("Object 0x2000-0x00")) || f.contains(QLatin1String("SPN 520000"))
                || f.contains(QLatin1String("signal &quot;value&quot;"))))
            naming << f;
    }
    return naming;
}

// The value a C initialiser element holds, as the compiler reads it: the
// literal after its cast, with its sign and suffix, converted to the cast's
// type; the byte macros of the wide types assembled most significant first.
QString cValue(QString element)
{
    element.remove(QRegularExpression(QStringLiteral("/\\*.*\\*/")));
    element = element.trimmed();
    static const QRegularExpression macro(QStringLiteral("^([UI])(24|40|48|64)_SET\\((.*)\\)$"));
    const QRegularExpressionMatch m = macro.match(element);
    if (m.hasMatch()) {
        quint64 bits = 0;
        for (const QString &byte : m.captured(3).split(QLatin1Char(',')))
            bits = (bits << 8) | byte.trimmed().toULongLong(nullptr, 16);
        const int width = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("I") && (bits >> (width - 1)) & 1)
            return QString::number(qint64(bits | (~quint64(0) << width)));
        return QString::number(bits);
    }
    static const QRegularExpression literal(
        QStringLiteral("^\\((UNSIGNED|INTEGER)(8|16|32)\\)(-?)([0-9]+)(u|U|L|UL|ul)?$"));
    const QRegularExpressionMatch l = literal.match(element);
    if (!l.hasMatch())
        return QStringLiteral("unreadable element '%1'").arg(element);
    bool ok = false;
    const quint64 magnitude = l.captured(4).toULongLong(&ok, 10);
    if (!ok)
        return QStringLiteral("unreadable literal '%1'").arg(element);
    // The literal's value modulo the cast's width, as the conversion gives it.
    const int width = l.captured(2).toInt();
    const quint64 mask = width == 64 ? ~quint64(0) : (quint64(1) << width) - 1;
    const quint64 bits = (l.captured(3).isEmpty() ? magnitude : quint64(0) - magnitude) & mask;
    if (l.captured(1) == QLatin1String("INTEGER") && (bits >> (width - 1)) & 1)
        return QString::number(qint64(bits | ~mask));
    return QString::number(bits);
}

// The values of one initialised array of a generated file, or "absent";
// with a mark, only those of the elements whose comment holds it.
QStringList arrayValues(const QString &source, const QString &name, const QString &mark = QString())
{
    const int head = source.indexOf(QLatin1Char('\t') + name + QLatin1Char('['));
    if (head < 0)
        return {QStringLiteral("absent")};
    const int open = source.indexOf(QLatin1Char('{'), head);
    const int close = source.indexOf(QLatin1String("};"), open);
    QStringList values;
    for (const QString &element : source.mid(open + 1, close - open - 1).split(QLatin1String(",\n"))) {
        if (mark.isEmpty() || element.contains(mark))
            values << cValue(element);
    }
    return values;
}

// The comments of the managed SPN and raw CAN signal under test in the
// signal arrays.
const QString SpnMark = QStringLiteral("65280:520000 */");
const QString SignalMark = QStringLiteral("256:1 */");

QString family(quint16 type)
{
    return COHelper::index2DataTypeShortString(type);
}

// The default of the sub-object under test as a project holds it, read by
// the one reading; and its limits.
QStringList projectNumbers(ObjectDataBase &db, quint8 line)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    if (!db.getSubIndexData(line, ObjectIndex, 0, sub))
        return {QStringLiteral("missing")};
    QStringList numbers;
    for (const QString &text : {sub.defaultvalue, sub.lowlimit, sub.uplimit}) {
        const COHelper::IntegerValue value = COHelper::readInteger(sub.datatype, text);
        numbers << (value.isOk() ? value.toDecimal() : QStringLiteral("refused '%1'").arg(text));
    }
    numbers << COHelper::index2DataTypeString(sub.datatype);
    return numbers;
}

} // namespace

class TestValueReading : public QObject
{
    Q_OBJECT

private slots:
    void roads_data();
    void roads();
    void limitsBesideTheDefault_data();
    void limitsBesideTheDefault();
    void dbcKeepsTheSign_data();
    void dbcKeepsTheSign();
};

// Each data type with the notations of device descriptions; "number" is
// the value in decimal, empty where the text is no number of the type.
void TestValueReading::roads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");

    struct Type
    {
        quint16 code;
        int width;
        bool isSigned;
    };
    const Type types[] = {{CAN::INTEGER8, 8, true},    {CAN::INTEGER16, 16, true}, {CAN::INTEGER32, 32, true},
                          {CAN::UNSIGNED8, 8, false},  {CAN::UNSIGNED16, 16, false},
                          {CAN::UNSIGNED32, 32, false}, {CAN::UNSIGNED64, 64, false}};
    for (const Type &t : types) {
        const QString name = COHelper::index2DataTypeString(t.code);
        auto row = [&](const QString &text, const QString &number) {
            QTest::addRow("%s %s", qPrintable(name), qPrintable(text)) << int(t.code) << text << number;
        };
        const QString ones = QStringLiteral("0x") + QString(t.width / 4, QLatin1Char('F'));
        const QString sign = QStringLiteral("0x8") + QString(t.width / 4 - 1, QLatin1Char('0'));
        const QString wider = QStringLiteral("0x1") + QString(t.width / 4, QLatin1Char('F'));
        if (t.isSigned) {
            const qint64 least = -(qint64(1) << (t.width - 1));
            const qint64 largest = (qint64(1) << (t.width - 1)) - 1;
            row(QString::number(largest), QString::number(largest));
            row(QString::number(least), QString::number(least));
            row(QString::number(largest + 1), QString());
            row(QString::number(least - 1), QString());
            // The two's complement of the width, and nothing wider.
            row(ones, QStringLiteral("-1"));
            row(sign, QString::number(least));
            row(QStringLiteral("-") + sign, QString::number(least));
            row(QStringLiteral("+") + sign, QString());
            row(wider, QString());
            row(QStringLiteral("-0x7F"), QStringLiteral("-127"));
        } else {
            const quint64 largest = t.width == 64 ? ~quint64(0) : (quint64(1) << t.width) - 1;
            row(QString::number(largest), QString::number(largest));
            row(ones, QString::number(largest));
            row(QStringLiteral("-1"), QString());
            row(QStringLiteral("-0x1"), QString());
            row(QStringLiteral("-0"), QStringLiteral("0"));
            if (t.width < 64) {
                row(QString::number(largest + 1), QString());
                row(wider, QString());
            } else {
                row(QStringLiteral("18446744073709551616"), QString());
            }
        }
        row(QStringLiteral("+0x10"), QStringLiteral("16"));
        row(QStringLiteral("010"), QStringLiteral("8"));
        row(QStringLiteral(" 42 "), QStringLiteral("42"));
        // The 64-bit extremes on every width.
        row(QStringLiteral("0xFFFFFFFFFFFFFFFF"), t.width == 64 ? QStringLiteral("18446744073709551615") : QString());
        row(QStringLiteral("18446744073709551615"), t.width == 64 ? QStringLiteral("18446744073709551615") : QString());
        row(QStringLiteral("-9223372036854775808"), QString());
        // No numbers.
        row(QStringLiteral("0x+10"), QString());
        row(QStringLiteral("0x0x10"), QString());
        row(QStringLiteral("0x 10"), QString());
        row(QStringLiteral("1 0"), QString());
        row(QStringLiteral("08"), QString());
    }
}

void TestValueReading::roads()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, number);
    const quint16 dataType = quint16(type);
    const bool accepted = !number.isEmpty();

    // A CANopen line, a J1939 line and a raw CAN line holding the text.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("limit_check"), QStringLiteral("1")));
    PgnFixtures::nameSettings(db);
    PgnFixtures::line(db, 0, QStringLiteral("1"));
    PgnFixtures::line(db, 1, QStringLiteral("2"));
    PgnFixtures::line(db, 2, QStringLiteral("4"));
    addObject(db, 0, dataType, text);
    addSpn(db, 1, dataType, text);
    addSignal(db, 2, dataType, text);
    if (QTest::currentTestFailed())
        return;

    // The check: silent on an accepted text; each item named on any other.
    const QStringList findings = findingsNaming(db);
    if (accepted) {
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    } else {
        QVERIFY2(findings.filter(QLatin1String("Object 0x2000-0x00")).size() >= 1, qPrintable(findings.join('\n')));
        QVERIFY2(findings.filter(QLatin1String("SPN 520000")).size() == 1, qPrintable(findings.join('\n')));
        QVERIFY2(findings.filter(QLatin1String("signal &quot;value&quot;")).size() == 1,
                 qPrintable(findings.join('\n')));
        return;
    }

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString f = family(dataType);
    const QStringList one{number};
    // CANopen, both stack generations: the managed variable, and the
    // default with both limits in one shared constant.
    for (bool v4 : {false, true}) {
        std::unique_ptr<AbstractGenerator> dictionary(v4 ? static_cast<AbstractGenerator *>(new ObjDictGeneratorV4(false))
                                                         : new ObjDictGenerator(false));
        QVERIFY(run(*dictionary, db, out.path()));
        const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_objdict.c")));
        QCOMPARE(arrayValues(source, QStringLiteral("od_") + f), one);
        QCOMPARE(arrayValues(source, QStringLiteral("od_const_") + f), one);
    }
    // gen_pgn.c: the managed SPN's and the raw CAN signal's array. The
    // classic stack starts an unsigned transmit SPN with every bit set (not
    // available), so there only the signal carries the default.
    for (bool v4 : {false, true}) {
        std::unique_ptr<AbstractGenerator> pgn(v4 ? static_cast<AbstractGenerator *>(new PGNGeneratorV4)
                                                  : new PGNGenerator);
        QVERIFY(run(*pgn, db, out.path(), 1));
        const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_pgn.c")));
        if (v4 || COHelper::isSignedType(dataType))
            QCOMPARE(arrayValues(source, QStringLiteral("mv_") + f, SpnMark), one);
        QCOMPARE(arrayValues(source, QStringLiteral("mv_") + f, SignalMark), one);
    }
    // The multi-protocol source of all three lines: the CANopen constant
    // and the managed SPN and signal.
    for (bool v4 : {false, true}) {
        std::unique_ptr<AbstractGenerator> mp(v4 ? static_cast<AbstractGenerator *>(new MultiProGeneratorV4)
                                                 : new MultiProGenerator);
        QVERIFY(run(*mp, db, out.path()));
        const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_mp.c")));
        QCOMPARE(arrayValues(source, QStringLiteral("od_const_") + f), one);
        if (v4 || COHelper::isSignedType(dataType))
            QCOMPARE(arrayValues(source, QStringLiteral("mv_") + f, SpnMark), one);
        QCOMPARE(arrayValues(source, QStringLiteral("mv_") + f, SignalMark), one);
    }
    // A raw CAN device alone: gen_rawcan.c.
    {
        ObjectDataBase raw;
        QVERIFY(raw.createNewDataBase());
        QVERIFY(raw.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1")));
        PgnFixtures::line(raw, 0, QStringLiteral("4"));
        addSignal(raw, 0, dataType, text);
        QVERIFY(findingsNaming(raw).isEmpty());
        QTemporaryDir rawOut;
        MultiProGenerator mp;
        QVERIFY(run(mp, raw, rawOut.path()));
        const QString source = GeneratedText::read(rawOut.filePath(QStringLiteral("gen_rawcan.c")));
        QCOMPARE(arrayValues(source, QStringLiteral("mv_") + f, SignalMark), one);
    }
    // Our EDS, ICSV and CSV, each read back by our own importer into a new
    // project: the same numbers, and the check passes there too.
    const QStringList numbers{number, number, number, COHelper::index2DataTypeString(dataType)};
    QCOMPARE(projectNumbers(db, 0), numbers);
    struct File
    {
        const char *name;
        std::function<AbstractGenerator *()> writer;
        std::function<BaseDataImporter *()> reader;
    };
    const File files[] = {
        {"values.eds", [] { return new EDSGenerator(QString(), false, false); }, [] { return new EDSImporter; }},
        {"values.icsv", [] { return new ICSVGenerator; }, [] { return new CsvImporter; }},
        {"values.csv", [] { return new CSVGenerator; }, [] { return new CsvImporter; }},
    };
    for (const File &file : files) {
        std::unique_ptr<AbstractGenerator> writer(file.writer());
        QVERIFY2(run(*writer, db, out.path()), file.name);
        ObjectDataBase again;
        QVERIFY(again.createNewDataBase());
        std::unique_ptr<BaseDataImporter> reader(file.reader());
        reader->setDatabase(&again);
        reader->setActiveLine(0);
        reader->setImportFileName(out.filePath(QLatin1String(file.name)));
        const ImportRun imported = runImport(*reader);
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
        QVERIFY2(projectNumbers(again, 0) == numbers,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(file.name),
                                                         projectNumbers(again, 0).join(QLatin1String(", ")))));
        const QStringList againFindings = findingsNaming(again);
        QVERIFY2(againFindings.isEmpty(), qPrintable(againFindings.join(QLatin1Char('\n'))));
    }
}

// Limits of their own beside a default: the constant array holds the three
// numbers the check compared, in the order default, low, high.
void TestValueReading::limitsBesideTheDefault_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts"); // default, low limit, high limit
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("INTEGER16 negative hexadecimal low limit")
        << int(CAN::INTEGER16) << QStringList{"-5", "-0x100", "0x100"} << QStringList{"-5", "-256", "256"} << true;
    QTest::newRow("INTEGER32 least as negative hexadecimal")
        << int(CAN::INTEGER32) << QStringList{"0", "-0x80000000", "0x7FFFFFFF"}
        << QStringList{"0", "-2147483648", "2147483647"} << true;
    QTest::newRow("INTEGER16 two's complement limits")
        << int(CAN::INTEGER16) << QStringList{"0xFFFF", "0x8000", "0x7FFF"} << QStringList{"-1", "-32768", "32767"}
        << true;
    QTest::newRow("INTEGER16 default below its low limit")
        << int(CAN::INTEGER16) << QStringList{"-300", "-0x100", "0x100"} << QStringList{} << false;
    QTest::newRow("UNSIGNED32 default above its high limit")
        << int(CAN::UNSIGNED32) << QStringList{"0xFFFFFFFF", "0", "0x7FFFFFFF"} << QStringList{} << false;
}

void TestValueReading::limitsBesideTheDefault()
{
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, numbers);
    QFETCH(bool, inRange);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("limit_check"), QStringLiteral("1")));
    PgnFixtures::line(db, 0, QStringLiteral("1"));
    addObject(db, 0, quint16(type), texts.at(0));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db.getSubIndexData(0, ObjectIndex, 0, sub));
    sub.lowlimit = texts.at(1);
    sub.uplimit = texts.at(2);
    QVERIFY(db.addSubIndex(0, ObjectIndex, 0, sub));
    const QStringList findings = findingsNaming(db);
    if (!inRange) {
        QCOMPARE(findings.filter(QLatin1String("The defaultvalue is not in the range of the limits.")).size(), 1);
        return;
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    QTemporaryDir out;
    for (bool v4 : {false, true}) {
        std::unique_ptr<AbstractGenerator> dictionary(v4 ? static_cast<AbstractGenerator *>(new ObjDictGeneratorV4(false))
                                                         : new ObjDictGenerator(false));
        QVERIFY(run(*dictionary, db, out.path()));
        const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_objdict.c")));
        QCOMPARE(arrayValues(source, QStringLiteral("od_const_") + family(quint16(type))), numbers);
    }
}

// A signed SPN is signed in our DBC, and both DBC import roads read it
// back as the INTEGER type of its width.
void TestValueReading::dbcKeepsTheSign_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("position");
    for (quint16 type : {CAN::INTEGER8, CAN::INTEGER16, CAN::INTEGER32}) {
        const int width = int(COHelper::getDataLengthBits(type));
        QTest::addRow("%s", qPrintable(COHelper::index2DataTypeString(type)))
            << int(type) << QStringLiteral("0|%1@1-").arg(width);
    }
    for (quint16 type : {CAN::UNSIGNED8, CAN::UNSIGNED16, CAN::UNSIGNED32}) {
        const int width = int(COHelper::getDataLengthBits(type));
        QTest::addRow("%s", qPrintable(COHelper::index2DataTypeString(type)))
            << int(type) << QStringLiteral("0|%1@1+").arg(width);
    }
}

void TestValueReading::dbcKeepsTheSign()
{
    QFETCH(int, type);
    QFETCH(QString, position);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    PgnFixtures::nameSettings(db);
    PgnFixtures::line(db, 0, QStringLiteral("2"));
    addSpn(db, 0, quint16(type), QStringLiteral("-1"));
    QTemporaryDir out;
    DBCGenerator writer;
    QVERIFY(run(writer, db, out.path()));
    const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.dbc")});
    QCOMPARE(written.size(), 1);
    const QString path = out.filePath(written.first());
    const QString text = GeneratedText::read(path);
    QVERIFY2(text.contains(QLatin1String(" SG_ value : ") + position), qPrintable(text));

    // Both importers stage what they read in node 255.
    ObjectDataBase again;
    QVERIFY(again.createNewDataBase());
    QVERIFY(again.addNode(255, ObjectDataBase::NODE_DATA_T()));
    {
        DBCImporter importer;
        importer.setDatabase(&again);
        importer.setActiveLine(255);
        importer.setImportFileName(path);
        const ImportRun imported = runImport(importer);
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
    }
    QList<quint16> types;
    for (quint32 pgn : again.getPGNs(255, Tx, false)) {
        for (quint32 spn : again.getSPNs(255, pgn, Tx)) {
            ObjectDataBase::SPN record;
            QVERIFY(again.getSPNData(255, pgn, Tx, spn, record));
            types << record.datatype;
        }
    }
    QCOMPARE(types, QList<quint16>{quint16(type)});

    ObjectDataBase raw;
    QVERIFY(raw.createNewDataBase());
    QVERIFY(raw.addNode(255, ObjectDataBase::NODE_DATA_T()));
    {
        RawCanDBCImporter importer;
        importer.setDatabase(&raw);
        importer.setActiveLine(255);
        importer.setImportFileName(path);
        importer.directionFilter = Tx;
        const ImportRun imported = runImport(importer);
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
    }
    types.clear();
    for (quint32 id : raw.getCANIDs(255, Tx)) {
        for (quint32 number : raw.getDataElements(255, id, Tx)) {
            ObjectDataBase::DataElement element;
            QVERIFY(raw.getDataElementData(255, id, Tx, number, element));
            types << element.datatype;
        }
    }
    QCOMPARE(types, QList<quint16>{quint16(type)});
}

QTEST_GUILESS_MAIN(TestValueReading)
#include "tst_valuereading.moc"
