/*
 * Copies raw CAN messages from a project or DBC file into the current project line, in two steps
 * that share one StagingImport. Read picks an importer by file name, lets it fill the staging line
 * on its own thread, and lists the staged identifiers once progress reaches 100. Import turns the
 * selected rows back into identifiers and copies their messages from staging into the project
 * under the chosen direction and kind. Read needs the additional database to be set, and Import
 * copies nothing without the project database.
 */
#include "rawcanprojectimportdialog.h"
#include "ui_rawcanprojectimportdialog.h"

#include "importedobject.h"
#include "objectdatabase.h"
#include "overwritemark.h"
#include "prompt.h"
#include "rawcandbcimporter.h"
#include "rawcanprojectimporter.h"
#include "stagingimport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>

namespace {

// Settings key of the last chosen file: the constructor reads it, on_btnSelectFile_clicked writes
// it.
const QString PathKey = QStringLiteral("General/kvximportpath");

// Direction values as the importer and both databases take them; Read and Import each pick one of
// the two.
constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
// "as in source": every data element keeps its own implementation kind.
constexpr quint8 KeepKind = 255;
// Indexed by the row of cbImplementation, so the order here must match that box's entries: row 2
// yields KeepKind.
const quint8 Kinds[] = {0, 2, KeepKind};

} // namespace

RawCANProjectImportDialog::RawCANProjectImportDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::RawCANProjectImportDialog)
{
    ui->setupUi(this);
    // Escape closes the dialog as "Close" does.
    connect(this, &QDialog::rejected, this, &RawCANProjectImportDialog::on_btnCancel_clicked);
    QPalette filterPalette = ui->leFilter->palette();
    // Alpha 75 of 255 leaves the filter field about 29 % opaque.
    const QColor halfWhite(255, 255, 255, 75);
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        filterPalette.setColor(role, halfWhite);
    ui->leFilter->setPalette(filterPalette);

    mStaging = new StagingImport(this);
    ui->edtFilePath->setText(QSettings().value(PathKey, QStringLiteral(".")).toString());
    // The remembered path is treated like a newly chosen one, so the source line and type boxes
    // fit it from the start.
    configureSourceOptions(ui->edtFilePath->text());
    // No file this dialog reads takes long enough to show it.
    mProgressWindow = StagingImport::createProgressWindow(this, tr("Parsing data... "));
}

RawCANProjectImportDialog::~RawCANProjectImportDialog()
{
    // The importer may still write into the staging database: both go
    // before the form.
    mStaging->release();
    delete ui;
}

// The database stays the caller's; the destructor does not delete it. A null is refused and the
// earlier pointer kept.
bool RawCANProjectImportDialog::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    return true;
}

bool RawCANProjectImportDialog::setAdditionalDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mAdditionalDatabase = database;
    return true;
}

// The line is used when the list is built and again at Import, so a change between the two moves
// the target of the copies while the red marks still tell about the former line.
bool RawCANProjectImportDialog::setCurrentLine(quint8 line)
{
    mCurrentLine = line;
    return true;
}

// Deletion is deferred to the event loop, so the dialog outlives the handler still running in it;
// the destructor then waits for an importer that has not finished.
void RawCANProjectImportDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    hide();
    deleteLater();
}

// Reached from the button and from the rejected signal. A repeated deleteLater is harmless, since
// Qt deletes the object once.
void RawCANProjectImportDialog::on_btnCancel_clicked()
{
    hide();
    deleteLater();
}

void RawCANProjectImportDialog::configureSourceOptions(const QString &path)
{
    // Only a project file has lines and messages of both directions; a DBC
    // file's messages are transmit ones.
    const bool project = StagingImport::isProjectFile(path);
    ui->spSrcLine->setEnabled(project);
    ui->cbTypes->setEnabled(project);
    // Row 0 makes the next Read use Transmit. Setting the row from code emits no activated signal,
    // so the target radio buttons stay as they are.
    if (!project)
        ui->cbTypes->setCurrentIndex(0);
}

