// The pages that the window shows for a line, in each edition: every one
// works on the project database, so a value typed on it is stored. And the
// CANopen pages of a project opened in the J1939 edition: edits come back
// after a reopen.

#include "basemainform.h"
#include "canopenstacksettingsform.h"
#include "devicedescriptionform.h"
#include "j1939signalform.h"
#include "settingsfixture.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// The same value goes into the PGN's direction when the test adds it and into getPGNName() when
// its name is read back, so the two must stay equal.
constexpr quint8 TX = 0x55;
// This page comes last in each expected page list. The edit loop skips it and uses it as the page
// to go to, so that the page just edited is left.
const QString Output = QStringLiteral("Generator Output");

// A missing widget ends the whole test program through qFatal(), so callers use the result without
// a null check.
template <class T> T *child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Searches only the direct children of the first top-level item, comparing the PGN number kept in
// the user role of column 0. An empty tree or an unlisted PGN gives nullptr, which the caller has
// to handle.
QTreeWidgetItem *pgnItem(QTreeWidget *tree, quint32 pgn)
{
    QTreeWidgetItem *transmit = tree->topLevelItem(0);
    for (int i = 0; transmit && i < transmit->childCount(); ++i)
        if (transmit->child(i)->data(0, Qt::UserRole).toUInt() == pgn)
            return transmit->child(i);
    return nullptr;
}

// Types a value on the page and says how to read it back from the
// project; an empty reader for a page whose edits are tested elsewhere.
std::function<QString(ObjectDataBase *)> typeOn(SettingsDesktop &d, const QString &title, QWidget *page)
{
    // The titles compared here are the plain ones, without a line suffix. Each branch changes its
    // widget directly, and the reader it returns is called only after the page was left, so it
    // sees what was stored and not what the widget shows.
    if (title == QLatin1String("Common Settings")) {
        child<QTableWidget>(page, "tblCommon")->item(0, 1)->setText(QStringLiteral("7"));
        return [](ObjectDataBase *db) { return db->getGeneralSettingsValue(QStringLiteral("additional_cob_count")); };
    }
    if (title == QLatin1String("CANopen Stack Settings")) {
        child<QTableWidget>(page, "tblCANopenLine")->item(1, 1)->setText(QStringLiteral("42"));
        return [](ObjectDataBase *db) { return db->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0); };
    }
    if (title == QLatin1String("CANopen Device Description")) {
        child<QLineEdit>(page, "edtVendor")->setText(QStringLiteral("ACME"));
        // This reader goes through the desktop and ignores its database argument. It holds d by
        // reference, so it must not outlive the SettingsDesktop of the test.
        return [&d](ObjectDataBase *) { return d.description(0, QStringLiteral("VendorName")); };
    }
    if (title == QLatin1String("J1939 Configuration")) {
        child<QTableWidget>(page, "tableWidget")->item(0, 0)->setText(QStringLiteral("0x80"));
        return [](ObjectDataBase *db) { return db->getJ1939SettingsValueLine(QStringLiteral("startaddress"), 0); };
    }
    if (title == QLatin1String("J1939 Signal Definition")) {
        auto *signalPage = qobject_cast<J1939SignalForm *>(page);
        auto *tree = child<QTreeWidget>(page, "treeWidget");
        QTreeWidgetItem *item = pgnItem(tree, 0xFF20);
        // The text returned here equals no expected value, so the caller's comparison fails and
        // prints it as the reason, where a null item would crash below.
        if (!item)
            return [](ObjectDataBase *) { return QStringLiteral("no PGN 0xFF20 in the tree"); };
        // Selecting an item in code emits no itemClicked signal, so the page's slot is called by
        // name as a mouse click would do. This has to come before the name is typed, so that the
        // edit applies to this PGN.
        tree->setCurrentItem(item);
        QMetaObject::invokeMethod(signalPage, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
        child<QLineEdit>(page, "edtPgnName")->setText(QStringLiteral("Renamed"));
        return [](ObjectDataBase *db) { return db->getPGNName(0, 0xFF20, TX); };
    }
    if (title == QLatin1String("CAN ID Database")) {
        child<QTableWidget>(page, "tblCanIDSettings")->item(0, 0)->setText(QStringLiteral("2"));
        return [](ObjectDataBase *db) { return db->getGeneralSettingsValue(QStringLiteral("txindication_cnt")); };
    }
    // An empty std::function tests as false, which makes the caller skip the page. The object
    // dictionary and the EnergyBus device page end up here.
    return {};
}

