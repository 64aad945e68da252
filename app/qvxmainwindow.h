#ifndef QVXMAINWINDOW_H
#define QVXMAINWINDOW_H

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "objectdatabase.h"

class BaseMainForm;
class HelpViewerDialog;
class QComboBox;
class QLabel;
class QToolButton;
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
    void updateLineForms(quint8 line, bool blockSignals);
    void updateWindowTitle(QString name);
    void openProject(QString path);
    int checkForModification();
    void appendToRecent(QString path);
    void updateRecentProjects();

signals:
    void saveRequest();
    void lineChanged(quint8 line);
    void expertModeChanged(bool expertModeActive);
    void sigInstrumentFunctions(bool enable);

public slots:
    void doThingsAfterStartup();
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
    bool goOnAfterQuestion(int answer);
    void setModifiedMarker(bool modified);
    bool isModified() const;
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

    Ui::QvxMainWindow *ui;
    QPointer<TavrinAppStyle> mAppStyle;
    QPointer<BaseMainForm> mCommonSettingsForm;
    QPointer<BaseMainForm> mCANopenStackSettingsForm;
    QPointer<BaseMainForm> mObjectDictionaryForm;
    QPointer<BaseMainForm> mJ1939SignalForm;
    QPointer<BaseMainForm> mJ1939SettingsForm;
    QPointer<BaseMainForm> mDeviceDescriptionForm;
    QPointer<BaseMainForm> mCANSignalForm;
    QPointer<BaseMainForm> mGeneratorOutputForm;
    QPointer<BaseMainForm> mEnergyBusWizard;
    QPointer<HelpViewerDialog> mHelpViewer;
    QPointer<QLabel> mStatusLabel;
    QComboBox *mLinesCombo = nullptr;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    QString mProjectFolder;
    QString mProjectName;
    QString mProjectFilePath;
    int mCurrentPageIndex = -1;
    quint8 mCurrentLine = 0;
    QStringList mArguments;
    bool mStartedHidden = false;
    bool mIsJ1939Edition = false;
    bool mIsCANEdition = false;
    QToolButton *mLineTypeButton = nullptr;
    bool mSuppressVersionHints = false;
    unsigned long mLastWheelTimestamp = 0;
};

#endif // QVXMAINWINDOW_H
