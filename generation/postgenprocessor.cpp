/*
 * Runs what follows a generation: an optional external command, the EDS checkers, the line ending
 * conversion and the closing message. start takes the command from the project's or the program's
 * settings. The steps are chained by moveOn, which stores a stage and emits the signal whose slot
 * acts on it: stage 1 starts the checkers or skips them, stage 2 converts line endings, stage 3
 * prints the result and ends the chain. mWaitForCommand decides whether stage 1 waits for the
 * command's end. The setters have to be called before start. Without a progress handler, start
 * stays until the chain has ended.
 */
#include "postgenprocessor.h"

#include "edscheckerwrapper.h"
#include "helper.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "postgenprogresshandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>

namespace {

// A project setting counts as true unless it is empty, "0" or "false".
bool projectFlag(const QString &value)
{
    // Blanks and case do not matter, so " False " is false; other words, "no" and "off" among
    // them, count as true.
    const QString v = value.trimmed().toLower();
    return !(v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false"));
}

// Stack sources whose line endings are always converted.
const char *const lineEndingFiles[] = {
    "gen_define.h", "gen_indication.h", "gen_indices.h", "gen_extern_decl.h", "gen_var_decl.c",
    "gen_srdo.c",   "gen_sdg.c",        "gen_objdict.c", "gen_pgn.c",
};

} // namespace

PostGenProcessor::PostGenProcessor(OutputHandlerBase *output, PostGenProgressHandler *progress,
                                   QObject *parent)
    : QObject(parent)
    , mOutput(output)
    , mProgress(progress)
    , mEdsCheckerTimeLimitMs(EdsCheckerWrapper::DefaultTimeLimitMs)
{
    // One process object serves all runs, so its signals are connected once here. It also means
    // that a command still running from an earlier run blocks a new one, which start checks.
    mProcess = new QProcess(this);
    connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &PostGenProcessor::postGenProcessFinished);
    connect(mProcess, &QProcess::readyReadStandardError, this,
            &PostGenProcessor::postGenProcessReadyReadStandardError);
    connect(mProcess, &QProcess::readyReadStandardOutput, this,
            &PostGenProcessor::postGenProcessReadyReadStandardOutput);
    connect(mProcess, &QProcess::errorOccurred, this, &PostGenProcessor::postGenProcessError);
    // The class listens to its own signal. Sender and receiver are the same object, so in its own
    // thread the slot runs inside the emit, before moveOn returns.
    connect(this, &PostGenProcessor::proceedGeneration, this,
            &PostGenProcessor::proceedGenerationSlot);
    if (mProgress)
        connect(mProgress, &PostGenProgressHandler::cancelProcess, this,
                &PostGenProcessor::cancelPostGenProcess);
}

void PostGenProcessor::setProjectValues(QPointer<ObjectDataBase> database, QString projectFolder,
                                        QString projectName)
{
    // Kept as a QPointer, which turns null when the database is deleted; that is why start tests
    // it before each use.
    mDataBase = database;
    mProjectFolder = projectFolder;
    mProjectName = projectName;
}

void PostGenProcessor::setIsJ9139Supported(bool supported)
{
    mJ1939Supported = supported;
}

void PostGenProcessor::setStartedHidden(bool hidden)
{
    mStartedHidden = hidden;
}

void PostGenProcessor::setGeneratedFiles(const QStringList &fileNames)
{
    // Read only in stage 2, where adjustLineEndings picks the C sources and headers out of these
    // names.
    mGeneratedFiles = fileNames;
}

QStringList PostGenProcessor::buildArguments(const QString &argumentTemplate,
                                             const QString &projectFolder,
                                             const QString &projectName)
{
    QStringList args;
    if (argumentTemplate.isEmpty())
        return args;
    const QString projectFile = projectName + QLatin1String(".qvxp");
    const QString projectPath = projectFolder + QLatin1Char('/') + projectFile;
    // The template is split before anything is replaced, so a project folder with blanks stays one
    // argument. With folder "/my work" and name "a", the template "-f %P" gives "-f" and "/my
    // work/a.qvxp". Quotes in the template do not group words, and two blanks in a row give an
    // empty argument.
    for (QString part : argumentTemplate.split(QLatin1Char(' '))) {
        // One pass over the part, so a replaced text is never searched again.
        QString out;
        for (int i = 0; i < part.size(); ++i) {
            if (part.at(i) == QLatin1Char('%') && i + 1 < part.size()) {
                const QChar c = part.at(i + 1);
                if (c == QLatin1Char('P')) { out += projectPath; ++i; continue; }
                if (c == QLatin1Char('D')) { out += projectFolder; ++i; continue; }
                if (c == QLatin1Char('N')) { out += projectFile; ++i; continue; }
            }
            // Reached by ordinary characters, by a percent sign at the end of the part and by one
            // before an unknown letter; these are copied unchanged, so "%x" stays "%x".
            out += part.at(i);
        }
        args << out;
    }
    return args;
}

