#include "projectfilewriter.h"

#include "outputfile.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ProjectFileWriter::StepHook> sStepHook{nullptr};
std::atomic<qint64> sMaxSize{RegularFile::kMaxProjectFileSize};

// Makes a rename or link in the folder durable.
void syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Qt's text of a failed file operation, or the system's text of errno where
// Qt has none of its own.
QString reasonOf(const QFileDevice &file, int savedErrno)
{
    const QString text = file.errorString();
    if (savedErrno != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        return qt_error_string(savedErrno);
    return text;
}

// Copies the open file fd, from its start, to the file to, which is written
// whole through a new file beside it.
bool copyFile(int fd, const QString &to, QString &error)
{
    OutputFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        error = target.errorString();
        return false;
    }
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = qt_error_string(errno);
            return false;
        }
        if (n == 0)
            break;
        errno = 0;
        if (target.write(buffer, n) != n) {
            error = reasonOf(target, errno);
            return false;
        }
        offset += n;
    }
    errno = 0;
    if (!target.commit()) {
        error = reasonOf(target, errno);
        return false;
    }
    return true;
}

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// An exclusive lock on the file at a path, held while the object lives: on
// the file that is there once the lock is taken (one replaced while this
// waited is let go and its successor locked). Every save takes it before
// its check of the target and keeps it until its rename, so for them the
// check and the rename are one step, and of two saves of one file the
// second sees what the first put in place. Without a file there is nothing
// to lock (fd -1). The path is opened once for each attempt, and only a
// regular file is locked: a link of that name is not followed and a FIFO
// not waited on; such a name, or one that cannot be opened or locked, is
// refused with its reason.
class TargetLock
{
public:
    TargetLock(const QString &path, int waitMs)
        : mName(QFile::encodeName(path))
        , mWaitTries(qMax(1, waitMs / LockTryMs))
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            OutputFile::Found found = OutputFile::Missing;
            mFd = OutputFile::openExisting(path, &found, &mRefusal);
            if (mFd < 0)
                return;
            // A save that goes on without the lock could be overtaken by the
            // save that holds it, and its change would be lost.
            if (!lock()) {
                ::close(mFd);
                mFd = -1;
                return;
            }
            struct stat named;
            if (::fstat(mFd, &mTaken) == 0 && ::lstat(mName.constData(), &named) == 0
                && mTaken.st_dev == named.st_dev && mTaken.st_ino == named.st_ino)
                return;
            ::close(mFd);
            mFd = -1;
        }
        // Replaced again and again while this waited: someone is saving.
        mBusy = true;
    }
    ~TargetLock()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    TargetLock(const TargetLock &) = delete;
    TargetLock &operator=(const TargetLock &) = delete;

    int fd() const { return mFd; }
    // Whether another program held the lock for longer than a save waits.
    bool busy() const { return mBusy; }
    // Why the name was not locked although something stands there; empty
    // when the file is locked, there is none, or it is busy.
    QString refusal() const { return mRefusal; }

    // Whether the path still names the locked file, with the size and time
    // it had when the lock was taken.
    bool unchanged() const
    {
        struct stat now;
        struct stat named;
        if (mFd < 0)
            return ::lstat(mName.constData(), &named) != 0 && errno == ENOENT;
        return ::fstat(mFd, &now) == 0 && ::lstat(mName.constData(), &named) == 0
            && sameStatus(now, mTaken) && sameStatus(named, mTaken);
    }

private:
    bool lock()
    {
        // Another save holds the lock only for its check and rename: one
        // held far longer is a save that stalls (a slow disk, a stopped
        // program), and this save is refused rather than run beside it.
        for (int wait = 0; wait < mWaitTries; ++wait) {
            if (wait > 0)
                ::usleep(LockTryMs * 1000);
            if (::flock(mFd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // No lock at all (a file system without locks): no save
                // here could tell that another one runs.
                mRefusal = QCoreApplication::translate("ProjectFileWriter", "the file cannot be locked: %1")
                               .arg(qt_error_string(errno));
                return false;
            }
        }
        mBusy = true;
        return false;
    }

    static constexpr int LockTryMs = 5;
    QByteArray mName;
    int mWaitTries;
    int mFd = -1;
    bool mBusy = false;
    QString mRefusal;
    struct stat mTaken = {};
};

} // namespace

