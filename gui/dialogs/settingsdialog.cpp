/*
 * Edits two kinds of settings in one tabbed dialog. The user's settings are read from QSettings in
 * the constructor and written back when OK is pressed; the project's settings are passed in with
 * setValue() and fetched with getValue(), and the caller has to store them. The form class builds
 * the tabs and names the widgets, and the dialog's slots are connected through those names. The
 * global and the project group for post-generation commands depend on each other: a checked
 * project group disables the global one. Nothing is written to QSettings on cancel.
 */
#include "settingsdialog.h"

#include "prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that it can be created, named and assigned to a field
// in one expression. The name matters beyond debugging: connectSlotsByName() finds the signal's
// sender by it.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The box has no text yet; retranslateUi() sets it.
QCheckBox *check(QWidget *parent, const char *name)
{
    return named(new QCheckBox(parent), name);
}

} // namespace

// The dialog's widgets, built in code, one tab after the other.
class Ui_SettingsDialog
{
public:
    QVBoxLayout *verticalLayout;
    QTabWidget *tabWidget;
    // The numbers in the page names do not follow the order on screen: tab_2 is General, tab is
    // Post Generation, tab_3 is EDS Checker and tab_4 is Advanced.
    QWidget *tab_2;
    QCheckBox *chLastProject;
    QCheckBox *chImplInfo;
    QCheckBox *chFocusMask;
    QCheckBox *chClear;
    QCheckBox *chWarn;
    QCheckBox *chShowMetaData;
    QCheckBox *chShowRarelyUsed;
    QFrame *line_2;
    QLabel *label_5;
    QComboBox *cbLineEnding;
    QLabel *label_2;
    QLineEdit *edtCoPath;
    QPushButton *btnPathSelect;
    QWidget *tab;
    // The global group is loaded from and saved to QSettings. The project group below has the same
    // fields but is reached through getValue() and setValue() only.
    QGroupBox *gbGlobalPostGen;
    QLabel *label_3;
    QLineEdit *edtPostCommandGlobal;
    QLabel *label_4;
    QLineEdit *edtPGCArgsGlobal;
    QCheckBox *cbWaitPostGenGlobal;
    QGroupBox *gbProjectPostGen;
    QLabel *label_7;
    QLineEdit *edtPostCommandProject;
    QLabel *label_6;
    QLineEdit *edtPGCArgsProject;
    QCheckBox *cbWaitPostGenProject;
    QWidget *tab_3;
    QLabel *label;
    QLineEdit *edtPath;
    QPushButton *btnFileSelect;
    QCheckBox *chCheckEDS;
    QWidget *tab_4;
    QCheckBox *chDisableCheck;
    QCheckBox *cbIgnoreQzt;
    QCheckBox *cbDisableAutoCorrection;
    QCheckBox *cbAlwaysML;
    QCheckBox *cbEnableKeyboardNavigation;
    // Not kept in QSettings: its state comes in and goes out through the DisableDocu value.
    QCheckBox *cbDisableDocu;
    QCheckBox *cbInternal;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *);

private:
    void setupGeneralTab();
    void setupPostGenerationTab();
    // One group box of post-generation settings (the user's or the project's).
    QGroupBox *postGenerationGroup(QWidget *tab, const char *name, QLabel *&commandLabel,
                                   const char *commandLabelName, QLineEdit *&command, const char *commandName,
                                   QLabel *&argumentsLabel, const char *argumentsLabelName,
                                   QLineEdit *&arguments, const char *argumentsName, QCheckBox *&wait,
                                   const char *waitName);
    void setupCheckerTab();
    void setupAdvancedTab();
};

