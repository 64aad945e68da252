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
    // The configuration header of the same project counts the same rows.
    // The configuration header of the same project counts the same rows
    // and switches on the data types the file uses.
    QTemporaryDir headerOut;
    CoDefineGenerator header;
    QVERIFY(runGenerator(header, build, headerOut.path()));
    const QString headerText = GeneratedText::read(headerOut.filePath(QStringLiteral("gen_define.h")));
    if (!cam)
        checkDefineCounts(source, headerText);
    flags << typeSwitches(headerText);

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

QTEST_MAIN(tst_ObjDict)
#include "tst_objdict.moc"
