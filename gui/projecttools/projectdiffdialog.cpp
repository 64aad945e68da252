// The comparison dialog's frame: setup by its callers, the comparison run,
// opening the other project, the line selector, the pages an edition
// hides, the EnergyBus review mode and the options dialog.

#include "projectdiffdialog.h"

#include "ui_projectdiffdialog.h"

#include "diffconfigurationdialog.h"
#include "projectdiffitem.h"
#include "prompt.h"
#include "statekeepingdelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>

namespace {

// One width for each of the three columns set in the constructor; a further column there needs a
// further entry here.
const int SettingsColumnWidths[] = {300, 220, 220};
const QString NewProjectPath = QStringLiteral("/newproject.qvxp");
// Lines are 0 to 239; the nodes above are the clipboard and import staging.
constexpr quint8 LastLine = 239;

} // namespace

ProjectDiffDialog::ProjectDiffDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProjectDiffDialog)
{
    ui->setupUi(this);
    ui->treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->tblGeneralSettings->setContextMenuPolicy(Qt::CustomContextMenu);
    // A long name gives way to the entry's state, which is the point of the trees.
    for (QTreeWidget *tree : {ui->treeWidget, ui->treePGN, ui->treeCANID})
        tree->setItemDelegate(new StateKeepingDelegate(tree));
    // Weights 1 and 2 let the second pane of each splitter take the larger share of the space.
    for (QSplitter *splitter : {ui->splitter, ui->splitter_2, ui->splitter_3}) {
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 2);
    }
    mImportAction = new QAction(QIcon(), tr("Import from other project"), this);
    mImportCompleteAction = new QAction(QIcon(), tr("Import from other project (complete)"), this);
    mDeleteAction = new QAction(QIcon(), tr("Delete from local project"), this);
    mTakeOverSettingAction = new QAction(QIcon(), tr("Take setting from other project"), this);
    connect(mImportAction, &QAction::triggered, this, &ProjectDiffDialog::importItem);
    connect(mImportCompleteAction, &QAction::triggered, this, &ProjectDiffDialog::importItemDefault);
    connect(mDeleteAction, &QAction::triggered, this, &ProjectDiffDialog::deleteItem);
    connect(mTakeOverSettingAction, &QAction::triggered, this, &ProjectDiffDialog::takeOverSetting);
    // These three buttons belong to the review mode and stay hidden until setEBWizardMode shows
    // them.
    ui->btnAccept->hide();
    ui->btnReject->hide();
    ui->btnExpert->hide();
    for (QTableWidget *table : {ui->tblGeneralSettings, ui->tblJ1939Settings}) {
        for (int column = 0; column < 3; ++column)
            table->setColumnWidth(column, SettingsColumnWidths[column]);
        // The settings are only shown here; a take-over reads the stored value.
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The form's entries stand for lines 0 to 3 until a project lists its own.
    for (int i = 0; i < ui->comboBox->count(); ++i)
        ui->comboBox->setItemData(i, i);
    // Hidden until setMultiFlag turns the line choice on.
    ui->comboBox->hide();
    ui->lblTempStatus->hide();
    // This must run before any page is taken out. removeTab does not delete the page but loses its
    // title and place, and placeProtocolPages needs both to put the page back.
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        mFormPages.append({ui->tabWidget->widget(i), ui->tabWidget->tabText(i)});
}

ProjectDiffDialog::~ProjectDiffDialog()
{
    delete ui;
    // Clearing a QPointer only drops the reference; the databases themselves are not deleted here.
    mProjectDatabase.clear();
    mAdditionalDatabase.clear();
}

// Call setAdditionalDatabase first when a real comparison is wanted: the run started here finds
// only one database otherwise and takes the path for nothing to compare.
bool ProjectDiffDialog::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    on_btnCompare_clicked();
    return true;
}

bool ProjectDiffDialog::setAdditionalDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mAdditionalDatabase = database;
    return true;
}

