#include "tavrinbaseapplication.h"

#include "debugcrashhandler.h"
#include "helper.h"
#include "zvxos.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <exception>
#include <new>

namespace {

// Memory handed back to the heap when an allocation has failed, so that the
// out-of-memory box and the orderly shutdown still find memory. It is never
// touched. Without it (allocation refused at load) there is simply nothing
// to release.
constexpr size_t emergencyReserveSize = 209715200;
std::atomic<char *> emergencyReserve{new (std::nothrow) char[emergencyReserveSize]};

} // namespace

TavrinBaseApplication::TavrinBaseApplication(int &argc, char **argv, const QString &applicationName,
                                             const QString &version)
    : QApplication(argc, argv)
    , handler(nullptr)
    , processingTime(false)
{
    zvxos::attachParentConsole();

    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(version);

    handler = new DebugCrashHandler(nullptr);

    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--debug-log")))
        handler->setDebugHandlingType(DebugCrashHandler::DebugLog);
    if (args.contains(QStringLiteral("--debug-standard")) || args.contains(QStringLiteral("--with-debug")))
        handler->setDebugHandlingType(DebugCrashHandler::DebugQtDefault);
    if (args.contains(QStringLiteral("--debug-detailed")))
        handler->setDebugHandlingType(DebugCrashHandler::DebugPrint);
    if (args.contains(QStringLiteral("--instrument-functions")))
        handler->setDebugHandlingType(DebugCrashHandler::DebugInstrumentFunctions);
}

TavrinBaseApplication::~TavrinBaseApplication()
{
    // The handler stays alive: messages and crashes during the rest of the
    // shutdown still reach it.
    handler->finish();
}

void TavrinBaseApplication::initSettings()
{
    Helper::initSettings(3);
}

void TavrinBaseApplication::setProcessingTime(bool on)
{
    processingTime = on;
}

void TavrinBaseApplication::releaseEmergencyMemory()
{
    delete[] emergencyReserve.exchange(nullptr);
    if (stopFunction)
        stopFunction();
}

void TavrinBaseApplication::setStopFunction(const std::function<void()> &function)
{
    stopFunction = function;
}

void TavrinBaseApplication::onInstrumentFunctionChanged(bool on)
{
    if (handler)
        handler->setInstrumentFunctions(on);
}

void TavrinBaseApplication::showMessageBox()
{
    QMessageBox box(QMessageBox::Critical, QApplication::translate("QApplication", "Out of memory"),
                    QStringLiteral("The application run out of memory.\nThis could occure when handling "
                                   "a large amount of data.\nPlease check the performance settings in the "
                                   "settings dialog.\n\nThe application will close now."),
                    QMessageBox::NoButton, nullptr);
    box.addButton(QApplication::translate("QApplication", "OK"), QMessageBox::RejectRole);
    box.exec();
}

bool TavrinBaseApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Type and name are taken before the delivery: the event may delete
        // its receiver (deferred delete) and itself.
        QByteArray receiverName;
        int eventType = 0;
        if (processingTime) {
            eventTimer.start();
            receiverName = receiver ? receiver->objectName().toLocal8Bit() : QByteArray();
            eventType = event ? int(event->type()) : 0;
        }
        const bool result = QApplication::notify(receiver, event);
        if (processingTime && eventTimer.isValid() && eventTimer.elapsed() > 10) {
            QMessageLogger().debug("processing event type %d for object %s took %dms", eventType,
                                   receiverName.constData(), int(eventTimer.elapsed()));
        }
        return result;
    } catch (const std::bad_alloc &e) {
        QMessageLogger().warning() << "bad_alloc exception:" << e.what();
        handleException(1);
    } catch (const std::exception &e) {
        QMessageLogger().warning() << "exception:" << e.what();
        handleException(2);
    } catch (...) {
        QMessageLogger().warning() << "exception";
        handleException(3);
    }
    return true;
}

void TavrinBaseApplication::handleException(int exitCode)
{
    releaseEmergencyMemory();
    if (QThread::currentThread() == thread()) {
        showMessageBox();
        QCoreApplication::exit(exitCode);
        return;
    }
    // A worker thread cannot show a box: the GUI thread shows it and ends
    // the event loop.
    QMetaObject::invokeMethod(
        this,
        [exitCode] {
            showMessageBox();
            QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
}
