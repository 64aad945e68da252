#include "regularfile.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<RegularFile::OpenHook> sOpenHook{nullptr};

// The largest bound of a read: a byte array holds somewhat less than 2 GiB.
constexpr qint64 kLargestBound = qint64(std::numeric_limits<int>::max()) - (qint64(1) << 20) - 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("RegularFile", text);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("a folder");
    if (S_ISFIFO(mode))
        return tr("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device");
    if (S_ISSOCK(mode))
        return tr("a socket");
    if (S_ISLNK(mode))
        return tr("a symbolic link");
    return tr("no regular file");
}

QString tooLarge(const QString &path, qint64 size, qint64 maxSize)
{
    return tr("%1 is too large (%2 bytes, at most %3).").arg(path).arg(size).arg(maxSize);
}

// Opens the name as a path only (O_PATH): that opens no device and waits
// on no FIFO, whatever stands at the name (links are followed unless
// refused: then a link at the name is opened as itself, and is no regular
// file). The descriptor of a regular file of at most maxSize bytes, with st
// its status, or -1 with error giving the reason.
int openPath(const QString &path, qint64 maxSize, struct stat &st, QString &error,
             RegularFile::Links links = RegularFile::FollowLinks)
{
    if (RegularFile::OpenHook hook = sOpenHook.load())
        hook(path);
    const int flags = O_PATH | O_CLOEXEC | (links == RegularFile::RefuseLinks ? O_NOFOLLOW : 0);
    const int at = ::open(QFile::encodeName(path).constData(), flags);
    if (at < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::fstat(at, &st) != 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        error = tr("%1 is %2, not a regular file.").arg(path, kindOf(st.st_mode));
    else if (st.st_size > maxSize)
        error = tooLarge(path, qint64(st.st_size), maxSize);
    else
        return at;
    ::close(at);
    return -1;
}

} // namespace

bool RegularFile::check(const QString &path, qint64 maxSize, QString &error)
{
    struct stat st;
    const int at = openPath(path, maxSize, st, error);
    if (at < 0)
        return false;
    ::close(at);
    return true;
}

void RegularFile::setOpenHook(OpenHook hook)
{
    sOpenHook.store(hook);
}

bool RegularFile::isRegular(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RegularFile::open(const QString &path, qint64 maxSize, QFile &file, QString &error, Links links)
{
    // The embedded resources are no files of the system.
    if (path.startsWith(QLatin1String(":/"))) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return false;
        }
        return true;
    }
    struct stat st;
    const int at = openPath(path, maxSize, st, error, links);
    if (at < 0)
        return false;
    // Only a regular file is opened for reading, through the descriptor
    // that was checked, so what is read is what was checked.
    const QByteArray reopen = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(at);
    const int fd = ::open(reopen.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int saved = errno;
    ::close(at);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(saved));
        return false;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        error = tr("%1 changed while it was opened.").arg(path);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool RegularFile::readPart(QIODevice &file, qint64 maxSize, QByteArray &bytes, bool &more, QString &error)
{
    bytes.clear();
    more = false;
    // One byte more than the bound tells a file that goes on past it (a
    // size of 0 says nothing of a file of the system that reads without
    // end); it is never held whole.
    const qint64 bound = qMax<qint64>(0, qMin(maxSize, kLargestBound));
    const qint64 limit = bound + 1;
    constexpr qint64 chunk = 1 << 20;
    // Room for what the file says it holds, so that a large file is not
    // copied as the bytes grow. The size read still decides, and what is
    // taken on the file's word alone is capped: a file that says more than
    // it holds must not cost memory it never fills.
    constexpr qint64 kLargestReserve = qint64(256) << 20;
    const qint64 told = file.size();
    if (told > 0)
        bytes.reserve(int(qMin(qMin(told, bound), kLargestReserve) + chunk + 1));
    // Whole chunks are read (a file of the system may take reads of whole
    // records only); what lies past the bound is not kept.
    while (qint64(bytes.size()) < limit) {
        const int had = bytes.size();
        bytes.resize(had + int(chunk));
        const qint64 n = file.read(bytes.data() + had, chunk);
        if (n < 0) {
            bytes.clear();
            error = file.errorString();
            return false;
        }
        bytes.resize(had + int(qMin(n, limit - had)));
        if (n == 0)
            break;
    }
    if (qint64(bytes.size()) > bound) {
        bytes.truncate(int(bound));
        more = true;
    }
    return true;
}

bool RegularFile::readAll(QIODevice &file, const QString &path, qint64 maxSize, QByteArray &bytes, QString &error,
                          bool *pastBound)
{
    if (pastBound)
        *pastBound = false;
    bool more = false;
    if (!readPart(file, maxSize, bytes, more, error))
        return false;
    if (more) {
        bytes.clear();
        error = tr("%1 is too large (more than %2 bytes).").arg(path).arg(qMin(maxSize, kLargestBound));
        if (pastBound)
            *pastBound = true;
        return false;
    }
    return true;
}
