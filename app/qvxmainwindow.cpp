#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "debugconsoledialog.h"
#include "generatoroutputform.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"
#include "helpviewerdialog.h"
#include "newupdatechecker.h"
#include "searchsettingdialog.h"
#include "j1939signalform.h"
#include "placeholderpage.h"
#include "projectconverter.h"
#include "objectdictionaryform.h"
#include "prompt.h"
#include "selectprotocoldialog.h"
#include "tavrinappstyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopWidget>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegExp>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString CANopenEdition = QStringLiteral("CANopen Corvane");
const QString J1939Edition = QStringLiteral("J1939 Corvane");
const QString CANEdition = QStringLiteral("CAN Corvane");
const QString EnergyBusEdition = QStringLiteral("EnergyBus Brelvant");

// Item data of the lines box entries that are operations, not lines.
constexpr int AddLineEntry = 255;
constexpr int DuplicateLineEntry = 253;
constexpr int DeleteLineEntry = 254;
constexpr int ChangeLineTypeEntry = 252;
// Nodes from here up are the clipboard and the import staging node.
constexpr int FirstNonLine = 240;
constexpr quint8 LastLine = 239;

constexpr int LineOperationRefillMs = 200;
constexpr int MarkerClearDelayMs = 5;
constexpr int RecentSlots = 10;
constexpr int ExampleLimit = 76;

// The objects a new CANopen line starts with, and those a protocol other
// than CANopen does without.
const quint16 StandardObjects[] = {0x1000, 0x1001, 0x1017, 0x1018, 0x1200};

QString edition()
{
    return QCoreApplication::applicationName();
}

QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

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

QvxMainWindow::QvxMainWindow(QStringList arguments, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::QvxMainWindow)
{
    ui->setupUi(this);
    mArguments = arguments;
    mIsJ1939Edition = edition() == J1939Edition;
    mIsCANEdition = edition() == CANEdition;
    mSuppressVersionHints = mArguments.contains(QStringLiteral("-now"))
        || mArguments.contains(QStringLiteral("-qzt"));
    mStartedHidden = mArguments.contains(QStringLiteral("-hidden"));

    mAppStyle = new TavrinAppStyle(QStyleFactory::create(QStringLiteral("Fusion")),
                                   style()->objectName());
    QApplication::setStyle(mAppStyle);

    copyOldSettings();
    addActions();
    addFormsToToolbox();

    mProgressDialog = new QProgressDialog(this);
    mProgressDialog->close();
    auto *bar = new QProgressBar(mProgressDialog);
    bar->setAlignment(Qt::AlignCenter);
    mProgressDialog->setBar(bar);
    mProgressDialog->setMaximum(0);
    mProgressDialog->setLabelText(tr("Generation in progress..."));
    mProgressDialog->setCancelButton(nullptr);
    mProgressDialog->setWindowFlags(mProgressDialog->windowFlags() | Qt::FramelessWindowHint);
    mProgressDialog->setWindowModality(Qt::WindowModal);
    // A dialog with a minimum duration shows itself; this one is shown by
    // the generation action only.
    mProgressDialog->setMinimumDuration(INT_MAX);
    mProgressDialog->reset();
    mProgressDialog->hide();

    mOutputHandler = new GUIOutputHandler(this);
    mOutputHandler->setOutputForm(mGeneratorOutputForm);
    mPostGenProgressHandler = new GUIPostGenProgressHandler(mProgressDialog, this);
    mGeneratorHandler = new GeneratorMainHandler(mOutputHandler, mPostGenProgressHandler, this);
    connect(mGeneratorHandler, &GeneratorMainHandler::finished, this,
            &QvxMainWindow::generatorFinished);
    connect(mGeneratorHandler, &GeneratorMainHandler::doneCorrection, this,
            &QvxMainWindow::projectCorrectionDone);

    mHelpViewer = new HelpViewerDialog(nullptr);
    mHelpViewer->setTitle(edition());
    const bool german = QLocale::system().language() == QLocale::German;
    mHelpViewer->setFile(QCoreApplication::applicationDirPath() + QStringLiteral("/doc/manual_")
                         + QStringLiteral("%1").arg(ZVX_PRODUCT_NUMBER, 5, 10, QLatin1Char('0'))
                         + (german ? QStringLiteral("_de.html") : QStringLiteral("_en.html")));

    mStatusLabel = new QLabel(this);
    mStatusLabel->setObjectName(QStringLiteral("statusLabel"));
    ui->statusBar->addPermanentWidget(mStatusLabel, 0);

    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Geometry"));
    resize(settings.value(QStringLiteral("size"), QSize(400, 400)).toSize());
    move(settings.value(QStringLiteral("pos"), QPoint(200, 200)).toPoint());
    if (settings.value(QStringLiteral("maximized"), false).toBool() && !mStartedHidden)
        showMaximized();
    settings.endGroup();
    ui->actionProjecttransformer->setVisible(
        settings.value(QStringLiteral("General/metadata"), false).toBool());

    updateRecentProjects();
    updateWindowTitle(QString());

    if (edition() == EnergyBusEdition) {
        ui->mainToolBar->addSeparator();
        ui->mainToolBar->addAction(ui->actionEnable_Expert_Mode);
        ui->actionEnable_Expert_Mode->setEnabled(true);
        emit expertModeChanged(false);
    } else {
        ui->actionEnable_Expert_Mode->setChecked(true);
    }

    setAcceptDrops(true);

    auto *updateChecker = new newUpdateChecker(nullptr);
    connect(updateChecker, &newUpdateChecker::versionAvailable, this, &QvxMainWindow::newVersion);
    updateChecker->checkForUpdates(QString::number(ZVX_PRODUCT_NUMBER),
                                   QCoreApplication::applicationVersion(), -1, false);

    mDebugConsole = new DebugConsoleDialog(this);
    setContextMenuPolicy(Qt::CustomContextMenu);

    ui->mainToolBar->addSeparator();
    mLineTypeButton = new QToolButton;
    mLineTypeButton->setObjectName(QStringLiteral("lineTypeButton"));
    mLineTypeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->mainToolBar->addWidget(mLineTypeButton);
    mLineTypeButton->setEnabled(false);

    connect(ui->menuFile_Viewer, &QMenu::aboutToShow, this, &QvxMainWindow::createFileViewerMenu);
    mSearchSettingDialog = new SearchSettingDialog(this, nullptr);

    ui->tbMain->installEventFilter(this);
}

