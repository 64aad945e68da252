#ifndef CHILDRUN_H
#define CHILDRUN_H

// One run of a program as a child process of the benchmark, its output
// thrown away so that it does not drown the figures: wall time, the child's
// own CPU time and peak resident memory (from wait4) and its exit code.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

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
};

// Runs program with arguments in folder; false when it could not run or was
// killed.
inline bool runChild(const QString &program, const QStringList &arguments, const QString &folder, ChildRun &run)
{
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        args << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);

    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (chdir(dir.constData()) != 0)
            _exit(127);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFEXITED(status);
}

#endif // CHILDRUN_H
