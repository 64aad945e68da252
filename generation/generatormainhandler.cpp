/*
 * Drives a generation run over the lines of an object database: it sorts the lines by type, checks
 * the model, writes the check log, runs the generators in a fixed order and ends with the
 * post-generation step. The database is either the handler's own, filled through the project
 * handler, or one handed over together with the output folder and project name. The steps share
 * the line list, the protocol flags and the failure flag, which generateOutput resets at its
 * start. Generators run one after another and are kept until their threads have ended and their
 * file lists are collected. The result goes out with finished().
 */
#include "generatormainhandler.h"

#include "cliprojecthandler.h"

#include "abstractgenerator.h"
#include "linesubrecords.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "outputfile.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "postgenprogresshandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTime>
#include <QVariant>

namespace {

// The stack's own parameter groups, which the J1939 line check accepts
// without a definition in the project.
const QList<unsigned int> stackPGNs = {0xEA00, 0xEE00, 0xEC00, 0xEB00,
                                       0xE800, 0x0E00, 0xFED8, 0x2500};

const quint32 addressClaimPGN = 0xEE00;
const quint8 transmitDirection = 0x55;

// Deletes the line's transmitted Address Claiming group, which the J1939
// source generators add again from the NAME settings, so that each run
// starts without it.
void removeAddressClaim(ObjectDataBase *db, quint8 line)
{
    db->delPGN(line, addressClaimPGN, transmitDirection);
}

} // namespace

GeneratorMainHandler::GeneratorMainHandler(OutputHandlerBase *output,
                                           PostGenProgressHandler *progress, QObject *parent)
    : QObject(parent)
    , mOutput(output)
{
    // The handler's own database is its child object and starts with node 0. mDataBase points to
    // it until the openProject overload that takes a database sets another one; the project
    // handler is given the own database here and is not told of such a change.
    auto *own = new ObjectDataBase(this);
    mDataBase = own;
    own->createNewDataBase();
    own->addNode(0, ObjectDataBase::NODE_DATA_T());
    mProgress = progress;
    mCliProject = new CliProjectHandler(own, this, this);
}

bool GeneratorMainHandler::openProject(QString filePath)
{
    // A failure prints nothing here; the caller gets the reason from projectError().
    if (!mCliProject->openProject(filePath))
        return false;
    // What the open mended in the file is no silent change of it.
    for (const QString &note : mCliProject->openNotes())
        print(note);
    return true;
}

void GeneratorMainHandler::setProjectSaved(bool saved)
{
    // The pointer can be null here, for instance after a null database was handed to openProject.
    if (mDataBase)
        mDataBase->setHashesOpenedFile(saved);
}

bool GeneratorMainHandler::setImportFile(QString path)
{
    const bool imported = mCliProject->setImportFile(path);
    // A failed import is explained by its error; after a successful one
    // the user learns what it left out or filled in.
    if (imported) {
        for (const QString &note : mCliProject->importNotes())
            print(note);
    }
    return imported;
}

bool GeneratorMainHandler::applyDbModifier(QString path)
{
    return mCliProject->applyDbModifier(path);
}

bool GeneratorMainHandler::saveProject()
{
    // The text form carries only part of a project: the user learns what a
    // save under a text-form name leaves behind.
    const QString lost = mCliProject->textFormLossNotice();
    // Printed before the save, so the notice appears even when the save then fails.
    if (!lost.isEmpty())
        print(lost);
    return mCliProject->saveProject();
}

QString GeneratorMainHandler::projectError() const
{
    return mCliProject->lastError();
}

GeneratorMainHandler::~GeneratorMainHandler() = default;

// Wraps the checker's calls as replaceable functions, which checkModel calls through
// mCheckEntries. The raw CAN check is not among them: checkModel calls it on the checker directly.
GeneratorMainHandler::CheckEntries GeneratorMainHandler::defaultCheckEntries()
{
    CheckEntries entries;
    entries.global = [](ModelChecker &checker, ObjectDataBase *db) { return checker.startGlobalCheck(db); };
    entries.canopen = [](ModelChecker &checker, quint8 line, ObjectDataBase *db, bool &corrected) {
        return checker.startCANopenCheck(line, db, corrected);
    };
    entries.j1939 = [](ModelChecker &checker, quint8 lineCount, quint8 line, ObjectDataBase *db,
                       QList<unsigned int> pgns) { return checker.startJ1939Check(lineCount, line, db, pgns); };
    return entries;
}

void GeneratorMainHandler::setCheckEntries(const CheckEntries &entries)
{
    // checkModel calls the entries without testing them, so a replacement set must fill each one
    // that the line types of the project need; the global entry is needed in every check.
    mCheckEntries = entries;
}

void GeneratorMainHandler::setStartedHidden(bool hidden)
{
    // Has no effect on the check or the generators in this code; runPostGenProcess hands it to the
    // post-generation step of each run.
    mStartedHidden = hidden;
}

void GeneratorMainHandler::setIsJ9139Supported(bool supported)
{
    mJ1939Supported = supported;
}

// Opens no file: it points the next run at a database that is already filled. Ownership stays with
// the caller, which must keep the database alive during the run.
void GeneratorMainHandler::openProject(QPointer<ObjectDataBase> database, QString outputDirectory,
                                       QString projectName)
{
    mDataBase = database;
    mOutputDirectory = outputDirectory;
    mProjectName = projectName;
}

