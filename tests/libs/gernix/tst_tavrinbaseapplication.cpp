// Application object: exceptions escaping event handlers end the event loop
// with their exit code after the out-of-memory box, also from worker threads.
#include "gernix.h"
#include "tavrinbaseapplication.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

// Lets an object throw from its event handler inside a running TavrinBaseApplication and checks
// the exit code of exec(), the first warning, the message box and the calls of the stop function.
// One application object, created in initTestCase(), serves all tests, and init() clears the
// recorded values between them. A repeating timer plays the user and clicks the box away, so the
// run does not wait for a person.
enum class Throw { BadAlloc, RuntimeError, Int };

// Throws from its event handler when it receives a user event.
class Thrower : public QObject
{
public:
    explicit Thrower(Throw kind)
        : kind(kind)
    {
    }

protected:
    // Other events take the normal path. This matters for the worker test, where moveToThread()
    // itself sends the object an event that must not throw.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        switch (kind) {
        case Throw::BadAlloc:
            throw std::bad_alloc();
        case Throw::RuntimeError:
            throw std::runtime_error("disk on fire");
        case Throw::Int:
            throw 7;
        }
        return true;
    }

private:
    Throw kind;
};

// Kept outside the test class because a Qt message handler is a plain function and gets no pointer
// to an object.
QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other message types are dropped, so entry 0 is the first warning of the test.
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

Q_DECLARE_METATYPE(Throw)

class TestTavrinBaseApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void exceptionEndsEventLoop_data();
    void exceptionEndsEventLoop();
    void exceptionOnWorkerThreadIsShownByGuiThread();
    void markerVersion();

private:
    // Closes every out-of-memory box as soon as it shows and remembers it.
    void closeBoxes();

    TavrinBaseApplication *app = nullptr;
    QTimer boxCloser;
    QStringList boxes;
    int stopCalls = 0;
};

void TestTavrinBaseApplication::initTestCase()
{
    // The application object refers to argc and argv for as long as it lives, so they must outlast
    // this function.
    static int argc = 1;
    static char name[] = "tst_tavrinbaseapplication";
    static char *argv[] = {name, nullptr};
    app = new TavrinBaseApplication(argc, argv, QStringLiteral("Gernix Test"), QStringLiteral("1.2.3"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Gernix Test"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2.3"));
    // Installed after the application is built, so warnings from its construction are not
    // collected.
    qInstallMessageHandler(collectWarnings);
    app->setStopFunction([this] { ++stopCalls; });
    connect(&boxCloser, &QTimer::timeout, this, &TestTavrinBaseApplication::closeBoxes);
    // A timer needs the event dispatcher of its thread, so it can start only once the application
    // exists.
    boxCloser.start(10);
}

void TestTavrinBaseApplication::cleanupTestCase()
{
    boxCloser.stop();
    delete app;
}

void TestTavrinBaseApplication::init()
{
    warnings.clear();
    boxes.clear();
    stopCalls = 0;
}

void TestTavrinBaseApplication::closeBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // topLevelWidgets() also lists hidden widgets. Skipping them keeps a closed box from being
        // recorded again on a later tick.
        if (!box || !box->isVisible())
            continue;
        if (box->buttons().size() != 1) {
            // The box is still closed, so the loop can end, and the recorded text makes the later
            // comparison fail.
            boxes << QStringLiteral("unexpected buttons");
            box->close();
            continue;
        }
        boxes << box->windowTitle() + QLatin1Char('|') + box->buttons().first()->text() + QLatin1Char('|')
                     + box->text();
        box->buttons().first()->click();
    }
}

void TestTavrinBaseApplication::exceptionEndsEventLoop_data()
{
    QTest::addColumn<Throw>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");
    QTest::newRow("bad_alloc") << Throw::BadAlloc << 1 << "bad_alloc exception: std::bad_alloc";
    QTest::newRow("runtime_error") << Throw::RuntimeError << 2 << "exception: disk on fire";
    // A thrown int has no what() text, so the warning is the bare word and the code is 3.
    QTest::newRow("int") << Throw::Int << 3 << "exception";
}

void TestTavrinBaseApplication::exceptionEndsEventLoop()
{
    QFETCH(Throw, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);

    Thrower thrower(kind);
    // The event waits in the queue until exec() runs, so the exception is thrown inside the event
    // loop. The queue takes ownership of the event.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCOMPARE(app->exec(), exitCode);
    // The warning comes first; the offscreen platform may add its own afterwards.
    QCOMPARE(warnings.value(0), warning);
    QCOMPARE(boxes, QStringList{QStringLiteral(
                        "Out of memory|OK|The application run out of memory.\nThis could occure when handling a "
                        "large amount of data.\nPlease check the performance settings in the settings "
                        "dialog.\n\nThe application will close now.")});
    // Called on every release, even when the reserve is already gone.
    QCOMPARE(stopCalls, 1);
}

void TestTavrinBaseApplication::exceptionOnWorkerThreadIsShownByGuiThread()
{
    QThread worker;
    Thrower thrower(Throw::RuntimeError);
    // Moved before the event is posted, so event() runs and throws in the worker thread.
    thrower.moveToThread(&worker);
    worker.start();
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // The main thread's loop ends with the code for a runtime_error, although the exception was
    // thrown in the other thread.
    QCOMPARE(app->exec(), 2);
    worker.quit();
    // The thread must have finished before thrower and worker are destroyed at the end of this
    // function.
    QVERIFY(worker.wait());
    QCOMPARE(warnings.value(0), QStringLiteral("exception: disk on fire"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(stopCalls, 1);
}

void TestTavrinBaseApplication::markerVersion()
{
    QCOMPARE(Gernix::version, QStringLiteral("0.9"));
}

// No application object is created here, because initTestCase() makes its own and Qt allows only
// one at a time.
QTEST_APPLESS_MAIN(TestTavrinBaseApplication)
#include "tst_tavrinbaseapplication.moc"
