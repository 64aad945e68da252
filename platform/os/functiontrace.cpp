#include "zvxos.h"

#include <QFile>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <sched.h>

// Function trace for modules built with -finstrument-functions. The hooks
// and everything they call are themselves excluded from instrumentation,
// otherwise every record would call the hook again.

#define ZVX_NO_TRACE __attribute__((no_instrument_function))

namespace {

std::atomic<FILE *> traceFile{nullptr};
std::atomic<bool> traceOn{false};
// Armed while a trace file is open; taken by the hook that writes a record,
// so a call arriving meanwhile (another thread, or a nested call) writes nothing.
std::atomic<bool> traceGuard{false};

ZVX_NO_TRACE void writeRecord(void *function)
{
    if (!traceOn.load(std::memory_order_relaxed))
        return;
    FILE *file = traceFile.load();
    if (!file || !traceGuard.exchange(false))
        return;
    std::fprintf(file, "0x%0*" PRIxPTR "\n", int(2 * sizeof(void *)),
                 reinterpret_cast<uintptr_t>(function));
    traceGuard.store(true);
}

} // namespace

namespace zvxos {

ZVX_NO_TRACE bool traceOpen(const QString &path)
{
    traceClose();
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    traceFile.store(file);
    traceGuard.store(true);
    return file != nullptr;
}

ZVX_NO_TRACE void traceClose()
{
    // Wait until no record is being written, then keep the guard disarmed.
    if (traceFile.load()) {
        while (!traceGuard.exchange(false))
            sched_yield();
    }
    FILE *file = traceFile.exchange(nullptr);
    if (file) {
        std::fflush(file);
        std::fclose(file);
    }
}

ZVX_NO_TRACE void traceSetOn(bool on)
{
    traceOn.store(on);
}

ZVX_NO_TRACE bool traceIsOpen()
{
    return traceFile.load() != nullptr;
}

} // namespace zvxos

extern "C" {

__attribute__((visibility("default"))) ZVX_NO_TRACE void __cyg_profile_func_enter(void *function, void *callSite)
{
    (void)callSite;
    writeRecord(function);
}

__attribute__((visibility("default"))) ZVX_NO_TRACE void __cyg_profile_func_exit(void *function, void *callSite)
{
    (void)callSite;
    writeRecord(function);
}

}
