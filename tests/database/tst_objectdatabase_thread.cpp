// One database used from several threads: a generator-like worker holds the
// block while the main thread's statement waits in the gate, and writers of
// several threads share the one connection.

#include "objectdatabase.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

class tst_ObjectDataBaseThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWaitsForBlockingWorker();
    void workerWaitsForBlockingWorker();
    void concurrentWritersLoseNothing();
};

void tst_ObjectDataBaseThread::initTestCase()
{
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
}

void tst_ObjectDataBaseThread::mainWaitsForBlockingWorker()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());

    QSemaphore workerHoldsBlock;
    QAtomicInt mainStarted(0);
    QAtomicInt mainWriteSeenByWorker(-1);
    QAtomicInt eventHandledBeforeRelease(0);
    QObject mainThreadReceiver;

    QThread *worker = QThread::create([&] {
        // As a generator does for the length of its job.
        db.setLockWriteAccess(true);
        db.setGeneralSettingsValue(QStringLiteral("worker_first"), QStringLiteral("1"));
        workerHoldsBlock.release();
        while (!mainStarted.loadAcquire())
            QThread::msleep(1);
        // Give the main thread's statement time to reach the gate; then it
        // must still be waiting, and its events must still be handled.
        QThread::msleep(100);
        QMetaObject::invokeMethod(&mainThreadReceiver, [&] { eventHandledBeforeRelease = 1; },
                                  Qt::QueuedConnection);
        QThread::msleep(100);
        mainWriteSeenByWorker = db.existGeneralSettingsValue(QStringLiteral("main")) ? 1 : 0;
        for (int i = 0; i < 50; ++i)
            db.setGeneralSettingsValue(QStringLiteral("worker_%1").arg(i), QString::number(i));
        db.setLockWriteAccess(false);
    });
    worker->start();
    workerHoldsBlock.acquire();
    QVERIFY(db.blockUpdates());

    mainStarted = 1;
    // Waits in the gate until the worker releases the block, then runs.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("main"), QStringLiteral("done")));
    QVERIFY(!db.blockUpdates());
    QVERIFY(worker->wait(10000));
    delete worker;

    QCOMPARE(mainWriteSeenByWorker.loadAcquire(), 0);
    QCOMPARE(eventHandledBeforeRelease.loadAcquire(), 1);
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("main")), QStringLiteral("done"));
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("worker_first")), QStringLiteral("1"));
    for (int i = 0; i < 50; ++i)
        QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("worker_%1").arg(i)), QString::number(i));
}

void tst_ObjectDataBaseThread::workerWaitsForBlockingWorker()
{
    // An importer-like thread blocks; a second worker's statement waits and
    // completes after the release.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());

    QSemaphore blocked, secondStarted, released;
    QAtomicInt secondDoneBeforeRelease(0);
    QAtomicInt secondDone(0);

    QThread *blocker = QThread::create([&] {
        db.setBlockUpdates(true);
        blocked.release();
        secondStarted.acquire();
        QThread::msleep(100);
        secondDoneBeforeRelease = secondDone.loadAcquire();
        db.addConnection(0, 0x2000, 1, 1, 0x2000, 1, 1);
        db.setBlockUpdates(false);
        released.release();
    });
    QThread *second = QThread::create([&] {
        blocked.acquire();
        secondStarted.release();
        db.setLockedPdo(0, 0x1800, true);
        secondDone = 1;
    });
    blocker->start();
    second->start();
    QVERIFY(blocker->wait(10000));
    QVERIFY(second->wait(10000));
    delete blocker;
    delete second;

    QCOMPARE(secondDoneBeforeRelease.loadAcquire(), 0);
    QVERIFY(db.isPdoLocked(0, 0x1800));
    QCOMPARE(db.getConnectionCount(), 1);
}

void tst_ObjectDataBaseThread::concurrentWritersLoseNothing()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));

    const int perThread = 150;
    QList<QThread *> threads;
    for (int t = 0; t < 3; ++t) {
        threads << QThread::create([&db, t, perThread] {
            for (int i = 0; i < perThread; ++i) {
                db.setEnergyBusSettingsValue(QStringLiteral("t%1_%2").arg(t).arg(i), QString::number(i));
                db.addConnection(quint8(t), quint16(0x2000 + i), 1, 1, 0x6000, 1, 0);
                db.setUDSServiceSessions(1, static_cast<UDS::SID>(0x10 + (i % 200)),
                                         QString::number(t));
            }
        });
    }
    for (QThread *t : threads)
        t->start();
    // The main thread reads meanwhile.
    for (int i = 0; i < 100; ++i)
        db.getConnectionCount();
    for (QThread *t : threads) {
        QVERIFY(t->wait(30000));
        delete t;
    }

    QCOMPARE(db.getEnergyBusKeys().size(), 3 * perThread);
    QCOMPARE(db.getConnectionCount(), 3 * perThread);
    for (int t = 0; t < 3; ++t)
        QCOMPARE(db.getEnergyBusSettingsValue(QStringLiteral("t%1_%2").arg(t).arg(perThread - 1)),
                 QString::number(perThread - 1));
}

QTEST_MAIN(tst_ObjectDataBaseThread)
#include "tst_objectdatabase_thread.moc"
