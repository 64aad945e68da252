#ifndef QVXMAINWINDOW_H
#define QVXMAINWINDOW_H

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "generatormainhandler.h"
#include "objectdatabase.h"

class BaseMainForm;
class CODBImporter;
class DebugConsoleDialog;
class FileImportDialog;
class J1939ProjectImportDialog;
class RawCANProjectImportDialog;
class ProjectTranformatorGui;
class GeneratorOutputForm;
class GUIOutputHandler;
class GUIPostGenProgressHandler;
class HelpViewerDialog;
class ProjectDiffDialog;
class QComboBox;
class QLabel;
class QProgressDialog;
class QToolButton;
class SearchSettingDialog;
class TavrinAppStyle;

namespace Ui {
class QvxMainWindow;
}

// The desktop program's main window: menus and actions, the tool box with
// the pages of the shown CAN line, the lines box, and the life of the one
// open project (new, open, save, quit).
class QvxMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    QvxMainWindow(QStringList arguments, QWidget *parent = nullptr);
    ~QvxMainWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void setProjectDatabase(ObjectDataBase *database);
    void setAdditionalDatabase(ObjectDataBase *database);
    // The database the project comparison reads the other project into.
    void setComparisonDatabase(ObjectDataBase *database);
    void updateLineForms(quint8 line, bool blockSignals);
    void updateWindowTitle(QString name);
    // Opens a project file; false (after its message) when it cannot.
    bool openProject(QString path);
    // The status the -g job ends the program with (0 until a job fails).
    int jobExitStatus() const { return mJobExitStatus; }
    // The project named first on the command line could not be opened.
    void setStartProjectFailed();
    QStringList getEdsDefines(quint8 line);
    int checkForModification();
    void appendToRecent(QString path);
    void updateRecentProjects();
    // Work the window has put off and not yet done: its deferred calls (the
    // lines box refill after a line operation, the end of an open or New,
    // the command-line jobs), the pages' pending refreshes, printed lines
    // that have not reached the Generator Output page, and a marker that
    // does not yet show whether the project holds unsaved changes. 0 once
    // all of it has run.
    int pendingWork() const;

signals:
    void saveRequest();
    void lineChanged(quint8 line);
    void expertModeChanged(bool expertModeActive);
    void sigInstrumentFunctions(bool enable);

