/*
 * Brings J1939 parameter groups (PGNs) from a file into the current line of the project, in two
 * steps that meet in a staging database held by mStaging. Read picks an importer by the kind of
 * file, lets it fill the staging line and lists what arrived once progress reaches 100. Import
 * takes the selected rows of that list, copies their groups into the project under the chosen
 * direction and implementation kind, then settles variable names that clash. The direction a Read
 * was started with is kept in mReadDirection, because the list is built later, from the importer's
 * signal. The dialog deletes itself when closed, so it must be created on the heap.
 */
#include "j1939projectimportdialog.h"
#include "ui_j1939projectimportdialog.h"

#include "boatxmlimporter.h"
#include "dbcimporter.h"
#include "doctxtimporter.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "importedobject.h"
#include "objectdatabase.h"
#include "overwritemark.h"
#include "prompt.h"
#include "qvxpimporter.h"
#include "stagingimport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>

namespace {

const QString PathKey = QStringLiteral("General/j1939importpath");

constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
// "as in source": every SPN keeps its own implementation kind.
constexpr quint8 KeepKind = 255;
// Indexed by the row of cbImplementation, so the order here must match the entries of that box.
const quint8 Kinds[] = {0, 2, KeepKind};

} // namespace

J1939ProjectImportDialog::J1939ProjectImportDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::J1939ProjectImportDialog)
{
    // closeEvent does not pass on to QDialog, so closing by the window frame does not emit
    // rejected and this slot does not run a second time.
    ui->setupUi(this);
    // Escape closes the dialog as "Close" does.
    connect(this, &QDialog::rejected, this, &J1939ProjectImportDialog::on_btnCancel_clicked);
    QPalette filterPalette = ui->leFilter->palette();
    const QColor halfWhite(255, 255, 255, 75);
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        filterPalette.setColor(role, halfWhite);
    ui->leFilter->setPalette(filterPalette);

    // Must exist before any Read, Import or the destructor, which use it without a null check.
    mStaging = new StagingImport(this);
    ui->edtFilePath->setText(QSettings().value(PathKey, QStringLiteral(".")).toString());
    configureSourceOptions(ui->edtFilePath->text());
    mProgressWindow = StagingImport::createProgressWindow(this, tr("Parsing data... "));
}

// mStaging has the dialog as its parent and would otherwise be destroyed only after this body,
// when ui is already gone.
J1939ProjectImportDialog::~J1939ProjectImportDialog()
{
    // The importer may still write into the staging database: both go
    // before the form.
    mStaging->release();
    delete ui;
}

// A null database is refused with false and the one set before stays in use.
bool J1939ProjectImportDialog::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    return true;
}

bool J1939ProjectImportDialog::setAdditionalDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mAdditionalDatabase = database;
    return true;
}

bool J1939ProjectImportDialog::setCurrentLine(quint8 line)
{
    mCurrentLine = line;
    return true;
}

// deleteLater leaves the deletion to the event loop, so the dialog still exists while Qt finishes
// handling this event.
void J1939ProjectImportDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    hide();
    deleteLater();
}

void J1939ProjectImportDialog::on_btnCancel_clicked()
{
    hide();
    deleteLater();
}

void J1939ProjectImportDialog::configureSourceOptions(const QString &path)
{
    // Only a project file has lines and groups of both directions; a text
    // documentation file marks each group as transmit or receive.
    const bool project = StagingImport::isProjectFile(path);
    const bool types = project || StagingImport::isDocumentationFile(path);
    ui->spSrcLine->setEnabled(project);
    ui->cbTypes->setEnabled(types);
    // Row 0 makes the next Read use Transmit, so a direction chosen for an earlier file does not
    // carry over to a source that offers no choice.
    if (!types)
        ui->cbTypes->setCurrentIndex(0);
}

