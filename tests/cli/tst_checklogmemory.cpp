// The console program on a project whose model check reports 100,000
// findings: the findings reach standard output and the check log file as
// they are found, the log file holds exactly what the console showed up to
// the last finding, and the findings cost the run no memory of the log's
// size (the log is not held in memory, let alone twice). The memory is the
// child's peak resident size, set against a run of the same project with
// the findings switched off.
// And the same program where every write past a point fails (a file size
// limit on the child, as a full disk would): an earlier check log stays as
// it was, the console names the failure, and the exit status is that of the
// check.

#include "objectdatabase.h"

#include <QtTest>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kObjects = 12500;
constexpr int kSubs = 8; // each with a limit check, besides sub-index 0
const QString kWarning = QStringLiteral("Limit Check is activated, but it is deactivated in the global settings.");

// A new project whose objects ask for limit checks; limitCheck is the
// project's global switch, off makes each such sub-object a finding.
// With fourFindings each sub-object also lacks its name, holds an invalid
// access type and a default outside its limits: a large log of a small
// project.
bool writeProject(const QString &path, bool limitCheck, int objectCount = kObjects, bool fourFindings = false)
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"))
        || !db.setGeneralSettingsValue(QStringLiteral("limit_check"), limitCheck ? "1" : "0"))
        return false;
    QList<ObjectDataBase::IndexEntry> objects;
    QList<ObjectDataBase::SubEntry> subs;
    for (int object = 0; object < objectCount; ++object) {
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
            if (sub > 0 && fourFindings) {
                d.name.clear();
                d.accesstype = QStringLiteral("xx");
                d.defaultvalue = QStringLiteral("200");
            }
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
    QByteArray out; // standard output and standard error
};

// Runs the console program on the project in folder. With fileSizeLimit at
// 0 or more, every write of the program past that many bytes of a file
// fails with EFBIG (the signal of it ignored), as on a full disk. The output
// comes through a pipe, which no such limit touches.
bool runConsole(const QString &folder, Run &run, qint64 fileSizeLimit = -1)
{
    QByteArray program = ZVX_CLI_PATH;
    QByteArray option = "-project";
    QByteArray project = QFile::encodeName(folder + QStringLiteral("/p.qvxp"));
    char *argv[] = {program.data(), option.data(), project.data(), nullptr};
    const QByteArray dir = QFile::encodeName(folder);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (fileSizeLimit >= 0) {
            const struct rlimit limit = {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        if (chdir(dir.constData()) != 0 || dup2(pipeFds[1], STDOUT_FILENO) < 0 || dup2(pipeFds[1], STDERR_FILENO) < 0)
            _exit(127);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv);
        _exit(127);
    }
    close(pipeFds[1]);
    run.out.clear();
    char part[65536];
    for (;;) {
        const ssize_t got = read(pipeFds[0], part, sizeof part);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        run.out.append(part, int(got));
    }
    close(pipeFds[0]);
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
    void logPastFileSizeLimit();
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
    const QByteArray &out = findings.out;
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

// A log of about 580 KB, every write past 384 KiB of a file failing: the
// project's working copy fits, the log does not, and the spool of the
// console's log in the temporary folder fails on its way too.
void TestCheckLogMemory::logPastFileSizeLimit()
{
    constexpr qint64 kLimit = 384 * 1024;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.qvxp"));
    QVERIFY(writeProject(project, false, 200, true));
    QVERIFY2(QFileInfo(project).size() < kLimit, QByteArray::number(QFileInfo(project).size()));

    // Unlimited, the check fails and its log is larger than the limit.
    Run whole;
    QVERIFY(runConsole(dir.path(), whole));
    const QString logPath = dir.filePath(QStringLiteral("__qvxerrorlog.txt"));
    const QByteArray fullLog = fileContent(logPath);
    QVERIFY2(fullLog.size() > kLimit + 64 * 1024, QByteArray::number(fullLog.size()));
    QVERIFY(whole.out.startsWith(fullLog));
    QVERIFY(!whole.out.contains("could not be written"));

    QByteArray earlier;
    for (int i = 0; earlier.size() < kLimit / 4; ++i)
        earlier += "earlier finding " + QByteArray::number(i) + '\n';
    {
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(earlier), qint64(earlier.size()));
    }

    Run limited;
    QVERIFY(runConsole(dir.path(), limited, kLimit));
    QCOMPARE(limited.exitCode, whole.exitCode);
    QCOMPARE(fileContent(logPath), earlier);
    const QByteArray reason = QString(qt_error_string(EFBIG)).toUtf8();
    QVERIFY2(limited.out.contains("ERROR - The check log " + QFile::encodeName(logPath) + " could not be written: "
                                  + reason + "; an earlier log of that name was left unchanged."),
             limited.out.right(2000).constData());
    // The console shows the findings whole, also those spooled past the
    // limit, and then the verdict.
    QVERIFY(limited.out.startsWith(fullLog));
    QVERIFY(limited.out.contains("ABORT - Check of model consistency finished: failed"));
    // Nothing of the new log is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

QTEST_GUILESS_MAIN(TestCheckLogMemory)
#include "tst_checklogmemory.moc"
