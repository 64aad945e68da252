// The settings pages beside Project Diff, which takes a general setting
// ("Co node id") over from another project while a page shows values the
// user typed and has not left. Every refresh for the take-over builds the
// further hardware target tabs of Common Settings anew; what the user typed
// anywhere on a page, those tabs included, stays, the target tab shown
// stays shown, and leaving the page and Save store it. The file is read
// back with sqlite3, as the next program to open it would find it.

#include "settingstakeover.h"

#include "canopenstacksettingsform.h"
#include "devicedescriptionform.h"
#include "generalsettingsform3.h"
#include "j1939settingsform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabBar>

namespace {

// What the user does on the page before the take-over.
enum Edit {
    CommonCell,     // Common Settings, "Additional user transmit messages"
    FirstTarget,    // Common Settings, Target 1: timer and defines
    FurtherTarget,  // Common Settings, target "T1": timer and defines
    AddedTarget,    // Common Settings, a target added and its timer typed
    RenamedTarget,  // Common Settings, target "T1" renamed
    StackCell,      // CANopen Stack Settings, application header
    J1939Cell,      // J1939 Configuration, start address of line 1
    DescriptionText // CANopen Device Description, "Created by"
};

// One stored value to look for in the saved file: the table, the item, the
// line's element of a per-line list (-1: the whole value) and the text.
struct Stored
{
    QString table;
    QString item;
    int line;
    QString value;
};

template <class T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The rows of a settings table of the saved file, read by sqlite3 itself.
QMap<QString, QString> savedTable(const QString &file, const QString &table)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-json"), file, QStringLiteral("SELECT item, value FROM %1").arg(table)});
    if (!sqlite.waitForFinished(30000))
        return {};
    QMap<QString, QString> rows;
    const QJsonArray array = QJsonDocument::fromJson(sqlite.readAllStandardOutput()).array();
    for (const QJsonValue &row : array)
        rows.insert(row.toObject().value(QStringLiteral("item")).toString(),
                    row.toObject().value(QStringLiteral("value")).toString());
    return rows;
}

QString savedValue(const QString &file, const Stored &stored)
{
    const QString value = savedTable(file, stored.table).value(stored.item, QStringLiteral("<none>"));
    if (stored.line < 0)
        return value;
    const QStringList elements = value.split(QLatin1Char(','));
    return elements.value(qMin(stored.line, elements.size() - 1));
}

// The cell as the user's editor leaves it.
void typeCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->item(row, column)->setData(Qt::EditRole, text);
}

QString cellText(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Appends a line at the end of the text, typed.
void appendLine(QPlainTextEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, text);
}

// A click on the tab of that index.
void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

// The entry of the target tabs' menu over the current tab.
void targetMenu(SettingsDesktop &d, QTabWidget *tabs, const QString &entry)
{
    QTabBar *bar = tabs->tabBar();
    const QPoint at = bar->mapTo(tabs, bar->tabRect(tabs->currentIndex()).center());
    d.prompt.menu(odfixture::chooseEntry(entry));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
    QCoreApplication::sendEvent(tabs, &menu);
    QCOMPARE(d.prompt.pending(), 0);
}

const QString OldDefines = QStringLiteral("#define OLD 1");
const QString HwDefines = QStringLiteral("#define HW 1");
const QString MyLine = QStringLiteral("#define MINE 2");

} // namespace

class TestSettingsPagesBeside : public QObject
{
    Q_OBJECT

private slots:
    void typedValuesThroughTakeOver_data();
    void typedValuesThroughTakeOver();
};

void TestSettingsPagesBeside::typedValuesThroughTakeOver_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("typed");
    const QPair<int, const char *> edits[] = {{CommonCell, "Common Settings, user transmit messages"},
                                              {FirstTarget, "Common Settings, Target 1"},
                                              {FurtherTarget, "Common Settings, target T1"},
                                              {AddedTarget, "Common Settings, target added"},
                                              {RenamedTarget, "Common Settings, target T1 renamed"},
                                              {StackCell, "CANopen Stack Settings, application header"},
                                              {J1939Cell, "J1939 Configuration, start address"},
                                              {DescriptionText, "CANopen Device Description, created by"}};
    for (const auto &edit : edits) {
        for (bool typed : {true, false}) {
            // Only looked at, the added or renamed target is the target T1.
            if ((edit.first == AddedTarget || edit.first == RenamedTarget) && !typed)
                continue;
            QTest::addRow("%s, %s", edit.second, typed ? "typed and not left" : "only looked at")
                << edit.first << typed;
        }
    }
}

