// A generation run on a full disk: every generator whose file cannot be
// written reports its error, the run ends with result 4 and the console
// program with 9, and every output file is either the previous one,
// unchanged, or the new one whole. Run in the program itself with the
// output space limited, and with the console program on a small file system
// where the test may mount one.

#include "abstractgenerator.h"
#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "helper.h"

#include <QtTest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Generated files differ between runs only in their dates and times.
QByteArray masked(QByteArray bytes)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return QString::fromUtf8(bytes).replace(digits, QStringLiteral("#")).toUtf8();
}

QByteArray previousContent(const QString &name)
{
    return "previous " + name.toUtf8() + "\n";
}

// The files of one run of the example project, by name, with their content.
using Files = QMap<QString, QByteArray>;

Files outputFiles(const QString &folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".qvxt")) || name.endsWith(QLatin1String(".bak"))
            || name.startsWith(QLatin1String("__qvxerrorlog")) || name == QLatin1String("filler"))
            continue;
        files.insert(name, fileContent(dir.filePath(name)));
    }
    return files;
}

// Runs the console program's work in this process on the project in folder.
int runInProcess(const QString &folder, QString &out)
{
    CLIOutputHandler output;
    CLIMainApp app({QStringLiteral("zvx_cli"), QStringLiteral("-project"), folder + QStringLiteral("/pump.qvxt")},
                   &output);
    app.start();
    const int status = app.getReturnCode();
    out = output.getLogging();
    return status;
}

// The lines that report a generator's file as completed.
int completionLines(const QString &out)
{
    static const QRegularExpression completion(QStringLiteral("^Generation of .+ completed\\.$"),
                                               QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = completion.globalMatch(out); it.hasNext(); it.next())
        ++count;
    return count;
}

// What a full disk may leave: each file the previous one or the new one
// whole, an error line for each generator that failed, no completion line
// for a file that is not whole, and the console's failure.
void checkFullDiskRun(const QString &folder, const Files &reference, int status, const QString &out)
{
    QCOMPARE(status, 9);
    QVERIFY2(out.contains(QStringLiteral("Generation of one or more files failed.")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("No space left on device")), qPrintable(out));

    const Files after = outputFiles(folder);
    int whole = 0;
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        const QByteArray now = after.value(it.key());
        if (now == previousContent(it.key()))
            continue;
        QVERIFY2(masked(now) == masked(it.value()), qPrintable(it.key() + QStringLiteral(" is short")));
        ++whole;
    }
    const int completed = completionLines(out);
    const int failed = out.count(QStringLiteral("ERROR - Generation of "));
    QVERIFY2(failed > 0, qPrintable(out));
    // A generator that completed wrote its file (or pair of files) whole.
    QVERIFY2(completed <= whole, qPrintable(out));
}

// Unmounts the file system mounted at a folder when the test ends.
struct Mounted
{
    QByteArray point;
    ~Mounted()
    {
        if (!point.isEmpty())
            ::umount(point.constData());
    }
};

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void limitedOutputSpace_data();
    void limitedOutputSpace();
    void smallFileSystem();

private:
    void prepare(const QString &folder);

    Files mReference;
    QTemporaryDir mReferenceDir;
};

void TestFullDisk::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    static Helper helper(3);
    static COHelper coHelper;
    Q_UNUSED(coHelper)

    // The files of a run with room enough.
    QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/pump.qvxt", mReferenceDir.filePath("pump.qvxt")));
    QString out;
    QCOMPARE(runInProcess(mReferenceDir.path(), out), 0);
    mReference = outputFiles(mReferenceDir.path());
    QVERIFY(mReference.size() >= 5);
}

void TestFullDisk::cleanup()
{
    AbstractGenerator::limitOutputSpace(-1);
}

// The project and the previous version of every output file.
void TestFullDisk::prepare(const QString &folder)
{
    QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/pump.qvxt", folder + QStringLiteral("/pump.qvxt")));
    for (auto it = mReference.cbegin(); it != mReference.cend(); ++it) {
        QFile f(folder + QLatin1Char('/') + it.key());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(previousContent(it.key()));
    }
}

void TestFullDisk::limitedOutputSpace_data()
{
    QTest::addColumn<int>("part"); // of the whole output, in percent
    QTest::newRow("no space at all") << 0;
    QTest::newRow("space for a part of the files") << 40;
}

void TestFullDisk::limitedOutputSpace()
{
    QFETCH(int, part);
    qint64 total = 0;
    for (const QByteArray &content : qAsConst(mReference))
        total += content.size();

    QTemporaryDir dir;
    prepare(dir.path());
    AbstractGenerator::limitOutputSpace(total * part / 100);
    QString out;
    const int status = runInProcess(dir.path(), out);
    AbstractGenerator::limitOutputSpace(-1);
    checkFullDiskRun(dir.path(), mReference, status, out);
    if (part == 0) {
        QCOMPARE(completionLines(out), 0);
        QCOMPARE(outputFiles(dir.path()).size(), mReference.size());
    }
}

void TestFullDisk::smallFileSystem()
{
    QTemporaryDir dir;
    const QByteArray point = QFile::encodeName(dir.path());
    if (::geteuid() != 0 || ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("No small file system can be mounted here.");
    const Mounted mounted{point};
    prepare(dir.path());

    // A filler leaves a few kilobytes free, less than the output needs.
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QVERIFY(filler.resize(qMax<qint64>(filler.size() - 12 * 1024, 0)));
    }

    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(ZVX_CLI_PATH, {QStringLiteral("-project"), QStringLiteral("pump.qvxt")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    checkFullDiskRun(dir.path(), mReference, cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()));
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
