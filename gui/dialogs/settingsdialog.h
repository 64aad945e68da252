#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include <QDialog>
#include <QVariant>

class Ui_SettingsDialog;

// The application settings: the user settings of groups General and
// EDSChecker, read when the dialog is built and all written on OK, and six
// project values that the main window hands in and reads back.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    enum SettingsValue {
        PostGenEnabled = 0,
        PostGenCommand = 1,
        PostGenArguments = 2,
        PostGenWait = 3,
        GenerateML = 4,
        DisableDocu = 5
    };
    Q_ENUM(SettingsValue)

    SettingsDialog(QWidget *parent, bool j1939Edition);
    ~SettingsDialog() override;

    QVariant getValue(SettingsValue value) const;
    void setValue(SettingsValue value, QVariant content);

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_btnFileSelect_clicked();
    void on_btnDownload_clicked();
    void on_btnPathSelect_clicked();
    void on_gbProjectPostGen_toggled(bool checked);
    void on_gbGlobalPostGen_toggled(bool checked);

private:
    Ui_SettingsDialog *ui;
    bool mJ1939Edition = false;
};

#endif // SETTINGSDIALOG_H
