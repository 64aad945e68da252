/*
 * Brings objects from a device description file, a project file or an object list into one line of
 * the open project, in two steps. Read picks an importer by the file's suffix and lets it fill
 * node 255 of the additional database on a worker thread; when the run reports 100,
 * progressHandler lists what was staged. Import then copies the selected rows to the current line
 * of the project, moved by an offset, and adapts kinds, names and sub-indices object by object.
 * Both databases must be set before Read, and the importer outlives its run because Import still
 * asks it for the lists of a CSV file.
 */
#include "fileimportdialog.h"
#include "ui_fileimportdialog.h"

#include "codbimporter.h"
#include "csvimporter.h"
#include "edsimporter.h"
#include "importedobject.h"
#include "objectdatabase.h"
#include "overwritemark.h"
#include "prompt.h"
#include "qvxpimporter.h"
#include "xddimporter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>

namespace {

// The path is stored when a file is picked or a built-in source is chosen, the range when Read
// starts. A path that was just typed is not stored.
const QString PathKey = QStringLiteral("General/importpath");
const QString StartKey = QStringLiteral("General/importstartindex");
const QString EndKey = QStringLiteral("General/importendindex");

// The only edition whose range fields follow the expert mode.
const QString EnergyBusEdition = QStringLiteral("EnergyBus Brelvant");

// The CANopen object codes, compared with objecttype. They decide whether sub-index 0 is the value
// itself (Var) or the entry count in front of the values (Array, Record).
enum ObjectCode : qint32 { Var = 7, Array = 8, Record = 9 };
// These numbers are written into sub.implementation and so become project data; renumbering them
// would change the meaning of stored objects.
enum Kind : quint8 { ManagedVariable = 0, ManagedConst = 1, ApplicationVariable = 2 };
enum DataType : quint16 { VisibleString = 9, OctetString = 10, Domain = 15, Utf8String = 124 };
// Positions of the entries in cbImplementation, so the order here must match the order in the
// form. Import treats an index that is neither ApplicationChoice nor KeepChoice as the managed
// choice.
enum Choice { ManagedChoice = 0, ApplicationChoice = 1, KeepChoice = 2 };

// Suffixes of a path, lower-cased: after the first dot of the file name
// and after the last.
QString completeSuffix(const QString &path)
{
    // For "Motor.QVXP.bak" this gives "qvxp.bak", which is how a project backup is told from other
    // files ending in ".bak".
    return QFileInfo(path).completeSuffix().toLower();
}

QString lastSuffix(const QString &path)
{
    // For "Motor.QVXP.bak" this gives just "bak", and for "drive.v2.eds" it gives "eds", where
    // completeSuffix gives "v2.eds".
    return QFileInfo(path).suffix().toLower();
}

// Expects the lower-cased result of completeSuffix; the result of lastSuffix would miss the backup
// form. The source line, the implementation choice and Import's keepProjectKinds all hang on this
// test.
bool isProjectSource(const QString &complete)
{
    return complete == QLatin1String("qvxp") || complete == QLatin1String("qvxp.bak");
}

// An integer with automatic base ("0x" hexadecimal, leading 0 octal, else
// decimal); 0 for text that is no number.
quint32 autoNumber(const QString &text)
{
    // "0x6000" gives 24576 and "010" gives 8. A number too large for 32 bits also gives 0, so
    // callers cannot tell a bad entry from a real zero.
    return text.trimmed().toUInt(nullptr, 0);
}

// Reads every sub-index of (line, index) from 0 up, lets change adjust it
// and writes it back, changed or not; a sub-index that cannot be read is
// left as it is.
template <typename Change>
void rewriteSubIndices(ObjectDataBase &db, quint8 line, quint16 index, Change change)
{
    // The list of numbers is fetched once, before the first write-back, so the loop does not
    // depend on what addSubIndex does to the object meanwhile.
    for (const quint8 number : db.getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!db.getSubIndexData(line, index, number, sub))
            continue;
        // The callback edits sub in place; it also gets the number because most rules treat
        // sub-index 0 differently.
        change(number, sub);
        db.addSubIndex(line, index, number, sub);
    }
}

} // namespace

