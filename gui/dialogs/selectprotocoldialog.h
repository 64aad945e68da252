#ifndef SELECTPROTOCOLDIALOG_H
#define SELECTPROTOCOLDIALOG_H

#include <QDialog>

namespace Ui {
class SelectProtocolDialog;
}

// Asks which protocol a CAN line carries: 1 CANopen, 2 J1939, 4 raw CAN,
// 5 CANopen and J1939, 0 when the dialog was closed without a choice.
class SelectProtocolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectProtocolDialog(QWidget *parent = nullptr);
    ~SelectProtocolDialog() override;

    void setTopTitle(const QString &title);
    quint8 getSelectedProtocol() const;

private slots:
    void on_SelectProtocolDialog_accepted();
    void on_btnCANopen_clicked();
    void on_btnJ1939_clicked();
    void on_SelectProtocolDialog_rejected();
    void on_btnCAN_clicked();
    void on_btnCANopenJ1939_clicked();

private:
    void choose(quint8 protocol);

    Ui::SelectProtocolDialog *ui;
    quint8 mSelectedProtocol = 0;
};

#endif // SELECTPROTOCOLDIALOG_H
