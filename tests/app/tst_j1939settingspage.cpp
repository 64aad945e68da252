// The "J1939 Configuration" page in the main window of the CAN edition, on
// a project of two J1939 lines (0 and 1) and a CANopen line (2): edits
// through its widgets reach the project when the page is left, how stored
// texts read back, writes from elsewhere (also beside values the user
// typed), the CiA 510 server switch and the settings search.

#include "j1939settingsform.h"
#include "settingsfixture.h"
#include "settingspagecycle.h"
#include "settingsvalues.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace {

const QString PageTitle = QStringLiteral("J1939 Configuration");

template <class T> T *child(QWidget *page, const char *name)
{
    T *widget = page->findChild<T *>(name);
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

// Opens the editor of a cell of the NAME table and types the text into
// it; the editor stays open until commit().
QLineEdit *typeIntoCell(QTableWidget *table, int row, const QString &text)
{
    table->editItem(table->item(row, 0));
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(row, 0)));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

// Return commits the editor's text to the cell; the delegate does so
// through a queued call.
void commit(QLineEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QCheckBox *dmBox(QWidget *page, const char *table, int dm)
{
    QWidget *cell = child<QTableWidget>(page, table)->cellWidget(dm - 1, 0);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

} // namespace

class TestJ1939SettingsPage : public QObject
{
    Q_OBJECT

    SettingsDesktop *d = nullptr;

    QString j1939(const char *key) const { return d->db()->getJ1939SettingsValue(QLatin1String(key)); }
    bool hasJ1939(const char *key) const { return d->db()->existJ1939SettingsValue(QLatin1String(key)); }
    void store(const char *key, const QString &value)
    {
        QVERIFY(d->db()->setJ1939SettingsValue(QLatin1String(key), value));
        Desktop::settle();
    }

private slots:
    void init()
    {
        d = new SettingsDesktop;
        d->start({2, 2, 1});
        // Line 0 was CANopen when its pages were built; a line change
        // builds them for J1939.
        d->showLine(1);
        d->showLine(0);
    }
    void cleanup()
    {
        delete d;
        d = nullptr;
    }
    void editsThroughTheWidgets();
    void storedTexts_data();
    void storedTexts();
    void projectWithoutSettings();
    void writesFromElsewhere();
    void typedValuesKeptThroughWrites_data();
    void typedValuesKeptThroughWrites();
    void keptValues();
    void cia510ServerAddsTheObjectPage();
    void searchFindsTheDiagnosticTable();
};

void TestJ1939SettingsPage::editsThroughTheWidgets()
{
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    QVERIFY(page->isEnabled());
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    auto *name = child<QTableWidget>(page, "tableWidget");
    QLineEdit *editor = typeIntoCell(name, 0, QStringLiteral("0x80"));
    QVERIFY(editor);
    commit(editor);
    d->showLine(1);
    QCOMPARE(d->db()->getJ1939SettingsValueLine(QStringLiteral("startaddress"), 0), QStringLiteral("0x80"));
    page = d->showPage<J1939SettingsForm>(PageTitle);
    QCOMPARE(name->item(0, 0)->text(), QStringLiteral("0x80"));
    editor = typeIntoCell(name, 0, QStringLiteral("0x81"));
    QVERIFY(editor);
    commit(editor);
    page->window()->resize(1000, 900);
    saveScreenshot(page, QStringLiteral("j1939settings-tab0"));

    // The enabling rule of each box, then the edits of tab 1.
    tabs->setCurrentIndex(1);
    struct Rule
    {
        const char *box;
        QList<const char *> widgets;
    };
    const QList<Rule> rules = {{"cbNmea2000", {"lblNmeaGroupInd", "spNmeaGroupInd"}},
                               {"cbJ1939Safety", {"edtSDGLoopCounter", "edtSDGTimer"}},
                               {"cbDiag", {"tblDiagnostic", "leReceiveSize", "leTransmitSize"}},
                               {"cbDiagTool", {"tblDiagnosticTool", "leReceiveSizeTool", "leTransmitSizeTool"}}};
    for (const Rule &rule : rules) {
        auto *box = child<QCheckBox>(page, rule.box);
        QVERIFY(!box->isChecked());
        for (const char *w : rule.widgets)
            QVERIFY2(!child<QWidget>(page, w)->isEnabled(), w);
        box->click();
        for (const char *w : rule.widgets)
            QVERIFY2(child<QWidget>(page, w)->isEnabled(), w);
    }
    QVERIFY(child<QLabel>(page, "label_12")->isEnabled());
    // CAN FD is off in this project.
    for (const char *w : {"cbFD11bitMulti", "lblFD", "edtMPGBuffer"})
        QVERIFY2(!child<QWidget>(page, w)->isEnabled(), w);
    QVERIFY(!child<QCheckBox>(page, "cbBitwiseMapping")->isVisible());

    child<QCheckBox>(page, "cbAddressClaiming")->click();
    child<QCheckBox>(page, "cbBam")->click();
    child<QSpinBox>(page, "spBamCycleTime")->setValue(100);
    child<QCheckBox>(page, "cbCMDT")->click();
    child<QSpinBox>(page, "spCMDTMax")->setValue(16);
    QTest::keyClicks(child<QLineEdit>(page, "edtSDGLoopCounter"), QStringLiteral("123"));
    QTest::keyClicks(child<QLineEdit>(page, "edtSDGTimer"), QStringLiteral("654321"));
    saveScreenshot(page, QStringLiteral("j1939settings-tab1"));
    tabs->setCurrentIndex(2);
    dmBox(page, "tblDiagnostic", 1)->click();
    child<QLineEdit>(page, "leReceiveSize")->clear();
    saveScreenshot(page, QStringLiteral("j1939settings-tab2"));
    tabs->setCurrentIndex(3);
    dmBox(page, "tblDiagnosticTool", 9)->click();
    saveScreenshot(page, QStringLiteral("j1939settings-tab3"));

    d->leavePage();
    QCOMPARE(j1939("startaddress"), QStringLiteral("0x80,0x81"));
    QCOMPARE(j1939("addresscapable"), QStringLiteral("1"));
    QCOMPARE(j1939("bamsupport"), QStringLiteral("1"));
    QCOMPARE(j1939("bamcycletime"), QStringLiteral("100"));
    QCOMPARE(j1939("cmdtsupport"), QStringLiteral("1"));
    QCOMPARE(j1939("cmdtpackets"), QStringLiteral("16"));
    QCOMPARE(j1939("safetysupport"), QStringLiteral("1"));
    QCOMPARE(j1939("sdm_loop_counter"), QStringLiteral("123"));
    QCOMPARE(j1939("sdm_timer_interval"), QStringLiteral("654321"));
    QCOMPARE(j1939("nmea2000support"), QStringLiteral("1"));
    QCOMPARE(j1939("diagsupport"), QStringLiteral("1"));
    QCOMPARE(j1939("diagtoolsupport"), QStringLiteral("1"));
    QCOMPARE(j1939("diagsupport_dm1"), QStringLiteral("1"));
    QCOMPARE(j1939("diagsupport_dmtool9"), QStringLiteral("1"));
    QCOMPARE(j1939("dm_receivesize"), QString());
    // What was not edited is not written: the defaults shown stay absent.
    for (const char *key : {"diagsupport_dm2", "diagsupport_dm9", "dm_transmitsize", "propsupport"})
        QVERIFY2(!hasJ1939(key), key);

    // The empty size shows "200" again after a reload.
    d->showLine(0);
    QCOMPARE(child<QLineEdit>(page, "leReceiveSize")->text(), QStringLiteral("200"));
    QCOMPARE(name->item(0, 0)->text(), QStringLiteral("0x80"));

    // Line 2 is CANopen: the page is disabled there and its save stores
    // nothing.
    const QStringList keys = d->db()->getJ1939SettingsKeys();
    d->showLine(2);
    QVERIFY(!page->isEnabled());
    d->notices.clear();
    d->showLine(0);
    QCOMPARE(d->notices.count(ObjectDataBase::ChangeSet::J1939SettingsChanged), 0);
    QCOMPARE(d->db()->getJ1939SettingsKeys(), keys);
    QCOMPARE(j1939("startaddress"), QStringLiteral("0x80,0x81"));
    QVERIFY(page->isEnabled());
    QCOMPARE(d->prompt.pending(), 0);
}

void TestJ1939SettingsPage::storedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("BAM 0") << "bamcycletime" << "0" << "spBamCycleTime" << QVariant(50);
    QTest::newRow("BAM 256") << "bamcycletime" << "256" << "spBamCycleTime" << QVariant(50);
    QTest::newRow("BAM 5") << "bamcycletime" << "5" << "spBamCycleTime" << QVariant(10);
    QTest::newRow("BAM 300") << "bamcycletime" << "300" << "spBamCycleTime" << QVariant(44);
    QTest::newRow("BAM 0x64") << "bamcycletime" << "0x64" << "spBamCycleTime" << QVariant(100);
    QTest::newRow("count clamped") << "cmdtpackets" << "300" << "spCMDTMax" << QVariant(255);
    QTest::newRow("count hexadecimal") << "txindication_cnt" << "0x3" << "spTxInd" << QVariant(3);
    QTest::newRow("count unreadable") << "rxindication_cnt" << "many" << "spRxInd" << QVariant(0);
    QTest::newRow("switch 0x1") << "bamsupport" << "0x1" << "cbBam" << QVariant(true);
    QTest::newRow("switch -1") << "cmdtsupport" << "-1" << "cbCMDT" << QVariant(false);
    QTest::newRow("switch text") << "requestsupport" << "yes" << "cbRequest" << QVariant(false);
    QTest::newRow("address claiming -1") << "addresscapable" << "-1" << "cbAddressClaiming" << QVariant(true);
    QTest::newRow("DM switch 0x1") << "diagsupport_dm1" << "0x1" << "dm1" << QVariant(false);
    QTest::newRow("DM switch 2") << "diagsupport_dm1" << "2" << "dm1" << QVariant(true);
    QTest::newRow("FD 11 bit 257") << "j1939fd_11bitmultipg" << "257" << "cbFD11bitMulti" << QVariant(true);
    QTest::newRow("FD 11 bit 0x1") << "j1939fd_11bitmultipg" << "0x1" << "cbFD11bitMulti" << QVariant(false);
}

