#ifndef CHILDRUN_H
#define CHILDRUN_H

// One run of a program as a child process of the benchmark, its output
// thrown away so that it does not drown the figures: wall time, the child's
// own CPU time and peak resident memory (from wait4 in the process that
// starts it) and its exit code.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    double ms = -1;
    double cpuMs = 0;
    double peakMb = 0;
    int exitCode = -1;
    // Whether peakMb is the program's own (see runChild).
    bool ownPeak = false;
};

namespace ChildRunDetail {

inline std::vector<char *> argv(QList<QByteArray> &args)
{
    std::vector<char *> result;
    for (QByteArray &a : args)
        result.push_back(a.data());
    result.push_back(nullptr);
    return result;
}

// bench_childspawn beside the running benchmark, empty when it is not built.
inline QString spawner()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + QStringLiteral("/bench_childspawn");
    return QFileInfo(path).isExecutable() ? path : QString();
}

} // namespace ChildRunDetail

// Runs program with arguments in folder; false when it could not run or was
// killed. The program is started from bench_childspawn, a small process of
// its own (a child forked straight from the benchmark would count the
// benchmark's resident memory as its own peak); where that is not built,
// straight from the benchmark, and ownPeak says so.
inline bool runChild(const QString &program, const QStringList &arguments, const QString &folder, ChildRun &run)
{
    const QString spawner = ChildRunDetail::spawner();
    QList<QByteArray> args;
    if (!spawner.isEmpty())
        args << QFile::encodeName(spawner) << QFile::encodeName(folder);
    args << QFile::encodeName(program);
    for (const QString &argument : arguments)
        args << QFile::encodeName(argument);
    std::vector<char *> argv = ChildRunDetail::argv(args);
    const QByteArray dir = QFile::encodeName(folder);

    int figures[2] = {-1, -1};
    if (!spawner.isEmpty() && pipe(figures) != 0)
        return false;
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (spawner.isEmpty()) {
            if (chdir(dir.constData()) != 0)
                _exit(127);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(127);
        } else if (dup2(figures[1], 1) < 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray line;
    if (!spawner.isEmpty()) {
        close(figures[1]);
        char buffer[256];
        ssize_t got;
        while ((got = read(figures[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0)
                line.append(buffer, int(got));
        }
        close(figures[0]);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.ms = timer.nsecsElapsed() / 1e6;
    if (spawner.isEmpty()) {
        run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        run.peakMb = usage.ru_maxrss / 1024.0;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.ownPeak = false;
        return WIFEXITED(status);
    }
    // "<exit code> <CPU ms> <peak KiB> <wall ms>" of the program itself.
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || parts.size() != 4)
        return false;
    run.exitCode = parts.at(0).toInt();
    run.cpuMs = parts.at(1).toDouble();
    run.peakMb = parts.at(2).toDouble() / 1024.0;
    run.ms = parts.at(3).toDouble();
    run.ownPeak = true;
    return run.exitCode >= 0;
}

#endif // CHILDRUN_H