void PostGenProcessor::start()
{
    mChainActive = true;
    QString command;
    QString argumentTemplate;
    bool projectCommand = false;
    mWaitForCommand = false;

    // When the project enables its own command, the program's settings are not consulted at all,
    // even if the project's command is empty; the chain then goes on without a command.
    if (mDataBase && projectFlag(mDataBase->getMiscSettingsValue(QStringLiteral("postGenEnabled")))) {
        command = mDataBase->getMiscSettingsValue(QStringLiteral("postgencmd"));
        argumentTemplate = mDataBase->getMiscSettingsValue(QStringLiteral("postgencmdargs"));
        mWaitForCommand = projectFlag(mDataBase->getMiscSettingsValue(QStringLiteral("postGenWait")));
        projectCommand = true;
    } else {
        QSettings settings;
        settings.beginGroup(QStringLiteral("General"));
        if (settings.value(QStringLiteral("postGenEnabled"), false).toBool()) {
            command = settings.value(QStringLiteral("postgenerationcommand")).toString();
            argumentTemplate = settings.value(QStringLiteral("postgenerationcommandarguments")).toString();
            mWaitForCommand = settings.value(QStringLiteral("waitPostGen"), false).toBool();
        }
        settings.endGroup();
    }
    const QStringList args = buildArguments(argumentTemplate, mProjectFolder, mProjectName);

    // Both values feed the closing message of stage 3. Without the reset, a run with no command,
    // or with one that is not waited for, would report the result of the run before.
    mExitCode = 0;
    mCommandProblem.clear();
    if (mDataBase)
        mDataBase->blockSignals(false);

    if (command.isEmpty()) {
        mWaitForCommand = false;
        moveOn(1);
    } else {
        mErrorHeaderShown = false;
        mOutputHeaderShown = false;
        QDir::setCurrent(mProjectFolder);
        if (mProcess->state() != QProcess::NotRunning) {
            // The process still running belongs to an earlier run. With the flag cleared, its end
            // is ignored by postGenProcessFinished and cannot put this chain back to stage 1.
            mWaitForCommand = false;
            if (mProgress)
                mProgress->showMessageBox(nullptr, QCoreApplication::applicationName(),
                                          tr("Post generation process is already running."),
                                          QString());
            moveOn(1);
        } else {
            bool declined = false;
            if (projectCommand) {
                // A command stored in a project file is shown in full before
                // it runs, so nobody runs it unseen.
                QStringList shown;
                // The quotes are for the reader only. The process gets args as a list, so an
                // argument with blanks arrives whole and without quotes.
                for (const QString &a : args)
                    shown << (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
                const QString commandLine =
                    QString(command + QLatin1Char(' ') + shown.join(QLatin1Char(' '))).trimmed();
                if (mProgress && !mProgress->confirmProjectCommand(commandLine)) {
                    // Message lines may carry HTML, so the command is escaped; otherwise a "<" or
                    // "&" in it would be taken as markup.
                    declined = true;
                    mOutput->printLine(tr("<b>Warning: The post generation command of the project was not run: %1</b>")
                                           .arg(commandLine.toHtmlEscaped()));
                } else {
                    mOutput->printLine(tr("Running the post generation command of the project: %1")
                                           .arg(commandLine.toHtmlEscaped()));
                }
            }
            if (declined) {
                mWaitForCommand = false;
                moveOn(1);
            } else {
                mProcess->setWorkingDirectory(mProjectFolder);
                mProcess->start(command, args, QIODevice::ReadWrite);
                // Blocks for up to 30 seconds. On failure the flag is cleared before moveOn, so
                // neither the loop below nor a late finished signal acts on this command again.
                if (!mProcess->waitForStarted(30000)) {
                    const QString error = mProcess->errorString();
                    mWaitForCommand = false;
                    mCommandProblem = tr("could not be started");
                    if (mProgress)
                        mProgress->showMessageBox(nullptr, QCoreApplication::applicationName(),
                                                  tr("Could not start post gen process."), error);
                    mOutput->printLine(tr("<b>Warning: Could not start post gen process: %1</b>")
                                           .arg(error.toHtmlEscaped()));
                    moveOn(1);
                } else if (!mWaitForCommand) {
                    // The chain goes on while the command still runs. Its exit code is never
                    // stored, so stage 3 sees mExitCode as 0.
                    moveOn(1);
                } else if (mProgress) {
                    mProgress->setLabelText(tr("Post generation process running ... "));
                    mProgress->setCancelButtonText(tr("Cancel process"));
                }
            }
        }
    }

    // Wait for a waited-for command in a nested event loop that ends with the
    // command.
    if (mWaitForCommand && mProcess->state() != QProcess::NotRunning) {
        // postGenProcessFinished was connected to the same signal earlier and therefore runs
        // before quit: when the loop ends, the chain has already been moved on.
        QEventLoop loop;
        connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                &QEventLoop::quit);
        connect(mProcess, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        // A quit that comes before exec is lost, so the loop is entered only while there is still
        // an end to wait for.
        if (mProcess->state() != QProcess::NotRunning)
            loop.exec();
    }

    // The console has no progress sink and must not end before the EDS
    // checkers and the closing message.
    if (!mProgress && mChainActive) {
        // The chain may already have ended inside one of the moveOn calls above. Then
        // chainFinished has been emitted and this loop would never quit, hence the test of
        // mChainActive.
        QEventLoop loop;
        connect(this, &PostGenProcessor::chainFinished, &loop, &QEventLoop::quit);
        if (mChainActive)
            loop.exec();
    }
}

void PostGenProcessor::moveOn(int stage)
{
    // The stage must be stored before the emit, because the slot reads it at once. The calls nest:
    // with no checker to run, moveOn(1) returns only after stages 2 and 3 are done, so code after
    // a moveOn must not count on the stage it set.
    mStage = stage;
    emit proceedGeneration();
}

void PostGenProcessor::printOutput(QByteArray data, bool errorStream)
{
    bool &ownHeader = errorStream ? mErrorHeaderShown : mOutputHeaderShown;
    bool &otherHeader = errorStream ? mOutputHeaderShown : mErrorHeaderShown;
    // Each stream clears the other's flag, so a header is printed again whenever the output
    // changes streams: output, output, error, output prints three headers, none for the second
    // chunk.
    otherHeader = false;
    if (!ownHeader) {
        ownHeader = true;
        mOutput->printLine(errorStream ? tr("Post generation process error output:\n")
                                       : tr("Post generation process standard output:\n"));
    }
    // Each run of white space, line breaks included, becomes one blank, so "a\r\n  b\n" turns into
    // "a b" and a tab. Everything from the first zero byte on is dropped, the tab with it.
    data = data.simplified();
    data.append('\t');
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    mOutput->printLinePassTime(QString::fromUtf8(data));
}

void PostGenProcessor::postGenProcessReadyReadStandardOutput()
{
    // Not tied to mWaitForCommand: a command that runs on beside the chain still has its output
    // printed.
    printOutput(mProcess->readAllStandardOutput(), false);
}

void PostGenProcessor::postGenProcessReadyReadStandardError()
{
    printOutput(mProcess->readAllStandardError(), true);
}

void PostGenProcessor::postGenProcessError(QProcess::ProcessError error)
{
    // A failed start is handled where the command is started.
    Q_UNUSED(error)
}

void PostGenProcessor::postGenProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // For a command that is not waited for, start has already moved the chain on; a second
    // moveOn(1) would run the checkers and the closing message again.
    if (!mWaitForCommand)
        return;
    mExitCode = exitCode;
    mOutput->printLine(tr("Post generation process finished with code %1").arg(exitCode));
    if (exitStatus == QProcess::CrashExit) {
        // Takes precedence over the exit code in the closing message of stage 3.
        mCommandProblem = tr("crashed");
        mOutput->printLine(tr("<b>Warning: Post gen process crashed.</b>"));
    }
    moveOn(1);
}

