/*
 * Collects three file paths and runs a project transformation with them. The line edits hold the
 * paths while the window lives: the constructor fills them from the user settings and the
 * destructor writes them back. Start passes their texts to a transformer that is kept between
 * runs; its messages reach the log through a signal, and its result decides the status line.
 */
#include "projecttranformatorgui.h"
#include "ui_projecttranformatorgui.h"

#include "projecttransformer.h"
#include "prompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

namespace {

// Keys within the settings group; after a rename, paths stored under the old key are not found and
// the edits start empty.
const QString ConfigKey = QStringLiteral("ConfigFilePath");
const QString MasterKey = QStringLiteral("MasterFilePath");
const QString OutputKey = QStringLiteral("OutputFilePath");

} // namespace

ProjectTranformatorGui::ProjectTranformatorGui(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_ProjectTranformatorGui)
{
    ui->setupUi(this);
    // The object name is also the settings group of the three paths.
    setObjectName(QStringLiteral("ProjectTransformator"));
    loadSettings();
}

ProjectTranformatorGui::~ProjectTranformatorGui()
{
    // Reads the line edits, so it has to run before ui is deleted.
    saveSettings();
    delete ui;
    // This only resets the pointer; the transformer is a child of the window and is destroyed
    // along with it.
    transformer.clear();
}

void ProjectTranformatorGui::loadSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    ui->edtConfig->setText(settings.value(ConfigKey).toString());
    ui->edtMasterproject->setText(settings.value(MasterKey).toString());
    ui->edtOutput->setText(settings.value(OutputKey).toString());
    settings.endGroup();
}

void ProjectTranformatorGui::saveSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(ConfigKey, ui->edtConfig->text());
    settings.setValue(MasterKey, ui->edtMasterproject->text());
    settings.setValue(OutputKey, ui->edtOutput->text());
    settings.endGroup();
}

void ProjectTranformatorGui::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The status was translated when it was set and cannot be redone in the new language, so
        // it is dropped.
        ui->lblInfo->clear();
    }
}

void ProjectTranformatorGui::on_btnConfig_clicked()
{
    const QString path = Prompt::current().openFileName(this, tr("Open Config file"), QString(), tr("INI (*.ini)"));
    if (!path.isEmpty())
        ui->edtConfig->setText(path);
}

void ProjectTranformatorGui::on_btnMaster_clicked()
{
    const QString path = Prompt::current().openFileName(this, tr("Open Master project file"), QString(),
                                                         tr("Qvx Project (*.qvxp)"));
    if (!path.isEmpty())
        ui->edtMasterproject->setText(path);
}

void ProjectTranformatorGui::on_btnOutput_clicked()
{
    const QString path = Prompt::current().saveFileName(this, tr("Save File"), QString(), tr("Qvx Project (*.qvxp)"));
    if (!path.isEmpty())
        ui->edtOutput->setText(path);
}

void ProjectTranformatorGui::on_btnStart_clicked()
{
    ui->lblInfo->setText(QStringLiteral("Transformation started."));
    ui->textBrowser->clear();
    // One pass, so that the cleared log and the status are drawn before the
    // run blocks the window.
    QCoreApplication::processEvents();

    // The master project may stay empty; its text is passed on as it is.
    if (ui->edtConfig->text().isEmpty() || ui->edtOutput->text().isEmpty()) {
        ui->lblInfo->setText(QStringLiteral("Specify config and output file above."));
        return;
    }
    // The pointer is also null once the transformer has been destroyed. Connecting inside this
    // block gives one connection per transformer; a connection on every Start would append each
    // message several times.
    if (!transformer) {
        transformer = new ProjectTransformer(this);
        connect(transformer, &ProjectTransformer::newError, this, &ProjectTranformatorGui::newTransformerError);
    }
    transformer->setConfigFile(ui->edtConfig->text());
    transformer->setMasterproject(ui->edtMasterproject->text());
    transformer->setOutputfile(ui->edtOutput->text());
    if (transformer->startTransformation() == ProjectTransformer::NoError)
        ui->lblInfo->setText(tr("Transformation completed."));
    else
        ui->lblInfo->setText(transformer->getLastResultText());
}

void ProjectTranformatorGui::newTransformerError(QString message)
{
    ui->textBrowser->append(message);
}
