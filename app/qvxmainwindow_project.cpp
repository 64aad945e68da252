// The main window's project lifecycle: new, open, save, save as, the
// unsaved-changes marker and question, quit, drops, the start-up project
// and the recent and example projects.

#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "basemainform.h"
#include "generatoroutputform.h"
#include "opennotes.h"
#include "pavrost.h"
#include "projectconverter.h"
#include "projectdiffdialog.h"
#include "projectfilewriter.h"
#include "prompt.h"
#include "qvxmainwindow_shared.h"
#include "selectprotocoldialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopWidget>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegExp>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

using namespace MainWindowShared;

namespace {

constexpr int MarkerClearDelayMs = 5;
constexpr int RecentSlots = 10;
constexpr int ExampleLimit = 76;

// SQLite project files: the current and the older forms and the backup.
bool isSqlProjectName(const QString &path)
{
    static const char *const endings[] = {"qvxp", "db", "vrnp", "bak"};
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isTextProjectName(const QString &path)
{
    return path.endsWith(QLatin1String("qvxt"), Qt::CaseInsensitive);
}

} // namespace

// Sort order of the recent entries: newest first.
bool compTime(const QPair<QString, qint64> &a, const QPair<QString, qint64> &b)
{
    return a.second > b.second;
}

// ---------------------------------------------------------------------------
// Project lifecycle
// ---------------------------------------------------------------------------

int QvxMainWindow::ask(const QString &text, int icon, int buttons, int defaultButton,
                       const QString &informative, const QStringList &actionButtons)
{
    Prompt::Message box;
    box.icon = QMessageBox::Icon(icon);
    box.title = Prompt::applicationTitle();
    box.text = text;
    box.informativeText = informative;
    box.buttons = QMessageBox::StandardButtons(buttons);
    box.defaultButton = QMessageBox::StandardButton(defaultButton);
    box.actionButtons = actionButtons;
    return Prompt::current().message(box);
}

void QvxMainWindow::setModifiedMarker(bool modified)
{
    QFont font = mStatusLabel->font();
    font.setItalic(modified);
    mStatusLabel->setFont(font);
}

bool QvxMainWindow::isModified() const
{
    return mFileChangedByOther || (mProjectDatabase && mProjectDatabase->changedSinceCleanState());
}

void QvxMainWindow::refreshModifiedMarker()
{
    if (mStatusLabel && mStatusLabel->font().italic() != isModified())
        setModifiedMarker(isModified());
}

void QvxMainWindow::projectModified(ObjectDataBase::ChangeSet)
{
    refreshModifiedMarker();
}

void QvxMainWindow::scheduleFinishOpen()
{
    mOpenFinishPending = true;
    runLater(MarkerClearDelayMs, [this] { finishPendingOpen(); });
}

void QvxMainWindow::finishPendingOpen()
{
    if (mOpenFinishPending)
        finishOpenProcedure();
}

void QvxMainWindow::finishOpenProcedure()
{
    mOpenFinishPending = false;
    // Pages that store their items once after their first refresh do so
    // when the project's notice reaches them: deliver it now. What they and
    // the open procedure wrote is the project as opened.
    for (BaseMainForm *page : findChildren<BaseMainForm *>())
        page->updateTimerSlot();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (mProjectDatabase)
        mProjectDatabase->takeCleanState();
    mFileChangedByOther = false;
    refreshModifiedMarker();
}

void QvxMainWindow::flushCurrentPage()
{
    newCurrentTabActivated(ui->tbMain->currentIndex());
    // The pages' refreshes follow queued change notices: take them in now,
    // before anything asks whether the project changed.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    refreshModifiedMarker();
}

bool QvxMainWindow::goOnAfterQuestion(int answer)
{
    if (answer == 3)
        return false;
    if (answer == 1)
        return saveProject();
    return true;
}

int QvxMainWindow::checkForModification()
{
    refreshModifiedMarker();
    if (!isModified() || !mProjectDatabase)
        return 2;
    // A marked project is never answered "nothing to save". Without a file
    // of its own (never saved, or made by New) or with a saved file that
    // cannot be read there is nothing to compare with: it counts as one
    // change. Otherwise the comparison with the saved file counts; when it
    // lists none (a value written back as it was, or a table it does not
    // show), the write itself is the one change.
    int differences = 1;
    bool details = false;
    if (!mProjectFolder.isEmpty() && projectDiffDialog()->openSpecificProject(mProjectFilePath)) {
        details = mProjectDiffDialog->differenceCount() != 0;
        differences = qMax(1, mProjectDiffDialog->differenceCount());
    }
    const QString showDetails = tr("Show Details");
    const int answer =
        ask(tr("The current project contains %1 unsaved modifications.").arg(differences),
            QMessageBox::Question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
            QMessageBox::Save, tr("Do you want to save your changes?"),
            details ? QStringList{showDetails} : QStringList());
    if (answer == QMessageBox::Save)
        return 1;
    if (answer == QMessageBox::Discard)
        return 2;
    if (details && answer == Prompt::ActionButton)
        mProjectDiffDialog->show();
    return 3;
}

void QvxMainWindow::on_actionNew_Project_triggered()
{
    flushCurrentPage();
    if (!goOnAfterQuestion(checkForModification()))
        return;
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    const QString templatePath = mIsJ1939Edition
        ? QStringLiteral(":/databases/data/mtj1939.data")
        : QCoreApplication::applicationDirPath() + QStringLiteral("/data/mt.data");
    const bool ok = mProjectDatabase && mProjectDatabase->openDataBase(templatePath, true);
    if (mProjectDatabase && mIsCANEdition) {
        SelectProtocolDialog dialog;
        dialog.setTopTitle(tr("Select CAN protocol for line 0:"));
        Prompt::current().exec(&dialog);
        const quint8 protocol = dialog.getSelectedProtocol() ? dialog.getSelectedProtocol() : 1;
        mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line0type"),
                                                  QString::number(protocol));
        if (protocol != 1) {
            for (quint16 index : StandardObjects)
                mProjectDatabase->delIndex(0, index, false);
        }
        updateLineForms(0, true);
    }
    if (mProjectDatabase)
        mProjectDatabase->setMiscSettingsValue(QStringLiteral("CreateToolVersion"),
                                               QCoreApplication::applicationVersion());
    updateLinesComboBox();
    if (!ok) {
        unsetCursor();
        ask(tr("Cannot create new project file."), QMessageBox::Critical, QMessageBox::Ok,
            QMessageBox::Ok);
        return;
    }