void PostGenProcessor::cancelPostGenProcess()
{
    if (mProcess->state() != QProcess::NotRunning) {
        // The command gets 100 ms to end by itself before it is killed. The chain is not moved on
        // here but by the finished signal, as with a normal end.
        mProcess->terminate();
        if (!mProcess->waitForFinished(100))
            mProcess->kill();
        if (mProgress)
            mProgress->show();
    }
    // A cancel request also stops the EDS checkers; their ends are reported
    // as usual and move the chain on.
    for (EdsCheckerWrapper *checker : qAsConst(mEdsCheckers))
        checker->stop();
    if (mProgress) {
        mProgress->setCancelButtonText(tr("Cancel process"));
        mProgress->adjustSize();
    }
}

void PostGenProcessor::proceedGenerationSlot()
{
    if (!mStartedHidden && mProgress)
        mProgress->show();

    switch (mStage) {
    case 1:
        if (mProgress) {
            mProgress->setCancelButtonText(tr("Cancel process"));
            mProgress->adjustSize();
        }
        // With J1939 no checker is started and stage 2 follows at once. Otherwise startEdsCheck
        // sees to stage 2, either directly or through the end of the last checker.
        if (mJ1939Supported)
            moveOn(2);
        else
            startEdsCheck();
        break;
    case 2:
        if (mProgress)
            mProgress->setLabelText(tr("EDS Checker running"));
        adjustLineEndings();
        moveOn(3);
        break;
    case 3:
        if (mProgress)
            mProgress->hide();
        if (!mCommandProblem.isEmpty())
            mOutput->printLine(tr("<b>Warning: Generation completed, but post gen process %1.</b>")
                                   .arg(mCommandProblem));
        else if (mExitCode == 0)
            mOutput->printLine(tr("Generation completed."));
        else
            mOutput->printLine(tr("<b>Warning: Generation completed, but post gen process returned %1.</b>")
                                   .arg(mExitCode));
        // The state is reset before the signal, so whoever reacts to chainFinished finds the chain
        // inactive.
        mStage = 0;
        mChainActive = false;
        emit chainFinished();
        break;
    default:
        break;
    }
}

