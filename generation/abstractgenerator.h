#ifndef ABSTRACTGENERATOR_H
#define ABSTRACTGENERATOR_H

#include <atomic>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include "cantypes.h"
#include "outputfile.h"

class ObjectDataBase;
class QThread;

// Base of every output generator. One object writes one output file (or a
// fixed pair) of one generation run: it is configured through the setters,
// tested with checkWritability, started once in a worker thread of its own,
// awaited with wait() and then destroyed by its owner.
//
// Contract of startGeneration, kept by every generator class (the helper
// startJobThread does steps 4 to 6):
//  1. while running, return Busy and change nothing;
//  2. set the object name to the class's fixed label;
//  3. prepare further where the class needs it;
//  4. create a QThread child, move the generator to it and start it;
//  5. queue doJob on the generator;
//  6. set running and return Done.
//
// Contract of doJob: hold a JobScope for the whole job. It sets running and
// the database's write protection, and on every way out of the job (also
// an early return when the output file cannot be opened) releases the
// protection, clears running, ends the thread's event loop and emits
// progress(100) last. Declare the output file after the JobScope so that it
// is closed before the scope ends. A job that cannot open or write its file
// calls setError and records every file it wrote with addGeneratedFile.
class AbstractGenerator : public QObject
{
    Q_OBJECT

public:
    // Results of the setters, startGeneration and abortGeneration.
    enum ResultCode : quint8 {
        Done = 0,
        FolderMissing = 1,
        FolderUnreadable = 2,
        NoDatabase = 3,
        LineMissing = 4,
        Busy = 5,
        NotRunning = 6
    };

    AbstractGenerator();
    ~AbstractGenerator() override;

    quint8 setOutputDirectory(const QString &folder);
    quint8 setProjectName(const QString &name);
    quint8 setDataBase(ObjectDataBase *database);
    quint8 setActiveLine(quint8 line);

    bool getWasError() const;
    QString getLastErrorString() const;
    bool isRunning() const { return mRunning.load(); }

    // Returns when the job has ended (running cleared or the worker thread
    // stopped). The caller's event loop keeps running meanwhile, so queued
    // signals are delivered; it sleeps in the event loop instead of spinning.
    void wait();

    // Sets forced multi-line when the misc setting "generateML" is exactly
    // "true".
    void checkForceMLFlag();

    // The device's CAN lines: the project's nodes 0 to 239 in ascending
    // order (the object clipboard 254 and the import staging 255 are none).
    static QList<quint8> realLines(const ObjectDataBase *database);
    // The one multi-line decision every generated file of a run follows:
    // two or more real lines, or the misc setting "generateML" exactly
    // "true".
    static bool isMultiLineDevice(const ObjectDataBase *database);

    // The stack's value macro of a 24-, 40-, 48- or 64-bit value ("0" for
    // every other type), bytes most significant first.
    static QString convertValue(CAN::CANopenDataType type, quint64 unsignedValue,
                                qint64 signedValue);

    // Lets output files take only this many more bytes in all, after which
    // every write fails as on a full disk; -1 lifts the limit. For tests.
    static void limitOutputSpace(qint64 bytes);

    // The one road of every file a run writes into the output folder, for
    // the generators' files and the run's own alike. The file is written
    // through a temporary file beside the target, so a failed write leaves
    // the previous file as it was; it remembers its first failed write,
    // whichever way it is written to (directly or through a text stream),
    // and takes part in limitOutputSpace. Null, with the system's reason,
    // when it cannot be opened.
    static OutputFile *openCheckedFile(const QString &filePath, QObject *parent, QString *reason);
    // Gives each file its target's name when every one of them was written
    // completely (streamOk false counts as an incomplete write), else
    // replaces none and removes the new files. False with the file and the
    // reason when any write, the last buffered part or a rename failed;
    // committed lists the targets replaced before a failed rename.
    static bool commitCheckedFiles(const QList<OutputFile *> &files, bool streamOk, OutputFile::Existing existing,
                                   QStringList *committed, QString *failedPath, QString *reason);

