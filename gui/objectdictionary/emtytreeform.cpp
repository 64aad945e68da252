#include "emtytreeform.h"

#include "ui_emtytreeform.h"

EmtyTreeForm::EmtyTreeForm(QWidget *parent)
    : BaseTreeForm(parent)
    , ui(new Ui::EmtyTreeForm)
{
    ui->setupUi(this);
}

EmtyTreeForm::~EmtyTreeForm()
{
    delete ui;
}

bool EmtyTreeForm::saveData()
{
    return true;
}

bool EmtyTreeForm::updateData()
{
    return true;
}
