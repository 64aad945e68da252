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

#include <algorithm>
#include <functional>
#include <vector>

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

// The samples of one figure, taken in runs interleaved with those of its
// floor: printed as their median with the spread from the lowest to the
// highest, so that one lucky or unlucky run on a shared machine does not
// make the figure.
struct Samples
{
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    bool isEmpty() const { return values.empty(); }
    double median() const
    {
        if (values.empty())
            return -1;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double lowest() const { return values.empty() ? -1 : *std::min_element(values.begin(), values.end()); }
    double highest() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
    // "median (lowest-highest)" with the given decimals.
    QString text(int decimals, const QString &unit = QString()) const
    {
        return QStringLiteral("%1%4 (%2-%3)")
            .arg(median(), 0, 'f', decimals)
            .arg(lowest(), 0, 'f', decimals)
            .arg(highest(), 0, 'f', decimals)
            .arg(unit);
    }
};

// The machine's load average of the last minute, as uptime shows it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine().split(' ').value(0));
}

// The verdict against a goal: "meets" or "misses".
inline QString verdict(double value, double goal)
{
    return value <= goal ? QStringLiteral("meets") : QStringLiteral("misses");
}

} // namespace BenchFloor

#endif // BENCHFLOOR_H