void ProjectDiffDialog::setMultiFlag(bool multiLine)
{
    mMultiFlag = multiLine;
    // The flag also gates on_comboBox_currentIndexChanged, so a change of selection has no effect
    // while the selector is hidden.
    ui->comboBox->setVisible(multiLine);
}

void ProjectDiffDialog::removePage(QWidget *page)
{
    // The page is noted even when its tab is already out, because placeProtocolPages consults this
    // list before it inserts a page.
    if (!mRemovedPages.contains(page))
        mRemovedPages.append(page);
    const int index = ui->tabWidget->indexOf(page);
    if (index >= 0)
        ui->tabWidget->removeTab(index);
}

QList<QWidget *> ProjectDiffDialog::protocolPages(Protocol protocol) const
{
    switch (protocol) {
    case Protocol::CANopen:
        return {ui->tab};
    case Protocol::J1939:
        return {ui->j1939PGNtab, ui->j1939settingstab};
    case Protocol::RawCAN:
        return {ui->rawCANtab};
    }
    return {};
}

bool ProjectDiffDialog::hasLineOf(Protocol protocol) const
{
    if (!mProjectDatabase)
        return false;
    for (const quint8 line : mProjectDatabase->getNodes()) {
        if (line > LastLine)
            continue;
        const uint type =
            mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)).toUInt(nullptr, 10);
        const bool canopen = type == 1 || type == 5;
        const bool j1939 = type == 2 || type == 5;
        if ((protocol == Protocol::CANopen && canopen) || (protocol == Protocol::J1939 && j1939)
            || (protocol == Protocol::RawCAN && type == 4))
            return true;
    }
    return false;
}

void ProjectDiffDialog::setEditionProtocols(const QList<Protocol> &offered)
{
    // The pages are placed again at once, with the counts of the last run still in force.
    mOfferedProtocols = offered;
    placeProtocolPages();
}

void ProjectDiffDialog::placeProtocolPages()
{
    // One reason is enough to show a protocol's pages: the edition offers it, the last run listed
    // a difference for it, or the project has a line of it. The call can be repeated freely, since
    // pages already in the right state are left alone.
    for (const Protocol protocol : {Protocol::CANopen, Protocol::J1939, Protocol::RawCAN}) {
        const bool shown = mOfferedProtocols.contains(protocol) || mListed[int(protocol)] > 0
            || hasLineOf(protocol);
        for (QWidget *page : protocolPages(protocol)) {
            const int index = ui->tabWidget->indexOf(page);
            if (!shown) {
                if (index >= 0)
                    ui->tabWidget->removeTab(index);
                continue;
            }
            if (index >= 0 || mRemovedPages.contains(page))
                continue;
            // In the form's order among the pages present.
            int at = 0;
            // The insert position is the number of earlier form pages that are present now. With
            // form order A, B, C, D and only A and D in the tabs, C passes A, skips the absent B
            // and goes in at 1, between A and D.
            for (const auto &formPage : qAsConst(mFormPages)) {
                if (formPage.first == page) {
                    ui->tabWidget->insertTab(at, page, formPage.second);
                    break;
                }
                if (ui->tabWidget->indexOf(formPage.first) >= 0)
                    ++at;
            }
        }
    }
}

// The counter runs on through all comparisons, so the difference to its earlier value is this
// protocol's share: from 4 to 7 adds 3. The shares of several lines add up until beginRun clears
// them.
void ProjectDiffDialog::noteListed(Protocol protocol, int before)
{
    mListed[int(protocol)] += mDifferenceCount - before;
}

