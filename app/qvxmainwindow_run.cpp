// The main window's generation run and the command-line jobs.

#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "basemainform.h"
#include "cliprojecthandler.h"
#include "codbimporter.h"
#include "databasemodifier.h"
#include "exitstatus.h"
#include "fileimportdialog.h"
#include "generatoroutputform.h"
#include "j1939projectimportdialog.h"
#include "guioutputhandler.h"
#include "importedobject.h"
#include "prompt.h"
#include "qvxmainwindow_shared.h"
#include "rawcanprojectimportdialog.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <QToolBox>

#include <algorithm>
#include <memory>

using namespace MainWindowShared;

namespace {

// Lines whose parameter groups the -j job copies.
constexpr quint8 LastPgnCopyLine = 31;

} // namespace

// ---------------------------------------------------------------------------
// Generation
// ---------------------------------------------------------------------------

void QvxMainWindow::on_actionGenerate_Output_triggered()
{
    // The busy dialog keeps the user out of the window during a run, but
    // the application-wide shortcut still reaches this slot.
    if (mGenerationRunning || !mGeneratorHandler || !mProjectDatabase)
        return;
    mGenerationRunning = true;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    newCurrentTabActivated(ui->tbMain->currentIndex());
    QCoreApplication::processEvents();

    if (QCoreApplication::applicationName() == EnergyBusEdition
        && mProjectDatabase->getEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"))
               == QLatin1String("1")) {
        Prompt::Message box;
        box.parent = this;
        box.icon = QMessageBox::Warning;
        box.title = QCoreApplication::applicationName();
        box.text = tr("The EnergyBus configuration has not yet been applied into the object dictionary.");
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
    }

    emit sigInstrumentFunctions(true);
    if (mGeneratorOutputForm)
        ui->tbMain->setCurrentWidget(mGeneratorOutputForm);
    mProgressDialog->setLabelText(tr("Generation in progress..."));
    if (!mStartedHidden) {
        mProgressDialog->show();
        const QPoint centre = mapToGlobal(rect().center());
        mProgressDialog->move(centre.x() - mProgressDialog->width() / 2,
                              centre.y() - mProgressDialog->height() / 2);
        mProgressDialog->raise();
    }

    QSettings settings = userSettings();
    const bool clearLogging = settings.value(QStringLiteral("General/clearlogging"), QStringLiteral("0")).toBool();
    const bool disableCheck = settings.value(QStringLiteral("General/disablecheck"), false).toBool();
    if (clearLogging && mGeneratorOutputForm) {
        mOutputHandler->flush();
        mGeneratorOutputForm->clearLogging();
    }
    mOutputHandler->startRun();

    mGeneratorHandler->openProject(mProjectDatabase, mProjectFolder, mProjectName);
    mGeneratorHandler->setStartedHidden(mStartedHidden);
    mGeneratorHandler->setIsJ9139Supported(mIsJ1939Edition);
    mProjectDatabase->blockSignals(true);
    mGeneratorHandler->generateOutput(disableCheck);
    // generatorFinished has run inside the call; this covers a run that
    // ended without reporting.
    if (mProjectDatabase && mProjectDatabase->signalsBlocked())
        generatorFinished(GeneratorMainHandler::GeneratorFailed);
    mOutputHandler->flush();
    mGenerationRunning = false;
}

void QvxMainWindow::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    // The run's last lines are on the page when it ends, not a turn of the
    // event loop later.
    if (mOutputHandler)
        mOutputHandler->flush();
    emit sigInstrumentFunctions(false);
    mProgressDialog->hide();
    if (mProjectDatabase)
        mProjectDatabase->blockSignals(false);
    QApplication::restoreOverrideCursor();
    mLastRunResult = int(result);

    if (result == GeneratorMainHandler::CheckFailed) {
        // A hidden run has nobody to wait for: the box goes to standard
        // error and the window stays hidden.
        if (!mStartedHidden)
            show();
        Prompt::Message box;
        box.icon = QMessageBox::Critical;
        box.title = Prompt::applicationTitle();
        box.text = tr("The project contains critical errors. Check Generator Output window.");
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
    }
}

void QvxMainWindow::projectCorrectionDone()
{
    qDebug() << Q_FUNC_INFO << (mCommandLineGeneration ? "true" : "false") << mArguments;
    if (!mCommandLineGeneration) {
        on_actionSave_Project_triggered();
        if (mObjectDictionaryForm) {
            ObjectDataBase::ChangeSet change;
            change.kind = 14;
            mObjectDictionaryForm->updateData(change);
        }
    }
    if (mArguments.contains(QStringLiteral("-s")) && !saveProject() && mCommandLineGeneration)
        noteJobFailure(ExitStatus::SaveFailed);
}

