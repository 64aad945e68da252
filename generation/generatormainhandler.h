#ifndef GENERATORMAINHANDLER_H
#define GENERATORMAINHANDLER_H

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "generatorregistry.h"
#include "outputfile.h"

class AbstractGenerator;
class CliProjectHandler;
class ModelChecker;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProcessor;
class PostGenProgressHandler;

// One generation run over an open project: line classification, caches,
// model check with its log file, output folder test, the generators that
// the project's lines call for (one after another, each in its own worker
// thread), then the post-generation step. Every message goes to the
// message sink given at construction; the result comes with finished().
class GeneratorMainHandler : public QObject
{
    Q_OBJECT

public:
    enum GeneratorResult {
        Success = 0,           // every step ran and every generator wrote its files
        CheckFailed = 2,       // the model check found errors that were not to be ignored
        OutputNotWritable = 3, // the output folder cannot be written
        GeneratorFailed = 4    // every step ran, but a generator failed or was not writable
    };
    Q_ENUM(GeneratorResult)

    GeneratorMainHandler(OutputHandlerBase *output, PostGenProgressHandler *progress,
                         QObject *parent = nullptr);
    ~GeneratorMainHandler() override;

    void setStartedHidden(bool hidden);
    void setIsJ9139Supported(bool supported);
    // Points the run at a project database of the caller; the handler's own
    // database stays its child but is no longer used.
    void openProject(QPointer<ObjectDataBase> database, QString outputDirectory,
                     QString projectName);

    // The console program's way into a project (see CliProjectHandler): each
    // returns whether it succeeded; projectError() tells why one failed.
    // Whether the run will save the project it opens (see
    // ObjectDataBase::setHashesOpenedFile); called before openProject.
    void setProjectSaved(bool saved);
    // Whether the process ends right after the run, with nothing saved or
    // read after it: the run then leaves its caches to the process end
    // instead of freeing them record by record.
    void setRunEndsProcess(bool ends) { mRunEndsProcess = ends; }
    bool setImportFile(QString path);
    bool applyDbModifier(QString path);
    bool saveProject();
    QString projectError() const;

    // One whole run; emits finished before it returns. Not re-entrant.
    void generateOutput(bool ignoreCheckErrors);

    // The steps of the generator sequence that have operations of their own.
    void generateJ1939Safety();
    void handleEdsGeneration(bool &multiLine, unsigned char &line, QList<QString> &edsDefines);
    // The EDS variants of a line: the empty define first, then every
    // distinct "eds_define" of its objects and sub-objects in order of first
    // appearance.
    QList<QString> getEdsDefines(quint8 line);

    void runPostGenProcess();

    // The entry operations of the model check that a run calls, each given
    // the run's checker (whose newError reaches the message sink). They are
    // the checker's own unless a test replaces them to script the verdicts.
    struct CheckEntries
    {
        std::function<quint32(ModelChecker &, ObjectDataBase *)> global;
        std::function<quint32(ModelChecker &, quint8, ObjectDataBase *, bool &)> canopen;
        std::function<quint32(ModelChecker &, quint8, quint8, ObjectDataBase *, QList<unsigned int>)> j1939;
    };
    static CheckEntries defaultCheckEntries();
    void setCheckEntries(const CheckEntries &entries);

signals:
    void finished(GeneratorMainHandler::GeneratorResult result);
    void doneCorrection();

public slots:
    // Opens a project file into the handler's own database and points the
    // run at it.
    bool openProject(QString filePath);
    void handleCheckError(const QString &finding);
    void generatorProgress(quint8 percentage);

private:
    int lineType(quint8 line) const;
    bool useV4() const;
    bool isCanopenLine(quint8 line) const;
    bool isJ1939Line(quint8 line) const;

    void classifyLines();
    // Caches the records and names of every sub-index of the line.
    void cacheLineSubs(quint8 line);
    // Gives up the records the run cached.
    void dropRunCaches();
    // The most sub-indices of a line whose records the run caches before
    // the check (about 18 MB of records).
    static constexpr int kWholeLineSubs = 65536;
    quint32 checkModel();
    // Writes the check log; true when the run may go on.
    bool handleCheckLog(quint32 errors, bool ignoreCheckErrors);
    // Writes the sink's log to path whole or not at all; false with the
    // reason when it was not written.
    bool writeCheckLog(const QString &path, OutputFile::Existing existing, QString *reason);
    void runGeneratorSequence();
    // The steps of the sequence, in its order.
    void runIndicesStep();
    void runObjectDocumentSteps(const QList<unsigned char> &canopenLines);
    void runCanopenSourceSteps();
    void runMultiProtocolSteps(const QList<unsigned char> &j1939Lines);
    void runSrdoStep();
    void runDefineStep();
    void runJ1939SourceSteps(const QList<unsigned char> &j1939Lines);
    void runExternalDeclarationSteps();
    void runCanopenDescriptionSteps(const QList<unsigned char> &canopenLines);
    // One document kind for every line of a list; the texts take the folder
    // as %1 and the project name as %2.
    void runPerLine(const QList<unsigned char> &lines, const QString &className,
                    const GeneratorOptions &options, const QString &started, const QString &notWritable);
    void runJ1939DocumentSteps(const QList<unsigned char> &lines);
    void runDbcSteps(const QList<unsigned char> &j1939Lines);

    // The generator step: creates the registered class (null when it is not
    // registered), sets multi-line where asked, the folder, database, project
    // name and the line (none when line is negative).
    AbstractGenerator *createGenerator(const QString &className, const GeneratorOptions &options,
                                       int line, bool setMultiLine);
    // Starts the generator when its target is writable and waits for it;
    // prints the started line (when not empty) or the not-writable line.
    bool runGenerator(AbstractGenerator *generator, const QString &startedLine,
                      const QString &notWritableLine);
    // Both of the above.
    AbstractGenerator *runStep(const QString &className, const GeneratorOptions &options, int line,
                               bool setMultiLine, const QString &startedLine,
                               const QString &notWritableLine);
    void removeOutputFile(const QString &fileName);
    // Waits for every started generator's thread, lets their last reports
    // through, collects the files they wrote and destroys them all.
    QStringList endGenerators();
    void print(const QString &line);
    // Hands the check findings gathered so far to the output in one block.
    void flushFindings();

    bool mJ1939Supported = false;
    bool mStartedHidden = false;
    bool mRunEndsProcess = false;
    QPointer<ObjectDataBase> mDataBase;
    CliProjectHandler *mCliProject = nullptr;
    QString mOutputDirectory;
    QString mProjectName;
    OutputHandlerBase *mOutput;
    QPointer<PostGenProcessor> mPostGenProcessor;
    QPointer<PostGenProgressHandler> mProgress;
    CheckEntries mCheckEntries = defaultCheckEntries();

    // Run-local state.
    bool mCanopenPresent = false;
    bool mJ1939Present = false;
    bool mRawCanPresent = false;
    QList<unsigned char> mLines;
    bool mMultiLine = false;
    bool mGeneratorFailed = false;
    std::vector<std::unique_ptr<AbstractGenerator>> mGenerators;
    QList<AbstractGenerator *> mStartedGenerators;
    QStringList mGeneratedFiles;
    // Findings of the running check, not yet printed; null outside it.
    QStringList *mPendingFindings = nullptr;
};

#endif // GENERATORMAINHANDLER_H
