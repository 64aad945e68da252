#ifndef KONVERTERIUMDIALOG_H
#define KONVERTERIUMDIALOG_H

#include <QDialog>

namespace Ui {
class KonverteriumDialog;
}

// "Value Converter": a number typed in binary, decimal or hexadecimal shows
// at once in the two other notations; a text typed into the fourth field is
// turned into a number from its character codes, the first character in the
// lowest byte.
class KonverteriumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KonverteriumDialog(QWidget* parent = nullptr);
    ~KonverteriumDialog() override;

private slots:
    void on_edtbin_textChanged(const QString& arg1);
    void on_edtDec_textChanged(const QString& arg1);
    void on_edtHex_textChanged(const QString& arg1);
    void on_edtAscii_textChanged(const QString& arg1);

private:
    Ui::KonverteriumDialog* ui;
};

#endif // KONVERTERIUMDIALOG_H