void QvxMainWindow::generatorProgress(quint8 progress)
{
    if (progress != 100 || !mOutputHandler)
        return;
    const QString name = sender() ? sender()->objectName() : QStringLiteral("output");
    // Through the run's sink, behind the lines it still holds.
    mOutputHandler->printLine(tr("Generation of %1 completed.").arg(name));
}

void QvxMainWindow::handleCheckError(const QString &errorString)
{
    if (mOutputHandler)
        mOutputHandler->printLine(errorString);
}

// ---------------------------------------------------------------------------
// Reference import and command-line jobs
// ---------------------------------------------------------------------------

void QvxMainWindow::import301()
{
    startReferenceImport(QStringLiteral(":/codb/v301.codb"));
}

void QvxMainWindow::import302()
{
    startReferenceImport(QStringLiteral(":/codb/v302.codb"));
}

void QvxMainWindow::startReferenceImport(const QString &resource)
{
    if (!mAdditionalDatabase)
        return;
    // A reference import still writing node 255 ends before the node is
    // made anew.
    endReferenceImport();
    mAdditionalDatabase->delNode(255);
    mAdditionalDatabase->addNode(255, ObjectDataBase::NODE_DATA_T());

    mReferenceImporter = new CODBImporter;
    mReferenceImporter->setActiveLine(255);
    mReferenceImporter->setDatabase(mAdditionalDatabase);
    mReferenceImporter->setIndexRange(0x1000, 0x1FFF);
    mReferenceImporter->setImportFileName(resource);
    // Connected before the start, so the one report of the worker thread
    // cannot be missed; it arrives here as a queued call.
    connect(mReferenceImporter, &BaseDataImporter::progress, this, &QvxMainWindow::importPogress);
    mReferenceImporter->startImport();
}

void QvxMainWindow::endReferenceImport()
{
    if (!mReferenceImporter)
        return;
    mReferenceImporter->wait();
    delete mReferenceImporter;
    mReferenceImporter = nullptr;
}

void QvxMainWindow::importPogress(quint8 percent)
{
    if (percent != 100 || !mObjectDictionaryForm)
        return;
    mObjectDictionaryForm->setProperty("referenceObjectsReady", true);
}

void QvxMainWindow::invokeDelayedJobs()
{
    runLater(0, [this] { doThingsAfter1Second(); });
}

void QvxMainWindow::pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void QvxMainWindow::noteJobFailure(int status)
{
    if (mJobExitStatus == ExitStatus::NoError)
        mJobExitStatus = status;
}

QString QvxMainWindow::optionFile(const QString &option, bool *lacksFile) const
{
    *lacksFile = false;
    const int at = mArguments.indexOf(option);
    if (at < 0)
        return QString();
    if (at + 1 >= mArguments.size()) {
        *lacksFile = true;
        return QString();
    }
    return mArguments.at(at + 1);
}

