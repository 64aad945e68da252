// The console program on a project whose model check reports 100,000
// findings: the findings reach standard output and the check log file as
// they are found, the log file holds exactly what the console showed up to
// the last finding, and the findings cost the run no memory of the log's
// size (the log is not held in memory, let alone twice). The memory is the
// child's peak resident size, set against a run of the same project with
// the findings switched off.

#include "objectdatabase.h"

#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kObjects = 12500;
constexpr int kSubs = 8; // each with a limit check, besides sub-index 0
const QString kWarning = QStringLiteral("Limit Check is activated, but it is deactivated in the global settings.");

// A new project whose objects ask for limit checks; limitCheck is the
// project's global switch, off makes each such sub-object a finding.
bool writeProject(const QString &path, bool limitCheck)
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"))
        || !db.setGeneralSettingsValue(QStringLiteral("limit_check"), limitCheck ? "1" : "0"))
        return false;
    QList<ObjectDataBase::IndexEntry> objects;
    QList<ObjectDataBase::SubEntry> subs;
    for (int object = 0; object < kObjects; ++object) {
        ObjectDataBase::IndexEntry record;
        record.line = 0;
        record.index = quint16(0x2000 + object);
        record.data.name = QStringLiteral("Object %1").arg(object);
        record.data.objecttype = 9;
        objects << record;
        for (int sub = 0; sub <= kSubs; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = record.index;
            entry.subIndex = quint8(sub);
            ObjectDataBase::SUBINDEX_DATA_T &d = entry.data;
            d.name = sub == 0 ? QStringLiteral("Highest sub-index supported") : QStringLiteral("Value %1").arg(sub);
            d.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED16;
            d.accesstype = sub == 0 ? QStringLiteral("ro") : QStringLiteral("rw");
            d.defaultvalue = QString::number(sub == 0 ? kSubs : sub);
            if (sub > 0) {
                d.lowlimit = QStringLiteral("0");
                d.uplimit = QStringLiteral("100");
                d.limitineds = true;
            }
            subs << entry;
        }
    }
    return db.addIndicesAndSubIndices(objects, subs) && db.saveDataBase(path);
}

struct Run
{
    int exitCode = -1;
    qint64 peakKb = 0;
};

// Runs the console program on the project in folder, its standard output
// into the file "out.txt" there.
bool runConsole(const QString &folder, Run &run)
{
    QByteArray program = ZVX_CLI_PATH;
    QByteArray option = "-project";
    QByteArray project = QFile::encodeName(folder + QStringLiteral("/p.qvxp"));
    char *argv[] = {program.data(), option.data(), project.data(), nullptr};
    const QByteArray dir = QFile::encodeName(folder);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (chdir(dir.constData()) != 0 || !freopen("out.txt", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return false;
    run.exitCode = WEXITSTATUS(status);
    run.peakKb = usage.ru_maxrss;
    return true;
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCheckLogMemory : public QObject
{
    Q_OBJECT

private slots:
    void manyFindings();
};

void TestCheckLogMemory::manyFindings()
{
    QTemporaryDir findingsDir;
    QTemporaryDir quietDir;
    QVERIFY(writeProject(findingsDir.filePath(QStringLiteral("p.qvxp")), false));
    QVERIFY(writeProject(quietDir.filePath(QStringLiteral("p.qvxp")), true));

    // A new project fails the check (7) and keeps its check log.
    Run findings;
    Run quiet;
    QVERIFY(runConsole(findingsDir.path(), findings));
    QVERIFY(runConsole(quietDir.path(), quiet));
    QCOMPARE(findings.exitCode, 7);
    QCOMPARE(quiet.exitCode, 7);

    const QByteArray log = fileContent(findingsDir.filePath(QStringLiteral("__qvxerrorlog.txt")));
    const QByteArray out = fileContent(findingsDir.filePath(QStringLiteral("out.txt")));
    QCOMPARE(log.count(kWarning.toUtf8()), kObjects * kSubs);
    QVERIFY(!fileContent(quietDir.filePath(QStringLiteral("__qvxerrorlog.txt"))).contains(kWarning.toUtf8()));
    // The log is what the console printed up to the verdict.
    QVERIFY(out.startsWith(log));
    QVERIFY(out.mid(log.size()).startsWith("ABORT - Check of model consistency finished: failed"));

    // Holding the log once as text would cost twice its size in UTF-8
    // bytes, and a second copy of it as much again; the findings may cost
    // at most the log's size.
    const qint64 growthKb = findings.peakKb - quiet.peakKb;
    const qint64 logKb = log.size() / 1024;
    QVERIFY2(growthKb < logKb,
             qPrintable(QStringLiteral("the findings grew the peak by %1 KB, the log has %2 KB (peak %3 KB)")
                            .arg(growthKb)
                            .arg(logKb)
                            .arg(findings.peakKb)));
}

QTEST_GUILESS_MAIN(TestCheckLogMemory)
#include "tst_checklogmemory.moc"