    mProjectFolder.clear();
    mProjectName = QStringLiteral("newproject");
    mStatusLabel->setText(tr("new project"));
    mLinesCombo->setCurrentIndex(0);
    updateWindowTitle(QString());

    // The CANopen and J1939 editions have their own page set whatever the
    // template says; the others take the one of line 0's protocol.
    quint8 type = lineType(0);
    if (edition() == CANopenEdition)
        type = 1;
    else if (mIsJ1939Edition)
        type = 2;
    if (!lineTypeName(type).isEmpty()) {
        const bool j1939 = type == 2 || type == 5;
        const bool canopen = type == 1 || type == 5;
        enableTbWidget(mJ1939SignalForm, j1939);
        enableTbWidget(mJ1939SettingsForm, j1939);
        enableTbWidget(mObjectDictionaryForm, canopen);
        enableTbWidget(mDeviceDescriptionForm, canopen);
        enableTbWidget(mCANSignalForm, type == 4);
        mLineTypeButton->setText(lineTypeName(type));
    }
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line0type"), QString::number(type));
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("new_init_structure"),
                                              QStringLiteral("1"));
    // The pages of the new project's line 0, as after an open.
    updateLineForms(0, true);
    unsetCursor();
    // The pages' first stores follow the notices of the template load and
    // of the settings above; the new project is unmodified once they are in.
    scheduleFinishOpen();
}

void QvxMainWindow::on_actionClose_Project_triggered()
{
    on_actionNew_Project_triggered();
}

void QvxMainWindow::on_actionOpen_Project_triggered()
{
    flushCurrentPage();
    if (!goOnAfterQuestion(checkForModification()))
        return;
    const QString folder =
        userSettings().value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    QString filter = QStringLiteral("Qvx Projects (*.qvxp);;old project files (*.db)");
    if (edition() == CANopenEdition)
        filter += QStringLiteral(";;QvxT Projects (*.qvxt)");
    const QString path =
        Prompt::current().openFileName(this, tr("Open Project"), folder, filter);
    if (!path.isEmpty())
        openProject(path);
}

bool QvxMainWindow::openTextBasedProject(QString path)
{
    return mProjectDatabase->fromText(path);
}

bool QvxMainWindow::openSqlBasedProject(QString path)
{
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mProjectDatabase->openDataBase(path, true);
    unsetCursor();
    return ok;
}