FileImportDialog::FileImportDialog(QWidget *parent) : QDialog(parent), ui(new Ui::FileImportDialog)
{
    // Creates the widgets and connects the on_<widget>_<signal> slots by name, so the setText
    // calls below can already run on_edtFilePath_textChanged.
    ui->setupUi(this);
    // Escape closes the dialog as "Close" does: it is deleted, and the next
    // Import File builds a new one that reads the settings again.
    connect(this, &QDialog::rejected, this, &FileImportDialog::on_btnCancel_clicked);

    // The fallback range 0x6000 to 0x9FFF is the area CANopen reserves for standardized device
    // profiles.
    QSettings settings;
    ui->edtFilePath->setText(settings.value(PathKey, QStringLiteral(".")).toString());
    ui->edtLow->setText(settings.value(StartKey, QStringLiteral("0x6000")).toString());
    ui->edtHigh->setText(settings.value(EndKey, QStringLiteral("0x9FFF")).toString());

    // The built-in sources: the profile databases and the template projects
    // of CANopen devices (not the J1939, EnergyBus and NMEA templates).
    CODBImporter::initResources();
    {
        // Keeps on_cbQVXP_currentIndexChanged from running while the list is cleared and filled.
        const QSignalBlocker block(ui->cbQVXP);
        ui->cbQVXP->clear();
        // The blank entry at position 0 stands for "no built-in source". The index handler ignores
        // it, so the path restored from the settings stays in the field.
        ui->cbQVXP->addItem(QStringLiteral(" "));
        const QDir profiles(QStringLiteral(":/codb/"), QString(), QDir::Name | QDir::IgnoreCase, QDir::Files);
        for (const QFileInfo &file : profiles.entryInfoList())
            ui->cbQVXP->addItem(QIcon(), file.filePath());
        const QDir templates(QStringLiteral(":/databases/data/"), QString(), QDir::Name | QDir::IgnoreCase,
                             QDir::Files);
        for (const QFileInfo &file : templates.entryInfoList()) {
            const QString path = file.filePath();
            // The exclusions look at the whole resource path and are case-sensitive: a template
            // named with "j19" is skipped, one named with "J19" would be listed.
            if (path.endsWith(QLatin1String(".qvxp")) && !path.contains(QLatin1String("j19"))
                && !path.contains(QLatin1String("pvr")) && !path.contains(QLatin1String("nmea")))
                ui->cbQVXP->addItem(path);
        }
    }
    // textChanged is emitted only when the text really differs, so the options are set here
    // explicitly; otherwise a stored path equal to the form's own text would leave them unset.
    configureSourceOptions(ui->edtFilePath->text());
    connect(ui->chIncludeMultiple, &QCheckBox::toggled, this, &FileImportDialog::updateImplementationChoice);

    // The result can name many objects: it scrolls rather than growing the
    // window.
    auto *resultArea = new QScrollArea(this);
    resultArea->setObjectName(QStringLiteral("resultArea"));
    resultArea->setFrameShape(QFrame::NoFrame);
    resultArea->setWidgetResizable(true);
    resultArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The result area takes between 5 and 12 text lines of the dialog's font; longer results
    // scroll.
    resultArea->setMinimumHeight(fontMetrics().lineSpacing() * 5);
    resultArea->setMaximumHeight(fontMetrics().lineSpacing() * 12);
    ui->lblObjCount->setWordWrap(true);
    // This must come before setWidget below, which gives the label a new parent and would hide the
    // layout it came from. replaceWidget hands back the old layout item, which the caller has to
    // delete; the label itself is not deleted with it.
    if (ui->lblObjCount->parentWidget() && ui->lblObjCount->parentWidget()->layout())
        delete ui->lblObjCount->parentWidget()->layout()->replaceWidget(ui->lblObjCount, resultArea);
    ui->lblObjCount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->lblObjCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resultArea->setWidget(ui->lblObjCount);

    mProgressWindow = new QProgressDialog(this);
    // A range of 0 to 0 shows a busy bar without a percentage, since the dialog evaluates nothing
    // but the end of a run.
    mProgressWindow->setRange(0, 0);
    mProgressWindow->setLabelText(tr("Reading import file..."));
    // Without a button the window offers no cancelling; a started run goes on to its end.
    mProgressWindow->setCancelButton(nullptr);
    mProgressWindow->setWindowFlags(mProgressWindow->windowFlags() | Qt::FramelessWindowHint);
    mProgressWindow->setWindowModality(Qt::WindowModal);
    // A progress dialog shows itself some time after it is made unless it
    // is reset; this one appears only when a Read takes long.
    mProgressWindow->reset();
    mProgressWindow->hide();
}

// The importer goes first, because its thread may still be writing into the additional database.
// Closing during a long Read therefore blocks here until the run has ended.
FileImportDialog::~FileImportDialog()
{
    releaseImporter();
    delete ui;
}

// A null pointer is refused and the database set before stays in use. On success the cached
// variable names are dropped, as they were collected from the previous database.
bool FileImportDialog::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    // No quint8 line equals -1, so the next call of variableNames collects the names anew.
    mVariableNamesLine = -1;
    return true;
}

