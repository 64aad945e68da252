#include "regularfile.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<RegularFile::OpenHook> sOpenHook{nullptr};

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
    return tr("no regular file");
}

} // namespace

void RegularFile::setOpenHook(OpenHook hook)
{
    sOpenHook.store(hook);
}

bool RegularFile::isRegular(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RegularFile::open(const QString &path, qint64 maxSize, QFile &file, QString &error)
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
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A name that is no regular file now is not opened at all (opening a
    // device may do something of its own).
    if (::stat(name.constData(), &st) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = tr("%1 is %2, not a regular file.").arg(path, kindOf(st.st_mode));
        return false;
    }
    if (OpenHook hook = sOpenHook.load())
        hook(path);
    // Not blocking, in case the name was changed to a FIFO since the test;
    // what was opened is tested again, and only that is read.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = tr("%1 is %2, not a regular file.").arg(path, kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    if (st.st_size > maxSize) {
        error = tr("%1 is too large (%2 bytes, at most %3).").arg(path).arg(qint64(st.st_size)).arg(maxSize);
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