void RawCANProjectImportDialog::on_btnSelectFile_clicked()
{
    const QString path = Prompt::current().openFileName(this, tr("Select file"), ui->edtFilePath->text(),
                                                        tr("Project Files (*.qvxp  *.qvxp.bak);; dbc files (*.dbc)"));
    ui->edtFilePath->setText(path);
    // An empty path is not remembered, so the next dialog still starts from the last real choice.
    if (path.isEmpty())
        return;
    QSettings().setValue(PathKey, path);
    configureSourceOptions(path);
}

void RawCANProjectImportDialog::on_btnRead_clicked()
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = tr("File error");
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;

    const QString path = ui->edtFilePath->text();
    const QFileInfo file(path);
    // isFile is false for a folder, so the constructor's fallback "." ends here as well.
    if (!file.isFile() || !file.isReadable()) {
        box.informativeText = tr("File %1 is not readable.").arg(path);
        Prompt::current().message(box);
        return;
    }
    // Only tested for presence here; the messages read go into the staging database.
    if (!mAdditionalDatabase) {
        qDebug() << Q_FUNC_INFO << "no additional database set";
        return;
    }

    // The last Read's importer has ended (Read is enabled only then); it
    // goes before its staging line is emptied.
    mStaging->releaseImporter();
    ObjectDataBase *staging = mStaging->resetStagingLine();
    if (!staging)
        return;
    // Kept in a member because progressHandler later needs the same direction to find what the
    // importer stored.
    mReadDirection = ui->cbTypes->currentIndex() == 1 ? Receive : Transmit;

    BaseDataImporter *importer = nullptr;
    if (StagingImport::isProjectFile(path)) {
        importer = new RawCanProjectImporter;
        importer->sourceLine = quint8(ui->spSrcLine->value());
    } else if (StagingImport::lastSuffix(path) == QLatin1String("dbc")) {
        importer = new RawCanDBCImporter;
    } else {
        box.informativeText = tr("Format of  %1 is not supported.").arg(path);
        Prompt::current().message(box);
        return;
    }

    // Handed over before the start, so that closing the dialog during a run finds the importer and
    // waits for its thread.
    mStaging->keep(importer);
    importer->setActiveLine(StagingImport::StagingLine);
    // Both importers store their messages with this direction.
    importer->directionFilter = mReadDirection;
    importer->setDatabase(staging);
    importer->setImportFileName(path);

    ui->lbObjects->clear();
    ui->btnRead->setEnabled(false);
    // Connected before the start so that no signal is missed. Signals emitted on the worker thread
    // are queued to the dialog's thread, where the slots may touch widgets.
    connect(importer, &BaseDataImporter::progress, this, &RawCANProjectImportDialog::progressHandler);
    connect(importer, QOverload<QString>::of(&BaseDataImporter::importError), this,
            &RawCANProjectImportDialog::importErrorHandler);
    importer->startImport();
}

void RawCANProjectImportDialog::progressHandler(quint8 progress)
{
    // Intermediate values are ignored; the staging line is listed only after the importer has
    // reported 100.
    if (progress != 100)
        return;
    ui->btnRead->setEnabled(true);
    ui->lbObjects->clear();
    mProgressWindow->close();
    ObjectDataBase *staging = mStaging->database();
    if (!staging)
        return;

    int existing = 0;
    const QList<quint32> ids = staging->getCANIDs(StagingImport::StagingLine, mReadDirection);
    for (const quint32 id : ids) {
        auto *item = new QListWidgetItem(
            QStringLiteral("0x%1 - %2")
                .arg(id, 4, 16, QLatin1Char('0'))
                .arg(staging->getCANIDName(StagingImport::StagingLine, id, mReadDirection)));
        // Checked in the direction that was read, not in the one selected for Import.
        if (mProjectDatabase && mProjectDatabase->existsCANID(mCurrentLine, id, mReadDirection)) {
            item->setForeground(OverwriteMark::colour());
            ++existing;
        }
        ui->lbObjects->addItem(item);
    }
    if (existing > 0)
        ui->lblObjCount->setText(
            tr("%1 CAN-IDs read. (%2 red CAN-IDs already exist in project. Import overwrites them.)")
                .arg(ids.size())
                .arg(existing));
    else
        ui->lblObjCount->setText(tr("%1 CAN-IDs read.").arg(ids.size()));
}

