#include "outputfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <limits>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<OutputFile::OpenHook> sOpenHook{nullptr};
std::atomic<OutputFile::CommitHook> sCommitHook{nullptr};

QString tr(const char *text)
{
    return QCoreApplication::translate("OutputFile", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason a name of this kind is not replaced; empty for a regular file.
QString refusalOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISLNK(mode))
        return tr("it is a symbolic link; only a regular file is replaced");
    if (S_ISDIR(mode))
        return tr("it is a folder; only a regular file is replaced");
    if (S_ISFIFO(mode))
        return tr("it is a FIFO; only a regular file is replaced");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("it is a device; only a regular file is replaced");
    if (S_ISSOCK(mode))
        return tr("it is a socket; only a regular file is replaced");
    return tr("it is no regular file; only a regular file is replaced");
}

// ".<name>.zvx<pid>-<8 hex digits>.tmp": hidden, marked as this program's,
// and carrying the process that writes it.
const QRegularExpression &temporaryPattern()
{
    // The whole name and nothing else: "$" would also match before a final
    // line feed, and a user's file of such a name is no new file.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\..*\\.zvx([1-9][0-9]{0,9})-[0-9a-f]{8}\\.tmp")),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

QByteArray temporaryNameFor(const QByteArray &name)
{
    const QByteArray suffix = ".zvx" + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".tmp";
    // A long target name is shortened, at a character's start, so that the
    // new name still fits the file system's limit.
    QByteArray base = name;
    const int room = NAME_MAX - 1 - suffix.size();
    if (base.size() > room) {
        base.truncate(room);
        while (!base.isEmpty() && (uchar(base.back()) & 0xC0) == 0x80)
            base.chop(1);
        if (!base.isEmpty() && uchar(base.back()) >= 0xC0)
            base.chop(1);
    }
    return '.' + base + suffix;
}

// The process named in a new file's name; 0 for any other name.
pid_t writerOf(const QByteArray &name)
{
    const QRegularExpressionMatch match = temporaryPattern().match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return 0;
    const qint64 pid = match.captured(1).toLongLong();
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder still is the file open at fd.
bool isFileAt(int fd, int folder, const char *name)
{
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(opened, named);
}

// Creates and locks a new file for the target name in folder: the
// descriptor, or -1 with failure set to errno.
int createTemporary(int folder, const QByteArray &name, mode_t permissions, QByteArray &temporary, int &failure,
                    int access = O_WRONLY)
{
    failure = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameFor(name);
        const int fd = ::openat(folder, temporary.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                permissions);
        if (fd < 0) {
            failure = errno;
            if (failure != EEXIST)
                break;
            continue;
        }
        // The lock shows other programs that the file is being written. Had
        // one of them taken it first (or removed the file before it was
        // taken), the file is its to remove, and another name is tried. A
        // file system without locks leaves the process id in the name.
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || !isFileAt(fd, folder, temporary.constData())) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    temporary.clear();
    return -1;
}

} // namespace

OutputFile::OutputFile(const QString &target, QObject *parent)
    : QFile(target, parent)
    , mTarget(target)
{
}

QString OutputFile::fileName() const
{
    return mTarget;
}

OutputFile::~OutputFile()
{
    cancelWriting();
}

QString OutputFile::refusalOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return refusalOfMode(st.st_mode);
}

bool OutputFile::open(OpenMode mode)
{
    if (isOpen() || mFolder >= 0) {
        setErrorString(tr("the file is already open"));
        return false;
    }
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(tr("an output file is only written"));
        return false;
    }
    const QFileInfo target(mTarget);
    mName = QFile::encodeName(target.fileName());
    if (mName.isEmpty() || mName == "." || mName == "..") {
        setErrorString(tr("no file name"));
        return false;
    }
    // The folder is opened once; the tests, the new file and the rename
    // all refer to the names inside it, so a link put in place of the folder
    // meanwhile cannot redirect them.
    mFolder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolder < 0) {
        setErrorString(systemError(errno));
        return false;
    }
    struct stat st;
    mode_t permissions = 0666;
    bool keepPermissions = false;
    if (::fstatat(mFolder, mName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const QString refusal = refusalOfMode(st.st_mode);
        if (!refusal.isEmpty()) {
            setErrorString(refusal);
            release();
            return false;
        }
        if (::faccessat(mFolder, mName.constData(), W_OK, 0) != 0) {
            setErrorString(tr("the existing file is not writable"));
            release();
            return false;
        }
        // The new file gets the access rights of the one it replaces.
        permissions = st.st_mode & 0777;
        keepPermissions = true;
    } else if (errno != ENOENT) {
        setErrorString(systemError(errno));
        release();
        return false;
    }

    int failure = 0;
    const int fd = createTemporary(mFolder, mName, keepPermissions ? 0600 : permissions, mTemporary, failure);
    if (fd < 0) {
        setErrorString(systemError(failure));
        mTemporary.clear();
        release();
        return false;
    }
    mLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (keepPermissions)
        ::fchmod(fd, permissions);
    // The file object closes the descriptor from here on.
    if (!QFile::open(fd, mode, AutoCloseHandle)) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    return true;
}

