#ifndef DEBUGCRASHHANDLER_H
#define DEBUGCRASHHANDLER_H

#include "gernix_global.h"

#include <QObject>
#include <QString>

class QFile;
class QTextStream;
class QMessageLogContext;

// Routes the program's Qt messages (nowhere, Qt's default output, standard
// error, a debug log file), keeps the optional function trace, and installs
// the crash handling that writes a crash log with the stack frames.
class GERNIX_EXPORT DebugCrashHandler : public QObject
{
    Q_OBJECT

public:
    // Bit values; the stored type may hold several bits (8 is stored as 12).
    enum DebugHandlingType {
        DebugQtDefault = 1,
        DebugSilent = 2,
        DebugPrint = 4,
        DebugLog = 8,
        DebugInstrumentFunctions = 16
    };

    explicit DebugCrashHandler(QObject *parent = nullptr);
    ~DebugCrashHandler() override;

    void setDebugHandlingType(DebugHandlingType type);
    void updateLogType(DebugHandlingType type);

    void handleDebugOut(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void logDebugOutput(QtMsgType type, const QString &message);
    void printDebugOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);

    void initDebugLogfile();
    void closeDebugLogfile();
    void removeDebugLogfile();

    void initFunctionTrace();
    void deInitFunctiontrace();
    void setInstrumentFunctions(bool on);

    void finish();

private:
    QFile *debugLogFile = nullptr;
    QTextStream *debugLogStream = nullptr;
    int handlingType = DebugSilent;
};

#endif // DEBUGCRASHHANDLER_H
