#include "abstractgenerator.h"

#include <QDebug>
#include "outputfile.h"

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

AbstractGenerator::AbstractGenerator()
    : QObject(nullptr)
    , toolVersion(QCoreApplication::applicationVersion())
{
}

AbstractGenerator::~AbstractGenerator()
{
    // The thread is a child of this object; it must not be destroyed while
    // it still runs.
    if (mWorkerThread && mWorkerThread->isRunning()) {
        mWorkerThread->quit();
        mWorkerThread->wait();
    }
}

quint8 AbstractGenerator::setOutputDirectory(const QString &folder)
{
    if (mRunning.load())
        return Busy;
    outputDirectory = folder;
    const QFileInfo info(folder);
    if (!info.exists())
        return FolderMissing;
    if (!info.isReadable())
        return FolderUnreadable;
    return Done;
}

quint8 AbstractGenerator::setProjectName(const QString &name)
{
    if (mRunning.load())
        return Busy;
    projectName = name;
    return Done;
}

quint8 AbstractGenerator::setDataBase(ObjectDataBase *db)
{
    if (mRunning.load())
        return Busy;
    if (!db)
        return NoDatabase;
    database = db;
    return db->getNodes().isEmpty() ? NoDatabase : Done;
}

quint8 AbstractGenerator::setActiveLine(quint8 line)
{
    if (mRunning.load())
        return Busy;
    activeLine = line;
    if (database && !database->existNode(line))
        return LineMissing;
    return Done;
}

bool AbstractGenerator::getWasError() const
{
    return mWasError;
}

QString AbstractGenerator::getLastErrorString() const
{
    return mLastError;
}

QStringList AbstractGenerator::getGeneratedFiles() const
{
    return mGeneratedFiles;
}

void AbstractGenerator::wait()
{
    if (!mWorkerThread)
        return;
    // The loop ends with the thread or with the job's last progress report,
    // whichever comes first; both are queued to this thread. The connections
    // are made before the state is tested, so no end can be missed.
    QEventLoop loop;
    const QMetaObject::Connection finished =
        connect(mWorkerThread.data(), &QThread::finished, &loop, &QEventLoop::quit);
    const QMetaObject::Connection done = connect(this, &AbstractGenerator::progress, &loop, [&loop](quint8 value) {
        if (value == 100)
            loop.quit();
    });
    if (mWorkerThread && mWorkerThread->isRunning() && mRunning.load())
        loop.exec();
    // The connections end with the loop; a worker thread that is never
    // destroyed would otherwise keep them until the program ends.
    disconnect(finished);
    disconnect(done);
}

void AbstractGenerator::checkForceMLFlag()
{
    if (database && database->getMiscSettingsValue(QStringLiteral("generateML")) == QLatin1String("true"))
        forcedMultiLine = true;
}

QList<quint8> AbstractGenerator::realLines(const ObjectDataBase *database)
{
    QList<quint8> lines;
    if (!database)
        return lines;
    for (quint8 node : database->getNodes()) {
        if (node <= 239)
            lines << node;
    }
    return lines;
}

bool AbstractGenerator::isMultiLineDevice(const ObjectDataBase *database)
{
    if (!database)
        return false;
    return realLines(database).size() >= 2
        || database->getMiscSettingsValue(QStringLiteral("generateML")) == QLatin1String("true");
}

QString AbstractGenerator::convertValue(CAN::CANopenDataType type, quint64 unsignedValue,
                                        qint64 signedValue)
{
    const char *format = nullptr;
    int bytes = 0;
    quint64 value = unsignedValue;
    switch (type) {
    case CAN::INTEGER24:
        format = "I24_SET(";
        bytes = 3;
        value = quint64(signedValue);
        break;
    case CAN::UNSIGNED24:
        format = "U24_SET(";
        bytes = 3;
        break;
    case CAN::UNSIGNED40:
        format = "U40_SET(";
        bytes = 5;
        break;
    case CAN::TIME_OF_DAY:
    case CAN::TIME_DIFFERENCE:
    case CAN::UNSIGNED48:
        format = "U48_SET(";
        bytes = 6;
        break;
    case CAN::UNSIGNED64:
        format = "U64_SET(";
        bytes = 8;
        break;
    default:
        return QStringLiteral("0");
    }
    QString text = QLatin1String(format);
    for (int i = bytes - 1; i >= 0; --i) {
        text += QStringLiteral("0x%1").arg(uint((value >> (8 * i)) & 0xFF), 2, 16, QLatin1Char('0'));
        if (i > 0)
            text += QLatin1Char(',');
    }
    return text + QLatin1Char(')');
}

quint8 AbstractGenerator::launchThread()
{
    auto *thread = new QThread(this);
    mWorkerThread = thread;
    moveToThread(thread);
    // Running is set before the job can start, so a quick job's end can
    // never be overwritten by it.
    mRunning.store(true);
    thread->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(this, "doJob", Qt::QueuedConnection);
    return Done;
}

quint8 AbstractGenerator::requestAbort()
{
    if (!mRunning.load())
        return NotRunning;
    abortRequested.store(true);
    return Done;
}

bool AbstractGenerator::isTargetWritable(const QString &filePath) const
{
    // A link, FIFO, device or folder of that name is never written; the job
    // reports it as its failure rather than the run skipping it quietly.
    if (!OutputFile::refusalOf(filePath).isEmpty())
        return true;
    const QFileInfo info(filePath);
    return !info.exists() || info.isWritable();
}

void AbstractGenerator::setError(const QString &text)
{
    mWasError = true;
    mLastError = text;
}

void AbstractGenerator::addGeneratedFile(const QString &filePath)
{
    if (!mGeneratedFiles.contains(filePath))
        mGeneratedFiles << filePath;
}