void GeneratorMainHandler::print(const QString &line)
{
    // Findings still waiting go out first, so a message printed during the check cannot overtake
    // findings that were reported before it.
    flushFindings();
    mOutput->printLine(QVariant(line));
}

void GeneratorMainHandler::flushFindings()
{
    // Outside checkModel there is no list to empty, so print can call this at any time.
    if (!mPendingFindings || mPendingFindings->isEmpty())
        return;
    mOutput->printLines(*mPendingFindings);
    mPendingFindings->clear();
}

void GeneratorMainHandler::handleCheckError(const QString &finding)
{
    // The check of a large project reports tens of thousands of findings:
    // they reach the output (and so the console and the check log) in
    // blocks, in their order.
    if (!mPendingFindings) {
        // Without a running check there is no list to collect in, so the finding is printed at
        // once.
        print(finding);
        return;
    }
    mPendingFindings->append(finding);
    // With 4500 findings and no other message between them, two blocks of 2000 go out here and the
    // last 500 at the next print or at the end of the check.
    if (mPendingFindings->size() >= 2000)
        flushFindings();
}

int GeneratorMainHandler::lineType(quint8 line) const
{
    return mDataBase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)).toInt();
}

bool GeneratorMainHandler::isCanopenLine(quint8 line) const
{
    const int type = lineType(line);
    return type == 1 || type == 5;
}

bool GeneratorMainHandler::isJ1939Line(quint8 line) const
{
    const int type = lineType(line);
    return type == 2 || type == 5;
}

