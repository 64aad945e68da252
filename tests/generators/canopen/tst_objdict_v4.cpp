#include <QtTest>

#include "gendefinegenerator.h"
#include "generatedtext.h"
#include "objdict_fixtures.h"
#include "objdictgeneratorv4.h"

using namespace ObjDictFixtures;

namespace {

const char *const dataDir = ZVX_TEST_DATA_DIR "/objdict_v4";
const char *const classicDataDir = ZVX_TEST_DATA_DIR "/objdict";

// One known difference between the classic and the V4 text: a pattern
// over the whole classic file and its V4 replacement.
struct Difference
{
    QRegularExpression pattern;
    QString replacement;
    QString source;
};

QString unescaped(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The list of differences, from the dialect-*.txt files in name order:
// each rule is one line "<pattern><TAB><replacement>"; \n and \t in the
// replacement stand for a line end and a tab, \1 … for captured groups;
// lines beginning with # and empty lines are comments.
QList<Difference> loadDifferences()
{
    QList<Difference> rules;
    const QDir data{QString::fromLatin1(dataDir)};
    for (const QString &name : data.entryList({QStringLiteral("dialect-*.txt")}, QDir::Files, QDir::Name)) {
        const QStringList lines = GeneratedText::read(data.filePath(name)).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int tab = line.indexOf(QLatin1Char('\t'));
            Difference rule;
            rule.source = QStringLiteral("%1:%2").arg(name).arg(i + 1);
            rule.pattern = QRegularExpression(tab < 0 ? line : line.left(tab),
                                              QRegularExpression::MultilineOption);
            rule.replacement = tab < 0 ? QString() : unescaped(line.mid(tab + 1));
            rules << rule;
        }
    }
    return rules;
}

// The first line where two texts differ, with a few lines of context.
QString firstDifference(const QString &expected, const QString &actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString left = a.value(i, QStringLiteral("<end>"));
        const QString right = b.value(i, QStringLiteral("<end>"));
        if (left != right)
            return QStringLiteral("line %1\n  classic, rewritten: %2\n  V4:                 %3")
                .arg(i + 1)
                .arg(left, right);
    }
    return QString();
}

} // namespace

class tst_ObjDictV4 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void dialectsAgree_data();
    void dialectsAgree();
    void compactRunLimit();
    void metaObject();

private:
    StubCompiler mCompiler{"core_objdict_stub.h", QString::fromLatin1(classicDataDir)};
};

void tst_ObjDictV4::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void addV4FixtureRows()
{
    addFixtureRows();
}

void tst_ObjDictV4::goldenFiles_data()
{
    addV4FixtureRows();
    // A difference that no rewriting of the classic text expresses: the
    // classic file reads the whole per-line NMT value.
    QTest::newRow("nmt_low_byte") << Builder(nmtAboveLowByte) << false << false << QStringList();
}

void tst_ObjDictV4::goldenFiles()
{
    QFETCH(Builder, build);
    QFETCH(bool, compact);
    QFETCH(bool, cam);
    QFETCH(QStringList, flags);
    const QString name = QLatin1String(QTest::currentDataTag());

    QTemporaryDir out;
    ObjDictGeneratorV4 generator(compact);
    generator.camMode = cam;
    QVERIFY(runGenerator(generator, build, out.path()));
    const QString source = GeneratedText::read(out.filePath(QStringLiteral("gen_objdict.c")));
    QVERIFY(!source.isEmpty());
    checkConsistency(source);
    // The configuration header of the same project counts the same rows
    // and switches on the data types the file uses.
    QTemporaryDir headerOut;
    GenDefineGenerator header;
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
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(text.toUtf8());
        }
        QCOMPARE(text, GeneratedText::maskBannerDate(GeneratedText::read(golden)));
        mCompiler.compile(produced, flags);
    }
}

void tst_ObjDictV4::dialectsAgree_data()
{
    addV4FixtureRows();
}

// Both generations share one implementation: the classic file, rewritten
// by the known list of differences, is the V4 file.
void tst_ObjDictV4::dialectsAgree()
{
    QFETCH(Builder, build);
    QFETCH(bool, compact);
    QFETCH(bool, cam);

    QTemporaryDir classicOut;
    QTemporaryDir v4Out;
    ObjDictGenerator classic(compact);
    classic.camMode = cam;
    ObjDictGeneratorV4 v4(compact);
    v4.camMode = cam;
    QVERIFY(runGenerator(classic, build, classicOut.path()));
    QVERIFY(runGenerator(v4, build, v4Out.path()));

    static const QList<Difference> rules = loadDifferences();
    QVERIFY(!rules.isEmpty());
    for (const Difference &rule : rules)
        QVERIFY2(rule.pattern.isValid(), qPrintable(rule.source + QLatin1String(": ") + rule.pattern.errorString()));
    for (const QString &file : {QStringLiteral("gen_objdict.c"), QStringLiteral("gen_user.h")}) {
        QString text = GeneratedText::maskBannerDate(GeneratedText::read(classicOut.filePath(file)));
        const QString expected = GeneratedText::maskBannerDate(GeneratedText::read(v4Out.filePath(file)));
        for (const Difference &rule : rules)
            text.replace(rule.pattern, rule.replacement);
        // For a look at all differences at once: diff the two files written here.
        const QString dump = qEnvironmentVariable("ZVX_DUMP_DIR");
        if (!dump.isEmpty() && QDir().mkpath(dump)) {
            const QString base = dump + QLatin1Char('/') + QLatin1String(QTest::currentDataTag()) + QLatin1Char('.');
            QFile rewritten(base + QStringLiteral("classic-rewritten.") + file);
            QFile v4File(base + QStringLiteral("v4.") + file);
            if (rewritten.open(QIODevice::WriteOnly) && v4File.open(QIODevice::WriteOnly)) {
                rewritten.write(text.toUtf8());
                v4File.write(expected.toUtf8());
            }
        }
        QVERIFY2(text == expected, qPrintable(file + QLatin1Char(' ') + firstDifference(text, expected)));
    }
}

// An array of 256 sub-indices keeps its compact run only for the classic
// stack: the V4 file describes each of its 255 equal sub-objects.
void tst_ObjDictV4::compactRunLimit()
{
    QTemporaryDir classicOut;
    QTemporaryDir v4Out;
    ObjDictGenerator classic(true);
    ObjDictGeneratorV4 v4(true);
    QVERIFY(runGenerator(classic, array256, classicOut.path()));
    QVERIFY(runGenerator(v4, array256, v4Out.path()));
    const QString classicText = GeneratedText::read(classicOut.filePath(QStringLiteral("gen_objdict.c")));
    const QString v4Text = GeneratedText::read(v4Out.filePath(QStringLiteral("gen_objdict.c")));
    checkConsistency(classicText);
    checkConsistency(v4Text);
    QCOMPARE(defineValue(v4Text, QStringLiteral("CO_OBJ_DESC_CNT")) - defineValue(classicText, QStringLiteral("CO_OBJ_DESC_CNT")),
             254);
}

void tst_ObjDictV4::metaObject()
{
    ObjDictGeneratorV4 generator(false);
    QCOMPARE(QLatin1String(generator.metaObject()->className()), QLatin1String("ObjDictGeneratorV4"));
    QVERIFY(qobject_cast<ObjDictGenerator *>(&generator));
    QVERIFY(!generator.camMode);
}

QTEST_MAIN(tst_ObjDictV4)
#include "tst_objdict_v4.moc"