void ProjectFileWriter::setStepHook(StepHook hook)
{
    sStepHook.store(hook);
}

void ProjectFileWriter::setMaxSize(qint64 bytes)
{
    sMaxSize.store(bytes > 0 ? bytes : RegularFile::kMaxProjectFileSize);
}

ProjectFileWriter::ProjectFileWriter(const QString &path)
    : mPath(path)
    , mTarget(path)
{
}

ProjectFileWriter::~ProjectFileWriter()
{
    // A save that did not reach its rename leaves no temporary file.
    if (mFile)
        mFile->cancelWriting();
}

void ProjectFileWriter::step(Step reached) const
{
    if (StepHook hook = sStepHook.load())
        hook(reached, mPath);
}

void ProjectFileWriter::fail(const QString &reason)
{
    if (!mFailed)
        mError = reason;
    mFailed = true;
}

QString ProjectFileWriter::errorString() const
{
    return mError;
}

bool ProjectFileWriter::open()
{
    // What killed saves left beside the file goes first.
    OutputFile::removeLeftovers(QFileInfo(mTarget).absolutePath());
    mFile.reset(new OutputFile(mTarget));
    errno = 0;
    if (!mFile->open(QIODevice::WriteOnly)) {
        fail(reasonOf(*mFile, errno));
        return false;
    }
    step(Opened);
    return true;
}

bool ProjectFileWriter::write(const QByteArray &data)
{
    if (mFailed || !mFile)
        return false;
    mWrittenBytes += data.size();
    // A file larger than an open reads is never put in place: the new file
    // goes at once, and the rest is only counted, so that the refusal can
    // name the size.
    if (mWrittenBytes > sMaxSize.load()) {
        mFile->cancelWriting();
        return true;
    }
    if (!mFile->isOpen())
        return false;
    errno = 0;
    if (mFile->write(data) != data.size()) {
        fail(reasonOf(*mFile, errno));
        mFile->cancelWriting();
        return false;
    }
    mHash.addData(data);
    return true;
}

void ProjectFileWriter::expectTarget(const ProjectFileState &state)
{
    mExpected = state;
    // The file a link led to when the project was opened through it is the
    // one replaced, while the link still leads to it; a link that stands
    // there now and did not then, or leads elsewhere, is refused by the
    // commit like any link.
    mTarget = mPath;
    if (state.isKnown() && !state.linkTarget.isEmpty() && state.describes(mPath)
        && ProjectFileState::linkedFile(mPath) == state.linkTarget)
        mTarget = state.linkTarget;
}

void ProjectFileWriter::setLockWait(int milliseconds)
{
    mLockWaitMs = milliseconds;
}

bool ProjectFileWriter::isLockedElsewhere(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status;
    bool held = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::flock(fd, LOCK_UN);
        else
            held = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return held;
}

bool ProjectFileWriter::targetChanged() const
{
    return mTargetChanged;
}

ProjectFileState ProjectFileWriter::written() const
{
    return mWritten;
}

void ProjectFileWriter::refuseChangedTarget()
{
    refuseForOther(QCoreApplication::translate("ProjectFileWriter",
                                               "The project file %1 was changed by another program since it "
                                               "was opened; it was not saved."));
}

void ProjectFileWriter::refuseForOther(const QString &text)
{
    mTargetChanged = true;
    fail(text.arg(mPath));
    if (mFile)
        mFile->cancelWriting();
}

