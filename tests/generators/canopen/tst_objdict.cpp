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

QTEST_MAIN(tst_ObjDict)
#include "tst_objdict.moc"