void J1939ProjectImportDialog::on_btnSelectFile_clicked()
{
    const QString path = Prompt::current().openFileName(
        this, tr("Select file"), ui->edtFilePath->text(),
        tr("Project Files (*.qvxp  *.qvxp.bak);;tavrin files (*.csv);; tavrin files (*.bxml);; dbc files (*.dbc);;"
           "txt/doc files (*_doc.txt);; XLSX files (*.xlsx)"));
    ui->edtFilePath->setText(path);
    if (path.isEmpty())
        return;
    // Stored only for a path really chosen; the constructor offers it again in the next dialog.
    QSettings().setValue(PathKey, path);
    configureSourceOptions(path);
}

void J1939ProjectImportDialog::on_btnRead_clicked()
{
    // Prepared once for both refusals below, which differ only in the informative text.
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = tr("File error");
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;

    const QString path = ui->edtFilePath->text();
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        box.informativeText = tr("File %1 is not readable.").arg(path);
        Prompt::current().message(box);
        return;
    }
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

    const quint32 low = StagingImport::cNumber(ui->edtLow->text());
    const quint32 high = StagingImport::cNumber(ui->edtHigh->text());
    // Fixed at the start of the Read: progressHandler lists and compares by this value even if the
    // box is changed while the importer runs.
    mReadDirection = ui->cbTypes->currentIndex() == 1 ? Receive : Transmit;

    const QString suffix = StagingImport::lastSuffix(path);
    BaseDataImporter *importer = nullptr;
    // Project and documentation files are recognised by their own tests on the path, the others by
    // their last suffix.
    if (StagingImport::isProjectFile(path)) {
        importer = new QVXPImporter;
        importer->sourceLine = quint8(ui->spSrcLine->value());
    } else if (suffix == QLatin1String("csv")) {
        importer = new J1939Importer;
    } else if (suffix == QLatin1String("bxml")) {
        importer = new BoatXMLImporter;
    } else if (suffix == QLatin1String("dbc")) {
        importer = new DBCImporter;
    } else if (StagingImport::isDocumentationFile(path)) {
        importer = new DOCTXTImporter;
    } else if (suffix == QLatin1String("xlsx")) {
        mProgressWindow->show();
        importer = new J1939XLSXImporter;
    } else {
        box.informativeText = tr("Format of  %1 is not supported.").arg(path);
        Prompt::current().message(box);
        return;
    }

    // From here mStaging holds the importer; it is released at the start of the next Read or when
    // the dialog is destroyed.
    mStaging->keep(importer);
    importer->setActiveLine(StagingImport::StagingLine);
    importer->directionFilter = mReadDirection;
    importer->setDatabase(staging);
    // Only the project-file importer applies the range.
    importer->setIndexRange(low, high);
    importer->setImportFileName(path);

    ui->lbObjects->clear();
    // Disabled only after the last early return, since progressHandler is what enables it again.
    ui->btnRead->setEnabled(false);
    // Connected before startImport, so that no progress or error signal of the importer is missed.
    connect(importer, &BaseDataImporter::progress, this, &J1939ProjectImportDialog::progressHandler);
    connect(importer, QOverload<QString>::of(&BaseDataImporter::importError), this,
            &J1939ProjectImportDialog::importErrorHandler);
    importer->startImport();
}

// Values below 100 are ignored; 100 marks the end of the Read, and only then is the staging line
// listed.
void J1939ProjectImportDialog::progressHandler(quint8 progress)
{
    if (progress != 100)
        return;
    ui->btnRead->setEnabled(true);
    ui->lbObjects->clear();
    mProgressWindow->close();
    ObjectDataBase *staging = mStaging->database();
    if (!staging)
        return;

    int existing = 0;
    const QList<quint32> numbers = staging->getPGNs(StagingImport::StagingLine, mReadDirection, false);
    for (const quint32 number : numbers) {
        // Import reads the number back from this text, up to the first space, so the format must
        // keep it in front. Number 239 gives "0x00ef - name", from which Import takes "0x00ef".
        auto *item = new QListWidgetItem(QStringLiteral("0x%1 - %2")
                                             .arg(number, 4, 16, QLatin1Char('0'))
                                             .arg(staging->getPGNName(StagingImport::StagingLine, number,
                                                                      mReadDirection)));
        if (mProjectDatabase && mProjectDatabase->existsPGN(mCurrentLine, number, mReadDirection)) {
            item->setForeground(OverwriteMark::colour());
            ++existing;
        }
        ui->lbObjects->addItem(item);
    }
    if (existing > 0)
        ui->lblObjCount->setText(tr("%1 PGNs read. (%2 red PGNs already exist in project. Import overwrites them.)")
                                     .arg(numbers.size())
                                     .arg(existing));
    else
        ui->lblObjCount->setText(tr("%1 PGNs read.").arg(numbers.size()));
}

