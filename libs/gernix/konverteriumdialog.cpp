/*
 * Converts an unsigned 64-bit number between binary, decimal and hexadecimal fields, and builds
 * such a number from typed characters. setupUi names the widgets, and those names let
 * connectSlotsByName attach the textChanged slots. A slot parses its own field and writes the
 * others, whose change signals run their slots in turn. QLineEdit emits textChanged only when the
 * text really differs, so the chain ends once the number fields agree. No slot writes the
 * character field, so it does not follow the numbers.
 */
#include "konverteriumdialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ui {

class KonverteriumDialog
{
public:
    QPushButton* btnClose = nullptr;
    QLineEdit* edtbin = nullptr;
    QLineEdit* edtDec = nullptr;
    QLineEdit* edtHex = nullptr;
    QLineEdit* edtAscii = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("KonverteriumDialog"));
        dialog->resize(400, 195);
        btnClose = new QPushButton(dialog);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        // No layout is used: positions are fixed pixels and stay as they are when the dialog is
        // resized.
        btnClose->setGeometry(QRect(310, 160, 80, 22));
        edtbin = lineEdit(dialog, QStringLiteral("edtbin"), QRect(50, 20, 341, 21));
        edtDec = lineEdit(dialog, QStringLiteral("edtDec"), QRect(50, 50, 341, 21));
        edtHex = lineEdit(dialog, QStringLiteral("edtHex"), QRect(50, 90, 341, 21));
        edtAscii = lineEdit(dialog, QStringLiteral("edtAscii"), QRect(10, 130, 381, 21));
        label = caption(dialog, QStringLiteral("label"), QRect(20, 30, 63, 16));
        label_2 = caption(dialog, QStringLiteral("label_2"), QRect(20, 60, 63, 16));
        label_3 = caption(dialog, QStringLiteral("label_3"), QRect(20, 90, 63, 16));
        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("KonverteriumDialog", text);
        };
        dialog->setWindowTitle(tr("Value Converter"));
        btnClose->setText(tr("Close"));
        label->setText(tr("bin"));
        label_2->setText(tr("dec"));
        label_3->setText(tr("hex"));
    }

private:
    static QLineEdit* lineEdit(QDialog* dialog, const QString& name, const QRect& geometry)
    {
        // The dialog is the parent and deletes the edit.
        auto* edit = new QLineEdit(dialog);
        edit->setObjectName(name);
        edit->setGeometry(geometry);
        return edit;
    }

    static QLabel* caption(QDialog* dialog, const QString& name, const QRect& geometry)
    {
        auto* label = new QLabel(dialog);
        label->setObjectName(name);
        label->setGeometry(geometry);
        return label;
    }
};

} // namespace Ui

KonverteriumDialog::KonverteriumDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::KonverteriumDialog)
{
    ui->setupUi(this);
    // The class has no on_btnClose_clicked slot to be found by name, so the button is connected
    // here.
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

KonverteriumDialog::~KonverteriumDialog()
{
    delete ui;
}

// Each number slot writes the canonical form of its number into the other two
// fields; those writes run the other slots in turn, which find the same number
// and settle.

void KonverteriumDialog::on_edtbin_textChanged(const QString& arg1)
{
    bool ok = false;
    // An empty text, a digit outside the base such as 2, or a number beyond 64 bits clears ok; the
    // other fields then keep their last values.
    const qulonglong value = arg1.toULongLong(&ok, 2);
    if (!ok)
        return;
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtHex->setText(QString::number(value, 16));
}

void KonverteriumDialog::on_edtDec_textChanged(const QString& arg1)
{
    bool ok = false;
    const qulonglong value = arg1.toULongLong(&ok, 10);
    if (!ok)
        return;
    // For 10 this writes "a"; the hex slot then writes "1010" to the binary field, whose slot
    // finds "10" and "a" already in place. The binary write below therefore changes nothing.
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtbin->setText(QString::number(value, 2));
}

void KonverteriumDialog::on_edtHex_textChanged(const QString& arg1)
{
    bool ok = false;
    const qulonglong value = arg1.toULongLong(&ok, 16);
    if (!ok)
        return;
    // A pasted FF gives 255 here, and the decimal slot then writes "ff" back, so upper-case digits
    // turn into lower case.
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}

void KonverteriumDialog::on_edtAscii_textChanged(const QString& arg1)
{
    // One byte per character, the first character in bits 0 to 7; a 64-bit
    // number holds eight characters, further ones are not taken.
    const QByteArray codes = arg1.toLatin1();
    // An empty text leaves this at zero, so the number fields then show 0.
    qulonglong value = 0;
    // "AB" gives 0x41 | 0x42 << 8 = 0x4241, decimal 16961. The quint8 cast stops a code above 127
    // from being sign-extended over the higher bytes, and the widening to 64 bits must come before
    // shifts of up to 56.
    for (int i = 0; i < codes.size() && i < 8; ++i)
        value |= qulonglong(quint8(codes.at(i))) << (8 * i);
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}
