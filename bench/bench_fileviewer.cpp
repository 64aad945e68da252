// Opens the file viewer on generated-looking C files of growing size (the
// last past the most the viewer reads) and on one long line, and prints the
// time of each open (load, first highlighting pass) and the peak memory of
// the process after it. Runs offscreen unless a platform is chosen.
//
//   bench_fileviewer

#include "fileviewerdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

long peakKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "file                      bytes       ms  peak MiB\n";
    const QByteArray line = "    { 0x2000, 0x01, CO_UNSIGNED32, 4, CO_ATTR_READ | CO_ATTR_WRITE, &value }, /* x */\n";
    struct Case
    {
        const char *name;
        qint64 bytes;
        bool oneLine;
    } cases[] = {{"lines.c", qint64(1) << 20, false},
                 {"lines.c", qint64(4) << 20, false},
                 {"lines.c", FileViewerDialog::kMaxShownBytes, false},
                 {"lines.c", qint64(64) << 20, false},
                 {"oneline.c", qint64(200) << 20, true}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray piece = c.oneLine ? QByteArray(1 << 20, 'x') : line.repeated((1 << 20) / line.size());
        while (file.size() < c.bytes)
            file.write(piece.constData(), qMin<qint64>(piece.size(), c.bytes - file.size()));
        file.close();
        QElapsedTimer timer;
        timer.start();
        auto *viewer = new FileViewerDialog(path);
        const qint64 ms = timer.elapsed();
        delete viewer;
        out << QString::fromLatin1(c.name).leftJustified(20) << QString::number(c.bytes).rightJustified(12)
            << QString::number(ms).rightJustified(9) << QString::number(peakKiB() / 1024).rightJustified(10)
            << "\n";
        out.flush();
    }
    return 0;
}
