#include "qmain.h"

#include "desktopsession.h"
#include "filenamecodec.h"
#include "qvxmainwindow.h"
#include "tavrinbaseapplication.h"

int qMain(int argc, char **argv)
{
    // Paths from the command line and the file system are taken as their
    // bytes, also where they are not UTF-8.
    FileNameCodec::install();
    TavrinBaseApplication app(argc, argv, QStringLiteral(ZVX_EDITION), QStringLiteral(ZVX_VERSION));
    QCoreApplication::setApplicationName(QStringLiteral(ZVX_EDITION));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tavrin.example"));
    app.initSettings();
    QApplication::setStartDragTime(100);
    QApplication::setStartDragDistance(10);

    DesktopSession session(QCoreApplication::arguments());
    session.start();
    QObject::connect(session.window(), &QvxMainWindow::sigInstrumentFunctions, &app,
                     [&app](bool on) { app.onInstrumentFunctionChanged(on); },
                     Qt::DirectConnection);
    return QApplication::exec();
}
