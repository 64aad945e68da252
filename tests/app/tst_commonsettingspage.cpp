// The "Common Settings" page in the main window of the CAN edition: the
// first save of an opened project, edits through the real cells, boxes and
// groups reaching the shown line, the hardware target tabs through their
// menu and rename editor, the settings import, deleted lines and another
// project, the settings search over the page, and pictures of its tabs.

#include <algorithm>
#include "generalsettingsform3.h"
#include "settingsfixture.h"
#include "settingspagecycle.h"
#include "targetsettingsform.h"
#include "udsservicesform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

const QString PageTitle = QStringLiteral("Common Settings");
constexpr int DeleteLine = 254;

// The items that the page's save writes, in its order; the client count
// only while the client is on.
const QStringList SavedItems = {
    "receivebuffersize", "transmitbuffersize", "additional_cob_count", "user_tx_cob", "user_rx_cob",
    "canfd_supported", "init_static_variables", "init_default_value", "compact_array_description",
    "generate_generation_counter", "static_memory_specifier", "generate_string_defaults",
    "new_init_structure", "use_core_headers", "co_timer_interval", "endian", "drv_filter",
    "drv_group_filter", "target_id", "all_targets", "user_defines", "hw_defines",
    "targetsettings_cnt", "targetsettings_active", "isotp_supported", "isotp_client_con",
    "isotp_server_con", "isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
    "isotp_dyn_split_ind", "udsserver_supported", "uds_seedkey_length", "uds_session_timeout",
    "uds_physical_request_id", "uds_physical_response_id", "uds_functional_request_id",
    "uds_ext_addressing", "uds_server_active", "uds_physical_request_ext_addr",
    "uds_physical_response_ext_addr", "uds_functional_request_ext_addr",
    "uds_only_appl_session_check", "uds_only_appl_security_check", "udsserver_version",
    "udsclient_supported"};

template <class T> T *child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(name);
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QTableWidget *table(QWidget *page, const char *name)
{
    return child<QTableWidget>(page, name);
}

QString cell(QWidget *page, const char *name, int row, int column = 0)
{
    QTableWidgetItem *item = table(page, name)->item(row, column);
    return item ? item->text() : QString();
}

// Types a text into a cell as its editor does.
void setCell(QWidget *page, const char *name, int row, int column, const QString &text)
{
    QTableWidget *t = table(page, name);
    if (!t->item(row, column))
        t->setItem(row, column, new QTableWidgetItem);
    t->item(row, column)->setData(Qt::EditRole, text);
}

template <class T> T *cellWidget(QWidget *page, const char *name, int row, int column)
{
    auto *widget = qobject_cast<T *>(table(page, name)->cellWidget(row, column));
    if (!widget)
        qFatal("no editor in %s %d/%d", name, row, column);
    return widget;
}

QCheckBox *switchOf(QWidget *page, const char *name, int row, int column = 1)
{
    return cellWidget<QCheckBox>(page, name, row, column);
}

// Rows of tblUDSline whose value item is enabled.
QList<int> openRows(QWidget *page)
{
    QList<int> rows;
    for (int row : {1, 2, 3, 5, 6, 7}) {
        if (table(page, "tblUDSline")->item(row, 0)->flags().testFlag(Qt::ItemIsEnabled))
            rows << row;
    }
    return rows;
}

// The space key on a checkable group toggles it as a click on its title's
// check box does, clicked() included.
void toggleGroup(QGroupBox *group)
{
    QTest::keyClick(group, Qt::Key_Space);
}

QTabWidget *targets(QWidget *page)
{
    return child<QTabWidget>(page, "tabWidget_2");
}

QStringList captions(QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Right-clicks the current target tab and picks the entry of that text
// when it is enabled; the state of "Unset active target" goes to
// unsetEnabled.
void targetMenu(SettingsDesktop &d, GeneralSettingsForm3 *page, const QString &entry,
                bool *unsetEnabled = nullptr)
{
    d.prompt.menu([entry, unsetEnabled](QMenu *menu) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Unset active target") && unsetEnabled)
                *unsetEnabled = action->isEnabled();
            if (action->text() == entry)
                chosen = action;
        }
        // A menu offers no disabled entry to be chosen.
        if (!chosen || !chosen->isEnabled())
            return static_cast<QAction *>(nullptr);
        chosen->trigger();
        return chosen;
    });
    QTabWidget *tabs = targets(page);
    const QRect rect = tabs->tabBar()->tabRect(tabs->currentIndex());
    emit tabs->customContextMenuRequested(tabs->tabBar()->mapTo(tabs, rect.center()));
}

// Whether the services tab shows the service as active.
bool serviceShownActive(GeneralSettingsForm3 *page, const QString &name)
{
    auto *view = page->findChild<UDSServicesForm *>()->findChild<QTableView *>();
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 2).data().toString() == name)
            return model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    qFatal("no service %s", qPrintable(name));
    return false;
}

