#ifndef TAVRINBASEAPPLICATION_H
#define TAVRINBASEAPPLICATION_H

#include "gernix_global.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

class DebugCrashHandler;

// Application object of the desktop program: names the application, sets up
// the diagnostics from the command line and turns an exception escaping an
// event handler into an orderly end of the event loop (exit code 1 for
// std::bad_alloc, 2 for another std::exception, 3 for anything else).
class GERNIX_EXPORT TavrinBaseApplication : public QApplication
{
public:
    TavrinBaseApplication(int &argc, char **argv, const QString &applicationName,
                          const QString &version);
    ~TavrinBaseApplication() override;

    void initSettings();
    void setProcessingTime(bool on);
    void releaseEmergencyMemory();
    void setStopFunction(const std::function<void()> &function);
    void onInstrumentFunctionChanged(bool on);
    static void showMessageBox();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void handleException(int exitCode);

    DebugCrashHandler *handler;
    QElapsedTimer eventTimer;
    bool processingTime;
    std::function<void()> stopFunction;
};

#endif // TAVRINBASEAPPLICATION_H