// Sets the staging database. Read deletes and re-creates its node 255, so that node must hold
// nothing that has to survive a Read. Null is refused as in setProjectDatabase.
bool FileImportDialog::setAdditionalDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mAdditionalDatabase = database;
    return true;
}

// The line that Import writes to and that progressHandler checks for existing objects. The red
// marks of a list already shown are not computed again here; the next Read does that.
bool FileImportDialog::setCurrentLine(quint8 line)
{
    mCurrentLine = line;
    return true;
}

void FileImportDialog::setExpertMode(bool expertModeActive)
{
    // In the other editions the range can be edited regardless of the mode, and mExpertMode is
    // left untouched.
    if (QCoreApplication::applicationName() != EnergyBusEdition) {
        ui->edtLow->setEnabled(true);
        ui->edtHigh->setEnabled(true);
        return;
    }
    mExpertMode = expertModeActive;
    ui->edtLow->setEnabled(expertModeActive);
    ui->edtHigh->setEnabled(expertModeActive);
    if (!expertModeActive) {
        // Read takes the range from these fields even when they are disabled, so outside expert
        // mode this edition reads 0x2000 to 0x5FFF, CANopen's manufacturer-specific area.
        // Returning to expert mode unlocks the fields but does not bring back the earlier texts.
        ui->edtLow->setText(QStringLiteral("0x2000"));
        ui->edtHigh->setText(QStringLiteral("0x5FFF"));
    }
}

// Closing the window ends the dialog as Close does. The deletion is left to the event loop because
// the object is still handling its own event.
void FileImportDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    hide();
    deleteLater();
}

// Runs from a signal of the dialog or its button, so deleting at once would destroy the sender in
// the middle of its call; deleteLater waits for the event loop.
void FileImportDialog::on_btnCancel_clicked()
{
    hide();
    deleteLater();
}

void FileImportDialog::releaseImporter()
{
    if (!mImporter)
        return;
    // The importer runs on a thread of its own; it is released only after
    // its run has ended.
    mImporter->disconnect(this);
    // wait blocks the calling thread until the run is over; deleting a thread object that still
    // runs would crash. The signals are cut first, so what the importer emits from then on no
    // longer reaches the dialog.
    mImporter->wait();
    delete mImporter;
    mImporter = nullptr;
}

// ---------------------------------------------------------------------------
// Choosing a source
// ---------------------------------------------------------------------------

void FileImportDialog::configureSourceOptions(const QString &path)
{
    // The source line starts disabled and only a project file turns it on again. The one check box
    // has three meanings by suffix: object copies for codb (used by Read), file and device
    // information for eds and dcf (used by Import), and ignoring the file's own kinds for a
    // project (used by Import). Its checked state is not reset when the path changes.
    ui->spSrcLine->setEnabled(false);
    ui->lblSrcLine->setEnabled(false);
    const QString suffix = completeSuffix(path);
    if (suffix == QLatin1String("codb")) {
        ui->chIncludeMultiple->setText(tr("Include object copies"));
        ui->chIncludeMultiple->setEnabled(true);
    } else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf")) {
        // The doubled ampersand is shown as one; a single one would turn the next character into a
        // shortcut.
        ui->chIncludeMultiple->setText(tr("Import FileInfo && DeviceInfo"));
        ui->chIncludeMultiple->setEnabled(true);
    } else if (suffix == QLatin1String("xdd")) {
        ui->chIncludeMultiple->setText(QString());
        ui->chIncludeMultiple->setEnabled(false);
    } else if (isProjectSource(suffix)) {
        ui->chIncludeMultiple->setText(tr("Ignore implementation types in project file"));
        ui->chIncludeMultiple->setEnabled(true);
        ui->spSrcLine->setEnabled(true);
        ui->lblSrcLine->setEnabled(true);
    } else {
        ui->chIncludeMultiple->setText(QStringLiteral(" "));
        ui->chIncludeMultiple->setEnabled(false);
    }
    // A new path can change whether the choice applies without the check box being toggled, so the
    // toggled connection alone would not be enough.
    updateImplementationChoice();
}

// The choice is switched off in one case: a project file with the option unchecked. This is the
// same condition as keepProjectKinds in on_btnImport_clicked, and the two must be changed
// together.
void FileImportDialog::updateImplementationChoice()
{
    // Import decides by the path it is given and the option's state.
    const bool applies =
        !isProjectSource(completeSuffix(ui->edtFilePath->text())) || ui->chIncludeMultiple->isChecked();
    ui->cbImplementation->setEnabled(applies);
    ui->lblImplementation->setEnabled(applies);
    ui->cbImplementation->setToolTip(applies ? QString()
                                             : tr("The implementation types of the project file are taken. Check "
                                                  "\"%1\" to choose them here.")
                                                   .arg(tr("Ignore implementation types in project file")));
}

