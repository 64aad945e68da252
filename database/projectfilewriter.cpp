#include "projectfilewriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ProjectFileWriter::StepHook> sStepHook{nullptr};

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

// Copies the file at from to to through a synced temporary file.
bool copyFile(const QString &from, const QString &to, QString &error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        error = target.errorString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            error = source.errorString();
            return false;
        }
        errno = 0;
        if (target.write(chunk) != chunk.size()) {
            error = reasonOf(target, errno);
            return false;
        }
    }
    errno = 0;
    if (!target.flush() || !target.commit()) {
        error = reasonOf(target, errno);
        return false;
    }
    return true;
}

} // namespace

void ProjectFileWriter::setStepHook(StepHook hook)
{
    sStepHook.store(hook);
}

ProjectFileWriter::ProjectFileWriter(const QString &path)
    : mPath(path)
    , mFile(path)
{
}

ProjectFileWriter::~ProjectFileWriter()
{
    // A save that did not reach its commit leaves no temporary file.
    if (mFile.isOpen())
        mFile.cancelWriting();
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
    errno = 0;
    if (!mFile.open(QIODevice::WriteOnly)) {
        fail(reasonOf(mFile, errno));
        return false;
    }
    step(Opened);
    return true;
}

bool ProjectFileWriter::write(const QByteArray &data)
{
    if (mFailed || !mFile.isOpen())
        return false;
    errno = 0;
    if (mFile.write(data) != data.size()) {
        fail(reasonOf(mFile, errno));
        mFile.cancelWriting();
        return false;
    }
    return true;
}

bool ProjectFileWriter::commit()
{
    if (mFailed || !mFile.isOpen())
        return false;
    // The buffered rest is written now, so a full disk shows here with its
    // own reason rather than as a failed commit.
    errno = 0;
    if (!mFile.flush()) {
        fail(reasonOf(mFile, errno));
        mFile.cancelWriting();
        return false;
    }
    step(Written);

    if (!keepBackup())
        qDebug() << "ProjectFileWriter: no backup of" << mPath << mError;
    step(BackupKept);

    errno = 0;
    if (!mFile.commit()) {
        fail(reasonOf(mFile, errno));
        return false;
    }
    syncFolder(mPath);
    step(Committed);
    return true;
}

bool ProjectFileWriter::keepBackup()
{
    const QByteArray target = QFile::encodeName(mPath);
    struct stat status;
    if (::stat(target.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return true; // no previous file to keep

    const QString backup = mPath + QStringLiteral(".bak");
    const QByteArray backupName = QFile::encodeName(backup);
    // The older backup goes first; the target itself is never touched.
    ::unlink(backupName.constData());
    if (::link(target.constData(), backupName.constData()) == 0) {
        syncFolder(backup);
        return true;
    }
    // A file system without hard links gets a copy.
    QString error;
    if (copyFile(mPath, backup, error))
        return true;
    mError = error;
    return false;
}