QvxMainWindow::~QvxMainWindow()
{
    // The additional database outlives the window; the reference import
    // must not write into it after that.
    endReferenceImport();
    delete mSearchSettingDialog;
    delete ui;
}

void QvxMainWindow::addActions()
{
    QToolBar *bar = ui->mainToolBar;
    bar->addAction(ui->actionNew_Project);
    bar->addAction(ui->actionOpen_Project);
    bar->addAction(ui->actionSave_Project);
    bar->addSeparator();
    bar->addAction(ui->actionGenerate_Output);
    bar->addSeparator();
    bar->addAction(ui->actionCopy);
    bar->addAction(ui->actionCut);
    bar->addAction(ui->actionPaste);
    bar->addSeparator();
    bar->addAction(ui->action_About);
    bar->addAction(ui->actionQuit);
    bar->addAction(ui->actionSearch_setting);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addSeparator();

    auto *container = new QWidget;
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(5, 0, 5, 0);
    mLinesCombo = new QComboBox;
    mLinesCombo->setObjectName(QStringLiteral("linesCombo"));
    mLinesCombo->addItem(QIcon(), QStringLiteral("Line 0"), 0);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Add new line"), AddLineEntry);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Delete last line"), DeleteLineEntry);
    mLinesCombo->setMinimumWidth(
        mLinesCombo->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
    layout->addWidget(mLinesCombo);
    container->setLayout(layout);
    bar->addWidget(container);
    connect(mLinesCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QvxMainWindow::handleLineChanged);
}

void QvxMainWindow::copyOldSettings()
{
    // The settings of earlier versions live in the same store under the
    // same names, so there is nothing to migrate on a first start.
}

