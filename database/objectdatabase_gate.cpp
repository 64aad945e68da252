// The statement gate and the block and write lock: every statement passes
// the gate, which holds statements of other threads while one thread has
// blocked updates, and runs under the database's one statement lock.

#include "objectdatabase.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>

// ---------------------------------------------------------------------------
// Statement gate and statement lock
// ---------------------------------------------------------------------------

quint64 ObjectDataBase::currentThreadKey()
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

void ObjectDataBase::passGate() const
{
    if (!mBlocked.load())
        return;

    const quint64 me = currentThreadKey();
    QMutexLocker locker(&mGateMutex);
    while (mBlocked.load() && !mAllowedThreadIds.contains(me)) {
        // A thread that can run an event loop keeps handling its events
        // (windows stay painted, queued notifications arrive) and wakes as
        // soon as the block is released; others sleep on the condition.
        if (QCoreApplication::instance() && QAbstractEventDispatcher::instance()) {
            QEventLoop loop;
            mGateLoops.append(&loop);
            locker.unlock();
            loop.exec();
            locker.relock();
            mGateLoops.removeOne(&loop);
        } else {
            mGateCondition.wait(&mGateMutex);
        }
    }
}

ObjectDataBase::StatementLock::StatementLock(const ObjectDataBase *db)
    : mDb(db)
{
    void *const me = QThread::currentThreadId();
    // A thread that already holds the lock is inside a statement that
    // passed the gate; waiting again could deadlock with the blocking thread.
    if (mDb->mLockOwner.loadAcquire() != me)
        mDb->passGate();
    mDb->mMutex.lock();
    if (mDb->mLockDepth++ == 0)
        mDb->mLockOwner.storeRelease(me);
}

ObjectDataBase::StatementLock::~StatementLock()
{
    if (--mDb->mLockDepth == 0)
        mDb->mLockOwner.storeRelease(nullptr);
    mDb->mMutex.unlock();
}

// ---------------------------------------------------------------------------
// Block and write lock
// ---------------------------------------------------------------------------

void ObjectDataBase::setBlockUpdates(bool block)
{
    const quint64 me = currentThreadKey();
    {
        QMutexLocker locker(&mGateMutex);
        if (block) {
            if (!mAllowedThreadIds.contains(me))
                mAllowedThreadIds.append(me);
        } else {
            mAllowedThreadIds.removeOne(me);
        }
        mBlocked.store(block);
        if (!block) {
            mGateCondition.wakeAll();
            for (QEventLoop *loop : qAsConst(mGateLoops))
                QMetaObject::invokeMethod(loop, "quit", Qt::QueuedConnection);
        }
    }
    emit blockStateChanged(block);
}

void ObjectDataBase::setLockWriteAccess(bool lock)
{
    mWriteLocked.store(lock);
    setBlockUpdates(lock);
}

bool ObjectDataBase::blockUpdates() const
{
    return mBlocked.load();
}
