// The second-generation settings page over a project built in the test:
// how stored texts show in its cells, boxes and selectors, the reduced
// layout, the cells that depend on one another, "Reset Changes", the empty
// save, "Import Settings", and the hardware target tabs with their menu.

#include "generalsettingsform2.h"
#include "scriptedprompt.h"
#include "screenshot.h"
#include "targetsettingsform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSyntaxHighlighter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Change = ObjectDataBase::ChangeSet;

namespace {

// Flag sets are compared whole, so a cell with an extra flag such as ItemIsSelectable fails a test
// just as one lacking a flag does. Open stands for a cell the user can type into.
constexpr int Open = int(Qt::ItemIsEnabled | Qt::ItemIsEditable);
// For a cell whose item is enabled but cannot be typed into, because a check box lies over it and
// takes the input.
constexpr int EnabledOnly = int(Qt::ItemIsEnabled);

// Gives the raw tabText of each tab from left to right. An ampersand escaped for display therefore
// comes back doubled, and a tab whose name is being edited comes back as an empty string.
QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// The general settings that a project's writes changed, in the order of
// the writes: every notice is compared with the settings as they were.
class WriteRecorder
{
public:
    // Keeps a reference to the project and hooks into its signal, so the project must outlive the
    // recorder. Settings made before the recorder is built are part of the starting state and are
    // not noted as writes.
    explicit WriteRecorder(ObjectDataBase &db)
        : mDb(db)
    {
        // Must come before the connection: the first notice is compared with this state, and with
        // an empty map each stored key would look newly written.
        mLast = snapshot();
        // The project is also the context object, so the connection would last as long as the
        // project. The lambda holds this recorder's address, which is why the destructor has to
        // cut the connection.
        mConnection = QObject::connect(&db, &ObjectDataBase::updateNotify, &db, [this](const Change &change) {
            // Counted before the kind is looked at, so a test that finds notices at 0 knows that
            // no kind of change was announced, not just no general one.
            ++notices;
            if (change.kind != Change::GeneralSettingsChanged)
                return;
            const QMap<QString, QString> now = snapshot();
            // Notes keys that are new or have another value now. Rewriting the same value leaves
            // no entry, nor does removing a key. If one notice covers several changes, their keys
            // come in the map's sorted order; the order of writes shows between notices.
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (!mLast.contains(it.key()) || mLast.value(it.key()) != it.value())
                    keys << it.key();
            }
            mLast = now;
        });
    }
    ~WriteRecorder() { QObject::disconnect(mConnection); }
    // Reads the project afresh on each call and returns a copy, so two snapshots can be compared
    // after the project has moved on. A key the project lacks has no entry, which differs from a
    // key stored with an empty text.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> values;
        for (const QString &key : mDb.getGeneralSettingsKeys())
            values.insert(key, mDb.getGeneralSettingsValue(key));
        return values;
    }
    // A key written twice with different values appears twice.
    QStringList keys;
    int notices = 0;

private:
    ObjectDataBase &mDb;
    QMap<QString, QString> mLast;
    QMetaObject::Connection mConnection;
};

// The order counts: the import test compares it with the order of the page's writes, and it also
// derives each source value from a key's position here.
const QStringList ImportKeys = {
    "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
    "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
    "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
    "event_time", "event_store", "event_lss", "event_manager", "event_mpdo", "event_pdo_update",
    "lss_supported", "canfd_supported", "init_static_variables", "compact_array_description",
    "generate_generation_counter", "generate_string_defaults", "user_defines", "hw_defines",
    "sleep_wait_time", "sleep_mode_selection", "sdo_blocktransfer_supported",
    "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_min_data", "sdo_blocktransfer_block_size"};

// The page over a new project holding the given general settings.
struct Page
{
    // Declared before the page so that it is destroyed after it; the page is given a plain pointer
    // to this project.
    ObjectDataBase db;
    std::unique_ptr<GeneralSettingsForm2> page;

    explicit Page(const QMap<QString, QString> &settings = {}, bool reduced = false)
    {
        // The settings are written before the page exists, so the page sees none of these writes.
        // The explicit ProjectChanged call at the end then loads them in one go, without waiting
        // for a notice.
        QVERIFY(db.createNewDataBase());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(db.setGeneralSettingsValue(it.key(), it.value()));
        page = std::make_unique<GeneralSettingsForm2>(reduced);
        page->setProjectDatabase(&db);
        page->updateData(Change(Change::ProjectChanged));
    }
    // Searches the whole tree below the page by object name. A wrong name and a wrong widget type
    // both give null, so the names in the form are part of what these tests rely on.
    template <typename T = QWidget> T *find(const QString &name) { return page->findChild<T *>(name); }
    QTableWidget *table(const QString &name) { return find<QTableWidget>(name); }
    QTableWidgetItem *value(const QString &name, int row, int column = 1) { return table(name)->item(row, column); }
    // A missing item gets a text of its own, so that it cannot pass for an empty cell. Column 1 is
    // the default because most tables keep their values there; the tables for ISO-TP, UDS and the
    // indication counts are read at column 0.
    QString text(const QString &name, int row, int column = 1)
    {
        QTableWidgetItem *item = value(name, row, column);
        return item ? item->text() : QStringLiteral("<no item>");
    }
    // The row must have an item in column 1, since it is used without a null check.
    int flags(const QString &name, int row) { return int(value(name, row)->flags()); }
    // Gives null when the cell holds no widget or one of another type, which is how pageStart
    // tells that a check box is really there.
    QCheckBox *check(const QString &name, int row)
    {
        return qobject_cast<QCheckBox *>(table(name)->cellWidget(row, 1));
    }
    QComboBox *combo(const QString &name, int row)
    {
        return qobject_cast<QComboBox *>(table(name)->cellWidget(row, 1));
    }
    QTabWidget *tabs() { return find<QTabWidget>("tabWidget"); }
    QTabWidget *targets() { return find<QTabWidget>("tabWidget_2"); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    // Calls the page directly, so the reload is done on return and neither the event queue nor the
    // debounce plays a part.
    void refresh(qint32 kind = Change::GeneralSettingsChanged) { page->updateData(Change(kind)); }
    // Delivers the notices queued by the project's writes at once instead
    // of after the page's debounce.
    void deliverNotices()
    {
        // The event loop has to run first so that the queued notices have reached the page when
        // the timer's slot is called by hand.
        QCoreApplication::processEvents();
        page->updateTimerSlot();
    }
    // What a probe such as "check:tblQueue:5" or "text:tblIndications:23:0"
    // shows.
    QString shown(const QString &probe)
    {
        // The first part of the probe picks the way of reading, the rest name the widget, row and
        // column. "check:tblQueue:5" reads the box in row 5 and gives "1" or "0";
        // "text:tblIndications:23:0" reads the item in row 23, column 0. Without a fourth part the
        // column is 1, and a first word not matched below is read as a cell text too.
        const QStringList p = probe.split(':');
        if (p[0] == "dynamic")
            return find<QCheckBox>("cbDynamicIndication")->isChecked() ? "1" : "0";
        if (p[0] == "box")
            return find<QCheckBox>(p[1])->isChecked() ? "1" : "0";
        if (p[0] == "group")
            return find<QGroupBox>(p[1])->isChecked() ? "1" : "0";
        if (p[0] == "editor")
            return find<QPlainTextEdit>(p[1])->toPlainText();
        if (p[0] == "check")
            return check(p[1], p[2].toInt())->isChecked() ? "1" : "0";
        // The position in the list, not the value behind the entry; -1 means that nothing is
        // selected.
        if (p[0] == "index")
            return QString::number(combo(p[1], p[2].toInt())->currentIndex());
        return text(p[1], p[2].toInt(), p.size() > 3 ? p[3].toInt() : 1);
    }

    // The target tabs and their menu.
    QRect tabRect(int index)
    {
        // The tab bar reports rectangles in its own coordinates, while the menu request of the tab
        // widget carries a point in the tab widget's coordinates, so the corner has to be mapped.
        QTabBar *bar = targets()->tabBar();
        const QRect r = bar->tabRect(index);
        return QRect(bar->mapTo(targets(), r.topLeft()), r.size());
    }
    // Emits the signal itself in place of a right click. The index only says where the request
    // points; the current tab stays as it is, and the menu tests depend on that difference.
    void requestMenu(int index) { emit targets()->customContextMenuRequested(tabRect(index).center()); }
    // Meant for index 1 and up. The first tab shows the base target in tblHardware rather than in
    // a form of this type.
    TargetSettingsForm *targetForm(int index) { return qobject_cast<TargetSettingsForm *>(targets()->widget(index)); }
};

// A menu answer that notes the entries (text and whether enabled) and
// chooses the one named, if any.
std::function<QAction *(QMenu *)> choose(const QString &entry, QStringList *entries = nullptr)
{
    // The entry is copied into the answer, but the list is held by pointer and must still exist
    // when the menu opens. Entries are appended, so a list used for a second menu has to be
    // cleared first.
    return [entry, entries](QMenu *menu) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (entries)
                *entries << (action->isSeparator() ? QStringLiteral("-")
                                                   : action->text() + (action->isEnabled() ? "" : " (off)"));
            // A disabled entry is never chosen, so a test that names one gets null and sees no
            // effect. Separators are left out because their text is normally empty and would match
            // the empty entry that stands for choosing nothing.
            if (!action->isSeparator() && action->text() == entry && action->isEnabled())
                chosen = action;
        }
        // The action is triggered here because nobody clicks it; this runs whatever is connected
        // to it before the answer is returned.
        if (chosen)
            chosen->trigger();
        return chosen;
    };
}