bool ProjectFileWriter::commit()
{
    if (mFailed || !mFile)
        return false;
    const qint64 maxSize = sMaxSize.load();
    if (mWrittenBytes > maxSize) {
        fail(QCoreApplication::translate("ProjectFileWriter",
                                         "it is too large to be opened again (%1 bytes, at most %2)")
                 .arg(mWrittenBytes)
                 .arg(maxSize));
        mFile->cancelWriting();
        return false;
    }
    if (!mFile->isOpen())
        return false;
    // The buffered rest is written now, so a full disk shows here with its
    // own reason rather than as a failed commit.
    errno = 0;
    if (!mFile->flush()) {
        fail(reasonOf(*mFile, errno));
        mFile->cancelWriting();
        return false;
    }
    mWritten = ProjectFileState::ofReadFile(mFile->handle(), mTarget, mWrittenBytes, mHash.result());
    // Described by the name it was saved under, reached through the same
    // link as before.
    mWritten.path = mPath;
    if (mTarget != mPath)
        mWritten.linkTarget = mTarget;
    // Synced and closed before the target is locked and checked: what
    // takes long on a slow disk is done before the check, so that between
    // the last check and the rename nothing else happens.
    errno = 0;
    if (!mFile->finishWriting()) {
        fail(reasonOf(*mFile, errno));
        return false;
    }
    step(Written);

    const TargetLock target(mTarget, mLockWaitMs);
    if (target.busy()) {
        refuseForOther(QCoreApplication::translate("ProjectFileWriter",
                                                   "The project file %1 is being saved by another program; "
                                                   "it was not saved."));
        return false;
    }
    if (!target.refusal().isEmpty()) {
        fail(target.refusal());
        mFile->cancelWriting();
        return false;
    }
    if (mExpected.isKnown()
        && (!linkStillLeadsToTarget()
            || !mExpected.sameFile(ProjectFileState::ofDescriptor(target.fd(), mTarget, !mExpected.hash.isEmpty())))) {
        refuseChangedTarget();
        return false;
    }

    if (!keepBackup(target.fd()))
        qDebug() << "ProjectFileWriter: no backup of" << mTarget << mError;
    step(BackupKept);

    // A program that writes without the lock may have come in meanwhile,
    // and the link the project was opened through may lead elsewhere now.
    // This is the last look: only the rename follows.
    if (mExpected.isKnown() && (!target.unchanged() || !linkStillLeadsToTarget())) {
        refuseChangedTarget();
        return false;
    }
    step(Checked);
    errno = 0;
    if (!mFile->commit()) {
        fail(reasonOf(*mFile, errno));
        return false;
    }
    syncFolder(mTarget);
    step(Committed);
    return true;
}

bool ProjectFileWriter::linkStillLeadsToTarget() const
{
    // The file replaced is the saved name itself, or the file the link of
    // that name led to at the open: the link must still lead there, or the
    // save would go into a file the name no longer stands for.
    return mTarget == mPath || ProjectFileState::linkedFile(mPath) == mTarget;
}

bool ProjectFileWriter::keepBackup(int previous)
{
    // The previous file is the one locked; without one there is nothing to
    // keep.
    if (previous < 0)
        return true;

    const QByteArray target = QFile::encodeName(mTarget);
    const QString backup = mTarget + QStringLiteral(".bak");
    const QByteArray backupName = QFile::encodeName(backup);
    // The older backup goes first; the target itself is never touched.
    ::unlink(backupName.constData());
    // link() makes the backup a second name of the file at the path itself
    // (a link of that name would not be followed); it is the locked file
    // while the path is unchanged, which the commit checks afterwards.
    if (::link(target.constData(), backupName.constData()) == 0) {
        syncFolder(backup);
        return true;
    }
    // A file system without hard links gets a copy, read from the locked
    // file.
    QString error;
    if (copyFile(previous, backup, error))
        return true;
    mError = error;
    return false;
}