void FileImportDialog::on_btnSelectFile_clicked()
{
    const QString path = Prompt::current().openFileName(
        this, tr("Select file"), ui->edtFilePath->text(),
        tr("CODB Files (*.codb);; EDS Files (*.eds);; XDD Files (1311 only) (*.xdd);; DCF Files (*.dcf);; "
           "Project Files (*.qvxp  *.qvxp.bak);;CSV Files (*.csv);; ICSV Files (*.icsv)"));
    ui->edtFilePath->setText(path);
    ui->cbQVXP->addItem(path);
    // Returns to the blank entry, which the index handler ignores, so the picked path stays in the
    // field. Choosing a listed source afterwards is then a change of index and is noticed.
    ui->cbQVXP->setCurrentIndex(0);
    if (!path.isEmpty())
        QSettings().setValue(PathKey, path);
}

void FileImportDialog::on_cbQVXP_currentIndexChanged(int index)
{
    // -1 means the box has no current entry and 0 is the blank one; neither names a source.
    if (index <= 0)
        return;
    const QString path = ui->cbQVXP->itemText(index);
    ui->edtFilePath->setText(path);
    if (!path.isEmpty())
        QSettings().setValue(PathKey, path);
}

void FileImportDialog::on_edtFilePath_textChanged(const QString &arg1)
{
    // A typed path and a built-in source offer the choices of their kind,
    // as a picked file does: Read and Import decide by this path.
    configureSourceOptions(arg1);
}

// ---------------------------------------------------------------------------
// Read
// ---------------------------------------------------------------------------

void FileImportDialog::on_btnRead_clicked()
{
    // One message serves both refusals below, the unreadable file and the unknown format; just the
    // informative text differs.
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = tr("File error");
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;

    const QString path = ui->edtFilePath->text();
    const QFileInfo file(path);
    // A directory is refused as well, for example the default path "." that is used when nothing
    // was stored.
    if (!file.isFile() || !file.isReadable()) {
        box.informativeText = tr("File %1 is not readable.").arg(path);
        Prompt::current().message(box);
        return;
    }
    if (!mAdditionalDatabase || !mProjectDatabase) {
        qDebug() << Q_FUNC_INFO << "no database set";
        return;
    }

    // Deleting and re-creating node 255 empties the staging area, so objects of an earlier Read
    // cannot mix with the new ones.
    mAdditionalDatabase->delNode(255);
    mAdditionalDatabase->addNode(255, ObjectDataBase::NODE_DATA_T());

    // The importer gets these 32-bit values as entered; progressHandler limits them to valid
    // indices before it lists anything.
    const quint32 start = autoNumber(ui->edtLow->text());
    const quint32 end = autoNumber(ui->edtHigh->text());
    const quint8 sourceLine = quint8(ui->spSrcLine->value());
    QSettings settings;
    // The text is stored rather than the number, so a hexadecimal entry comes back as it was
    // typed.
    settings.setValue(StartKey, ui->edtLow->text());
    settings.setValue(EndKey, ui->edtHigh->text());

    const QString complete = completeSuffix(path);
    const QString suffix = lastSuffix(path);
    BaseDataImporter *importer = nullptr;
    if (complete == QLatin1String("codb")) {
        auto *codb = new CODBImporter;
        codb->setMultipleObjectsFlag(ui->chIncludeMultiple->isChecked());
        importer = codb;
    } else if (suffix == QLatin1String("qvxp") || suffix == QLatin1String("bak")) {
        // Also reached by "qvxp.bak", whose last suffix is "bak". sourceLine chooses the line of
        // the source project to read; the other formats get none.
        importer = new QVXPImporter;
        importer->sourceLine = sourceLine;
    } else if (suffix == QLatin1String("eds")) {
        importer = new EDSImporter;
    } else if (suffix == QLatin1String("xdd")) {
        importer = new XDDImporter;
    } else if (suffix == QLatin1String("dcf")) {
        auto *eds = new EDSImporter;
        // DCF files are read by the EDS importer, with this flag set before the run starts.
        eds->dcfMode = true;
        importer = eds;
    } else if (suffix == QLatin1String("csv") || suffix == QLatin1String("icsv")) {
        importer = new CsvImporter;
        // Preselects keeping the kinds that reading the list produced. The box stays enabled for
        // this format, so the user can still choose otherwise before Import.
        ui->cbImplementation->setCurrentIndex(KeepChoice);
    } else {
        box.informativeText = tr("Format of  %1 is not supported.").arg(path);
        Prompt::current().message(box);
        return;
    }

    // The Read button is enabled only once the previous run has ended, so
    // the importer it replaces is idle.
    releaseImporter();
    // The dialog owns the importer from here until releaseImporter. It is configured completely
    // before startImport, because afterwards the worker thread uses it.
    mImporter = importer;
    mImporter->setActiveLine(255);
    mImporter->setDatabase(mAdditionalDatabase);
    mImporter->setIndexRange(start, end);
    mImporter->setImportFileName(path);
    // The range is remembered because the fields can be edited again before the run ends, and
    // progressHandler must list by the range that was read.
    mReadStart = start;
    mReadEnd = end;
    mStagedFallbacks.clear();

    ui->lbObjects->clear();
    ui->btnRead->setEnabled(false);
    // The lists of a CSV source are filled on the worker thread until the
    // run ends, so Import waits for it.
    ui->btnImport->setEnabled(false);
    // Set before the start; progressHandler clears it at 100, and checkProgressNeeded tests it
    // half a second later.
    mReading = true;

    connect(mImporter, &BaseDataImporter::progress, this, &FileImportDialog::progressHandler);
    connect(mImporter, QOverload<QString>::of(&BaseDataImporter::importError), this,
            &FileImportDialog::importErrorString);
    mImporter->startImport();
    // The timer is tied to this dialog, so it does not fire into a dialog that was deleted in the
    // meantime.
    QTimer::singleShot(500, this, &FileImportDialog::checkProgressNeeded);
}