void TestSettingsPagesBeside::typedValuesThroughTakeOver()
{
    QFETCH(int, edit);
    QFETCH(bool, typed);

    // Line 0 CANopen, line 1 J1939; a second hardware target "T1".
    SettingsDesktop d;
    d.start({1, 2});
    ObjectDataBase *db = d.db();
    const QList<QPair<QString, QString>> general = {
        {"user_tx_cob", "3"},         {"user_rx_cob", "2"},
        {"co_timer_interval", "1000"}, {"hw_defines", HwDefines},
        {"targetsettings_cnt", "2"},  {"targetsettings_active", "-1"},
        {"targetsettings_1_name", "T1"}, {"targetsettings_1_timer", "1000"},
        {"targetsettings_1_defines", OldDefines}, {"applicationheader", "app.h"}};
    for (const auto &item : general)
        QVERIFY(db->setGeneralSettingsValue(item.first, item.second));
    QVERIFY(db->setJ1939SettingsValueLine(QStringLiteral("startaddress"), QStringLiteral("0x80"), 1));
    db->setDescriptionSettingsLine(0);
    QVERIFY(db->setDescriptionSettingsValue(QStringLiteral("CreatedBy"), QStringLiteral("Me")));
    // The other project differs in the node-ID and the receive messages
    // (which Common Settings shows: its refresh is seen).
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("7")));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("user_rx_cob"), QStringLiteral("4")));
    Desktop::settle();
    d.saveAs(QStringLiteral("other.qvxp"));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("5")));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("user_rx_cob"), QStringLiteral("2")));
    Desktop::settle();
    d.saveAs();

    const bool common = edit <= RenamedTarget;
    QList<Stored> expected;
    QWidget *page = nullptr;
    QTabWidget *targets = nullptr;
    int targetTab = -1;
    // Checks after the take-over that the page shows what the user left.
    std::function<void()> shows;

    if (common) {
        page = d.showPage<GeneralSettingsForm3>(QStringLiteral("Common Settings"));
        QVERIFY(page);
        auto *tabs = child<QTabWidget>(page, "tabWidget");
        targets = child<QTabWidget>(page, "tabWidget_2");
        if (edit == CommonCell) {
            auto *cells = child<QTableWidget>(page, "tblCommon");
            QCOMPARE(cellText(cells, 1, 1), QStringLiteral("3"));
            if (typed)
                typeCell(cells, 1, 1, QStringLiteral("9"));
            const QString value = typed ? QStringLiteral("9") : QStringLiteral("3");
            expected << Stored{"GeneralSettings", "user_tx_cob", -1, value};
            shows = [cells, value] { QCOMPARE(cellText(cells, 1, 1), value); };
        } else {
            clickTab(tabs, tabs->indexOf(child<QWidget>(page, "tab_7")));
            QCOMPARE(targets->count(), 2);
            QCOMPARE(targets->tabText(1), QStringLiteral("T1"));
            targetTab = edit == FirstTarget ? 0 : 1;
            clickTab(targets, targetTab);
        }
        if (edit == FirstTarget) {
            auto *cells = child<QTableWidget>(page, "tblHardware");
            auto *defines = child<QPlainTextEdit>(page, "textHDefines");
            QCOMPARE(cellText(cells, 0, 1), QStringLiteral("1000"));
            if (typed) {
                typeCell(cells, 0, 1, QStringLiteral("1500"));
                appendLine(defines, MyLine);
            }
            const QString timer = typed ? QStringLiteral("1500") : QStringLiteral("1000");
            const QString text = typed ? HwDefines + QLatin1Char('\n') + MyLine : HwDefines;
            expected << Stored{"GeneralSettings", "co_timer_interval", -1, timer}
                     << Stored{"GeneralSettings", "hw_defines", -1, text};
            shows = [cells, defines, timer, text] {
                QCOMPARE(cellText(cells, 0, 1), timer);
                QCOMPARE(defines->toPlainText(), text);
            };
        }
        if (edit == FurtherTarget || edit == AddedTarget) {
            if (edit == AddedTarget) {
                targetMenu(d, targets, QStringLiteral("Add new target"));
                QCOMPARE(targets->count(), 3);
                targetTab = 2;
                clickTab(targets, targetTab);
            }
            const QString prefix = QStringLiteral("targetsettings_%1_").arg(targetTab);
            // The tab's own widgets are found anew: the refresh replaces
            // them.
            auto cells = [targets, targetTab] { return child<QTableWidget>(targets->widget(targetTab), "tblTarget"); };
            auto defines = [targets, targetTab] {
                return child<QPlainTextEdit>(targets->widget(targetTab), "txtTargetDefines");
            };
            QCOMPARE(cellText(cells(), 0, 1), edit == AddedTarget ? QStringLiteral("10000") : QStringLiteral("1000"));
            QString timer = QStringLiteral("1000");
            QString text = OldDefines;
            if (edit == AddedTarget) {
                typeCell(cells(), 0, 1, QStringLiteral("2000"));
                timer = QStringLiteral("2000");
                text = QString();
                expected << Stored{"GeneralSettings", "targetsettings_cnt", -1, "3"}
                         << Stored{"GeneralSettings", prefix + "name", -1, "Target 3"};
            } else if (typed) {
                typeCell(cells(), 0, 1, QStringLiteral("1500"));
                appendLine(defines(), MyLine);
                timer = QStringLiteral("1500");
                text = OldDefines + QLatin1Char('\n') + MyLine;
            }
            expected << Stored{"GeneralSettings", prefix + "timer", -1, timer}
                     << Stored{"GeneralSettings", prefix + "defines", -1, text}
                     << Stored{"GeneralSettings", "targetsettings_1_name", -1, "T1"};
            shows = [targets, targetTab, cells, defines, timer, text] {
                QVERIFY(targetTab < targets->count());
                QCOMPARE(cellText(cells(), 0, 1), timer);
                QCOMPARE(defines()->toPlainText(), text);
            };
        }
        if (edit == RenamedTarget) {
            targetMenu(d, targets, QStringLiteral("Rename target"));
            auto *editor = qobject_cast<QLineEdit *>(targets->tabBar()->tabButton(1, QTabBar::LeftSide));
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("T1"));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("Board"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(targets->tabText(1), QStringLiteral("Board"));
            expected << Stored{"GeneralSettings", "targetsettings_1_name", -1, "Board"}
                     << Stored{"GeneralSettings", "targetsettings_1_timer", -1, "1000"};
            shows = [targets] {
                QCOMPARE(targets->count(), 2);
                QCOMPARE(targets->tabText(1), QStringLiteral("Board"));
            };
        }
    } else if (edit == StackCell) {
        page = d.showPage<CANopenStackSettingsForm>(QStringLiteral("CANopen Stack Settings"));
        QVERIFY(page);
        auto *cells = child<QTableWidget>(page, "tblCANopen");
        QCOMPARE(cellText(cells, 0, 1), QStringLiteral("app.h"));
        if (typed)
            typeCell(cells, 0, 1, QStringLiteral("mine.h"));
        const QString value = typed ? QStringLiteral("mine.h") : QStringLiteral("app.h");
        expected << Stored{"GeneralSettings", "applicationheader", -1, value};
        shows = [cells, value] { QCOMPARE(cellText(cells, 0, 1), value); };
    } else if (edit == J1939Cell) {
        d.showLine(1);
        page = d.showPage<J1939SettingsForm>(QStringLiteral("J1939 Configuration"));
        QVERIFY(page);
        auto *cells = child<QTableWidget>(page, "tableWidget");
        QCOMPARE(cellText(cells, 0, 0), QStringLiteral("0x80"));
        if (typed)
            typeCell(cells, 0, 0, QStringLiteral("0x90"));
        const QString value = typed ? QStringLiteral("0x90") : QStringLiteral("0x80");
        expected << Stored{"J1939Settings", "startaddress", 1, value};
        shows = [cells, value] { QCOMPARE(cellText(cells, 0, 0), value); };
    } else {
        page = d.showPage<DeviceDescriptionForm>(QStringLiteral("CANopen Device Description"));
        QVERIFY(page);
        auto *createdBy = child<QLineEdit>(page, "edtCreatedBy");
        QCOMPARE(createdBy->text(), QStringLiteral("Me"));
        if (typed) {
            QTest::keyClick(createdBy, Qt::Key_End);
            QTest::keyClicks(createdBy, QStringLiteral(" and you"));
        }
        const QString value = typed ? QStringLiteral("Me and you") : QStringLiteral("Me");
        expected << Stored{"DescriptionSettings", "CreatedBy", -1, value};
        shows = [createdBy, value] { QCOMPARE(createdBy->text(), value); };
    }
    if (QTest::currentTestFailed())
        return;
    QVERIFY(page->isVisible());

    takeOverSettings(d, d.path(QStringLiteral("other.qvxp")), {"co_node_id", "user_rx_cob"});
    if (QTest::currentTestFailed())
        return;
    // Common Settings has refreshed for the take-over.
    auto *commonPage = d.window()->findChild<GeneralSettingsForm3 *>();
    QTRY_COMPARE(cellText(child<QTableWidget>(commonPage, "tblCommon"), 2, 1), QStringLiteral("4"));
    Desktop::settle();
    QVERIFY(page->isVisible());
    shows();
    if (QTest::currentTestFailed())
        return;
    if (targets)
        QCOMPARE(targets->currentIndex(), targetTab < 0 ? 0 : targetTab);

    d.leavePage();
    d.desktop->action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(!d.desktop->modified());

    const QString file = d.path();
    expected << Stored{"GeneralSettings", "co_node_id", -1, "7"} << Stored{"GeneralSettings", "user_rx_cob", -1, "4"};
    for (const Stored &stored : qAsConst(expected))
        QVERIFY2(savedValue(file, stored) == stored.value,
                 qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                                .arg(stored.table, stored.item, savedValue(file, stored), stored.value)));
}

QTEST_MAIN(TestSettingsPagesBeside)
#include "tst_settingspagesbeside.moc"