AbstractGenerator::JobScope::JobScope(AbstractGenerator *generator)
    : mGenerator(generator)
{
    mGenerator->mRunning.store(true);
    if (mGenerator->database)
        mGenerator->database->setLockWriteAccess(true);
}

AbstractGenerator::JobScope::~JobScope()
{
    if (mGenerator->database)
        mGenerator->database->setLockWriteAccess(false);
    mGenerator->mRunning.store(false);
    if (QThread *thread = mGenerator->mWorkerThread.data())
        thread->quit();
    emit mGenerator->progress(100);
}

void AbstractGenerator::addHint(const QString &text)
{
    qDebug() << objectName() << text;
    mHints << text;
}

QStringList AbstractGenerator::getHints() const
{
    return mHints;
}

namespace {

// Bytes that output files may still take; -1 without a limit. A test sets it
// to make writes fail as on a full disk.
std::atomic<qint64> sOutputSpace{-1};

// The system's text for a failed write where Qt has none of its own.
QString writeFailure(const QFileDevice &file, int savedErrno)
{
    const QString text = file.errorString();
    if (savedErrno != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        return qt_error_string(savedErrno);
    return text;
}

// An output file that remembers its first failed write, whichever way the
// generator writes to it (directly or through a text stream), so that no
// short file can be committed.
class CheckedOutputFile : public OutputFile
{
public:
    CheckedOutputFile(const QString &path, QObject *parent)
        : OutputFile(path, parent)
    {
    }

    QString failure;

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        if (!failure.isEmpty())
            return -1;
        qint64 space = sOutputSpace.load();
        while (space >= 0 && !sOutputSpace.compare_exchange_weak(space, qMax<qint64>(space - length, 0))) {
        }
        if (space >= 0 && length > space) {
            failure = qt_error_string(ENOSPC);
            return -1;
        }
        errno = 0;
        const qint64 written = OutputFile::writeData(data, length);
        if (written != length)
            failure = writeFailure(*this, errno);
        return written;
    }
};

} // namespace

void AbstractGenerator::limitOutputSpace(qint64 bytes)
{
    sOutputSpace.store(bytes);
}

OutputFile *AbstractGenerator::openCheckedFile(const QString &filePath, QObject *parent, QString *reason)
{
    auto *file = new CheckedOutputFile(filePath, parent);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (reason)
            *reason = writeFailure(*file, errno);
        delete file;
        return nullptr;
    }
    return file;
}

OutputFile *AbstractGenerator::openOutputFile(const QString &filePath)
{
    QString reason;
    OutputFile *file = openCheckedFile(filePath, this, &reason);
    if (!file)
        setError(tr("The file %1 could not be opened for writing: %2.").arg(filePath, reason));
    return file;
}

bool AbstractGenerator::readPreviousOutput(const QString &filePath, qint64 maxSize, QByteArray &content)
{
    OutputFile::Found found = OutputFile::Missing;
    QString reason;
    if (OutputFile::readExisting(filePath, maxSize, content, &found, &reason) || found == OutputFile::Missing)
        return true;
    if (found == OutputFile::NoRegularFile)
        setError(tr("The file %1 could not be opened for writing: %2.").arg(filePath, reason));
    else
        setError(tr("The file %1 could not be read; it was left unchanged (%2).").arg(filePath, reason));
    return false;
}

bool AbstractGenerator::commitOutputFile(OutputFile *file, bool streamOk)
{
    if (!file)
        return false;
    return commitOutputFiles({file}, streamOk);
}

bool AbstractGenerator::commitOutputFiles(const QList<OutputFile *> &files, bool streamOk)
{
    QString failedPath;
    QString failure;
    QStringList committed;
    const bool ok = commitCheckedFiles(files, streamOk, OutputFile::ReplaceExisting, &committed, &failedPath, &failure);
    for (const QString &path : qAsConst(committed))
        addGeneratedFile(path);
    if (ok)
        return true;
    if (!failedPath.isEmpty())
        setError(tr("The file %1 could not be written: %2; the previous file was left unchanged.")
                     .arg(failedPath, failure));
    return false;
}

bool AbstractGenerator::commitCheckedFiles(const QList<OutputFile *> &files, bool streamOk,
                                           OutputFile::Existing existing, QStringList *committed,
                                           QString *failedPath, QString *reason)
{
    // Every file is written out and checked before the first one replaces
    // its target, so that a failure leaves all previous files as they were.
    QString failedName;
    QString failure;
    for (OutputFile *file : files) {
        if (!file)
            return false;
        auto *checked = dynamic_cast<CheckedOutputFile *>(file);
        // The rest still buffered is written before the verdict, so a full
        // disk shows here with its reason.
        errno = 0;
        if (checked && !checked->failure.isEmpty())
            failure = checked->failure;
        else if (!file->flush())
            failure = writeFailure(*file, errno);
        else if (checked && !checked->failure.isEmpty())
            failure = checked->failure;
        else if (!streamOk)
            failure = tr("the text could not be written completely");
        if (!failure.isEmpty()) {
            failedName = file->fileName();
            break;
        }
    }
    if (failure.isEmpty()) {
        for (OutputFile *file : files) {
            errno = 0;
            if (!file->commit(existing)) {
                failedName = file->fileName();
                failure = writeFailure(*file, errno);
                break;
            }
            if (committed)
                *committed << file->fileName();
        }
        if (failure.isEmpty())
            return true;
    }
    for (OutputFile *file : files) {
        if (file->isOpen())
            file->cancelWriting();
    }
    if (failedPath)
        *failedPath = failedName;
    if (reason)
        *reason = failure;
    return false;
}
