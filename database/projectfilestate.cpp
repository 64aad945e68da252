#include "projectfilestate.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

namespace {

qint64 modificationNs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

QString cleanAbsolute(const QString &name)
{
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

} // namespace

void ProjectFileHash::StateDeleter::operator()(XXH3_state_s *state) const
{
    XXH3_freeState(state);
}

ProjectFileHash::ProjectFileHash()
    : mState(XXH3_createState())
{
    if (!mState)
        throw std::bad_alloc();
    XXH3_128bits_reset(mState.get());
}

ProjectFileHash::~ProjectFileHash() = default;

void ProjectFileHash::addData(const char *data, qint64 size)
{
    if (size > 0)
        XXH3_128bits_update(mState.get(), data, size_t(size));
}

QByteArray ProjectFileHash::result() const
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(mState.get()));
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), int(sizeof canonical.digest));
}

QByteArray ProjectFileHash::hash(const QByteArray &data)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(data.constData(), size_t(data.size())));
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), int(sizeof canonical.digest));
}

bool ProjectFileState::sameFile(const ProjectFileState &other) const
{
    return size == other.size && modifiedNs == other.modifiedNs
        && (hash.isEmpty() || other.hash.isEmpty() || hash == other.hash);
}

bool ProjectFileState::describes(const QString &name) const
{
    return isKnown() && !name.isEmpty() && cleanAbsolute(name) == cleanAbsolute(path);
}

ProjectFileState ProjectFileState::of(const QString &path, bool withHash)
{
    // Opened as the project file is read: a FIFO or a device of that name is
    // not waited on, and counts as no file.
    QFile file;
    QString error;
    if (!RegularFile::open(path, RegularFile::kMaxProjectFileSize, file, error))
        return ofDescriptor(-1, path, withHash);
    return ofDescriptor(file.handle(), path, withHash);
}

QString ProjectFileState::linkedFile(const QString &path, int fd)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    if (name.isEmpty() || ::lstat(name.constData(), &named) != 0 || !S_ISLNK(named.st_mode))
        return QString();
    char *const resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return QString();
    const QByteArray target(resolved);
    std::free(resolved);
    struct stat led;
    struct stat opened;
    if (::lstat(target.constData(), &led) != 0 || !S_ISREG(led.st_mode))
        return QString();
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != led.st_dev || opened.st_ino != led.st_ino))
        return QString();
    return QFile::decodeName(target);
}

ProjectFileState ProjectFileState::ofDescriptor(int fd, const QString &path, bool withHash)
{
    ProjectFileState state;
    state.path = path;
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return state;
    state.linkTarget = linkedFile(path, fd);
    if (!withHash) {
        state.size = qint64(status.st_size);
        state.modifiedNs = modificationNs(status);
        return state;
    }

    // Hashed up to one byte past the largest project file, whatever size
    // the file reports (a file of the system may say 0 and never end).
    ProjectFileHash hash;
    char buffer[64 * 1024];
    const qint64 limit = RegularFile::kMaxProjectFileSize + 1;
    qint64 size = 0;
    // Whole buffers are read (a file of the system may take reads of whole
    // records only); what lies past the bound is not hashed.
    while (size < limit) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const qint64 taken = qMin(qint64(n), limit - size);
        hash.addData(buffer, taken);
        size += taken;
    }
    state.size = size;
    state.modifiedNs = modificationNs(status);
    // A file past the bound is no project file: it has no hash, and its
    // size, one past the bound, tells that it is too large.
    if (size <= RegularFile::kMaxProjectFileSize)
        state.hash = hash.result();
    return state;
}

ProjectFileState ProjectFileState::ofReadFile(int fd, const QString &path, qint64 size, const QByteArray &hash)
{
    ProjectFileState state;
    state.path = path;
    state.size = size;
    state.hash = hash;
    struct stat status;
    if (fd >= 0 && ::fstat(fd, &status) == 0) {
        state.modifiedNs = modificationNs(status);
        state.linkTarget = linkedFile(path, fd);
    }
    return state;
}