void QvxMainWindow::reportJobFailure(const QString &text)
{
    qWarning().noquote() << text;
    ask(text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

bool QvxMainWindow::runImportJob(const QString &path)
{
    // The console's import: the same tests of the name, the same refusals.
    CliProjectHandler project(mProjectDatabase, nullptr);
    const bool ok = project.setImportFile(path, true);
    if (!ok)
        reportJobFailure(project.lastError());
    for (const QString &note : project.importNotes())
        qWarning().noquote() << note;
    pause(500);
    return ok;
}

bool QvxMainWindow::runPgnCopyJob(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        reportJobFailure(tr("The project file \"%1\" does not exist.").arg(path));
        return false;
    }
    std::unique_ptr<ObjectDataBase> other(new ObjectDataBase);
    if (!other->openDataBase(path, true)) {
        reportJobFailure(tr("The project file \"%1\" could not be opened: %2").arg(path, other->getLastErrorString()));
        return false;
    }
    QList<ImportedObject::CopiedGroups> copied;
    for (quint8 line : mProjectDatabase->getNodes()) {
        if (line > LastPgnCopyLine)
            break;
        for (const quint8 direction : {quint8(0x77), quint8(0x55)}) {
            mProjectDatabase->copyPGNsFromDatabase(other.get(), line, line, 0, 0x3FFFF, direction);
            QList<quint32> pgns = other->getPGNs(line, direction, false);
            pgns.erase(std::remove_if(pgns.begin(), pgns.end(), [](quint32 pgn) { return pgn > 0x3FFFF; }),
                       pgns.end());
            copied.append({line, direction, pgns});
        }
    }
    // The copied SPNs take no variable another holder of the device has;
    // those that share one in the other project keep sharing one.
    const QList<ImportedObject::Renamed> renamed = ImportedObject::makeCopiedSpnNamesUnique(*mProjectDatabase, copied);
    if (!renamed.isEmpty())
        ask(tr("Variables copied were given new names:"), QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
            ImportedObject::renamedNotes(renamed));
    pause(200);
    return true;
}

void QvxMainWindow::runNetworkToolJob()
{
    pause(500);
    ui->actionNew_Project->setEnabled(false);
    ui->actionOpen_Project->setEnabled(false);
    ui->actionClose_Project->setEnabled(false);
    ui->actionEum->setEnabled(false);
    if (!mArguments.contains(QStringLiteral("-g")))
        ui->actionGenerate_Output->setEnabled(false);
    const quint8 node = quint8(
        mProjectDatabase->getGeneralSettingsValue(QStringLiteral("co_node_id")).toUInt(nullptr, 0));
    const quint8 network = quint8(
        mProjectDatabase->getGeneralSettingsValue(QStringLiteral("co_network_id")).toUInt(nullptr, 0));
    QString title = QStringLiteral("tavrin - CANopen Corvane ") + QCoreApplication::applicationVersion()
        + QStringLiteral(" invoked by CANopen Velmora for Node ") + QString::number(node);
    if (network != 0)
        title += tr(" (network %1)").arg(network);
    setWindowTitle(title);
}

void QvxMainWindow::doThingsAfter1Second()
{
    qDebug() << Q_FUNC_INFO << mArguments;
    setCursor(Qt::ArrowCursor);
    // The project as opened is the clean state; what the jobs below write
    // is a change of it, saved only by -s. The open's own finish would
    // otherwise run during the first pause and take the jobs' writes in.
    finishPendingOpen();
    const bool generate = mArguments.contains(QStringLiteral("-g"));
    // With -g the jobs feed a build script: a failure stops what depends
    // on it and the program ends with the status of the first failure.
    bool stop = false;
    if (mProjectOpenFailed) {
        noteJobFailure(ExitStatus::OpenFailed);
        stop = generate;
    }

    bool lacksFile = false;
    if (!stop) {
        const QString importFile = optionFile(QStringLiteral("-i"), &lacksFile);
        if (lacksFile)
            noteJobFailure(ExitStatus::NoProject);
        else if (mArguments.contains(QStringLiteral("-i")) && !runImportJob(importFile)) {
            noteJobFailure(ExitStatus::ImportFailed);
            stop = generate;
        }
    }
    if (!stop) {
        const QString pgnFile = optionFile(QStringLiteral("-j"), &lacksFile);
        if (lacksFile)
            noteJobFailure(ExitStatus::NoProject);
        else if (mArguments.contains(QStringLiteral("-j")) && !runPgnCopyJob(pgnFile)) {
            noteJobFailure(ExitStatus::OpenFailed);
            stop = generate;
        }
    }
    if (!stop) {
        const QString modifierFile = optionFile(QStringLiteral("-dbmod"), &lacksFile);
        if (lacksFile) {
            noteJobFailure(ExitStatus::NoProject);
        } else if (!modifierFile.isEmpty()) {
            CliProjectHandler project(mProjectDatabase, nullptr);
            if (!project.applyDbModifier(modifierFile)) {
                reportJobFailure(project.lastError());
                noteJobFailure(ExitStatus::ModifierFailed);
                stop = generate;
            }
        }
    }
    if (!stop && mArguments.contains(QStringLiteral("-qzt")))
        runNetworkToolJob();
    if (!stop && mArguments.contains(QStringLiteral("-s"))) {
        if (!saveProject())
            noteJobFailure(ExitStatus::SaveFailed);
        pause(300);
    }
    if (generate) {
        if (!stop) {
            mCommandLineGeneration = true;
            on_actionGenerate_Output_triggered();
            if (mLastRunResult != 0)
                noteJobFailure(ExitStatus::forRunResult(mLastRunResult));
            pause(500);
        }
        QCoreApplication::exit(mJobExitStatus);
    }
    if (mIsJ1939Edition)
        ui->action_Hel_p->setVisible(false);
    refreshModifiedMarker();
}

void QvxMainWindow::setStartProjectFailed()
{
    mProjectOpenFailed = true;
}

// ---------------------------------------------------------------------------
// Import File
// ---------------------------------------------------------------------------

void QvxMainWindow::on_action_Import_File_triggered()
{
    // The lines box holds each line's number as its item data; with no
    // entry selected, or an operation entry, the import goes to line 0.
    const int data = mLinesCombo->currentData().toInt();
    const quint8 line = data < FirstNonLine ? quint8(data) : 0;
    const int type = mProjectDatabase
        ? mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)).toInt(nullptr, 10)
        : 0;
    // The shown page does not write its pending edits first: it keeps what
    // the user typed and has not left, takes in what an import writes
    // through its notices and stores the typed values over it when the user
    // leaves them, as beside any other window. Written now, they would be
    // replaced by the import.
    const int page = ui->tbMain->currentIndex();

    // The import dialogs the line calls for, in their order: a J1939 line
    // gets its parameter-group import first and then, when it serves
    // CANopen objects, the object import; a line of both protocols the
    // object import first.
    switch (type) {
    case 1:
        showObjectImport(line);
        break;
    case 2:
        showParameterGroupImport(line);
        if (mProjectDatabase->getJ1939SettingsValue(QStringLiteral("cia510serversupport")).toUInt(nullptr, 0) == 1)
            showObjectImport(line);
        break;
    case 4:
        showCanIdImport(line);
        break;
    case 5:
        if (page != 5)
            showObjectImport(line);
        if (page != 3)
            showParameterGroupImport(line);
        break;
    default:
        break;
    }
}

