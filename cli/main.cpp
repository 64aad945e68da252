#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "filenamecodec.h"
#include "helper.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>

// Standard output carries only what the output handler prints.
static void noMessageOutput(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// A run builds and drops large texts and record caches one after another,
// on the main thread and on each generator's thread. One heap that keeps
// what was freed serves the next of them again, where per-thread heaps and
// large blocks mapped and unmapped one by one would each take fresh pages
// from the system. The program ends after one run, so nothing is lost by
// keeping the memory until then.
//
// The heap is also made ready for huge pages: large blocks taken and given
// back leave the heap that much larger without touching its pages (address
// space only), and that part is advised for huge pages, so the kernel backs
// it with 2 MB pages as the run uses it: one page fault per 2 MB instead of
// one per 4 KB. Where the system has no huge pages the advice does nothing.
static void tuneAllocator()
{
    const std::size_t hugePage = 2 * 1024 * 1024;
    // Below the mapping threshold, so each block comes from the heap; three
    // cover the run of an 8,000-object project.
    const std::size_t blockSize = 30 * 1024 * 1024;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    void *blocks[3] = {};
    for (void *&block : blocks) {
        block = std::malloc(blockSize);
        if (!block)
            break;
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (start + hugePage - 1) & ~std::uintptr_t(hugePage - 1);
        const std::uintptr_t end = (start + blockSize) & ~std::uintptr_t(hugePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    for (void *block : blocks)
        std::free(block);
}

int main(int argc, char *argv[])
{
    tuneAllocator();
    // Paths from the command line and the file system are taken as their
    // bytes, also where they are not UTF-8.
    FileNameCodec::install();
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