bool GeneratorMainHandler::useV4() const
{
    // Only the exact text "V4" selects the V4 generator classes; another value, or none, selects
    // the classic ones.
    return mDataBase->getGeneralSettingsValue(QStringLiteral("use_core_headers")) == QLatin1String("V4");
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

void GeneratorMainHandler::generateOutput(bool ignoreCheckErrors)
{
    // Each way out of the run emits finished() exactly once, this one included, so a caller that
    // waits for the signal is not left hanging. No caches have been filled yet, so none are
    // dropped here.
    if (!mDataBase) {
        print(tr("ABORT - No project is open."));
        emit finished(CheckFailed);
        return;
    }

    mCanopenPresent = mJ1939Present = mRawCanPresent = false;
    mGeneratorFailed = false;
    mLines.clear();
    mGenerators.clear();
    mStartedGenerators.clear();
    mGeneratedFiles.clear();

    // Must come before everything below: the caching, the check and the generator steps all walk
    // mLines, and the steps are chosen by the flags set here.
    classifyLines();

    // The records of a line (its sub-indices and its objects) are cached
    // for the whole run where they are few: the check and the generators
    // read them once. A long line is read by the check a range of objects
    // at a time, so that the check holds no more than one range of its
    // records, and is cached for the generators after the check.
    for (unsigned char line : qAsConst(mLines)) {
        const int subs = mDataBase->getLineSubIndexCount(line);
        // A negative count is treated like a long line: nothing is cached before the check, and
        // the loop after the check makes up for it.
        if (subs >= 0 && subs <= kWholeLineSubs) {
            cacheLineSubs(line);
            mDataBase->cacheAllIndices(line);
        }
    }
    mDataBase->cacheStrings();

    // New files that killed runs left beside the outputs go before this run
    // writes its own.
    const int leftovers = OutputFile::removeLeftovers(mOutputDirectory);
    if (leftovers > 0)
        qDebug() << "GeneratorMainHandler: removed" << leftovers << "temporary files of killed runs";

    const quint32 errors = checkModel();
    // On false the reason has already been printed, so only the caches and the signal are left to
    // deal with.
    if (!handleCheckLog(errors, ignoreCheckErrors)) {
        dropRunCaches();
        emit finished(CheckFailed);
        return;
    }

    // Tested after the check, so the findings are still shown when the folder is missing. If both
    // the check and the folder fail, the run ends with CheckFailed, not with OutputNotWritable.
    const QFileInfo folder(mOutputDirectory);
    if (!folder.isDir() || !folder.isWritable()) {
        print(tr("ABORT - The output folder %1 is not writeable.").arg(mOutputDirectory));
        dropRunCaches();
        emit finished(OutputNotWritable);
        return;
    }

    // Every generator of the run walks the same objects: they are read
    // once, after the check and its corrections, where the run has not
    // held them since before the check (a write drops what it changes).
    for (unsigned char line : qAsConst(mLines)) {
        if (!mDataBase->hasCompleteSubCache(line))
            cacheLineSubs(line);
        if (!mDataBase->hasIndexCache(line))
            mDataBase->cacheAllIndices(line);
    }

    runGeneratorSequence();

    // Waits for the worker threads, so it must come before the caches are dropped, which the
    // generators may still be reading. It also yields the file list that runPostGenProcess hands
    // on.
    mGeneratedFiles = endGenerators();
    dropRunCaches();
    print(tr("Generation finished."));
    runPostGenProcess();
    // The failure flag is read last, because progress signals delivered while the generators are
    // being ended can still set it. One failed generator does not stop the others, but it decides
    // the result.
    emit finished(mGeneratorFailed ? GeneratorFailed : Success);
}

void GeneratorMainHandler::dropRunCaches()
{
    // When the process ends with this run, the caches are left as they are. Otherwise both kinds
    // are cleared, so that a later run reads the records anew.
    if (mRunEndsProcess) {
        mDataBase->leaveCachesToProcessEnd();
        return;
    }
    mDataBase->clearAllCachedSubs();
    mDataBase->clearAllCachedIndices();
}

void GeneratorMainHandler::cacheLineSubs(quint8 line)
{
    mDataBase->cacheAllSubs(line, 0);
    mDataBase->cacheAllSubNames(line, 0);
}

void GeneratorMainHandler::classifyLines()
{
    const QList<quint8> nodes = mDataBase->getNodes();
    for (quint8 n : nodes) {
        // Nodes above 239 set no protocol flag, although those up to 253 still join mLines in the
        // loop below.
        if (n > 239)
            continue;
        switch (lineType(n)) {
        case 1:
            mCanopenPresent = true;
            break;
        case 2:
            mJ1939Present = true;
            // Happens before any records are cached or checked, so neither the check nor a
            // generator reads a claim that is still stored in the project. Type 5 needs the same,
            // since it is a J1939 line too.
            removeAddressClaim(mDataBase.data(), n);
            break;
        case 5:
            mCanopenPresent = true;
            mJ1939Present = true;
            removeAddressClaim(mDataBase.data(), n);
            break;
        case 4:
            mRawCanPresent = true;
            break;
        default:
            break;
        }
    }
    // The object clipboard (254) and the import staging node (255) are no
    // lines.
    for (quint8 n : nodes) {
        if (n <= 253)
            mLines << n;
    }
    // Counts lines of every type, so one CANopen line and one line without a type already make a
    // project with several lines.
    mMultiLine = mLines.size() >= 2;
}

quint32 GeneratorMainHandler::checkModel()
{
    ModelChecker checker;
    print(tr("\nCheck of model consistency started"));
    // The findings arrive as text through this signal, while the number of errors comes from the
    // return values of the check calls. The two are separate: a finding does not raise the count
    // by itself.
    connect(&checker, &ModelChecker::newError, this, &GeneratorMainHandler::handleCheckError);
    QStringList findings;
    mPendingFindings = &findings;
    // Ends the collecting however the function is left. It is declared after the list and so
    // destroyed before it: the remaining findings are written while the list still exists, and the
    // member is then set to null instead of pointing to a dead local variable.
    struct PendingEnd
    {
        GeneratorMainHandler *handler;
        ~PendingEnd()
        {
            handler->flushFindings();
            handler->mPendingFindings = nullptr;
        }
    } pendingEnd{this};

    bool corrected = false;
    quint32 errors = mCheckEntries.global(checker, mDataBase.data());
    // The multi-protocol source holds an object dictionary only with a
    // CANopen line; a CiA 510 server on a J1939 line would name none.
    if (mRawCanPresent && !mCanopenPresent
        && mDataBase->getJ1939SettingsValue(QStringLiteral("cia510serversupport")).trimmed().toUInt(nullptr, 0) == 1) {
        // This error does not come from the checker, so it is printed and counted by hand. The
        // setting is read with base 0, so both "1" and "0x1" switch the support on.
        print(tr("Error: CiA 510 server support needs a CANopen line in a project with raw CAN lines."));
        ++errors;
    }
    for (unsigned char line : qAsConst(mLines)) {
        if (mLines.size() >= 2) {
            // The heading below does not go through print, so the findings of the line before must
            // be written here, or they would appear under the wrong heading.
            flushFindings();
            mOutput->printLinePassTime(QVariant());
            mOutput->printLinePassTime(
                QStringLiteral("<strong>________________________________________ Checking line %1 "
                               "________________________________________</strong>")
                    .arg(line));
        }
        const int type = lineType(line);
        // The tests are not exclusive: a type 5 line goes through both checks and their counts add
        // up, so 3 CANopen errors and 2 J1939 errors give 5.
        if (type == 1 || type == 5)
            errors += mCheckEntries.canopen(checker, line, mDataBase.data(), corrected);
        if (type == 2 || type == 5)
            errors += mCheckEntries.j1939(checker, quint8(mLines.size()), line, mDataBase.data(), stackPGNs);
        if (type == 4)
            errors += checker.startRawCanCheck(line, mDataBase.data());
        // Only a warning: the error count stays the same, so a line without a known type does not
        // stop the run.
        if (type != 1 && type != 2 && type != 4 && type != 5)
            print(tr("Warning line type not set for line %1.").arg(line));
    }
    // One flag is passed to the check of each CANopen line, so the signal is sent at most once per
    // check, after all lines are done.
    if (corrected)
        emit doneCorrection();
    return errors;
}

bool GeneratorMainHandler::writeCheckLog(const QString &path, OutputFile::Existing existing, QString *reason)
{
    // The sink hands its log over a part at a time: a check of many
    // findings is never held a second time as a whole. Like the generated
    // files, the log goes to a new file beside its name and replaces the
    // earlier one only when it was written whole; a link, FIFO or device of
    // that name is left as it is, and so is what it stands for.
    std::unique_ptr<OutputFile> file(AbstractGenerator::openCheckedFile(path, nullptr, reason));
    if (!file)
        return false;
    const bool complete = mOutput->writeLogging(*file);
    // The commit also runs after an incomplete write; it is told so through the flag, and its own
    // result is what the caller sees.
    return AbstractGenerator::commitCheckedFiles({file.get()}, complete, existing, nullptr, nullptr, reason);
}

bool GeneratorMainHandler::handleCheckLog(quint32 errors, bool ignoreCheckErrors)
{
    // The log is written before the verdict, so it holds every finding; it
    // stays in the output folder only after a failed check. A log that
    // cannot be written is reported, but changes nothing of the run; only
    // an output folder that does not exist is left to the folder test.
    const QString logPath = mOutputDirectory + QStringLiteral("/__qvxerrorlog.txt");
    QString failure;
    const bool logWritten = writeCheckLog(logPath, OutputFile::ReplaceExisting, &failure);
    if (!logWritten && QFileInfo(mOutputDirectory).isDir())
        print(tr("<b>ERROR - The check log %1 could not be written: %2; an earlier log of that name was left "
                 "unchanged.</b>")
                  .arg(logPath, failure));

    // A failed check returns before the log is copied or removed, so the log stays under its own
    // name. With ignoreCheckErrors set, the same errors take the path of a passed check, and the
    // count is not printed.
    if (errors > 0 && !ignoreCheckErrors) {
        print(tr("ABORT - Check of model consistency finished: failed (%1 errors)").arg(errors));
        return false;
    }
    // The copy never replaces an existing file, so an older copy stays. It
    // is made from the sink's log as this run wrote it (nothing has been
    // printed since), so the log is not read again by its name. A name that
    // was not written by this run is not removed, and neither is the log
    // whose copy could not be written.
    if (logWritten) {
        const QString copyPath = logPath + QStringLiteral(".bak");
        // Starts as true so that an existing copy counts as made. A first passed run writes the
        // copy and removes the log; a second one finds the copy, leaves it with the content of the
        // first run and removes only its own log.
        bool copied = true;
        if (!QFileInfo::exists(copyPath)) {
            copied = writeCheckLog(copyPath, OutputFile::KeepExisting, &failure);
            if (!copied)
                print(tr("<b>ERROR - The copy %1 of the check log could not be written: %2; the check log was "
                         "kept.</b>")
                          .arg(copyPath, failure));
        }
        if (copied)
            QFile::remove(logPath);
    }
    print(tr("\nCheck of model consistency finished.\n"));
    return true;
}

// ---------------------------------------------------------------------------
// The generator step
// ---------------------------------------------------------------------------

AbstractGenerator *GeneratorMainHandler::createGenerator(const QString &className,
                                                         const GeneratorOptions &options, int line,
                                                         bool setMultiLine)
{
    // An unknown class name, or an entry that creates nothing, gives null and a debug message. It
    // does not set the failure flag, so the run goes on and its result is unchanged.
    const GeneratorEntry entry = GeneratorRegistry::entry(className);
    AbstractGenerator *generator = entry.create ? entry.create(options) : nullptr;
    if (!generator) {
        qDebug() << "GeneratorMainHandler: no generator class" << className;
        return nullptr;
    }
    // The generator is kept here until endGenerators, even if it is never started, so callers can
    // use the returned pointer during the steps.
    mGenerators.emplace_back(generator);
    // When this is false, the generator keeps its own default, or the caller sets the value
    // itself, as handleEdsGeneration does.
    if (setMultiLine)
        generator->multiLine = mMultiLine;
    generator->setOutputDirectory(mOutputDirectory);
    generator->setDataBase(mDataBase.data());
    generator->setProjectName(mProjectName);
    // A negative number means no active line. The indices step uses it, because its one header
    // covers all lines.
    if (line >= 0)
        generator->setActiveLine(quint8(line));
    return generator;
}

// Starts a prepared generator and waits for it. True means that it was started and has ended, not
// that its output is good: an error during the work is reported through generatorProgress, which
// sets the failure flag.
bool GeneratorMainHandler::runGenerator(AbstractGenerator *generator, const QString &startedLine,
                                        const QString &notWritableLine)
{
    // Lets runStep pass on the result of createGenerator without a test of its own.
    if (!generator)
        return false;
    if (!generator->checkWritability()) {
        print(notWritableLine);
        mGeneratorFailed = true;
        return false;
    }
    // Connected before the start, so that a generator that ends quickly cannot send its last
    // progress unheard.
    connect(generator, &AbstractGenerator::progress, this, &GeneratorMainHandler::generatorProgress);
    const quint8 code = generator->startGeneration();
    // A generator that did not start sends its message from here. It is not added to the started
    // ones, so endGenerators does not wait for it.
    if (code != AbstractGenerator::Done) {
        const QString name = generator->objectName().isEmpty() ? QStringLiteral("output")
                                                                : generator->objectName();
        print(tr("<b>ERROR - Generation of %1 failed.").arg(name)
              + QLatin1Char(' ') + tr("The generator could not be started (%1).").arg(code)
              + QStringLiteral("</b>"));
        mGeneratorFailed = true;
        return false;
    }
    mStartedGenerators << generator;
    if (!startedLine.isEmpty())
        print(startedLine);
    // The wait keeps the steps strictly in sequence. Handling events afterwards delivers progress
    // signals queued by a worker thread, so the closing message of this generator appears before
    // the next one starts.
    generator->wait();
    QCoreApplication::processEvents();
    return true;
}

AbstractGenerator *GeneratorMainHandler::runStep(const QString &className,
                                                 const GeneratorOptions &options, int line,
                                                 bool setMultiLine, const QString &startedLine,
                                                 const QString &notWritableLine)
{
    AbstractGenerator *generator = createGenerator(className, options, line, setMultiLine);
    // Gives null both for a class that could not be created and for a generator that did not run,
    // so the result alone does not tell the two apart.
    return runGenerator(generator, startedLine, notWritableLine) ? generator : nullptr;
}

void GeneratorMainHandler::generatorProgress(quint8 percentage)
{
    // Steps in between are not shown; 100 marks the end of the work, whether it went well or not,
    // and the error test below tells which.
    if (percentage != 100)
        return;
    QString name = QStringLiteral("output");
    if (sender())
        name = sender()->objectName();
    auto *generator = qobject_cast<AbstractGenerator *>(sender());
    if (generator && generator->getWasError()) {
        mGeneratorFailed = true;
        // The error text is escaped because the output line carries markup: a less-than sign in a
        // file name or message would otherwise be taken for the start of a tag. The hints are
        // escaped for the same reason.
        print(tr("<b>ERROR - Generation of %1 failed.").arg(name) + QLatin1Char(' ')
              + generator->getLastErrorString().toHtmlEscaped() + QStringLiteral("</b>"));
    } else {
        print(tr("Generation of %1 completed.").arg(name));
    }
    // Hints are printed after a failure as well as after a success.
    if (generator) {
        for (const QString &hint : generator->getHints())
            print(QStringLiteral("<strong>Hint: </strong>") + hint.toHtmlEscaped());
    }
}

QStringList GeneratorMainHandler::endGenerators()
{
    for (AbstractGenerator *generator : qAsConst(mStartedGenerators)) {
        if (QThread *thread = generator->getWorkerThread())
            thread->wait();
    }
    // Delivers the last queued signals while the generators still exist, since generatorProgress
    // asks the sender for its name, error and hints.
    QCoreApplication::processEvents();
    QStringList files;
    // Asks all created generators, not only the started ones, so the order of the list follows the
    // order of creation.
    for (const auto &generator : mGenerators)
        files << generator->getGeneratedFiles();
    mStartedGenerators.clear();
    mGenerators.clear();
    return files;
}

void GeneratorMainHandler::removeOutputFile(const QString &fileName)
{
    const QString path = mOutputDirectory + QLatin1Char('/') + fileName;
    // A missing file is the normal case and not an error. Callers use this where a run does not
    // produce a file, so that the output of an earlier run does not stay behind and look current.
    if (QFile::exists(path))
        QFile::remove(path);
}

// ---------------------------------------------------------------------------
// The generator sequence
// ---------------------------------------------------------------------------

// The steps in their fixed order; which of them run depends on the line
// types of the project.
void GeneratorMainHandler::runGeneratorSequence()
{
    const bool canopen = mCanopenPresent;
    const bool j1939 = mJ1939Present;
    const bool raw = mRawCanPresent;

    QList<unsigned char> canopenLines;
    QList<unsigned char> j1939Lines;
    for (unsigned char line : qAsConst(mLines)) {
        if (isCanopenLine(line))
            canopenLines << line;
        if (isJ1939Line(line))
            j1939Lines << line;
    }

    if (canopen || j1939 || raw)
        runIndicesStep();
    if (canopen)
        runObjectDocumentSteps(canopenLines);
    // The project's main source comes from at most one of three branches: this one for CANopen
    // alone, the multi-protocol one for raw CAN or a mix of CANopen and J1939, and the J1939 one
    // for J1939 alone. A new line type must keep them exclusive.
    if (canopen && !j1939 && !raw)
        runCanopenSourceSteps();
    if (raw || (canopen && j1939))
        runMultiProtocolSteps(j1939Lines);
    // This step and the next have no condition on the line types, so they are reached even when no
    // line has a known type; the SRDO step then decides by the objects it finds.
    runSrdoStep();
    runDefineStep();
    if (j1939 && !canopen && !raw)
        runJ1939SourceSteps(j1939Lines);
    if (j1939 || raw)
        runExternalDeclarationSteps();
    if (canopen)
        runCanopenDescriptionSteps(canopenLines);
}

void GeneratorMainHandler::runPerLine(const QList<unsigned char> &lines, const QString &className,
                                      const GeneratorOptions &options, const QString &started,
                                      const QString &notWritable)
{
    for (unsigned char line : lines) {
        // In the texts %1 stands for the folder and %2 for the project name. Both are filled in by
        // one call, so with folder /out and project demo, "The file %2.dbc in %1 is not writable"
        // becomes "The file demo.dbc in /out is not writable", and a percent sign in the folder
        // name is not replaced a second time.
        runStep(className, options, line, true, started.arg(mOutputDirectory),
                QString(notWritable).arg(mOutputDirectory, mProjectName));
        QCoreApplication::processEvents();
    }
}

void GeneratorMainHandler::runJ1939DocumentSteps(const QList<unsigned char> &lines)
{
    runPerLine(lines, QStringLiteral("J1939TextDocGenerator"), GeneratorOptions(),
               tr("Generation of textual PGN documentation in %1 started"),
               tr("The file in %2_doc.txt in %1 is not writable"));
    runPerLine(lines, QStringLiteral("J1939HTMLGenerator"), GeneratorOptions(),
               tr("Generation of HTML pgn documentation in %1 started"),
               tr("The file in %2.html in %1 is not writable"));
}

void GeneratorMainHandler::runDbcSteps(const QList<unsigned char> &j1939Lines)
{
    runPerLine(j1939Lines, QStringLiteral("DBCGenerator"), GeneratorOptions(),
               tr("Generation of DBC_file in %1 started"), tr("The file %2.dbc in %1 is not writable"));
}

// 1. Indices header.
void GeneratorMainHandler::runIndicesStep()
{
    const QString dir = mOutputDirectory;
    GeneratorOptions options;
    // One generator serves all lines, so it gets the whole list as an option and no active line.
    options.lines = mLines;
    runStep(QStringLiteral("IndicesGenerator"), options, -1, true,
            tr("Generation of gen_indices.h in %1 started").arg(dir),
            tr("The file in gen_indices.h in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();
}

// 2. Object dictionary documentation per CANopen line.
void GeneratorMainHandler::runObjectDocumentSteps(const QList<unsigned char> &canopenLines)
{
    runPerLine(canopenLines, QStringLiteral("TextDocGenerator"), GeneratorOptions(),
               tr("Generation of textual object dictionary documentation in %1 started"),
               tr("The file in %2_doc.txt in %1 is not writable"));
    runPerLine(canopenLines, QStringLiteral("HTMLGenerator"), GeneratorOptions(),
               tr("Generation of HTML object dictionary documentation in %1 started"),
               tr("The file in %2.html in %1 is not writable"));
}

// 3. A pure CANopen project: object dictionary and virtual objects.
void GeneratorMainHandler::runCanopenSourceSteps()
{
    const QString dir = mOutputDirectory;
    GeneratorOptions options;
    // Only the value 1 switches the compact form on; a missing setting reads as 0 and leaves it
    // off.
    options.compactArrayDescription =
        mDataBase->getGeneralSettingsValue(QStringLiteral("compact_array_description")).toInt() == 1;
    runStep(useV4() ? QStringLiteral("ObjDictGeneratorV4") : QStringLiteral("ObjDictGenerator"), options, 0,
            false, tr("Generation of gen_objdict.c in %1 started").arg(dir),
            tr("The file gen_objdict.c in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();

    const QString vobjClass = QStringLiteral("VobjDictGenerator");
    // Created before it is known whether it will run, because the content test needs a generator
    // that already has its database.
    if (AbstractGenerator *vobj = createGenerator(vobjClass, GeneratorOptions(), 0, false)) {
        const GeneratorEntry entry = GeneratorRegistry::entry(vobjClass);
        // Without virtual objects to write, the file of an earlier run is removed instead. An
        // entry that offers no content test runs unconditionally.
        if (entry.hasContent && !entry.hasContent(vobj))
            removeOutputFile(QStringLiteral("gen_vobjdict.c"));
        else
            runGenerator(vobj, tr("Generation of gen_vobjdict.c in %1 started").arg(dir),
                         tr("The file gen_vobjdict.c in %1 is not writable").arg(dir));
    }
    QCoreApplication::processEvents();
}

// 4. A multi-protocol project.
void GeneratorMainHandler::runMultiProtocolSteps(const QList<unsigned char> &j1939Lines)
{
    const QString dir = mOutputDirectory;
    runStep(useV4() ? QStringLiteral("MultiProGeneratorV4") : QStringLiteral("MultiProGenerator"),
            GeneratorOptions(), 0, false, tr("Generation of gen_mp.c in %1 started").arg(dir),
            tr("The file gen_mp.c in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();
    runJ1939DocumentSteps(j1939Lines);
    runDbcSteps(j1939Lines);
}

// 5. SRDO source, whatever the line types.
void GeneratorMainHandler::runSrdoStep()
{
    bool srdo = false;
    for (unsigned char line : qAsConst(mLines)) {
        // One object in the range 0x1301 to 0x137F on one line is enough, so the search stops at
        // the first hit. The generator then runs once for the project, not once per line.
        if (!mDataBase->getIndices(line, 0x1301, 0x137F).isEmpty()) {
            srdo = true;
            break;
        }
    }
    if (!srdo)
        return;
    // The empty text means that no start message is printed for this step.
    runStep(QStringLiteral("SrdoGenerator"), GeneratorOptions(), 0, false, QString(),
            tr("The file gen_srdo.c in %1 is not writable").arg(mOutputDirectory));
    QCoreApplication::processEvents();
}

// 6. Configuration header, always.
void GeneratorMainHandler::runDefineStep()
{
    const QString dir = mOutputDirectory;
    const bool j1939 = mJ1939Present;
    const bool canopen = mCanopenPresent;
    const QString defineClass = useV4() ? QStringLiteral("GenDefineGenerator") : QStringLiteral("CoDefineGenerator");
    if (AbstractGenerator *define = createGenerator(defineClass, GeneratorOptions(), 0, false)) {
        // Both values must be set between creating and starting the generator, which is why
        // runStep is not used here. Raw CAN alone already counts as multi-protocol, and so does
        // J1939 with CANopen; J1939 alone does not.
        define->j1939Present = j1939;
        define->multiProtocol = (j1939 && canopen) || mRawCanPresent;
        if (runGenerator(define, tr("Generation of gen_define.h in %1 started").arg(dir),
                         tr("The file gen_define.h in %1 is not writable").arg(dir))) {
            // Asked only after the generator has ended. The message is skipped when it did not run
            // or when the section holds nothing but white space.
            const GeneratorEntry entry = GeneratorRegistry::entry(defineClass);
            const QString section = entry.keptUserSection ? entry.keptUserSection(define).trimmed() : QString();
            if (!section.isEmpty())
                print(tr("gen_define.h contains user section:\n%1").arg(section));
        }
    }
    QCoreApplication::processEvents();
}

// 7. A pure J1939 project.
void GeneratorMainHandler::runJ1939SourceSteps(const QList<unsigned char> &j1939Lines)
{
    const QString dir = mOutputDirectory;
    runStep(useV4() ? QStringLiteral("PGNGeneratorV4") : QStringLiteral("PGNGenerator"), GeneratorOptions(), 0,
            false, tr("Generation of gen_pgn.c in %1 started").arg(dir),
            tr("The file gen_pgn.c in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();

    // The server needs an object dictionary source even though this project has no CANopen line,
    // so the object dictionary generator runs here as an extra step.
    if (mDataBase->getJ1939SettingsValue(QStringLiteral("cia510serversupport")).toUInt(nullptr, 0) == 1) {
        // The CAM11/CAM21 SDO server always comes from the classic class.
        GeneratorOptions options;
        options.camMode = true;
        runStep(QStringLiteral("ObjDictGenerator"), options, 0, false,
                tr("Generation of gen_objdict.c for CAM11/CAM21 SDO server in %1 started").arg(dir),
                tr("The file gen_objdict.c in %1 is not writable").arg(dir));
        QCoreApplication::processEvents();
    }

    runJ1939DocumentSteps(mLines);
    runDbcSteps(j1939Lines);

    if (ModelChecker::generatesJ1939Adapter(mDataBase.data())) {
        runStep(QStringLiteral("J1939AdapterGenerator"), GeneratorOptions(), 0, false,
                tr("Generation of gen_j1939_adapter.c in %1 started").arg(dir),
                tr("The file gen_j1939_adapter.c in %1 is not writable").arg(dir));
        QCoreApplication::processEvents();
    } else {
        // When no adapter is wanted, the files of an earlier run are removed under each of these
        // four names.
        removeOutputFile(QStringLiteral("gen_j1939_adapter.c"));
        removeOutputFile(QStringLiteral("gen_j1939_adapter.cs"));
        removeOutputFile(QStringLiteral("j1939_adapter.cs"));
        removeOutputFile(QStringLiteral("j1939_adapter.c"));
    }
    // The indication header is started only by the CANopen steps, which do not run in this branch,
    // so a file of that name is left from a time when the project had a CANopen line.
    removeOutputFile(QStringLiteral("gen_indication.h"));
}

// 8. J1939 or raw CAN: extern declarations and safety data.
void GeneratorMainHandler::runExternalDeclarationSteps()
{
    const QString dir = mOutputDirectory;
    runStep(useV4() ? QStringLiteral("ExtDeclGeneratorV4") : QStringLiteral("ExtDeclGenerator"),
            GeneratorOptions(), 0, false, tr("Generation of gen_extern_decl.h in %1 started").arg(dir),
            tr("The file gen_extern_decl.h in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();
    // Reached only with J1939 or raw CAN lines; the setting tested inside then decides whether
    // anything is generated.
    generateJ1939Safety();
    QCoreApplication::processEvents();
}

// 9. CANopen: indication header and the description files per line.
void GeneratorMainHandler::runCanopenDescriptionSteps(const QList<unsigned char> &canopenLines)
{
    const QString dir = mOutputDirectory;
    runStep(QStringLiteral("indicationgenerator"), GeneratorOptions(), 0, false,
            tr("Generation of gen_indication in %1 started").arg(dir),
            tr("The file gen_indication.h in %1 is not writable").arg(dir));
    QCoreApplication::processEvents();

    runPerLine(canopenLines, QStringLiteral("CSVGenerator"), GeneratorOptions(),
               tr("Generation of CSV file (deprecated) in %1 started"),
               tr("The file %2.csv in %1 is not writable"));

    GeneratorOptions icsv;
    // The description is left out only for the exact text "true", so a project without this
    // setting gets it.
    icsv.includeDescription = mDataBase->getMiscSettingsValue(QStringLiteral("disableDocu")) != QLatin1String("true");
    runPerLine(canopenLines, QStringLiteral("ICSVGenerator"), icsv, tr("Generation of ICSV file in %1 started"),
               tr("The file %2.icsv in %1 is not writable"));

    for (unsigned char line : qAsConst(canopenLines)) {
        QList<QString> defines = getEdsDefines(line);
        // The callee takes references that are not const, so it gets a local copy and cannot
        // change the member that later steps read.
        bool multiLine = mMultiLine;
        handleEdsGeneration(multiLine, line, defines);
        // The list starts with an empty entry, so a single eds_define value in the line already
        // brings it to 2 and prints the warning, after the files have been generated.
        if (defines.size() > 1)
            print(tr("Warning: multiple different EDS files to be generated.\n"));
        QCoreApplication::processEvents();
    }

    // Unlike the files above, the XDD files are written only when CAN FD is supported.
    if (mDataBase->getGeneralSettingsValue(QStringLiteral("canfd_supported")).toInt() >= 1)
        runPerLine(canopenLines, QStringLiteral("XDDGenerator"), GeneratorOptions(),
                   tr("Generation of XDD file in %1 started"), tr("The XDD file %2.xdd in %1 is not writable"));
}

void GeneratorMainHandler::generateJ1939Safety()
{
    // A missing setting reads as 0 and ends the step without a message.
    if (mDataBase->getJ1939SettingsValue(QStringLiteral("safetysupport")).toInt() < 1)
        return;
    runStep(QStringLiteral("SDMGenerator"), GeneratorOptions(), 0, false,
            tr("Generation of file in %1 started").arg(mOutputDirectory),
            tr("The file in %1 is not writable").arg(mOutputDirectory));
}

void GeneratorMainHandler::handleEdsGeneration(bool &multiLine, unsigned char &line,
                                               QList<QString> &edsDefines)
{
    const QString dir = mOutputDirectory;
    const auto canFd = [this] {
        return mDataBase->getGeneralSettingsValue(QStringLiteral("canfd_supported")).toInt() >= 1;
    };
    // Each define gives one EDS file, and with CAN FD a second, classical one: two defines
    // therefore start two generators without CAN FD and four with it.
    for (const QString &define : qAsConst(edsDefines)) {
        GeneratorOptions options;
        options.edsDefine = define;
        options.canFd = canFd();
        if (AbstractGenerator *eds = createGenerator(QStringLiteral("EDSGenerator"), options, line, false)) {
            eds->multiLine = multiLine;
            runGenerator(eds, tr("Generation of %2 EDS file in %1 started").arg(dir, define),
                         tr("The EDS file %2.eds in %1 is not writable").arg(dir, mProjectName));
        }
        if (canFd()) {
            // A fresh set of options, so the classical variant does not carry over the CAN FD flag
            // of the first.
            GeneratorOptions classical;
            classical.edsDefine = define;
            classical.classical = true;
            if (AbstractGenerator *eds =
                    createGenerator(QStringLiteral("EDSGenerator"), classical, line, false)) {
                eds->multiLine = multiLine;
                runGenerator(eds, tr("Generation of %2 classical EDS file in %1 started").arg(dir, define),
                             tr("The EDS file %2_classical.eds in %1 is not writable")
                                 .arg(dir, mProjectName));
            }
        }
    }
}

QList<QString> GeneratorMainHandler::getEdsDefines(quint8 line)
{
    const QString key = QStringLiteral("eds_define");
    // Begins with one empty entry, so a line without this key still gets its EDS file.
    QList<QString> defines{QString()};
    auto take = [&defines, &key](const QMap<QString, QString> &metadata) {
        // Each value is taken once, in the order found: A, B, A gives the empty entry, A and B. An
        // object's own value comes before those of its sub-indices.
        if (metadata.contains(key) && !defines.contains(metadata.value(key)))
            defines << metadata.value(key);
    };
    LineSubRecords records(*mDataBase, line);
    for (quint16 index : mDataBase->getIndices(line, 0x1000, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        // An object that cannot be read is passed over together with its sub-indices.
        if (!mDataBase->getIndexData(line, index, object))
            continue;
        take(object.metadata);
        for (quint8 sub : mDataBase->getSubIndices(line, index, 0)) {
            if (const ObjectDataBase::SUBINDEX_DATA_T *subData = records.find(index, sub))
                take(subData->metadata);
        }
    }
    return defines;
}

void GeneratorMainHandler::runPostGenProcess()
{
    // Created at the first run and reused by later ones, so it keeps the output and the progress
    // handler it was given then. Everything that can change between runs is set again below,
    // before each start.
    if (!mPostGenProcessor)
        mPostGenProcessor = new PostGenProcessor(mOutput, mProgress.data(), this);
    mPostGenProcessor->setProjectValues(mDataBase, mOutputDirectory, mProjectName);
    mPostGenProcessor->setIsJ9139Supported(mJ1939Supported);
    mPostGenProcessor->setStartedHidden(mStartedHidden);
    // Needs the list from endGenerators, so this function must not be called before the generators
    // have been ended.
    mPostGenProcessor->setGeneratedFiles(mGeneratedFiles);
    qDebug() << "GeneratorMainHandler::runPostGenProcess start" << QTime::currentTime().toString();
    mPostGenProcessor->start();
    qDebug() << "GeneratorMainHandler::runPostGenProcess done" << QTime::currentTime().toString();
}