void QvxMainWindow::updateWindowTitle(QString name)
{
    QString title = QStringLiteral("%1 - %2 ").arg(QCoreApplication::organizationName(), edition())
        + QCoreApplication::applicationVersion();
    if (!name.isEmpty())
        title += QStringLiteral(" - %3").arg(name);
    setWindowTitle(title);
}

bool QvxMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->tbMain || event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->timestamp() == mLastWheelTimestamp)
        return false;
    if (wheel->modifiers() != Qt::ShiftModifier)
        return false;
    mLastWheelTimestamp = wheel->timestamp();
    const int dy = wheel->angleDelta().y();
    const int i = ui->tbMain->currentIndex();
    if (dy > 0 && i > 0)
        ui->tbMain->setCurrentIndex(i - 1);
    else if (dy < 0 && i < ui->tbMain->count() - 1)
        ui->tbMain->setCurrentIndex(i + 1);
    return true;
}

// ---------------------------------------------------------------------------
// Pages and lines
// ---------------------------------------------------------------------------

void QvxMainWindow::addFormsToToolbox()
{
    auto page = [this](const QString &name) {
        auto *form = new PlaceholderPage(name, this);
        form->hide();
        return form;
    };
    mCommonSettingsForm = page(QStringLiteral("Common Settings"));
    mCANopenStackSettingsForm = page(QStringLiteral("CANopen Stack Settings"));
    mJ1939SettingsForm = page(QStringLiteral("J1939 Configuration"));
    mJ1939SignalForm = new J1939SignalForm(this);
    mJ1939SignalForm->setObjectName(QStringLiteral("J1939 Signal Definition"));
    mJ1939SignalForm->hide();
    mObjectDictionaryForm = new ObjectDictionaryForm(this);
    mObjectDictionaryForm->setObjectName(QStringLiteral("CANopen Object Dictionary"));
    mObjectDictionaryForm->hide();
    mDeviceDescriptionForm = page(QStringLiteral("CANopen Device Description"));
    mCANSignalForm = page(QStringLiteral("CAN ID Database"));
    mGeneratorOutputForm = new GeneratorOutputForm(this);
    mGeneratorOutputForm->hide();
    connect(mGeneratorOutputForm, &GeneratorOutputForm::gotoObject, this,
            &QvxMainWindow::handleGotoIndex);
    connect(mGeneratorOutputForm, &GeneratorOutputForm::goToSubobj, this,
            &QvxMainWindow::handleGoToSubindex);
    connect(mGeneratorOutputForm, &GeneratorOutputForm::searchRequest, this,
            &QvxMainWindow::searchRequestSlot);

    for (BaseMainForm *form : {mObjectDictionaryForm.data(), mDeviceDescriptionForm.data(),
                               mCommonSettingsForm.data(), mCANopenStackSettingsForm.data(),
                               mJ1939SettingsForm.data(), mJ1939SignalForm.data(),
                               mCANSignalForm.data()})
        connect(this, SIGNAL(lineChanged(quint8)), form, SLOT(lineHandle(quint8)));

    if (mIsJ1939Edition) {
        for (QAction *action : {ui->action_EDS_File, ui->action_CSV_File, ui->actionCo_objects_c,
                                ui->actionGen_indication_h})
            action->setVisible(false);
    } else if (!mIsCANEdition) {
        ui->actionGen_pgn_c->setVisible(false);
        ui->actionGen_extern_decl_h->setVisible(false);
    }

    ui->tbMain->removeItem(0);
    if (edition() == EnergyBusEdition) {
        mEnergyBusWizard = page(QStringLiteral("EnergyBus Device Settings"));
        ui->tbMain->addItem(mEnergyBusWizard, QIcon(), tr("EnergyBus Device Settings"));
        ui->tbMain->setCurrentWidget(mEnergyBusWizard);
    }
    ui->tbMain->addItem(mCommonSettingsForm, QIcon(), tr("Common Settings"));
    connect(ui->tbMain, &QToolBox::currentChanged, this, &QvxMainWindow::newCurrentTabActivated);

    for (BaseMainForm *form : {mDeviceDescriptionForm.data(), mObjectDictionaryForm.data(),
                               mCommonSettingsForm.data(), mCANopenStackSettingsForm.data()})
        connect(this, &QvxMainWindow::expertModeChanged, form, &BaseMainForm::handleExpertMode);
}