// Goes through the tabs in their present order and stops at the first hit; when no page lists
// anything, the current tab stays. Call it after placeProtocolPages, so that pages just put in are
// searched too.
void ProjectDiffDialog::showFirstListingPage()
{
    auto treeLists = [](QTreeWidget *tree) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (ProjectDiff::isMarked(ProjectDiff::itemState(*it)))
                return true;
        }
        return false;
    };
    auto tableLists = [](const QTableWidget *table) {
        // Hidden rows do not count, as the user would find nothing on the page. The marker is kept
        // in the user data of column 1, whose cell may be missing and is therefore tested first.
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!table->isRowHidden(row) && table->item(row, 1)
                && table->item(row, 1)->data(Qt::UserRole).toInt() == ProjectDiff::DifferingSettingMarker)
                return true;
        }
        return false;
    };
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        QWidget *page = ui->tabWidget->widget(i);
        bool lists = false;
        if (page == ui->tab)
            lists = treeLists(ui->treeWidget);
        else if (page == ui->j1939PGNtab)
            lists = treeLists(ui->treePGN);
        else if (page == ui->rawCANtab)
            lists = treeLists(ui->treeCANID);
        else if (page == ui->tab_2)
            lists = tableLists(ui->tblGeneralSettings);
        else if (page == ui->j1939settingstab)
            lists = tableLists(ui->tblJ1939Settings);
        if (lists) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

void ProjectDiffDialog::hideCANopen()
{
    removePage(ui->tab);
}

void ProjectDiffDialog::hideJ1939()
{
    removePage(ui->j1939settingstab);
    removePage(ui->j1939PGNtab);
}

void ProjectDiffDialog::hideCANRAW()
{
    removePage(ui->rawCANtab);
}

void ProjectDiffDialog::setEBWizardMode(bool on)
{
    mEBWizardMode = on;
    // Only switching the mode on rearranges the dialog; switching it off changes the flag alone.
    if (!on)
        return;
    // With these disabled the user cannot load another file over the configuration under review;
    // on_btnExpert_clicked enables two of them again. The list type is spelled out because the
    // widgets are of different classes and no common type could be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->btnCompare, ui->btnFileSelection, ui->btnSettings,
                                                            ui->lineEdit, ui->label, ui->pushButton})
        widget->setEnabled(false);
    if (QTableWidgetItem *header = ui->tableWidget->horizontalHeaderItem(2))
        header->setText(tr("New Value"));
    // Each entry into the mode starts without expert rights; only on_btnExpert_clicked grants
    // them.
    mExpertMode = false;
    setWindowTitle(tr("Objects comparison after applying EnergyBus Brelvant settings."));
    ui->btnAccept->show();
    ui->btnReject->show();
    ui->btnExpert->show();
    // The tab stays; choosing it shows the page again.
    ui->tab_2->hide();
    removePage(ui->j1939PGNtab);
}

void ProjectDiffDialog::setManufacturerDevices(bool on)
{
    mManufacturerDevices = on;
}

void ProjectDiffDialog::disableAllTableElements(QTableWidget *table)
{
    if (!table)
        return;
    // Covers the first 30 rows and 4 columns; positions outside a smaller table give no item and
    // are skipped. The flags leave out editing, while the cells can still be selected and look
    // enabled.
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (QTableWidgetItem *cell = table->item(row, column))
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
    }
}

// ---------------------------------------------------------------------------
// Comparison runs
// ---------------------------------------------------------------------------

bool ProjectDiffDialog::openOtherProject(const QString &path)
{
    // The text form is recognised as the main window recognises it; the
    // database's own open takes only the lower-case ending as text.
    if (path.endsWith(QLatin1String("qvxt"), Qt::CaseInsensitive))
        return mAdditionalDatabase->fromText(path);
    // The pointer is not tested here, so callers must check bothDatabases first, as both do.
    return mAdditionalDatabase->openDataBase(path, true);
}

void ProjectDiffDialog::updateLineSelector()
{
    if (!mProjectDatabase)
        return;
    // Clearing, filling and selecting would each signal an index change, and
    // on_comboBox_currentIndexChanged would start a comparison from within the one that called
    // this.
    const QSignalBlocker blocker(ui->comboBox);
    ui->comboBox->clear();
    for (const quint8 line : mProjectDatabase->getNodes()) {
        if (line <= LastLine)
            ui->comboBox->addItem(tr("Line %1").arg(line), line);
    }
    const int shown = ui->comboBox->findData(mCurrentLine);
    if (shown >= 0) {
        ui->comboBox->setCurrentIndex(shown);
    } else if (ui->comboBox->count() > 0) {
        // The line compared last is gone from the project.
        ui->comboBox->setCurrentIndex(0);
        mCurrentLine = quint8(ui->comboBox->itemData(0).toUInt());
    }
}

