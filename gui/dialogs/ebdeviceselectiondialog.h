#ifndef EBDEVICESELECTIONDIALOG_H
#define EBDEVICESELECTIONDIALOG_H

#include <QDialog>
#include <QString>

class Ui_EBDeviceSelectionDialog;

// Asks which kind of EnergyBus device is added; the entry text is the
// answer, empty when nothing was chosen.
class EBDeviceSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EBDeviceSelectionDialog(QWidget *parent = nullptr);
    ~EBDeviceSelectionDialog() override;

    QString getSelection() const;

private slots:
    void on_buttonBox_accepted();

private:
    Ui_EBDeviceSelectionDialog *ui;
    QString mSelection;
};

#endif // EBDEVICESELECTIONDIALOG_H