// The general settings items in the order in which they were written
// (inserted or changed), found by comparing the settings at each notice.
class WriteOrder
{
public:
    explicit WriteOrder(ObjectDataBase *database)
        : mDatabase(database)
        , mLast(snapshot())
    {
        mConnection = QObject::connect(database, &ObjectDataBase::updateNotify, database,
                                       [this](ObjectDataBase::ChangeSet) { take(); });
    }
    ~WriteOrder() { QObject::disconnect(mConnection); }
    QStringList keys;

private:
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> values;
        for (const QString &key : mDatabase->getGeneralSettingsKeys())
            values.insert(key, mDatabase->getGeneralSettingsValue(key));
        return values;
    }
    void take()
    {
        const QMap<QString, QString> now = snapshot();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!mLast.contains(it.key()) || mLast.value(it.key()) != it.value())
                keys << it.key();
        }
        mLast = now;
    }
    ObjectDataBase *mDatabase;
    QMap<QString, QString> mLast;
    QMetaObject::Connection mConnection;
};

QString setting(SettingsDesktop &d, const char *key)
{
    return d.db()->getGeneralSettingsValue(QLatin1String(key));
}

// A project of one CANopen line with no settings of its own, saved as a
// file.
void bareProject(const QString &path)
{
    ObjectDataBase bare;
    QVERIFY(bare.createNewDataBase());
    bare.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    QVERIFY(bare.saveDataBase(path));
}

} // namespace

class TestCommonSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void firstRefreshStoresNothing();
    void editsReachTheShownLine();
    void valueTypedBackOnLineOne();
    void isoTpAddressFormat();
    void udsServerAndClient();
    void serviceEditKeepsTypedCells();
    void targetTabs();
    void targetValues();
    void settingsImport();
    void deletedLines();
    void otherProject();
    void visitWritesNothing();
    void settingsSearch();
    void udsHeadersReadable();
    void screenshots();
};

void TestCommonSettingsPage::firstRefreshStoresNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bare.qvxp"));
    bareProject(path);
    // What the project holds once it is opened: every line has its per-line
    // items (the buffer depths among them) as empty elements, and none of
    // the page's other items.
    QMap<QString, QString> held;
    {
        ObjectDataBase reference;
        QVERIFY(reference.openDataBase(path, true));
        for (const QString &key : reference.getGeneralSettingsKeys())
            held.insert(key, reference.getGeneralSettingsValue(key));
    }
    QVERIFY(held.contains(QStringLiteral("receivebuffersize")));
    for (const QString &key : SavedItems)
        QVERIFY2(held.value(key).isEmpty(), qPrintable(key));

    useEdition(QStringLiteral("CAN Corvane"));
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<GeneralSettingsForm3 *>();
    QVERIFY(page);
    ObjectDataBase *db = desktop.db();

    // The buffer depths show the project's empty elements; a cell keeps its
    // "5" only for an item the project lacks.
    QCOMPARE(cell(page, "tblCommonLine", 0, 1), QString());
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QString());
    for (int row : {0, 1, 2})
        QCOMPARE(cell(page, "tblCommon", row, 1), QString());
    for (int row : {1, 4, 6})
        QCOMPARE(cell(page, "tblGeneration", row, 1), QString());
    QCOMPARE(cell(page, "tblHardware", 0, 1), QString());
    QCOMPARE(cell(page, "tblHardware", 4, 1), QString());
    for (int row : {0, 1})
        QCOMPARE(cell(page, "tblISOTPLine", row), QString());
    for (int row : {0, 1, 2, 3})
        QCOMPARE(cell(page, "tblISOTP", row), QString());
    for (int row : {1, 2, 3, 5, 6, 7})
        QCOMPARE(cell(page, "tblUDSline", row), QString());
    QCOMPARE(cell(page, "tblUDS", 0), QString());
    QCOMPARE(cell(page, "tblUDS", 1), QString());
    QCOMPARE(cell(page, "tblUDS", 4), QStringLiteral("4"));
    QCOMPARE(table(page, "tblUDS")->item(4, 0)->flags(), Qt::NoItemFlags);
    QVERIFY(child<QPlainTextEdit>(page, "plainTextEdit")->toPlainText().isEmpty());
    QVERIFY(child<QPlainTextEdit>(page, "textHDefines")->toPlainText().isEmpty());

    for (QCheckBox *box : {switchOf(page, "tblCommon", 3), switchOf(page, "tblGeneration", 0),
                           switchOf(page, "tblGeneration", 2), switchOf(page, "tblGeneration", 3),
                           switchOf(page, "tblGeneration", 5), switchOf(page, "tblHardware", 2),
                           switchOf(page, "tblHardware", 3), switchOf(page, "tblUDSline", 0, 0),
                           switchOf(page, "tblUDS", 2, 0), switchOf(page, "tblUDS", 3, 0),
                           child<QCheckBox>(page, "cbAllTargets")})
        QVERIFY(!box->isChecked());
    for (const char *group : {"gbISOTP", "gbUDSServer", "gbUDSClient"})
        QVERIFY2(!child<QGroupBox>(page, group)->isChecked(), group);
    QCOMPARE(cellWidget<QComboBox>(page, "tblUDSline", 4, 0)->currentText(), QStringLiteral("Normal Addressing"));
    QCOMPARE(openRows(page), (QList<int>{1, 2, 3}));

    // Neither this page nor any other stored what they show: the project
    // holds what its file holds, with the open's own new_init_structure.
    QMap<QString, QString> now;
    for (const QString &key : db->getGeneralSettingsKeys())
        now.insert(key, db->getGeneralSettingsValue(key));
    held.insert(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    QCOMPARE(now, held);
    QVERIFY(!desktop.modified());
    QCOMPARE(prompt.pending(), 0);
}

