#ifndef BENCHFLOOR_H
#define BENCHFLOOR_H

// The floors the benchmarks compare with, measured in the same run on the
// same file: the sqlite3 shell writing the whole project as SQL text
// (`sqlite3 file .dump > /dev/null`) and copying it (`VACUUM INTO`). Each
// floor is the best of three runs.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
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

// One goal as the benchmarks print it, on a line of its own that begins
// with "GOAL " (bench_run gathers these lines from the benchmarks it starts
// and prints them together at its end): the measure, the median with its
// spread, the goal, met or not met, and the load beside it.
inline QString goalLine(const QString &measure, const QString &figure, double median, double goal,
                        const QString &goalText, const QString &load)
{
    return QStringLiteral("GOAL %1: %2, goal %3: %4 (load %5)")
        .arg(measure, figure, goalText, median >= 0 && median <= goal ? QStringLiteral("met") : QStringLiteral("not met"),
             load);
}

// The floor of the 50 MB import: python-canopen's import_od where the copy
// kept in shared/peers/python-canopen beside the checkout (in the checkout's
// parent folder or one above it) imports with /usr/bin/python3, else
// Python's configparser reading the file (the first step of python-canopen's
// parse, so less than all of it).
struct PythonFloor
{
    QString python;     // the interpreter
    QString pythonPath; // PYTHONPATH for it, empty for none
    bool canopen = false;
    QString name;       // which floor, as the figures name it
    QString script;     // reads the file given as its first argument
};

inline PythonFloor pythonFloor(const QString &checkout)
{
    PythonFloor floor;
    floor.python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(floor.python).isExecutable())
        floor.python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QDir folder(checkout);
    while (folder.cdUp()) {
        const QString peer = folder.filePath(QStringLiteral("shared/peers/python-canopen"));
        if (QFileInfo(peer + QStringLiteral("/canopen")).isDir()) {
            QProcess probe;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PYTHONPATH"), peer);
            probe.setProcessEnvironment(environment);
            probe.start(floor.python, {QStringLiteral("-c"), QStringLiteral("import canopen")});
            if (probe.waitForFinished(-1) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
                floor.pythonPath = peer;
                floor.canopen = true;
            }
            break;
        }
    }
    if (floor.canopen) {
        floor.name = QStringLiteral("python-canopen's import_od (%1)").arg(floor.pythonPath);
        floor.script = QStringLiteral("import sys, canopen\ncanopen.import_od(sys.argv[1])\n");
    } else {
        floor.name = QStringLiteral("configparser's read (python-canopen not found or not importable beside %1)")
                         .arg(checkout);
        floor.script = QStringLiteral("import sys, configparser\n"
                                      "p = configparser.RawConfigParser(inline_comment_prefixes=(';',))\n"
                                      "p.optionxform = str\n"
                                      "p.read(sys.argv[1], encoding='latin-1')\n");
    }
    return floor;
}

// Sets an environment variable for the children started while it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value)
        : mName(name)
        , mHad(qEnvironmentVariableIsSet(name))
        , mBefore(qgetenv(name))
    {
        if (!value.isEmpty())
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        if (mHad)
            qputenv(mName, mBefore);
        else
            qunsetenv(mName);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *mName;
    bool mHad;
    QByteArray mBefore;
};

} // namespace BenchFloor

#endif // BENCHFLOOR_H
