// Child program of tst_diagnostics. The first argument chooses what it does
// after the application object has been built from all arguments:
//   log          write one debug message and end normally
//   segv         crash with an invalid memory access
//   segv-at-end  end the application object, then crash
//   trace        switch the function trace on and off twice
//   wait         print "ready" and run the event loop until a signal ends it
#include "tavrinbaseapplication.h"

#include <QDebug>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The invalid store is the crash under test: a sanitized build leaves it to
// the program's crash handler instead of reporting it itself.
__attribute__((noinline, no_sanitize("address", "undefined"))) void poke(volatile int *address)
{
    *address = 42;
}

__attribute__((noinline)) void crash()
{
    // The address is only known at run time, so the compiler keeps the store.
    poke(reinterpret_cast<volatile int *>(quintptr(qgetenv("GERNIX_NO_SUCH_VARIABLE").size())));
}

__attribute__((noinline)) int traced(int value)
{
    return value * 3 + 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    auto app = std::make_unique<TavrinBaseApplication>(argc, argv, QStringLiteral("Test Child"),
                                                       QStringLiteral("9.8.7"));
    if (mode == "log") {
        qDebug() << "child message";
        return 0;
    }
    if (mode == "segv") {
        crash();
        return 0;
    }
    if (mode == "segv-at-end") {
        app.reset();
        crash();
        return 0;
    }
    if (mode == "trace") {
        int sum = 0;
        for (int run = 0; run < 2; ++run) {
            app->onInstrumentFunctionChanged(true);
            sum += traced(run);
            app->onInstrumentFunctionChanged(false);
        }
        return sum > 0 ? 0 : 1;
    }
    if (mode == "wait") {
        QTimer::singleShot(0, [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        return app->exec();
    }
    return 2;
}
