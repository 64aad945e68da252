// The first-generation settings page and its form: the widget tree, texts
// and item flags that setupUi builds, and the page over a project built in
// the test: how stored texts load into its cells and selectors, what and in
// which order it saves, the reduced layout, "Import Settings" and "Reset
// Changes". Also the empty driver settings form.

#include "driversettingsform.h"
#include "generalsettingsform.h"
#include "scriptedprompt.h"
#include "screenshot.h"
#include "ui_generalsettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Change = ObjectDataBase::ChangeSet;

namespace {

// Selectable 1, editable 2, drag 4, drop 8, user-checkable 16 and enabled 32 add up to 63. A cell
// that still compares equal to this had no flags set on it by the form.
constexpr int DefaultFlags = 0x3f; // Qt's flags of a new table item
// Bit 32 alone: the cell is drawn as enabled but can be neither selected nor edited.
constexpr int EnabledOnly = int(Qt::ItemIsEnabled);
// Enabled 32 plus editable 2 gives 34. The page puts these flags on a dependent cell when its
// selector opens it, and 0 when it closes it, so the tests compare the whole value and not single
// bits.
constexpr int Open = int(Qt::ItemIsEnabled | Qt::ItemIsEditable);

// The bare form on a plain QWidget, without the page's code and without a project. The tests of
// texts, flags and tabs use it to see what setupUi alone builds. The widget owns the controls; ui
// holds pointers to them.
struct Form
{
    explicit Form(const QString &name = QString())
    {
        // The name has to be set before setupUi, which gives the widget its default name only when
        // it has none. With an empty name the result is "GeneralSettingsForm", with "Mine" it
        // stays "Mine".
        widget.setObjectName(name);
        ui.setupUi(&widget);
    }
    // Looks the table up by object name through the whole widget tree, so a table inside a nested
    // tab is found too. The result is null for an unknown name.
    QTableWidget *table(const QString &name) { return widget.findChild<QTableWidget *>(name); }
    QWidget widget;
    Ui_GeneralSettingsForm ui;
};

QStringList tabTitles(const QTabWidget *tabs)
{
    // The titles come back in tab order and as they were set, so an escaped ampersand still reads
    // "&&" here although the tab shows a single one.
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

QStringList tabNames(const QTabWidget *tabs)
{
    // These are the object names of the pages inside the tabs. Together with the titles they show
    // that a title sits on the intended page.
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->widget(i)->objectName();
    return names;
}

// A tool tip as the user reads it: rich text without its markup.
QString readable(const QString &toolTip)
{
    // Plain text has to be returned as it is: passing it through the HTML import would fold its
    // line breaks and runs of blanks, and some of the expected tool tips contain " \n" or "\n\n".
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// Answers every text of the form's context with a marked text, so a test
// sees which texts went through translation.
class MarkingTranslator : public QTranslator
{
public:
    // Nothing is loaded from a file here, so the base class would report the translator as empty,
    // and installTranslator() answers false for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation", and Qt then falls back to the source text. Texts
        // of other contexts thus stay unmarked, and an empty text stays empty and doesn't become a
        // bare "T:".
        if (QByteArray(context) != "GeneralSettingsForm" || !*sourceText)
            return QString();
        // The marker is put in front, so the cell text "5" becomes "T:5" and a text set without
        // translation can be told by the missing prefix.
        return QStringLiteral("T:") + QString::fromUtf8(sourceText);
    }
};

// The general settings that a project's writes changed, in the order of
// the writes: every notice is compared with the settings as they were.
class WriteRecorder
{
public:
    // Works by difference: it keeps a copy of the settings and, on each notice, compares the
    // current ones with that copy. The caller creates it after the preparing edits, so that those
    // are not counted.
    explicit WriteRecorder(ObjectDataBase &db)
        : mDb(db)
    {
        // The first copy must exist before the connection does; otherwise the first notice would
        // be compared with an empty map and list all settings as changed.
        mLast = snapshot();
        // Sender and receiver live in the same thread, so the lambda runs inside the write that
        // caused the notice. With a queued connection several writes would be finished before the
        // first comparison, and their order would be lost.
        mConnection = QObject::connect(&db, &ObjectDataBase::updateNotify, &db, [this](const Change &change) {
            // Counted ahead of the filter below, so that a test expecting 0 notices also catches
            // those of other kinds.
            ++notices;
            if (change.kind != Change::GeneralSettingsChanged)
                return;
            const QMap<QString, QString> now = snapshot();
            // The map is walked in alphabetical order. The list still follows the order of the
            // writes, because a notice that follows one write finds one changed key.
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                // The test for a missing key matters for empty texts: a key that goes from absent
                // to "" has the same value() before and after, yet it was written and has to be
                // listed.
                if (!mLast.contains(it.key()) || mLast.value(it.key()) != it.value())
                    keys << it.key();
            }
            // The next notice is compared with this state. Without the update a key once changed
            // would be listed again on each later notice.
            mLast = now;
        });
    }
    // The lambda holds a pointer to this recorder, while the connection belongs to the database,
    // which lives longer. It has to be cut here, or a later notice would reach a destroyed object.
    ~WriteRecorder() { QObject::disconnect(mConnection); }
    QStringList keys;
    int notices = 0;

private:
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> values;
        for (const QString &key : mDb.getGeneralSettingsKeys())
            values.insert(key, mDb.getGeneralSettingsValue(key));
        return values;
    }
    // Held by reference, so the database must outlive the recorder. The tests get this by
    // declaring the recorder after the Page that owns the database.
    ObjectDataBase &mDb;
    QMap<QString, QString> mLast;
    QMetaObject::Connection mConnection;
};

// The keys of a save, in order, with the block-transfer and client-queue
// keys that only a checked box writes.
QStringList savedKeys(bool blockTransfer, bool clientQueue)
{
    // This block has 18 keys. With the keys added below regardless of the two arguments the list
    // comes to 87. The order is part of the expectation, since the test compares the lists element
    // by element.
    QStringList keys = {"nmtmaster", "applicationheader", "co_node_id", "co_node_id_fct", "co_ml_ms",
                        "receivebuffersize", "transmitbuffersize", "additional_cob_count", "user_tx_cob",
                        "user_rx_cob", "sorted_coblist", "dynod", "overwrite_predef", "lss_supported",
                        "canfd_supported", "sleep_mode_selection", "sleep_wait_time",
                        "sdo_blocktransfer_supported"};
    // The dependent keys follow directly after their own switch and before the client-queue
    // switch, so they can't simply be appended at the end.
    if (blockTransfer)
        keys << "sdo_blocktransfer_block_size" << "sdo_blocktransfer_min_data" << "sdo_blocktransfer_crc_supported";
    keys << "sdo_client_queue_supported";
    if (clientQueue)
        keys << "sdo_client_queue_size";
    keys << "limit_check" << "object_changed_event" << "emcy_routing" << "sdo_routing" << "bootup_manager"
         << "sdo_split" << "srdo_loop_counter" << "co_srdo_interval";
    // 27 keys, one for each row of tblIndications and in the order of its rows: event_finished at
    // index 8 belongs to row 8, event_srd at index 18 to row 18.
    keys << QStringList{"event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write",
                        "event_pdo", "event_nmt", "event_errctrl", "event_sync", "event_sync_finished",
                        "event_finished", "event_led", "event_can", "event_sdo_client_read",
                        "event_sdo_client_write", "event_emcy", "event_emcy_consumer", "event_time",
                        "event_store", "event_lss", "event_srd", "event_ssdo_domain_write",
                        "event_ssdo_domain_counter", "event_cfg", "event_flyma", "event_sdorouter",
                        "event_manager", "event_mpdo", "event_gfc"};
    // 26 keys, as many as tblIndications_2 has rows; fct_led_green at index 10 belongs to row 10.
    keys << QStringList{"fct_sdo_server_read", "fct_sdo_server_write", "fct_sdo_server_check_write", "fct_nmt",
                        "fct_pdo", "fct_pdo_sync", "fct_pdo_receive", "fct_errctrl", "fct_sync",
                        "fct_sync_finished", "fct_led_green", "fct_led_red", "fct_can", "fct_sdo_client_read",
                        "fct_sdo_client_write", "fct_emcy", "fct_emcy_consumer", "fct_time", "fct_store",
                        "fct_lss", "fct_lss_master", "fct_comm", "fct_cfgman", "fct_flyma", "fct_manager",
                        "fct_mpdo"};
    keys << "enable_dynamic" << "init_static_variables" << "co_timer_interval" << "endian" << "drv_filter"
         << "drv_group_filter" << "user_defines";
    return keys;
}