    // The thread created by startGeneration; null before.
    QThread *getWorkerThread() const { return mWorkerThread.data(); }
    // Every file the job wrote, as full paths.
    QStringList getGeneratedFiles() const;
    // Notes for the user gathered by the job (plain texts); the run prints
    // them as hints after the job's end line.
    QStringList getHints() const;

    virtual bool checkWritability() = 0;
    virtual quint8 startGeneration() = 0;
    virtual quint8 abortGeneration() = 0;

    // Set by the run before the start (see the generator sequence).
    bool multiLine = false;
    bool j1939Present = false;
    bool multiProtocol = false;

public slots:
    virtual void doJob() = 0;

signals:
    void progress(quint8 percentage);

protected:
    // Keeps the doJob contract for the scope of a job.
    class JobScope
    {
    public:
        explicit JobScope(AbstractGenerator *generator);
        ~JobScope();
        JobScope(const JobScope &) = delete;
        JobScope &operator=(const JobScope &) = delete;

    private:
        AbstractGenerator *mGenerator;
    };

    // Steps 1, 2 and 4 to 6 of the startGeneration contract; prepare is run
    // between the label and the thread (step 3) when given.
    template <typename Prepare>
    quint8 startJobThread(const QString &label, Prepare prepare)
    {
        if (mRunning.load())
            return Busy;
        setObjectName(label);
        prepare();
        return launchThread();
    }
    quint8 startJobThread(const QString &label)
    {
        return startJobThread(label, [] {});
    }

    // abortGeneration for every generator class: NotRunning when idle, else
    // the abort request is set.
    quint8 requestAbort();

    // True when the target file does not exist or can be written; also for
    // a name that is no regular file, which the job then refuses with its
    // reason.
    bool isTargetWritable(const QString &filePath) const;

    void setError(const QString &text);
    // The job's output file, written through a temporary file beside the
    // target so a failed job leaves the previous file as it was. Only a
    // regular file is replaced: a target name that is a symbolic link, a
    // FIFO, a device or a folder is refused and what it stands for is not
    // touched. Null, with the error set, when it cannot be opened; the file
    // is a child of the generator.
    OutputFile *openOutputFile(const QString &filePath);
    // For a generator that keeps part of its previous file: reads that file
    // once, through one descriptor, into content (left empty when there is
    // none). A link of its name is not followed and a FIFO not waited on;
    // such a name is refused as openOutputFile refuses it, and a file that
    // cannot be read, or is larger than maxSize bytes, is refused too and
    // left as it is. False, with the error set, on refusal.
    bool readPreviousOutput(const QString &filePath, qint64 maxSize, QByteArray &content);
    // Replaces the target with what was written; false, with the error and
    // its reason set and the previous file left as it was, when any write to
    // the file failed (also one of a text stream: pass its status as
    // streamOk), its last buffered part could not be written or the
    // replacement failed. A committed file is recorded as written.
    bool commitOutputFile(OutputFile *file, bool streamOk = true);
    // The same for files that belong together: none replaces its target
    // unless all of them were written completely.
    bool commitOutputFiles(const QList<OutputFile *> &files, bool streamOk = true);
    void addGeneratedFile(const QString &filePath);
    void addHint(const QString &text);

    quint8 activeLine = 0;
    std::atomic<bool> abortRequested{false};
    QString projectName;
    QString outputDirectory;
    QPointer<ObjectDataBase> database;
    QString toolVersion;
    bool forcedMultiLine = false;

private:
    quint8 launchThread();

    std::atomic<bool> mRunning{false};
    QPointer<QThread> mWorkerThread;
    bool mWasError = false;
    QString mLastError;
    QStringList mGeneratedFiles;
    QStringList mHints;
};

#endif // ABSTRACTGENERATOR_H