// Builds the whole form in an order that matters. The tab widget must exist before the tab methods
// add pages to it, the pages and widgets before retranslateUi() writes their texts, and the object
// names before connectSlotsByName() looks for them.
void Ui_SettingsDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("SettingsDialog"));
    dialog->resize(616, 399);
    dialog->setModal(true);
    dialog->setSizeGripEnabled(true);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // The order of these calls is the order of the tabs, and the constructor opens the dialog at
    // index 0, the General page.
    setupGeneralTab();
    setupPostGenerationTab();
    setupCheckerTab();
    setupAdvancedTab();

    verticalLayout->addWidget(tabWidget);
    buttonBox = named(new QDialogButtonBox(dialog), "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    // From here on the slots react to changes made by code as well, so loading a stored setting in
    // the constructor can already run the toggled() slots.
    QMetaObject::connectSlotsByName(dialog);
}

// Lays the page out in three columns. Labels and check boxes start in column 0, the input fields
// in column 1, and column 2 holds the button that opens the folder prompt.
void Ui_SettingsDialog::setupGeneralTab()
{
    tab_2 = named(new QWidget, "tab_2");
    auto *general = new QGridLayout(tab_2);
    general->setColumnStretch(0, 1);
    chLastProject = check(tab_2, "chLastProject");
    chImplInfo = check(tab_2, "chImplInfo");
    chFocusMask = check(tab_2, "chFocusMask");
    chClear = check(tab_2, "chClear");
    chWarn = check(tab_2, "chWarn");
    chShowMetaData = check(tab_2, "chShowMetaData");
    chShowRarelyUsed = check(tab_2, "chShowRarelyUsed");
    // With this policy the boxes leave a context menu request to their parent widget.
    for (QCheckBox *box : {chLastProject, chImplInfo, chFocusMask, chClear})
        box->setContextMenuPolicy(Qt::NoContextMenu);
    general->addWidget(chLastProject, 0, 0);
    general->addWidget(chImplInfo, 1, 0, 1, 3);
    general->addWidget(chFocusMask, 2, 0);
    general->addWidget(chClear, 3, 0);
    general->addWidget(chWarn, 4, 0);
    general->addWidget(chShowMetaData, 5, 0);
    general->addWidget(chShowRarelyUsed, 6, 0);
    line_2 = named(new QFrame(tab_2), "line_2");
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    general->addWidget(line_2, 7, 0, 1, 3);
    label_5 = named(new QLabel(tab_2), "label_5");
    cbLineEnding = named(new QComboBox(tab_2), "cbLineEnding");
    general->addWidget(label_5, 8, 0);
    general->addWidget(cbLineEnding, 8, 1, 1, 2);
    label_2 = named(new QLabel(tab_2), "label_2");
    edtCoPath = named(new QLineEdit(tab_2), "edtCoPath");
    btnPathSelect = named(new QPushButton(tab_2), "btnPathSelect");
    btnPathSelect->setMaximumWidth(40);
    general->addWidget(label_2, 9, 0);
    general->addWidget(edtCoPath, 9, 1);
    general->addWidget(btnPathSelect, 9, 2);
    // The empty row 10 takes the spare height and keeps rows 0 to 9 together at the top.
    general->setRowStretch(10, 1);
    // The page was created without a parent; addTab() hands it to the tab widget, which then owns
    // it. The title stays empty until retranslateUi() finds the page again by its pointer.
    tabWidget->addTab(tab_2, QString());
}

void Ui_SettingsDialog::setupPostGenerationTab()
{
    tab = named(new QWidget, "tab");
    auto *post = new QVBoxLayout(tab);
    gbGlobalPostGen = postGenerationGroup(tab, "gbGlobalPostGen", label_3, "label_3", edtPostCommandGlobal,
                                          "edtPostCommandGlobal", label_4, "label_4", edtPGCArgsGlobal,
                                          "edtPGCArgsGlobal", cbWaitPostGenGlobal, "cbWaitPostGenGlobal");
    post->addWidget(gbGlobalPostGen);
    gbProjectPostGen = postGenerationGroup(tab, "gbProjectPostGen", label_7, "label_7", edtPostCommandProject,
                                           "edtPostCommandProject", label_6, "label_6", edtPGCArgsProject,
                                           "edtPGCArgsProject", cbWaitPostGenProject, "cbWaitPostGenProject");
    post->addWidget(gbProjectPostGen);
    post->addStretch(1);
    tabWidget->addTab(tab, QString());
}