void TestCommonSettingsPage::editsReachTheShownLine()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("receivebuffersize", "8");
    db->setGeneralSettingsValue("isotp_supported", "1");
    db->setGeneralSettingsValue("isotp_client_con", "1,2,3");
    db->setGeneralSettingsValue("isotp_server_con", "4,5,6");
    for (const char *key : {"isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
                            "isotp_dyn_split_ind"})
        db->setGeneralSettingsValue(QLatin1String(key), QStringLiteral("4"));
    Desktop::settle();

    d.showLine(2);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(page);
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 2"));
    for (const char *label : {"lblISOTPline", "lblUDSline", "lblUDSClient"})
        QCOMPARE(child<QLabel>(page, label)->text(), QStringLiteral("2"));
    QCOMPARE(cell(page, "tblCommonLine", 0, 1), QStringLiteral("8"));
    auto *isotp = child<QGroupBox>(page, "gbISOTP");
    QVERIFY(isotp->isChecked());
    QCOMPARE(cell(page, "tblISOTPLine", 0), QStringLiteral("3"));
    QCOMPARE(cell(page, "tblISOTP", 0), QStringLiteral("4"));

    setCell(page, "tblCommonLine", 0, 1, "32");
    switchOf(page, "tblCommon", 3)->click();
    toggleGroup(isotp);
    QVERIFY(!isotp->isChecked());
    d.leavePage();
    QCOMPARE(setting(d, "receivebuffersize"), QStringLiteral("8, ,32"));
    QCOMPARE(setting(d, "canfd_supported"), QStringLiteral("1"));
    // ISO-TP off on line 2 empties the global items and element 2 only.
    QCOMPARE(setting(d, "isotp_supported"), QStringLiteral("0"));
    QCOMPARE(setting(d, "isotp_client_con"), QStringLiteral("1,2,"));
    QCOMPARE(setting(d, "isotp_server_con"), QStringLiteral("4,5,"));
    for (const char *key : {"isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
                            "isotp_dyn_split_ind"})
        QCOMPARE(setting(d, key), QString());

    // A global item edited on line 2 is an unsaved change.
    d.saveAs();
    QVERIFY(!d.desktop->modified());
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    setCell(page, "tblCommon", 1, 1, "7");
    d.leavePage();
    QCOMPARE(setting(d, "user_tx_cob"), QStringLiteral("7"));
    QVERIFY(d.newAsks(true, 1));
}

// The page is shown, then line 1 is chosen in the lines box; a write
// elsewhere through the database's setter (as a modifier file or a
// take-over from another project writes) changes a project-wide item and
// the page shows the new value; the user types the value shown before and leaves the
// page: the project holds what the user typed.
void TestCommonSettingsPage::valueTypedBackOnLineOne()
{
    SettingsDesktop d;
    d.start({1, 1});
    ObjectDataBase *db = d.db();
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("user_tx_cob"), QStringLiteral("5")));
    Desktop::settle();
    d.saveAs();

    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(page);
    d.showLine(1);
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 1"));
    QCOMPARE(cell(page, "tblCommon", 1, 1), QStringLiteral("5"));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("user_tx_cob"), QStringLiteral("7")));
    Desktop::settle();
    QCOMPARE(cell(page, "tblCommon", 1, 1), QStringLiteral("7"));

    setCell(page, "tblCommon", 1, 1, QStringLiteral("5"));
    d.leavePage();
    QCOMPARE(setting(d, "user_tx_cob"), QStringLiteral("5"));
    QCOMPARE(cell(page, "tblCommon", 1, 1), QStringLiteral("5"));
    // The project holds the saved value again, written twice since.
    QVERIFY(d.newAsks(true));
}

void TestCommonSettingsPage::isoTpAddressFormat()
{
    SettingsDesktop d;
    d.start();
    // Line 0 "Normal Fixed Addressing", line 1 a number beyond the formats.
    d.db()->setGeneralSettingsValue("uds_ext_addressing", "1,7");
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *format = cellWidget<QComboBox>(page, "tblUDSline", 4, 0);
    QCOMPARE(format->currentText(), QStringLiteral("Normal Fixed Addressing"));
    QCOMPARE(openRows(page), (QList<int>{5, 6, 7}));
    // The 7 of line 1 leaves box and rows as line 0 left them.
    d.showLine(1);
    QCOMPARE(format->currentIndex(), 1);
    QCOMPARE(openRows(page), (QList<int>{5, 6, 7}));

    format->setCurrentIndex(format->findText(QStringLiteral("Extended Addressing")));
    QCOMPARE(openRows(page), (QList<int>{1, 2, 3, 5, 6, 7}));
    d.leavePage();
    QCOMPARE(setting(d, "uds_ext_addressing"), QStringLiteral("1,2"));
    format->setCurrentIndex(0);
    QCOMPARE(openRows(page), (QList<int>{1, 2, 3}));
}