void QvxMainWindow::setProjectDatabase(ObjectDataBase *database)
{
    mProjectDatabase = database;
    QList<BaseMainForm *> pages;
    if (mIsCANEdition)
        pages = {mJ1939SignalForm, mJ1939SettingsForm, mObjectDictionaryForm,
                 mDeviceDescriptionForm, mCANopenStackSettingsForm, mCANSignalForm,
                 mCommonSettingsForm};
    else if (mIsJ1939Edition)
        pages = {mJ1939SignalForm, mJ1939SettingsForm, mObjectDictionaryForm, mCANSignalForm,
                 mCommonSettingsForm};
    else
        pages = {mObjectDictionaryForm, mDeviceDescriptionForm, mCANopenStackSettingsForm,
                 mCANSignalForm, mCommonSettingsForm};
    pages.append(mEnergyBusWizard);
    for (BaseMainForm *page : pages) {
        if (page)
            page->setProjectDatabase(database);
    }
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    if (database) {
        connect(database, &ObjectDataBase::updateNotify, this, &QvxMainWindow::projectModified,
                Qt::QueuedConnection);
        connect(database, &ObjectDataBase::wrongTool, this, &QvxMainWindow::wrongTool);
    }
}

void QvxMainWindow::setAdditionalDatabase(ObjectDataBase *database)
{
    mAdditionalDatabase = database;
    if (auto *objects = qobject_cast<ObjectDictionaryForm *>(mObjectDictionaryForm.data()))
        objects->setAdditionalDataBase(database);
}

quint8 QvxMainWindow::lineType(quint8 line) const
{
    if (!mProjectDatabase)
        return 0;
    return quint8(mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line))
                      .toUInt(nullptr, 10));
}

QString QvxMainWindow::lineTypeName(quint8 type) const
{
    switch (type) {
    case 1: return tr("CANopen");
    case 2: return tr("J1939");
    case 4: return tr("raw CAN");
    case 5: return tr("both");
    default: return QString();
    }
}

void QvxMainWindow::applyCia510Mode(bool on)
{
    if (!mObjectDictionaryForm)
        return;
    // Only the object dictionary page knows the mode; a stand-in lacks it.
    if (mObjectDictionaryForm->metaObject()->indexOfMethod("setOnlyCia510Flag(bool)") >= 0)
        QMetaObject::invokeMethod(mObjectDictionaryForm, "setOnlyCia510Flag", Q_ARG(bool, on));
    if (!on)
        mObjectDictionaryForm->handleExpertMode(ui->actionEnable_Expert_Mode->isChecked());
}

void QvxMainWindow::updateLineForms(quint8 line, bool blockSignals)
{
    ui->tbMain->blockSignals(blockSignals);
    const int index = ui->tbMain->currentIndex();

    QList<QWidget *> pages;
    const quint8 type = lineType(line);
    switch (type) {
    case 1:
        pages = {mCANopenStackSettingsForm, mDeviceDescriptionForm, mObjectDictionaryForm,
                 mGeneratorOutputForm};
        break;
    case 2: {
        pages = {mJ1939SettingsForm, mJ1939SignalForm};
        const bool cia510 = mProjectDatabase
            && mProjectDatabase->getJ1939SettingsValue(QStringLiteral("cia510serversupport"))
                       .toUInt(nullptr, 0)
                == 1;
        if (cia510)
            pages.append(mObjectDictionaryForm);
        pages.append(mGeneratorOutputForm);
        applyCia510Mode(cia510);
        break;
    }
    case 4:
        pages = {mCANSignalForm, mGeneratorOutputForm};
        break;
    case 5:
        pages = {mCANopenStackSettingsForm, mDeviceDescriptionForm, mObjectDictionaryForm,
                 mJ1939SettingsForm, mJ1939SignalForm, mGeneratorOutputForm};
        break;
    default:
        break;
    }
    if (!lineTypeName(type).isEmpty()) {
        if (type != 2)
            applyCia510Mode(false);
        removeAllTbWidgets();
        for (QWidget *page : pages) {
            if (!page)
                continue;
            if (ui->tbMain->indexOf(page) < 0)
                ui->tbMain->addItem(page, QIcon(),
                                    page == mGeneratorOutputForm ? tr("Generator Output")
                                                                 : page->objectName());
            page->setVisible(true);
            enableTbWidget(page, true);
        }
        mLineTypeButton->setText(lineTypeName(type));
    }

    mCurrentPageIndex = index;
    if (index < ui->tbMain->count())
        ui->tbMain->setCurrentIndex(index);
    ui->tbMain->blockSignals(false);
}

