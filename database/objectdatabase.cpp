// The project database object: its connection, made at construction and
// closed at destruction, and its private working copies with their lock
// files.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QStandardPaths>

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
    closeWorkingConnection();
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

QString ObjectDataBase::getLastErrorString() const
{
    return mLastError;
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
        // The log and shared-memory files of a copy being read belong to
        // that copy and go with it.
        const bool companion = name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
        const QString owner = companion ? path.left(path.size() - 4) : path;
        // Each working copy's lock file is made before the copy and held by
        // its program until the copy is removed: a copy whose lock nobody
        // holds (or that has none) belongs to a program that was killed.
        const QByteArray lock = lockName(owner);
        if (!QFile::exists(QFile::decodeName(lock))) {
            QFile::remove(path);
            continue;
        }
        const int fd = takeLock(lock, false);
        if (fd < 0)
            continue;
        QFile::remove(path);
        if (!companion)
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

// ---------------------------------------------------------------------------
// Write count
// ---------------------------------------------------------------------------

quint64 ObjectDataBase::writeCount() const
{
    // SQLite counts the rows of every INSERT, UPDATE and DELETE on the
    // connection since it was opened; reading the count runs no statement.
    sqlite3 *const db = mDatabase.isOpen() ? sqliteHandle(mDatabase) : nullptr;
    const quint64 open = db ? quint64(sqlite3_total_changes64(db)) : 0;
    return mClosedConnectionWrites.load() + open;
}

void ObjectDataBase::takeCleanState()
{
    mCleanWriteCount.store(writeCount());
    mSavedWithoutAll.store(false);
}

bool ObjectDataBase::changedSinceCleanState() const
{
    return mSavedWithoutAll.load() || writeCount() != mCleanWriteCount.load();
}

void ObjectDataBase::noteUncountedChange()
{
    mClosedConnectionWrites.fetch_add(1);
    emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));
}

void ObjectDataBase::closeWorkingConnection()
{
    if (!mDatabase.isOpen())
        return;
    mClosedConnectionWrites.store(writeCount());
    mDatabase.close();
}
