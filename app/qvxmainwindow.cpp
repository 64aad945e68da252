// The main window's construction and its pages: the tool box, which pages
// a line's protocol shows, and the page flush.

#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "canopenstacksettingsform.h"
#include "debugconsoledialog.h"
#include "devicedescriptionform.h"
#include "generalsettingsform3.h"
#include "j1939settingsform.h"
#include "generatoroutputform.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"
#include "helpviewerdialog.h"
#include "newupdatechecker.h"
#include "cansignalform.h"
#include "j1939signalform.h"
#include "objectdictionaryform.h"
#include "pavrost.h"
#include "qvxmainwindow_shared.h"
#include "searchsettingdialog.h"
#include "storededits.h"
#include "tavrinappstyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSettings>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

using namespace MainWindowShared;

namespace {

// The tool box's item buttons, the list of the pages, take the focus from
// the keyboard (Space opens the page), as the rest of the window does;
// the tool box makes them without focus.
// The tool box paints its item buttons without a focus mark: the entry that
// holds the focus gets a focus frame drawn over what it painted.
class FocusMark : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || event->type() != QEvent::Paint || mPainting)
            return false;
        mPainting = true;
        QCoreApplication::sendEvent(button, event);
        mPainting = false;
        if (button->hasFocus()) {
            QPainter painter(button);
            QStyleOptionFocusRect frame;
            frame.initFrom(button);
            // The entries take the focus from the keyboard only.
            frame.state |= QStyle::State_KeyboardFocusChange;
            frame.rect = button->rect().adjusted(2, 2, -2, -2);
            frame.backgroundColor = button->palette().color(QPalette::Button);
            button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, button);
        }
        return true;
    }

private:
    bool mPainting = false;
};

void offerPageListToKeyboard(QToolBox *box)
{
    const QString name = QStringLiteral("pageListFocusMark");
    QObject *mark = box->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    if (!mark) {
        mark = new FocusMark(box);
        mark->setObjectName(name);
    }
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        button->setFocusPolicy(Qt::TabFocus);
        // Installed again, the filter is moved to the front: it is there once.
        button->installEventFilter(mark);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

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
    // An editor whose item was removed elsewhere says so on the output page.
    StoredEdits::setMessageSink([handler = QPointer<GUIOutputHandler>(mOutputHandler)](const QString &text) {
        if (handler)
            handler->printLine(text);
    });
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
    // The marker follows the project database's write count, whichever part
    // of the program wrote and whether or not it sent a notice.
    auto *markerTimer = new QTimer(this);
    markerTimer->setInterval(MarkerRefreshMs);
    connect(markerTimer, &QTimer::timeout, this, &QvxMainWindow::refreshModifiedMarker);
    markerTimer->start();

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

    // The checker and its request thread end with the window.
    auto *updateChecker = new newUpdateChecker(this);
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
    StoredEdits::setMessageSink(nullptr);
    delete mSearchSettingDialog;
    // The help viewer is a window of its own (no parent), owned by this one.
    delete mHelpViewer;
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
// Pages
// ---------------------------------------------------------------------------

void QvxMainWindow::addFormsToToolbox()
{
    mCommonSettingsForm = new GeneralSettingsForm3(false, this);
    mCommonSettingsForm->setObjectName(QStringLiteral("Common Settings"));
    mCommonSettingsForm->hide();
    mCANopenStackSettingsForm = new CANopenStackSettingsForm(false, this);
    mCANopenStackSettingsForm->setObjectName(QStringLiteral("CANopen Stack Settings"));
    mCANopenStackSettingsForm->hide();
    mJ1939SettingsForm = new J1939SettingsForm(this);
    mJ1939SettingsForm->setObjectName(QStringLiteral("J1939 Configuration"));
    mJ1939SettingsForm->hide();
    mJ1939SignalForm = new J1939SignalForm(this);
    mJ1939SignalForm->setObjectName(QStringLiteral("J1939 Signal Definition"));
    mJ1939SignalForm->hide();
    mObjectDictionaryForm = new ObjectDictionaryForm(this);
    mObjectDictionaryForm->setObjectName(QStringLiteral("CANopen Object Dictionary"));
    mObjectDictionaryForm->hide();
    mDeviceDescriptionForm = new DeviceDescriptionForm(this);
    mDeviceDescriptionForm->setObjectName(QStringLiteral("CANopen Device Description"));
    mDeviceDescriptionForm->hide();
    mCANSignalForm = new CANSignalForm(this);
    mCANSignalForm->setObjectName(QStringLiteral("CAN ID Database"));
    mCANSignalForm->hide();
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
        mEnergyBusWizard = new Pavrost(this);
        mEnergyBusWizard->hide();
        ui->tbMain->addItem(mEnergyBusWizard, QIcon(), tr("EnergyBus Device Settings"));
        ui->tbMain->setCurrentWidget(mEnergyBusWizard);
    }
    ui->tbMain->addItem(mCommonSettingsForm, QIcon(), tr("Common Settings"));
    offerPageListToKeyboard(ui->tbMain);
    connect(ui->tbMain, &QToolBox::currentChanged, this, &QvxMainWindow::newCurrentTabActivated);

    for (BaseMainForm *form : {mDeviceDescriptionForm.data(), mObjectDictionaryForm.data(),
                               mCommonSettingsForm.data(), mCANopenStackSettingsForm.data()})
        connect(this, &QvxMainWindow::expertModeChanged, form, &BaseMainForm::handleExpertMode);
}