void FileImportDialog::checkProgressNeeded()
{
    // A run that ended within the 500 ms shows no window, which avoids a flash for small files.
    if (mReading && mImporter && !mImporter->isFinished())
        mProgressWindow->show();
}

// Just tells the error. The buttons stay disabled until progressHandler receives 100, so an
// importer has to report 100 after a failure too.
void FileImportDialog::importErrorString(QString errorString)
{
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Critical;
    box.title = QStringLiteral("Import error");
    box.text = errorString;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

void FileImportDialog::progressHandler(quint8 progress)
{
    // Intermediate values are ignored, since the busy bar shows no percentage.
    if (progress != 100)
        return;
    mReading = false;
    mProgressWindow->close();
    ui->btnRead->setEnabled(true);
    ui->btnImport->setEnabled(true);
    if (!mAdditionalDatabase)
        return;

    // Keeps the names that reading had to derive, under their source indices; noteImported uses
    // them for the objects that are really imported.
    if (mImporter)
        mStagedFallbacks = mImporter->nameFallbacks();
    // The range holds for every object listed, also for those of importers
    // that take a whole file (XDD, CSV).
    quint16 existing = 0;
    // The limits are applied before the casts to quint16. An end of 0x12000 becomes 0xFFFF; the
    // bare cast would turn it into 0x2000. An empty end field gives 0, so first exceeds last and
    // nothing is listed.
    const quint32 first = qMax<quint32>(mReadStart, 0x1000);
    const quint32 last = qMin<quint32>(mReadEnd, 0xFFFF);
    const QList<quint16> indices =
        first <= last ? mAdditionalDatabase->getIndices(255, quint16(first), quint16(last)) : QList<quint16>();
    for (quint16 index : indices) {
        // Import reads the index back from this text, up to the first blank, so a row must go on
        // starting with the "0x" number followed by a blank.
        auto *item = new QListWidgetItem(QStringLiteral("0x%1 - %2")
                                             .arg(index, 4, 16, QLatin1Char('0'))
                                             .arg(mAdditionalDatabase->getIndexName(255, index)));
        if (mProjectDatabase && mProjectDatabase->existIndex(mCurrentLine, index)) {
            ++existing;
            item->setForeground(OverwriteMark::colour());
        }
        ui->lbObjects->addItem(item);
    }
    if (existing > 0)
        ui->lblObjCount->setText(
            tr("%1 objects read. (%2 red objects already exist in project. Import overwrites them.)")
                .arg(indices.size())
                .arg(existing));
    else
        ui->lblObjCount->setText(tr("%1 objects read.").arg(indices.size()));

    // Rows of an object list that could not be taken are named beside the
    // count; a list of which no row was taken has had its error shown.
    if (auto *csv = qobject_cast<CsvImporter *>(mImporter)) {
        const QStringList rows = csv->getWarnings();
        if (!rows.isEmpty() && !indices.isEmpty()) {
            // With 13 rejected rows the first ten are named and "(and 3 more)" follows.
            constexpr int shown = 10;
            QString text = ui->lblObjCount->text() + QLatin1Char('\n')
                + tr("%1 rows of the file could not be taken:").arg(rows.size());
            for (const QString &row : rows.mid(0, shown))
                text += QLatin1Char('\n') + row;
            if (rows.size() > shown)
                text += QLatin1Char('\n') + tr("(and %1 more)").arg(rows.size() - shown);
            ui->lblObjCount->setText(text);
        }
    }
}

// ---------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------

void FileImportDialog::on_btnImport_clicked()
{
    // Each selected object is copied first and then adapted in the project: kinds and names,
    // surplus sub-indices, sub-index 0, wizard marks, and last the notes for the result text. All
    // of this runs directly in this slot, without a worker thread.
    ui->btnImport->setEnabled(false);

    QList<quint16> staged;
    // "0x6000 - Name" is cut at the first blank to "0x6000" and becomes 24576. Rows that are not
    // selected are left out.
    for (const QListWidgetItem *item : ui->lbObjects->selectedItems())
        staged << quint16(autoNumber(item->text().section(QLatin1Char(' '), 0, 0)));

    // Sums of index and offset keep their low 16 bits: 0x6000 with 0x0800 gives 0x6800, and with
    // 0xF000 it gives 0x5000, so a large offset moves objects down.
    const quint16 offset = quint16(autoNumber(ui->edtOffset->text()));
    const int maxSub = ui->spMaxSub->value();
    const QString path = ui->edtFilePath->text();
    const QString complete = completeSuffix(path);
    const bool includeOption = ui->chIncludeMultiple->isChecked();
    const int choice = ui->cbImplementation->currentIndex();
    // When this holds, the implementation box is disregarded, whatever entry it shows.
    const bool keepProjectKinds = isProjectSource(complete) && !includeOption;
    QString result = tr("managed variables");

    int copied = 0;
    mVariableNamesLine = -1;
    mImportedObjects.clear();
    mRenamed.clear();
    mRefusals.clear();
    if (mAdditionalDatabase) {
        // The targets are collected before anything is copied, because variableNames passes the
        // whole set to takeDevice when it first gathers the names of the line.
        for (const quint16 source : qAsConst(staged)) {
            if (mAdditionalDatabase->existIndex(255, source))
                mImportedObjects.insert(
                    ImportedObject::VariableNames::objectHolderOf(mCurrentLine, quint16(source + offset)));
        }
    }
    if (mProjectDatabase && mAdditionalDatabase) {
        ObjectDataBase *db = mProjectDatabase.data();
        for (const quint16 source : qAsConst(staged)) {
            const quint16 target = quint16(source + offset);
            if (!mAdditionalDatabase->existIndex(255, source))
                continue;
            db->copyIndexFromDatabase(mAdditionalDatabase, 255, source, mCurrentLine, target, true);
            ++copied;
            // The count is taken before the conversion, so noteImported can tell the names derived
            // for this object from those of earlier ones. For the first object this call also
            // gathers the names.
            const int fallbacksBefore = variableNames(mCurrentLine).fallbacks().size();

            if (keepProjectKinds || choice == KeepChoice) {
                keepImplementation(mCurrentLine, target);
                result = tr("original implementation types");
            } else if (choice == ApplicationChoice) {
                convertImplementationToApplicationVar(mCurrentLine, target);
                result = tr("application variables");
            } else {
                convertImplementationToManagedVar(mCurrentLine, target);
            }

            // With a maximum of 10 the numbers are taken from 11 up, so 0 to 10 stay.
            for (const quint8 sub : db->getSubIndices(mCurrentLine, target, quint8(maxSub + 1)))
                db->delSubIndex(mCurrentLine, target, sub, false);
            // Follows the deletion, so that sub-index 0 is worked out from the sub-indices that
            // are left.
            updateSub0Values(mCurrentLine, target);
            removeWizardAttributes(target);
            noteImported(source, target, fallbacksBefore);
        }
    }
    // The collected names hold for this Import alone; the project may be edited before the next
    // one, which must gather them anew.
    mImportedObjects.clear();
    mVariableNamesLine = -1;

    // The copy and delete lines work on what the import brought in: an
    // Import that copied nothing leaves the project as it is.
    if (complete == QLatin1String("csv") && copied > 0)
        applyCsvLists(offset);

    if ((complete == QLatin1String("eds") || complete == QLatin1String("dcf")) && includeOption && mProjectDatabase) {
        // The information belongs to the line the objects went to.
        mProjectDatabase->setDescriptionSettingsLine(mCurrentLine);
        // A second importer reads the file again for its general information, writing straight
        // into the project and called directly rather than through startImport.
        EDSImporter info;
        info.setActiveLine(0);
        info.setDatabase(mProjectDatabase);
        info.setImportFileName(path);
        info.importFileDeviceInfo();
    }

    ui->btnImport->setEnabled(true);
    QString text = tr("%1 objects imported as %2.").arg(staged.size()).arg(result);
    if (!mRenamed.isEmpty())
        text += QLatin1Char('\n') + ImportedObject::renamedNotes(mRenamed);
    if (!mRefusals.isEmpty())
        text += QLatin1Char('\n') + mRefusals.join(QLatin1Char('\n'));
    ui->lblObjCount->setText(text);
}

void FileImportDialog::noteImported(quint16 source, quint16 target, int fallbacksBefore)
{
    // Dereferences the project database without a test; the caller has checked it. It runs after
    // the object's other steps, since it looks at names and kinds as they finally stand.
    ObjectDataBase &db = *mProjectDatabase;
    // A name is said once: what the copy's naming said of a sub-index
    // stands; else a derivation of this Import, else one of the Read whose
    // name the sub-index kept.
    QSet<QString> said;
    for (const ImportedObject::Renamed &rename : qAsConst(mRenamed))
        said.insert(rename.holder);
    // With 3 fallbacks before the object and 5 after it, mid(3) leaves the two this object caused.
    const QList<ImportedObject::VariableNames::Fallback> fallbacks =
        variableNames(mCurrentLine).fallbacks().mid(fallbacksBefore);
    // The order is the precedence: a holder already reported by this Import is skipped in the
    // Read's list. The Read recorded its names under the source index, before the offset, hence
    // the different last argument.
    for (const QList<ImportedObject::Renamed> &renames :
         {ImportedObject::renamedFallbacks(db, mCurrentLine, target, fallbacks, target),
          ImportedObject::renamedFallbacks(db, mCurrentLine, target, mStagedFallbacks, source)}) {
        for (const ImportedObject::Renamed &rename : renames) {
            if (!said.contains(rename.holder)) {
                said.insert(rename.holder);
                mRenamed << rename;
            }
        }
    }
    mRefusals << ImportedObject::checkRefusals(db, mCurrentLine, target);
}

void FileImportDialog::applyCsvLists(quint16 offset)
{
    qDebug() << "void FileImportDialog::on_btnImport_clicked()" << mImporter;
    // The cast gives null when the last Read used another importer or there was none, and then
    // there are no lists to apply.
    auto *csv = qobject_cast<CsvImporter *>(mImporter);
    if (!csv || !mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase.data();
    const quint8 line = mCurrentLine;

    // The lines name the file's objects, which the import moved by the
    // offset; at their unmoved indices they would change objects of the
    // project that the file did not bring.
    const auto moved = [offset](const BaseDataImporter::SubAddress &entry) {
        return quint16(entry.index + offset);
    };

    QList<BaseDataImporter::SubAddress> copies;
    // Entries 0 and 1 form the first pair, 2 and 3 the second. An empty list or an odd count is
    // not applied at all, as the pairs could not be told apart.
    if (csv->getCopyList(copies) && copies.size() >= 2 && copies.size() % 2 == 0) {
        for (int i = 0; i + 1 < copies.size(); i += 2) {
            const BaseDataImporter::SubAddress &first = copies.at(i);
            const BaseDataImporter::SubAddress &second = copies.at(i + 1);
            // A whole object is copied only when both entries of the pair name one; if either
            // names a sub-index, the pair is handled as a sub-index copy.
            if (first.wholeObject && second.wholeObject) {
                db->copyIndex(line, moved(second), line, moved(first));
                qDebug() << "copy i" << moved(first);
            } else {
                db->copySubIndex(line, moved(second), second.subIndex, first.subIndex);
                qDebug() << "copy s" << moved(first);
            }
        }
    }

    // Deletions come after the copies, so the file can copy an object and then remove the
    // original; the other order would take the source away first.
    QList<BaseDataImporter::SubAddress> deletions;
    csv->getDeleteList(deletions);
    for (const BaseDataImporter::SubAddress &entry : qAsConst(deletions)) {
        qDebug() << "delete" << moved(entry);
        if (entry.wholeObject)
            db->delIndex(line, moved(entry), false);
        else
            db->delSubIndex(line, moved(entry), entry.subIndex, false);
    }
}

// ---------------------------------------------------------------------------
// Implementation kinds and the other rules of an imported object
// ---------------------------------------------------------------------------

ImportedObject::VariableNames &FileImportDialog::variableNames(quint8 line)
{
    // The names are gathered at the first call for a line and then shared by the objects of one
    // Import. The fallback list thus grows from object to object, which noteImported relies on.
    // The project database must be set.
    if (mVariableNamesLine != line) {
        mVariableNames = ImportedObject::VariableNames();
        mVariableNames.takeDevice(*mProjectDatabase, line, mImportedObjects);
        mVariableNamesLine = line;
    }
    return mVariableNames;
}

void FileImportDialog::convertImplementationToManagedVar(quint8 line, quint16 index)
{
    if (!mProjectDatabase)
        return;
    // For a Var the data type decides: a read-only visible or UTF-8 string becomes a constant,
    // another such string, an octet string or a domain becomes an application variable, and the
    // rest become managed variables. An UNSIGNED8 thus ends as managed with an empty name, a "rw"
    // visible string as an application variable with a derived one.
    ObjectDataBase::INDEX_DATA_T object;
    if (!mProjectDatabase->getIndexData(line, index, object))
        return;
    ImportedObject::VariableNames &names = variableNames(line);
    const auto change = [&object, &names, index](quint8 number, ObjectDataBase::SUBINDEX_DATA_T &sub) {
        // A derived name is a C name that no other sub-index of the line holds.
        const auto derived = [&]() { return names.derive(sub.name, object.name, index, number); };
        if (object.objecttype == Var) {
            if (sub.datatype == VisibleString || sub.datatype == Utf8String) {
                if (sub.accesstype == QLatin1String("ro")) {
                    sub.implementation = ManagedConst;
                } else {
                    sub.implementation = ApplicationVariable;
                    sub.varname = derived();
                }
            } else if (sub.datatype == OctetString || sub.datatype == Domain) {
                sub.implementation = ApplicationVariable;
                sub.varname = derived();
            } else {
                sub.implementation = ManagedVariable;
                // The name a source brought is dropped, because in this conversion just
                // application variables are given one here.
                sub.varname.clear();
            }
        } else if ((object.objecttype == Array || object.objecttype == Record) && number > 0) {
            // Sub-index 0 of an array or record does not get here; it keeps the kind that was
            // copied.
            if (sub.datatype == Domain) {
                sub.implementation = ApplicationVariable;
                sub.varname = derived();
            } else {
                sub.implementation = ManagedVariable;
                sub.varname.clear();
                // A string cannot be a Managed Variable: it gets the kind
                // the model check takes, as on every import.
                ImportedObject::takeStringKind(index, number, sub, &names, object.name);
            }
        }
    };
    rewriteSubIndices(*mProjectDatabase, line, index, change);
}

void FileImportDialog::convertImplementationToApplicationVar(quint8 line, quint16 index)
{
    if (!mProjectDatabase)
        return;
    // Makes every value an application variable whatever its data type, unlike the managed
    // conversion. Sub-index 0 of arrays and records is again left as copied.
    ObjectDataBase::INDEX_DATA_T object;
    if (!mProjectDatabase->getIndexData(line, index, object))
        return;
    ImportedObject::VariableNames &names = variableNames(line);
    rewriteSubIndices(*mProjectDatabase, line, index, [&](quint8 number, ObjectDataBase::SUBINDEX_DATA_T &sub) {
        if (object.objecttype == Var || ((object.objecttype == Record || object.objecttype == Array) && number > 0)) {
            sub.implementation = ApplicationVariable;
            // Saved before the next line overwrites it, and trimmed so that blanks around a name
            // do not count as a rename.
            const QString given = sub.varname.trimmed();
            sub.varname = ImportedObject::givenOrDerivedName(names, object, index, number, sub);
            // A name the source brought and the project could not keep is
            // said; one derived where the source gave none is the choice's.
            if (!given.isEmpty() && sub.varname != given)
                mRenamed << ImportedObject::renamedSubIndex(line, index, number, given, sub.varname);
        }
    });
}

void FileImportDialog::keepImplementation(quint8 line, quint16 index)
{
    // The kinds stay as copied and just the variable names are settled. The renames go straight
    // into mRenamed, so noteImported sees them as already said and does not repeat them.
    if (mProjectDatabase)
        mRenamed << ImportedObject::nameCopiedVariables(*mProjectDatabase, line, index, variableNames(line));
}

void FileImportDialog::updateSub0Values(quint8 line, quint16 index)
{
    if (mProjectDatabase)
        ImportedObject::updateSub0Values(*mProjectDatabase, line, index);
}

bool FileImportDialog::isSub0Changeable(quint16 index) const
{
    return ImportedObject::isSub0Changeable(index);
}

void FileImportDialog::removeWizardAttributes(quint16 index)
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase.data();
    ObjectDataBase::INDEX_DATA_T object;
    if (!db->getIndexData(mCurrentLine, index, object))
        return;
    // These marks came with the copied object from its source; they are cleared so that the
    // imported object does not carry them into this project.
    object.device_class.clear();
    object.fwsupported = false;
    // getIndexData filled a local copy, so the change must be written back. The sub-indices are
    // read and rewritten separately afterwards.
    db->addIndex(mCurrentLine, index, object);
    rewriteSubIndices(*db, mCurrentLine, index, [](quint8, ObjectDataBase::SUBINDEX_DATA_T &sub) {
        sub.changedbyuser = false;
        sub.wizardsource = 0;
    });
}