void OutputFile::setCommitHook(CommitHook hook)
{
    sCommitHook.store(hook);
}

bool OutputFile::finishWriting()
{
    if (!isOpen() || mTemporary.isEmpty()) {
        setErrorString(tr("the file is not open"));
        return false;
    }
    const CommitHook hook = sCommitHook.load();
    if (!flush()) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    // Written out before it takes the target's name, so that a crash leaves
    // either the old or the new file. A file system that cannot sync is
    // no reason to fail.
    ::fdatasync(handle());
    if (hook)
        hook(Synced, mTarget);
    QFile::close();
    if (error() != NoError) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    if (hook)
        hook(Closed, mTarget);
    return true;
}

bool OutputFile::commit(Existing existing)
{
    if (mTemporary.isEmpty() || mFolder < 0) {
        setErrorString(tr("the file is not open"));
        return false;
    }
    if (isOpen() && !finishWriting())
        return false;
    if (existing == KeepExisting) {
        // linkat never replaces a name that exists, of whatever kind.
        if (::linkat(mFolder, mTemporary.constData(), mFolder, mName.constData(), 0) != 0) {
            const int saved = errno;
            cancelWriting();
            setErrorString(saved == EEXIST ? tr("the file exists already and is kept") : systemError(saved));
            return false;
        }
        ::unlinkat(mFolder, mTemporary.constData(), 0);
        mTemporary.clear();
        release();
        return true;
    }
    // The name may have been changed while the file was written.
    struct stat st;
    if (::fstatat(mFolder, mName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const QString refusal = refusalOfMode(st.st_mode);
        if (!refusal.isEmpty()) {
            cancelWriting();
            setErrorString(refusal);
            return false;
        }
    }
    // renameat replaces the name in the folder; whatever it stood for
    // before is not followed.
    if (::renameat(mFolder, mTemporary.constData(), mFolder, mName.constData()) != 0) {
        const int saved = errno;
        cancelWriting();
        setErrorString(systemError(saved));
        return false;
    }
    if (const CommitHook hook = sCommitHook.load())
        hook(Renamed, mTarget);
    mTemporary.clear();
    release();
    return true;
}

void OutputFile::cancelWriting()
{
    if (isOpen())
        QFile::close();
    if (mFolder >= 0 && !mTemporary.isEmpty())
        ::unlinkat(mFolder, mTemporary.constData(), 0);
    mTemporary.clear();
    release();
}

void OutputFile::release()
{
    if (mLock >= 0)
        ::close(mLock);
    mLock = -1;
    if (mFolder >= 0)
        ::close(mFolder);
    mFolder = -1;
}

void OutputFile::setOpenHook(OpenHook hook)
{
    sOpenHook.store(hook);
}

int OutputFile::openExisting(const QString &path, Found *found, QString *reason)
{
    Found result = Regular;
    QString text;
    if (OpenHook hook = sOpenHook.load())
        hook(path);
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    const int saved = errno;
    if (fd < 0) {
        if (saved == ENOENT) {
            result = Missing;
        } else {
            // The kind of what refused the open, for the text (a link gives
            // ELOOP, a socket ENXIO).
            text = ::lstat(name.constData(), &st) == 0 ? refusalOfMode(st.st_mode) : QString();
            result = text.isEmpty() ? NotOpened : NoRegularFile;
            if (text.isEmpty())
                text = systemError(saved);
        }
    } else if (::fstat(fd, &st) != 0) {
        text = systemError(errno);
        result = NotOpened;
    } else if (!S_ISREG(st.st_mode)) {
        text = refusalOfMode(st.st_mode);
        result = NoRegularFile;
    }
    if (result != Regular && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (found)
        *found = result;
    if (reason)
        *reason = text;
    return fd;
}

bool OutputFile::readExisting(const QString &path, qint64 maxSize, QByteArray &content, Found *found,
                              QString *reason)
{
    content.clear();
    const int fd = openExisting(path, found, reason);
    if (fd < 0)
        return false;
    // Bounded by the bytes read, whatever size the file reports: one byte
    // past the bound tells a file that is too large.
    const qint64 limit = qMin(maxSize, qint64(std::numeric_limits<int>::max()) - (qint64(1) << 20)) + 1;
    char buffer[64 * 1024];
    QString failure;
    // Whole buffers are read (a file of the system may take reads of whole
    // records only); what lies past the bound is not kept.
    while (qint64(content.size()) < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = systemError(errno);
            break;
        }
        if (n == 0)
            break;
        content.append(buffer, int(qMin(qint64(n), limit - content.size())));
    }
    ::close(fd);
    if (failure.isEmpty() && qint64(content.size()) >= limit)
        failure = tr("it has more than %1 bytes").arg(limit - 1);
    if (failure.isEmpty())
        return true;
    if (found)
        *found = NotOpened;
    if (reason)
        *reason = failure;
    content.clear();
    return false;
}

bool OutputFile::isTemporaryName(const QByteArray &name)
{
    return writerOf(name) != 0;
}

int OutputFile::removeLeftovers(const QString &folder)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    QList<QByteArray> names;
    if (DIR *dir = ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0))) {
        while (const struct dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (isTemporaryName(name))
                names << name;
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const QByteArray &name : qAsConst(names)) {
        // A program that still runs may still be writing its file.
        const pid_t writer = writerOf(name);
        if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno == EPERM)
            continue;
        // A new file has the access rights of its target, which need not
        // let its owner read it.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = ::openat(dirFd, name.constData(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dirFd, name.constData(), O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat st;
        // Only a regular file that nobody holds locked; the name is removed
        // only while it still is the file that was checked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && isFileAt(fd, dirFd, name.constData()) && ::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::close(dirFd);
    return removed;
}

