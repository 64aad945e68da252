/*
 * Lays out a small application-modal dialog in code: a label and an editable combo box with OK and
 * Cancel below. The caller lists candidates with fillSubs, runs the dialog and reads the number
 * with getSubValue once it was accepted.
 */
#include "selectsubindexdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

SelectSubindexDialog::SelectSubindexDialog(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SelectSubindexDialog"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(252, 75);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    cbSubs = new QComboBox(this);
    cbSubs->setObjectName(QStringLiteral("cbSubs"));
    cbSubs->setEditable(true);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(cbSubs, 0, 1);
    gridLayout->addWidget(buttonBox, 1, 0, 1, 2);
    verticalLayout->addLayout(gridLayout);

    setWindowTitle(tr("Select Sub index"));
    label->setText(tr("Select new sub index:"));
    // Ties the on_buttonBox_ slots to the child by its object name, so the names must be set
    // before this call and renamed together with the slots.
    QMetaObject::connectSlotsByName(this);
}

void SelectSubindexDialog::fillSubs(QList<quint8> subs)
{
    // Entries go behind those already listed, so a second call extends the list.
    for (quint8 sub : subs)
        cbSubs->addItem(QStringLiteral("%1").arg(sub));
}

int SelectSubindexDialog::getSubValue()
{
    // Base 10 is fixed: "010" gives 10 and "0x10" gives 0. The result is an int, not held to the
    // range of quint8.
    return cbSubs->currentText().toInt(nullptr, 10);
}

void SelectSubindexDialog::on_buttonBox_accepted()
{
    accept();
}

void SelectSubindexDialog::on_buttonBox_rejected()
{
    reject();
}
