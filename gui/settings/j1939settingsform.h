#ifndef J1939SETTINGSFORM_H
#define J1939SETTINGSFORM_H

#include "basemainform.h"
#include "settingspagecycle.h"

class QCheckBox;
class QTableWidget;

namespace Ui {
class J1939SettingsForm;
}

// The page "J1939 Configuration": the J1939 NAME and start address of the
// line shown (one element of a per-line list per key) and the project-wide
// settings of the J1939 stack (address claiming, transport, NMEA 2000,
// safety, J1939 FD multi-PG, CiA 510, indication counts and the diagnostic
// messages DM1 to DM32 of device and tool). The generators read what the
// page stores, so a visit writes back only what the page shows unchanged
// or what the user edited.
class J1939SettingsForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit J1939SettingsForm(QWidget *parent = nullptr);
    ~J1939SettingsForm() override;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 currentLine);

    void on_cbDiag_stateChanged(int arg1);
    void on_cbDiagTool_stateChanged(int arg1);
    void on_cbNmea2000_stateChanged(int arg1);
    void on_cbJ1939Safety_stateChanged(int arg1);
    void on_cbCiA510Server_stateChanged(int arg1);

private:
    // The check box in column "Supported" of a row; null for a row without.
    static QCheckBox *supportedBox(QTableWidget *table, int row);
    bool lineIsJ1939() const;
    // Writes the values shown; saveData first takes in pending notices.
    void storeShown();

    Ui::J1939SettingsForm *ui;
    quint8 mCurrentLine = 0;
    bool mSaving = false;
    SettingsPage::ShownTexts mShown;
};

#endif // J1939SETTINGSFORM_H
