#ifndef GENERALSETTINGSFORM3_H
#define GENERALSETTINGSFORM3_H

#include "basemainform.h"
#include "settingspagecycle.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class UDSServicesForm;

namespace Ui {
class GeneralSettingsForm3;
}

// The page "Common Settings": CAN buffer depths of the shown line,
// additional messages, CAN FD, options of the generated code, the hardware
// targets, ISO-TP, the UDS server and client and (as a tab) the UDS
// services of the shown line. Every value is a general setting, global or
// one element of a per-line list; the page stores every value it shows
// once after its first refresh, so that the generators find all of them.
class GeneralSettingsForm3 : public BaseMainForm
{
    Q_OBJECT

public:
    explicit GeneralSettingsForm3(bool flag, QWidget *parent = nullptr);
    ~GeneralSettingsForm3() override;

    // Index of the tab marked active, -1 when none is.
    int getActiveTarget();
    // Moves the active marker to the tab of that index (-1: no tab).
    void setActiveTarget(int index);

public slots:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 currentLine);
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void cbIsoFormatChanged(int index);
    void on_gbUDSServer_clicked(bool checked);
    void handleAddTarget();
    void handleDelTarget();
    void handleSetTarget();
    void handleUnsetTarget();
    void handleRenameTarget();
    void handleEditingFinished();
    void on_tabWidget_2_customContextMenuRequested(const QPoint &pos);
    void on_cbAllTargets_clicked(bool checked);

private:
    void fullRefresh(bool wholeProject);
    void refreshTargets();
    // The target tabs by target and item, for the values the user typed
    // into the tabs that every refresh builds anew: the count of tabs, the
    // caption of every tab, and the shown texts of each further target.
    SettingsPage::ShownTexts::NamedValues targetTexts() const;
    void putBackTargetTexts(const SettingsPage::ShownTexts::NamedValues &typed);
    void saveTargetItems();
    // One item of the save, written where it differs from what was shown.
    void storeItem(const QString &key, const QString &text);
    void showLineLabels();
    void applyIsoFormat(int index);
    void convertUdsServerVersion();

    Ui::GeneralSettingsForm3 *ui;
    bool mSaving = false;
    SettingsPage::ShownTexts mShown;
    // The project holds a UDS server of the API version 2 or 3, which the
    // page shows as version 4 (on every line when the server is on); the
    // conversion is written with the first value the user changes.
    bool mUdsVersionToConvert = false;
    bool mUdsServerOnEveryLine = false;
    QPointer<QCheckBox> mCANFD;
    QPointer<QComboBox> mIsoFormat;
    bool mFlag;
    QPointer<QAction> mActSetTarget;
    QPointer<QAction> mActUnsetTarget;
    QPointer<QAction> mActAddTarget;
    QPointer<QAction> mActDelTarget;
    QPointer<QAction> mActRenameTarget;
    QPointer<UDSServicesForm> mUDSServices;
    int mRenameActive = -1;
    quint8 mCurrentLine = 0;

    // The editor widgets of the other value cells.
    QPointer<QCheckBox> mInitStatic;
    QPointer<QCheckBox> mCompactArray;
    QPointer<QCheckBox> mGenerationCounter;
    QPointer<QCheckBox> mStringDefaults;
    QPointer<QComboBox> mEndian;
    QPointer<QCheckBox> mDrvFilter;
    QPointer<QCheckBox> mGroupFilter;
    QPointer<QCheckBox> mServerActive;
    QPointer<QCheckBox> mSessionCheck;
    QPointer<QCheckBox> mSecurityCheck;
    // The tab page being renamed and its editor.
    QPointer<QWidget> mRenamePage;
    QPointer<QLineEdit> mRenameEditor;
};

#endif // GENERALSETTINGSFORM3_H
