// Opens the file viewer on generated-looking C files of growing size (the
// last past the most the viewer reads), on one long line and on empty
// lines past the most lines it shows, and prints for each the time the
// constructor takes, the time until the whole text is shown (laid out and
// coloured), the longest time the event loop did not answer meanwhile and
// the peak memory of the process after it. Then another program (dd)
// writes an open viewer's file anew in 64 KiB parts, and it prints how many
// reloads that gave, the longest time the event loop did not answer and
// the time until the whole file was shown. Runs offscreen unless a
// platform is chosen.
//
//   bench_fileviewer

#include "fileviewerdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>

#include <functional>

#include <sys/resource.h>

namespace {

long peakKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the event loop until done() holds (or ten minutes have passed) and
// gives the longest time between two turns of a 10 ms timer.
qint64 runUntil(const std::function<bool()> &done)
{
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QEventLoop loop;
    QElapsedTimer timer;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        longestGap = qMax(longestGap, sinceTick.restart());
        if (done() || timer.elapsed() > 600000)
            loop.quit();
    });
    timer.start();
    sinceTick.start();
    tick.start(10);
    loop.exec();
    return longestGap;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "file                      bytes  open ms  shown ms  no answer ms  peak MiB\n";
    const QByteArray line = "    { 0x2000, 0x01, CO_UNSIGNED32, 4, CO_ATTR_READ | CO_ATTR_WRITE, &value }, /* x */\n";
    struct Case
    {
        const char *name;
        qint64 bytes;
        const char *piece; // "lines", or the one character the file is made of
    } cases[] = {{"lines.c", qint64(1) << 20, "lines"},
                 {"lines.c", qint64(4) << 20, "lines"},
                 {"lines.c", FileViewerDialog::kMaxShownBytes, "lines"},
                 {"lines.c", qint64(64) << 20, "lines"},
                 {"oneline.c", qint64(200) << 20, "x"},
                 {"empty.c", FileViewerDialog::kMaxShownBytes, "\n"}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray piece = qstrcmp(c.piece, "lines") == 0 ? line.repeated((1 << 20) / line.size())
                                                                : QByteArray(1 << 20, c.piece[0]);
        while (file.size() < c.bytes)
            file.write(piece.constData(), qMin<qint64>(piece.size(), c.bytes - file.size()));
        file.close();
        QElapsedTimer timer;
        timer.start();
        auto *viewer = new FileViewerDialog(path);
        const qint64 openMs = timer.elapsed();
        const qint64 gap = runUntil([viewer]() { return !viewer->isLoading(); });
        const qint64 shownMs = timer.elapsed();
        delete viewer;
        out << QString::fromLatin1(c.name).leftJustified(20) << QString::number(c.bytes).rightJustified(12)
            << QString::number(openMs).rightJustified(9) << QString::number(shownMs).rightJustified(10)
            << QString::number(gap).rightJustified(14) << QString::number(peakKiB() / 1024).rightJustified(10)
            << "\n";
        out.flush();
    }

    // The writer: the largest file the viewer reads, written in 64 KiB parts.
    const QString source = dir.filePath(QStringLiteral("source.c"));
    const QString path = dir.filePath(QStringLiteral("gen_objdict.c"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const QByteArray content = line.repeated(int(FileViewerDialog::kMaxShownBytes / line.size()));
    file.write(content);
    file.close();
    QFile old(path);
    if (!old.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    old.write("old\n");
    old.close();
    auto *viewer = new FileViewerDialog(path);
    viewer->show();
    runUntil([viewer]() { return !viewer->isLoading(); });
    int reloads = 0;
    QObject::connect(viewer, &FileViewerDialog::fileShown, [&reloads]() { ++reloads; });
    QProcess writer;
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 status=none"),
                                        QStringLiteral("sh"), source, path});
    QElapsedTimer timer;
    timer.start();
    auto *text = viewer->findChild<QTextEdit *>(QStringLiteral("txtViewer"));
    const QString expected = QString::fromLatin1(content);
    int lastChecked = -1;
    const qint64 gap = runUntil([&]() {
        // The text is compared once per reload that has ended.
        if (writer.state() != QProcess::NotRunning || reloads == 0 || reloads == lastChecked || viewer->isLoading())
            return false;
        lastChecked = reloads;
        return text->toPlainText() == expected;
    });
    out << "\nanother program writes " << content.size() << " bytes in 64 KiB parts:\n"
        << "reloads " << reloads << ", longest time without answer " << gap << " ms, whole file shown after "
        << timer.elapsed() << " ms, peak MiB " << peakKiB() / 1024 << "\n";
    delete viewer;
    return 0;
}
