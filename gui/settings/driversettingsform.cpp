/*
 * Builds the form from its generated ui object and deletes that object.
 */
#include "driversettingsform.h"

#include "ui_driversettingsform.h"

DriverSettingsForm::DriverSettingsForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DriverSettingsForm)
{
    ui->setupUi(this);
}

DriverSettingsForm::~DriverSettingsForm()
{
    delete ui;
}
