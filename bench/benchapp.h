#ifndef BENCHAPP_H
#define BENCHAPP_H

// The set-up of the benchmarks that run the programs: a home of their own,
// so that the user settings the programs read and write are not the user's,
// and the desktop program's application object.

#include <QCoreApplication>
#include <QTemporaryDir>

namespace BenchApp {

// HOME and the XDG folders of settings, data and cache in a temporary
// folder for as long as the object lives; the programs the benchmark starts
// inherit them.
class Home
{
public:
    Home()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, mFolder.path().toLocal8Bit());
    }

private:
    QTemporaryDir mFolder;
};

// The desktop program's application object (App is QApplication: a
// template, so that the console benchmarks need not build against the
// widgets) with a home of its own, offscreen unless QT_QPA_PLATFORM names
// a platform, under the names the desktop program has.
template <class App> class Desktop
{
public:
    Desktop(int &argc, char **argv)
        : mApp(argc, argv)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
        QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    }

private:
    // Chosen before the application object connects to a platform.
    struct Offscreen
    {
        Offscreen()
        {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    };

    Home mHome;
    Offscreen mPlatform;
    App mApp;
};

} // namespace BenchApp

#endif // BENCHAPP_H
