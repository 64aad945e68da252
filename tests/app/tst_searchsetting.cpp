// The settings search over a fixture of pages (tool box, tab widget,
// labels, check boxes, group boxes, a table), its use from the generator
// output, and the SQL console with its log.

#include "appfixture.h"
#include "debugconsoledialog.h"
#include "generatoroutputform.h"
#include "searchsettingdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The style sheets are compared as text, so this string must match the dialog's own to the last
// character, blanks and semicolon included.
const QString HitStyle = QStringLiteral("background-color: rgb(255, 222, 166);");

// Page 0: label "Node-Id", a hidden label "Node hidden"; page 1: a tab
// widget whose second tab holds the check box "Node guarding" and the group
// box "Timing"; page 2: a table with a cell "node list" and a cell without
// text whose tool tip names the node.
struct Pages
{
    // Owns all the widgets below through Qt's parent chain, so the raw pointers must not be
    // deleted. In the tests the dialog is declared after the pages and is therefore destroyed
    // first, while the widgets it searches still exist.
    QWidget area;
    QToolBox *toolBox;
    QLabel *nodeId;
    QLabel *hidden;
    QTabWidget *tabs;
    QCheckBox *guarding;
    QGroupBox *timing;
    QTableWidget *table;
    QTableWidgetItem *listCell;
    QTableWidgetItem *tipCell;

    Pages()
    {
        auto *layout = new QVBoxLayout(&area);
        toolBox = new QToolBox(&area);
        layout->addWidget(toolBox);

        auto *first = new QWidget;
        auto *firstLayout = new QVBoxLayout(first);
        nodeId = new QLabel(QStringLiteral("Node-Id"), first);
        hidden = new QLabel(QStringLiteral("Node hidden"), first);
        firstLayout->addWidget(nodeId);
        firstLayout->addWidget(hidden);
        toolBox->addItem(first, QStringLiteral("Common"));

        auto *second = new QWidget;
        auto *secondLayout = new QVBoxLayout(second);
        tabs = new QTabWidget(second);
        secondLayout->addWidget(tabs);
        tabs->addTab(new QLabel(QStringLiteral("Baud rate")), QStringLiteral("Bus"));
        auto *monitoring = new QWidget;
        auto *monitoringLayout = new QVBoxLayout(monitoring);
        guarding = new QCheckBox(QStringLiteral("Node guarding"), monitoring);
        timing = new QGroupBox(QStringLiteral("Timing"), monitoring);
        monitoringLayout->addWidget(guarding);
        monitoringLayout->addWidget(timing);
        // The check box lies two levels deep, on tool box page 1 and there on tab 1. A search that
        // reaches it has to switch both.
        tabs->addTab(monitoring, QStringLiteral("Monitoring"));
        toolBox->addItem(second, QStringLiteral("Stack"));

        // Created without a parent, the table gets one from addItem(), and it owns its two items
        // itself.
        table = new QTableWidget(2, 2);
        listCell = new QTableWidgetItem(QStringLiteral("node list"));
        // The cell has no text, so only the tool tip can make it a hit.
        tipCell = new QTableWidgetItem;
        tipCell->setToolTip(QStringLiteral("NMT node state"));
        table->setItem(0, 1, listCell);
        table->setItem(1, 0, tipCell);
        toolBox->addItem(table, QStringLiteral("Table"));

        area.resize(500, 400);
        area.show();
        // Hidden expressly, unlike the widgets on the pages in the background. The check box on
        // page 1 is not on the screen either while page 0 is shown, yet it must be found, so being
        // visible at the moment cannot decide what counts as a hit.
        hidden->hide();
    }
};

QString info(SearchSettingDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
}

// Searches as a user would, with the edit and the button. When the text is already there the edit
// is left alone, so a repeated call moves on to the next hit instead of starting a new search.
void search(SearchSettingDialog &dialog, const QString &text)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtSearchText"));
    if (edit->text() != text)
        edit->setText(text);
    dialog.findChild<QPushButton *>(QStringLiteral("btnSearchNext"))->click();
}

} // namespace

// Every test builds its own pages or desktop, so neither a highlight nor the position in the hits
// passes from one test to another.
class TestSearchSetting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void walkThroughHits();
    void emptyAndMissing_data();
    void emptyAndMissing();
    void closingRestores();
    void directSearchFromOutput();
    void consoleRunsSql();
    void consoleKeepsLog();
};

void TestSearchSetting::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

