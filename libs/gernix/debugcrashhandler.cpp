/*
 * Routes Qt's messages to a log file, to stderr or nowhere, and passes crash and trace settings on
 * to zvxos. Qt accepts only a plain function as handler, so logPrintMessageHandler() reaches the
 * object through currentHandler, and handleDebugOut() then distributes the message by the bits in
 * handlingType. One mutex serialises the output of all threads. File names share a start stamp
 * taken in the constructor. finish() ends the run: it closes the files and deletes the log unless
 * logging is still selected.
 */
#include "debugcrashhandler.h"

#include "zvxos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<DebugCrashHandler *> currentHandler{nullptr};
QString startStamp;
// Opened by setDebugHandlingType(DebugInstrumentFunctions) and not closed again afterwards.
bool tracingAllowed = false;
bool tracingOn = false;
// Counts up within the process, giving functionsLog_0.efl, functionsLog_1.efl and so on; the next
// process starts at 0 again.
int traceCounter = 0;

QMutex &outputMutex()
{
    // Created on first use, so a message raised during static initialisation finds it ready.
    static QMutex mutex;
    return mutex;
}

// Set while this thread writes a message, so that a message raised by the
// writing itself is dropped instead of deadlocking or recursing.
thread_local bool writingMessage = false;

// The per-application folder below the user's documents folder.
QString diagnosticsFolder()
{
    QString appName = QCoreApplication::applicationName();
    appName.remove(QLatin1Char(' '));
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/tavrin/") + appName + QLatin1Char('/');
}

QString createDiagnosticsFolder()
{
    // The folder is made when a log or trace is about to be opened; the constructor merely
    // composes the path.
    const QString folder = diagnosticsFolder();
    QDir().mkpath(folder);
    return folder;
}

// Discards the text, but Qt still aborts the program after a fatal message.
void silentMessageHandler(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void logPrintMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (DebugCrashHandler *handler = currentHandler.load())
        handler->handleDebugOut(type, context, message);
}

} // namespace

// The application name and version must be set before, because the folder and the crash settings
// are taken from them here. The handler constructed last becomes the current one, and output
// starts out silent.
DebugCrashHandler::DebugCrashHandler(QObject *parent)
    : QObject(parent)
{
    startStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_hhmmss"));
    const QString folder = diagnosticsFolder();
    zvxos::installCrashHandlers(folder, folder + QStringLiteral("%1_CrashLog.ebg").arg(startStamp),
                                QCoreApplication::applicationVersion());
    zvxos::setRunning(true);
    currentHandler.store(this);
    handlingType = DebugSilent;
    qInstallMessageHandler(silentMessageHandler);
}

DebugCrashHandler::~DebugCrashHandler()
{
    // The message handler must not reach a destroyed object.
    DebugCrashHandler *self = this;
    // Only the current handler unregisters itself; destroying an older one leaves its successor in
    // charge. A failed exchange overwrites its first argument, hence the local copy of this.
    if (currentHandler.compare_exchange_strong(self, nullptr))
        qInstallMessageHandler(silentMessageHandler);
    // The stream goes first, because its destructor may still flush into the file.
    delete debugLogStream;
    delete debugLogFile;
}

void DebugCrashHandler::setDebugHandlingType(DebugHandlingType type)
{
    handlingType = type;
    switch (type) {
    case DebugQtDefault:
        qInstallMessageHandler(nullptr);
        break;
    case DebugSilent:
        qInstallMessageHandler(silentMessageHandler);
        break;
    case DebugPrint:
        qInstallMessageHandler(logPrintMessageHandler);
        break;
    case DebugLog:
        // The file is opened before the handler is installed, so that the first message already
        // finds it. Logging also turns on printing.
        initDebugLogfile();
        handlingType = DebugLog | DebugPrint;
        qInstallMessageHandler(logPrintMessageHandler);
        break;
    case DebugInstrumentFunctions:
        // Merely permits tracing; setInstrumentFunctions() starts it. The installed message
        // handler stays.
        tracingAllowed = true;
        break;
    }
}

