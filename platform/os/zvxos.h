#ifndef ZVXOS_H
#define ZVXOS_H

#include <QByteArray>
#include <QString>

// Operating-system services of the desktop program on Linux: console
// attachment, crash and termination signal handling, and the function trace
// written by compiler-generated instrumentation hooks.
namespace zvxos {

// A program started from a terminal already writes to it on Linux, so there
// is nothing to attach; always false ("no parent console was attached").
bool attachParentConsole();

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT (crash:
// crash log, text on standard error, then the signal's default action) and
// SIGINT, SIGTERM (text on standard error, then the default action). Every
// text and path is prepared here, so the handler itself only calls
// async-signal-safe functions. Calling it again replaces the prepared data.
//   folder:       folder of the crash log, created level by level on a crash
//   crashLogPath: full path of the crash log
//   version:      application version, the last line of the crash log
void installCrashHandlers(const QString &folder, const QString &crashLogPath,
                          const QString &version);

// The crash handler writes a crash log only while the program is running;
// after shutdown has begun it only reports the crash on standard error.
void setRunning(bool running);

// Function trace. traceOpen closes a trace file still open and opens the
// given one for writing (replacing its contents); false when it cannot be
// opened. traceClose flushes and closes it. Records are written by the
// instrumentation hooks only while tracing is switched on.
bool traceOpen(const QString &path);
void traceClose();
void traceSetOn(bool on);
bool traceIsOpen();

} // namespace zvxos

#endif // ZVXOS_H