ScratchFile::ScratchFile(const QString &target)
    : mTarget(target)
{
}

ScratchFile::~ScratchFile()
{
    remove();
}

bool ScratchFile::create(QString *reason)
{
    remove();
    const QFileInfo info(mTarget);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..") {
        if (reason)
            *reason = tr("no file name");
        return false;
    }
    mFolder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int failure = errno;
    if (mFolder >= 0)
        mFd = createTemporary(mFolder, name, 0600, mName, failure, O_RDWR);
    if (mFd < 0) {
        if (reason)
            *reason = systemError(failure);
        mName.clear();
        remove();
        return false;
    }
    mPath = info.absolutePath() + QLatin1Char('/') + QFile::decodeName(mName);
    return true;
}

QString ScratchFile::changed() const
{
    if (mFd < 0)
        return tr("it is not open");
    struct stat opened;
    struct stat named;
    if (::fstat(mFd, &opened) != 0)
        return systemError(errno);
    if (::fstatat(mFolder, mName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? tr("it was removed") : systemError(errno);
    if (sameFile(opened, named))
        return QString();
    const QString refusal = refusalOfMode(named.st_mode);
    return refusal.isEmpty() ? tr("it was replaced by another file") : refusal;
}

bool ScratchFile::readAll(QByteArray &content, QString *reason) const
{
    content.clear();
    if (mFd < 0) {
        if (reason)
            *reason = tr("it is not open");
        return false;
    }
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(mFd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (reason)
                *reason = systemError(errno);
            content.clear();
            return false;
        }
        if (n == 0)
            return true;
        content.append(buffer, int(n));
        offset += n;
    }
}

void ScratchFile::remove()
{
    if (mFd >= 0 && mFolder >= 0 && !mName.isEmpty() && isFileAt(mFd, mFolder, mName.constData()))
        ::unlinkat(mFolder, mName.constData(), 0);
    // Closing the file releases its lock, after the name is gone.
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    if (mFolder >= 0)
        ::close(mFolder);
    mFolder = -1;
    mName.clear();
    mPath.clear();
}