// Goes once round all hits and over the end to the first again. At each step it checks three
// things: the status text, that the pages have been switched to the hit, and that the highlight
// before it is gone.
void TestSearchSetting::walkThroughHits()
{
    Pages pages;
    QVERIFY(QTest::qWaitForWindowExposed(&pages.area));
    SearchSettingDialog dialog(&pages.area);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Search configuration"));
    dialog.show();

    // Labels first, then check boxes, then tables; the hidden label is no
    // hit, the table is one (its cell and the cell's tool tip).
    search(dialog, QStringLiteral("node"));
    // "node" finds "Node-Id" whatever the case of the letters. The three hits are the label, the
    // check box and the table, which counts once although two of its cells match.
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 3"));
    QCOMPARE(pages.toolBox->currentIndex(), 0);
    QCOMPARE(pages.nodeId->styleSheet(), HitStyle);
    saveScreenshot(&pages.area, QStringLiteral("search_highlight_label"));

    search(dialog, QStringLiteral("node"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 2 of 3"));
    QCOMPARE(pages.toolBox->currentIndex(), 1);
    QCOMPARE(pages.tabs->currentIndex(), 1);
    QCOMPARE(pages.guarding->styleSheet(), HitStyle);
    QCOMPARE(pages.nodeId->styleSheet(), QString());

    search(dialog, QStringLiteral("node"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 3 of 3"));
    QCOMPARE(pages.toolBox->currentIndex(), 2);
    QCOMPARE(pages.guarding->styleSheet(), QString());
    // The two kinds of match in a table are marked differently: a cell found by its text gets a
    // text colour, a cell found by its tool tip a half transparent background.
    QCOMPARE(pages.listCell->foreground().color(), QColor(255, 140, 50));
    QCOMPARE(pages.tipCell->background().color(), QColor(255, 140, 50, 50));
    saveScreenshot(&pages.area, QStringLiteral("search_highlight_table"));
    saveScreenshot(&dialog, QStringLiteral("search_dialog"));

    search(dialog, QStringLiteral("node"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 3"));
    QCOMPARE(pages.toolBox->currentIndex(), 0);
    // Leaving the table must undo both marks. The background is compared with alpha 0, whereas a
    // cell without any brush would report opaque black, so the reset has to set a transparent
    // colour and not just drop the brush.
    QCOMPARE(pages.listCell->foreground().color(), QColor(0, 0, 0));
    QCOMPARE(pages.tipCell->background().color(), QColor(0, 0, 0, 0));

    // A new search starts at its first hit; a group box title is searched.
    search(dialog, QStringLiteral("TIMING"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 1"));
    QCOMPARE(pages.timing->styleSheet(), HitStyle);
    // A leading blank is part of the text.
    search(dialog, QStringLiteral(" guarding"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 1"));
    // The text is not trimmed: " guarding" stands inside "Node guarding", but no blank comes
    // before "Node-Id", so this search finds nothing.
    search(dialog, QStringLiteral(" Node-Id"));
    QCOMPARE(info(dialog), QStringLiteral("Nothing found"));
}

// Text made up of blanks only is treated like no text, although a blank in front of a word does
// count in a search.
void TestSearchSetting::emptyAndMissing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("empty") << "" << "Nothing to search for";
    QTest::newRow("blanks") << "   " << "Nothing to search for";
    QTest::newRow("no hit") << "xyz" << "Nothing found";
}

void TestSearchSetting::emptyAndMissing()
{
    QFETCH(QString, text);
    QFETCH(QString, status);

    Pages pages;
    SearchSettingDialog dialog(&pages.area);
    // Makes a hit first, so that there is a highlight which the following search has to remove.
    search(dialog, QStringLiteral("Node-Id"));
    QCOMPARE(pages.nodeId->styleSheet(), HitStyle);
    search(dialog, text);
    QCOMPARE(info(dialog), status);
    // The previous highlight goes in any case.
    QCOMPARE(pages.nodeId->styleSheet(), QString());
}

// Three searches walk over the label, the check box and the table, so every kind of mark has been
// set once before the dialog closes. Closing has to undo them and also empties the edit and the
// status. The hits count from 1 again after the third.
void TestSearchSetting::closingRestores()
{
    Pages pages;
    SearchSettingDialog dialog(&pages.area);
    dialog.show();
    search(dialog, QStringLiteral("node"));
    search(dialog, QStringLiteral("node"));
    search(dialog, QStringLiteral("node"));
    QCOMPARE(pages.listCell->foreground().color(), QColor(255, 140, 50));
    dialog.close();
    QCOMPARE(pages.nodeId->styleSheet(), QString());
    QCOMPARE(pages.guarding->styleSheet(), QString());
    QCOMPARE(pages.listCell->foreground().color(), QColor(0, 0, 0));
    QCOMPARE(pages.tipCell->background().color(), QColor(0, 0, 0, 0));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtSearchText"))->text(), QString());
    QCOMPARE(info(dialog), QString());
    // The held search goes on where it was.
    dialog.show();
    search(dialog, QStringLiteral("node"));
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 3"));
}

// Drives the search by the signal of the generator output, as the real main window has connected
// it, and checks the dialog that this brings up.
void TestSearchSetting::directSearchFromOutput()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    desktop.window()->show();
    Desktop::settle();
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    emit output->searchRequest(QStringLiteral("no such setting"));
    // The application object finds only its own children, while a dialog may be a window of its
    // own. The list of top-level widgets is therefore the second place to look, and the pointer
    // stays null if neither has it.
    auto *dialog = qApp->findChild<SearchSettingDialog *>();
    if (!dialog) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((dialog = qobject_cast<SearchSettingDialog *>(top)))
                break;
        }
    }
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtSearchText"))->text(), QStringLiteral("no such setting"));
    QCOMPARE(info(*dialog), QStringLiteral("Nothing found"));
    // The same text again is a new search, not the next hit.
    emit output->searchRequest(QStringLiteral("Limit Check"));
    // How many hits there are depends on the real window's pages, so only the start of the text is
    // fixed. The second request must give exactly the same text, since a step to the next hit
    // would change the number.
    const QString first = info(*dialog);
    QVERIFY(first.startsWith(QStringLiteral("Showing widget 1 of ")));
    emit output->searchRequest(QStringLiteral("Limit Check"));
    QCOMPARE(info(*dialog), first);
}

// Follows the console from a run without a database over a good statement to a faulty one, reading
// the log after each.
void TestSearchSetting::consoleRunsSql()
{
    // A console loads the log that an earlier one left behind, so an old file would stand in front
    // of the expected text.
    QFile::remove(DebugConsoleDialog::logFilePath());
    ObjectDataBase db;
    db.createNewDataBase();
    DebugConsoleDialog console;
    QCOMPARE(console.windowTitle(), QStringLiteral("Debug Window"));
    auto *log = console.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    auto *input = console.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_2"));
    auto *run = console.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QCOMPARE(run->text(), QStringLiteral("SQL command"));

    input->setPlainText(QStringLiteral("SELECT 1, 'a', 2.5 UNION ALL SELECT 4, 'b', 6"));
    run->click(); // no database yet: nothing happens
    QCOMPARE(log->toPlainText(), QString());
    console.setDatabase(&db);
    run->click();
    // The statement is repeated with 1 for success, and then each row stands on a line with a bar
    // after every value. The faulty statement further down gets 0 instead.
    QCOMPARE(log->toPlainText(), QStringLiteral("new DB set\n"
                                                "SELECT 1, 'a', 2.5 UNION ALL SELECT 4, 'b', 6 1\n"
                                                "1|a|2.5|\n4|b|6|\n"));
    input->setPlainText(QStringLiteral("SELEC x"));
    run->click();
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(4), QStringLiteral("SELEC x 0"));
    QVERIFY(lines.at(5).contains(QStringLiteral("syntax error")));
    // The faulty statement stays in the input and can be corrected there.
    QCOMPARE(input->toPlainText(), QStringLiteral("SELEC x"));
    console.show();
    console.resize(842, 555);
    saveScreenshot(&console, QStringLiteral("debug_console"));
}

// Writes a log with one console and reads it back with another. The characters outside ASCII would
// show a change of encoding between saving and loading.
void TestSearchSetting::consoleKeepsLog()
{
    const QString path = DebugConsoleDialog::logFilePath();
    // Takes away the whole folder with all its contents, not just the log, so that saving has to
    // create it again.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    {
        // The block ends the first console's life before the file is checked, because the log is
        // saved by then and the second console must find it complete.
        DebugConsoleDialog console;
        console.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))
            ->setPlainText(QStringLiteral("typed by hand: Grüße, µs\n"));
        console.addText(QStringLiteral("last line"));
    }
    // The folder is made for the log; the text comes back whole. New lines
    // go where the log's cursor stands, here at its start.
    QVERIFY(QFileInfo::exists(path));
    DebugConsoleDialog again;
    QCOMPARE(again.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText(),
             QStringLiteral("last line\ntyped by hand: Grüße, µs\n"));
    // A loaded log is continued at its end.
    again.setDatabase(nullptr);
    QCOMPARE(again.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText(),
             QStringLiteral("last line\ntyped by hand: Grüße, µs\nnew DB set\n"));
}

// Supplies main() with the application object that widgets need. The moc file included after it
// belongs to the test class declared in this source file.
QTEST_MAIN(TestSearchSetting)
#include "tst_searchsetting.moc"