// The widget parameters are references to pointers, because the method creates the widgets and
// stores them in the caller's fields. One method thus builds both groups with the same layout,
// while the names passed in keep their widgets apart.
QGroupBox *Ui_SettingsDialog::postGenerationGroup(QWidget *tab, const char *name, QLabel *&commandLabel,
                                                  const char *commandLabelName, QLineEdit *&command,
                                                  const char *commandName, QLabel *&argumentsLabel,
                                                  const char *argumentsLabelName, QLineEdit *&arguments,
                                                  const char *argumentsName, QCheckBox *&wait,
                                                  const char *waitName)
{
    auto *box = named(new QGroupBox(tab), name);
    // A group box that is made checkable starts out checked, so the next line is needed to start
    // with it off. While it is off, Qt disables the widgets inside it.
    box->setCheckable(true);
    box->setChecked(false);
    auto *grid = new QGridLayout(box);
    commandLabel = named(new QLabel(box), commandLabelName);
    command = named(new QLineEdit(box), commandName);
    argumentsLabel = named(new QLabel(box), argumentsLabelName);
    arguments = named(new QLineEdit(box), argumentsName);
    wait = check(box, waitName);
    grid->addWidget(commandLabel, 0, 0);
    grid->addWidget(command, 0, 1);
    grid->addWidget(argumentsLabel, 1, 0);
    grid->addWidget(arguments, 1, 1);
    grid->addWidget(wait, 2, 0, 1, 2);
    return box;
}

void Ui_SettingsDialog::setupCheckerTab()
{
    // The same pattern as on the General page: path label, field and a narrow button in one row,
    // with the check box below spanning the three columns.
    tab_3 = named(new QWidget, "tab_3");
    auto *checker = new QGridLayout(tab_3);
    label = named(new QLabel(tab_3), "label");
    edtPath = named(new QLineEdit(tab_3), "edtPath");
    btnFileSelect = named(new QPushButton(tab_3), "btnFileSelect");
    btnFileSelect->setMaximumWidth(40);
    chCheckEDS = check(tab_3, "chCheckEDS");
    checker->addWidget(label, 0, 0);
    checker->addWidget(edtPath, 0, 1);
    checker->addWidget(btnFileSelect, 0, 2);
    checker->addWidget(chCheckEDS, 1, 0, 1, 3);
    checker->setRowStretch(2, 1);
    tabWidget->addTab(tab_3, QString());
}

void Ui_SettingsDialog::setupAdvancedTab()
{
    tab_4 = named(new QWidget, "tab_4");
    auto *advanced = new QVBoxLayout(tab_4);
    chDisableCheck = check(tab_4, "chDisableCheck");
    cbIgnoreQzt = check(tab_4, "cbIgnoreQzt");
    cbDisableAutoCorrection = check(tab_4, "cbDisableAutoCorrection");
    cbAlwaysML = check(tab_4, "cbAlwaysML");
    cbEnableKeyboardNavigation = check(tab_4, "cbEnableKeyboardNavigation");
    cbDisableDocu = check(tab_4, "cbDisableDocu");
    cbInternal = check(tab_4, "cbInternal");
    // The list gives the order from top to bottom; a new check box has to be added here too, or it
    // gets no place in the layout.
    for (QCheckBox *box : {chDisableCheck, cbIgnoreQzt, cbDisableAutoCorrection, cbAlwaysML,
                           cbEnableKeyboardNavigation, cbDisableDocu, cbInternal})
        advanced->addWidget(box);
    advanced->addStretch(1);
    tabWidget->addTab(tab_4, QString());
}