// The 35 keys that "Import Settings" copies, in the order of the copies. The import test derives
// its source values from the positions, so moving a key here changes both the expected order and
// the expected values.
const QStringList ImportKeys = {
    "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo",
    "event_nmt", "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led",
    "event_can", "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer",
    "event_time", "event_store", "event_lss", "event_manager", "event_mpdo", "lss_supported",
    "canfd_supported", "init_static_variables", "user_defines", "sleep_wait_time",
    "sleep_mode_selection", "sdo_blocktransfer_supported", "sdo_blocktransfer_crc_supported",
    "sdo_blocktransfer_min_data", "sdo_blocktransfer_block_size"};

// The page over a new project holding the given general settings.
struct Page
{
    // Declared before the page and so destroyed after it, because the page keeps a pointer to this
    // database.
    ObjectDataBase db;
    std::unique_ptr<GeneralSettingsForm> page;

    // Builds project, settings and page in that order. On return the page has loaded once, so a
    // test can read its cells right away.
    explicit Page(const QMap<QString, QString> &settings = {}, bool reduced = false)
    {
        QVERIFY(db.createNewDataBase());
        // The settings are written while no page exists yet. The page then meets them in its first
        // load, as it would in an opened project, and no notice of these writes reaches it.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(db.setGeneralSettingsValue(it.key(), it.value()));
        page = std::make_unique<GeneralSettingsForm>(reduced);
        page->setProjectDatabase(&db);
        // A direct call loads the page at once. Notices that come from the database itself take
        // the delayed way, see deliverNotices().
        page->updateData(Change(Change::ProjectChanged));
    }
    QTableWidget *table(const QString &name) { return page->findChild<QTableWidget *>(name); }
    // Column 1 holds the values, column 0 the labels. The result is null where the form leaves the
    // cell without an item for a selector.
    QTableWidgetItem *value(const QString &name, int row) { return table(name)->item(row, 1); }
    QString text(const QString &name, int row)
    {
        QTableWidgetItem *item = value(name, row);
        // The marker keeps a missing item apart from an item with empty text, which several tests
        // expect.
        return item ? item->text() : QStringLiteral("<no item>");
    }
    QCheckBox *check(const QString &name, int row)
    {
        // The cast gives null both for a cell without widget and for a cell with another kind of
        // widget, so a non-null result proves that a check box is there.
        return qobject_cast<QCheckBox *>(table(name)->cellWidget(row, 1));
    }
    QComboBox *combo(const QString &name, int row)
    {
        return qobject_cast<QComboBox *>(table(name)->cellWidget(row, 1));
    }
    QCheckBox *dynamic() { return page->findChild<QCheckBox *>("cbDynamicIndication"); }
    QPushButton *button(const char *name) { return page->findChild<QPushButton *>(name); }
    // Delivers the notices queued by the project's writes at once instead
    // of after the page's debounce.
    void deliverNotices()
    {
        // The queued notices have to arrive at the page first; the slot called next then does the
        // reload that the timer would otherwise start later.
        QCoreApplication::processEvents();
        page->updateTimerSlot();
    }
    // What a probe such as "check:tblQueue:5" shows.
    QString shown(const QString &probe)
    {
        // A probe reads kind:table:row. "index:tblCommon:0" gives the current index of the
        // selector in row 0 as text, with "-1" when no item is chosen; "dynamic" needs no further
        // parts. A kind other than dynamic, check and index is read as a cell text.
        const QStringList p = probe.split(':');
        if (p[0] == "dynamic")
            return dynamic()->isChecked() ? "1" : "0";
        if (p[0] == "check")
            return check(p[1], p[2].toInt())->isChecked() ? "1" : "0";
        if (p[0] == "index")
            return QString::number(combo(p[1], p[2].toInt())->currentIndex());
        return text(p[1], p[2].toInt());
    }
};

QString importPath()
{
    // A default-constructed QSettings finds its storage by the organization and application names,
    // so this depends on initTestCase() having set them.
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QStringLiteral("importpath")).toString();
}

void setImportPath(const QString &path)
{
    // The object goes out of scope at the end of the function, and QSettings instances of one
    // process see each other's values, so the page finds the path when it opens its own.
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    settings.setValue(QStringLiteral("importpath"), path);
}

} // namespace

