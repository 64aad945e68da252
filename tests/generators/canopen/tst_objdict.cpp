#include <QtTest>

#include "codefinegenerator.h"
#include "objdictgenerator.h"
#include "objectdatabase.h"
#include "generatedtext.h"
#include "objdict_fixtures.h"

using namespace ObjDictFixtures;

namespace {

const char *const dataDir = ZVX_TEST_DATA_DIR "/objdict";

} // namespace

class tst_ObjDict : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void unopenableFile();
    void secondStartWhileRunning();
    void manyLineBreaks();
    void signedValuesOfTheirWidth_data();
    void signedValuesOfTheirWidth();

private:
    bool generate(const Builder &build, const QString &folder, bool compact, bool cam, ObjDictGenerator **keep = nullptr);

    StubCompiler mCompiler{"co_objdict_stub.h", QString::fromLatin1(dataDir)};
};

void tst_ObjDict::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

bool tst_ObjDict::generate(const Builder &build, const QString &folder, bool compact, bool cam,
                           ObjDictGenerator **keep)
{
    auto *generator = new ObjDictGenerator(compact);
    generator->camMode = cam;
    const bool ok = runGenerator(*generator, build, folder);
    if (keep)
        *keep = generator;
    else
        delete generator;
    return ok;
}

void tst_ObjDict::goldenFiles_data()
{
    addFixtureRows();
}

void tst_ObjDict::goldenFiles()
{
    QFETCH(Builder, build);
    QFETCH(bool, compact);
    QFETCH(bool, cam);
    QFETCH(QStringList, flags);
    const QString name = QLatin1String(QTest::currentDataTag());

    QTemporaryDir out;
    QVERIFY(generate(build, out.path(), compact, cam));
    const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_objdict.c")));
    QVERIFY(!source.isEmpty());

    checkConsistency(source);
    // With the records cached as a generation run holds them, the records
    // are read in place: the same file.
    QTemporaryDir cachedOut;
    const Builder cachedBuild = [&build](ObjectDataBase &db) {
        build(db);
        for (quint8 line : db.getNodes()) {
            if (line < 254) {
                db.cacheAllIndices(line);
                db.cacheAllSubs(line, 0);
            }
        }
    };
    QVERIFY(generate(cachedBuild, cachedOut.path(), compact, cam));
    QCOMPARE(GeneratedText::maskBannerDate(GeneratedText::read(cachedOut.filePath(QStringLiteral("gen_objdict.c")))),
             GeneratedText::maskBannerDate(source));
    // The configuration header of the same project counts the same rows
    // and switches on the data types the file uses.
    QTemporaryDir headerOut;
    CoDefineGenerator header;
    QVERIFY(runGenerator(header, build, headerOut.path()));
    const QString headerText = GeneratedText::read(headerOut.filePath(QStringLiteral("gen_define.h")));
    if (!cam)
        checkDefineCounts(source, headerText);
    flags << configurationSwitches(headerText);

    const bool update = qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN");
    const QDir data{QString::fromLatin1(dataDir)};
    for (const QString &file : {QStringLiteral("gen_objdict.c"), QStringLiteral("gen_user.h")}) {
        const QString produced = out.filePath(file);
        const QString golden = data.filePath(name + QLatin1Char('.') + file);
        if (!QFileInfo::exists(produced)) {
            QVERIFY2(!QFileInfo::exists(golden), qPrintable(golden));
            continue;
        }
        const QString text = GeneratedText::maskBannerDate(GeneratedText::read(produced));
        if (update) {
            QFile g(golden);
            QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Text));
            g.write(text.toUtf8());
        }
        QCOMPARE(text, GeneratedText::maskBannerDate(GeneratedText::read(golden)));
        mCompiler.compile(produced, flags);
    }
}

void tst_ObjDict::unopenableFile()
{
    // A folder in place of the file: the job cannot write and says so.
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("gen_objdict.c")));
    ObjDictGenerator *generator = nullptr;
    QVERIFY(!generate(camSingle, out.path(), false, false, &generator));
    QVERIFY(generator);
    QVERIFY(generator->getWasError());
    QVERIFY(generator->getLastErrorString().contains(QStringLiteral("gen_objdict.c")));
    QVERIFY(generator->getGeneratedFiles().isEmpty());
    delete generator;
}

void tst_ObjDict::secondStartWhileRunning()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    camSingle(db);
    QTemporaryDir out;
    ObjDictGenerator generator(false);
    QCOMPARE(generator.abortGeneration(), quint8(AbstractGenerator::NotRunning));
    generator.setOutputDirectory(out.path());
    generator.setDataBase(&db);
    QCOMPARE(generator.startGeneration(), quint8(AbstractGenerator::Done));
    QCOMPARE(generator.startGeneration(), quint8(AbstractGenerator::Busy));
    generator.wait();
    generator.getWorkerThread()->wait();
    QCOMPARE(generator.objectName(), QStringLiteral("gen_objdict.c"));
    QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("gen_objdict.c"))));
}

