#ifndef BENCHFLOOR_H
#define BENCHFLOOR_H

// The floors the benchmarks compare with, measured in the same run on the
// same file: the sqlite3 shell writing the whole project as SQL text
// (`sqlite3 file .dump > /dev/null`) and copying it (`VACUUM INTO`). Each
// floor is the best of three runs.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/resource.h>

namespace BenchFloor {

// Milliseconds of one run of the sqlite3 shell, -1 when it cannot run.
inline double shellMs(const QStringList &arguments)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

inline double best(const std::function<double()> &run)
{
    double result = -1;
    for (int i = 0; i < 3; ++i) {
        const double ms = run();
        if (ms < 0)
            return -1;
        result = result < 0 ? ms : qMin(result, ms);
    }
    return result;
}

inline double dumpMs(const QString &file)
{
    return best([&] { return shellMs({file, QStringLiteral(".dump")}); });
}

inline double vacuumMs(const QString &file)
{
    const QString target = file + QStringLiteral(".vacuum");
    return best([&] {
        QFile::remove(target);
        const double ms = shellMs({file, QStringLiteral("VACUUM INTO '%1'").arg(target)});
        QFile::remove(target);
        return ms;
    });
}

// The ratio as printed beside its floor.
inline QString ratio(double ms, double floorMs)
{
    return floorMs > 0 ? QStringLiteral("%1x").arg(ms / floorMs, 0, 'f', 1) : QStringLiteral("n/a");
}

// Peak resident memory of this process so far, in MB.
inline double peakRssMb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace BenchFloor

#endif // BENCHFLOOR_H
