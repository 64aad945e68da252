/*
 * Shows a definition file as a table and takes its commands from a one-line text field. The
 * constructor creates the model and attaches it to the view; each path then goes through
 * setUIDefinitionFile, which remembers it and makes the model reload. The button slot parses the
 * field and also writes its answers there.
 */
#include "dynamichwsettingsform.h"

#include "dynamichwtablemodel.h"
#include "objectdatabase.h"
#include "ui_dynamichwsettingsform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>

DynamicHWSettingsForm::DynamicHWSettingsForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DynamicHWSettingsForm)
{
    ui->setupUi(this);
    mModel = new DynamicHWTableModel(this);
    // The model comes before the column widths, since a view without a model has no columns to
    // size.
    ui->tblViewDynamic->setModel(mModel);
    ui->tblViewDynamic->setAlternatingRowColors(true);
    ui->tblViewDynamic->setColumnWidth(0, 210);
    ui->tblViewDynamic->setColumnWidth(1, 120);
    ui->tblViewDynamic->horizontalHeader()->setStretchLastSection(true);
    // Only fills in the command; the file is loaded when the button is clicked.
    ui->leDebug->setText(QStringLiteral("setpath ") + exampleDefinitionFile());
}

DynamicHWSettingsForm::~DynamicHWSettingsForm()
{
    delete ui;
}

QString DynamicHWSettingsForm::exampleDefinitionFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/doc/hwsettings_example.ini");
}

void DynamicHWSettingsForm::setDatabase(ObjectDataBase *database)
{
    qDebug() << "void DynamicHWSettingsForm::setDatabase(ObjectDataBase*)";
    mDatabase = database;
}

void DynamicHWSettingsForm::setUIDefinitionFile(QString path)
{
    qDebug() << "void DynamicHWSettingsForm::setUIDefinitionFile(QString)";
    mDefinitionFile = path;
    if (mModel)
        mModel->setUIFile(path);
}

void DynamicHWSettingsForm::saveData()
{
    qDebug() << "void DynamicHWSettingsForm::saveData()";
}

void DynamicHWSettingsForm::updateData()
{
    qDebug() << "void DynamicHWSettingsForm::updateData()";
}

void DynamicHWSettingsForm::on_pushButton_clicked()
{
    // Split at every single blank: the command is the first part, the
    // argument the last (so a path with blanks loses its front).
    const QString text = ui->leDebug->text();
    // Splitting an empty text still gives one empty part, so first() and last() are valid.
    const QStringList parts = text.split(QLatin1Char(' '));
    const QString command = parts.first();
    const QString argument = parts.last();
    if (command == QLatin1String("getpath"))
        ui->leDebug->setText(QStringLiteral("Result: %1").arg(mDefinitionFile));
    if (command == QLatin1String("setpath")) {
        setUIDefinitionFile(argument);
        update();
    }
    // Tests the text as it was before this click, so the answer to "getpath" stays visible until
    // the next click clears it.
    if (text.startsWith(QLatin1String("Result:")))
        ui->leDebug->clear();
}
