#include "outputfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        mTemporary = mName + '.'
            + QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 16).rightJustified(6, '0');
        fd = ::openat(mFolder, mTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      keepPermissions ? 0600 : permissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        setErrorString(systemError(errno));
        mTemporary.clear();
        release();
        return false;
    }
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

bool OutputFile::commit()
{
    if (!isOpen() || mTemporary.isEmpty()) {
        setErrorString(tr("the file is not open"));
        return false;
    }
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
    QFile::close();
    if (error() != NoError) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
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
    if (mFolder >= 0)
        ::close(mFolder);
    mFolder = -1;
}
