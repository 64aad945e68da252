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
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

quint16 ObjectDataBase::msDatabaseCounter = 0;

namespace {
// Guards the construction counter and the driver registry lookup, so
// objects built at once in several threads get distinct connections.
QBasicMutex sConnectionNameMutex;
} // namespace

namespace {

QString workingCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QByteArray lockName(const QString &workingCopy)
{
    return QFile::encodeName(workingCopy + QStringLiteral(".lock"));
}

// Whether the open file fd is still the file at name (not removed and made
// anew by another process in between).
bool isFileAt(int fd, const QByteArray &name)
{
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock file at name without waiting: the descriptor that holds it,
// or -1 when another process holds it (or it cannot be opened). The kernel
// releases the lock when its process ends, however that happens.
int takeLock(const QByteArray &name, bool create)
{
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isFileAt(fd, name)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
    clearStatementCache();
    mDatabase.close();
    mDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);

    // Each copy goes before its lock, so no other program ever finds the
    // copy without a held lock.
    for (int i = 0; i < mTempFiles.size(); ++i) {
        QFile::remove(mTempFiles.at(i));
        if (i < mTempFileLocks.size()) {
            ::unlink(lockName(mTempFiles.at(i)).constData());
            ::close(mTempFileLocks.at(i));
        }
    }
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

namespace {

// Kept statements at most; more texts than this (raw statements typed by
// the user) start the cache afresh.
constexpr int kMaxCachedStatements = 512;

// Statements that read or write rows are kept prepared. Others (schema
// changes, pragmas, vacuum, transactions) run once as they come.
bool isRowStatement(const QString &statement)
{
    const QStringRef head = statement.leftRef(7).trimmed();
    return head.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive);
}

bool isSchemaStatement(const QString &statement)
{
    const QStringRef head = statement.leftRef(8).trimmed();
    return head.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("ATTACH"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DETACH"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("VACUUM"), Qt::CaseInsensitive);
}

} // namespace

ObjectDataBase::Query::Query(const ObjectDataBase *db)
    : mLock(db)
    , mDb(db)
    , mOwn(db->mDatabase)
    , mQuery(mOwn)
{
}

ObjectDataBase::Query::~Query()
{
    release();
}

void ObjectDataBase::Query::release()
{
    if (!mCached)
        return;
    mCached->query.finish();
    mCached->busy = false;
    // A statement that its user prepared anew no longer answers to its
    // text; one dropped from the cache meanwhile is not put back.
    if (mCached->query.lastQuery() != mCachedText) {
        const auto it = mDb->mStatements.constFind(mCachedText);
        if (it != mDb->mStatements.constEnd() && it.value() == mCached)
            mDb->mStatements.remove(mCachedText);
    }
    mCached.reset();
    mCachedText.clear();
    // Whatever comes next must not change the kept statement.
    mOwn.setForwardOnly(mQuery.isForwardOnly());
    mQuery = mOwn;
}

bool ObjectDataBase::Query::run(const QString &statement, const QVariantList &values,
                                const char *signature)
{
    const bool forwardOnly = mQuery.isForwardOnly();
    release();
    if (!isRowStatement(statement)) {
        if (isSchemaStatement(statement))
            mDb->clearStatementCache();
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
    } else {
        std::shared_ptr<CachedStatement> &kept = mDb->mStatements[statement];
        if (kept && kept->busy) {
            // The same text is in use by a query further up: this one gets
            // a statement of its own.
            mQuery = mOwn;
            mQuery.setForwardOnly(forwardOnly);
            if (!mQuery.prepare(statement)) {
                logFailure(signature, mQuery);
                return false;
            }
        } else {
            if (!kept) {
                if (mDb->mStatements.size() > kMaxCachedStatements) {
                    mDb->clearStatementCache();
                    return run(statement, values, signature);
                }
                auto made = std::make_shared<CachedStatement>(mDb->mDatabase);
                if (!made->query.prepare(statement)) {
                    mDb->mStatements.remove(statement);
                    mQuery = made->query;
                    logFailure(signature, mQuery);
                    return false;
                }
                kept = made;
            }
            kept->busy = true;
            kept->query.setForwardOnly(forwardOnly);
            mCached = kept;
            mCachedText = statement;
            mQuery = kept->query;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        mQuery.bindValue(i, values.at(i));
    return exec(signature);
}

bool ObjectDataBase::Query::run(const QString &statement, const char *signature)
{
    return run(statement, QVariantList(), signature);
}

void ObjectDataBase::clearStatementCache() const
{
    // One in use stays with its query until that ends.
    StatementLock lock(this);
    mStatements.clear();
    finalizeRawStatements();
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
    // A raw statement may change the string pool behind its hashes.
    {
        QMutexLocker lock(&mCacheMutex);
        mStringPoolComplete = false;
    }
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

void ObjectDataBase::removeStaleWorkingCopies()
{
    const QDir folder(workingCopyFolder());
    const QStringList names = folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (name.endsWith(QLatin1String(".lock"))) {
            // A lock left without its copy by a process that ended between
            // the two.
            const QString copy = path.left(path.size() - 5);
            if (QFileInfo::exists(copy))
                continue;
            const QByteArray lock = QFile::encodeName(path);
            const int fd = takeLock(lock, false);
            if (fd >= 0) {
                if (!QFileInfo::exists(copy))
                    ::unlink(lock.constData());
                ::close(fd);
            }
            continue;
        }
        // Each working copy's lock file is made before the copy and held by
        // its program until the copy is removed: a copy whose lock nobody
        // holds (or that has none) belongs to a program that was killed.
        const QByteArray lock = lockName(path);
        if (!QFile::exists(QFile::decodeName(lock))) {
            QFile::remove(path);
            continue;
        }
        const int fd = takeLock(lock, false);
        if (fd < 0)
            continue;
        QFile::remove(path);
        ::unlink(lock.constData());
        ::close(fd);
    }
}

QString ObjectDataBase::createTempFile()
{
    const QString folder = workingCopyFolder();
    QDir().mkpath(folder);

    // Working copies of earlier runs that were killed are removed once per
    // program, before the first copy of this one is made.
    static std::once_flag staleRemoved;
    std::call_once(staleRemoved, [] { removeStaleWorkingCopies(); });

    // The name is reserved by creating its lock file exclusively and taking
    // the lock, then the file itself: two objects, threads or processes that
    // draw the same numbers cannot both get it, and no program removes a
    // copy whose lock is held. When the folder is unusable the last
    // candidate is returned and the caller's open fails.
    QString path;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const int r1 = rand();
        const int r2 = rand();
        path = folder + QStringLiteral("/vrndatatemp_%1_%2").arg(r1).arg(r2);
        const QByteArray lock = lockName(path);
        if (QFile::exists(path) || QFile::exists(QFile::decodeName(lock)))
            continue;
        const int fd = takeLock(lock, true);
        if (fd < 0) {
            if (!QDir(folder).exists())
                break;
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            mTempFiles.append(path);
            mTempFileLocks.append(fd);
            return path;
        }
        ::unlink(lock.constData());
        ::close(fd);
        if (!QDir(folder).exists())
            break;
    }
    qDebug() << Q_FUNC_INFO << "cannot create a working file in" << folder;
    return path;
}

void ObjectDataBase::releaseWorkingCopy(const QString &path)
{
    const int i = mTempFiles.indexOf(QDir::fromNativeSeparators(path));
    if (i < 0)
        return;
    // The copy goes before its lock, as at destruction.
    QFile::remove(mTempFiles.at(i));
    if (i < mTempFileLocks.size()) {
        ::unlink(lockName(mTempFiles.at(i)).constData());
        ::close(mTempFileLocks.takeAt(i));
    }
    mTempFiles.removeAt(i);
}