void QvxMainWindow::setProjectDatabase(ObjectDataBase *database)
{
    mProjectDatabase = database;
    // Every edition can show every line type (a project of another edition
    // opens in any of them), and a page shown without the database would
    // keep its edits on screen only; so each page receives it.
    QList<BaseMainForm *> pages = {mJ1939SignalForm, mJ1939SettingsForm, mObjectDictionaryForm,
                                   mDeviceDescriptionForm, mCANopenStackSettingsForm,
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
        // The pages' first stores into the database are the program's own.
        database->takeCleanState();
    }
}

void QvxMainWindow::setAdditionalDatabase(ObjectDataBase *database)
{
    mAdditionalDatabase = database;
    if (auto *objects = qobject_cast<ObjectDictionaryForm *>(mObjectDictionaryForm.data()))
        objects->setAdditionalDataBase(database);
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
        offerPageListToKeyboard(ui->tbMain);
    }

    mCurrentPageIndex = index;
    if (index < ui->tbMain->count())
        ui->tbMain->setCurrentIndex(index);
    ui->tbMain->blockSignals(false);
}

void QvxMainWindow::runLater(int milliseconds, std::function<void()> call)
{
    ++mLaterCalls;
    QTimer::singleShot(milliseconds, this, [this, call] {
        --mLaterCalls;
        call();
    });
}

QList<BaseMainForm *> QvxMainWindow::allPages() const
{
    QList<BaseMainForm *> pages = findChildren<BaseMainForm *>();
    for (BaseMainForm *page : {mCommonSettingsForm.data(), mCANopenStackSettingsForm.data(),
                               mObjectDictionaryForm.data(), mJ1939SignalForm.data(),
                               mJ1939SettingsForm.data(), mDeviceDescriptionForm.data(),
                               mCANSignalForm.data(), mEnergyBusWizard.data()}) {
        if (page && !pages.contains(page))
            pages.append(page);
    }
    return pages;
}

int QvxMainWindow::pendingWork() const
{
    int work = mLaterCalls;
    for (BaseMainForm *page : allPages()) {
        if (page->hasPendingWork())
            ++work;
    }
    if (mOutputHandler && mOutputHandler->hasPendingLines())
        ++work;
    // The marker follows the project on its timer.
    if (mStatusLabel && mStatusLabel->font().italic() != isModified())
        ++work;
    return work;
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
        if (item >= 0) {
            // The tool box deletes the item's scroll area only later; until
            // then it would go on sizing the page to its own viewport,
            // against the scroll area of the page's next item.
            QWidget *viewport = page->parentWidget();
            if (auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr))
                area->takeWidget();
            ui->tbMain->removeItem(item);
        }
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

void QvxMainWindow::setPageTitle(QWidget *page, const QString &title)
{
    const int item = page ? ui->tbMain->indexOf(page) : -1;
    if (item >= 0)
        ui->tbMain->setItemText(item, title);
}

void QvxMainWindow::on_actionEnable_Expert_Mode_toggled(bool arg1)
{
    emit expertModeChanged(arg1);
}

void QvxMainWindow::wrongTool() {}