// Sets the visible texts and fills the line ending list. It needs the finished pages and widgets,
// so setupUi() calls it near its end.
void Ui_SettingsDialog::retranslateUi(QDialog *)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("SettingsDialog", text); };
    // Pages are looked up by pointer, so the titles stay right when the tabs are put in another
    // order.
    tabWidget->setTabText(tabWidget->indexOf(tab_2), tr("General"));
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("Post Generation"));
    tabWidget->setTabText(tabWidget->indexOf(tab_3), tr("EDS Checker"));
    tabWidget->setTabText(tabWidget->indexOf(tab_4), tr("Advanced"));
    chLastProject->setText(tr("Open last project at start"));
    chImplInfo->setText(tr(" Include implementation information in  documentation"));
    chFocusMask->setText(tr("Focus index mask if available"));
    chClear->setText(tr("Clear generator output window automatically"));
    chWarn->setText(tr("Warn before deleting multiple objects"));
    chShowMetaData->setText(tr("Show meta data"));
    chShowRarelyUsed->setText(tr("Show rarely used attributes"));
    chShowRarelyUsed->setToolTip(tr("This enables rarely used attributes. (Currently only for CANopen sub indices)"));
    label_5->setText(tr("Line endings in generate files:"));
    // Refilling the list makes its first entry current again. This is harmless during setup,
    // because the constructor selects the stored entry later; a further call would lose the user's
    // choice.
    cbLineEnding->clear();
    // The position in this list is what is saved as line_ending_index: 0 native, 1 Windows, 2
    // Linux, 3 other. Reordering the entries would change the meaning of settings already stored.
    cbLineEnding->addItems({tr("native (current OS)"), tr("Windows (CR LF)"), tr("Linux (LF)"), tr("other (CR)")});
    label_2->setText(tr("Path to tavrin protocol stack:"));
    edtCoPath->setToolTip(tr("Path to CANopen Stack. Folder where the file CHANGELOG is located."));
    btnPathSelect->setText(tr(".."));
    btnPathSelect->setToolTip(tr("Specify path to CANopen Stack"));
    gbGlobalPostGen->setTitle(tr("Global"));
    gbProjectPostGen->setTitle(tr("Project"));
    // The global and the project group share these two tooltips, so their texts are translated
    // once and set on both.
    const QString commandTip = tr("<html><head/><body><p>Command, batch- or script file to be started after a successfull generation.</p></body></html>");
    const QString argumentsTip = tr("<html><head/><body><p>Arguments to be passed to post generation command:</p><p><br/></p><p>%P will be replaced by complete project file path</p><p>%D will be replaced by path to project file folder</p><p>%N will be replaced by project file name</p></body></html>");
    for (QLabel *l : {label_3, label_7})
        l->setText(tr("Command"));
    for (QLabel *l : {label_4, label_6})
        l->setText(tr("Arguments"));
    for (QLineEdit *e : {edtPostCommandGlobal, edtPostCommandProject})
        e->setToolTip(commandTip);
    for (QLineEdit *e : {edtPGCArgsGlobal, edtPGCArgsProject})
        e->setToolTip(argumentsTip);
    for (QCheckBox *b : {cbWaitPostGenGlobal, cbWaitPostGenProject})
        b->setText(tr("Wait for process finished"));
    label->setText(tr("Path to EDS Checker:"));
    btnFileSelect->setText(tr(".."));
    chCheckEDS->setText(tr("Check EDS after generation (Syntax, CiA-301)"));
    chDisableCheck->setText(tr("Disable pre-generation check"));
    cbIgnoreQzt->setText(tr("Ignore Qzt limitations"));
    cbIgnoreQzt->setToolTip(tr("<html><head/><body><p>Allow modification of settings that are under control by the CANopen Velmora.  </p><p><br/></p></body></html>"));
    cbDisableAutoCorrection->setText(tr("Disable auto-correction"));
    cbAlwaysML->setText(tr("Generate ML API calls even with single line projects"));
    cbEnableKeyboardNavigation->setText(tr("Enable keyboard navigation in CANopen object browser"));
    cbDisableDocu->setText(tr("Disable documentation in .icsv file"));
    cbInternal->setText(tr("Enable internal settings (use by tavrin only)"));
}