// Proposes the source direction as the target too. The user can still pick the other radio button,
// and Import then stores the messages under that direction.
void RawCANProjectImportDialog::on_cbTypes_activated(int index)
{
    ui->rbTransmit->setChecked(index == 0);
    ui->rbReceive->setChecked(index != 0);
}

void RawCANProjectImportDialog::on_leFilter_textChanged(const QString &text)
{
    // The whole row text is matched, so part of the identifier or part of the name finds a row.
    // Rows are hidden, not removed, and an empty filter shows them again.
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem *item = ui->lbObjects->item(row);
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void RawCANProjectImportDialog::on_btnImport_clicked()
{
    if (!ui->rbTransmit->isChecked() && !ui->rbReceive->isChecked()) {
        Prompt::Message box;
        box.parent = this;
        box.icon = QMessageBox::Information;
        box.title = QCoreApplication::applicationName();
        box.text = tr("Either Receive or Transmit direction must be selected for the imported CAN-IDs.");
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
        return;
    }
    const quint8 target = ui->rbTransmit->isChecked() ? Transmit : Receive;
    ui->btnImport->setEnabled(false);

    // Identifiers are parsed back from the text progressHandler wrote: "0x0123 - Name" gives
    // "0x0123" before the first space, and so 291. A change of the row format there needs the same
    // change here.
    QList<quint32> ids;
    for (const QListWidgetItem *item : ui->lbObjects->selectedItems())
        ids << StagingImport::cNumber(item->text().section(QLatin1Char(' '), 0, 0));
    // With no row selected the index is -1 and is bounded to 0, the first kind.
    const quint8 kind = Kinds[qBound(0, ui->cbImplementation->currentIndex(), 2)];

    int imported = 0;
    QStringList refused;
    QList<ImportedObject::Renamed> renamed;
    ObjectDataBase *staging = mStaging->database();
    if (mProjectDatabase && staging) {
        for (const quint32 id : qAsConst(ids)) {
            // Receive first, transmit last: with both staged, the transmit
            // message is the one that remains. A direction that is not
            // staged is no copy; a staged one the project refused is.
            bool copied = false;
            bool failed = false;
            for (const quint8 source : {Receive, Transmit}) {
                if (!staging->existsCANID(StagingImport::StagingLine, id, source))
                    continue;
                if (mProjectDatabase->copyCANIDFromDatabase(staging, StagingImport::StagingLine, mCurrentLine, id,
                                                            source, target, kind))
                    copied = true;
                else
                    failed = true;
            }
            // One refused direction makes the whole identifier count as refused, even if the other
            // direction was copied.
            if (failed)
                refused << QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0'));
            else if (copied)
                ++imported;
        }
        // A signal takes no variable that another holder of the device
        // has; signals that share one in the source keep sharing one.
        renamed = ImportedObject::makeCopiedSignalNamesUnique(*mProjectDatabase, mCurrentLine, target, ids);
    }
    ui->btnImport->setEnabled(true);
    QString text = tr("%1 CAN-IDs imported.").arg(imported);
    if (!refused.isEmpty())
        text += QLatin1Char('\n') + tr("Not imported, the project refused them: %1").arg(refused.join(QLatin1String(", ")));
    if (!renamed.isEmpty())
        text += QLatin1Char('\n') + ImportedObject::renamedNotes(renamed);
    ui->lblObjCount->setText(text);
}

// Only informs the user; enabling Read again is left to progressHandler.
void RawCANProjectImportDialog::importErrorHandler(QString errorString)
{
    qDebug() << "void RawCANProjectImportDialog::importErrorHandler(QString)" << errorString;
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = errorString;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}
