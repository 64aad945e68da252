#ifndef GENERALSETTINGSFORM_H
#define GENERALSETTINGSFORM_H

#include "basemainform.h"

#include <QPointer>

class QCheckBox;

namespace Ui {
class GeneralSettingsForm;
}

// The first generation of the CANopen stack settings page: NMT role and
// node-ID, CAN buffers, optional services, the numbers and names of the
// indication functions, one generation option, CPU timer, byte order, CAN
// filters and additional defines, each one project-wide general setting.
// The page loads its cells on a general-settings or project change, writes
// them back on saveData and can copy a fixed set of settings from another
// project file. With the reduced layout only the buffer and hardware pages
// are shown; the hidden tables still load and save.
class GeneralSettingsForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit GeneralSettingsForm(bool flag, QWidget *parent = nullptr);
    ~GeneralSettingsForm() override;

public slots:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

private slots:
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void handleSdoBlockTransfer(int state);
    void handleSdoClientQueue(int state);
    void on_cbDynamicIndication_clicked(bool checked);
    void handleMSClick(int index);

private:
    Ui::GeneralSettingsForm *ui;
    bool mSaving = false;
    QPointer<QCheckBox> mSdoBlockTransfer;
    QPointer<QCheckBox> mSdoClientQueue;
    bool mFlag;
};

#endif // GENERALSETTINGSFORM_H
