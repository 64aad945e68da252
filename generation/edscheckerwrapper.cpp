/*
 * Runs an external checker program on an EDS file without blocking for its result. A path has to
 * be accepted by setCheckerPath before startEDSCheck can succeed; after that the process and a
 * single-shot timer run side by side. Whether the process ends by itself or is killed by stop or
 * the time limit, processFinished emits finished, after which getResults can fetch the output.
 */
#include "edscheckerwrapper.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

EdsCheckerWrapper::EdsCheckerWrapper(QObject *parent)
    : QObject(parent)
{
}

bool EdsCheckerWrapper::setCheckerPath(QString path)
{
    // A rejected path leaves the earlier one in place.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    mCheckerPath = path;
    return true;
}

bool EdsCheckerWrapper::startEDSCheck(QString edsFile)
{
    if (!QFileInfo(edsFile).isFile())
        return false;
    mEdsFile = edsFile;
    if (mCheckerPath.isEmpty())
        return false;

    mProcess = new QProcess(this);
    connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { processFinished(exitCode); });

    // The profile database is expected in the checker's own folder.
    const QString profileDb = QFileInfo(mCheckerPath).absoluteDir().absolutePath() + "/v301.codb";
    const QStringList args = {"-e", mEdsFile, "-d", profileDb};
    mProcess->start(mCheckerPath, args, QIODevice::ReadWrite);
    // A program that cannot be executed fails at once; report that as a
    // failed start so the run does not wait for it.
    if (!mProcess->waitForStarted(10000)) {
        qDebug() << "EDS checker did not start:" << mCheckerPath << mProcess->errorString();
        // Disconnected before deletion, so a failed start is reported by the return value alone
        // and not by finished as well.
        mProcess->disconnect(this);
        delete mProcess;
        return false;
    }
    qDebug() << "start " << mCheckerPath << args;

    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &EdsCheckerWrapper::timeLimitReached);
    mTimer->start(mTimeLimitMs);
    return true;
}

QString EdsCheckerWrapper::getResults() const
{
    if (!mProcess)
        return QString();
    // Reading empties the process's buffer, so a second call returns only output that arrived
    // since.
    QByteArray out = mProcess->readAllStandardOutput();
    const int zero = out.indexOf('\0');
    if (zero >= 0)
        out.truncate(zero);
    return QString::fromLatin1(out);
}

void EdsCheckerWrapper::stop()
{
    if (mProcess && mProcess->state() != QProcess::NotRunning)
        mProcess->kill();
}

void EdsCheckerWrapper::timeLimitReached()
{
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        // Set before the kill, so that it already holds when finished is emitted.
        mTimedOut = true;
        mProcess->kill();
    }
}

void EdsCheckerWrapper::processFinished(int exitcode)
{
    if (mTimer)
        mTimer->stop();
    qDebug() << exitcode << "= exitcode";
    emit finished();
}