bool QvxMainWindow::openProject(QString path)
{
    if (!mProjectDatabase)
        return false;
    // The pages show line 0 of the open project before it is replaced; a
    // refused file leaves the project as it was and the line shown before.
    const int shownEntry = mLinesCombo->currentIndex();
    mLinesCombo->setCurrentIndex(0);
    path = QFileInfo(path).absoluteFilePath();

    bool ok = false;
    // The reason of a refusal is the database's, which takes it from the
    // one open of the file (a FIFO, device or folder is refused there
    // without waiting); the name is never opened a second time to word it.
    QString detail;
    if (isTextProjectName(path)) {
        ok = openTextBasedProject(path);
        detail = mProjectDatabase->getLastErrorString();
    } else if (isSqlProjectName(path)) {
        ok = openSqlBasedProject(path);
        detail = mProjectDatabase->getLastErrorString();
    } else {
        detail = tr("%1 is no project file (.qvxp, .db, .vrnp, .bak or .qvxt).").arg(path);
    }
    if (!ok) {
        if (path.isEmpty())
            detail = tr("No project file was given.");
        ask(tr("Cannot open project file %1.").arg(path.isEmpty() ? QStringLiteral("\"\"") : path),
            QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, detail);
        if (shownEntry >= 0 && shownEntry != mLinesCombo->currentIndex())
            mLinesCombo->setCurrentIndex(shownEntry);
        refreshModifiedMarker();
        return false;
    }

    {
        ProjectConverter converter;
        converter.setDatabase(mProjectDatabase);
        converter.doGenericCorrection();
        converter.doCANopenCorrection();
        if (edition() == EnergyBusEdition) {
            converter.doEnergyBusCorrection();
            showEnergyBusHint();
        } else {
            showVersionHint();
        }
        if (edition().contains(QLatin1String("J1939")))
            converter.do1939Correction();
        else if (edition().contains(QLatin1String("CAN Corvane")))
            converter.doMPCorrection();
    }

    takeProjectFile(path);
    appendToRecent(path);
    // What the open mended in the file is shown in the program's output.
    if (mGeneratorOutputForm) {
        for (const QString &note : OpenNotes::of(mProjectDatabase))
            mGeneratorOutputForm->appendLogging(note);
    }

    const quint8 type = lineType(0);
    if (!lineTypeName(type).isEmpty()) {
        mObjectDictionaryForm->setEnabled(type == 1 || type == 5);
        mJ1939SignalForm->setEnabled(type == 2 || type == 5);
        if (type != 5)
            mCANSignalForm->setEnabled(type == 4);
        mLineTypeButton->setText(lineTypeName(type));
    }
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("new_init_structure"),
                                              QStringLiteral("1"));
    updateLinesComboBox();
    updateLineForms(0, true);
    scheduleFinishOpen();
    return true;
}

void QvxMainWindow::takeProjectFile(const QString &path)
{
    const QFileInfo info(path);
    mProjectFolder = info.absolutePath();
    mProjectName = info.completeBaseName();
    mProjectFilePath = path;
    QSettings settings = userSettings();
    settings.setValue(QStringLiteral("General/projectpath"), mProjectFolder);
    settings.setValue(QStringLiteral("General/lastproject"), path);
    mStatusLabel->setText(path);
    updateWindowTitle(mProjectName);
}

void QvxMainWindow::showVersionHint()
{
    const QString version = mProjectDatabase->getMiscSettingsValue(QStringLiteral("SaveToolVersion"));
    const QStringList parts = version.split(QLatin1Char('.'));
    // A version without a minor number is none this program wrote.
    if (version.isEmpty() || parts.size() < 2 || mSuppressVersionHints)
        return;
    const quint8 major = quint8(parts.at(0).toUInt());
    const quint8 minor = quint8(parts.at(1).toUInt());
    if (major != 3 || minor > 8)
        return;
    const bool canopen = edition() == CANopenEdition;
    QString text;
    if (minor <= 6)
        text = canopen ? tr("This project has been created by an older version. Please add the file "
                            "co_common.c and co_memcpy.c to your project or makefile.")
                       : tr("This project has been created by an older version. Please add the file "
                            "co_common.c, co_memcpy.c and co_mapping.c to your project or makefile.");
    else
        text = canopen ? tr("This project has been created by an older version. Please add the file "
                            "co_memcpy.c to your project or makefile.")
                       : tr("This project has been created by an older version. Please add the file "
                            "co_memcpy.c and co_mapping.c to your project or makefile.");
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Information;
    box.title = Prompt::applicationTitle();
    box.text = text;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
    mProjectDatabase->setMiscSettingsValue(QStringLiteral("PreviousToolVersion"), version);
}

