/*
 * Shows the generated form and ends with the accepted or rejected result, through button box slots
 * that setupUi connects by name.
 */
#include "diffconfigurationdialog.h"

#include "ui_diffconfigurationdialog.h"

DiffConfigurationDialog::DiffConfigurationDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DiffConfigurationDialog)
{
    ui->setupUi(this);
}

DiffConfigurationDialog::~DiffConfigurationDialog()
{
    delete ui;
}

void DiffConfigurationDialog::on_buttonBox_accepted()
{
    accept();
}

void DiffConfigurationDialog::on_buttonBox_rejected()
{
    reject();
}
