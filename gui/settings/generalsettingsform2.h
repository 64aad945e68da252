#ifndef GENERALSETTINGSFORM2_H
#define GENERALSETTINGSFORM2_H

#include "basemainform.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QLineEdit;
class QPoint;

namespace Ui {
class GeneralSettingsForm2;
}

// The second generation of the project settings page: the project-wide
// general settings of the CANopen stack (NMT role, node-ID, buffers,
// optional services, indication functions), the code-generation options,
// the hardware targets, USDO and ISO-TP/UDS, each shown in a two-column
// table. The page only shows: saveData does nothing, and every refresh of
// a general-settings or project change replaces what was typed. "Import
// Settings" copies a fixed list of settings from another project file and
// is the page's only way of writing. The hardware targets are tabs of an
// inner tab widget, the first with the base target settings, each further
// one a TargetSettingsForm; a context menu over the current tab adds,
// removes, renames and marks them. With the reduced layout the CANopen,
// optional services, indication and USDO pages are left out.
class GeneralSettingsForm2 : public BaseMainForm
{
    Q_OBJECT

public:
    explicit GeneralSettingsForm2(bool flag, QWidget *parent = nullptr);
    ~GeneralSettingsForm2() override;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;

private slots:
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void handleSdoBlockTransfer(int state);
    void handleSdoClientQueue(int state);
    void on_cbDynamicIndication_clicked(bool checked);
    void handleMSClick(int index);
    void on_tabWidget_2_customContextMenuRequested(const QPoint &pos);
    void handleAddTarget();
    void handleDelTarget();
    void handleSetTarget();
    void handleUnsetTarget();
    void handleRenameTarget();
    void handleEditingFinished();
    void handleFDSetting(int state);
    void on_cbAllTargets_clicked(bool checked);
    void handleLimitCheck(int state);
    void on_gbUDSServer_clicked(bool checked);

private:
    // The tab index of the active target: the first tab whose title ends
    // with the mark; -1 when none does.
    int getActiveTarget();
    // Moves the mark to the tab of that index; -1 removes it. An index
    // beyond the last tab changes nothing.
    void setActiveTarget(int index);
    void loadTargets();
    // Removes target tab index and deletes its form; an open rename of that
    // tab ends without a title, one of a later tab follows the shift.
    void removeTargetTab(int index);
    // Ends an open rename without giving its tab a title.
    void dropRename();

    Ui::GeneralSettingsForm2 *ui;
    QPointer<QCheckBox> mSdoBlockTransfer;
    QPointer<QCheckBox> mSdoClientQueue;
    QPointer<QCheckBox> mCanFd;
    bool mFlag;
    QPointer<QAction> mActSetTarget;
    QPointer<QAction> mActUnsetTarget;
    QPointer<QAction> mActAddTarget;
    QPointer<QAction> mActDelTarget;
    QPointer<QAction> mActRenameTarget;
    // The active target's index when the open (or last) rename began.
    int mRenameActive = -1;
    // The tab being renamed, kept when the rename begins, and its editor.
    int mRenameIndex = -1;
    QPointer<QLineEdit> mRenameEditor;
};

#endif // GENERALSETTINGSFORM2_H