void TestJ1939SettingsPage::storedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, widget);
    QFETCH(QVariant, shown);

    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    store(qPrintable(key), stored);
    QVariant value;
    if (widget == QLatin1String("dm1"))
        value = dmBox(page, "tblDiagnostic", 1)->isChecked();
    else if (auto *box = page->findChild<QCheckBox *>(widget))
        value = box->isChecked();
    else
        value = page->findChild<QSpinBox *>(widget)->value();
    QCOMPARE(value, shown);
}

void TestJ1939SettingsPage::projectWithoutSettings()
{
    // The template of a new project brings J1939 settings; a project built
    // through the database alone has none.
    const QString bare = d->path(QStringLiteral("bare.qvxp"));
    {
        ObjectDataBase project;
        QVERIFY(project.createNewDataBase());
        const QList<quint8> types = {2, 2, 1};
        for (int line = 0; line < types.size(); ++line) {
            QVERIFY(project.addNode(quint8(line), ObjectDataBase::NODE_DATA_T()));
            QVERIFY(project.setGeneralSettingsValue(QStringLiteral("line%1type").arg(line),
                                                    QString::number(types.at(line))));
        }
        QVERIFY(project.getJ1939SettingsKeys().isEmpty());
        QVERIFY(project.saveDataBase(bare));
    }
    // The page is shown with the fixture's settings when the project is
    // opened: nothing of them may reach the new one.
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(1);
    child<QCheckBox>(page, "cbBam")->click();
    d->saveAs(QStringLiteral("before.qvxp"));
    d->open(bare);
    QCOMPARE(d->prompt.pending(), 0);

    page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    QVERIFY(page->isEnabled());
    for (QCheckBox *box : page->findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(child<QSpinBox>(page, "spBamCycleTime")->value(), 50);
    for (QSpinBox *spin : page->findChildren<QSpinBox *>()) {
        if (spin->objectName() != QLatin1String("spBamCycleTime"))
            QVERIFY2(spin->value() == 0, qPrintable(spin->objectName()));
    }
    // The multi-PG list is read with CAN FD off too: nothing stored shows
    // nothing, not the form's "3".
    for (const char *edit : {"edtSDGLoopCounter", "edtSDGTimer", "edtMPGBuffer"})
        QCOMPARE(child<QLineEdit>(page, edit)->text(), QString());
    for (const char *edit : {"leReceiveSize", "leTransmitSize", "leReceiveSizeTool", "leTransmitSizeTool"})
        QCOMPARE(child<QLineEdit>(page, edit)->text(), QStringLiteral("200"));
    auto *name = child<QTableWidget>(page, "tableWidget");
    for (int row = 0; row < 9; ++row)
        QCOMPARE(name->item(row, 0)->text(), QString());
    saveScreenshot(page, QStringLiteral("j1939settings-bare"));

    // Nothing was stored with the open, and leaving the page and changing
    // the line write nothing either: the defaults shown stay absent.
    QVERIFY(!d->desktop->modified());
    d->notices.clear();
    d->leavePage();
    d->showLine(1);
    QCOMPARE(d->notices.count(ObjectDataBase::ChangeSet::J1939SettingsChanged), 0);
    QVERIFY(!d->desktop->modified());
    for (const char *key : {"addresscapable", "bamsupport", "bamcycletime", "cmdtpackets", "diagsupport_dm1",
                            "dm_receivesize", "dmtool_transmitsize", "j1939fd_multipgbuffer",
                            "j1939fd_11bitmultipg", "startaddress", "sdm_loop_counter", "sdm_timer_interval"})
        QVERIFY2(!hasJ1939(key), key);
    QVERIFY(!hasJ1939("diagsupport_dm9"));
}

void TestJ1939SettingsPage::writesFromElsewhere()
{
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    auto *bam = child<QCheckBox>(page, "cbBam");
    QVERIFY(!bam->isChecked());
    store("bamsupport", QStringLiteral("1"));
    QVERIFY(bam->isChecked());
    d->leavePage();
    QCOMPARE(j1939("bamsupport"), QStringLiteral("1"));

    // A write whose notice is still queued when the page is saved (a
    // modifier file applied just before a save) is kept as well.
    page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(d->db()->setJ1939SettingsValue(QStringLiteral("cmdtsupport"), QStringLiteral("1")));
    d->leavePage();
    QCOMPARE(j1939("cmdtsupport"), QStringLiteral("1"));
    QVERIFY(child<QCheckBox>(page, "cbCMDT")->isChecked());

    // A PGN written by an import while a cell is being edited keeps the
    // edit: the page does not reload for it.
    page = d->showPage<J1939SettingsForm>(PageTitle);
    auto *name = child<QTableWidget>(page, "tableWidget");
    QLineEdit *editor = typeIntoCell(name, 1, QStringLiteral("4711"));
    QVERIFY(editor);
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("EEC1");
    pgn.direction = 0x55;
    QVERIFY(d->db()->addPGN(0, 61444, pgn));
    Desktop::settle();
    QCOMPARE(qobject_cast<QLineEdit *>(name->indexWidget(name->model()->index(1, 0))), editor);
    QCOMPARE(editor->text(), QStringLiteral("4711"));
    commit(editor);
    QCOMPARE(name->item(1, 0)->text(), QStringLiteral("4711"));
    d->leavePage();
    QCOMPARE(d->db()->getJ1939SettingsValueLine(QStringLiteral("identitynumber"), 0), QStringLiteral("4711"));
}

void TestJ1939SettingsPage::typedValuesKeptThroughWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("spin box") << "spTxInd" << "txindication_cnt" << "3";
    QTest::newRow("check box") << "cbCMDT" << "cmdtsupport" << "1";
    QTest::newRow("SDG field") << "edtSDGLoopCounter" << "sdm_loop_counter" << "42";
}

