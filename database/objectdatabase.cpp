// The project database object: its connection, the statement gate, the
// block and write lock, the raw statement entry and the working files.

#include "objectdatabase.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>

quint16 ObjectDataBase::msDatabaseCounter = 0;

namespace {
// Guards the construction counter and the driver registry lookup, so
// objects built at once in several threads get distinct connections.
QBasicMutex sConnectionNameMutex;
} // namespace

// ---------------------------------------------------------------------------
// Record comparisons
// ---------------------------------------------------------------------------

bool ObjectDataBase::SUBINDEX_DATA_T::operator==(const SUBINDEX_DATA_T &o) const
{
    return name == o.name
        && datatype == o.datatype
        && accesstype == o.accesstype
        && defaultvalue == o.defaultvalue
        && currentvalue == o.currentvalue
        && pdomapping == o.pdomapping
        && lowlimit == o.lowlimit
        && uplimit == o.uplimit
        && size == o.size
        && defaultineds == o.defaultineds
        && limitineds == o.limitineds
        && refuseread == o.refuseread
        && refusewrite == o.refusewrite
        && implementation == o.implementation
        && sharedlines == o.sharedlines
        && description == o.description
        && varname.simplified() == o.varname.simplified()
        && category == o.category
        && writedefaulttoeds == o.writedefaulttoeds
        && changedbyuser == o.changedbyuser
        && wizardsource == o.wizardsource
        && nvstorage == o.nvstorage
        && dcfcomponent == o.dcfcomponent
        && cyclicread == o.cyclicread
        && metadata == o.metadata;
}

bool ObjectDataBase::SUBINDEX_DATA_T::contentCompare(const SUBINDEX_DATA_T &o) const
{
    return name == o.name
        && datatype == o.datatype
        && accesstype == o.accesstype
        && pdomapping == o.pdomapping
        && lowlimit == o.lowlimit
        && uplimit == o.uplimit
        && size == o.size
        && defaultineds == o.defaultineds
        && limitineds == o.limitineds
        && implementation == o.implementation
        && varname.simplified() == o.varname.simplified()
        && nvstorage == o.nvstorage
        && defaultvalue == o.defaultvalue
        && writedefaulttoeds == o.writedefaulttoeds;
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

ObjectDataBase::ObjectDataBase(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");

    QString connectionName;
    {
        QMutexLocker locker(&sConnectionNameMutex);
        // The counter wraps at 16 bits; a name still held by a living
        // object is skipped rather than taken over.
        do {
            ++msDatabaseCounter;
            connectionName = QStringLiteral("db%1").arg(msDatabaseCounter);
        } while (QSqlDatabase::contains(connectionName));
        mDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    }

    if (mDatabase.lastError().isValid()) {
        qDebug() << Q_FUNC_INFO << "Db drivers: " << QSqlDatabase::drivers();
        qDebug() << Q_FUNC_INFO << "Db last error: " << mDatabase.lastError().text();
    }

    srand(static_cast<unsigned int>(currentThreadKey()));
}

ObjectDataBase::~ObjectDataBase()
{
    const QString connectionName = mDatabase.connectionName();
    mDatabase.close();
    mDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);

    for (const QString &path : qAsConst(mTempFiles))
        QFile::remove(path);
}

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

ObjectDataBase::Query::Query(const ObjectDataBase *db)
    : mLock(db)
    , mQuery(db->mDatabase)
{
}

bool ObjectDataBase::Query::run(const QString &statement, const QVariantList &values,
                                const char *signature)
{
    if (values.isEmpty()) {
        if (mQuery.exec(statement))
            return true;
        logFailure(signature, mQuery);
        return false;
    }
    if (!mQuery.prepare(statement)) {
        logFailure(signature, mQuery);
        return false;
    }
    for (const QVariant &v : values)
        mQuery.addBindValue(v);
    return exec(signature);
}

bool ObjectDataBase::Query::run(const QString &statement, const char *signature)
{
    return run(statement, QVariantList(), signature);
}

bool ObjectDataBase::Query::exec(const char *signature)
{
    if (mQuery.exec())
        return true;
    logFailure(signature, mQuery);
    return false;
}

QVariant ObjectDataBase::Query::value(const QString &statement, const QVariantList &values,
                                      const char *signature)
{
    if (!run(statement, values, signature) || !mQuery.next())
        return QVariant();
    return mQuery.value(0);
}

QString ObjectDataBase::lineTable(const char *base, int line)
{
    return QLatin1String(base) + QString::number(line);
}

void ObjectDataBase::logFailure(const char *signature, const QSqlQuery &query)
{
    qDebug().noquote() << signature << query.lastQuery() << query.lastError().text();
}

bool ObjectDataBase::queryExec(QSqlQuery *query, const QString &statement) const
{
    StatementLock lock(this);
    return query->exec(statement);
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

QString ObjectDataBase::getLastErrorString() const
{
    return mLastError;
}

// ---------------------------------------------------------------------------
// Raw statements
// ---------------------------------------------------------------------------

bool ObjectDataBase::executeSql(const QString &statement, const QVariantList &values)
{
    mSqlResult.clear();
    Query q(this);
    if (!q.run(statement, values, Q_FUNC_INFO)) {
        mSqlResult.append(q->lastError().text());
        return false;
    }
    while (q->next()) {
        const int columns = qMin(q->record().count(), 10);
        QString line;
        for (int i = 0; i < columns; ++i)
            line += q->value(i).toString() + QLatin1Char('|');
        mSqlResult.append(line);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Working files
// ---------------------------------------------------------------------------

QString ObjectDataBase::createTempFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);

    // The name is reserved by creating the file exclusively: two objects,
    // threads or processes that draw the same numbers cannot both get it.
    // When the folder is unusable the last candidate is returned and the
    // caller's open fails.
    QString path;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const int r1 = rand();
        const int r2 = rand();
        path = folder + QStringLiteral("/vrndatatemp_%1_%2").arg(r1).arg(r2);
        if (QFile::exists(path))
            continue;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            mTempFiles.append(path);
            return path;
        }
        if (!QDir(folder).exists())
            break;
    }
    qDebug() << Q_FUNC_INFO << "cannot create a working file in" << folder;
    return path;
}