// The titles have to match the branches of typeOn(). A title that has a reader there but no entry
// here yields a null string, and the comparison fails for it.
QString expectedValue(const QString &title)
{
    static const QMap<QString, QString> values = {
        {QStringLiteral("Common Settings"), QStringLiteral("7")},
        {QStringLiteral("CANopen Stack Settings"), QStringLiteral("42")},
        {QStringLiteral("CANopen Device Description"), QStringLiteral("ACME")},
        {QStringLiteral("J1939 Configuration"), QStringLiteral("0x80")},
        {QStringLiteral("J1939 Signal Definition"), QStringLiteral("Renamed")},
        {QStringLiteral("CAN ID Database"), QStringLiteral("2")}};
    return values.value(title);
}

// The page's own title: the tool box adds " - line N" on some lines.
QString titleOf(const QString &itemText)
{
    return itemText.section(QStringLiteral(" - line"), 0, 0);
}

} // namespace

// Each test builds its own SettingsDesktop on the stack, so no project or window state passes from
// one test to the next.
class TestLinePages : public QObject
{
    Q_OBJECT

private slots:
    void everyShownPageStores_data();
    void everyShownPageStores();
    void canopenPagesOfTheJ1939Edition();
    void granularityMendsDynamicMapping();
};

void TestLinePages::everyShownPageStores_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("pages");
    const QStringList canopen{"CANopen Stack Settings", "CANopen Device Description", "CANopen Object Dictionary"};
    const QStringList j1939{"J1939 Configuration", "J1939 Signal Definition"};
    // Four editions by four line types make 16 rows. The order within each page list matters,
    // because the test compares it with the tool box and then uses the list position as the page
    // index.
    for (const QString edition : {"CANopen Corvane", "J1939 Corvane", "CAN Corvane", "EnergyBus Brelvant"}) {
        const QStringList first = edition.startsWith(QLatin1String("EnergyBus"))
            ? QStringList{"EnergyBus Device Settings", "Common Settings"}
            : QStringList{"Common Settings"};
        // The first word of the edition keeps the row names short and distinct, for example "J1939
        // raw CAN" for type 4 in "J1939 Corvane".
        const QByteArray name = edition.section(QLatin1Char(' '), 0, 0).toLatin1();
        QTest::newRow(name + " CANopen") << edition << 1 << first + canopen + QStringList{Output};
        QTest::newRow(name + " J1939") << edition << 2 << first + j1939 + QStringList{Output};
        QTest::newRow(name + " raw CAN") << edition << 4 << first + QStringList{"CAN ID Database", Output};
        QTest::newRow(name + " both") << edition << 5 << first + canopen + j1939 + QStringList{Output};
    }
}

void TestLinePages::everyShownPageStores()
{
    QFETCH(QString, edition);
    QFETCH(int, type);
    QFETCH(QStringList, pages);
    SettingsDesktop d(edition);
    d.start({quint8(type)});
    ObjectDataBase *db = d.db();
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Nine");
    pgn.direction = TX;
    // The signal page can only be edited if its tree has a PGN to select. It is added for every
    // line type, also where that page is not shown.
    QVERIFY(db->addPGN(0, 0xFF20, pgn));
    Desktop::settle();
    d.saveAs();
    // Opened again, the window shows the pages of the line's type.
    d.open(d.path());

    QStringList shown;
    for (const QString &text : d.desktop->pages())
        shown << titleOf(text);
    // Besides checking the set and order of pages, this makes index i valid for both the list and
    // the tool box in the loop below.
    QCOMPARE(shown, pages);
    for (int i = 0; i < pages.size(); ++i) {
        const QString title = pages.at(i);
        if (title == Output)
            continue;
        auto *page = qobject_cast<BaseMainForm *>(d.desktop->toolBox()->widget(i));
        QVERIFY2(page, qPrintable(title));
        // The pointer was taken before the project was opened again, so this also requires that
        // the open kept the same database object.
        QVERIFY2(page->projectDatabase() == db, qPrintable(title));
        d.desktop->toolBox()->setCurrentIndex(i);
        Desktop::settle();
        const auto read = typeOn(d, title, page);
        if (!read)
            continue;
        // Leaving the page is what stores the edit, so the reader may run only after this call.
        d.leavePage(Output);
        QVERIFY2(read(db) == expectedValue(title), qPrintable(title + QStringLiteral(": ") + read(db)));
    }
}

