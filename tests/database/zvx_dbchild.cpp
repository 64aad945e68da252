// Child program of the project file tests, so that a test can kill a real
// process in the middle of its work:
//   hold            makes a new project (a working copy), prints "ready" and
//                   keeps it until its standard input is closed;
//   save PATH STEP  opens PATH, sets the general setting "marker" to "new"
//                   and saves back, killing itself with SIGKILL at save step
//                   STEP (0: never), then prints "saved" or "failed".

#include "objectdatabase.h"
#include "projectfilewriter.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int killStep = 0;

void killAtStep(ProjectFileWriter::Step step, const QString &)
{
    if (int(step) == killStep)
        std::raise(SIGKILL);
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
    return 2;
}
