#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "helper.h"

#include <QCoreApplication>
#include <QTimer>

// Standard output carries only what the output handler prints.
static void noMessageOutput(QtMsgType, const QMessageLogContext &, const QString &)
{
}

int main(int argc, char *argv[])
{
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
