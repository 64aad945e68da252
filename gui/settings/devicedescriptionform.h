#ifndef DEVICEDESCRIPTIONFORM_H
#define DEVICEDESCRIPTIONFORM_H

#include "basemainform.h"
#include "settingspagecycle.h"

namespace Ui {
class DeviceDescriptionForm;
}

// The page "CANopen Device Description": for the line shown, the data that
// the EDS and XDD files carry besides the object dictionary (identity
// texts, bit rates, LSS, self-starting, granularity, dummy types, comment
// and the extra EDS sections). Every value is one description setting of
// that line; the page reads them into its widgets and writes them back.
class DeviceDescriptionForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit DeviceDescriptionForm(QWidget *parent = nullptr);
    ~DeviceDescriptionForm() override;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 line);
    void on_btnResetChanges_clicked();

private:
    Ui::DeviceDescriptionForm *ui;
    quint8 mCurrentLine = 0;
    bool mSaving = false;
    SettingsPage::ShownTexts mShown;
};

#endif // DEVICEDESCRIPTIONFORM_H
