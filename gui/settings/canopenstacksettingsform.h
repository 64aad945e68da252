#ifndef CANOPENSTACKSETTINGSFORM_H
#define CANOPENSTACKSETTINGSFORM_H

#include "basemainform.h"
#include "settingspagecycle.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QTableWidgetItem;

namespace Ui {
class CANopenStackSettingsForm;
}

// The page "CANopen Stack Settings": the NMT role, default node-ID,
// node-ID function and pre-defined connection set overwrite of the shown
// line, and for all lines the application headers, the COB options, the
// optional services, the indication functions and the CANopen FD USDO
// server and client. Every value is a general setting that the
// configuration-header generators read; the page stores what it shows
// once after its first refresh on a CANopen line.
class CANopenStackSettingsForm : public BaseMainForm
{
    Q_OBJECT

public:
    // The flag has no effect; the main window passes false.
    explicit CANopenStackSettingsForm(bool flag, QWidget *parent = nullptr);
    ~CANopenStackSettingsForm() override;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 currentLine);
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void handleSdoBlockTransfer(int state);
    void handleSdoClientQueue(int state);
    void on_cbDynamicIndication_clicked(bool checked);
    void handleLimitCheck(int state);
    void on_gbServer_clicked(bool checked);
    void on_gbClient_clicked(bool checked);

private:
    void reload();
    void storeValues();
    void mirrorLedCount(QTableWidgetItem *item);
    QCheckBox *optionalBox(int row) const;
    QComboBox *nmtBox() const;
    QComboBox *sleepModeBox() const;

    Ui::CANopenStackSettingsForm *ui;
    bool mSaving = false;
    SettingsPage::ShownTexts mShown;
    QPointer<QCheckBox> mSdoBlockTransfer;
    QPointer<QCheckBox> mSdoClientQueue;
    quint8 mCurrentLine = 0;
    // Whether the last refresh found the shown line speaking CANopen; only
    // then the page is enabled and saves.
    bool mLineEditable = false;
};

#endif // CANOPENSTACKSETTINGSFORM_H