void TestCommonSettingsPage::udsServerAndClient()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("udsserver_supported", "1");
    db->setGeneralSettingsValue("udsclient_supported", "1");
    Desktop::settle();
    d.showLine(1);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    const int udsTab = tabs->indexOf(child<QWidget>(page, "tabUDS"));
    QVERIFY(tabs->isTabEnabled(udsTab));
    QVERIFY(!switchOf(page, "tblUDSline", 0, 0)->isChecked());

    // A server of API version 3 was active on every line: the refresh of
    // line 1 (as a line change makes it) shows line 1 on and version 4, and
    // writes nothing.
    db->setGeneralSettingsValue("udsserver_version", "3");
    const QString active = setting(d, "uds_server_active");
    page->updateData(SettingsPage::notice(ObjectDataBase::ChangeSet::GeneralSettingsChanged, 1));
    QCOMPARE(setting(d, "uds_server_active"), active);
    QCOMPARE(setting(d, "udsserver_version"), QStringLiteral("3"));
    QVERIFY(switchOf(page, "tblUDSline", 0, 0)->isChecked());
    QCOMPARE(cell(page, "tblUDS", 4), QStringLiteral("4"));

    // Clients in C notation are stored in decimal; no number stores 0.
    setCell(page, "tblUDSClientline", 0, 0, "0x10");
    // Server off disables its tab at once and still saves its values.
    auto *server = child<QGroupBox>(page, "gbUDSServer");
    toggleGroup(server);
    QVERIFY(!server->isChecked());
    QVERIFY(!tabs->isTabEnabled(udsTab));
    setCell(page, "tblUDS", 1, 0, "999");
    d.leavePage();
    // The edits carry the conversion: version 4, every line's switch on.
    QCOMPARE(setting(d, "udsserver_version"), QStringLiteral("4"));
    QCOMPARE(setting(d, "udsserver_supported"), QStringLiteral("0"));
    QCOMPARE(setting(d, "uds_session_timeout"), QStringLiteral("999"));
    for (quint8 line = 0; line < 3; ++line)
        QCOMPARE(db->getGeneralSettingsValueLine("uds_server_active", line), QStringLiteral("1"));
    QCOMPARE(db->getGeneralSettingsValueLine("uds_client_cnt", 1), QStringLiteral("16"));
    QCOMPARE(cell(page, "tblUDSClientline", 0), QStringLiteral("16"));
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    setCell(page, "tblUDSClientline", 0, 0, "abc");
    d.leavePage();
    QCOMPARE(db->getGeneralSettingsValueLine("uds_client_cnt", 1), QStringLiteral("0"));
    QCOMPARE(cell(page, "tblUDSClientline", 0), QStringLiteral("0"));

    // A blank element, as the per-line writer leaves in gaps, is off.
    db->setGeneralSettingsValue("uds_server_active", ",1, ");
    d.showLine(2);
    QVERIFY(!switchOf(page, "tblUDSline", 0, 0)->isChecked());
    QCOMPARE(setting(d, "uds_server_active"), QStringLiteral(",1, "));
}

// A click on a service's check box stores the service at once; the notice
// of that write must leave the client cells typed just before as typed.
void TestCommonSettingsPage::serviceEditKeepsTypedCells()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("udsserver_supported", "1");
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *client = child<QGroupBox>(page, "gbUDSClient");
    QVERIFY(!client->isChecked());
    toggleGroup(client);
    setCell(page, "tblUDSClientline", 0, 0, "3");
    setCell(page, "tblUDS", 1, 0, "750");

    auto *tabs = child<QTabWidget>(page, "tabWidget");
    tabs->setCurrentWidget(child<QWidget>(page, "tabUDS"));
    auto *view = page->findChild<UDSServicesForm *>()->findChild<QTableView *>();
    QAbstractItemModel *model = view->model();
    int row = 0;
    while (row < model->rowCount() && model->index(row, 2).data().toString() != QLatin1String("Control DTC Setting"))
        ++row;
    QVERIFY(row < model->rowCount());
    const bool wasActive = serviceShownActive(page, QStringLiteral("Control DTC Setting"));
    view->scrollTo(model->index(row, 0));
    // A click on the cell's check box.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(model->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    Desktop::settle();
    QCOMPARE(serviceShownActive(page, QStringLiteral("Control DTC Setting")), !wasActive);

    QVERIFY(client->isChecked());
    QCOMPARE(cell(page, "tblUDSClientline", 0), QStringLiteral("3"));
    QCOMPARE(cell(page, "tblUDS", 1), QStringLiteral("750"));
    d.leavePage();
    QCOMPARE(setting(d, "udsclient_supported"), QStringLiteral("1"));
    QCOMPARE(db->getGeneralSettingsValueLine("uds_client_cnt", 0), QStringLiteral("3"));
    QCOMPARE(setting(d, "uds_session_timeout"), QStringLiteral("750"));
}