// The one object import dialog, made on first use; every use hands it the
// line, the databases and the expert mode again.
void QvxMainWindow::showObjectImport(quint8 line)
{
    // The dialog reads its files into node 255 of the additional database,
    // where the start-up profile import may still be writing: that import
    // ends first, so the two never mix.
    if (mReferenceImporter)
        mReferenceImporter->wait();
    if (!mFileImportDialog)
        mFileImportDialog = new FileImportDialog(this);
    mFileImportDialog->setCurrentLine(line);
    mFileImportDialog->setProjectDatabase(mProjectDatabase);
    mFileImportDialog->setAdditionalDatabase(mAdditionalDatabase);
    mFileImportDialog->show();
    mFileImportDialog->raise();
    mFileImportDialog->activateWindow();
    mFileImportDialog->setExpertMode(ui->actionEnable_Expert_Mode->isChecked());
}

// The parameter-group and CAN identifier import dialogs, each made on first
// use; every use hands it the databases and the line again. The signal page
// is not built anew: it follows the project through its notices and keeps
// the user's pending edits.
void QvxMainWindow::showParameterGroupImport(quint8 line)
{
    if (!mJ1939ProjectImportDialog)
        mJ1939ProjectImportDialog = new J1939ProjectImportDialog(this);
    mJ1939ProjectImportDialog->setProjectDatabase(mProjectDatabase);
    mJ1939ProjectImportDialog->setAdditionalDatabase(mAdditionalDatabase);
    mJ1939ProjectImportDialog->setCurrentLine(line);
    mJ1939ProjectImportDialog->show();
    mJ1939ProjectImportDialog->raise();
    mJ1939ProjectImportDialog->activateWindow();
}

void QvxMainWindow::showCanIdImport(quint8 line)
{
    if (!mRawCANProjectImportDialog)
        mRawCANProjectImportDialog = new RawCANProjectImportDialog(this);
    mRawCANProjectImportDialog->setProjectDatabase(mProjectDatabase);
    mRawCANProjectImportDialog->setAdditionalDatabase(mAdditionalDatabase);
    mRawCANProjectImportDialog->setCurrentLine(line);
    mRawCANProjectImportDialog->show();
    mRawCANProjectImportDialog->raise();
    mRawCANProjectImportDialog->activateWindow();
}

QStringList QvxMainWindow::getEdsDefines(quint8 line)
{
    QStringList defines{QString()};
    if (!mProjectDatabase)
        return defines;
    for (quint16 index : mProjectDatabase->getIndices(line, 0x1000, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T data;
        if (!mProjectDatabase->getIndexData(line, index, data))
            continue;
        const auto define = data.metadata.constFind(QStringLiteral("eds_define"));
        if (define != data.metadata.constEnd() && !defines.contains(define.value()))
            defines << define.value();
    }
    return defines;
}