void QvxMainWindow::removeAllTbWidgets()
{
    const QList<QWidget *> all = {mCANSignalForm.data(), mGeneratorOutputForm.data(),
                                  mJ1939SignalForm.data(), mJ1939SettingsForm.data(),
                                  mCANopenStackSettingsForm.data(), mObjectDictionaryForm.data(),
                                  mDeviceDescriptionForm.data()};
    for (QWidget *page : all) {
        if (!page)
            continue;
        const int item = ui->tbMain->indexOf(page);
        if (item >= 0)
            ui->tbMain->removeItem(item);
        page->hide();
    }
}

void QvxMainWindow::enableTbWidget(QWidget *page, bool enabled) const
{
    if (!page)
        return;
    const int item = ui->tbMain->indexOf(page);
    if (item < 0)
        return;
    ui->tbMain->setItemEnabled(item, enabled);
    page->setEnabled(enabled);
}

void QvxMainWindow::newCurrentTabActivated(int index)
{
    setFocus(Qt::OtherFocusReason);
    if (auto *page = qobject_cast<BaseMainForm *>(ui->tbMain->widget(mCurrentPageIndex))) {
        page->updateTimerSlot();
        page->saveData();
    }
    for (BaseMainForm *page : findChildren<BaseMainForm *>())
        page->updateTimerSlot();
    mCurrentPageIndex = index;
}

QString QvxMainWindow::lineProtocolName(quint8 line) const
{
    if (mIsCANEdition) {
        switch (lineType(line)) {
        case 1: return QStringLiteral("CANopen");
        case 2: return QStringLiteral("J1939");
        case 4: return QStringLiteral("raw CAN");
        case 5: return QStringLiteral("both");
        default: return QString();
        }
    }
    if (mIsJ1939Edition)
        return QStringLiteral("J1939");
    if (edition() == CANopenEdition)
        return QStringLiteral("CANopen");
    if (edition() == EnergyBusEdition)
        return QStringLiteral("EnergyBus");
    return QString();
}

void QvxMainWindow::updateLinesComboBox()
{
    mLinesCombo->blockSignals(true);
    mLinesCombo->clear();
    if (mProjectDatabase) {
        for (quint8 node : mProjectDatabase->getNodes()) {
            if (node < FirstNonLine)
                mLinesCombo->addItem(QIcon(),
                                     QStringLiteral("Line %1 - %2").arg(node).arg(lineProtocolName(node)),
                                     node);
        }
    }
    mLinesCombo->addItem(QIcon(), QStringLiteral("Add empty line"), AddLineEntry);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Duplicate last line"), DuplicateLineEntry);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Delete last line"), DeleteLineEntry);
    if (mIsCANEdition)
        mLinesCombo->addItem(QIcon(), QStringLiteral("Change Line Type"), ChangeLineTypeEntry);
    mLinesCombo->setCurrentIndex(mLinesCombo->findData(mCurrentLine));
    mLinesCombo->blockSignals(false);
}

quint8 QvxMainWindow::highestLine() const
{
    quint8 maxLine = 0;
    if (mProjectDatabase) {
        for (quint8 node : mProjectDatabase->getNodes()) {
            if (node < FirstNonLine)
                maxLine = std::max(maxLine, node);
        }
    }
    return maxLine;
}

void QvxMainWindow::setPageTitle(QWidget *page, const QString &title)
{
    const int item = page ? ui->tbMain->indexOf(page) : -1;
    if (item >= 0)
        ui->tbMain->setItemText(item, title);
}