void TestCommonSettingsPage::targetTabs()
{
    SettingsDesktop d;
    d.start();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QTabWidget *tabs = targets(page);
    // The project held no active target: the first one is.
    QCOMPARE(captions(tabs), QStringList{"Target 1- active"});
    targetMenu(d, page, "Add new target");
    targetMenu(d, page, "Add new target");
    QCOMPARE(captions(tabs), (QStringList{"Target 1- active", "Target 2", "Target 3"}));
    QCOMPARE(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(2);
    bool unsetEnabled = true;
    targetMenu(d, page, "Set as active target", &unsetEnabled);
    QVERIFY(!unsetEnabled);
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Target 2", "Target 3- active"}));
    targetMenu(d, page, "Rename target", &unsetEnabled);
    QVERIFY(unsetEnabled);
    QCOMPARE(d.prompt.pending(), 0);

    // Renaming the active tab: the editor shows the caption without marker.
    auto *editor = qobject_cast<QLineEdit *>(tabs->tabBar()->tabButton(2, QTabBar::LeftSide));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Target 3"));
    QCOMPARE(tabs->tabText(2), QString());
    QTest::keyClicks(editor, QStringLiteral(" board"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Target 2", "Target 3 board- active"}));
    QVERIFY(!tabs->tabBar()->tabButton(2, QTabBar::LeftSide));

    // Tab 2 is saved with its seven items in table order.
    auto *second = qobject_cast<TargetSettingsForm *>(tabs->widget(1));
    second->setValues(250, 1, 1, 0, QStringLiteral("#define B 1"), QStringLiteral("SECOND"));
    WriteOrder order(d.db());
    d.leavePage();
    const QStringList targetItems = {"name", "defines", "timer", "endianess", "fullcan", "groupfilter", "targetid"};
    QStringList expected;
    for (const QString &index : {QStringLiteral("1"), QStringLiteral("2")}) {
        for (const QString &item : targetItems)
            expected << QStringLiteral("targetsettings_%1_%2").arg(index, item);
    }
    QStringList perTarget = order.keys.filter(QRegularExpression(QStringLiteral("^targetsettings_\\d+_")));
    QCOMPARE(perTarget, expected);
    QCOMPARE(order.keys.indexOf("targetsettings_active"), order.keys.indexOf("targetsettings_cnt") + 1);
    QCOMPARE(order.keys.indexOf("targetsettings_1_name"), order.keys.indexOf("targetsettings_active") + 1);
    QCOMPARE(setting(d, "targetsettings_cnt"), QStringLiteral("3"));
    QCOMPARE(setting(d, "targetsettings_active"), QStringLiteral("2"));
    QCOMPARE(setting(d, "targetsettings_1_name"), QStringLiteral("Target 2"));
    QCOMPARE(setting(d, "targetsettings_1_defines"), QStringLiteral("#define B 1"));
    QCOMPARE(setting(d, "targetsettings_1_timer"), QStringLiteral("250"));
    QCOMPARE(setting(d, "targetsettings_1_endianess"), QStringLiteral("1"));
    QCOMPARE(setting(d, "targetsettings_1_fullcan"), QStringLiteral("1"));
    QCOMPARE(setting(d, "targetsettings_1_groupfilter"), QStringLiteral("0"));
    QCOMPARE(setting(d, "targetsettings_1_targetid"), QStringLiteral("SECOND"));
    QCOMPARE(setting(d, "targetsettings_2_name"), QStringLiteral("Target 3 board- active"));
    QVERIFY(d.db()->existGeneralSettingsValue("targetsettings_2_targetid"));
    // The first target has no items of its own.
    QVERIFY(!d.db()->existGeneralSettingsValue("targetsettings_0_name"));

    // A rename whose editor loses its focus to another tab ends on its own
    // tab.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    page->window()->show();
    QApplication::setActiveWindow(page->window());
    child<QTabWidget>(page, "tabWidget")->setCurrentWidget(child<QWidget>(page, "tab_7"));
    tabs->setCurrentIndex(1);
    targetMenu(d, page, "Rename target");
    editor = qobject_cast<QLineEdit *>(tabs->tabBar()->tabButton(1, QTabBar::LeftSide));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    editor->setText(QStringLiteral("Second"));
    tabs->setCurrentIndex(2);
    child<QTableWidget>(tabs->widget(2), "tblTarget")->setFocus();
    QTRY_VERIFY(!tabs->tabBar()->tabButton(1, QTabBar::LeftSide));
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Second", "Target 3 board- active"}));
    d.leavePage();
    QCOMPARE(setting(d, "targetsettings_1_name"), QStringLiteral("Second"));

    // Removing the second tab and adding one gives "Target 3" again.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    tabs->setCurrentIndex(1);
    targetMenu(d, page, "Remove target");
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Target 3 board- active"}));
    tabs->setCurrentIndex(0);
    targetMenu(d, page, "Remove target");
    QCOMPARE(tabs->count(), 2);
    targetMenu(d, page, "Add new target");
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Target 3 board- active", "Target 3"}));
    targetMenu(d, page, "Unset active target", &unsetEnabled);
    QVERIFY(!unsetEnabled);
    tabs->setCurrentIndex(1);
    targetMenu(d, page, "Unset active target", &unsetEnabled);
    QVERIFY(unsetEnabled);
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Target 3 board", "Target 3"}));
    QCOMPARE(d.prompt.pending(), 0);

    // The stored count holds 8 bits: the 256th tab is refused.
    while (tabs->count() < 255)
        page->handleAddTarget();
    QCOMPARE(tabs->tabText(254), QStringLiteral("Target 255"));
    targetMenu(d, page, "Add new target");
    QCOMPARE(tabs->count(), 255);
    d.leavePage();
    QCOMPARE(setting(d, "targetsettings_cnt"), QStringLiteral("255"));
    QCOMPARE(setting(d, "targetsettings_active"), QStringLiteral("-1"));
}

void TestCommonSettingsPage::targetValues()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    // Count 3 with items for index 1 only.
    db->setGeneralSettingsValue("targetsettings_cnt", "3");
    db->setGeneralSettingsValue("targetsettings_active", "-1");
    db->setGeneralSettingsValue("targetsettings_1_name", "Board");
    db->setGeneralSettingsValue("targetsettings_1_timer", "0x10");
    db->setGeneralSettingsValue("targetsettings_1_endianess", "1");
    db->setGeneralSettingsValue("targetsettings_1_fullcan", "2");
    db->setGeneralSettingsValue("endian", "0x1");
    db->setGeneralSettingsValue("all_targets", "2");
    db->setGeneralSettingsValue("drv_filter", "2");
    db->setGeneralSettingsValue("drv_group_filter", "1");
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QTabWidget *tabs = targets(page);
    QCOMPARE(captions(tabs), (QStringList{"Target 1", "Board", QString()}));
    unsigned int timer = 1;
    unsigned char endian = 1, filter = 1, group = 1;
    QString defines = "x", id = "x";
    qobject_cast<TargetSettingsForm *>(tabs->widget(2))->getValues(timer, endian, filter, group, defines, id);
    QCOMPARE(timer, 0u);
    QCOMPARE(int(endian), 0);
    QCOMPARE(int(filter), 0);
    QCOMPARE(int(group), 0);
    QCOMPARE(defines, QString());
    QCOMPARE(id, QString());
    qobject_cast<TargetSettingsForm *>(tabs->widget(1))->getValues(timer, endian, filter, group, defines, id);
    QCOMPARE(timer, 16u);
    QCOMPARE(int(endian), 1);
    QCOMPARE(int(filter), 1);
    auto *endianBox = cellWidget<QComboBox>(page, "tblHardware", 1, 1);
    QCOMPARE(endianBox->currentText(), QStringLiteral("Big Endian"));
    QVERIFY(child<QCheckBox>(page, "cbAllTargets")->isChecked());
    QVERIFY(!switchOf(page, "tblHardware", 2)->isChecked());
    QVERIFY(switchOf(page, "tblHardware", 3)->isChecked());

    // 5 is no entry. Leaving the page keeps every stored text as it is,
    // the items of target 2 stay absent; a choice writes its own item.
    db->setGeneralSettingsValue("endian", "5");
    Desktop::settle();
    QCOMPARE(endianBox->currentIndex(), -1);
    d.leavePage();
    QCOMPARE(setting(d, "endian"), QStringLiteral("5"));
    QCOMPARE(setting(d, "all_targets"), QStringLiteral("2"));
    QCOMPARE(setting(d, "drv_filter"), QStringLiteral("2"));
    QCOMPARE(setting(d, "targetsettings_active"), QStringLiteral("-1"));
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("targetsettings_2_name")));
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("targetsettings_2_timer")));
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    endianBox->setCurrentIndex(0);
    d.leavePage();
    QCOMPARE(setting(d, "endian"), QStringLiteral("0"));
    QCOMPARE(setting(d, "all_targets"), QStringLiteral("2"));
    QVERIFY(!db->existGeneralSettingsValue(QStringLiteral("targetsettings_2_timer")));
}