void ProjectDiffDialog::beginRun()
{
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    // Both the total and the counts per protocol start at zero here. lineDifferences later resets
    // only the total, so the protocol counts cover every line of a run.
    mDifferenceCount = 0;
    for (int &listed : mListed)
        listed = 0;
}

void ProjectDiffDialog::endRun()
{
    QCoreApplication::processEvents();
    // Sets the plain arrow, not the cursor that was there before, so each beginRun needs exactly
    // this call at its end.
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
}

void ProjectDiffDialog::showMessage(const QString &text)
{
    Prompt::Message box;
    box.icon = QMessageBox::Critical;
    box.title = QCoreApplication::applicationName();
    box.text = text;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

// Called directly as well as by the button: after a new project database, a file choice, a line
// change and the switch to expert mode.
void ProjectDiffDialog::on_btnCompare_clicked()
{
    if (!bothDatabases()) {
        // Nothing to compare with: every page shows nothing.
        checkForCANopenDifferences();
        checkForJ1939Differences();
        checkForGeneralSettingsDifferences();
        checkForCANIDDifferences();
        // Cleared after the comparisons, so that the pages placed next depend only on the edition
        // and the project's lines.
        for (int &listed : mListed)
            listed = 0;
        placeProtocolPages();
        return;
    }
    const QString path = ui->lineEdit->text();
    // An empty path skips the reading and compares the additional database as it stands, which is
    // how a configuration built in memory gets compared. A failed read returns before beginRun, so
    // the counts and pages of the last run stay.
    if (!path.isEmpty() && !openOtherProject(path)) {
        showMessage(tr("Cannot open project file."));
        return;
    }
    beginRun();
    updateLineSelector();
    int before = mDifferenceCount;
    checkForCANopenDifferences();
    noteListed(Protocol::CANopen, before);
    before = mDifferenceCount;
    checkForJ1939Differences();
    noteListed(Protocol::J1939, before);
    checkForGeneralSettingsDifferences();
    // Taken anew because the general settings raised the counter but belong to no protocol. With 3
    // CANopen, 2 J1939 and 4 settings differences, before is 9 here, and a total of 10 afterwards
    // gives raw CAN 1.
    before = mDifferenceCount;
    checkForCANIDDifferences();
    noteListed(Protocol::RawCAN, before);
    placeProtocolPages();
    endRun();
}

bool ProjectDiffDialog::openSpecificProject(QString path)
{
    if (!bothDatabases() || path == NewProjectPath)
        return false;
    // A failed open must not leave the count of an earlier comparison.
    mDifferenceCount = 0;
    if (!openOtherProject(path))
        return false;
    beginRun();
    // Every line is compared, so that the count covers the whole project
    // whatever line the window shows; the dialog then shows the first line
    // that differs (the first line when none does). The lines are compared
    // from the last to the first, so that the trees of the line to show are
    // mostly those of the last comparison and need not be built again. The
    // settings are counted once.
    mCurrentLine = 0;
    updateLineSelector();
    QList<quint8> lines;
    for (int i = ui->comboBox->count() - 1; i >= 0; --i)
        lines << quint8(ui->comboBox->itemData(i).toUInt());
    // lineDifferences counts the J1939 settings again for every line, so their number is measured
    // alone, taken off each line and added once at the end. With 2 settings differences and lines
    // giving 5 and 2, the lines count 3 and 0, and the sum is 3 + 2.
    mDifferenceCount = 0;
    checkJ1939Settings();
    const int j1939Settings = mDifferenceCount;
    int total = 0;
    int shown = -1;
    for (const quint8 line : lines) {
        mCurrentLine = line;
        const int differences = lineDifferences() - j1939Settings;
        total += differences;
        // The lines run from last to first, so the final assignment leaves the lowest line that
        // differs; -1 means none does.
        if (differences > 0)
            shown = line;
    }
    const quint8 compared = mCurrentLine;
    // The list is reversed, so its last entry is the project's first line.
    mCurrentLine = shown >= 0 ? quint8(shown) : quint8(lines.isEmpty() ? 0 : lines.last());
    updateLineSelector();
    // Compares once more only when the pages hold another line than the one to show, or when there
    // was no line to loop over. The repeat raises the protocol counts a second time, which does
    // not matter since they are only tested for being above zero.
    if (mCurrentLine != compared || lines.isEmpty())
        lineDifferences();
    // The repeat above may have changed the counter, so it restarts with the general settings
    // before the sums kept aside are added.
    mDifferenceCount = 0;
    checkForGeneralSettingsDifferences();
    mDifferenceCount += total + j1939Settings;
    // The pages of every line's differences are shown, the first one that
    // lists a difference of the line shown in front.
    placeProtocolPages();
    showFirstListingPage();
    endRun();
    // Set only after success, so that a later press of Compare reads this same file again.
    ui->lineEdit->setText(path);
    return true;
}

// Leaves out the general settings, which belong to the project and not to a line. The counter
// restarts at 0, which is why the first share is noted from 0; the caller must save an earlier
// total itself.
int ProjectDiffDialog::lineDifferences()
{
    mDifferenceCount = 0;
    checkForCANopenDifferences();
    noteListed(Protocol::CANopen, 0);
    int before = mDifferenceCount;
    checkForJ1939Differences();
    noteListed(Protocol::J1939, before);
    before = mDifferenceCount;
    checkForCANIDDifferences();
    noteListed(Protocol::RawCAN, before);
    return mDifferenceCount;
}

// ---------------------------------------------------------------------------
// Slots of the form
// ---------------------------------------------------------------------------

void ProjectDiffDialog::on_btnFileSelection_clicked()
{
    const QString path = Prompt::current().openFileName(this, tr("Select project file"), ui->lineEdit->text(),
                                                        tr("Project Files (*.qvxp);; Backup Files (*.qvxp.bak)"));
    // An empty path is taken over too, and the comparison then uses the additional database as
    // already loaded.
    ui->lineEdit->setText(path);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_btnSettings_clicked()
{
    DiffConfigurationDialog dialog;
    Prompt::current().exec(&dialog);
}

void ProjectDiffDialog::on_btnExpert_clicked()
{
    // There is no way back within the dialog: accept and reject are disabled, and pushButton,
    // enabled below, becomes the button that closes it. The flag is set before the new comparison
    // starts.
    mExpertMode = true;
    ui->btnCompare->setEnabled(true);
    ui->btnExpert->setText(tr("Expert Mode active"));
    ui->btnAccept->setEnabled(false);
    ui->btnExpert->setEnabled(false);
    ui->btnReject->setEnabled(false);
    ui->pushButton->setEnabled(true);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_comboBox_currentIndexChanged(int index)
{
    // The index is -1 when the selector has no current entry, and then there is no line to read.
    if (!mMultiFlag || index < 0)
        return;
    mCurrentLine = quint8(ui->comboBox->itemData(index).toUInt());
    on_btnCompare_clicked();
}

// Also signalled when the same line is chosen again, which needs no new comparison; real changes
// are handled in on_comboBox_currentIndexChanged.
void ProjectDiffDialog::on_comboBox_activated(int)
{
}

void ProjectDiffDialog::on_cbInternal_clicked(bool checked)
{
    // Only notes the choice; no comparison starts, so the pages stay as they are.
    mInternalProperties = checked;
}

void ProjectDiffDialog::on_pushButton_clicked()
{
    // Gives the same result as on_btnAccept_clicked; a caller tells the two apart by expertMode().
    accept();
}

void ProjectDiffDialog::on_btnAccept_clicked()
{
    accept();
}

void ProjectDiffDialog::on_btnReject_clicked()
{
    // Only sets the result and closes; merges already made in the project are not undone.
    reject();
}
