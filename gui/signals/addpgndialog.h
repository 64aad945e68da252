#ifndef ADDPGNDIALOG_H
#define ADDPGNDIALOG_H

#include <QDialog>

class Ui_AddPGNDialog;

// Asks for the number and direction of a new parameter group. The 18-bit
// number is shown three ways at once, as a decimal spin box, as a
// hexadecimal text and as the two check boxes of the data page bits (DP
// 0x10000, EDP 0x20000); an edit of any of them updates the others. The
// number is not checked against the project: the caller does that once the
// dialog has closed.
class AddPGNDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddPGNDialog(QWidget *parent = nullptr);
    ~AddPGNDialog() override;

    // Checks "Transmit PGN" when transmit, else "ReceivePGN".
    void setDirection(bool transmit);
    // The number confirmed with OK (0 when the dialog was not confirmed);
    // direction becomes 0x55 for "Transmit PGN", else 0x77.
    int getPgn(uchar &direction) const;

private slots:
    void on_spPGN_valueChanged(int value);
    void on_leSPN_textChanged(const QString &text);
    void on_cbEDP_stateChanged(int state);
    void on_cbDP_stateChanged(int state);
    void on_buttonBox_accepted();

private:
    Ui_AddPGNDialog *ui;
    int mAcceptedPgn = 0;
};

#endif // ADDPGNDIALOG_H
