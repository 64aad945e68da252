/*
 * Carries out one command line of the generator: it opens a project, imports and modifies it on
 * request, generates the output and saves if asked. start() takes these steps in a fixed order,
 * and a failure before the generation stores a return code and ends the run. The result of the
 * generation comes back through the main handler's signal, which sets the same return code. Both
 * paths end in finish(), and the owner then asks getReturnCode() for the outcome.
 */
#include "climainapp.h"

#include "clioutputhandler.h"

CLIMainApp::CLIMainApp(const QStringList &arguments, CLIOutputHandler *outputHandler,
                       QObject *parent)
    : QObject(parent)
    , arguments(arguments)
    , outputHandler(outputHandler)
    , mainHandler(new GeneratorMainHandler(outputHandler, nullptr, this))
{
    // Connected before start() can run, because the result may arrive while generateOutput is
    // still on the stack.
    connect(mainHandler, &GeneratorMainHandler::finished, this, &CLIMainApp::generatorFinished);
    fillArgumentHelpMap();
    fillErrorStringMap();
}

void CLIMainApp::fillArgumentHelpMap()
{
    const QString save = QStringLiteral(
        "Saves the project file. Could be helpful in combination with import option.");
    argumentHelpMap.insert(QStringLiteral("-project"),
                           QStringLiteral("Sets the project file to use. This argument is mandatory."));
    argumentHelpMap.insert(QStringLiteral("-import"),
                           QStringLiteral("Sets an importfile. This argument is optional."));
    argumentHelpMap.insert(QStringLiteral("-dbmod"),
                           QStringLiteral("Apply a db modification. Only for internal use."));
    argumentHelpMap.insert(QStringLiteral("-save"), save);
    argumentHelpMap.insert(QStringLiteral("-s"), save);
}

// getReturnCode() looks its text up here; a code without an entry would print "Error - " with
// nothing after it.
void CLIMainApp::fillErrorStringMap()
{
    errorStringMap.insert(NoError, QStringLiteral("No error"));
    errorStringMap.insert(SaveFailed, QStringLiteral("Save of project failed."));
    errorStringMap.insert(NoProject, QStringLiteral("No project specified."));
    errorStringMap.insert(OpenFailed, QStringLiteral("Open project failed."));
    errorStringMap.insert(ParameterError, QStringLiteral("Parameter error."));
    errorStringMap.insert(ImportFailed, QStringLiteral("Import error."));
    errorStringMap.insert(ModifierFailed, QStringLiteral("Apply of modifier file failed."));
    errorStringMap.insert(CheckFailed, QStringLiteral("Check of model consistency returns error."));
    errorStringMap.insert(FolderNotWritable, QStringLiteral("The output folder is not writeable"));
    errorStringMap.insert(GenerationFailed, QStringLiteral("Generation of one or more files failed."));
}

// The value is the argument right after the first occurrence of the option. An option that stands
// last counts as not given, and value is then left untouched.
bool CLIMainApp::optionValue(const QStringList &arguments, const QString &option, QString &value)
{
    const int at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    value = arguments.at(at + 1);
    return true;
}

bool CLIMainApp::checkProjectFile(const QStringList &arguments, QString &value)
{
    return optionValue(arguments, QStringLiteral("-project"), value);
}

bool CLIMainApp::checkImportFile(const QStringList &arguments, QString &value)
{
    return optionValue(arguments, QStringLiteral("-import"), value);
}

bool CLIMainApp::checkDbModifier(const QStringList &arguments, QString &value)
{
    return optionValue(arguments, QStringLiteral("-dbmod"), value);
}

// Prints the main handler's own explanation of a failed step, or nothing when it has none; start()
// calls it before finish() so that the reason is out before the signal.
void CLIMainApp::printReason()
{
    const QString reason = mainHandler->projectError();
    if (!reason.isEmpty())
        outputHandler->printLine(reason);
}

// Reached both from generatorFinished() and from the end of start(), so the flag keeps finished()
// to a single emission.
void CLIMainApp::finish()
{
    if (finishedEmitted)
        return;
    finishedEmitted = true;
    emit finished();
}

void CLIMainApp::start()
{
    // A single entry is taken to be the program's own name, so there are no options to act on.
    if (arguments.size() <= 1) {
        printHelp();
        returnCode = ParameterError;
        finish();
        return;
    }
    // Comes before the project check, so help works without a project, and returnCode stays as it
    // was.
    if (arguments.contains(QStringLiteral("-help"))) {
        printHelp();
        finish();
        return;
    }
    QString projectFile;
    if (!checkProjectFile(arguments, projectFile)) {
        outputHandler->printLine(QStringLiteral("Project not given."));
        printHelp();
        returnCode = NoProject;
        finish();
        return;
    }
    QString importFile;
    const bool import = checkImportFile(arguments, importFile);
    const bool save = arguments.contains(QStringLiteral("-save")) || arguments.contains(QStringLiteral("-s"));

    // Only a run that saves compares the file with what it opened, so only
    // such a run reads the whole file for that.
    mainHandler->setProjectSaved(save);
    // Without a save the program ends with the run.
    mainHandler->setRunEndsProcess(!save);
    if (!mainHandler->openProject(projectFile)) {
        printReason();
        returnCode = OpenFailed;
        finish();
        return;
    }
    // The import comes before the modifier file, which therefore works on the project with the
    // imported data in it.
    if (import && !mainHandler->setImportFile(importFile)) {
        printReason();
        outputHandler->printLine(QStringLiteral("Import failed."));
        returnCode = ImportFailed;
        finish();
        return;
    }
    QString modifierFile;
    if (checkDbModifier(arguments, modifierFile) && !mainHandler->applyDbModifier(modifierFile)) {
        printReason();
        // Nothing is generated or saved from a project the modifier file
        // left half changed.
        returnCode = ModifierFailed;
        finish();
        return;
    }

    // generatorFinished() usually runs inside this call, so returnCode already holds the result
    // below. finished() is then emitted ahead of the save: a directly connected slot must not
    // delete this object, and the return code is final only once start() has returned.
    mainHandler->generateOutput(false);

    // A failed generation does not prevent the save.
    if (save) {
        if (!mainHandler->saveProject()) {
            printReason();
            // The first error stays the return code. After GenerationFailed, for example, a failed
            // save only prints its text.
            if (returnCode == NoError)
                returnCode = SaveFailed;
            else
                outputHandler->printLine(errorStringMap.value(SaveFailed));
        }
    }
    // The run normally reports its result before generateOutput returns;
    // should it not, the program still ends.
    finish();
}

// Results 0, 2, 3 and 4 are translated into a return code; with other values returnCode stays
// unchanged, but the run still ends.
void CLIMainApp::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    switch (int(result)) {
    case 0: case 2: case 3: case 4:
        returnCode = ReturnCode(ExitStatus::forRunResult(int(result)));
        break;
    default: break;
    }
    finish();
}

// Prints the error text as well as returning the code, so each call after a failure prints it
// again.
int CLIMainApp::getReturnCode()
{
    if (returnCode != NoError)
        outputHandler->printLine(QStringLiteral("Error - %1").arg(errorStringMap.value(returnCode)));
    return returnCode;
}

// Leaves returnCode alone, since the same text serves a plain -help and the errors for missing
// arguments or a missing project.
void CLIMainApp::printHelp()
{
    *outputHandler << QStringLiteral("J1939 Corvane") << QStringLiteral("3.11.1");
    outputHandler->printLine(QVariant());
    for (auto it = argumentHelpMap.cbegin(); it != argumentHelpMap.cend(); ++it)
        outputHandler->printHelpValue(it.key(), it.value());
}
