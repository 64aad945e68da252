// The main window's File Viewer menu, navigation and Edit actions, tools,
// settings, help, manual, about and update actions.

#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "aboutdialog.h"
#include "basemainform.h"
#include "debugconsoledialog.h"
#include "descriptionfilenames.h"
#include "fileviewerdialog.h"
#include "helpviewerdialog.h"
#include "newupdatechecker.h"
#include "projecttranformatorgui.h"
#include "prompt.h"
#include "qvxmainwindow_shared.h"
#include "searchsettingdialog.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>

using namespace MainWindowShared;

namespace {

// The project values the settings dialog shows, by SettingsDialog::SettingsValue.
const char *const ProjectSettingKeys[] = {"postGenEnabled", "postgencmd", "postgencmdargs",
                                          "postGenWait",    "generateML", "disableDocu"};

// Pads with leading zeros to at least five digits, as the manual file names need: 42 becomes
// "00042", while 123456 keeps its six digits.
QString fiveDigits(int number)
{
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------
// File Viewer menu
// ---------------------------------------------------------------------------

QString QvxMainWindow::generatedFilePath(const std::function<QString(int line)> &name) const
{
    // A project with one line has its files without a line number; one with
    // several has them per line, of which the shown line's is meant.
    const QString single = name(DescriptionFileNames::NoLine);
    // The name without a line number wins whenever such a file exists, whichever line is shown.
    if (QFile::exists(single))
        return single;
    // Returned without a check that the file exists, so callers can get the path of a file that
    // has not been generated yet.
    return name(mCurrentLine);
}

// Serves the files whose names differ only in their suffix, such as ".eds", ".csv" and ".dbc". The
// lambda is called before generatedFilePath returns, so capturing the suffix by reference holds.
QString QvxMainWindow::projectFilePath(const QString &suffix) const
{
    return generatedFilePath([this, &suffix](int line) {
        return DescriptionFileNames::perLine(mProjectFolder, mProjectName, line, suffix);
    });
}

// The file name also carries the vendor ID, which can differ from line to line, so it is looked up
// inside the lambda, once for each name tried.
QString QvxMainWindow::xddFilePath() const
{
    return generatedFilePath([this](int line) {
        const QString vendorId = mProjectDatabase
            ? mProjectDatabase->getSubIndexValue(line == DescriptionFileNames::NoLine ? 0 : quint8(line), 0x1018, 1)
            : QString();
        return DescriptionFileNames::xdd(mProjectFolder, vendorId, mProjectName, line);
    });
}

// Each call makes a new viewer and does not wait for it, so several files can be open side by
// side. The main window is the parent and destroys a viewer that still exists when it goes itself.
void QvxMainWindow::openInViewer(const QString &path)
{
    auto *viewer = new FileViewerDialog(path, this);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// Shows the entries whose files exist at the time of the call. Files generated or deleted later
// need another call before the menu follows.
void QvxMainWindow::createFileViewerMenu()
{
    // Four context menu requests toggle the debug console; running this in between starts that
    // count again.
    mRightClickCount = 0;
    ui->action_XDD_File_2->setVisible(QFile::exists(xddFilePath()));
    // Pairs each action with its file in the project folder. The same names stand in the slot
    // table further down, so a renamed file must be changed in both places, or an entry appears
    // that opens something else.
    const QList<QPair<QAction *, const char *>> generated = {
        {ui->actionGen_srdo_c, "gen_srdo.c"},         {ui->actiongen_sdm_c, "gen_sdg.c"},
        {ui->actiongen_indices_h, "gen_indices.h"},   {ui->actionCo_objects_c, "gen_objdict.c"},
        {ui->actionGen_vobjdict_c, "gen_vobjdict.c"}, {ui->actionGen_pgn_c, "gen_pgn.c"},
        {ui->actiongen_rawcan_c, "gen_rawcan.c"},     {ui->actionGen_mp_c, "gen_mp.c"}};
    for (const auto &entry : generated)
        entry.first->setVisible(QFile::exists(mProjectFolder + QLatin1Char('/') + QLatin1String(entry.second)));
    // Must come after the loop, which has just set both entries by their own files. When gen_mp.c
    // exists, they are hidden even if gen_objdict.c and gen_pgn.c are there too.
    if (QFile::exists(mProjectFolder + QStringLiteral("/gen_mp.c"))) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_pgn_c->setVisible(false);
    }
    ui->action_dbc_file->setVisible(QFile::exists(projectFilePath(QStringLiteral(".dbc"))));
}

void QvxMainWindow::on_action_EDS_File_triggered()
{
    openInViewer(projectFilePath(QStringLiteral(".eds")));
}

void QvxMainWindow::on_action_XDD_File_2_triggered()
{
    openInViewer(xddFilePath());
}

void QvxMainWindow::on_action_CSV_File_triggered()
{
    openInViewer(projectFilePath(QStringLiteral(".csv")));
}

void QvxMainWindow::on_action_HTML_Documenation_triggered()
{
    // Goes to the program the desktop has assigned to the file type instead of the built-in
    // viewer.
    QDesktopServices::openUrl(QUrl::fromLocalFile(generatedFilePath([this](int line) {
        return DescriptionFileNames::htmlDocumentation(mProjectFolder, mProjectName, line);
    })));
}

void QvxMainWindow::on_action_Text_Documentation_triggered()
{
    openInViewer(generatedFilePath([this](int line) {
        return DescriptionFileNames::textDocumentation(mProjectFolder, mProjectName, line);
    }));
}

void QvxMainWindow::on_action_dbc_file_triggered()
{
    openInViewer(projectFilePath(QStringLiteral(".dbc")));
}

// The file argument must be a string literal, because the compiler joins it to the "/" before
// QStringLiteral sees it. The macro does not go through generatedFilePath, as these names carry no
// line number.
#define ZVX_GENERATED_FILE_SLOT(slot, file)                                                        \
    void QvxMainWindow::slot() { openInViewer(mProjectFolder + QStringLiteral("/" file)); }

// Qt's connection by name ties each slot to its action through the pattern on_<object
// name>_triggered. Renaming an action in the form without its row here cuts the link with only a
// runtime warning.
ZVX_GENERATED_FILE_SLOT(on_actionCo_objects_c_triggered, "gen_objdict.c")
ZVX_GENERATED_FILE_SLOT(on_actionCos_conf_h_triggered, "gen_define.h")
ZVX_GENERATED_FILE_SLOT(on_actionGen_indication_h_triggered, "gen_indication.h")
ZVX_GENERATED_FILE_SLOT(on_actionGen_pgn_c_triggered, "gen_pgn.c")
ZVX_GENERATED_FILE_SLOT(on_actionGen_extern_decl_h_triggered, "gen_extern_decl.h")
ZVX_GENERATED_FILE_SLOT(on_actionGen_srdo_c_triggered, "gen_srdo.c")
ZVX_GENERATED_FILE_SLOT(on_actionGen_mp_c_triggered, "gen_mp.c")
ZVX_GENERATED_FILE_SLOT(on_actionGen_vobjdict_c_triggered, "gen_vobjdict.c")
ZVX_GENERATED_FILE_SLOT(on_actiongen_indices_h_triggered, "gen_indices.h")
ZVX_GENERATED_FILE_SLOT(on_actiongen_sdm_c_triggered, "gen_sdg.c")
ZVX_GENERATED_FILE_SLOT(on_actiongen_rawcan_c_triggered, "gen_rawcan.c")

#undef ZVX_GENERATED_FILE_SLOT

// ---------------------------------------------------------------------------
// Navigation and Edit actions
// ---------------------------------------------------------------------------

void QvxMainWindow::gotoObjectPage(quint8 line)
{
    // This edition shows its wizard instead of the object dictionary, and the requested line is
    // ignored.
    if (QCoreApplication::applicationName() == EnergyBusEdition) {
        if (mEnergyBusWizard)
            ui->tbMain->setCurrentWidget(mEnergyBusWizard);
        return;
    }
    // The form can exist without being a page at the moment; indexOf then gives -1 and the current
    // page stays.
    if (mObjectDictionaryForm && ui->tbMain->indexOf(mObjectDictionaryForm) >= 0)
        ui->tbMain->setCurrentWidget(mObjectDictionaryForm);
    if (line != mCurrentLine) {
        // Line entries stand in the box at the index of their line number, so the line serves
        // directly as index.
        mLinesCombo->setCurrentIndex(line);
        // Lets events queued by the line change run before the caller goes on to select an object
        // on the page.
        QCoreApplication::processEvents();
    }
}

// Brings up the right page and line first, then asks the form by method name to select the object.
void QvxMainWindow::handleGotoIndex(quint8 line, quint16 index)
{
    gotoObjectPage(line);
    // Only the object dictionary page can select an object; a stand-in lacks it.
    if (mObjectDictionaryForm && mObjectDictionaryForm->metaObject()->indexOfMethod("gotoIndex(quint16)") >= 0)
        QMetaObject::invokeMethod(mObjectDictionaryForm, "gotoIndex", Q_ARG(quint16, index));
}

void QvxMainWindow::handleGoToSubindex(quint8 line, quint16 index, quint8 subindex)
{
    gotoObjectPage(line);
    // The signature is compared as text in Qt's normalized form, without a space after the comma.
    // Written differently it would not be found, and the jump would stop at the page.
    if (mObjectDictionaryForm
        && mObjectDictionaryForm->metaObject()->indexOfMethod("gotoSubIndex(quint16,quint8)") >= 0)
        QMetaObject::invokeMethod(mObjectDictionaryForm, "gotoSubIndex", Q_ARG(quint16, index),
                                  Q_ARG(quint8, subindex));
}

// Runs the search before showing the dialog, so it appears with its result. Without a search
// dialog the request is dropped.
void QvxMainWindow::searchRequestSlot(QString searchString)
{
    if (!mSearchSettingDialog)
        return;
    mSearchSettingDialog->searchDirectly(searchString);
    mSearchSettingDialog->show();
    // Centres the dialog over the main window. With the window at x = 100 and 1000 wide and a
    // dialog 400 wide, x becomes 100 + 500 - 200 = 400.
    mSearchSettingDialog->move(pos().x() + width() / 2 - mSearchSettingDialog->width() / 2,
                               pos().y() + height() / 2 - mSearchSettingDialog->height() / 2);
    mSearchSettingDialog->raise();
}

// Common path of the Edit actions: the page shown decides what the action means. A current page
// that is not a BaseMainForm, or no page at all, makes the cast give null and nothing happens.
void QvxMainWindow::sendMenuAction(int action)
{
    if (auto *page = qobject_cast<BaseMainForm *>(ui->tbMain->currentWidget()))
        page->menuActionRequest(BaseMainForm::MenuActionType(action));
}

void QvxMainWindow::on_actionCopy_triggered()
{
    sendMenuAction(BaseMainForm::Copy);
}

void QvxMainWindow::on_actionCut_triggered()
{
    sendMenuAction(BaseMainForm::Cut);
}

void QvxMainWindow::on_actionPaste_triggered()
{
    sendMenuAction(BaseMainForm::Paste);
}

void QvxMainWindow::on_actionDelete_triggered()
{
    sendMenuAction(BaseMainForm::Delete);
}

void QvxMainWindow::on_actionDuplicate_triggered()
{
    sendMenuAction(BaseMainForm::Duplicate);
}

// Toggles the debug console on every fourth request. The count is kept in mRightClickCount and not
// tied to time or position.
void QvxMainWindow::on_QvxMainWindow_customContextMenuRequested(const QPoint &)
{
    ++mRightClickCount;
    // The SQL console is for diagnosing the program: it opens only when a
    // diagnostics option was given.
    static const QStringList diagnostics = {"--debug-log", "--debug-standard", "--with-debug",
                                            "--debug-detailed"};
    const bool allowed = std::any_of(diagnostics.begin(), diagnostics.end(),
                                     [this](const QString &option) { return mArguments.contains(option); });
    // Without a console the count goes on rising and is not reset here.
    if (mRightClickCount < 4 || !mDebugConsole)
        return;
    // Reset before the option check, so a start without diagnostics option begins a new round of
    // four as well.
    mRightClickCount = 0;
    if (!allowed)
        return;
    if (mDebugConsole->isVisible()) {
        mDebugConsole->hide();
    } else {
        // Handed over at each showing, because the project may have been changed since the console
        // was last open.
        mDebugConsole->setDatabase(mProjectDatabase);
        mDebugConsole->show();
    }
}

// Opens the dialog as it was left, without starting a search as searchRequestSlot does.
void QvxMainWindow::on_actionSearch_setting_triggered()
{
    if (mSearchSettingDialog)
        mSearchSettingDialog->show();
}

void QvxMainWindow::on_actionProjecttransformer_triggered()
{
    // One window, made on first use and shown again on every later one.
    if (!mProjectTransformerDialog)
        mProjectTransformerDialog = new ProjectTranformatorGui(this);
    mProjectTransformerDialog->show();
}

// ---------------------------------------------------------------------------
// Settings, update, help, manual, about, change log
// ---------------------------------------------------------------------------

void QvxMainWindow::on_actionSettings_triggered()
{
    // The dialog works on copies of the project values: they are loaded before it runs and written
    // back only when it is accepted. Without a project the fields start empty and nothing is
    // stored.
    auto *dialog = new SettingsDialog(this, mIsJ1939Edition);
    qDebug() << Q_FUNC_INFO << mProjectDatabase.data() << dialog;
    // The loop index is both the SettingsValue and the position in ProjectSettingKeys, so enum and
    // array must keep the same order. A further setting needs both extended and the limit of 6
    // raised here and in the loop that writes back.
    for (int value = 0; value < 6; ++value)
        dialog->setValue(SettingsDialog::SettingsValue(value),
                         mProjectDatabase ? mProjectDatabase->getMiscSettingsValue(QLatin1String(ProjectSettingKeys[value]))
                                          : QString());
    if (Prompt::current().exec(dialog) == QDialog::Accepted) {
        if (mProjectDatabase) {
            for (int value = 0; value < 6; ++value)
                mProjectDatabase->setMiscSettingsValue(
                    QLatin1String(ProjectSettingKeys[value]),
                    dialog->getValue(SettingsDialog::SettingsValue(value)).toString());
        }
        // The user settings are read after the dialog has closed, so the menu entry and the
        // keyboard navigation follow them without a restart. Both count as off when the key is
        // missing.
        QSettings settings = userSettings();
        settings.beginGroup(QStringLiteral("General"));
        ui->actionProjecttransformer->setVisible(settings.value(QStringLiteral("metadata"), false).toBool());
        // Set by name, so the form needs no known type here.
        if (mObjectDictionaryForm)
            mObjectDictionaryForm->setProperty(
                "keyboardNavigation", settings.value(QStringLiteral("keyboardnavigation"), false).toBool());
        settings.endGroup();
    }
    // The parent would otherwise keep each dialog alive until the main window is destroyed. The
    // values must have been fetched before this.
    delete dialog;
}

// Starts a check whose answer arrives in newVersion. The flag set here tells that slot that the
// user is waiting and wants to be told the result even when there is nothing new.
void QvxMainWindow::on_actionCheck_for_Updates_triggered()
{
    mInteractiveUpdateCheck = true;
    // Stays disabled until the answer comes, so a second click cannot start another check
    // meanwhile. The button exists only after an earlier check has found an update.
    if (mUpdateButton)
        mUpdateButton->setEnabled(false);
    auto *checker = new newUpdateChecker(this);
    // Connected before the check starts, so an answer cannot arrive without a receiver.
    connect(checker, &newUpdateChecker::versionAvailable, this, &QvxMainWindow::newVersion);
    checker->checkForUpdates(QString::number(ZVX_PRODUCT_NUMBER), QCoreApplication::applicationVersion(),
                             -1, false);
}

// Takes the answer of an update check in two ways. One the user asked for ends in a message box;
// any other stays silent and at most adds a button to the toolbar.
void QvxMainWindow::newVersion(QString newVersionString, QString productCode, bool newerVersion)
{
    if (mInteractiveUpdateCheck) {
        // Only the part before the first dash counts: "1234-01" gives 1234. A part that is not a
        // number gives 0.
        const uint product = productCode.split(QLatin1Char('-')).constFirst().toUInt(nullptr, 10);
        qDebug() << Q_FUNC_INFO << product << newVersionString;
        QString message;
        if (product == uint(ZVX_PRODUCT_NUMBER))
            message = newerVersion ? tr("New tool version %1 available.").arg(newVersionString)
                                   : tr("No new tool version available.");
        Prompt::Message box;
        box.title = Prompt::applicationTitle();
        box.text = message;
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
        // Cleared after the box is closed, so later answers are handled silently again until the
        // user asks once more.
        mInteractiveUpdateCheck = false;
        if (mUpdateButton)
            mUpdateButton->setEnabled(true);
        return;
    }
    if (!newerVersion)
        return;
    // The search by object name keeps repeated answers from adding a second separator and button.
    // The J1939 edition gets no button, nor does an answer without a version string.
    if (!ui->mainToolBar->findChildren<QToolButton *>(QStringLiteral("updateButton")).isEmpty()
        || newVersionString.isEmpty() || mIsJ1939Edition)
        return;
    ui->mainToolBar->addSeparator();
    mUpdateButton = new QToolButton;
    mUpdateButton->setText(tr("Update available"));
    mUpdateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mUpdateButton->setIcon(QIcon(QStringLiteral(":/icon/icon/update_1.png")));
    // Must stay the name the check above looks for, or each further answer would add another
    // button.
    mUpdateButton->setObjectName(QStringLiteral("updateButton"));
    ui->mainToolBar->addWidget(mUpdateButton);
    // A click runs the check again as an interactive one, which then shows the version in the
    // message box.
    connect(mUpdateButton, &QToolButton::clicked, this, &QvxMainWindow::on_actionCheck_for_Updates_triggered);
}

// Chooses the help topic by the page shown in the main toolbox.
void QvxMainWindow::on_action_Hel_p_triggered()
{
    const int page = ui->tbMain->currentIndex();
    // In the EnergyBus edition page 0 is topic 0. The other editions have no such page, so theirs
    // are shifted by one: page 0 gives topic 1, "GeneralSettings", and page 3 gives
    // "GeneratorOutput".
    const int topicCase = QCoreApplication::applicationName() == EnergyBusEdition ? page : page + 1;
    static const char *const topics[] = {"EnergyBus", "GeneralSettings", "ObjectDictionary",
                                         "DeviceDescription", "GeneratorOutput"};
    // Pages beyond the table fall back to the start topic, such as page 4 with topic 5. The limit
    // of 5 must follow the size of the table.
    const QString topic = topicCase >= 0 && topicCase < 5 ? QLatin1String(topics[topicCase])
                                                          : QStringLiteral("_top");
    if (mHelpViewer) {
        mHelpViewer->setTopic(topic);
        mHelpViewer->show();
    }
}

void QvxMainWindow::on_action_Manual_triggered()
{
    // Goes by the language of the system, not by that of the user interface. Anything but German
    // gets the English manual.
    const QString language =
        QLocale::system().language() == QLocale::German ? QStringLiteral("_de") : QStringLiteral("_en");
    // Builds the path beside the program: number 42 in English gives doc/manual_00042_en.pdf.
    auto manual = [&language](int number) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                                      + QStringLiteral("/doc/manual_") + fiveDigits(number)
                                                      + language + QStringLiteral(".pdf")));
    };
    const QString edition = QCoreApplication::applicationName();
    if (edition == QLatin1String("J1939 Corvane")) {
        manual(ZVX_J1939_MANUAL_NUMBER);
    } else if (edition == QLatin1String("CAN Corvane")) {
        // This edition covers both protocols and opens both manuals.
        manual(ZVX_CANOPEN_MANUAL_NUMBER);
        manual(ZVX_J1939_MANUAL_NUMBER);
    } else {
        // Also the choice for an application name not tested above.
        manual(ZVX_CANOPEN_MANUAL_NUMBER);
    }
}

void QvxMainWindow::on_action_About_triggered()
{
    auto *about = new AboutDialog(this);
    about->setAboutText(QGuiApplication::applicationDisplayName() + QStringLiteral(" - ")
                        + QCoreApplication::applicationVersion());
    about->setModal(true);
    // Returns only when the dialog is closed, so it can be deleted right after.
    Prompt::current().exec(about);
    delete about;
}

void QvxMainWindow::on_actionAbout_Qt_triggered()
{
    QApplication::aboutQt();
}

void QvxMainWindow::on_actionChangelog_triggered()
{
    // The text is a Qt resource built into the program, so it needs no installed file. The viewer
    // is made here rather than by openInViewer because its text size is set before it is shown.
    auto *viewer = new FileViewerDialog(QStringLiteral(":/txt/ChangeLog.txt"), this);
    viewer->setTextSize(10);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void QvxMainWindow::runSpecialCode() {}

void QvxMainWindow::runSpecialCode2() {}