void DebugCrashHandler::updateLogType(DebugHandlingType type)
{
    // Adds a bit without installing a handler or opening a file, so DebugLog added here writes
    // nothing until a log file is open.
    handlingType |= type;
}

void DebugCrashHandler::handleDebugOut(QtMsgType type, const QMessageLogContext &context,
                                       const QString &message)
{
    // Checked before locking, since the mutex is not recursive and a second lock on this thread
    // would never return. The flag is per thread, so messages of other threads wait instead of
    // being lost.
    if (writingMessage)
        return;
    writingMessage = true;
    {
        QMutexLocker locker(&outputMutex());
        if (handlingType & DebugLog)
            logDebugOutput(type, message);
        if (handlingType & DebugPrint)
            printDebugOutput(type, context, message);
    }
    writingMessage = false;
}

void DebugCrashHandler::logDebugOutput(QtMsgType, const QString &message)
{
    // After closeDebugLogfile() messages are left out of the log without an error.
    if (!debugLogFile || !debugLogFile->isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd\thh:mm:ss:zzz"));
    // A stream of its own per line: destroying it flushes the line to the file.
    QTextStream line(debugLogFile);
    line.setCodec("UTF-8");
    line << stamp << "\t\t" << message << "\n";
}

void DebugCrashHandler::printDebugOutput(QtMsgType, const QMessageLogContext &context,
                                         const QString &message)
{
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    std::fprintf(stderr, "Time: %s: ", time.constData());
    // File and function are null when Qt was built into the caller without message context, and a
    // null pointer must not reach %s.
    std::fprintf(stderr, "QtDebugMsg: %s (%s:%u, %s)\n", message.toLocal8Bit().constData(),
                 context.file ? context.file : "(null)", unsigned(context.line),
                 context.function ? context.function : "(null)");
    std::fflush(stderr);
}

void DebugCrashHandler::initDebugLogfile()
{
    const QString folder = createDiagnosticsFolder();
    if (!debugLogFile)
        debugLogFile = new QFile;
    // QFile does not allow a new name while it is open. Append mode keeps earlier lines when the
    // log is reopened under the same stamp.
    debugLogFile->close();
    debugLogFile->setFileName(folder + QStringLiteral("%1_DebugLog.dbo").arg(startStamp));
    debugLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    delete debugLogStream;
    debugLogStream = new QTextStream(debugLogFile);
}

void DebugCrashHandler::closeDebugLogfile()
{
    if (debugLogFile)
        debugLogFile->close();
}

// Closes the file and deletes it from disk; the QFile object remains for a later
// initDebugLogfile().
void DebugCrashHandler::removeDebugLogfile()
{
    if (debugLogFile)
        debugLogFile->remove();
    delete debugLogStream;
    debugLogStream = nullptr;
}

void DebugCrashHandler::initFunctionTrace()
{
    const QString folder = createDiagnosticsFolder();
    const QString name = QStringLiteral("functionsLog_%1.efl").arg(traceCounter);
    ++traceCounter;
    zvxos::traceOpen(folder + name);
}

void DebugCrashHandler::deInitFunctiontrace()
{
    zvxos::traceClose();
}

// Has no effect until tracing has been permitted. Each call with true opens a new numbered file,
// even if tracing is already on.
void DebugCrashHandler::setInstrumentFunctions(bool on)
{
    if (!tracingAllowed)
        return;
    if (on)
        initFunctionTrace();
    else
        deInitFunctiontrace();
    tracingOn = on;
    zvxos::traceSetOn(on);
}

void DebugCrashHandler::finish()
{
    zvxos::setRunning(false);
    closeDebugLogfile();
    // A log begun earlier is deleted as well if the handling type no longer contains DebugLog.
    if (!(handlingType & DebugLog))
        removeDebugLogfile();
    deInitFunctiontrace();
}