void QvxMainWindow::setLinePageTitles(quint8 line)
{
    setPageTitle(mObjectDictionaryForm, tr("CANopen Object Dictionary - line %1").arg(line));
    setPageTitle(mDeviceDescriptionForm, tr("CANopen Device Description - line %1").arg(line));
    setPageTitle(mJ1939SignalForm, tr("J1939 Signal Definition - line %1").arg(line));
}

void QvxMainWindow::handleLineChanged(int)
{
    if (auto *page = qobject_cast<BaseMainForm *>(ui->tbMain->widget(mCurrentPageIndex))) {
        page->updateTimerSlot();
        page->saveData();
    }
    const quint8 maxLine = highestLine();
    const int code = mLinesCombo->currentData(Qt::UserRole).toInt();
    switch (code) {
    case AddLineEntry:
        addEmptyLine(maxLine);
        return;
    case DuplicateLineEntry:
        duplicateLastLine(maxLine);
        return;
    case DeleteLineEntry:
        deleteLastLine(maxLine);
        return;
    case ChangeLineTypeEntry:
        changeLineType();
        return;
    default:
        break;
    }
    const quint8 line = quint8(code);
    setLinePageTitles(line);
    mCurrentLine = line;
    updateLineForms(line, false);
    emit lineChanged(line);
}

bool QvxMainWindow::confirmLineOperation(const QString &question)
{
    return ask(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::NoButton)
        != QMessageBox::No;
}

void QvxMainWindow::lineOperationCompleted()
{
    QTimer::singleShot(LineOperationRefillMs, this, &QvxMainWindow::updateLinesComboBox);
}

void QvxMainWindow::lineOperationCancelled()
{
    mLinesCombo->setCurrentIndex(mLinesCombo->findData(mCurrentLine));
}

void QvxMainWindow::addEmptyLine(quint8 maxLine)
{
    if (!confirmLineOperation(tr("Do you want to add a new line?")))
        return lineOperationCancelled();
    if (maxLine >= LastLine) {
        ask(tr("No further line can be added: the last line is 239."), QMessageBox::Warning,
            QMessageBox::Ok, QMessageBox::Ok);
        return lineOperationCancelled();
    }
    const quint8 newLine = maxLine + 1;
    quint8 protocol = 0;
    if (mIsCANEdition) {
        SelectProtocolDialog dialog;
        dialog.setTopTitle(tr("Select CAN protocol for line %1:").arg(newLine));
        Prompt::current().exec(&dialog);
        protocol = dialog.getSelectedProtocol();
        if (protocol == 0)
            return lineOperationCancelled();
    } else if (edition() == CANopenEdition) {
        protocol = 1;
    } else if (mIsJ1939Edition) {
        protocol = 2;
    }
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line%1type").arg(newLine),
                                              QString::number(protocol));
    if (!mProjectDatabase->existNode(newLine)) {
        mProjectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T());
        if (protocol == 1 || protocol == 5) {
            const bool fromLine0 = mProjectDatabase->existIndex(0, 0x1001);
            for (quint16 index : StandardObjects) {
                if (fromLine0)
                    mProjectDatabase->copyIndex(0, index, newLine, index);
                else
                    mProjectDatabase->copyIndexFromDatabase(mAdditionalDatabase, 255, index, newLine,
                                                            index, true);
            }
            for (quint16 index : mProjectDatabase->getIndices(0, 0x2000, 0xFFFF)) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                mProjectDatabase->getSubIndexData(0, index, 0, sub);
                if (sub.sharedlines)
                    mProjectDatabase->copyIndex(0, index, newLine, index);
            }
        }
    }
    setLinePageTitles(newLine);
    mCurrentLine = newLine;
    updateLineForms(newLine, false);
    emit lineChanged(newLine);
    lineOperationCompleted();
}