// While a tab is being renamed, its line edit sits in the tab bar as the left button of that tab.
// Null therefore means that no rename is going on there.
QLineEdit *renameEditor(QTabWidget *tabs, int index)
{
    return qobject_cast<QLineEdit *>(tabs->tabBar()->tabButton(index, QTabBar::LeftSide));
}

// QSettings without arguments goes by the organization and application names, so this reads the
// page's entry only while the names set in initTestCase are in force.
QString importPath()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QStringLiteral("importpath")).toString();
}

// Objects with the same names share their values within a process, so the page sees the path at
// once. The value outlives the test, so each import test sets its own starting path.
void setImportPath(const QString &path)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    settings.setValue(QStringLiteral("importpath"), path);
}

// Three targets: the base one and two more, the second of them active.
const QMap<QString, QString> ThreeTargets = {
    {"co_timer_interval", "1000"}, {"endian", "0"}, {"drv_filter", "1"}, {"target_id", "STM32_BASE"},
    {"hw_defines", "#define CO_BOARD_LEDS 2 /* red, green */"}, {"targetsettings_cnt", "3"},
    {"targetsettings_active", "2"}, {"targetsettings_1_name", "XMC4500"}, {"targetsettings_1_timer", "0x2710"},
    {"targetsettings_1_endianess", "1"}, {"targetsettings_1_fullcan", "7"}, {"targetsettings_1_groupfilter", "256"},
    {"targetsettings_1_defines", "#define CO_XMC 1\n#define CO_FIFO 16"}, {"targetsettings_1_targetid", "XMC_FREERTOS"},
    {"targetsettings_2_name", "DSPIC33- active"}, {"targetsettings_2_timer", "500"},
    {"targetsettings_2_targetid", "DSPIC_DEBUG"}};

} // namespace