void QvxMainWindow::showEnergyBusHint()
{
    const QString version = mProjectDatabase->getMiscSettingsValue(QStringLiteral("SaveToolVersion"));
    // Compared as texts, as the versions were always compared here.
    if (version.isEmpty() || !(version < QCoreApplication::applicationVersion()))
        return;
    // The Apply button blinks while the notice is open.
    auto *page = qobject_cast<Pavrost *>(mEnergyBusWizard.data());
    if (page)
        page->startBlink();
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Information;
    box.title = Prompt::applicationTitle();
    box.text = tr("This project has been created by an older version of the EnergyBus Brelvant. "
                  "It is <strong>required to re-apply EnergyBus settings</strong> to update the "
                  "project.");
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
    if (page)
        page->stopBlink();
}

void QvxMainWindow::warnUnappliedEnergyBusChanges()
{
    if (edition() != EnergyBusEdition || !mProjectDatabase
        || mProjectDatabase->getEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"))
            != QLatin1String("1"))
        return;
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = edition();
    box.text = tr("The EnergyBus configuration has not yet been applied into the object dictionary.");
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

bool QvxMainWindow::saveProject()
{
    if (mWaitingForOtherSave)
        return false;
    if (mProjectFolder.isEmpty())
        return saveProjectAs();
    flushCurrentPage();
    warnUnappliedEnergyBusChanges();
    if (!agreeToTextFormLosses(QString()))
        return false;
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mProjectDatabase && saveWhenFileIsFree(QString(), mProjectFilePath);
    unsetCursor();
    if (ok) {
        // The save took the project's write count as its clean state.
        mFileChangedByOther = false;
        refreshModifiedMarker();
    } else {
        reportFailedSave();
    }
    releaseHeldRequests();
    return ok;
}

bool QvxMainWindow::saveProjectAs()
{
    if (mWaitingForOtherSave)
        return false;
    flushCurrentPage();
    const QString folder =
        userSettings().value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    warnUnappliedEnergyBusChanges();
    QString filter = QStringLiteral("Qvx Projects (*.qvxp)");
    if (edition() == CANopenEdition)
        filter += QStringLiteral(";;QvxT Projects (*.qvxt)");
    QString path = Prompt::current().saveFileName(
        this, tr("Save Project"), folder + QStringLiteral("/") + mProjectName, filter);
    if (path.isEmpty())
        return false;
    // A name without a suffix becomes a project file; any suffix is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qvxp");
    warnUnappliedEnergyBusChanges();
    if (!agreeToTextFormLosses(path))
        return false;
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mProjectDatabase && saveWhenFileIsFree(path, path);
    unsetCursor();
    if (ok) {
        takeProjectFile(path);
        mFileChangedByOther = false;
        refreshModifiedMarker();
        appendToRecent(path);
    } else {
        reportFailedSave();
    }
    releaseHeldRequests();
    return ok;
}

bool QvxMainWindow::holdWhileSaveWaits(HeldRequest request)
{
    if (!mWaitingForOtherSave)
        return false;
    mHeldRequests.append(request);
    return true;
}

void QvxMainWindow::releaseHeldRequests()
{
    if (!mHeldRequests.isEmpty())
        runLater(0, [this] { runHeldRequest(); });
}

void QvxMainWindow::runHeldRequest()
{
    // One at a time, each from the event loop: what a held save holds in
    // its own wait comes after the requests held before it.
    if (mHeldRequests.isEmpty() || mWaitingForOtherSave)
        return;
    switch (mHeldRequests.takeFirst()) {
    case HeldRequest::Save:
        on_actionSave_Project_triggered();
        break;
    case HeldRequest::SaveAs:
        on_actionSave_Project_as_triggered();
        break;
    case HeldRequest::Quit:
        on_actionQuit_triggered();
        break;
    }
    releaseHeldRequests();
}

bool QvxMainWindow::saveWhenFileIsFree(const QString &path, const QString &file)
{
    // The save tries the lock once: a wait inside it would stop the window.
    const QDeadlineTimer deadline(ProjectFileWriter::DefaultLockWaitMs);
    for (;;) {
        if (!file.isEmpty() && ProjectFileWriter::isLockedElsewhere(file) && !deadline.hasExpired()) {
            const QScopedValueRollback<bool> waiting(mWaitingForOtherSave, true);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui->statusBar->showMessage(tr("Waiting for another program to finish saving %1 ...").arg(file));
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(50);
            connect(&poll, &QTimer::timeout, &loop, [&loop, &file, &deadline] {
                if (deadline.hasExpired() || !ProjectFileWriter::isLockedElsewhere(file))
                    loop.quit();
            });
            poll.start();
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            ui->statusBar->clearMessage();
            QApplication::restoreOverrideCursor();
        }
        if (!mProjectDatabase)
            return false;
        mProjectDatabase->setSaveLockWait(0);
        const bool saved = mProjectDatabase->saveDataBase(path);
        mProjectDatabase->setSaveLockWait(-1);
        // Another save took the lock between the look and this save's try:
        // the wait goes on while there is time left.
        if (saved || deadline.hasExpired() || !mProjectDatabase->projectFileChangedByOther()
            || file.isEmpty() || !ProjectFileWriter::isLockedElsewhere(file))
            return saved;
    }
}

bool QvxMainWindow::agreeToTextFormLosses(const QString &path)
{
    const QString lost = mProjectDatabase ? mProjectDatabase->textFormLossNotice(path) : QString();
    if (lost.isEmpty())
        return true;
    // A hidden run takes the default answer, as the console program goes
    // on after naming the same.
    return ask(lost, QMessageBox::Warning, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save,
               tr("Do you want to save the project in the text form anyway?"))
        == QMessageBox::Save;
}

void QvxMainWindow::reportFailedSave()
{
    const bool changedByOther = mProjectDatabase && mProjectDatabase->projectFileChangedByOther();
    // The reason is the database's, as the console program prints it: the
    // table and row the text form cannot hold, the system's text of a full
    // disk or a file or folder that cannot be written, another program's
    // save or change.
    QString reason = mProjectDatabase ? mProjectDatabase->getLastErrorString() : QString();
    // The way on: this program's changes can still be kept in another file,
    // or the other program's file opened again.
    if (changedByOther)
        reason += QLatin1Char('\n')
            + tr("Use Save As to keep your changes in another file, or open the project file again "
                 "to go on from the other program's version.");
    ask(tr("Cannot save project file."), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, reason);
    // The file holds another program's changes, not this project.
    if (changedByOther) {
        mFileChangedByOther = true;
        refreshModifiedMarker();
    }
}

void QvxMainWindow::on_actionSave_Project_triggered()
{
    if (!holdWhileSaveWaits(HeldRequest::Save))
        saveProject();
}

void QvxMainWindow::on_actionSave_Project_as_triggered()
{
    if (!holdWhileSaveWaits(HeldRequest::SaveAs))
        saveProjectAs();
}

void QvxMainWindow::on_actionQuit_triggered()
{
    // Asked while a save waits, Quit follows that save, with its question.
    if (holdWhileSaveWaits(HeldRequest::Quit))
        return;
    flushCurrentPage();
    if (!goOnAfterQuestion(checkForModification()))
        return;
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("Geometry/size"), size());
        settings.setValue(QStringLiteral("Geometry/pos"), pos());
        settings.setValue(QStringLiteral("Geometry/maximized"), isMaximized());
    }
    // The program ends: nothing held runs after it.
    mHeldRequests.clear();
    QCoreApplication::quit();
}

void QvxMainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    on_actionQuit_triggered();
}

void QvxMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void QvxMainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void QvxMainWindow::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void QvxMainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls() || event->mimeData()->urls().isEmpty())
        return;
    const QString path = event->mimeData()->urls().constFirst().toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    flushCurrentPage();
    if (!goOnAfterQuestion(checkForModification()))
        return;
    openProject(path);
}

void QvxMainWindow::doThingsAfterStartup()
{
    // What the program wrote into the database before its first project
    // (the pages' first refresh) is no change of the user's.
    if (mProjectDatabase)
        mProjectDatabase->takeCleanState();
    QSettings settings = userSettings();
    const QString last = settings.value(QStringLiteral("General/lastproject")).toString();
    if (settings.value(QStringLiteral("General/loadlastproject"), 0).toInt() == 1
        && QFileInfo::exists(last))
        openProject(last);
    else
        on_actionNew_Project_triggered();
    if (mIsJ1939Edition)
        import302();
    else
        import301();
    ui->action_Import_File->setEnabled(true);
    const QRect desktop = QApplication::desktop()->geometry();
    if (x() > desktop.right() || x() < desktop.left() - 50)
        move(100, 30);
    mLinesCombo->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------
// Recent and example projects
// ---------------------------------------------------------------------------

void QvxMainWindow::appendToRecent(QString path)
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("RecentProjects"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString pathKey = QStringLiteral("project%1path");
    const QString timeKey = QStringLiteral("project%1time");
    bool found = false;
    int freeSlot = -1;
    for (int n = 0; n < RecentSlots; ++n) {
        const QString stored = settings.value(pathKey.arg(n)).toString();
        if (stored == path) {
            settings.setValue(timeKey.arg(n), now);
            found = true;
        }
        if (stored.isEmpty()) {
            freeSlot = n;
            break;
        }
    }
    if (!found) {
        int slot = freeSlot;
        if (slot < 0) {
            qint64 oldest = now;
            for (int n = 0; n < RecentSlots; ++n) {
                const qint64 time = settings.value(timeKey.arg(n), 0).toLongLong();
                if (time < oldest) {
                    oldest = time;
                    slot = n;
                }
            }
        }
        if (slot >= 0) {
            settings.setValue(pathKey.arg(slot), path);
            settings.setValue(timeKey.arg(slot), now);
        }
    }
    settings.endGroup();
    updateRecentProjects();
}

void QvxMainWindow::updateRecentProjects()
{
    QSettings settings = userSettings();
    auto *recent = new QMenu(tr("&Recent Projects"), this);
    QList<QPair<QString, qint64>> entries;
    for (int n = 0; n < RecentSlots; ++n)
        entries.append({settings.value(QStringLiteral("RecentProjects/project%1path").arg(n)).toString(),
                        settings.value(QStringLiteral("RecentProjects/project%1time").arg(n), 0)
                            .toLongLong()});
    std::sort(entries.begin(), entries.end(), compTime);
    for (const auto &entry : entries) {
        if (entry.first.isEmpty() || !QFileInfo(entry.first).isReadable())
            continue;
        QAction *action = recent->addAction(entry.first);
        action->setData(entry.first);
        connect(action, &QAction::triggered, this, &QvxMainWindow::openRecent);
    }
    ui->actionEum->setMenu(recent);
    ui->actionEum->setText(tr("&Recent Projects"));

    const QString stack = settings.value(QStringLiteral("General/costackpath")).toString();
    if (stack.isEmpty() || !QFileInfo::exists(stack)) {
        ui->actionexm->setText(tr("Specify path to protocol stack in settings to list example projects"));
        ui->actionexm->setToolTip(tr("If the path to the stack is specified in the settings dialog, the "
                                     "examples projects will be listed here after restart of the tool."));
        ui->actionexm->setEnabled(false);
        return;
    }
    auto *examples = new QMenu(tr("&Example Projects"), this);
    ui->actionexm->setMenu(examples);
    ui->actionexm->setText(tr("&Example Projects"));
    static const char *const folders[] = {
        "example_sl",       "example_bootloader",   "example_ml",   "j1939example_sl",
        "j1939example_ml",  "example_eb",           "examplefd_sl", "examplefd_bootloader",
        "examplefd_ml",     "mpexample",            "example_customer", "example_intern"};
    const QRegExp slaveFirst(QStringLiteral("slave1.*.qvxp"), Qt::CaseInsensitive);
    for (const char *folder : folders) {
        QStringList found;
        QDirIterator it(stack + QLatin1Char('/') + QLatin1String(folder), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.completeSuffix() == QLatin1String("qvxp") && info.isReadable())
                found.append(info.filePath());
        }
        if (found.isEmpty())
            continue;
        auto *menu = new QMenu(QLatin1String(folder), this);
        examples->addMenu(menu);
        found.sort(Qt::CaseSensitive);
        QStringList ordered;
        QStringList rest;
        for (const QString &path : found)
            (slaveFirst.indexIn(path) >= 0 ? ordered : rest).append(path);
        ordered += rest;
        for (const QString &path : ordered.mid(0, ExampleLimit)) {
            QAction *action = menu->addAction(path.mid(stack.size() + 1));
            action->setData(path);
            connect(action, &QAction::triggered, this, &QvxMainWindow::openRecent);
        }
    }
}

void QvxMainWindow::openRecent()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    flushCurrentPage();
    if (!goOnAfterQuestion(checkForModification()))
        return;
    openProject(action->data().toString());
}