void TestCommonSettingsPage::settingsImport()
{
    SettingsDesktop d;
    d.start();
    // The source: the fixture project with generate_string_defaults on and
    // without applicationheader.
    d.db()->setGeneralSettingsValue("generate_string_defaults", "1");
    Desktop::settle();
    d.saveAs(QStringLiteral("source.qvxp"));
    {
        // The CANopen Stack Settings page stored an empty applicationheader
        // into the saved source; the source must lack the item.
        ObjectDataBase source;
        QVERIFY(source.openDataBase(d.path(QStringLiteral("source.qvxp")), false));
        QVERIFY(source.executeSql(QStringLiteral("DELETE FROM GeneralSettings WHERE item = ?"),
                                  {QStringLiteral("applicationheader")}));
        QVERIFY(!source.existGeneralSettingsValue(QStringLiteral("applicationheader")));
        QVERIFY(source.saveDataBase(d.path(QStringLiteral("source.qvxp"))));
    }
    d.db()->setGeneralSettingsValue("generate_string_defaults", "0");
    d.db()->setGeneralSettingsValue("applicationheader", "mine.h");
    Desktop::settle();
    d.saveAs();

    d.showLine(2);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *button = child<QPushButton>(page, "btnImportSettings");
    auto *strings = switchOf(page, "tblGeneration", 5);
    QVERIFY(button->isEnabled());
    QVERIFY(!strings->isChecked());
    d.prompt.file(QStringLiteral("Select project file"), d.path(QStringLiteral("source.qvxp")));
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(d.prompt.lastFilter, QStringLiteral("Project Files (*.qvxp)"));
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QCOMPARE(setting(d, "applicationheader"), QStringLiteral("mine.h"));
    QVERIFY(strings->isChecked());
    d.leavePage();
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QCOMPARE(userSettings().value("General/importpath").toString(), d.path(QStringLiteral("source.qvxp")));
    d.showLine(0);
    QVERIFY(strings->isChecked());

    // A text file copies nothing, keeps the path and warns.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    const QString text = d.path(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no project\n");
    file.close();
    d.db()->setGeneralSettingsValue("generate_generation_counter", "1");
    Desktop::settle();
    d.prompt.file(QStringLiteral("Select project file"), text);
    d.prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                         QStringLiteral("%1 could not be opened as a project.").arg(text),
                                         QString(), QMessageBox::Ok),
                     QMessageBox::Ok);
    button->click();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(d.prompt.lastFolder, d.folder.path());
    QCOMPARE(setting(d, "generate_string_defaults"), QStringLiteral("1"));
    QCOMPARE(setting(d, "generate_generation_counter"), QStringLiteral("1"));
    QCOMPARE(setting(d, "applicationheader"), QStringLiteral("mine.h"));
    QCOMPARE(userSettings().value("General/importpath").toString(), d.path(QStringLiteral("source.qvxp")));

    // A cancelled dialog changes nothing.
    d.prompt.file(QStringLiteral("Select project file"), QString());
    button->click();
    QCOMPARE(d.prompt.pending(), 0);

    d.desktop->action("actionEnable_Expert_Mode")->trigger();
    QVERIFY(!button->isEnabled());
    d.desktop->action("actionEnable_Expert_Mode")->trigger();
    QVERIFY(button->isEnabled());
}