void PostGenProcessor::startEdsCheck()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("EDSChecker"));
    if (mProgress)
        mProgress->setLabelText(tr("EDS Checker running"));
    const bool check = settings.value(QStringLiteral("checkeds"), false).toBool();
    if (check) {
        const QString checkerPath = settings.value(QStringLiteral("EDSCheckerPath")).toString();
        // Looks for up to nine files: -1 stands for the plain name, 0 to 7 for the numbered ones.
        // For the project "dev" these are dev.eds and dev_0.eds to dev_7.eds; those that do not
        // exist are passed over.
        for (int line = -1; line < 8; ++line) {
            const QString file = line < 0
                ? mProjectFolder + QLatin1Char('/') + mProjectName + QLatin1String(".eds")
                : QStringLiteral("%1/%2_%3.eds").arg(mProjectFolder, mProjectName, QString::number(line));
            if (!QFileInfo(file).isFile())
                continue;
            auto *checker = new EdsCheckerWrapper(this);
            connect(checker, &EdsCheckerWrapper::finished, this, &PostGenProcessor::edsCheckFinished);
            checker->setCheckerPath(checkerPath);
            checker->setTimeLimit(mEdsCheckerTimeLimitMs);
            if (!checker->startEDSCheck(file)) {
                mOutput->printLine(tr("Start of EDS Checker failed"));
                checker->deleteLater();
                continue;
            }
            // Only a started checker enters the list. Stage 2 waits until the list is empty, so
            // one that never started, and never reports an end, would hold up the chain for good.
            mEdsCheckers.append(checker);
            if (line < 0)
                mOutput->printLine(tr("EDS Checker started"));
            else
                mOutput->printLine(tr("EDS Checker started for line %1").arg(line));
        }
    }
    settings.endGroup();
    // No checker will report an end in this case, so the chain has to be moved on from here.
    if (!check || mEdsCheckers.isEmpty())
        moveOn(2);
}

void PostGenProcessor::edsCheckFinished()
{
    if (auto *checker = qobject_cast<EdsCheckerWrapper *>(sender())) {
        mOutput->printLine(QStringLiteral("EDS Checker result:\n\n") + checker->getResults());
        if (checker->timedOut())
            mOutput->printLine(tr("<b>Warning: EDS Checker did not end in time and was stopped.</b>"));
        mOutput->printLine(tr("EDS Checker finished.\n"));
        mEdsCheckers.removeOne(checker);
        // The checker is still emitting the signal handled here, so it may only be deleted later,
        // from the event loop.
        checker->deleteLater();
    }
    if (mEdsCheckers.isEmpty())
        moveOn(2);
}

void PostGenProcessor::adjustLineEndings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    // The default 0, like every index other than 1 to 3, leaves the files as they are.
    const quint8 index = quint8(settings.value(QStringLiteral("line_ending_index"), 0).toInt());
    settings.endGroup();

    QString ending;
    switch (index) {
    case 1: ending = QStringLiteral("\r\n"); break;
    case 2: ending = QStringLiteral("\n"); break;
    case 3: ending = QStringLiteral("\r"); break;
    default: return;
    }

    QStringList files;
    for (const char *name : lineEndingFiles)
        files << QString::fromLatin1(name);
    // The other C sources and headers of the run take the same ending; the
    // description files (EDS, XDD, CSV, ICSV, ...) keep what their writers
    // give.
    for (const QString &name : qAsConst(mGeneratedFiles)) {
        const QFileInfo info(name);
        const QString suffix = info.suffix().toLower();
        // A generated file that is already in the fixed list is not added again, so it is
        // converted once.
        if ((suffix == QLatin1String("c") || suffix == QLatin1String("h")) && !files.contains(info.fileName()))
            files << info.fileName();
    }
    for (const QString &name : qAsConst(files))
        Helper::modifyLineEnding(mProjectFolder + QLatin1Char('/') + name, ending);
}