// Qt emits activated only for a choice made by the user, so the reset to row 0 in
// configureSourceOptions leaves the target direction as it is.
void J1939ProjectImportDialog::on_cbTypes_activated(int index)
{
    ui->rbTransmit->setChecked(index == 0);
    ui->rbReceive->setChecked(index != 0);
}

void J1939ProjectImportDialog::on_leFilter_textChanged(const QString &text)
{
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem *item = ui->lbObjects->item(row);
        // The match is on the whole row text, so both a part of the hexadecimal number and a part
        // of the name find a group; an empty filter shows every row.
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void J1939ProjectImportDialog::on_btnImport_clicked()
{
    if (!ui->rbTransmit->isChecked() && !ui->rbReceive->isChecked()) {
        Prompt::Message box;
        box.parent = this;
        box.icon = QMessageBox::Information;
        box.title = QCoreApplication::applicationName();
        box.text = tr("Either Receive or Transmit direction must be selected for the imported PGNs.");
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
        return;
    }
    // The direction the groups get in the project, whichever direction they have in the staging
    // line.
    const quint8 target = ui->rbTransmit->isChecked() ? Transmit : Receive;
    ui->btnImport->setEnabled(false);

    QList<quint32> numbers;
    for (const QListWidgetItem *item : ui->lbObjects->selectedItems())
        numbers << StagingImport::cNumber(item->text().section(QLatin1Char(' '), 0, 0));
    // A box without a selection gives -1, which becomes 0 and so the first kind; row 2 gives
    // KeepKind.
    const int choice = qBound(0, ui->cbImplementation->currentIndex(), 2);
    const quint8 kind = Kinds[choice];

    int imported = 0;
    QList<ImportedObject::Renamed> renamed;
    ObjectDataBase *staging = mStaging->database();
    if (mProjectDatabase && staging) {
        for (const quint32 number : qAsConst(numbers)) {
            // Receive first, transmit last: with both staged, the transmit
            // group is the one that remains.
            bool copied = mProjectDatabase->copyPGNFromDatabase(staging, StagingImport::StagingLine,
                                                                mCurrentLine, number, Receive, target, kind);
            // Unlike ||, the |= still makes the second call when the first one succeeded. A group
            // staged in both directions is therefore copied twice but counted once.
            copied |= mProjectDatabase->copyPGNFromDatabase(staging, StagingImport::StagingLine, mCurrentLine,
                                                            number, Transmit, target, kind);
            if (copied)
                ++imported;
        }
        // An SPN takes no variable that another holder of the device has;
        // SPNs that share one in the source keep sharing one.
        renamed = ImportedObject::makeCopiedSpnNamesUnique(*mProjectDatabase, mCurrentLine, target, numbers);
    }
    ui->btnImport->setEnabled(true);
    QString text = tr("%1 PGNs imported.").arg(imported);
    if (!renamed.isEmpty())
        text += QLatin1Char('\n') + ImportedObject::renamedNotes(renamed);
    ui->lblObjCount->setText(text);
}

// Only shows the text; enabling Read again and filling the list stay with progressHandler.
void J1939ProjectImportDialog::importErrorHandler(QString errorString)
{
    qDebug() << "void J1939ProjectImportDialog::importErrorHandler(QString)" << errorString;
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = errorString;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}