void TestCommonSettingsPage::deletedLines()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("transmitbuffersize", "11,22,33");
    db->setUDSServiceActive(0, UDS::SID(0x85), false);
    db->setUDSServiceActive(1, UDS::SID(0x85), true);
    db->setUDSServiceActive(2, UDS::SID(0x85), false);
    Desktop::settle();

    // The services tab follows the line change.
    d.showLine(1);
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QVERIFY(serviceShownActive(page, QStringLiteral("Control DTC Setting")));
    d.showLine(2);
    QVERIFY(!serviceShownActive(page, QStringLiteral("Control DTC Setting")));

    // Deleting the last line shows line 1; the deletion's notice then
    // refreshes the page for line 1, and the services tab stays on it.
    d.prompt.message(SettingsDesktop::question(QStringLiteral("Do you want to delete this line?")),
                     QMessageBox::Yes);
    d.desktop->choose(DeleteLine);
    Desktop::settle();
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(db->getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 1"));
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("22"));
    QVERIFY(serviceShownActive(page, QStringLiteral("Control DTC Setting")));

    // A deleted line that the page still shows sends it to line 0, labels
    // and values.
    db->delNode(1);
    Desktop::settle();
    QCOMPARE(child<QLabel>(page, "lblLineIndicator")->text(), QStringLiteral("line 0"));
    for (const char *label : {"lblISOTPline", "lblUDSline", "lblUDSClient"})
        QCOMPARE(child<QLabel>(page, label)->text(), QStringLiteral("0"));
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("11"));
    QVERIFY(!serviceShownActive(page, QStringLiteral("Control DTC Setting")));
}

void TestCommonSettingsPage::otherProject()
{
    QTemporaryDir other;
    const QString path = other.filePath(QStringLiteral("other.qvxp"));
    bareProject(path);

    SettingsDesktop d;
    d.start();
    d.db()->setGeneralSettingsValue("transmitbuffersize", "11,22,33");
    d.db()->setGeneralSettingsValue("udsclient_supported", "1");
    d.db()->setGeneralSettingsValue("uds_client_cnt", "9");
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QStringLiteral("11"));
    QCOMPARE(cell(page, "tblUDSClientline", 0), QStringLiteral("9"));
    d.saveAs();

    // The other project's client is off: its count cell is emptied, and no
    // value of this project reaches the other one.
    d.open(path);
    QCOMPARE(d.prompt.pending(), 0);
    // The opened project got the page's items with the open: unmarked.
    QCOMPARE(setting(d, "new_init_structure"), QStringLiteral("1"));
    QVERIFY(!d.desktop->modified());
    QVERIFY(!child<QGroupBox>(page, "gbUDSClient")->isChecked());
    QCOMPARE(cell(page, "tblUDSClientline", 0), QString());
    QCOMPARE(cell(page, "tblCommonLine", 1, 1), QString());
    d.leavePage();
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    d.leavePage();
    QCOMPARE(setting(d, "transmitbuffersize"), QString());
    QVERIFY(!d.db()->existGeneralSettingsValue(QStringLiteral("uds_client_cnt")));
    QCOMPARE(setting(d, "udsclient_supported"), QString());

    // Reset Changes refills the page and stores nothing.
    page = d.showPage<GeneralSettingsForm3>(PageTitle);
    setCell(page, "tblCommon", 0, 1, "12");
    d.notices.clear();
    child<QPushButton>(page, "btnResetChanges")->click();
    QCOMPARE(cell(page, "tblCommon", 0, 1), QString());
    Desktop::settle();
    QCOMPARE(d.notices.count(), 0);
}