// A value the user changed and has not saved stays through the refresh
// for a write elsewhere, which the page shows in its other widgets, and is
// stored when the page is left.
void TestJ1939SettingsPage::typedValuesKeptThroughWrites()
{
    QFETCH(QString, widget);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    store("safetysupport", QStringLiteral("1"));
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    auto *spin = page->findChild<QSpinBox *>(widget);
    auto *box = page->findChild<QCheckBox *>(widget);
    auto *edit = page->findChild<QLineEdit *>(widget);
    QVERIFY(spin || box || edit);
    auto shown = [&] {
        if (spin)
            return QString::number(spin->value());
        if (box)
            return SettingsValue::switchText(box->isChecked());
        return edit->text();
    };
    QVERIFY(shown() != typed);
    if (spin) {
        spin->setValue(typed.toInt());
    } else if (box) {
        box->click();
    } else {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }

    QVERIFY(d->db()->setJ1939SettingsValue(QStringLiteral("bamsupport"), QStringLiteral("1")));
    QTRY_VERIFY(child<QCheckBox>(page, "cbBam")->isChecked());
    QCOMPARE(shown(), typed);
    d->leavePage();
    QCOMPARE(j1939(qPrintable(key)), typed);
    QCOMPARE(j1939("bamsupport"), QStringLiteral("1"));
}

