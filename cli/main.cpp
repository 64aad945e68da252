#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "helper.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>

// Standard output carries only what the output handler prints.
static void noMessageOutput(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// A run builds and drops large texts and record caches one after another,
// on the main thread and on each generator's thread. One heap that keeps
// what was freed serves the next of them again, where per-thread heaps and
// large blocks mapped and unmapped one by one would each take fresh pages
// from the system. The program ends after one run, so nothing is lost by
// keeping the memory until then.
static void tuneAllocator()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

int main(int argc, char *argv[])
{
    tuneAllocator();
    qInstallMessageHandler(noMessageOutput);
    auto *app = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    Helper helper(3);
    COHelper coHelper;
    Q_UNUSED(coHelper)
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));

    auto *output = new CLIOutputHandler();
    auto *mainApp = new CLIMainApp(QCoreApplication::arguments(), output);
    QObject::connect(mainApp, &CLIMainApp::finished, app, &QCoreApplication::quit);
    QTimer::singleShot(10, mainApp, SLOT(start()));
    app->exec();

    const int status = mainApp->getReturnCode();
    delete mainApp;
    delete output;
    delete app;
    return status;
}