void QvxMainWindow::duplicateLastLine(quint8 maxLine)
{
    if (!confirmLineOperation(tr("Do you want to duplicate the last line?")))
        return lineOperationCancelled();
    if (maxLine >= LastLine) {
        ask(tr("No further line can be added: the last line is 239."), QMessageBox::Warning,
            QMessageBox::Ok, QMessageBox::Ok);
        return lineOperationCancelled();
    }
    const quint8 newLine = maxLine + 1;
    mProjectDatabase->setGeneralSettingsValue(
        QStringLiteral("line%1type").arg(newLine),
        mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(maxLine)));
    if (mProjectDatabase->existNode(newLine))
        return;
    mProjectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T());
    mProjectDatabase->copyLineFromDatabase(mProjectDatabase, maxLine, newLine, 0x1000, 0xFFFF);
    setLinePageTitles(newLine);
    mCurrentLine = newLine;
    updateLineForms(newLine, false);
    emit lineChanged(newLine);
    lineOperationCompleted();
}

void QvxMainWindow::deleteLastLine(quint8 maxLine)
{
    if (maxLine == 0) {
        mLinesCombo->setCurrentIndex(0);
        return;
    }
    if (!confirmLineOperation(tr("Do you want to delete this line?")))
        return lineOperationCancelled();
    if (!mProjectDatabase->delNode(maxLine))
        return lineOperationCancelled();
    const quint8 shown = maxLine - 1;
    setLinePageTitles(shown);
    mCurrentLine = shown;
    updateLineForms(shown, false);
    emit lineChanged(shown);
    lineOperationCompleted();
}

void QvxMainWindow::changeLineType()
{
    if (!confirmLineOperation(tr("Do you want to add change the type of line %1?").arg(mCurrentLine)))
        return lineOperationCancelled();
    SelectProtocolDialog dialog;
    dialog.setTopTitle(tr("Select CAN protocol for line %1:").arg(mCurrentLine));
    Prompt::current().exec(&dialog);
    const quint8 protocol = dialog.getSelectedProtocol();
    if (protocol == 0)
        return lineOperationCancelled();
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line%1type").arg(mCurrentLine),
                                              QString::number(protocol));
    updateLineForms(mCurrentLine, false);
    emit lineChanged(mCurrentLine);
    lineOperationCompleted();
}

void QvxMainWindow::on_actionEnable_Expert_Mode_toggled(bool arg1)
{
    emit expertModeChanged(arg1);
}

void QvxMainWindow::wrongTool() {}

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
    return mStatusLabel->font().italic();
}

void QvxMainWindow::projectModified(ObjectDataBase::ChangeSet modification)
{
    // Settings of the whole project carry no line: they are a change of the
    // project whichever line is shown. Every other change counts for the
    // line it names.
    switch (modification.kind) {
    case ObjectDataBase::ChangeSet::GeneralSettingsChanged:
    case ObjectDataBase::ChangeSet::EnergyBusSettingsChanged:
    case ObjectDataBase::ChangeSet::J1939SettingsChanged:
        setModifiedMarker(true);
        return;
    default:
        break;
    }
    if (modification.line == mCurrentLine)
        setModifiedMarker(true);
}

void QvxMainWindow::finishOpenProcedure()
{
    setModifiedMarker(false);
}

void QvxMainWindow::flushCurrentPage()
{
    newCurrentTabActivated(ui->tbMain->currentIndex());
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
    if (!isModified() || !mProjectDatabase)
        return 2;
    // The number of differences to the saved file: until the comparison
    // dialog is available, one when the project differs at all. A project
    // that has no file of its own (never saved, or made by New) has nothing
    // to compare with: once edited it counts as changed.
    const int differences =
        mProjectFolder.isEmpty() ? 1 : (mProjectDatabase->isDifferent() ? 1 : 0);
    if (differences == 0)
        return 2;
    const int answer =
        ask(tr("The current project contains %1 unsaved modifications.").arg(differences),
            QMessageBox::Question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
            QMessageBox::Save, tr("Do you want to save your changes?"));
    if (answer == QMessageBox::Save)
        return 1;
    if (answer == QMessageBox::Discard)
        return 2;
    return 3;
}

void QvxMainWindow::on_actionNew_Project_triggered()
{
    if (!mProjectFolder.isEmpty())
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
    unsetCursor();
    // The notifications of the template load and of the settings above
    // arrive after this; the new project is unmodified once they are in.
    setModifiedMarker(false);
    QTimer::singleShot(MarkerClearDelayMs, this, &QvxMainWindow::finishOpenProcedure);
}