void TestCommonSettingsPage::visitWritesNothing()
{
    SettingsDesktop d;
    d.start();
    d.notices.clear();
    for (quint8 line : {1, 2, 0}) {
        d.showLine(line);
        QVERIFY(d.showPage<GeneralSettingsForm3>(PageTitle));
        d.leavePage();
    }
    QCOMPARE(d.notices.count(), 0);
    QVERIFY(!d.desktop->modified());
    QVERIFY(d.newAsks(false));
}

void TestCommonSettingsPage::settingsSearch()
{
    SettingsDesktop d;
    d.start();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    const QColor hit(255, 140, 50);

    // A tool tip of a label cell: the search brings its tab forward.
    d.window()->searchRequestSlot(QStringLiteral("CO_TIMER_INTERVAL"));
    QCOMPARE(tabs->currentWidget(), child<QWidget>(page, "tab_7"));
    QCOMPARE(table(page, "tblHardware")->item(0, 0)->foreground().color(), hit);

    // The row keys of a table that the search finds are marked with its
    // cells.
    d.window()->searchRequestSlot(QStringLiteral("user"));
    QCOMPARE(tabs->currentWidget(), child<QWidget>(page, "tab_3"));
    QTableWidget *common = table(page, "tblCommon");
    QCOMPARE(common->verticalHeaderItem(1)->text(), QStringLiteral("user tx"));
    QCOMPARE(common->verticalHeaderItem(1)->foreground().color(), hit);
    QCOMPARE(common->verticalHeaderItem(2)->foreground().color(), hit);
    QCOMPARE(common->item(1, 0)->foreground().color(), hit);
    QVERIFY(common->verticalHeaderItem(0)->foreground().color() != hit);

    // A row key alone does not find its table: the property tables hide
    // their row headers, which the search passes over when it collects.
    d.window()->searchRequestSlot(QStringLiteral("user tx"));
    QVERIFY(common->verticalHeaderItem(1)->foreground().color() != hit);
}

// The labels of the UDS services table read in full in the window as it
// first opens: no column is narrower than its header's text.
void TestCommonSettingsPage::udsHeadersReadable()
{
    SettingsDesktop d;
    d.start();
    QVERIFY(d.db()->setGeneralSettingsValue("udsserver_supported", "1"));
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    d.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.window()));
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    tabs->setCurrentWidget(child<QWidget>(page, "tabUDS"));
    QVERIFY(tabs->isTabEnabled(tabs->currentIndex()));
    auto *view = page->findChild<UDSServicesForm *>()->findChild<QTableView *>();
    QHeaderView *header = view->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < header->count(); ++column) {
        const QString label = view->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(column) >= metrics.horizontalAdvance(label),
                 qPrintable(QStringLiteral("%1 in %2 pixels").arg(label).arg(header->sectionSize(column))));
    }
    saveScreenshot(d.window(), QStringLiteral("commonsettings_uds_services_default_size"));
}

void TestCommonSettingsPage::screenshots()
{
    SettingsDesktop d;
    d.start();
    ObjectDataBase *db = d.db();
    db->setGeneralSettingsValue("isotp_supported", "1");
    db->setGeneralSettingsValue("udsserver_supported", "1");
    db->setGeneralSettingsValue("udsclient_supported", "1");
    db->setGeneralSettingsValue("user_defines", "#define APP_VERSION 0x0102u");
    db->setGeneralSettingsValue("targetsettings_cnt", "2");
    db->setGeneralSettingsValue("targetsettings_active", "1");
    db->setGeneralSettingsValue("targetsettings_1_name", "Target 2- active");
    Desktop::settle();
    auto *page = d.showPage<GeneralSettingsForm3>(PageTitle);
    d.window()->resize(1280, 960);
    d.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.window()));
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    const char *names[] = {"buffers", "generation", "targets", "isotp_uds", "uds_services"};
    for (int i = 0; i < 5; ++i) {
        tabs->setCurrentIndex(i);
        QCOMPARE(tabs->currentIndex(), i);
        QVERIFY(tabs->isTabEnabled(i));
        saveScreenshot(page, QStringLiteral("commonsettings_%1").arg(QLatin1String(names[i])));
    }
    tabs->setCurrentIndex(2);
    QTabWidget *hardware = targets(page);
    hardware->setCurrentIndex(1);
    QStringList entries;
    d.prompt.menu([&entries](QMenu *menu) {
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->popup(QPoint(40, 40));
        saveScreenshot(menu, QStringLiteral("commonsettings_target_menu"));
        menu->hide();
        return static_cast<QAction *>(nullptr);
    });
    const QRect rect = hardware->tabBar()->tabRect(1);
    emit hardware->customContextMenuRequested(hardware->tabBar()->mapTo(hardware, rect.center()));
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(entries, (QStringList{"Set as active target", "Unset active target", "Rename target", "-",
                                   "Add new target", "Remove target"}));
}

QTEST_MAIN(TestCommonSettingsPage)
#include "tst_commonsettingspage.moc"