namespace {

// Opens the store named after the organization and the application. Loading and saving both come
// through here, so they use the same place as long as those names do not change in between.
// QSettings cannot be copied; returning it by value relies on the guaranteed elision of C++17.
QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Integer keys show as checked only for the integer 1.
bool integerFlag(const QSettings &settings, const QString &key)
{
    // A missing key counts as 0. The number 1 and the text "1" give true; 2 gives false, and so
    // does the text "true", which is not a number.
    bool ok = false;
    return settings.value(key, 0).toInt(&ok) == 1 && ok;
}

} // namespace

// Builds the form and loads the user's settings into it. The project's values are not known here;
// the caller sets them afterwards with setValue(), which also replaces the loaded state of
// cbAlwaysML.
SettingsDialog::SettingsDialog(QWidget *parent, bool j1939Edition)
    : QDialog(parent)
    , ui(new Ui_SettingsDialog)
    , mJ1939Edition(j1939Edition)
{
    ui->setupUi(this);
    // The box is hidden, yet it is still loaded below and saved on OK, so a stored value survives
    // a visit to this dialog.
    ui->cbEnableKeyboardNavigation->hide();

    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("General"));
    // These five keys are stored as the integers 0 and 1 and the remaining flags as booleans.
    // on_buttonBox_accepted() has to write the same forms.
    ui->chLastProject->setChecked(integerFlag(settings, QStringLiteral("loadlastproject")));
    ui->chImplInfo->setChecked(integerFlag(settings, QStringLiteral("implinfo")));
    ui->chFocusMask->setChecked(integerFlag(settings, QStringLiteral("focusmask")));
    ui->chClear->setChecked(integerFlag(settings, QStringLiteral("clearlogging")));
    ui->chWarn->setChecked(integerFlag(settings, QStringLiteral("warnbeforedeleting")));
    ui->cbEnableKeyboardNavigation->setChecked(settings.value(QStringLiteral("keyboardnavigation"), false).toBool());
    ui->chShowMetaData->setChecked(settings.value(QStringLiteral("metadata"), false).toBool());
    ui->chShowRarelyUsed->setChecked(settings.value(QStringLiteral("rarelyused"), false).toBool());
    ui->cbInternal->setChecked(settings.value(QStringLiteral("enableinternalsettings"), false).toBool());
    ui->chDisableCheck->setChecked(settings.value(QStringLiteral("disablecheck"), false).toBool());
    ui->edtCoPath->setText(settings.value(QStringLiteral("costackpath")).toString());
    ui->edtPostCommandGlobal->setText(settings.value(QStringLiteral("postgenerationcommand")).toString());
    ui->edtPGCArgsGlobal->setText(settings.value(QStringLiteral("postgenerationcommandarguments")).toString());
    // A stored true runs on_gbGlobalPostGen_toggled(), which finds the project group still
    // unchecked and changes nothing.
    ui->gbGlobalPostGen->setChecked(settings.value(QStringLiteral("postGenEnabled"), false).toBool());
    ui->cbIgnoreQzt->setChecked(settings.value(QStringLiteral("ignoreqzt"), false).toBool());
    ui->cbDisableAutoCorrection->setChecked(settings.value(QStringLiteral("disableautocorrection"), false).toBool());
    ui->cbAlwaysML->setChecked(settings.value(QStringLiteral("alwaysml"), false).toBool());
    // Without a stored value, index 2 selects Linux (LF).
    ui->cbLineEnding->setCurrentIndex(settings.value(QStringLiteral("line_ending_index"), 2).toInt());
    ui->cbWaitPostGenGlobal->setChecked(settings.value(QStringLiteral("waitPostGen"), false).toBool());
    // The group must be closed first, since beginGroup() nests: the next keys would otherwise be
    // looked up under General/EDSChecker.
    settings.endGroup();
    settings.beginGroup(QStringLiteral("EDSChecker"));
    ui->edtPath->setText(settings.value(QStringLiteral("EDSCheckerPath")).toString());
    ui->chCheckEDS->setChecked(settings.value(QStringLiteral("checkeds"), false).toBool());
    settings.endGroup();

    setWindowTitle(tr("Settings - %1").arg(QCoreApplication::applicationName()));
    // The J1939 edition greys out the contents of two pages and hides two boxes. Their values are
    // loaded all the same, so OK writes them back unchanged.
    if (mJ1939Edition) {
        ui->tab_3->setEnabled(false);
        ui->tab_4->setEnabled(false);
        ui->chFocusMask->hide();
        ui->chWarn->hide();
    }
    ui->tabWidget->setCurrentIndex(0);
}

