#ifndef ADDCANIDDIALOG_H
#define ADDCANIDDIALOG_H

#include <QDialog>

class Ui_AddCANIDDialog;

// Asks for a new raw CAN identifier: its number (decimal or hexadecimal,
// the two fields mirror each other), the extended flag, a name and the
// direction.
class AddCANIDDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint32 ExtendedFlag = 0x20000000;

    explicit AddCANIDDialog(QWidget *parent = nullptr);
    ~AddCANIDDialog() override;

    void setDirection(bool transmit);
    // The identifier chosen with OK (0 otherwise), bit 29 set for an
    // extended one; direction becomes 0x55 (transmit) or 0x77 (receive).
    quint32 getPgn(quint8 &direction);
    QString getName() const;

private slots:
    void on_spCANID_valueChanged(int value);
    void on_leSPN_textChanged(const QString &text);
    void on_buttonBox_accepted();

private:
    Ui_AddCANIDDialog *ui;
    quint32 mCanId = 0;
};

#endif // ADDCANIDDIALOG_H
