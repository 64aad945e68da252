#ifndef POSTGENPROCESSOR_H
#define POSTGENPROCESSOR_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

class EdsCheckerWrapper;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProgressHandler;

// The step after the last generator of a run: the user's post-generation
// command, the outside EDS checker, the line-ending conversion of the
// generated files and the closing message. The steps are chained through
// proceedGeneration(); a step that waits for an outside program resumes the
// chain from the event loop.
class PostGenProcessor : public QObject
{
    Q_OBJECT

public:
    PostGenProcessor(OutputHandlerBase *output, PostGenProgressHandler *progress,
                     QObject *parent = nullptr);

    void setProjectValues(QPointer<ObjectDataBase> database, QString projectFolder,
                          QString projectName);
    void setIsJ9139Supported(bool supported);
    void setStartedHidden(bool hidden);
    // Files the run wrote; their line endings are converted besides the
    // fixed list of stack sources.
    void setGeneratedFiles(const QStringList &fileNames);

    // Runs the step. With a progress sink it returns once the command step
    // is through (EDS checkers may still run); without one (console) it
    // returns only when the whole chain has ended.
    void start();
    void adjustLineEndings();

    // The argument list of a command: the template is split at blanks, then
    // the placeholders %P, %D and %N are replaced in each part, so a folder
    // with blanks stays one argument. An empty template gives no argument.
    static QStringList buildArguments(const QString &argumentTemplate, const QString &projectFolder,
                                      const QString &projectName);

    void setEdsCheckerTimeLimit(int ms) { mEdsCheckerTimeLimitMs = ms; }
    bool isChainRunning() const { return mStage != 0 || mChainActive; }

signals:
    void proceedGeneration();
    // The closing message has been printed.
    void chainFinished();

private slots:
    void edsCheckFinished();
    void proceedGenerationSlot();
    void startEdsCheck();
    void postGenProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void postGenProcessReadyReadStandardError();
    void postGenProcessReadyReadStandardOutput();
    void cancelPostGenProcess();
    void postGenProcessError(QProcess::ProcessError error);

private:
    void printOutput(QByteArray data, bool errorStream);
    void moveOn(int stage);

    QPointer<ObjectDataBase> mDataBase;
    QString mProjectFolder;
    QString mProjectName;
    QPointer<QProcess> mProcess;
    bool mWaitForCommand = false;
    int mExitCode = 0;
    bool mErrorHeaderShown = false;
    bool mOutputHeaderShown = false;
    bool mJ1939Supported = false;
    bool mStartedHidden = false;
    QList<EdsCheckerWrapper *> mEdsCheckers;
    OutputHandlerBase *mOutput;
    PostGenProgressHandler *mProgress;
    int mStage = 0;

    QStringList mGeneratedFiles;
    // Why the command ended abnormally (failed start, crash); empty when it
    // ran normally or there was none.
    QString mCommandProblem;
    bool mChainActive = false;
    int mEdsCheckerTimeLimitMs;
};

#endif // POSTGENPROCESSOR_H