SettingsDialog::~SettingsDialog()
{
    delete ui;
}

// Reads the widgets as they are now, whether the dialog was accepted or cancelled. A caller must
// therefore check the dialog's result before storing what it gets.
QVariant SettingsDialog::getValue(SettingsValue value) const
{
    switch (value) {
    case PostGenEnabled: return ui->gbProjectPostGen->isChecked();
    case PostGenCommand: return ui->edtPostCommandProject->text();
    case PostGenArguments: return ui->edtPGCArgsProject->text();
    case PostGenWait: return ui->cbWaitPostGenProject->isChecked();
    // This box is shared: it is loaded from and saved to the user's alwaysml key, and it also
    // stands for the project's value. After a setValue(GenerateML, ...) followed by OK, the value
    // set there, or the user's change to it, goes into the user's settings as well.
    case GenerateML: return ui->cbAlwaysML->isChecked();
    case DisableDocu: return ui->cbDisableDocu->isChecked();
    }
    // Reached for a value without a case above; the result is an invalid QVariant.
    return QVariant();
}

// Call it after construction and before the dialog is shown, so that the user starts from the
// project's values. Content of another type is converted by QVariant, and a value without a case
// is ignored.
void SettingsDialog::setValue(SettingsValue value, QVariant content)
{
    switch (value) {
    // Switching the group on also runs on_gbProjectPostGen_toggled(), which disables the global
    // group.
    case PostGenEnabled: ui->gbProjectPostGen->setChecked(content.toBool()); break;
    case PostGenCommand: ui->edtPostCommandProject->setText(content.toString()); break;
    case PostGenArguments: ui->edtPGCArgsProject->setText(content.toString()); break;
    case PostGenWait: ui->cbWaitPostGenProject->setChecked(content.toBool()); break;
    case GenerateML: ui->cbAlwaysML->setChecked(content.toBool()); break;
    case DisableDocu: ui->cbDisableDocu->setChecked(content.toBool()); break;
    }
}