// The tests fall into two groups: those with a Form look at what setupUi builds, those with a Page
// at loading, saving and importing over a real project. Each function ending in _data feeds the
// rows to the test of the same name, and each row gets a new Form or Page, so edits don't carry
// over. The import path is the exception: it lives in QSettings, and the import tests set it
// before they use it.
class TestGeneralSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A queued notice carries its argument as a copy through the event loop, which needs the
        // type registered under the name used in the signal.
        qRegisterMetaType<Change>("ObjectDataBase::ChangeSet");
        // Both names decide where QSettings stores its values. They have to stand before the first
        // Page is built, and initTestCase() runs ahead of the tests.
        QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    }

    // ----- the form -----

    void formFrame()
    {
        Form form;
        QCOMPARE(form.widget.objectName(), QStringLiteral("GeneralSettingsForm"));
        QCOMPARE(form.widget.size(), QSize(735, 785));
        QCOMPARE(form.widget.windowTitle(), QStringLiteral("Form"));
        Form named(QStringLiteral("Mine"));
        QCOMPARE(named.widget.objectName(), QStringLiteral("Mine"));

        QCOMPARE(tabTitles(form.ui.tabWidget),
                 QStringList({"Old", "Common", "Queue && Buffer", "Optional Services", "Indication functions",
                              "Generation", "Hardware"}));
        QCOMPARE(tabNames(form.ui.tabWidget), QStringList({"tab", "tab_2", "tab_3", "tab_4", "tab_5", "tab_6", "tab_7"}));
        // The form opens on "Common", the second tab, since "Old" comes first. The page drops
        // "Old", which is why pageStart() expects index 0 for the same tab.
        QCOMPARE(form.ui.tabWidget->currentIndex(), 1);
        QCOMPARE(tabTitles(form.ui.tabWidget_2),
                 QStringList({"Dynamic Indication functions", "Static Indication functions"}));
        QCOMPARE(tabNames(form.ui.tabWidget_2), QStringList({"tab_8", "tab_9"}));
        QCOMPARE(form.ui.tabWidget_2->currentIndex(), 0);
        // The indication page holds a tab widget of its own: tab_8 with the dynamic table and its
        // check box, tab_9 with the static one.
        QVERIFY(form.ui.tab_5->isAncestorOf(form.ui.tabWidget_2));
        QVERIFY(form.ui.tab_8->isAncestorOf(form.ui.tblIndications));
        QVERIFY(form.ui.tab_8->isAncestorOf(form.ui.cbDynamicIndication));
        QVERIFY(form.ui.tab_9->isAncestorOf(form.ui.tblIndications_2));
        QVERIFY(!form.ui.cbDynamicIndication->isChecked());
        QCOMPARE(form.ui.cbDynamicIndication->text(),
                 QStringLiteral("Enable dynamic registration of indication functions"));

        // The defines box below the tabs, the buttons below the splitter.
        QCOMPARE(form.ui.splitter->orientation(), Qt::Vertical);
        // QCOMPARE needs the same type on both sides, hence the cast of the tab widget to its base
        // class.
        QCOMPARE(form.ui.splitter->widget(0), static_cast<QWidget *>(form.ui.tabWidget));
        QVERIFY(form.ui.splitter->widget(1)->isAncestorOf(form.ui.plainTextEdit));
        QCOMPARE(readable(form.ui.label->text()), QStringLiteral("Additional application/hardware-specific defines:"));
        QCOMPARE(form.ui.plainTextEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!form.ui.plainTextEdit->backgroundVisible());
        QCOMPARE(form.ui.plainTextEdit->tabStopDistance(), 20.0);
        QCOMPARE(form.ui.btnResetChanges->text(), QStringLiteral("Reset Changes"));
        QCOMPARE(form.ui.btnImportSettings->text(), QStringLiteral("Import Settings"));
        // Outside the splitter the buttons keep their place when the user drags the handle between
        // tabs and defines box.
        QVERIFY(!form.ui.splitter->isAncestorOf(form.ui.btnResetChanges));
    }

    void tables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("rowHeight"); // 0: the view's default
        // A row count is also a contract with the page, which addresses cells by row number. A row
        // added to or taken from the form shifts the ones below it and needs the same change in
        // the page's code.
        QTest::newRow("tableWidget") << "tableWidget" << "tab" << 29 << "Property" << true << 0;
        QTest::newRow("tblCommon") << "tblCommon" << "tab_2" << 7 << "Property" << false << 0;
        QTest::newRow("tblQueue") << "tblQueue" << "tab_3" << 6 << "Property" << false << 0;
        QTest::newRow("tblOptional") << "tblOptional" << "tab_4" << 18 << "Property" << true << 0;
        QTest::newRow("tblIndications") << "tblIndications" << "tab_8" << 27 << "Property" << false << 0;
        QTest::newRow("tblIndications_2") << "tblIndications_2" << "tab_9" << 26 << "Property" << false << 0;
        QTest::newRow("tblGeneration") << "tblGeneration" << "tab_6" << 1 << "Value" << false << 24;
        QTest::newRow("tblHardware") << "tblHardware" << "tab_7" << 4 << "Value" << false << 24;
    }
    void tables()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(int, rows);
        QFETCH(QString, header);
        QFETCH(bool, selectable);
        QFETCH(int, rowHeight);
        Form form;
        QTableWidget *table = form.table(name);
        QVERIFY(table);
        QVERIFY(form.widget.findChild<QWidget *>(page)->isAncestorOf(table));
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), header);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        // The header texts checked above exist in the model although both headers are hidden. The
        // section sizes still matter, as a hidden header goes on setting the column widths.
        QVERIFY(table->horizontalHeader()->isHidden());
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 202);
        QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 349);
        QVERIFY(table->horizontalHeader()->highlightSections());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        QVERIFY(!table->verticalHeader()->stretchLastSection());
        // The minimum height is compared for this one table; the others are not tied to a value
        // here.
        if (name == "tableWidget")
            QCOMPARE(table->verticalHeader()->minimumSectionSize(), 100);
        // 0 stands for "not set by the form". The default height then depends on style and font,
        // so there is no fixed number to compare.
        if (rowHeight)
            QCOMPARE(table->verticalHeader()->defaultSectionSize(), rowHeight);
        QVERIFY(table->alternatingRowColors());
        // Both sides are booleans: a table that isn't selectable must have NoSelection, and a
        // selectable one may have any other mode.
        QCOMPARE(table->selectionMode() == QAbstractItemView::NoSelection, !selectable);
        // No item carries a check state.
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 2; ++column) {
                // The default flags include user-checkable, but the view draws a check box only
                // once the item holds a check state. Such a box would stand next to the selectors
                // that the page puts into the cells.
                if (QTableWidgetItem *item = table->item(row, column))
                    QVERIFY2(!item->data(Qt::CheckStateRole).isValid(), qPrintable(QString("%1,%2").arg(row).arg(column)));
            }
        }
    }

    void cells_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("hasItem");
        QTest::addColumn<QString>("text");
        // The expected text is what readable() returns, so rich-text tips are given without
        // markup, and line breaks appear where the tip has them.
        QTest::addColumn<QString>("toolTip"); // as read
        QTest::addColumn<int>("flags");
        // Value cells without item, where the page puts its selectors.
        QTest::newRow("Old NMT value") << "tableWidget" << 0 << 1 << false << "" << "" << 0;
        QTest::newRow("Old generation value") << "tableWidget" << 25 << 1 << false << "" << "" << 0;
        QTest::newRow("NMT value") << "tblCommon" << 0 << 1 << false << "" << "" << 0;
        QTest::newRow("predefined set value") << "tblCommon" << 6 << 1 << false << "" << "" << 0;
        QTest::newRow("EMCY routing value") << "tblOptional" << 12 << 1 << false << "" << "" << 0;
        QTest::newRow("SDO routing value") << "tblOptional" << 13 << 1 << false << "" << "" << 0;
        QTest::newRow("generation value") << "tblGeneration" << 0 << 1 << false << "" << "" << 0;
        QTest::newRow("endian value") << "tblHardware" << 1 << 1 << false << "" << "" << 0;
        // Labels: enabled only, or editable where the row says so.
        QTest::newRow("NMT label") << "tblCommon" << 0 << 0 << true << "CANopen NMT functionality"
            << "Configuration if the device is an NMT slave or an NMT master. Depending on this value the corresponding code is linked and initialized."
            << EnabledOnly;
        QTest::newRow("dynod label") << "tblCommon" << 5 << 0 << true << "Support for dynamic object dictionary"
                                     << "Using this feature requires malloc() on the target system." << DefaultFlags;
        QTest::newRow("Old node-ID label") << "tableWidget" << 2 << 0 << true << "CANopen Default Node-ID"
            << "NodeId of CANopen device; set by CO_NODE_ID; 1-127 or 255 or a function name like readDipSwitch()"
            << DefaultFlags;
        QTest::newRow("sorted list label") << "tblQueue" << 5 << 0 << true << "Sorted COB List" << "" << DefaultFlags;
        QTest::newRow("SRD label") << "tblIndications" << 18 << 0 << true << "Number of SRD Event indication functions"
            << "These indication functions may be used if the SRD feature (SDO Requesting Device) is implemented. It is called if a request for an SDO was successfull or not."
            << DefaultFlags;
        QTest::newRow("PDO receive name label") << "tblIndications_2" << 5 << 0 << true
            << "Name of PDO Receive Event Call-Back functions" << "This function is called at the timeout event for receive PDOs."
            << DefaultFlags;
        QTest::newRow("endian label") << "tblHardware" << 1 << 0 << true << "Endianess (Byte-Order)" << "Little or Big Endian"
                                      << DefaultFlags;
        // The u8 prefix keeps the micro sign in UTF-8 whatever character set the compiler uses,
        // and QString decodes the literal as UTF-8.
        QTest::newRow("timer label") << "tblHardware" << 0 << 0 << true << u8"Interval of CPU timer in µs"
            << "CO_TIMER_INTERVAL - This define specifies the timer interval of the CPU timer for the CANopen stack."
            << EnabledOnly;
        // The disabled row: both cells without flags, the value still "0".
        QTest::newRow("event finished label") << "tblIndications" << 8 << 0 << true
                                              << "Number of Event Finished indication functions" << "" << 0;
        // Flags 0 also take the enabled bit away, so the cell is greyed out and can't be edited.
        // Its text can still be read and set by code.
        QTest::newRow("event finished value") << "tblIndications" << 8 << 1 << true << "0" << "" << 0;
        // Value cells: default texts and their tool tips.
        QTest::newRow("node-ID value") << "tblCommon" << 2 << 1 << true << "16" << "1-127 or 255" << DefaultFlags;
        QTest::newRow("node-ID label tip") << "tblCommon" << 2 << 0 << true << "CANopen Default Node-ID"
            << "NodeId of CANopen device; set by CO_NODE_ID; 1-127 or 255." << EnabledOnly;
        QTest::newRow("node-ID function value") << "tblCommon" << 3 << 1 << true << ""
            << "Specify a function name without parantheses or a valid function pointer." << DefaultFlags;
        QTest::newRow("receive buffer") << "tblQueue" << 0 << 1 << true << "5" << "" << DefaultFlags;
        QTest::newRow("additional COBs") << "tblQueue" << 2 << 0 << true << "Additional COB objects"
            << "Number of additional COB objects. Only used for debugging purpose or or non-CANopen messages or to support e.g can_printf. \n"
               "If the additonal user messages below are used, the numbers must be included here."
            << EnabledOnly;
        QTest::newRow("sorted list value") << "tblQueue" << 5 << 1 << true << "0"
            << "CO_COB_SORTED_LIST - A sorted COB list improves execution speed if a large number of COBs are used, but it needs additional RAM."
            << DefaultFlags;
        QTest::newRow("block size") << "tblOptional" << 5 << 1 << true << "20" << "Number of CAN messages for a block (1..127)"
                                    << DefaultFlags;
        QTest::newRow("min data") << "tblOptional" << 6 << 1 << true << "60"
                                  << "Use block transfer for data larger than the given number of bytes." << DefaultFlags;
        QTest::newRow("queue support value") << "tblOptional" << 8 << 1 << true << ""
            << "Enable SDO Client queue feature to request multipe SDO client accesses from application at same time."
            << DefaultFlags;
        QTest::newRow("queue support label") << "tblOptional" << 8 << 0 << true << "SDO Client Queue Support" << "CO_SDO_QUEUE"
                                             << DefaultFlags;
        QTest::newRow("sleep wait") << "tblOptional" << 3 << 1 << true << "500" << "" << DefaultFlags;
        QTest::newRow("SRDO loop") << "tblOptional" << 16 << 1 << true << "10"
            << "The SRDO_LOOP_COUNTER defines, how many srdo timer interrupts are allowed  until main loop has to be called."
            << DefaultFlags;
        QTest::newRow("NMT count") << "tblIndications" << 4 << 0 << true << "Number of NMT Event Call-Back functions"
            << "number of NMT event indication functions \n\nThese indication functions signal a change of an NMT state or a reset request from an NMT master."
            << EnabledOnly;
        QTest::newRow("domain counter") << "tblIndications" << 20 << 1 << true << "3"
            << "Number of message before indication. E.g. if the value is 3 the indication will be called after 3*7 (21) bytes"
            << DefaultFlags;
        QTest::newRow("network SDO value") << "tblIndications" << 23 << 1 << true << "0" << "max. value = 1" << DefaultFlags;
        QTest::newRow("green LED value") << "tblIndications_2" << 10 << 1 << true << ""
            << "This function is called to change the state of green CANopen state LED." << DefaultFlags;
        QTest::newRow("timer value") << "tblHardware" << 0 << 1 << true << "10000" << "" << DefaultFlags;
        QTest::newRow("group filter label") << "tblHardware" << 3 << 0 << true << "Enable CAN Group Filter"
            << "CO_DRV_GROUP_FILTER\nThe group filter mechanism is a additional feature for the general filter mechanism. The most filter can set an acceptance mask. A  often used mask enable a group for all NodeIds of a specific  command group, e.g. heartbeat consumer. In this case only one filter is required for 128 message identifiers."
            << DefaultFlags;
        QTest::newRow("Old sleep wait") << "tableWidget" << 28 << 1 << true << "500" << "" << DefaultFlags;
    }
    void cells()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, hasItem);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(int, flags);
        Form form;
        QTableWidgetItem *item = form.table(table)->item(row, column);
        QCOMPARE(item != nullptr, hasItem);
        // For a row that expects no item the check above is the whole test. For the others it has
        // already failed if the item is missing.
        if (!item)
            return;
        QCOMPARE(item->text(), text);
        QCOMPARE(readable(item->toolTip()), toolTip);
        // The flags are compared as a number, so a failure prints values such as 63 and 32, which
        // can be split into the bits of the constants at the top.
        QCOMPARE(int(item->flags()), flags);
    }

    void oldHeaderFont()
    {
        Form form;
        // The size belongs to the item itself; an item without its own font would report the
        // default font's size.
        QCOMPARE(form.table("tableWidget")->item(1, 0)->font().pointSize(), 10);
    }

    // Every text goes through translation in the form's context except the
    // two tool tips set untranslated.
    void translatedTexts()
    {
        MarkingTranslator translator;
        // The translator has to be in place before the Form is built, because setupUi asks for the
        // texts during construction.
        QCoreApplication::installTranslator(&translator);
        Form form;
        // Removed at once so that nothing else gets marked. The texts already set remain, since a
        // plain QWidget doesn't call retranslateUi on a language change.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(form.widget.windowTitle(), QStringLiteral("T:Form"));
        QCOMPARE(form.ui.tabWidget->tabText(2), QStringLiteral("T:Queue && Buffer"));
        QCOMPARE(form.ui.btnImportSettings->text(), QStringLiteral("T:Import Settings"));
        QCOMPARE(form.table("tblQueue")->item(0, 1)->text(), QStringLiteral("T:5"));
        // Rows 12 and 11 are neighbours with similar tips, one marked and one bare. The same pair
        // follows for tblIndications with rows 7 and 6, so the two exceptions are pinned to exact
        // rows.
        QCOMPARE(form.table("tableWidget")->item(12, 0)->toolTip(),
                 QStringLiteral("T:number of SYNC  event finished indication functions - CO_EVENT_SYNC_FINISHED"));
        QCOMPARE(form.table("tableWidget")->item(11, 0)->toolTip(),
                 QStringLiteral("number of SYNC  event indication functions - CO_EVENT_SYNC"));
        const QString syncTip = form.table("tblIndications")->item(6, 0)->toolTip();
        QVERIFY(!syncTip.startsWith("T:"));
        QVERIFY(readable(syncTip).endsWith(
            "These functions are called before the SYNC actions are triggered. It may be used to update the values before SNYC PDO transmissions."));
        QVERIFY(form.table("tblIndications")->item(7, 0)->toolTip().startsWith("T:"));
    }

    // A second retranslateUi writes the start values back over the cells
    // and keeps each table's sorting flag.
    void retranslateRestoresDefaults()
    {
        Form form;
        QTableWidget *queue = form.table("tblQueue");
        QTableWidget *hardware = form.table("tblHardware");
        // Two tables get a value other than their start text, so the later comparison can only
        // hold if the second call wrote the cells again.
        queue->item(0, 1)->setText("99");
        hardware->item(0, 1)->setText("1");
        // Sorting is switched on for one table and left off for the other. The two checks at the
        // end thus tell a kept flag from one that is set to a fixed value.
        queue->setSortingEnabled(true);
        form.ui.retranslateUi(&form.widget);
        QCOMPARE(queue->item(0, 1)->text(), QStringLiteral("5"));
        QCOMPARE(hardware->item(0, 1)->text(), QStringLiteral("10000"));
        QVERIFY(queue->isSortingEnabled());
        QVERIFY(!hardware->isSortingEnabled());
    }

    // ----- the page -----

    void pageStart()
    {
        Page p;
        QCOMPARE(tabTitles(p.page->findChild<QTabWidget *>("tabWidget")),
                 QStringList({"Common", "Queue && Buffer", "Optional Services", "Indication functions", "Generation",
                              "Hardware"}));
        QCOMPARE(p.page->findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
        QComboBox *nmt = p.combo("tblCommon", 0);
        QCOMPARE(nmt->count(), 3);
        QCOMPARE(nmt->itemText(2), QStringLiteral("NMT Master or Slave"));
        // The item data equals the index here, and it is the number that stands for the choice in
        // the project.
        QCOMPARE(nmt->itemData(2).toInt(), 2);
        QCOMPARE(p.combo("tblOptional", 2)->itemText(2), QStringLiteral("CiA 454"));
        QCOMPARE(p.combo("tblHardware", 1)->itemText(1), QStringLiteral("Big Endian"));
        // The box in row 1 exists but is disabled, so it shows the stored state and the user can't
        // change it.
        QVERIFY(!p.check("tblOptional", 1)->isEnabled());
        // Each listed cell must hold a check box made by the page. check() returns null otherwise,
        // and the message then names the table and the row.
        for (const auto &cell : QList<QPair<QString, int>>{{"tblCommon", 5}, {"tblCommon", 6}, {"tblOptional", 0},
                                                           {"tblOptional", 4}, {"tblOptional", 7}, {"tblOptional", 8},
                                                           {"tblQueue", 5}, {"tblOptional", 10}, {"tblOptional", 12},
                                                           {"tblOptional", 13}, {"tblOptional", 14}, {"tblOptional", 15},
                                                           {"tblGeneration", 0}, {"tblHardware", 2}, {"tblHardware", 3}})
            QVERIFY2(p.check(cell.first, cell.second), qPrintable(cell.first + QString::number(cell.second)));
    }

    void loading_data()
    {
        QTest::addColumn<QString>("key");
        // The difference between a null and an empty string decides the case: QString() leaves the
        // key out of the project, while "" stores the key with an empty text.
        QTest::addColumn<QString>("stored"); // null: the project lacks the key
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("shown");
        // Plain flags are on for the exact text "1": "2", "true" and "" all leave the box
        // unchecked.
        QTest::newRow("flag 1") << "sorted_coblist" << "1" << "check:tblQueue:5" << "1";
        QTest::newRow("flag 2") << "sorted_coblist" << "2" << "check:tblQueue:5" << "0";
        QTest::newRow("flag true") << "lss_supported" << "true" << "check:tblOptional:0" << "0";
        QTest::newRow("flag empty") << "limit_check" << "" << "check:tblOptional:10" << "0";
        // These flags go through an 8-bit number, where a value other than 0 checks the box. 256
        // wraps to 0 and leaves it off, 3 turns it on.
        QTest::newRow("8-bit 256") << "dynod" << "256" << "check:tblCommon:5" << "0";
        QTest::newRow("8-bit 3") << "overwrite_predef" << "3" << "check:tblCommon:6" << "1";
        // The two filter flags accept C notation, so hexadecimal "0x1" and octal "01" both mean 1.
        // "1.0" is no integer and counts as off.
        QTest::newRow("C 0x1") << "drv_filter" << "0x1" << "check:tblHardware:2" << "1";
        QTest::newRow("C 01") << "drv_group_filter" << "01" << "check:tblHardware:3" << "1";
        QTest::newRow("C 1.0") << "drv_filter" << "1.0" << "check:tblHardware:2" << "0";
        // The selector takes the low 8 bits: 257 - 256 = 1 chooses the item at index 1.
        QTest::newRow("NMT 257") << "nmtmaster" << "257" << "index:tblCommon:0" << "1";
        QTest::newRow("NMT 2") << "nmtmaster" << "2" << "index:tblCommon:0" << "2";
        QTest::newRow("endian 0x1") << "endian" << "0x1" << "index:tblHardware:1" << "1";
        // A number with no matching item leaves the selector empty, index -1. Saving then stores
        // that -1, see the same value in saving_data().
        QTest::newRow("sleep mode 5") << "sleep_mode_selection" << "5" << "index:tblOptional:2" << "-1";
        QTest::newRow("timer absent") << "co_timer_interval" << QString() << "text:tblHardware:0" << "";
        QTest::newRow("timer") << "co_timer_interval" << "500" << "text:tblHardware:0" << "500";
        QTest::newRow("header absent") << "applicationheader" << QString() << "text:tblCommon:1" << "";
        // Loading shows the stored text unchanged, leading blank included. Blanks of a buffer size
        // go when the page is saved.
        QTest::newRow("receive buffer") << "receivebuffersize" << " 7" << "text:tblQueue:0" << " 7";
        QTest::newRow("node-ID") << "co_node_id" << "readDip()" << "text:tblCommon:2" << "readDip()";
        QTest::newRow("SYNC name in row 5") << "fct_pdo_sync" << "onSync" << "text:tblIndications_2:5" << "onSync";
        QTest::newRow("receive name in row 6") << "fct_pdo_receive" << "onRx" << "text:tblIndications_2:6" << "onRx";
        // This box has the opposite default of the others: an absent key and an unreadable text
        // such as "x" both mean on, and "0" turns it off.
        QTest::newRow("dynamic absent") << "enable_dynamic" << QString() << "dynamic" << "1";
        QTest::newRow("dynamic 0") << "enable_dynamic" << "0" << "dynamic" << "0";
        QTest::newRow("dynamic x") << "enable_dynamic" << "x" << "dynamic" << "1";
    }
    void loading()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, probe);
        QFETCH(QString, shown);
        QMap<QString, QString> settings;
        if (!stored.isNull())
            settings.insert(key, stored);
        Page p(settings);
        // Guards the row itself: a new project already holds some keys, so an "absent" case has to
        // prove that its key really is missing.
        QCOMPARE(p.db.existGeneralSettingsValue(key), !stored.isNull());
        QCOMPARE(p.shown(probe), shown);
    }

    // A kept cell shows what it showed while the project lacks its key;
    // another cell empties. (A new project always holds the buffer sizes
    // and the node-ID, the per-line settings of its first line.)
    void keptCells()
    {
        Page p;
        QVERIFY(!p.db.existGeneralSettingsValue("applicationheader"));
        QCOMPARE(p.text("tblHardware", 0), QString());
        p.value("tblCommon", 1)->setText("typed.h");
        p.value("tblHardware", 0)->setText("typed");
        // The reload meets two absent keys. The header cell is a kept one and still shows the
        // typed text; the timer cell is emptied. A change between the two kinds alters which
        // unsaved texts survive a refresh.
        p.page->updateData(Change(Change::ProjectChanged));
        QCOMPARE(p.text("tblCommon", 1), QStringLiteral("typed.h"));
        QCOMPARE(p.text("tblHardware", 0), QString());
    }

    void saving_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // null: the project lacks the key
        QTest::addColumn<QString>("table");  // empty: nothing typed
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // Buffer sizes are converted to a number and written in its plain form: " 5  " becomes
        // "5", while "x" and an empty cell both become "0".
        QTest::newRow("buffer blanks") << "receivebuffersize" << "8" << "tblQueue" << 0 << " 5  " << "5";
        QTest::newRow("buffer not a number") << "transmitbuffersize" << "8" << "tblQueue" << 1 << "x" << "0";
        QTest::newRow("buffer empty") << "receivebuffersize" << "" << "" << 0 << "" << "0";
        // Runs of blanks shrink to one and the ends are trimmed, so the header names end up
        // separated by single blanks.
        QTest::newRow("header blanks") << "applicationheader" << "" << "tblCommon" << 1 << "  a.h   b.h  " << "a.h b.h";
        // The M/S list and the node-ID are free text and are stored as typed, inner and outer
        // blanks included; a node-ID may also be a function name.
        QTest::newRow("M/S list kept") << "co_ml_ms" << "" << "tblCommon" << 4 << "0, 1 ,0" << "0, 1 ,0";
        QTest::newRow("node-ID text") << "co_node_id" << "16" << "tblCommon" << 2 << " 0x20 " << " 0x20 ";
        // Nothing is typed in this row: loading 5 leaves the selector without an item, and a mere
        // save replaces the 5 by -1.
        QTest::newRow("sleep mode outside") << "sleep_mode_selection" << "5" << "" << 0 << "" << "-1";
        // A save writes the page's own form of what it has read, so 257, shown as item 1, is
        // stored as "1". The flag row with 3 ends as "1" in the same way.
        QTest::newRow("NMT 257") << "nmtmaster" << "257" << "" << 0 << "" << "1";
        QTest::newRow("dynamic absent") << "enable_dynamic" << QString() << "" << 0 << "" << "1";
        QTest::newRow("8-bit 3") << "dynod" << "3" << "" << 0 << "" << "1";
        QTest::newRow("SYNC name row 5") << "fct_pdo_sync" << "" << "tblIndications_2" << 5 << "onSync" << "onSync";
    }
    void saving()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QMap<QString, QString> settings;
        if (!stored.isNull())
            settings.insert(key, stored);
        Page p(settings);
        // An empty table name means that the save follows the load directly, which shows what the
        // round trip alone does to a stored value.
        if (!table.isEmpty())
            p.value(table, row)->setText(typed);
        p.page->saveData();
        QCOMPARE(p.db.getGeneralSettingsValue(key), saved);
    }

    // The NMT choice decides whether the M/S cell can be edited, on load
    // and on the user's choice.
    void nmtOpensMultiLineCell_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("flags");
        QTest::newRow("2") << "2" << Open;
        QTest::newRow("257") << "257" << 0;
        QTest::newRow("0") << "0" << 0;
    }
    void nmtOpensMultiLineCell()
    {
        QFETCH(QString, stored);
        QFETCH(int, flags);
        // The first check covers the load: 2 opens the cell, while 257 reads as 1 and leaves it
        // closed.
        Page p({{"nmtmaster", stored}});
        QCOMPARE(int(p.value("tblCommon", 4)->flags()), flags);
        // setCurrentIndex() emits currentIndexChanged but not activated. If the stored value was
        // already 2, the index doesn't change and nothing is emitted, so the cell must be open
        // from the load.
        p.combo("tblCommon", 0)->setCurrentIndex(2);
        QCOMPARE(int(p.value("tblCommon", 4)->flags()), Open);
        p.combo("tblCommon", 0)->setCurrentIndex(1);
        QCOMPARE(int(p.value("tblCommon", 4)->flags()), 0);
    }

    // The block-transfer and client-queue boxes open their dependent cells
    // and decide whether those are saved.
    void saveOrder_data()
    {
        QTest::addColumn<bool>("blockTransfer");
        QTest::addColumn<bool>("clientQueue");
        QTest::newRow("both checked") << true << true;
        QTest::newRow("block transfer unchecked") << false << true;
        QTest::newRow("queue unchecked") << true << false;
    }
    void saveOrder()
    {
        QFETCH(bool, blockTransfer);
        QFETCH(bool, clientQueue);
        Page p;
        // Only the per-line settings of line 0 exist, empty; every cell
        // differs from them once the two texts are filled.
        QCOMPARE(p.db.getGeneralSettingsKeys().size(), ObjectDataBase::getGeneralLineDependentSettings().size());
        // The node-ID and its function name exist as empty texts. Writing an empty cell over them
        // would be no change and would go unrecorded, so both get a text first.
        p.value("tblCommon", 2)->setText("3");
        p.value("tblCommon", 3)->setText("readId");
        p.check("tblOptional", 4)->setChecked(blockTransfer);
        p.check("tblOptional", 8)->setChecked(clientQueue);
        // The value cell of row 5 is edited in place and needs the editable bit. Row 7 below has a
        // check box as its editor, so its item gets enabled alone and the box is checked
        // separately.
        QCOMPARE(int(p.value("tblOptional", 5)->flags()), blockTransfer ? Open : 0);
        QCOMPARE(int(p.value("tblOptional", 7)->flags()), blockTransfer ? EnabledOnly : 0);
        QCOMPARE(p.check("tblOptional", 7)->isEnabled(), blockTransfer);
        QCOMPARE(int(p.value("tblOptional", 9)->flags()), clientQueue ? Open : 0);
        // Created after the edits, so the list holds what the save writes and nothing else.
        WriteRecorder writes(p.db);
        p.page->saveData();
        QCOMPARE(writes.keys, savedKeys(blockTransfer, clientQueue));
        // With both boxes checked this is 87 + 3 + 1 = 91; without block transfer it is 88,
        // without the queue 90. The total catches a key lost from both the page and the expected
        // list.
        QCOMPARE(writes.keys.size(), 87 + (blockTransfer ? 3 : 0) + (clientQueue ? 1 : 0));
    }

    void uncheckedBlockTransferKeepsItsSettings()
    {
        Page p({{"sdo_blocktransfer_supported", "0"},
                {"sdo_blocktransfer_block_size", "33"},
                {"sdo_blocktransfer_crc_supported", "1"},
                {"sdo_client_queue_supported", "0"},
                {"sdo_client_queue_size", "4"}});
        QCOMPARE(p.text("tblOptional", 5), QStringLiteral("33"));
        QCOMPARE(int(p.value("tblOptional", 5)->flags()), 0);
        QVERIFY(p.check("tblOptional", 7)->isChecked());
        QVERIFY(!p.check("tblOptional", 7)->isEnabled());
        // Flags keep the user out but not setText(), so the closed cells can be changed here. The
        // stored 33 and 4 must still survive the save.
        p.value("tblOptional", 5)->setText("44");
        p.value("tblOptional", 9)->setText("9");
        p.check("tblOptional", 7)->setChecked(false);
        p.page->saveData();
        QCOMPARE(p.db.getGeneralSettingsValue("sdo_blocktransfer_block_size"), QStringLiteral("33"));
        QCOMPARE(p.db.getGeneralSettingsValue("sdo_blocktransfer_crc_supported"), QStringLiteral("1"));
        // The key was missing before the save. Leaving the dependent settings alone also means not
        // creating them.
        QVERIFY(!p.db.existGeneralSettingsValue("sdo_blocktransfer_min_data"));
        QCOMPARE(p.db.getGeneralSettingsValue("sdo_client_queue_size"), QStringLiteral("4"));
    }

    void savingUnchangedSendsNoNotice()
    {
        Page p({{"nmtmaster", "2"}, {"co_node_id", "5"}});
        // The first save brings the project into the page's form and adds the keys it lacks. The
        // recorder starts after it, so what follows must find equal values throughout.
        p.page->saveData();
        WriteRecorder writes(p.db);
        p.page->updateData(Change(Change::ProjectChanged));
        p.page->saveData();
        QCOMPARE(writes.notices, 0);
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
        // 1 stands for CiA 447, an item other than the one that handleExpertMode() selects, so the
        // change of selection can be seen.
        Page p({{"sleep_mode_selection", "1"}});
        p.page->handleExpertMode(expert);
        QCOMPARE(p.combo("tblCommon", 0)->isEnabled(), expert);
        // The check box in row 0 stays usable in both modes, unlike the selector two rows below
        // it.
        QVERIFY(p.check("tblOptional", 0)->isEnabled());
        QCOMPARE(p.combo("tblOptional", 2)->isEnabled(), expert);
        QCOMPARE(p.combo("tblOptional", 2)->currentText(), QStringLiteral("CiA 454"));
        QCOMPARE(p.table("tblIndications")->isEnabled(), expert);
        QCOMPARE(p.button("btnImportSettings")->isEnabled(), expert);
        // A refresh shows the stored choice again; a save before it stores
        // CiA 454.
        p.page->updateData(Change(Change::ProjectChanged));
        QCOMPARE(p.combo("tblOptional", 2)->currentText(), QStringLiteral("CiA 447"));
        // The switch to the other mode selects CiA 454 as well, so the selection doesn't depend on
        // the direction. The save that follows writes this choice, "2", over the stored "1".
        p.page->handleExpertMode(!expert);
        QCOMPARE(p.combo("tblOptional", 2)->currentText(), QStringLiteral("CiA 454"));
        p.page->saveData();
        QCOMPARE(p.db.getGeneralSettingsValue("sleep_mode_selection"), QStringLiteral("2"));
    }

    void dynamicIndicationClick()
    {
        Page p;
        // The project has no enable_dynamic key, which the page reads as on.
        QVERIFY(p.dynamic()->isChecked());
        p.dynamic()->click();
        QVERIFY(!p.table("tblIndications")->isEnabled());
        p.dynamic()->click();
        QVERIFY(p.table("tblIndications")->isEnabled());
        // A load sets the box without a click and leaves the table alone.
        p.dynamic()->click();
        p.db.setGeneralSettingsValue("enable_dynamic", "1");
        p.page->updateData(Change(Change::GeneralSettingsChanged));
        // Setting the state by code emits toggled but not clicked, so the box now shows on while
        // the table keeps the state of the last click.
        QVERIFY(p.dynamic()->isChecked());
        QVERIFY(!p.table("tblIndications")->isEnabled());
    }

    void reactsToGeneralAndProjectChangesOnly()
    {
        Page p({{"co_node_id", "5"}});
        p.db.setGeneralSettingsValue("co_node_id", "6");
        // The value in the project is already "6"; a notice of another kind must leave the old "5"
        // on the page. The direct calls work at once, without the page's debounce.
        p.page->updateData(Change(Change::J1939SettingsChanged));
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("5"));
        p.page->updateData(Change(Change::GeneralSettingsChanged));
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("6"));
    }

    void reducedLayout()
    {
        Page p({{"co_node_id", "42"}, {"receivebuffersize", "7"}}, true);
        auto *tabs = p.page->findChild<QTabWidget *>("tabWidget");
        QCOMPARE(tabTitles(tabs), QStringList({"Queue && Buffer", "Hardware"}));
        p.page->resize(735, 785);
        // isVisible() is true only while the parents are shown as well, so the page has to be on
        // screen before the next checks.
        p.page->show();
        QVERIFY(p.page->findChild<QPlainTextEdit *>("plainTextEdit")->isVisible());
        QVERIFY(p.button("btnResetChanges")->isVisible());
        // isHidden() reports the table's own state. The lookup also proves that the tables are
        // still children of the page after their tabs have gone, which loading and saving rely on.
        for (const char *hidden : {"tblCommon", "tblOptional", "tblIndications", "tblIndications_2", "tblGeneration"})
            QVERIFY2(p.table(hidden)->isHidden(), hidden);
        // Hidden tables still load and save.
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("42"));
        QCOMPARE(p.text("tblQueue", 0), QStringLiteral("7"));
        p.value("tblCommon", 2)->setText("43");
        p.page->saveData();
        QCOMPARE(p.db.getGeneralSettingsValue("co_node_id"), QStringLiteral("43"));
        QCOMPARE(p.db.getGeneralSettingsValue("fct_pdo_receive"), QString());
        // An empty result above could also come from a missing key, as QString() and "" compare
        // equal. This check shows that the save really wrote the empty text.
        QVERIFY(p.db.existGeneralSettingsValue("fct_pdo_receive"));
    }

    void resetDropsEdits()
    {
        Page p({{"co_node_id", "5"}, {"lss_supported", "1"}, {"user_defines", "#define A 1"}});
        p.value("tblCommon", 2)->setText("77");
        p.check("tblOptional", 0)->setChecked(false);
        p.page->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("changed");
        // One edit each in a cell, a check box and the defines box; the button reads the three
        // back from the project. The last check shows that the edit wasn't saved on the way.
        p.button("btnResetChanges")->click();
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("5"));
        QVERIFY(p.check("tblOptional", 0)->isChecked());
        QCOMPARE(p.page->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(), QStringLiteral("#define A 1"));
        QCOMPARE(p.db.getGeneralSettingsValue("co_node_id"), QStringLiteral("5"));
    }

    void oneHighlighter()
    {
        Page p({{"user_defines", "#define A 1"}});
        // With the load in Page this makes four. A highlighter is a child of the document it works
        // on, so a page that created one per load would end with four of them.
        for (int i = 0; i < 3; ++i)
            p.page->updateData(Change(Change::ProjectChanged));
        QTextDocument *document = p.page->findChild<QPlainTextEdit *>("plainTextEdit")->document();
        QCOMPARE(document->findChildren<QSyntaxHighlighter *>().size(), 1);
    }

    // ----- "Import Settings" -----

    void importCopiesTheListedKeys()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("source.qvxp");
        {
            // The source lives in its own scope, so it is saved and closed before the page opens
            // the file.
            ObjectDataBase source;
            QVERIFY(source.createNewDataBase());
            for (int i = 0; i < ImportKeys.size(); ++i) {
                // These two keys are left out of the source. The project has its own values for
                // them, which must stay as they are, because a key missing there isn't copied as
                // empty.
                if (ImportKeys[i] != "user_defines" && ImportKeys[i] != "event_mpdo")
                    source.setGeneralSettingsValue(ImportKeys[i], QString::number(i + 2));
            }
            // Present in the source but not in the list of copied keys, so the project's "mine"
            // has to stay.
            source.setGeneralSettingsValue("co_node_id_fct", "theirs");
            QVERIFY(source.saveDataBase(file));
        }
        // The file needn't exist: the dialog is expected to start in the folder of the last
        // import, here "earlier".
        setImportPath(folder.filePath("earlier/old.qvxp"));
        Page p({{"user_defines", "#define MINE"}, {"event_mpdo", "7"}, {"co_node_id_fct", "mine"}});
        // click() does nothing on a disabled button, and the import button is disabled when expert
        // mode is off.
        p.page->handleExpertMode(true);
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        // The answer must be prepared before the click, because the click returns only after the
        // whole import has run, dialog included.
        prompt.file("Select project file", file);
        p.button("btnImportSettings")->click();
        // 0 pending answers proves that the dialog really was opened; without this check a button
        // without effect could pass some of the later comparisons.
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(prompt.lastFolder, folder.filePath("earlier"));
        QCOMPARE(prompt.lastFilter, QStringLiteral("Project Files (*.qvxp)"));

        // Removing the two keys that the source lacks leaves 33 copies, expected in the order of
        // the list.
        QStringList expected = ImportKeys;
        expected.removeAll("user_defines");
        expected.removeAll("event_mpdo");
        QCOMPARE(writes.keys, expected);
        QCOMPARE(p.db.getGeneralSettingsValue("user_defines"), QStringLiteral("#define MINE"));
        QCOMPARE(p.db.getGeneralSettingsValue("event_mpdo"), QStringLiteral("7"));
        QCOMPARE(p.db.getGeneralSettingsValue("co_node_id_fct"), QStringLiteral("mine"));
        QCOMPARE(importPath(), file);
        // The page reloads from the notices of the copies.
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral(""));
        p.deliverNotices();
        // co_node_id stands at index 1 of the list, so its value in the source was 1 + 2 = 3.
        QCOMPARE(p.text("tblCommon", 2), QString::number(ImportKeys.indexOf("co_node_id") + 2));
        QCOMPARE(p.page->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(), QStringLiteral("#define MINE"));
    }

    void importFromAFileThatIsNoProject()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("broken.qvxp");
        {
            // The inner scope closes the file and flushes it to disk before the page tries to open
            // it.
            QFile junk(file);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a project");
        }
        setImportPath(QStringLiteral("/earlier/old.qvxp"));
        Page p({{"co_node_id", "5"}});
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        prompt.file("Select project file", file);
        // Two answers are queued in the order in which they come up: the file dialog first, then
        // the warning about the chosen file.
        prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                           QString("%1 could not be opened as a project.").arg(QDir::toNativeSeparators(file)),
                                           QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
        p.button("btnImportSettings")->click();
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(writes.notices, 0);
        // The path is remembered after a successful import, so a file that can't be opened must
        // not replace the earlier one.
        QCOMPARE(importPath(), QStringLiteral("/earlier/old.qvxp"));
    }

    void importCancelled()
    {
        setImportPath(QStringLiteral("/earlier/old.qvxp"));
        Page p({{"co_node_id", "5"}});
        p.value("tblCommon", 2)->setText("edited");
        WriteRecorder writes(p.db);
        ScriptedPrompt prompt;
        // A null file name is what a file dialog returns when the user cancels.
        prompt.file("Select project file", QString());
        p.button("btnImportSettings")->click();
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(writes.notices, 0);
        QCOMPARE(importPath(), QStringLiteral("/earlier/old.qvxp"));
        // A cancelled import must not reload the page either, since that would drop the unsaved
        // text.
        QCOMPARE(p.text("tblCommon", 2), QStringLiteral("edited"));
    }

    // ----- the driver settings form, and a picture of the page -----

    void driverSettingsForm()
    {
        DriverSettingsForm form;
        QCOMPARE(form.objectName(), QStringLiteral("DriverSettingsForm"));
        QCOMPARE(form.size(), QSize(400, 300));
        QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
        QVERIFY(form.findChildren<QWidget *>().isEmpty());
    }

    void screenshot()
    {
        Page p({{"nmtmaster", "2"}, {"co_node_id", "32"}, {"applicationheader", "app.h vars.h"},
                {"user_defines", "#define CO_USER_OPTION 1 /* board */\n#define CO_QUEUE_LEN 8"}});
        QWidget window;
        window.setWindowTitle("First-generation settings");
        auto *layout = new QVBoxLayout(&window);
        // The layout makes the window the parent of the page, which the unique_ptr owns as well.
        // Before the end of the test one of the two has to let go.
        layout->addWidget(p.page.get());
        window.resize(735, 785);
        window.show();
        saveScreenshot(&window, "generalsettingsform-common");
        // Indices count the tabs of the page, where "Old" is gone: 2 is "Optional Services" and 3
        // "Indication functions".
        p.page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(2);
        saveScreenshot(&window, "generalsettingsform-optional");
        p.page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(3);
        saveScreenshot(&window, "generalsettingsform-indications");
        // The window is destroyed before p and would delete its children. Without this line the
        // page would be deleted there and a second time by its unique_ptr.
        p.page->setParent(nullptr);
    }
};

// Creates the QApplication that the widgets need and runs the private slots in the order of their
// declaration.
QTEST_MAIN(TestGeneralSettingsForm)
#include "tst_generalsettingsform.moc"
