// Child program of the project file tests, so that a test can kill a real
// process in the middle of its work:
//   hold            makes a new project (a working copy), prints "ready" and
//                   keeps it until its standard input is closed;
//   save PATH STEP  opens PATH, sets the general setting "marker" to "new"
//                   and saves back, killing itself with SIGKILL at save step
//                   STEP (0: never), then prints "saved" or "failed".
//   swap PATH KIND OUTSIDE STEP
//                   opens PATH and saves it back, replacing PATH at save
//                   step STEP (0: before the save) by KIND: "link" (to the
//                   file OUTSIDE/project.qvxp), "fifo" or "linkfifo" (a link
//                   to the FIFO OUTSIDE/fifo); prints "saved" or the error.
//   pause PATH MARKER STEP
//                   opens PATH, sets "marker" to MARKER and saves back,
//                   printing "step N" after each save step N and, at step
//                   STEP (0: never), waiting for a line on its standard
//                   input before it goes on; then prints "saved" or the
//                   error.

#include "objectdatabase.h"
#include "projectfilewriter.h"

#include <QCoreApplication>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace {

int killStep = 0;

void killAtStep(ProjectFileWriter::Step step, const QString &)
{
    if (int(step) == killStep)
        std::raise(SIGKILL);
}

QString swapKind;
QString swapOutside;
int swapStep = 0;

void swap(const QString &path)
{
    QFile::remove(path);
    if (swapKind == QLatin1String("link"))
        QFile::link(swapOutside + QStringLiteral("/project.qvxp"), path);
    else if (swapKind == QLatin1String("linkfifo"))
        QFile::link(swapOutside + QStringLiteral("/fifo"), path);
    else
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
}

void swapAtStep(ProjectFileWriter::Step step, const QString &path)
{
    if (int(step) == swapStep)
        swap(path);
}

int pauseStep = 0;

void pauseAtStep(ProjectFileWriter::Step step, const QString &)
{
    std::printf("step %d\n", int(step));
    std::fflush(stdout);
    if (int(step) != pauseStep)
        return;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    const QStringList args = app.arguments();

    if (args.size() == 2 && args.at(1) == QLatin1String("hold")) {
        ObjectDataBase db;
        if (!db.createNewDataBase())
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }

    if (args.size() == 4 && args.at(1) == QLatin1String("save")) {
        killStep = args.at(3).toInt();
        ProjectFileWriter::setStepHook(killAtStep);
        ObjectDataBase db;
        if (!db.openDataBase(args.at(2), true))
            return 1;
        db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("new"));
        const bool saved = db.saveDataBase(QString());
        std::printf(saved ? "saved\n" : "failed\n");
        return saved ? 0 : 1;
    }
    if (args.size() == 6 && args.at(1) == QLatin1String("swap")) {
        swapKind = args.at(3);
        swapOutside = args.at(4);
        swapStep = args.at(5).toInt();
        ObjectDataBase db;
        if (!db.openDataBase(args.at(2), true))
            return 2;
        db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("new"));
        if (swapStep == 0)
            swap(args.at(2));
        else
            ProjectFileWriter::setStepHook(swapAtStep);
        const bool saved = db.saveDataBase(QString());
        std::printf("%s\n", saved ? "saved" : db.getLastErrorString().toUtf8().constData());
        return saved ? 0 : 1;
    }
    if (args.size() == 5 && args.at(1) == QLatin1String("pause")) {
        pauseStep = args.at(4).toInt();
        ObjectDataBase db;
        if (!db.openDataBase(args.at(2), true))
            return 2;
        db.setGeneralSettingsValue(QStringLiteral("marker"), args.at(3));
        ProjectFileWriter::setStepHook(pauseAtStep);
        const bool saved = db.saveDataBase(QString());
        std::printf("%s\n", saved ? "saved" : db.getLastErrorString().toUtf8().constData());
        return saved ? 0 : 1;
    }
    return 2;
}
