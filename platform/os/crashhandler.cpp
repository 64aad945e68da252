#include "zvxos.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// Everything the signal handler touches is prepared outside of it: paths and
// texts as plain C strings in memory that is never freed, and the frame
// buffer as a static array. Inside the handler only write(), open(), close(),
// mkdir(), sigaction(), raise(), pthread_sigmask() and backtrace() run;
// backtrace() is called once at installation so that its lazy loading of the
// unwinder happens outside the handler.

namespace {

constexpr int maxFrames = 256;
constexpr int maxFolderLevels = 64;

struct CrashData
{
    char *crashLogPath = nullptr;
    char *version = nullptr;
    char *savedText = nullptr;  // box text with the crash log's name
    char *folderLevels[maxFolderLevels] = {};
    int folderLevelCount = 0;
};

std::atomic<CrashData *> crashData{nullptr};
std::atomic<bool> running{true};
std::atomic<bool> crashInProgress{false};
void *frames[maxFrames];

const char notSavedText[] = "The application crashed.\nA crashlog could not be saved.\n";
const char crashedAtEndText[] =
    "crashed at end_______________________________________________________________\n";

char *copyOf(const QByteArray &text)
{
    char *copy = new char[size_t(text.size()) + 1];
    std::memcpy(copy, text.constData(), size_t(text.size()));
    copy[text.size()] = '\0';
    return copy;
}

void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Lower-case hexadecimal; with minDigits 0 without leading zeros.
void writeHex(int fd, quintptr value, int minDigits)
{
    char buffer[2 + 2 * sizeof(quintptr) + 1];
    char digits[2 * sizeof(quintptr)];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0 && count < int(sizeof(digits)));
    while (count < minDigits && count < int(sizeof(digits)))
        digits[count++] = '0';
    int pos = 0;
    buffer[pos++] = '0';
    buffer[pos++] = 'x';
    while (count > 0)
        buffer[pos++] = digits[--count];
    buffer[pos++] = '\n';
    writeAll(fd, buffer, size_t(pos));
}

void writeDecimal(int fd, unsigned value)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char buffer[13];
    int pos = 0;
    while (count > 0)
        buffer[pos++] = digits[--count];
    buffer[pos++] = '\n';
    writeAll(fd, buffer, size_t(pos));
}

const char *signalText(int sig)
{
    switch (sig) {
    case SIGINT:
        return "Caught SIGINT: interactive attention signal, probably a ctrl+c\n";
    case SIGILL:
        return "Caught SIGILL: illegal instruction\n";
    case SIGFPE:
        return "Caught SIGFPE: arithmetic exception, such as divide by zero\n";
    case SIGSEGV:
        return "Caught SIGSEGV: segfault\n";
    case SIGABRT:
        return "Caught SIGABRT: usually caused by an abort() or assert()\n";
    default:
        return "Caught SIGTERM: a termination request was sent to the program\n";
    }
}

// Ends the process through the signal's default action, so that the exit
// status tells which signal ended it.
void endWithDefaultAction(int sig)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + sig);
}

void writeCrashLog(int sig, const CrashData *data)
{
    for (int i = 0; i < data->folderLevelCount; ++i)
        ::mkdir(data->folderLevels[i], 0777);
    const int fd = ::open(data->crashLogPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        writeText(STDERR_FILENO, notSavedText);
        return;
    }
    const int count = backtrace(frames, maxFrames);
    for (int i = 0; i < count; ++i) {
        const quintptr pc = reinterpret_cast<quintptr>(frames[i]);
        writeHex(fd, pc, 0);
        writeHex(fd, pc, 16);
    }
    writeDecimal(fd, unsigned(sig));
    writeText(fd, data->version);
    ::close(fd);
    writeText(STDERR_FILENO, data->savedText);
}

extern "C" void zvxSignalHandler(int sig)
{
    const int savedErrno = errno;
    writeText(STDERR_FILENO, signalText(sig));
    if (sig == SIGINT || sig == SIGTERM)
        endWithDefaultAction(sig);

    // Only the first crashing thread reports; any other waits for the end.
    if (!crashInProgress.exchange(true)) {
        const CrashData *data = crashData.load();
        if (!running.load())
            writeText(STDERR_FILENO, crashedAtEndText);
        else if (data)
            writeCrashLog(sig, data);
        else
            writeText(STDERR_FILENO, notSavedText);
    } else {
        for (;;)
            pause();
    }
    errno = savedErrno;
    endWithDefaultAction(sig);
}

void installAlternateStack()
{
    // Large enough for the handler even on systems with a big MINSIGSTKSZ;
    // allocated once for the thread that installs the handlers (the GUI thread).
    static const size_t size = 256 * 1024;
    static char *stackMemory = new char[size];
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = stackMemory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

} // namespace

namespace zvxos {

void installCrashHandlers(const QString &folder, const QString &crashLogPath,
                          const QString &version)
{
    auto *data = new CrashData;
    data->crashLogPath = copyOf(QFile::encodeName(crashLogPath));
    data->version = copyOf(version.toLatin1());
    data->savedText = copyOf(QByteArray("The application crashed.\nA crashlog is saved under ")
                             + QFile::encodeName(crashLogPath) + ".\n");
    const QByteArray folderName = QFile::encodeName(folder);
    for (int i = 1; i <= folderName.size() && data->folderLevelCount < maxFolderLevels; ++i) {
        if (i == folderName.size() || folderName.at(i) == '/')
            data->folderLevels[data->folderLevelCount++] = copyOf(folderName.left(i));
    }
    // An earlier record stays allocated: a handler on another thread may still read it.
    crashData.store(data);

    backtrace(frames, 1);
    installAlternateStack();

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = zvxSignalHandler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGABRT, SIGFPE, SIGILL, SIGINT, SIGSEGV, SIGTERM, SIGBUS})
        sigaction(sig, &action, nullptr);
}

void setRunning(bool isRunning)
{
    running.store(isRunning);
}

} // namespace zvxos
