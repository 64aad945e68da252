// The raw CAN signal editor page inside the main window: the indication
// counters are stored when the page is left (a typed one also through a
// write elsewhere), CAN-ID edits reach the project when the line changes
// and count as unsaved changes for New, the Edit menu keeps its base
// answer on this page, and a signal without variable name stops the
// generation run.

#include "appfixture.h"
#include "cansignalform.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;

// The question for edits that the comparison lists: a group or message
// edit counts 1, a signal edit 2 (the signal and its group or message).
Prompt::Message unsavedQuestion(int listed = 1)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.").arg(listed),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                               QMessageBox::Save, {QStringLiteral("Show Details")});
}

void addRawCanLine(ObjectDataBase *db, quint8 line)
{
    QVERIFY(db->addNode(line, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("4")));
}

void fillRawCanLine(ObjectDataBase *db)
{
    addRawCanLine(db, 1);
    addRawCanLine(db, 2);
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase::CANID c;
    c.name = QStringLiteral("Status");
    c.direction = TX;
    c.cycletime_ms = 100;
    c.mappingcount = 4;
    QVERIFY(db->addCANID(1, 0x181, c));
    const QList<QPair<QString, quint16>> signalRows{
        {QStringLiteral("Mode"), 5}, {QStringLiteral("Low"), 102}, {QStringLiteral("High"), 102},
        {QStringLiteral("Word"), 6}};
    for (int i = 0; i < signalRows.size(); ++i) {
        ObjectDataBase::DataElement e;
        e.pos = quint8(i);
        e.name = signalRows.at(i).first;
        e.datatype = signalRows.at(i).second;
        e.varname = QStringLiteral("v_") + e.name;
        e.implementation = i == 3 ? 0 : 2;
        QVERIFY(db->addDataElement(1, 0x181, TX, quint32(i), e));
    }
    ObjectDataBase::CANID r;
    r.name = QStringLiteral("Command");
    r.direction = RX;
    QVERIFY(db->addCANID(1, 0x201 | 0x20000000, r));
    ObjectDataBase::CANID other;
    other.name = QStringLiteral("Line two");
    other.direction = TX;
    QVERIFY(db->addCANID(2, 0x7FF, other));
}

// The desktop of the CAN edition: CANopen on line 0, raw CAN on lines 1
// and 2, saved to a file and showing line 1.
class CanDesktop
{
public:
    CanDesktop()
    {
        prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                      [](QDialog *dialog) {
                          dialog->findChild<QPushButton *>("btnCANopen")->click();
                          return dialog->result();
                      });
        desktop.session.start();
        Desktop::settle();
        // The window's shortcuts (Ctrl+G) reach only the active window, which
        // a display without a window manager does not make it by itself.
        desktop.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(desktop.window()));
    }

    void build()
    {
        fillRawCanLine(desktop.db());
        if (QTest::currentTestFailed())
            return;
        desktop.window()->updateLinesComboBox();
        desktop.choose(1);
        Desktop::settle();
        prompt.file(QStringLiteral("Save Project"), folder.filePath(QStringLiteral("R.qvxp")));
        desktop.action("actionSave_Project_as")->trigger();
        Desktop::settle();
        page = desktop.window()->findChild<CANSignalForm *>();
    }

    QTreeWidget *tree() const { return page->findChild<QTreeWidget *>("treeWidget"); }
    QTableWidget *rows() const { return page->findChild<QTableWidget *>("tableDataElement"); }
    void click(QTreeWidgetItem *item)
    {
        tree()->setCurrentItem(item);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
    }
    void showStatus()
    {
        tree()->expandAll();
        click(tree()->topLevelItem(0)->child(0));
    }
    // Another page of the tool box, as a click on its title.
    void openOtherPage()
    {
        desktop.toolBox()->setCurrentIndex(desktop.pages().indexOf(QStringLiteral("Generator Output")));
        Desktop::settle();
    }

    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    CANSignalForm *page = nullptr;
};

} // namespace

class TestCANPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useEdition(QStringLiteral("CAN Corvane")); }
    void init() { clearUserSettings(); }

    void countersStoredWhenThePageIsLeft()
    {
        CanDesktop d;
        // A fresh project without a raw CAN line stays untouched.
        QVERIFY(d.desktop.db()->getGeneralSettingsValue(QStringLiteral("event_can")).isEmpty());
        QVERIFY(!d.desktop.modified());
        d.build();
        QVERIFY(d.page);
        // Showing the page wrote no counter.
        QVERIFY(d.desktop.db()->getGeneralSettingsValue(QStringLiteral("txindication_cnt")).isEmpty());
        QCOMPARE(d.desktop.pages(), (QStringList{"Common Settings", "CAN ID Database", "Generator Output"}));
        d.desktop.toolBox()->setCurrentWidget(d.page);
        Desktop::settle();
        d.showStatus();
        QCOMPARE(d.rows()->rowCount(), 4);

        auto *tabs = d.page->findChild<QTabWidget *>("tabMain");
        tabs->setCurrentIndex(0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Settings"));
        auto *counters = d.page->findChild<QTableWidget *>("tblCanIDSettings");
        QCOMPARE(counters->verticalHeaderItem(2)->text(), QStringLiteral("No of Change Indications"));
        counters->item(2, 0)->setText(QStringLiteral("3"));
        counters->item(0, 0)->setText(QStringLiteral("2"));
        saveScreenshot(d.desktop.window(), QStringLiteral("canpage-window-settings"));
        d.openOtherPage();
        QCOMPARE(d.desktop.db()->getGeneralSettingsValue(QStringLiteral("changedindication_cnt")), QStringLiteral("3"));
        QCOMPARE(d.desktop.db()->getGeneralSettingsValue(QStringLiteral("txindication_cnt")), QStringLiteral("2"));
        QVERIFY(d.desktop.db()->getGeneralSettingsValue(QStringLiteral("rxindication_cnt")).isEmpty());
        // The refresh after the stored counters keeps the shown CAN-ID.
        QCOMPARE(d.page->currentCANID(), 0x181u);
        QCOMPARE(d.page->findChild<QLineEdit *>("edtCANIDName")->text(), QStringLiteral("Status"));
        QCOMPARE(d.rows()->rowCount(), 4);
    }

    // A counter typed and not yet stored stays through the refresh for a
    // write elsewhere, which the untouched counters show, and is stored
    // when the page is left.
    void typedCounterKeptThroughAWriteElsewhere()
    {
        CanDesktop d;
        d.build();
        QVERIFY(d.page);
        d.desktop.toolBox()->setCurrentWidget(d.page);
        Desktop::settle();
        ObjectDataBase *db = d.desktop.db();
        auto *counters = d.page->findChild<QTableWidget *>("tblCanIDSettings");
        counters->item(0, 0)->setText(QStringLiteral("2"));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("rxindication_cnt"), QStringLiteral("4")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("txindication_cnt"), QStringLiteral("5")));
        QTRY_COMPARE(counters->item(1, 0)->text(), QStringLiteral("4"));
        QCOMPARE(counters->item(0, 0)->text(), QStringLiteral("2"));
        d.openOtherPage();
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("txindication_cnt")), QStringLiteral("2"));
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("rxindication_cnt")), QStringLiteral("4"));
    }

    void editsAreSavedAndAsked_data()
    {
        QTest::addColumn<bool>("signalEdit");
        QTest::newRow("cycle time") << false;
        QTest::newRow("default value") << true;
    }
    void editsAreSavedAndAsked()
    {
        QFETCH(bool, signalEdit);
        CanDesktop d;
        d.build();
        QVERIFY(d.page);
        QVERIFY(!d.desktop.modified());
        d.desktop.toolBox()->setCurrentWidget(d.page);
        Desktop::settle();
        d.showStatus();
        if (!signalEdit)
            saveScreenshot(d.desktop.window(), QStringLiteral("canpage-window"));
        if (signalEdit)
            d.rows()->item(1, 4)->setText(QStringLiteral("9"));
        else
            d.page->findChild<QTableWidget *>("tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
        // Leaving the CAN-ID saves it.
        d.click(d.tree()->topLevelItem(1));
        Desktop::settle();
        if (signalEdit) {
            ObjectDataBase::DataElement e;
            QVERIFY(d.desktop.db()->getDataElementData(1, 0x181, TX, 1, e));
            QCOMPARE(e.defaultvalue, QStringLiteral("9"));
        } else {
            ObjectDataBase::CANID c;
            QVERIFY(d.desktop.db()->getCANIDData(1, 0x181, TX, c));
            QCOMPARE(c.cycletime_ms, quint16(250));
        }
        d.prompt.message(unsavedQuestion(signalEdit ? 2 : 1), QMessageBox::Cancel);
        d.desktop.action("actionNew_Project")->trigger();
        Desktop::settle();
        QCOMPARE(d.prompt.pending(), 0);
    }

    void lineChangeAndEditMenu()
    {
        CanDesktop d;
        d.build();
        QVERIFY(d.page);
        d.desktop.toolBox()->setCurrentWidget(d.page);
        Desktop::settle();
        d.showStatus();

        // The Edit menu's Copy is not a command of this page.
        Prompt::Message notSupported;
        notSupported.icon = QMessageBox::Warning;
        notSupported.title = QStringLiteral("Not supported.");
        notSupported.text = QStringLiteral("This action is not supported in this form.");
        notSupported.buttons = QMessageBox::Ok;
        d.prompt.message(notSupported, QMessageBox::Ok);
        d.desktop.action("actionCopy")->trigger();
        QCOMPARE(d.prompt.pending(), 0);

        QStringList entries;
        d.prompt.menu([&entries](QMenu *menu) {
            menu->popup(QPoint(40, 40));
            saveScreenshot(menu, QStringLiteral("canpage-tree-menu"));
            menu->hide();
            for (const QAction *action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return static_cast<QAction *>(nullptr);
        });
        QMetaObject::invokeMethod(d.page, "on_treeWidget_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        QCOMPARE(entries, (QStringList{"Add CAN-ID", "-", "Copy CAN-ID", "Cut CAN-ID", "Paste CAN-ID", "-",
                                       "Remove CAN-ID"}));

        // A line change saves the shown CAN-ID first.
        d.page->findChild<QLineEdit *>("edtCANIDName")->setText(QStringLiteral("Renamed"));
        d.desktop.choose(2);
        Desktop::settle();
        QCOMPARE(d.desktop.db()->getCANIDName(1, 0x181, TX), QStringLiteral("Renamed"));
        QCOMPARE(d.page->currentLine(), quint8(2));
        QCOMPARE(d.tree()->topLevelItem(0)->childCount(), 1);
        QCOMPARE(d.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("ID std 2047 (0x7ff) - Line two"));
        QCOMPARE(d.tree()->topLevelItem(1)->childCount(), 0);
        QCOMPARE(d.rows()->rowCount(), 0);
        QVERIFY(!d.page->findChild<QWidget *>("frmPgn")->isEnabled());
    }

    // A signal kept in an application variable whose variable name was
    // cleared: the model check stops the run and names it, and a run that
    // skips the check writes an #error row, never an address of nothing.
    void signalWithoutVariable()
    {
        CanDesktop d;
        d.build();
        QVERIFY(d.page);
        d.desktop.toolBox()->setCurrentWidget(d.page);
        Desktop::settle();
        d.showStatus();
        QCOMPARE(d.rows()->item(0, 0)->text(), QStringLiteral("Mode"));
        d.rows()->item(0, 3)->setText(QStringLiteral(" "));
        d.click(d.tree()->topLevelItem(1));
        Desktop::settle();
        ObjectDataBase::DataElement e;
        QVERIFY(d.desktop.db()->getDataElementData(1, 0x181, TX, 0, e));
        QCOMPARE(e.varname.trimmed(), QString());

        auto *log = d.desktop.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
        d.prompt.message(ScriptedPrompt::box(QMessageBox::Critical,
                                             QStringLiteral("The project contains critical errors. Check "
                                                            "Generator Output window."),
                                             QString(), QMessageBox::Ok),
                         QMessageBox::Ok);
        QTest::keyClick(d.desktop.window(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(d.prompt.pending(), 0);
        QVERIFY2(log->toPlainText().contains(QStringLiteral("Error: The signal \"Mode\" in CAN-ID 0x181 needs a "
                                                            "variable name.")),
                 qPrintable(log->toPlainText()));
        QVERIFY(!log->toPlainText().contains(QStringLiteral("CAN-ID 0x201")));
        QVERIFY(!QFile::exists(d.folder.filePath(QStringLiteral("gen_mp.c"))));

        userSettings().setValue(QStringLiteral("General/disablecheck"), true);
        QTest::keyClick(d.desktop.window(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("Generation finished")), 30000);
        QFile source(d.folder.filePath(QStringLiteral("gen_mp.c")));
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(log->toPlainText().right(800)));
        const QByteArray text = source.readAll();
        QVERIFY(!text.contains("{ &,"));
        QVERIFY(text.contains("#error \"line 1, CAN-ID 385, data element 0: signal without variable name\"\n"
                              "\t{ 0, 8u, CORE_DTYPE_U8 }"));
    }
};

QTEST_MAIN(TestCANPage)
#include "tst_canpage.moc"