// Saves the user's settings and then closes the dialog. The project's post-generation fields and
// cbDisableDocu are left out, as the caller collects them with getValue().
void SettingsDialog::on_buttonBox_accepted()
{
    {
        // The inner block destroys the settings object, which writes out pending changes, before
        // accept() tells others that the dialog is done.
        QSettings settings = userSettings();
        settings.beginGroup(QStringLiteral("General"));
        // Written as 1 or 0 because integerFlag() reads it back. A boolean may be stored as the
        // text "true", which integerFlag() would take for unchecked.
        settings.setValue(QStringLiteral("loadlastproject"), ui->chLastProject->isChecked() ? 1 : 0);
        settings.setValue(QStringLiteral("implinfo"), ui->chImplInfo->isChecked() ? 1 : 0);
        settings.setValue(QStringLiteral("focusmask"), ui->chFocusMask->isChecked() ? 1 : 0);
        settings.setValue(QStringLiteral("clearlogging"), ui->chClear->isChecked() ? 1 : 0);
        settings.setValue(QStringLiteral("warnbeforedeleting"), ui->chWarn->isChecked() ? 1 : 0);
        settings.setValue(QStringLiteral("metadata"), ui->chShowMetaData->isChecked());
        settings.setValue(QStringLiteral("rarelyused"), ui->chShowRarelyUsed->isChecked());
        settings.setValue(QStringLiteral("enableinternalsettings"), ui->cbInternal->isChecked());
        settings.setValue(QStringLiteral("disablecheck"), ui->chDisableCheck->isChecked());
        settings.setValue(QStringLiteral("costackpath"), ui->edtCoPath->text());
        // Stored as text. QVariant::toBool() reads "false" as false, so the constructor gets the
        // right state back.
        settings.setValue(QStringLiteral("postGenEnabled"),
                          ui->gbGlobalPostGen->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
        settings.setValue(QStringLiteral("postgenerationcommand"), ui->edtPostCommandGlobal->text());
        settings.setValue(QStringLiteral("postgenerationcommandarguments"), ui->edtPGCArgsGlobal->text());
        settings.setValue(QStringLiteral("ignoreqzt"), ui->cbIgnoreQzt->isChecked());
        settings.setValue(QStringLiteral("disableautocorrection"), ui->cbDisableAutoCorrection->isChecked());
        settings.setValue(QStringLiteral("alwaysml"), ui->cbAlwaysML->isChecked());
        settings.setValue(QStringLiteral("waitPostGen"), ui->cbWaitPostGenGlobal->isChecked());
        settings.setValue(QStringLiteral("line_ending_index"), ui->cbLineEnding->currentIndex());
        settings.setValue(QStringLiteral("keyboardnavigation"), ui->cbEnableKeyboardNavigation->isChecked());
        settings.endGroup();
        // A group of its own, matching the one the constructor reads; the keys would not be found
        // again under General.
        settings.beginGroup(QStringLiteral("EDSChecker"));
        settings.setValue(QStringLiteral("EDSCheckerPath"), ui->edtPath->text());
        settings.setValue(QStringLiteral("checkeds"), ui->chCheckEDS->isChecked());
        settings.endGroup();
    }
    accept();
}

void SettingsDialog::on_buttonBox_rejected()
{
    reject();
}

void SettingsDialog::on_btnFileSelect_clicked()
{
    // An empty answer leaves the old path in place. A new path goes into the field alone and is
    // stored when OK is pressed.
    const QString path = Prompt::current().openFileName(this, tr("Find EDS Checker"), QStringLiteral("."),
                                                        tr("EDS Checker (*)"));
    if (!path.isEmpty())
        ui->edtPath->setText(path);
}

void SettingsDialog::on_btnDownload_clicked()
{
    // No download address is known for the outside EDS checker.
}

void SettingsDialog::on_btnPathSelect_clicked()
{
    // The prompt is given the current path as its folder; as with the checker path, an empty
    // answer changes nothing.
    const QString folder = Prompt::current().existingFolder(
        this, tr("Specify CANopen stack installation folder "), ui->edtCoPath->text());
    if (!folder.isEmpty())
        ui->edtCoPath->setText(folder);
}

// The global group is disabled but keeps its check mark, so on_buttonBox_accepted() still saves
// the user's own choice while the project's setting takes its place. Unchecking the project group
// makes the global one usable again and removes the tooltip.
void SettingsDialog::on_gbProjectPostGen_toggled(bool checked)
{
    ui->gbGlobalPostGen->setEnabled(!checked);
    ui->gbGlobalPostGen->setToolTip(checked ? tr("Disabled because project post generation is enabled.")
                                            : QString());
}

void SettingsDialog::on_gbGlobalPostGen_toggled(bool checked)
{
    // While the project group is checked the user cannot reach the global one, so this matters
    // when code checks it. Unchecking the project group then runs
    // on_gbProjectPostGen_toggled(false), which enables the global group. The two slots cannot
    // loop, because the other one changes no check mark.
    if (checked)
        ui->gbProjectPostGen->setChecked(false);
}