void TestJ1939SettingsPage::keptValues()
{
    store("j1939fd_multipgbuffer", QStringLiteral("5,5,5"));
    store("sdm_loop_counter", QStringLiteral("1234"));
    store("safetysupport", QStringLiteral("1"));
    store("startaddress", QStringLiteral("0x80"));

    // CAN FD off: the list is shown disabled and saved back whole.
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    auto *buffer = child<QLineEdit>(page, "edtMPGBuffer");
    QCOMPARE(buffer->text(), QStringLiteral("5,5,5"));
    QVERIFY(!buffer->isEnabled());
    d->leavePage();
    QCOMPARE(j1939("j1939fd_multipgbuffer"), QStringLiteral("5,5,5"));
    QCOMPARE(j1939("sdm_loop_counter"), QStringLiteral("1234"));

    // CAN FD on.
    QVERIFY(d->db()->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    Desktop::settle();
    page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(buffer->isEnabled());
    QCOMPARE(buffer->text(), QStringLiteral("5,5,5"));
    d->leavePage();
    QCOMPARE(j1939("j1939fd_multipgbuffer"), QStringLiteral("5,5,5"));

    // Line 1 reads the one element of line 0; a visit writes nothing.
    d->showLine(1);
    page = d->showPage<J1939SettingsForm>(PageTitle);
    QCOMPARE(child<QTableWidget>(page, "tableWidget")->item(0, 0)->text(), QStringLiteral("0x80"));
    d->leavePage();
    QCOMPARE(j1939("startaddress"), QStringLiteral("0x80"));
    QCOMPARE(j1939("sdm_loop_counter"), QStringLiteral("1234"));

    // An edit of the loop counter stores at most three characters.
    page = d->showPage<J1939SettingsForm>(PageTitle);
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(1);
    auto *loop = child<QLineEdit>(page, "edtSDGLoopCounter");
    QCOMPARE(loop->text(), QStringLiteral("123"));
    loop->selectAll();
    QTest::keyClicks(loop, QStringLiteral("98765"));
    d->leavePage();
    QCOMPARE(j1939("sdm_loop_counter"), QStringLiteral("987"));
}

void TestJ1939SettingsPage::cia510ServerAddsTheObjectPage()
{
    d->showLine(1);
    QCOMPARE(d->pageIndex(QStringLiteral("CANopen Object Dictionary")), -1);
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(1);
    child<QCheckBox>(page, "cbCiA510Server")->click();
    d->leavePage();
    QCOMPARE(j1939("cia510serversupport"), QStringLiteral("1"));
    d->showLine(0);
    d->showLine(1);
    QVERIFY(d->pageIndex(QStringLiteral("CANopen Object Dictionary")) >= 0);
}

void TestJ1939SettingsPage::searchFindsTheDiagnosticTable()
{
    auto *page = d->showPage<J1939SettingsForm>(PageTitle);
    QVERIFY(page);
    d->leavePage();
    QVERIFY(QMetaObject::invokeMethod(d->window(), "searchRequestSlot", Q_ARG(QString, QStringLiteral("DTC Counts"))));
    Desktop::settle();
    QCOMPARE(d->desktop->toolBox()->currentWidget(), page);
    // "DTC Counts" is a row of both diagnostic tables.
    const int tab = child<QTabWidget>(page, "tabWidget")->currentIndex();
    QVERIFY2(tab == 2 || tab == 3, qPrintable(QString::number(tab)));
}

QTEST_MAIN(TestJ1939SettingsPage)
#include "tst_j1939settingspage.moc"