// Each test builds its own Page and with it a fresh project, so the tests do not depend on their
// order. What they do share is process-wide: the application name and the stored import path. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestGeneralSettingsForm2Page : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A queued connection looks its argument type up by the name written in the signal, so the
        // type is registered under the nested name in full.
        qRegisterMetaType<Change>("ObjectDataBase::ChangeSet");
        // Set before the first Page or QSettings is built, since the place of the stored settings
        // follows from both names.
        QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    }

    // ----- construction -----

    void pageStart()
    {
        Page p;
        // The doubled ampersand is Qt's way to show a single one in a tab title; tabText returns
        // it as written.
        QCOMPARE(tabTitles(p.tabs()), QStringList({"CANopen", "Queue && Buffer", "Optional Services",
                                                   "Indication functions", "Generation", "Hardware/Target", "USDO",
                                                   "ISO-TP && UDS"}));
        QCOMPARE(p.tabs()->currentIndex(), 0);
        QComboBox *nmt = p.combo("tblCommon", 0);
        QCOMPARE(nmt->count(), 3);
        QCOMPARE(nmt->itemText(2), QStringLiteral("NMT Master or Slave"));
        QCOMPARE(nmt->itemData(2).toInt(), 2);
        QCOMPARE(p.combo("tblOptional", 2)->itemText(2), QStringLiteral("CiA 454"));
        QCOMPARE(p.combo("tblHardware", 1)->itemText(1), QStringLiteral("Big Endian"));
        QCOMPARE(p.check("tblQueue", 7)->toolTip(), QStringLiteral("Enable CAN FD for CANopen FD or J1939 FD"));
        // Table and row of the cells that must hold a check box in column 1. The later tests use
        // check() without a null test, so a box lost from one of these rows is reported here by
        // name first.
        const QList<QPair<QString, int>> boxes = {
            {"tblCommon", 5},     {"tblQueue", 5},      {"tblQueue", 6},      {"tblQueue", 7},
            {"tblOptional", 0},   {"tblOptional", 1},   {"tblOptional", 4},   {"tblOptional", 7},
            {"tblOptional", 8},   {"tblOptional", 10},  {"tblOptional", 11},  {"tblOptional", 13},
            {"tblOptional", 14},  {"tblOptional", 15},  {"tblOptional", 16},  {"tblOptional", 17},
            {"tblOptional", 18},  {"tblOptional", 21},  {"tblOptional", 22},  {"tblOptional", 24},
            {"tblUSDO", 7},       {"tblGeneration", 0}, {"tblGeneration", 1}, {"tblGeneration", 2},
            {"tblGeneration", 4}, {"tblHardware", 2},   {"tblHardware", 3}};
        // The message joins table and row, so a missing box in row 5 of tblQueue reads
        // "tblQueue5".
        for (const auto &cell : boxes)
            QVERIFY2(p.check(cell.first, cell.second), qPrintable(cell.first + QString::number(cell.second)));
        // Only with this policy does Qt turn a right click into customContextMenuRequested. The
        // menu tests emit that signal themselves and would not notice a changed policy.
        QCOMPARE(p.targets()->contextMenuPolicy(), Qt::CustomContextMenu);
        // The "Old" page is out of the tabs.
        QCOMPARE(p.tabs()->indexOf(p.find("tab")), -1);
    }

    void reducedLayout()
    {
        // The second argument asks for the reduced page. The settings include one for a table that
        // this layout hides and one for a table that it shows.
        Page p({{"co_node_id", "42"}, {"receivebuffersize", "7"}}, true);
        QCOMPARE(tabTitles(p.tabs()), QStringList({"Queue && Buffer", "Generation", "Hardware/Target", "ISO-TP && UDS"}));
        p.page->resize(800, 700);
        // isVisible is true only when the widget and its parents up to the window are shown, so
        // the page has to be on screen before the checks.
        p.page->show();
        QVERIFY(p.find<QPlainTextEdit>("plainTextEdit")->isVisible());
        QVERIFY(p.button("btnImportSettings")->isVisible());
        // Asks isHidden instead of !isVisible, because a table on a tab that is not in front would
        // also count as not visible.
        for (const char *hidden : {"tblCommon", "tblOptional", "tblIndications", "tblUSDO"})
            QVERIFY2(p.table(hidden)->isHidden(), hidden);
        // The hidden tables still show the project.
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("42"));
        QCOMPARE(p.text("tblQueue", 0), QStringLiteral("7"));
    }

    // ----- loading -----

    void loading_data()
    {
        // Each row puts one text under one key and states what one widget then shows. The keys are
        // not all read alike, so the rows are grouped by the way the text is understood, with
        // inputs at the edges of each way.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // null: the project lacks the key
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("shown");
        // Plain flags are on for the decimal 1. The rows that follow show that 2, a word, an empty
        // text and the hexadecimal spelling leave the box off.
        QTest::newRow("flag 1") << "sorted_coblist" << "1" << "check:tblQueue:5" << "1";
        QTest::newRow("flag 2") << "sorted_coblist" << "2" << "check:tblQueue:5" << "0";
        QTest::newRow("flag true") << "lss_supported" << "true" << "check:tblOptional:0" << "0";
        QTest::newRow("flag empty") << "idnego_supported" << "" << "check:tblOptional:24" << "0";
        QTest::newRow("flag 0x1 is no decimal 1") << "bitwise_mapping" << "0x1" << "check:tblOptional:22" << "0";
        QTest::newRow("flag generation") << "generate_string_defaults" << "1" << "check:tblGeneration:4" << "1";
        // These values are cut to 8 bits and then tested against zero: 256 is 0x100, whose low
        // byte is 0, so the box is off, while 3 keeps its value and turns it on.
        QTest::newRow("8-bit 256") << "overwrite_predef" << "256" << "check:tblCommon:5" << "0";
        QTest::newRow("8-bit 3") << "overwrite_predef" << "3" << "check:tblCommon:5" << "1";
        // These are read as C integers, so 0x1 and the octal 01 both mean 1. 1.0 is not an integer
        // and leaves the box off.
        QTest::newRow("C 0x1") << "drv_filter" << "0x1" << "check:tblHardware:2" << "1";
        QTest::newRow("C 01") << "drv_group_filter" << "01" << "check:tblHardware:3" << "1";
        QTest::newRow("C 1.0") << "drv_filter" << "1.0" << "check:tblHardware:2" << "0";
        // The master choice keeps the low 8 bits too: 257 is 0x101 and selects entry 1, 258 is
        // 0x102 and selects entry 2. A list such as "1,0" is not a number as a whole and falls
        // back to entry 0.
        QTest::newRow("NMT 257") << "nmtmaster" << "257" << "index:tblCommon:0" << "1";
        QTest::newRow("NMT list 1,0") << "nmtmaster" << "1,0" << "index:tblCommon:0" << "0";
        QTest::newRow("NMT 258") << "nmtmaster" << "258" << "index:tblCommon:0" << "2";
        // No entry stands for 5, so the selector is left without a choice instead of falling back
        // to the first one.
        QTest::newRow("sleep mode 5") << "sleep_mode_selection" << "5" << "index:tblOptional:2" << "-1";
        QTest::newRow("endian 0x1") << "endian" << "0x1" << "index:tblHardware:1" << "1";
        // Any value other than zero counts here: 0x10 is 16 and turns the box on.
        QTest::newRow("all targets 0x10") << "all_targets" << "0x10" << "box:cbAllTargets" << "1";
        QTest::newRow("all targets 0") << "all_targets" << "0" << "box:cbAllTargets" << "0";
        // This switch works the other way round from the plain flags: absent, empty and unreadable
        // texts mean on, and it takes a 0 to turn it off. QString() is null and stands for no key,
        // "" for a key with an empty text.
        QTest::newRow("dynamic absent") << "enable_dynamic" << QString() << "dynamic" << "1";
        QTest::newRow("dynamic empty") << "enable_dynamic" << "" << "dynamic" << "1";
        QTest::newRow("dynamic 0") << "enable_dynamic" << "0" << "dynamic" << "0";
        QTest::newRow("dynamic word") << "enable_dynamic" << "off" << "dynamic" << "1";
        // The check marks of the group boxes follow the plain flag rule, so a stored 2 leaves the
        // UDS group off.
        QTest::newRow("ISO-TP group") << "isotp_supported" << "1" << "group:gbISOTP" << "1";
        QTest::newRow("UDS group 2") << "udsserver_supported" << "2" << "group:gbUDSServer" << "0";
        QTest::newRow("node-ID function") << "co_node_id_fct" << "readDip()" << "text:tblCommon:3" << "readDip()";
        // Text cells show the stored text as it is, without trimming or a check for numbers; the
        // blanks here and the "abc" further down stay.
        QTest::newRow("M/S list whole") << "co_ml_ms" << "0, 1 ,0" << "text:tblCommon:4" << "0, 1 ,0";
        QTest::newRow("simultaneous") << "mp_simultan" << "3" << "text:tblCommon:6" << "3";
        QTest::newRow("buffer blanks") << "receivebuffersize" << " 7" << "text:tblQueue:0" << " 7";
        QTest::newRow("user TX COBs") << "user_tx_cob" << "abc" << "text:tblQueue:3" << "abc";
        QTest::newRow("domain counter") << "event_ssdo_domain_counter" << "4" << "text:tblOptional:12" << "4";
        QTest::newRow("ISO-TP connections") << "isotp_connection_cnt" << "2" << "text:tblOptional:23" << "2";
        // In the indication table column 0 holds the counts and column 1 the function names, so
        // these probes need their fourth part.
        QTest::newRow("CAN count") << "event_can" << "2" << "text:tblIndications:0:0" << "2";
        QTest::newRow("ID negotiation count") << "event_idnego" << "1" << "text:tblIndications:35:0" << "1";
        QTest::newRow("object changed count") << "object_changed_event" << "5" << "text:tblIndications:32:0" << "5";
        QTest::newRow("communication name") << "fct_comm" << "onComm" << "text:tblIndications:1:1" << "onComm";
        QTest::newRow("PDO receive name") << "fct_pdo_receive" << "onRx" << "text:tblIndications:14:1" << "onRx";
        QTest::newRow("flying master name") << "fct_flyma" << "onFly" << "text:tblIndications:31:1" << "onFly";
        QTest::newRow("memory specifier") << "static_memory_specifier" << "__far" << "text:tblGeneration:3" << "__far";
        QTest::newRow("timer absent") << "co_timer_interval" << QString() << "text:tblHardware:0" << "";
        QTest::newRow("target id") << "target_id" << "XMC" << "text:tblHardware:4" << "XMC";
        QTest::newRow("USDO servers") << "usdo_server_cnt" << "2" << "text:tblUSDO:0" << "2";
        QTest::newRow("USDO read function") << "usdo_server_read_ind_function" << "rd" << "text:tblUSDO:8" << "rd";
        QTest::newRow("USDO client writes") << "usdo_client_ind_write_cnt" << "3" << "text:tblUSDO:13" << "3";
        QTest::newRow("ISO-TP split") << "isotp_dyn_split_ind" << "4" << "text:tblISOTP:5:0" << "4";
        QTest::newRow("UDS functional ID") << "uds_functional_request_id" << "0x7DF" << "text:tblUDS:4:0" << "0x7DF";
        // User defines are stored with each single quote doubled, and the editor shows each pair
        // as one: ''/'' becomes '/' and the four quotes after Q become two. The hardware defines
        // in the next row are shown without this step, so their pairs stay.
        QTest::newRow("user defines quotes") << "user_defines" << "#define SEP ''/''\n#define Q ''''"
                                             << "editor:plainTextEdit" << "#define SEP '/'\n#define Q ''";
        QTest::newRow("hardware defines") << "hw_defines" << "#define A ''x''" << "editor:textHDefines"
                                          << "#define A ''x''";
    }
    void loading()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, probe);
        QFETCH(QString, shown);
        QMap<QString, QString> settings;
        // Asks for null and not for empty, since a row with "" means a key that is stored with an
        // empty text.
        if (!stored.isNull())
            settings.insert(key, stored);
        Page p(settings);
        // Makes sure of the starting point: if a new project already held the key, a row for an
        // absent key would test something else.
        QCOMPARE(p.db.existGeneralSettingsValue(key), !stored.isNull());
        QCOMPARE(p.shown(probe), shown);
    }

    // One count of LED events serves the red and the green LED row; both
    // limit-check boxes show the one switch.
    void sharedKeys()
    {
        Page p({{"event_led", "2"}, {"limit_check", "1"}});
        QCOMPARE(p.text("tblIndications", 23, 0), QStringLiteral("2"));
        QCOMPARE(p.text("tblIndications", 24, 0), QStringLiteral("2"));
        QVERIFY(p.check("tblOptional", 11)->isChecked());
        QVERIFY(p.check("tblUSDO", 7)->isChecked());
    }

    // A kept cell shows what it showed while the project lacks its key;
    // another cell empties.
    void keptCells()
    {
        Page p;
        // The key has to be missing, or the refresh would load the stored text over the typed one
        // and the cell would have nothing to keep.
        QVERIFY(!p.db.existGeneralSettingsValue("applicationheader"));
        p.value("tblCommon", 1)->setText("typed.h");
        p.value("tblCommon", 3)->setText("typed");
        p.refresh();
        QCOMPARE(p.text("tblCommon", 1), QStringLiteral("typed.h"));
        QCOMPARE(p.text("tblCommon", 3), QString());
    }

    void j1939EditionHidesTheHeartbeatRow_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("J1939") << "J1939 Corvane" << true;
        QTest::newRow("CANopen") << "CANopen Corvane" << false;
    }
    void j1939EditionHidesTheHeartbeatRow()
    {
        QFETCH(QString, edition);
        QFETCH(bool, hidden);
        // The name belongs to the whole process and also decides where QSettings looks, so it is
        // put back at the end for the tests that follow.
        const QString before = QCoreApplication::applicationName();
        // Has to happen before the Page is built, so that the page meets this name from its
        // construction on.
        QCoreApplication::setApplicationName(edition);
        Page p({{"only_one_hb_buffer", "1"}});
        QCOMPARE(p.table("tblQueue")->isRowHidden(6), hidden);
        // Hiding the row does not stop it from being loaded: the box shows the stored 1 in both
        // editions.
        QVERIFY(p.check("tblQueue", 6)->isChecked());
        // A full reload must neither bring the hidden row back nor hide it in the other edition.
        p.refresh(Change::ProjectChanged);
        QCOMPARE(p.table("tblQueue")->isRowHidden(6), hidden);
        QCoreApplication::setApplicationName(before);
    }

    void reactsToGeneralAndProjectChangesOnly()
    {
        Page p({{"co_node_id_fct", "a"}, {"lss_supported", "1"}});
        // These writes leave the cells alone for now, as the event loop does not run in this test.
        // What the page shows next comes from the direct refresh calls.
        p.db.setGeneralSettingsValue("co_node_id_fct", "b");
        p.db.setGeneralSettingsValue("lss_supported", "0");
        // Three kinds that do not concern this page; the old values must stay although the project
        // already holds new ones.
        for (qint32 kind : {Change::J1939SettingsChanged, Change::MiscSettingsChanged, Change::NodeChanged})
            p.refresh(kind);
        QCOMPARE(p.text("tblCommon", 3), QStringLiteral("a"));
        QVERIFY(p.check("tblOptional", 0)->isChecked());
        p.refresh(Change::GeneralSettingsChanged);
        QCOMPARE(p.text("tblCommon", 3), QStringLiteral("b"));
        QVERIFY(!p.check("tblOptional", 0)->isChecked());
    }

    void oneHighlighterPerEditor()
    {
        Page p({{"user_defines", "#define A 1"}, {"hw_defines", "#define B 2"}});
        // The first load has happened in the constructor; the repeats would show a highlighter
        // being added with each load.
        for (int i = 0; i < 3; ++i)
            p.refresh(Change::ProjectChanged);
        for (const char *editor : {"plainTextEdit", "textHDefines"}) {
            // A highlighter made for a document becomes the document's child, so counting the
            // children gives the number at work on this text.
            QTextDocument *document = p.find<QPlainTextEdit>(editor)->document();
            QCOMPARE(document->findChildren<QSyntaxHighlighter *>().size(), 1);
        }
    }

    // ----- cells that depend on others -----

    void usdoTabFollowsCanFd()
    {
        Page p({{"canfd_supported", "1"}});
        QWidget *usdo = p.find("tab_9");
        QVERIFY(usdo->isEnabled());
        // click() toggles the box and emits clicked as a user would, and the tab must follow
        // without anything being saved.
        p.check("tblQueue", 7)->click();
        QVERIFY(!usdo->isEnabled());
        p.check("tblQueue", 7)->click();
        QVERIFY(usdo->isEnabled());
        // The second way to the same state: here the value comes from the project, so loading has
        // to set the tab as well.
        p.db.setGeneralSettingsValue("canfd_supported", "0");
        p.refresh();
        QVERIFY(!usdo->isEnabled());
    }

    void limitCheckBoxesMirrorEachOther()
    {
        // The USDO page takes clicks only with CAN FD on.
        Page p({{"canfd_supported", "1"}});
        QCheckBox *sdo = p.check("tblOptional", 11);
        QCheckBox *usdo = p.check("tblUSDO", 7);
        QVERIFY(!sdo->isChecked() && !usdo->isChecked());
        // Switching on starts from one box and switching off from the other, so both directions of
        // the mirroring are covered.
        sdo->click();
        QVERIFY(usdo->isChecked());
        usdo->click();
        QVERIFY(!sdo->isChecked());
        usdo->click();
        QVERIFY(sdo->isChecked());
    }

    void nmtChoiceOpensMultiLineCell_data()
    {
        // A stored 258 is 0x102 and its low byte 2 selects "NMT Master or Slave", which opens the
        // cell. 257 gives 1, and the list "2,0" is no number and gives entry 0; both leave the
        // cell with no flags at all.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("flags");
        QTest::newRow("2") << "2" << Open;
        QTest::newRow("258") << "258" << Open;
        QTest::newRow("257") << "257" << 0;
        QTest::newRow("list") << "2,0" << 0;
    }
    void nmtChoiceOpensMultiLineCell()
    {
        QFETCH(QString, stored);
        QFETCH(int, flags);
        Page p({{"nmtmaster", stored}});
        QCOMPARE(p.flags("tblCommon", 4), flags);
        // Setting the index in code emits the change signal only if the index really changes. For
        // the rows that already show entry 2 the cell simply has to stay open.
        p.combo("tblCommon", 0)->setCurrentIndex(2);
        QCOMPARE(p.flags("tblCommon", 4), Open);
        p.combo("tblCommon", 0)->setCurrentIndex(1);
        QCOMPARE(p.flags("tblCommon", 4), 0);
    }

    void blockTransferOpensItsCells()
    {
        Page p({{"sdo_blocktransfer_supported", "1"}});
        // The sizes show as stored, empty here, in open cells.
        QCOMPARE(p.text("tblOptional", 5), QString());
        QCOMPARE(p.flags("tblOptional", 5), Open);
        QCOMPARE(p.flags("tblOptional", 6), Open);
        // Row 7 holds the CRC check box, so its item is enabled without being editable, unlike the
        // two sizes above it.
        QCOMPARE(p.flags("tblOptional", 7), EnabledOnly);
        QVERIFY(p.check("tblOptional", 7)->isEnabled());
        QCheckBox *blockTransfer = p.check("tblOptional", 4);
        blockTransfer->click();
        for (int row : {5, 6, 7})
            QCOMPARE(p.flags("tblOptional", row), 0);
        // The flags of an item do not reach the widget laid over it, so the box has to be disabled
        // separately.
        QVERIFY(!p.check("tblOptional", 7)->isEnabled());
        // Switched on again, empty sizes get the usual ones.
        blockTransfer->click();
        // The usual sizes are filled in by the click and not by loading: with the same empty
        // sizes, the load above left both cells empty.
        QCOMPARE(p.text("tblOptional", 5), QStringLiteral("32"));
        QCOMPARE(p.text("tblOptional", 6), QStringLiteral("64"));
        // Sizes that are there stay, also through a switch off.
        p.value("tblOptional", 5)->setText("12");
        // One size set and one empty, to show that they are treated one by one: after off and on
        // again 12 stays and the empty one becomes 64.
        p.value("tblOptional", 6)->setText("");
        blockTransfer->click();
        QCOMPARE(p.text("tblOptional", 5), QStringLiteral("12"));
        blockTransfer->click();
        QCOMPARE(p.text("tblOptional", 5), QStringLiteral("12"));
        QCOMPARE(p.text("tblOptional", 6), QStringLiteral("64"));
    }

    void blockTransferOffClosesStoredCells()
    {
        // The same dependency when the project is loaded with the switch off: the stored 33 and
        // the CRC mark are shown, but in a closed cell and a disabled box.
        Page p({{"sdo_blocktransfer_supported", "0"}, {"sdo_blocktransfer_block_size", "33"},
                {"sdo_blocktransfer_crc_supported", "1"}});
        QCOMPARE(p.text("tblOptional", 5), QStringLiteral("33"));
        QCOMPARE(p.flags("tblOptional", 5), 0);
        QVERIFY(p.check("tblOptional", 7)->isChecked());
        QVERIFY(!p.check("tblOptional", 7)->isEnabled());
    }

    void clientQueueOpensItsLength()
    {
        Page p({{"sdo_client_queue_supported", "1"}, {"sdo_client_queue_size", "4"}});
        QCheckBox *queue = p.check("tblOptional", 8);
        QVERIFY(queue->isEnabled() && queue->isCheckable() && queue->isChecked());
        QCOMPARE(p.flags("tblOptional", 9), Open);
        QCOMPARE(p.text("tblOptional", 9), QStringLiteral("4"));
        queue->click();
        QCOMPARE(p.flags("tblOptional", 9), 0);
        // Closing the cell keeps its text, so a length is not lost by switching the queue off.
        QCOMPARE(p.text("tblOptional", 9), QStringLiteral("4"));
        // The project still stores the queue as on, so the reload checks the box and opens the
        // cell again, undoing the click.
        p.refresh();
        QCOMPARE(p.flags("tblOptional", 9), Open);
    }

    void udsServerSwitchesIsoTpOn()
    {
        Page p;
        auto *isotp = p.find<QGroupBox>("gbISOTP");
        auto *uds = p.find<QGroupBox>("gbUDSServer");
        QVERIFY(!isotp->isChecked() && !uds->isChecked());
        p.page->show();
        // A click on the group box's check box; with ISO-TP off it comes on
        // with one client, two servers and one indication of each kind.
        uds->setChecked(true);
        emit uds->clicked(true);
        QVERIFY(isotp->isChecked());
        QStringList values;
        for (int row = 0; row < 6; ++row)
            values << p.text("tblISOTP", row, 0);
        QCOMPARE(values, QStringList({"1", "2", "1", "1", "1", "1"}));
        // Off and on again with ISO-TP on changes nothing.
        p.value("tblISOTP", 1, 0)->setText("5");
        uds->setChecked(false);
        emit uds->clicked(false);
        QVERIFY(isotp->isChecked());
        uds->setChecked(true);
        emit uds->clicked(true);
        QCOMPARE(p.text("tblISOTP", 1, 0), QStringLiteral("5"));
        // An empty text here means that switching ISO-TP on changed the page only and wrote
        // nothing to the project.
        QCOMPARE(p.db.getGeneralSettingsValue("isotp_supported"), QString());
    }

    void dynamicIndicationClickShowsTheCounts()
    {
        Page p({{"enable_dynamic", "0"}});
        auto *dynamic = p.find<QCheckBox>("cbDynamicIndication");
        QTableWidget *indications = p.table("tblIndications");
        // The box is loaded as off, yet the count column is visible: the column follows clicks,
        // not the stored value.
        QVERIFY(!indications->isColumnHidden(0));
        // The first click checks the box and leaves the counts visible, the second unchecks it and
        // hides them.
        dynamic->click();
        QVERIFY(dynamic->isChecked());
        QVERIFY(!indications->isColumnHidden(0));
        dynamic->click();
        QVERIFY(indications->isColumnHidden(0));
        // A refresh sets the box and leaves the column as it is.
        p.db.setGeneralSettingsValue("enable_dynamic", "1");
        p.refresh();
        QVERIFY(dynamic->isChecked());
        QVERIFY(indications->isColumnHidden(0));
    }

    void expertMode_data()
    {
        QTest::addColumn<bool>("expert");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void expertMode()
    {
        QFETCH(bool, expert);
        Page p({{"sleep_mode_selection", "1"}});
        // The recorder lives for this one statement and is used only to read the values.
        const QMap<QString, QString> stored = WriteRecorder(p.db).snapshot();
        p.page->handleExpertMode(expert);
        QCOMPARE(p.combo("tblCommon", 0)->isEnabled(), expert);
        // This box has to stay enabled in both modes, while the selectors, the indication table
        // and the import button follow the mode.
        QVERIFY(p.check("tblOptional", 0)->isEnabled());
        // The stored 1 shows the entry that pageStart finds at position 2, so the selector goes by
        // the value behind an entry and not by its position.
        QCOMPARE(p.combo("tblOptional", 2)->currentText(), QStringLiteral("CiA 454"));
        QCOMPARE(p.combo("tblOptional", 2)->isEnabled(), expert);
        QCOMPARE(p.table("tblIndications")->isEnabled(), expert);
        QCOMPARE(p.button("btnImportSettings")->isEnabled(), expert);
        p.page->handleExpertMode(!expert);
        QVERIFY(p.check("tblOptional", 0)->isEnabled());
        QCOMPARE(p.button("btnImportSettings")->isEnabled(), !expert);
        // Saving after both mode switches has to leave the project as it was.
        p.page->saveData();
        QCOMPARE(WriteRecorder(p.db).snapshot(), stored);
    }

    // ----- nothing typed is kept -----

    void resetRestoresTheStoredValues()
    {
        Page p({{"co_node_id_fct", "readId"}, {"lss_supported", "1"}, {"nmtmaster", "2"},
                {"user_defines", "#define A 1"}, {"usdo_client_cnt", "3"}, {"targetsettings_cnt", "2"},
                {"targetsettings_1_name", "Board"}});
        // One edit of each sort follows: a cell, a box, a selector, an editor and the target tabs,
        // because each is restored in its own way.
        p.value("tblCommon", 3)->setText("other");
        p.check("tblOptional", 0)->setChecked(false);
        p.combo("tblCommon", 0)->setCurrentIndex(0);
        p.find<QPlainTextEdit>("plainTextEdit")->setPlainText("changed");
        p.value("tblUSDO", 11)->setText("9");
        p.targets()->setCurrentIndex(1);
        // The slot is called by name at run time. If it is renamed, this line still compiles, and
        // only the tab count below shows that nothing was added.
        QMetaObject::invokeMethod(p.page.get(), "handleAddTarget");
        p.targets()->setTabText(1, "renamed");
        QCOMPARE(p.targets()->count(), 3);
        p.button("btnResetChanges")->click();
        QCOMPARE(p.text("tblCommon", 3), QStringLiteral("readId"));
        QVERIFY(p.check("tblOptional", 0)->isChecked());
        QCOMPARE(p.combo("tblCommon", 0)->currentIndex(), 2);
        // The selector went to entry 0 and back to 2, so the cell that depends on it has to be
        // open again.
        QCOMPARE(p.flags("tblCommon", 4), Open);
        QCOMPARE(p.find<QPlainTextEdit>("plainTextEdit")->toPlainText(), QStringLiteral("#define A 1"));
        QCOMPARE(p.text("tblUSDO", 11), QStringLiteral("3"));
        // The added tab is gone and the changed title is back. No active target is stored, which
        // counts as target 0, so the first tab carries the mark.
        QCOMPARE(tabTitles(p.targets()), QStringList({"Target 1- active", "Board"}));
    }

    void saveChangesNothing()
    {
        Page p({{"co_node_id_fct", "readId"}, {"lss_supported", "1"}, {"targetsettings_cnt", "2"}});
        const QMap<QString, QString> stored = WriteRecorder(p.db).snapshot();
        // Built after the project has its settings and before the first edit, so any notice it
        // counts comes from the editing or the save.
        WriteRecorder writes(p.db);
        p.value("tblCommon", 3)->setText("other");
        p.check("tblOptional", 0)->setChecked(false);
        p.check("tblOptional", 11)->setChecked(true);
        p.find<QPlainTextEdit>("plainTextEdit")->setPlainText("changed");
        p.find<QPlainTextEdit>("textHDefines")->setPlainText("changed");
        QMetaObject::invokeMethod(p.page.get(), "handleAddTarget");
        p.page->saveData();
        // Gives anything left in the event queue the chance to run before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(writes.notices, 0);
        QCOMPARE(writes.snapshot(), stored);
    }

    // ----- "Import Settings" -----

    void importCopiesTheListedKeys()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("source.qvxp");
        // Keys on the import list that the source file will not hold, to see what happens to the
        // page's own values for them.
        const QStringList lacking = {"hw_defines", "event_pdo_update"};
        {
            // The block closes the source project before the page opens its file.
            ObjectDataBase source;
            QVERIFY(source.createNewDataBase());
            // Each key gets its position plus 2, so the values are all different and a value
            // copied to the wrong key would show. The key event_sync stands at position 11 and
            // gets "13".
            for (int i = 0; i < ImportKeys.size(); ++i) {
                if (!lacking.contains(ImportKeys[i]))
                    source.setGeneralSettingsValue(ImportKeys[i], QString::number(i + 2));
            }
            // Two keys outside the list. The page's project holds one of them and lacks the other,
            // so neither overwriting nor adding can pass unseen.
            source.setGeneralSettingsValue("co_node_id_fct", "theirs");
            source.setGeneralSettingsValue("usdo_server_cnt", "theirs");
            QVERIFY(source.saveDataBase(file));
        }
        // The dialog has to start in the folder of this path. Neither the folder nor the file is
        // created, only the text matters.
        setImportPath(folder.filePath("earlier/old.qvxp"));
        Page p({{"hw_defines", "#define MINE"}, {"event_pdo_update", "7"}, {"co_node_id_fct", "mine"}});
        // Built after the Page, so that the settings it starts with do not count as writes.
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        // The answer has to be in place before the click, since the click runs the whole import
        // including the file dialog.
        prompt.file("Select project file", file);
        p.button("btnImportSettings")->click();
        // Nothing pending means that the dialog was really opened and took the answer.
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(prompt.lastFolder, folder.filePath("earlier"));
        QCOMPARE(prompt.lastFilter, QStringLiteral("Project Files (*.qvxp)"));

        QStringList expected = ImportKeys;
        for (const QString &key : lacking)
            expected.removeAll(key);
        // Compares the order as well as the set of keys. The copied values all differ from what
        // the page's project held, so each copy leaves one entry.
        QCOMPARE(writes.keys, expected);
        QCOMPARE(p.db.getGeneralSettingsValue("hw_defines"), QStringLiteral("#define MINE"));
        QCOMPARE(p.db.getGeneralSettingsValue("event_pdo_update"), QStringLiteral("7"));
        QCOMPARE(p.db.getGeneralSettingsValue("co_node_id_fct"), QStringLiteral("mine"));
        QVERIFY(!p.db.existGeneralSettingsValue("usdo_server_cnt"));
        QCOMPARE(importPath(), file);
        // The page reloads from the notices of the copies.
        QCOMPARE(p.text("tblCommon", 3), QStringLiteral("mine"));
        // Still empty right after the import: the copies are in the project, but their notices
        // have not been handled by the page yet.
        QCOMPARE(p.text("tblIndications", 21, 0), QString());
        p.deliverNotices();
        QCOMPARE(p.text("tblIndications", 21, 0), QString::number(ImportKeys.indexOf("event_sync") + 2));
        QCOMPARE(p.find<QPlainTextEdit>("textHDefines")->toPlainText(), QStringLiteral("#define MINE"));
    }

    void importFromAFileThatIsNoProject()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("broken.qvxp");
        {
            // The block closes the file, so its content is on disk when the import reads it.
            QFile junk(file);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a project");
        }
        // A path that differs from the chosen file, to show below that a failed import does not
        // replace it.
        setImportPath(QStringLiteral("/earlier/old.qvxp"));
        Page p({{"co_node_id_fct", "mine"}});
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        prompt.file("Select project file", file);
        // The warning comes after the file dialog, so its answer is queued second. It names the
        // file with the separators of the platform.
        prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                           QString("%1 could not be opened as a project.").arg(QDir::toNativeSeparators(file)),
                                           QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
        p.button("btnImportSettings")->click();
        QCOMPARE(prompt.pending(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(writes.notices, 0);
        QCOMPARE(importPath(), QStringLiteral("/earlier/old.qvxp"));
    }

    void importCancelled()
    {
        setImportPath(QStringLiteral("/earlier/old.qvxp"));
        Page p({{"co_node_id_fct", "mine"}});
        // An edit that is not saved; after a cancelled dialog it has to be there still, so
        // cancelling must not reload the page.
        p.value("tblCommon", 3)->setText("edited");
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        // An empty file name is what a cancelled file dialog returns.
        prompt.file("Select project file", QString());
        p.button("btnImportSettings")->click();
        QCOMPARE(prompt.pending(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(writes.notices, 0);
        QCOMPARE(importPath(), QStringLiteral("/earlier/old.qvxp"));
        QCOMPARE(p.text("tblCommon", 3), QStringLiteral("edited"));
    }

    // ----- hardware targets -----

    void targetTabs_data()
    {
        QTest::addColumn<QString>("count"); // null: absent
        QTest::addColumn<QString>("active"); // null: absent
        QTest::addColumn<QStringList>("names"); // of targets 1 and up; null: absent
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("nothing stored") << QString() << QString() << QStringList() << QStringList({"Target 1- active"});
        QTest::newRow("count 1, none active") << "1" << "-1" << QStringList() << QStringList({"Target 1"});
        // The count is cut to 8 bits: 0x104 is 260, which leaves 4. Only the base tab has a title
        // of its own, so the three targets without stored names have empty ones.
        QTest::newRow("count 0x104") << "0x104" << "-1" << QStringList() << QStringList({"Target 1", "", "", ""});
        // A count that cannot be read gives the base tab alone.
        QTest::newRow("count no number") << "many" << "0" << QStringList() << QStringList({"Target 1- active"});
        QTest::newRow("active absent") << "3" << QString() << QStringList({"A", "B"})
                                       << QStringList({"Target 1- active", "A", "B"});
        QTest::newRow("active -1") << "3" << "-1" << QStringList({"A", "B"}) << QStringList({"Target 1", "A", "B"});
        // No tab has this number, so none is marked, just as with -1.
        QTest::newRow("active 7") << "3" << "7" << QStringList({"A", "B"}) << QStringList({"Target 1", "A", "B"});
        // Target 1 is the active one, but its stored name is set as the title after the mark and
        // takes its place. The mark shows only when the stored name contains it, as in the next
        // row.
        QTest::newRow("active 0x1, name replaces mark") << "3" << "0x1" << QStringList({"A", "B"})
                                                        << QStringList({"Target 1", "A", "B"});
        QTest::newRow("stored name with mark") << "3" << "-1" << QStringList({"A", "B- active"})
                                               << QStringList({"Target 1", "A", "B- active"});
    }
    void targetTabs()
    {
        QFETCH(QString, count);
        QFETCH(QString, active);
        QFETCH(QStringList, names);
        QFETCH(QStringList, titles);
        QMap<QString, QString> settings;
        if (!count.isNull())
            settings.insert("targetsettings_cnt", count);
        if (!active.isNull())
            settings.insert("targetsettings_active", active);
        // The first name belongs to target 1, because the base target has no stored name.
        for (int i = 0; i < names.size(); ++i)
            settings.insert(QString("targetsettings_%1_name").arg(i + 1), names[i]);
        Page p(settings);
        QCOMPARE(tabTitles(p.targets()), titles);
        // Starts at 1, as the base tab has no such form; with a single tab there is nothing to
        // check.
        for (int i = 1; i < titles.size(); ++i)
            QVERIFY(p.targetForm(i));
        // A refresh builds the same list again.
        p.refresh(Change::ProjectChanged);
        QCOMPARE(tabTitles(p.targets()), titles);
    }

    void targetValues()
    {
        Page p(ThreeTargets);
        TargetSettingsForm *first = p.targetForm(1);
        QVERIFY(first);
        // Starting values that no expected result equals, so an output that getValues leaves
        // untouched is noticed.
        unsigned int timer = 1;
        unsigned char endian = 9, filter = 9, group = 9;
        QString defines, targetId;
        first->getValues(timer, endian, filter, group, defines, targetId);
        // Stored as 0x2710, which is 10000.
        QCOMPARE(timer, 10000u);
        QCOMPARE(int(endian), 1);
        // The stored 7 comes back as 1: not zero means on.
        QCOMPARE(int(filter), 1);
        QCOMPARE(int(group), 0); // 256: low 8 bits 0
        QCOMPARE(defines, QStringLiteral("#define CO_XMC 1\n#define CO_FIFO 16"));
        QCOMPARE(targetId, QStringLiteral("XMC_FREERTOS"));
        p.targetForm(2)->getValues(timer, endian, filter, group, defines, targetId);
        QCOMPARE(timer, 500u);
        QCOMPARE(targetId, QStringLiteral("DSPIC_DEBUG"));
        // The variable still holds the first form's defines, so an empty result shows that
        // getValues overwrites it even when the target has none.
        QCOMPARE(defines, QString());
        // The base target is the first tab's own table.
        QCOMPARE(p.text("tblHardware", 0), QStringLiteral("1000"));
        QCOMPARE(p.text("tblHardware", 4), QStringLiteral("STM32_BASE"));
        QVERIFY(p.check("tblHardware", 2)->isChecked());
    }

    // Every refresh rebuilds the tabs; the forms of the old ones go.
    void refreshDeletesOldTargetForms()
    {
        Page p({{"targetsettings_cnt", "2"}});
        // A QPointer turns null when its object is deleted, which lets the test ask about a form
        // after it is gone.
        QPointer<TargetSettingsForm> stored = p.targetForm(1);
        QMetaObject::invokeMethod(p.page.get(), "handleAddTarget");
        QPointer<TargetSettingsForm> added = p.targetForm(2);
        QVERIFY(stored && added);
        p.refresh();
        // Checked without running the event loop, so the forms have to be deleted during the
        // refresh and not later.
        QVERIFY(!stored && !added);
        QCOMPARE(p.targets()->count(), 2);
        // Two tabs are stored, and the base one has no form, which leaves one.
        QCOMPARE(p.page->findChildren<TargetSettingsForm *>().size(), 1);
    }

    void addAndRemoveTargets()
    {
        // With -1 no tab is active, so the titles carry no mark.
        Page p({{"targetsettings_cnt", "3"}, {"targetsettings_active", "-1"}});
        QTabWidget *tabs = p.targets();
        p.page->show();
        // The first tab stays.
        tabs->setCurrentIndex(0);
        // Removing works on the current tab and has to do nothing for the first one.
        QMetaObject::invokeMethod(p.page.get(), "handleDelTarget");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Target 1"));
        // The menu opens only over the current tab, so this tab is selected before the menu is
        // requested there.
        tabs->setCurrentIndex(1);
        QPointer<TargetSettingsForm> removed = p.targetForm(1);
        ScriptedPrompt prompt;
        prompt.menu(choose("Remove target"));
        p.requestMenu(1);
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(tabs->count(), 2);
        QVERIFY(!removed);
        // Numbered by the count of tabs after adding.
        prompt.menu(choose("Add new target"));
        // Asks for whichever tab became current after the removal, for the same reason.
        p.requestMenu(tabs->currentIndex());
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Target 3"));
        QVERIFY(p.targetForm(2));
        QCOMPARE(prompt.pending(), 0);
    }

    void contextMenu()
    {
        Page p({{"targetsettings_cnt", "3"}, {"targetsettings_active", "0"},
                {"targetsettings_1_name", "A"}, {"targetsettings_2_name", "B"}});
        QTabWidget *tabs = p.targets();
        p.page->resize(800, 700);
        p.page->show();
        // Brings the hardware page to the front, so that the target tabs are laid out and their
        // rectangles are real.
        p.tabs()->setCurrentWidget(p.find("tab_7"));
        tabs->setCurrentIndex(0);
        ScriptedPrompt prompt;
        QStringList entries;
        // An empty entry chooses nothing; this answer only notes what the menu offers.
        prompt.menu(choose(QString(), &entries));
        p.requestMenu(0);
        // No entry is off here: tab 0 is the active target, so its mark can be unset.
        QCOMPARE(entries, QStringList({"Set as active target", "Unset active target", "Rename target", "-",
                                       "Add new target", "Remove target"}));
        // Over another tab, or beside the tabs, no menu opens.
        p.requestMenu(1);
        // A point at the lower right corner, inside the tab widget but on none of its tabs.
        emit tabs->customContextMenuRequested(QPoint(tabs->width() - 2, tabs->height() - 2));
        QCOMPARE(prompt.pending(), 0);
        // On a tab that is not the active one the unset entry is off; the
        // set entry moves the mark there.
        tabs->setCurrentIndex(2);
        entries.clear();
        prompt.menu(choose("Set as active target", &entries));
        p.requestMenu(2);
        QCOMPARE(entries.at(1), QStringLiteral("Unset active target (off)"));
        // There is one mark at most: setting it on B takes it away from the first tab.
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "A", "B- active"}));
        entries.clear();
        prompt.menu(choose("Unset active target", &entries));
        p.requestMenu(2);
        QCOMPARE(entries.at(1), QStringLiteral("Unset active target"));
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "A", "B"}));
        QCOMPARE(prompt.pending(), 0);
        // Nothing of it reaches the project.
        QCOMPARE(p.db.getGeneralSettingsValue("targetsettings_active"), QStringLiteral("0"));
    }

    void renameTheActiveTabKeepsItsMark()
    {
        // Stored with its mark, which the stored name keeps.
        Page p({{"targetsettings_cnt", "2"}, {"targetsettings_active", "1"}, {"targetsettings_1_name", "A- active"}});
        QTabWidget *tabs = p.targets();
        p.page->show();
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->tabText(1), QStringLiteral("A- active"));
        ScriptedPrompt prompt;
        prompt.menu(choose("Rename target"));
        p.requestMenu(1);
        QPointer<QLineEdit> editor = renameEditor(tabs, 1);
        QVERIFY(editor);
        // The editor offers the bare name without the mark, so the user cannot change the mark by
        // typing.
        QCOMPARE(editor->text(), QStringLiteral("A"));
        // The title is emptied while the editor takes its place, so that the old name does not
        // show beside it.
        QCOMPARE(tabs->tabText(1), QString());
        editor->setText("Board");
        // Return ends the edit as a user would; the mark is added again to the new name.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Board- active"));
        QVERIFY(!renameEditor(tabs, 1));
        // A second report of the finished edit changes nothing more.
        emit editor->editingFinished();
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "Board- active"}));
        // Deferred deletions wait for the event loop, which does not run here, so they are carried
        // out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor);
    }

    // The user starts renaming one tab, then picks another: the editor
    // loses its focus and the title lands on the tab that was renamed.
    void renameEndsOnTheRenamedTab()
    {
        Page p({{"targetsettings_cnt", "3"}, {"targetsettings_active", "-1"},
                {"targetsettings_1_name", "A"}, {"targetsettings_2_name", "B"}});
        QTabWidget *tabs = p.targets();
        p.page->resize(800, 700);
        p.page->show();
        p.page->activateWindow();
        // Without a window manager the window may stay inactive; the focus
        // then moves by event.
        const bool active = QTest::qWaitForWindowActive(p.page.get(), 1000);
        // The editor can take the focus only when the page with the target tabs is in front.
        p.tabs()->setCurrentWidget(p.find("tab_7"));
        tabs->setCurrentIndex(1);
        QMetaObject::invokeMethod(p.page.get(), "handleRenameTarget");
        QPointer<QLineEdit> editor = renameEditor(tabs, 1);
        QVERIFY(editor);
        QVERIFY(!active || editor->hasFocus());
        editor->setText("Renamed");
        // From here on the current tab is not the renamed one, so a title written to the current
        // tab would land on B.
        tabs->setCurrentIndex(2);
        if (active) {
            // Moves the focus to another widget as a click would, and the editor ends its edit
            // when it loses it.
            p.targetForm(2)->findChild<QPlainTextEdit *>()->setFocus();
        } else {
            // An inactive window gives no focus to lose, so the event is sent straight to the
            // editor.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(editor, &out);
        }
        // The editor may already be deleted here, so the pointer is tested before it is asked.
        QVERIFY(!editor || !editor->hasFocus());
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "Renamed", "B"}));
        QVERIFY(!renameEditor(tabs, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor);
    }

    // Removing a tab before the renamed one keeps the rename on its tab;
    // removing the renamed tab ends the rename.
    void renameSurvivesRemovalOfAnotherTab()
    {
        Page p({{"targetsettings_cnt", "3"}, {"targetsettings_active", "-1"},
                {"targetsettings_1_name", "A"}, {"targetsettings_2_name", "B"}});
        QTabWidget *tabs = p.targets();
        tabs->setCurrentIndex(2);
        QMetaObject::invokeMethod(p.page.get(), "handleRenameTarget");
        QLineEdit *editor = renameEditor(tabs, 2);
        QVERIFY(editor);
        // Selects the tab before the renamed one and removes it, which moves the renamed tab from
        // index 2 to 1. The page therefore cannot rely on the index at which the rename began.
        tabs->setCurrentIndex(1);
        QMetaObject::invokeMethod(p.page.get(), "handleDelTarget");
        QCOMPARE(tabs->count(), 2);
        editor->setText("C");
        emit editor->editingFinished();
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "C"}));

        // The second rename is ended by a refresh, which rebuilds the tabs from the stored names:
        // the removed A is back and the unsaved C is gone.
        QMetaObject::invokeMethod(p.page.get(), "handleRenameTarget");
        QPointer<QLineEdit> second = renameEditor(tabs, tabs->currentIndex());
        QVERIFY(second);
        p.refresh();
        QCOMPARE(tabTitles(tabs), QStringList({"Target 1", "A", "B"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
    }

    // ----- a picture of the page -----

    void screenshot()
    {
        // A copy, since the shared map is constant and this picture needs more settings.
        QMap<QString, QString> settings = ThreeTargets;
        settings.insert({{"nmtmaster", "2"}, {"co_node_id", "32"}, {"applicationheader", "app.h vars.h"},
                         {"co_ml_ms", "1,0"}, {"user_defines", "#define CO_USER_OPTION 1 /* board */"}});
        Page p(settings);
        QWidget window;
        window.setWindowTitle("Second-generation settings");
        auto *layout = new QVBoxLayout(&window);
        // The layout makes the window the parent of the page, although the Page still owns it.
        layout->addWidget(p.page.get());
        window.resize(820, 760);
        window.show();
        p.tabs()->setCurrentWidget(p.find("tab_7"));
        // The mark on the last title is part of its stored name.
        QCOMPARE(tabTitles(p.targets()), QStringList({"Target 1", "XMC4500", "DSPIC33- active"}));
        saveScreenshot(&window, "generalsettingsform2-targets");
        p.targets()->setCurrentIndex(1);
        saveScreenshot(&window, "generalsettingsform2-target2");
        p.tabs()->setCurrentIndex(0);
        saveScreenshot(&window, "generalsettingsform2-canopen");
        // The window is declared after the Page and so is destroyed first, taking its children
        // with it. Without this line it would delete the page, and the unique_ptr would then
        // delete it a second time.
        p.page->setParent(nullptr);
    }
};

// Creates the application object that widgets need before any test runs. The generated code
// included below is required because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestGeneralSettingsForm2Page)
#include "tst_generalsettingsform2page.moc"