// A million line breaks in a constant text and in the value of an
// application text: the constant's C string escapes each, the comment that
// shows the value keeps them and cannot be closed by the value (the time
// it takes is a figure of bench_longtexts).
void tst_ObjDict::manyLineBreaks()
{
    const int n = 1000000;
    const QString text = QStringLiteral("Q\n").repeated(n) + QStringLiteral("*/");
    const quint32 size = quint32(2 * n + 2);
    const Builder build = [&](ObjectDataBase &db) {
        addCommunication(db, 0);
        setting(db, "generate_string_defaults", QStringLiteral("1"));
        addObject(db, 0, 0x2300, 9,
                  {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
                   {1, S(CAN::VISIBLE_STRING, text, QStringLiteral("const"), 1, QString(), size)},
                   {2, S(CAN::VISIBLE_STRING, text, QStringLiteral("rw"), 2, QStringLiteral("appText"), size)}});
    };
    QTemporaryDir out;
    QVERIFY(generate(build, out.path(), false, false));
    QFile file(out.filePath(QStringLiteral("gen_objdict.c")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray source = file.readAll();
    auto count = [&source](const QByteArray &piece) {
        int found = 0;
        for (int at = source.indexOf(piece); at >= 0; at = source.indexOf(piece, at + piece.size()))
            ++found;
        return found;
    };
    QCOMPARE(count("Q\\012"), n);
    // In the comment over the value each line break is a blank.
    QCOMPARE(count("Q\n"), 0);
    QCOMPARE(count("Q "), n);
    QVERIFY(source.contains("Q * / */"));
    QVERIFY(source.contains("Q\\012*/\""));
}

namespace {

// The elements of one value array of a generated file, without their
// comments.
QStringList arrayElements(const QString &source, const QString &array)
{
    const int begin = source.indexOf(QLatin1Char('\t') + array + QLatin1Char('['));
    if (begin < 0)
        return {QStringLiteral("<no array>")};
    const QString block = source.mid(begin, source.indexOf(QLatin1String("};"), begin) - begin);
    QStringList elements;
    for (const QString &line : block.split(QLatin1Char('\n')).mid(1)) {
        QString element = line.section(QLatin1String("/*"), 0, 0).trimmed();
        if (element.endsWith(QLatin1Char(',')))
            element.chop(1);
        if (!element.isEmpty())
            elements << element;
    }
    return elements;
}

} // namespace

void tst_ObjDict::signedValuesOfTheirWidth_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value"); // default, low and high limit
    QTest::addColumn<QString>("array"); // family of the value arrays
    QTest::addColumn<QString>("element");
    QTest::newRow("INTEGER16 0xFFFF") << int(CAN::INTEGER16) << "0xFFFF" << "i16" << "(INTEGER16)-1";
    QTest::newRow("INTEGER32 0x80000000") << int(CAN::INTEGER32) << "0x80000000" << "i32" << "(INTEGER32)-2147483648L";
    QTest::newRow("INTEGER32 0xFFFFFFFF") << int(CAN::INTEGER32) << "0xFFFFFFFF" << "i32" << "(INTEGER32)-1L";
    QTest::newRow("INTEGER8 0X80") << int(CAN::INTEGER8) << "0X80" << "i8" << "(INTEGER8)-128";
    QTest::newRow("INTEGER16 decimal keeps its sign") << int(CAN::INTEGER16) << "-3" << "i16" << "(INTEGER16)-3";
    QTest::newRow("INTEGER16 0x7FFF") << int(CAN::INTEGER16) << "0x7FFF" << "i16" << "(INTEGER16)32767";
}

// A hexadecimal value of a signed type is the two's complement of its width,
// in the managed variable's initial value, in a constant and in the limits.
void tst_ObjDict::signedValuesOfTheirWidth()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, array);
    QFETCH(QString, element);
    const Builder build = [&](ObjectDataBase &db) {
        addCommunication(db, 0);
        setting(db, "init_static_variables", QStringLiteral("1"));
        setting(db, "limit_check", QStringLiteral("1"));
        Sub managed = S(quint16(type), value, QStringLiteral("rw"));
        managed.limitineds = true;
        managed.lowlimit = value;
        managed.uplimit = value;
        addObject(db, 0, 0x2000, 7, {{0, managed}});
        addObject(db, 0, 0x2100, 7, {{0, S(quint16(type), value, QStringLiteral("const"), 1)}});
    };
    QTemporaryDir out;
    QVERIFY(generate(build, out.path(), false, false));
    const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_objdict.c")));
    QCOMPARE(arrayElements(source, QStringLiteral("od_") + array), QStringList{element});
    // The constant, the low and the high limit share one element.
    QCOMPARE(arrayElements(source, QStringLiteral("od_const_") + array), QStringList{element});
}

QTEST_MAIN(tst_ObjDict)
#include "tst_objdict.moc"
