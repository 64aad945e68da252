/*
 * Lets the user type a key and a value, and enables OK only after the owner has confirmed that the
 * key is free. A change of the key emits keyChanged(); the owner replies with
 * setKeyExistsAlready(), which sets both the warning and the OK button. Without a connected owner
 * OK stays disabled, since nothing else here enables it. The owner fetches the texts with
 * getValues() after acceptance, which also prepares the dialog for another round.
 */
#include "metadatainputdialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class Ui_MetaDataInputDialog
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QLineEdit *edtKey;
    QLabel *label_2;
    QLineEdit *edtValue;
    QLabel *lblInfo;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void setupUi(QDialog *dialog)
    {
        // A name given by the creator before setup is kept.
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("MetaDataInputDialog"));
        dialog->resize(262, 154);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        edtKey = new QLineEdit(dialog);
        edtKey->setObjectName(QStringLiteral("edtKey"));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        edtValue = new QLineEdit(dialog);
        edtValue->setObjectName(QStringLiteral("edtValue"));
        lblInfo = new QLabel(dialog);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        // The casts give the braced list one element type, which the loop needs; the order is the
        // order on screen.
        for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(edtKey),
                                static_cast<QWidget *>(label_2), static_cast<QWidget *>(edtValue),
                                static_cast<QWidget *>(lblInfo)})
            verticalLayout->addWidget(widget);
        auto *buttons = new QHBoxLayout;
        buttons->setObjectName(QStringLiteral("horizontalLayout"));
        buttons->addStretch(1);
        btnOk = new QPushButton(dialog);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnCancel = new QPushButton(dialog);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        buttons->addWidget(btnOk);
        buttons->addWidget(btnCancel);
        verticalLayout->addLayout(buttons);
        retranslateUi(dialog);
        // Links the on_<object>_<signal> slots by object name, so it must come after the names are
        // set. Renaming a widget or a slot breaks the link without a compile error.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        auto tr = [](const char *text) { return QCoreApplication::translate("MetaDataInputDialog", text); };
        dialog->setWindowTitle(tr("Dialog"));
        label->setText(tr("Key"));
        label_2->setText(tr("Value"));
        lblInfo->setText(QString());
        btnOk->setText(tr("Ok"));
        btnCancel->setText(tr("Cancel"));
    }
};

MetaDataInputDialog::MetaDataInputDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_MetaDataInputDialog)
{
    ui->setupUi(this);
    ui->btnOk->setEnabled(false);
}

MetaDataInputDialog::~MetaDataInputDialog()
{
    delete ui;
}

void MetaDataInputDialog::setKeyExistsAlready(bool exists)
{
    if (exists) {
        ui->lblInfo->setText(tr("Key exists already"));
        ui->btnOk->setEnabled(false);
    } else {
        ui->lblInfo->clear();
        ui->btnOk->setEnabled(!ui->edtKey->text().isEmpty());
    }
}

void MetaDataInputDialog::getValues(QString &key, QString &value)
{
    // Both texts are read before either field is cleared, because clearing the key runs the
    // owner's keyChanged() handler at once.
    key = ui->edtKey->text();
    value = ui->edtValue->text();
    ui->edtKey->clear();
    ui->edtValue->clear();
}

void MetaDataInputDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog can be shown again, and the focus would otherwise stay on the widget used last.
    ui->edtKey->setFocus();
}

void MetaDataInputDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void MetaDataInputDialog::on_edtKey_textChanged(const QString &text)
{
    // An empty key disables OK here, without waiting for an answer. The signal is still emitted,
    // so that the owner can have an old warning removed.
    if (text.isEmpty())
        ui->btnOk->setEnabled(false);
    emit keyChanged(text);
}

void MetaDataInputDialog::on_btnOk_clicked()
{
    accept();
}

void MetaDataInputDialog::on_btnCancel_clicked()
{
    reject();
}