public slots:
    void doThingsAfterStartup();
    void doThingsAfter1Second();
    void import301();
    void import302();
    void importPogress(quint8 percent);
    void invokeDelayedJobs();
    void on_actionGenerate_Output_triggered();
    void generatorProgress(quint8 progress);
    void handleCheckError(const QString &errorString);
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);
    void projectCorrectionDone();
    void on_action_Import_File_triggered();
    void createFileViewerMenu();
    void on_action_EDS_File_triggered();
    void on_action_XDD_File_2_triggered();
    void on_action_CSV_File_triggered();
    void on_action_HTML_Documenation_triggered();
    void on_action_Text_Documentation_triggered();
    void on_action_dbc_file_triggered();
    void on_actionCo_objects_c_triggered();
    void on_actionCos_conf_h_triggered();
    void on_actionGen_indication_h_triggered();
    void on_actionGen_pgn_c_triggered();
    void on_actionGen_extern_decl_h_triggered();
    void on_actionGen_srdo_c_triggered();
    void on_actionGen_mp_c_triggered();
    void on_actionGen_vobjdict_c_triggered();
    void on_actiongen_indices_h_triggered();
    void on_actiongen_sdm_c_triggered();
    void on_actiongen_rawcan_c_triggered();
    void handleGotoIndex(quint8 line, quint16 index);
    void handleGoToSubindex(quint8 line, quint16 index, quint8 subindex);
    void searchRequestSlot(QString searchString);
    void on_QvxMainWindow_customContextMenuRequested(const QPoint &pos);
    void on_actionCopy_triggered();
    void on_actionCut_triggered();
    void on_actionPaste_triggered();
    void on_actionDelete_triggered();
    void on_actionDuplicate_triggered();
    void on_actionSearch_setting_triggered();
    void on_action_Project_Diff_triggered();
    void on_actionProjecttransformer_triggered();
    void on_actionSettings_triggered();
    void on_actionCheck_for_Updates_triggered();
    void newVersion(QString newVersionString, QString productCode, bool newerVersion);
    void on_action_Hel_p_triggered();
    void on_action_Manual_triggered();
    void on_action_About_triggered();
    void on_actionAbout_Qt_triggered();
    void on_actionChangelog_triggered();
    void on_actionNew_Project_triggered();
    void on_actionOpen_Project_triggered();
    void on_actionSave_Project_triggered();
    void on_actionSave_Project_as_triggered();
    void on_actionClose_Project_triggered();
    void on_actionQuit_triggered();
    void on_actionEnable_Expert_Mode_toggled(bool arg1);
    void openRecent();
    void newCurrentTabActivated(int index);
    void handleLineChanged(int value);
    void updateLinesComboBox();
    void projectModified(ObjectDataBase::ChangeSet modification);
    void finishOpenProcedure();
    void wrongTool();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addActions();
    void addFormsToToolbox();
    void copyOldSettings();
    void removeAllTbWidgets();
    void enableTbWidget(QWidget *page, bool enabled) const;
    bool openTextBasedProject(QString path);
    bool openSqlBasedProject(QString path);
    void showVersionHint();
    void showEnergyBusHint();
    void flushCurrentPage();
    void warnUnappliedEnergyBusChanges();
    bool saveProject();
    bool saveProjectAs();
    // Saves the project under path (empty: its own file, at file). While
    // another program's save holds that file, the window waits for it
    // without stopping: a wait cursor and a word in the status bar, its
    // events served (the user's input held back until the save is done), at
    // most as long as a save waits for the lock; the save itself tries the
    // lock once.
    bool saveWhenFileIsFree(const QString &path, const QString &file);
    // The box of a failed save, with the database's reason. A save refused
    // because another program changed the project file says so and leaves
    // the project marked.
    void reportFailedSave();
    // Save, Save As and Quit (the window's close too) asked while a save
    // waits for another program's save are held, and run in the order asked
    // once that save has ended.
    enum class HeldRequest { Save, SaveAs, Quit };
    // True, with the request held, while a save waits.
    bool holdWhileSaveWaits(HeldRequest request);
    // Called when a save has ended: the held requests follow from the event
    // loop.
    void releaseHeldRequests();
    void runHeldRequest();
    // Before a save under path (empty: the project's own file) in the text
    // form that would leave data out: names it and asks whether to go on.
    // True when nothing would be lost or the user agrees.
    bool agreeToTextFormLosses(const QString &path);
    bool goOnAfterQuestion(int answer);
    void setModifiedMarker(bool modified);
    // Whether the project holds unsaved changes: rows written since the
    // last open, New or Save, or a save refused over another program's file.
    bool isModified() const;
    // Sets the marker from isModified.
    void refreshModifiedMarker();
    // Runs finishOpenProcedure when an open or New has scheduled it and it
    // has not run yet; the scheduled call then does nothing.
    void finishPendingOpen();
    void scheduleFinishOpen();
    int ask(const QString &text, int icon, int buttons, int defaultButton,
            const QString &informative = QString(), const QStringList &actionButtons = {});
    void setPageTitle(QWidget *page, const QString &title);
    quint8 lineType(quint8 line) const;
    QString lineTypeName(quint8 type) const;
    void takeProjectFile(const QString &path);
    QString lineProtocolName(quint8 line) const;
    quint8 highestLine() const;
    void addEmptyLine(quint8 maxLine);
    void duplicateLastLine(quint8 maxLine);
    void deleteLastLine(quint8 maxLine);
    void changeLineType();
    bool confirmLineOperation(const QString &question);
    void lineOperationCompleted();
    void lineOperationCancelled();
    void setLinePageTitles(quint8 line);
    void applyCia510Mode(bool on);
    void startReferenceImport(const QString &resource);
    void endReferenceImport();
    void pause(int milliseconds);
    // Runs the call after the delay; until then it counts in pendingWork.
    void runLater(int milliseconds, std::function<void()> call);
    // Every page of the window, also those of other line types that are
    // out of the tool box.
    QList<BaseMainForm *> allPages() const;
    void noteJobFailure(int status);
    // Tells why a start-up job failed, with the text the console program
    // prints for it (a hidden run prints it on standard error).
    void reportJobFailure(const QString &text);
    QString optionFile(const QString &option, bool *lacksFile) const;
    bool runImportJob(const QString &path);
    bool runPgnCopyJob(const QString &path);
    void runNetworkToolJob();
    void showObjectImport(quint8 line);
    void showParameterGroupImport(quint8 line);
    void showCanIdImport(quint8 line);
    // The comparison dialog, made on first need with the edition's pages
    // and the databases.
    ProjectDiffDialog *projectDiffDialog();
    // The File Viewer's files, named as the generators name them: the file
    // without a line number where it exists, else the shown line's
    // (name(DescriptionFileNames::NoLine) and name(line)).
    QString generatedFilePath(const std::function<QString(int line)> &name) const;
    QString projectFilePath(const QString &suffix) const;
    QString xddFilePath() const;
    void openInViewer(const QString &path);
    void sendMenuAction(int action);
    void gotoObjectPage(quint8 line);
    void runSpecialCode();
    void runSpecialCode2();

    Ui::QvxMainWindow *ui;
    QPointer<GeneratorMainHandler> mGeneratorHandler;
    QPointer<GUIPostGenProgressHandler> mPostGenProgressHandler;
    QPointer<GUIOutputHandler> mOutputHandler;
    QPointer<SearchSettingDialog> mSearchSettingDialog;
    QPointer<QProgressDialog> mProgressDialog;
    QPointer<TavrinAppStyle> mAppStyle;
    QPointer<BaseMainForm> mCommonSettingsForm;
    QPointer<BaseMainForm> mCANopenStackSettingsForm;
    QPointer<BaseMainForm> mObjectDictionaryForm;
    QPointer<BaseMainForm> mJ1939SignalForm;
    QPointer<BaseMainForm> mJ1939SettingsForm;
    QPointer<BaseMainForm> mDeviceDescriptionForm;
    QPointer<BaseMainForm> mCANSignalForm;
    QPointer<GeneratorOutputForm> mGeneratorOutputForm;
    QPointer<BaseMainForm> mEnergyBusWizard;
    QPointer<HelpViewerDialog> mHelpViewer;
    QPointer<DebugConsoleDialog> mDebugConsole;
    QPointer<FileImportDialog> mFileImportDialog;
    QPointer<J1939ProjectImportDialog> mJ1939ProjectImportDialog;
    QPointer<RawCANProjectImportDialog> mRawCANProjectImportDialog;
    QPointer<ProjectTranformatorGui> mProjectTransformerDialog;
    // The start-up import of the CiA profile into node 255 of the
    // additional database; it writes from its own thread until it ends.
    CODBImporter *mReferenceImporter = nullptr;
    QPointer<QLabel> mStatusLabel;
    QComboBox *mLinesCombo = nullptr;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    QPointer<ObjectDataBase> mComparisonDatabase;
    QPointer<ProjectDiffDialog> mProjectDiffDialog;
    QString mProjectFolder;
    QString mProjectName;
    QString mProjectFilePath;
    int mCurrentPageIndex = -1;
    quint8 mCurrentLine = 0;
    // The line shown before the last line switch: the pages save its edits
    // while the switch runs, and their queued notices arrive after it.
    quint8 mLeftLine = 0;
    QStringList mArguments;
    bool mStartedHidden = false;
    bool mInteractiveUpdateCheck = false;
    bool mIsJ1939Edition = false;
    bool mIsCANEdition = false;
    quint8 mRightClickCount = 0;
    QToolButton *mLineTypeButton = nullptr;
    QPointer<QToolButton> mUpdateButton;
    bool mSuppressVersionHints = false;
    bool mCommandLineGeneration = false;
    unsigned long mLastWheelTimestamp = 0;
    // A generation run is in progress (Generate Files then does nothing).
    bool mGenerationRunning = false;
    int mLastRunResult = 0;
    int mJobExitStatus = 0;
    bool mProjectOpenFailed = false;
    // The last save was refused because another program changed the file.
    bool mFileChangedByOther = false;
    // A save waits for another program's save of the file: no second save
    // starts meanwhile.
    bool mWaitingForOtherSave = false;
    QList<HeldRequest> mHeldRequests;
    // An open or New waits for finishOpenProcedure to take its clean state.
    bool mOpenFinishPending = false;
    // Calls made with runLater that have not run yet.
    int mLaterCalls = 0;
    static constexpr int MarkerRefreshMs = 200;
};

#endif // QVXMAINWINDOW_H
