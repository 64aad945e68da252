/*
 * Turns a click on a protocol button into a number, stored by choose() before accept() so that it
 * is already valid when accepted() is emitted.
 */
#include "selectprotocoldialog.h"

#include "ui_selectprotocoldialog.h"

SelectProtocolDialog::SelectProtocolDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectProtocolDialog)
{
    ui->setupUi(this);
}

SelectProtocolDialog::~SelectProtocolDialog()
{
    delete ui;
}

void SelectProtocolDialog::setTopTitle(const QString &title)
{
    setWindowTitle(title);
}

quint8 SelectProtocolDialog::getSelectedProtocol() const
{
    return mSelectedProtocol;
}

void SelectProtocolDialog::choose(quint8 protocol)
{
    mSelectedProtocol = protocol;
    accept();
}

void SelectProtocolDialog::on_SelectProtocolDialog_accepted() {}

void SelectProtocolDialog::on_btnCANopen_clicked()
{
    choose(1);
}

void SelectProtocolDialog::on_btnJ1939_clicked()
{
    choose(2);
}

void SelectProtocolDialog::on_SelectProtocolDialog_rejected()
{
    // A dialog that is shown again and then closed must not report the choice made the time
    // before.
    mSelectedProtocol = 0;
}

void SelectProtocolDialog::on_btnCAN_clicked()
{
    choose(4);
}

void SelectProtocolDialog::on_btnCANopenJ1939_clicked()
{
    choose(5);
}