// The J1939 edition opens a project with a CANopen line (line 0 of the
// gateway): the stack and description pages show what the file holds, and
// their edits are saved and shown again after a reopen.
void TestLinePages::canopenPagesOfTheJ1939Edition()
{
    SettingsDesktop d(QStringLiteral("J1939 Corvane"));
    // The project comes from a file here, so the desktop is set up by hand instead of through
    // start() with a list of line types.
    d.desktop = std::make_unique<Desktop>();
    d.desktop->session.start();
    Desktop::settle();
    const QString copy = d.path(QStringLiteral("gateway.qvxp"));
    // The test saves its edits, so it works on a copy and leaves the example as it is.
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp"), copy));
    // QFile::copy() takes over the permissions of the source; from a read-only source tree the
    // copy could not be saved without this.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    d.open(copy);
    // Looking at the lines and their pages.
    d.notices.watch(d.db());
    for (quint8 line : {1, 2, 0}) {
        d.showLine(line);
        for (const QString &title : d.desktop->pages()) {
            d.desktop->toolBox()->setCurrentIndex(d.pageIndex(title));
            Desktop::settle();
        }
    }
    // Neither the stack page (general settings) nor the description page
    // wrote anything.
    QCOMPARE(d.notices.count(ObjectDataBase::ChangeSet::GeneralSettingsChanged), 0);
    QCOMPARE(d.notices.count(ObjectDataBase::ChangeSet::DescriptionSettingsChanged), 0);

    auto *stack = d.showPage<CANopenStackSettingsForm>(QStringLiteral("CANopen Stack Settings"));
    QVERIFY(stack);
    auto *nodeId = child<QTableWidget>(stack, "tblCANopenLine")->item(1, 1);
    // The cell is compared with the database and then with a fixed number, which also shows that
    // the 42 typed next is a real change.
    QCOMPARE(nodeId->text(), d.db()->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0));
    QCOMPARE(nodeId->text(), QStringLiteral("5"));
    nodeId->setText(QStringLiteral("42"));
    auto *description = d.showPage<DeviceDescriptionForm>(QStringLiteral("CANopen Device Description"));
    QVERIFY(description);
    QCOMPARE(child<QLineEdit>(description, "edtOrderCode")->text(), QStringLiteral("0815-BUY-ME"));
    child<QLineEdit>(description, "edtVendor")->setText(QStringLiteral("ACME"));
    d.leavePage();
    QVERIFY(d.desktop->modified());
    d.desktop->action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!d.desktop->modified());

    // File > New, then the saved file again.
    QVERIFY(d.newAsks(false));
    // With a new project in between, the values checked below must come from the saved file and
    // not from what was still in memory.
    d.open(copy);
    d.showLine(0);
    // The database is checked before the widgets, so a failure tells a value lost in the file from
    // one the page does not show.
    QCOMPARE(d.db()->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0), QStringLiteral("42"));
    QCOMPARE(d.description(0, QStringLiteral("VendorName")), QStringLiteral("ACME"));
    stack = d.showPage<CANopenStackSettingsForm>(QStringLiteral("CANopen Stack Settings"));
    QCOMPARE(child<QTableWidget>(stack, "tblCANopenLine")->item(1, 1)->text(), QStringLiteral("42"));
    description = d.showPage<DeviceDescriptionForm>(QStringLiteral("CANopen Device Description"));
    QCOMPARE(child<QLineEdit>(description, "edtVendor")->text(), QStringLiteral("ACME"));

    // Generate Files writes both into the configuration header and the EDS
    // of line 0, beside the project.
    d.window()->activateWindow();
    // Qt delivers a shortcut only in the active window, so Ctrl+G would do nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(d.window()));
    QTest::keyClick(d.window(), Qt::Key_G, Qt::ControlModifier);
    Desktop::settle();
    // A file that cannot be opened gives an empty string, so the contains() checks fail. Without
    // the Text flag the line ends are compared as they were written.
    auto text = [&d](const QString &name) {
        QFile file(d.path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The line end belongs to the match: without it a value such as 420 would pass too.
    QVERIFY(text(QStringLiteral("gen_define.h")).contains(QStringLiteral("#define CO_NODE_IDS\t42\n")));
    QVERIFY(text(QStringLiteral("gateway_0.eds")).contains(QStringLiteral("VendorName=ACME\n")));
}

// The pump's description holds granularity 0, which the dynamic mapping of
// its 0x1600 (every sub-index rw and managed) cannot use: generation stops, and the box
// of the description page mends it in the J1939 edition too.
void TestLinePages::granularityMendsDynamicMapping()
{
    SettingsDesktop d(QStringLiteral("J1939 Corvane"));
    const QString path = d.path(QStringLiteral("pump.qvxp"));
    {
        // The block ends the life of this separate database before the desktop opens the file it
        // saved.
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        const QList<quint8> subs = pump.getSubIndices(0, 0x1600, 0);
        // With no sub-indices the loop would change nothing, and the error expected later would
        // have no cause.
        QVERIFY(!subs.isEmpty());
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            // The record is read first so that writing it back changes just the two fields set
            // below.
            QVERIFY(pump.getSubIndexData(0, 0x1600, sub, record));
            record.accesstype = QStringLiteral("rw");
            record.implementation = 0;
            QVERIFY(pump.addSubIndex(0, 0x1600, sub, record));
        }
        QVERIFY(pump.saveDataBase(path));
    }
    d.desktop = std::make_unique<Desktop>();
    d.desktop->session.start();
    Desktop::settle();
    d.open(path);
    d.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.window()));
    auto output = [&d]() {
        return d.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"))->toPlainText();
    };
    // The answer is queued before the key press because the message box is modal and would
    // otherwise wait for a user. The pending count of 0 further down shows that the box did
    // appear.
    d.prompt.message(ScriptedPrompt::box(QMessageBox::Critical,
                                         QStringLiteral("The project contains critical errors. Check Generator "
                                                        "Output window."),
                                         QString(), QMessageBox::Ok),
                     QMessageBox::Ok);
    QTest::keyClick(d.window(), Qt::Key_G, Qt::ControlModifier);
    Desktop::settle();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(output().contains(QStringLiteral("Dynamic mapping cannot be used with a granularity of 0")));

    auto *description = d.showPage<DeviceDescriptionForm>(QStringLiteral("CANopen Device Description"));
    QVERIFY(description);
    auto *granularity = child<QComboBox>(description, "cbGranularity");
    // Confirms the starting value, so that choosing "8" is an actual change.
    QCOMPARE(granularity->currentText(), QStringLiteral("0"));
    // If the box had no "8", findText() would return -1 and clear the selection, and the stored
    // value compared below would not match.
    granularity->setCurrentIndex(granularity->findText(QStringLiteral("8")));
    d.leavePage();
    QCOMPARE(d.description(0, QStringLiteral("Granularity")), QStringLiteral("8"));
    QTest::keyClick(d.window(), Qt::Key_G, Qt::ControlModifier);
    Desktop::settle();
    QVERIFY(output().contains(QStringLiteral("Generation finished.")));
    QVERIFY(QFileInfo::exists(d.path(QStringLiteral("gen_define.h"))));
}

// The macro creates the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLinePages)
#include "tst_linepages.moc"