void QvxMainWindow::on_actionClose_Project_triggered()
{
    on_actionNew_Project_triggered();
}

void QvxMainWindow::on_actionOpen_Project_triggered()
{
    if (!mProjectFolder.isEmpty())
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
    mLinesCombo->setCurrentIndex(0);
    path = QFileInfo(path).absoluteFilePath();

    bool ok = false;
    if (isTextProjectName(path)) {
        ok = openTextBasedProject(path);
    } else if (isSqlProjectName(path)) {
        ok = openSqlBasedProject(path);
    }
    if (!ok) {
        ask(tr("Cannot open project file %1.").arg(path), QMessageBox::Critical, QMessageBox::Ok,
            QMessageBox::Ok, mProjectDatabase->getLastErrorString());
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
    setModifiedMarker(false);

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
    QTimer::singleShot(MarkerClearDelayMs, this, &QvxMainWindow::finishOpenProcedure);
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
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Information;
    box.title = Prompt::applicationTitle();
    box.text = tr("This project has been created by an older version of the EnergyBus Brelvant. "
                  "It is <strong>required to re-apply EnergyBus settings</strong> to update the "
                  "project.");
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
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
    if (mProjectFolder.isEmpty())
        return saveProjectAs();
    flushCurrentPage();
    warnUnappliedEnergyBusChanges();
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mProjectDatabase && mProjectDatabase->saveDataBase(QString());
    unsetCursor();
    if (!ok) {
        reportFailedSave();
        return false;
    }
    // The save stamps the saving program into the project; those
    // notifications are no change of the user's.
    setModifiedMarker(false);
    QTimer::singleShot(MarkerClearDelayMs, this, &QvxMainWindow::finishOpenProcedure);
    return true;
}

bool QvxMainWindow::saveProjectAs()
{
    flushCurrentPage();
    const QString folder =
        userSettings().value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    warnUnappliedEnergyBusChanges();
    QString filter = QStringLiteral("Qvx Projects (*.qvxp)");
    if (edition() == CANopenEdition)
        filter += QStringLiteral(";;QvxT Projects (*.qvxt)");
    const QString path = Prompt::current().saveFileName(
        this, tr("Save Project"), folder + QStringLiteral("/") + mProjectName, filter);
    if (path.isEmpty())
        return false;
    warnUnappliedEnergyBusChanges();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mProjectDatabase && mProjectDatabase->saveDataBase(path);
    unsetCursor();
    if (!ok) {
        reportFailedSave();
        return false;
    }
    takeProjectFile(path);
    setModifiedMarker(false);
    QTimer::singleShot(MarkerClearDelayMs, this, &QvxMainWindow::finishOpenProcedure);
    appendToRecent(path);
    return true;
}

void QvxMainWindow::reportFailedSave()
{
    const bool changedByOther = mProjectDatabase && mProjectDatabase->projectFileChangedByOther();
    ask(tr("Cannot save project file."), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
        changedByOther ? mProjectDatabase->getLastErrorString() : QString());
    // The file holds another program's changes, not this project.
    if (changedByOther)
        setModifiedMarker(true);
}

void QvxMainWindow::on_actionSave_Project_triggered()
{
    saveProject();
}

void QvxMainWindow::on_actionSave_Project_as_triggered()
{
    saveProjectAs();
}

void QvxMainWindow::on_actionQuit_triggered()
{
    if (isModified()) {
        const int answer = ask(tr("The project contains unsaved modifications."),
                               QMessageBox::Question,
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                               QMessageBox::Save, tr("Do you want to save your changes?"));
        if (answer == QMessageBox::Save) {
            if (!saveProject())
                return;
        } else if (answer != QMessageBox::Discard) {
            return;
        }
    }
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("Geometry/size"), size());
        settings.setValue(QStringLiteral("Geometry/pos"), pos());
        settings.setValue(QStringLiteral("Geometry/maximized"), isMaximized());
    }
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
    if (!goOnAfterQuestion(checkForModification()))
        return;
    openProject(path);
}

void QvxMainWindow::doThingsAfterStartup()
{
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
    if (!goOnAfterQuestion(checkForModification()))
        return;
    openProject(action->data().toString());
}
