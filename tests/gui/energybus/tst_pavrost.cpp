// The EnergyBus page on its own over an empty project: the sort rule and
// the queries of the device list, the blinking Apply button, and Add and
// Delete through the page's buttons with the device kind picked in the
// selection dialog by a scripted prompt.

#include "pavrost.h"
#include "guiresources.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Renders an icon to 32 by 32 pixels so that two icons can be compared: QIcon has no equality of
// its own, while QImage compares by content. A null icon gives a null image, and two null images
// count as equal, so a caller that expects a real picture has to rule out null itself, as
// iconsOfKinds does.
QImage picture(const QIcon &icon)
{
    return icon.isNull() ? QImage() : icon.pixmap(32, 32).toImage();
}

// Builds the box a refused Add is expected to show: a warning with Ok as its one button and its
// default. The title is read from the application at the time of the call, so initTestCase has to
// set the name first.
Prompt::Message warning(const QString &text)
{
    Prompt::Message m = ScriptedPrompt::box(QMessageBox::Warning, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
    m.title = QCoreApplication::applicationName();
    return m;
}

} // namespace

// Every test function, and every data row of one, gets its own project, page and prompt from init.
// A test writes device keys into the project with setList or clicks through add and remove, then
// compares two views of the result: the tree, read by entries, and the stored keys, read by eb.
// Answers to dialogs and boxes must be scripted before the click that opens them, and cleanup
// fails the test if one was left unused.
class TestPavrost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sortRule_data();
    void sortRule();
    void stableSortOfMixedList();
    void iconsOfKinds_data();
    void iconsOfKinds();
    void componentCountWithTwoDigitNumbers();
    void chargerPosition_data();
    void chargerPosition();
    void blinkToggle();

    void addControllerBatterySecurity();
    void addLimits_data();
    void addLimits();
    void addRefusedAtSixteenEntries();
    void renumbering_data();
    void renumbering();
    void deleteWithoutSelection();
    void deleteOnlyEntry();
    void addStoresShownDeviceFirst();

private:
    // Sets the device list in the project and lets the page read it.
    void setList(const QStringList &entries);
    // Reads the texts from the tree and not from the project, so that a test can tell a page that
    // shows the right list from one that also stored it.
    QStringList entries() const;
    // Scripts one pick in the selection dialog (an empty kind cancels).
    void pick(const QString &kind);
    void add(const QString &kind);
    void remove(int position);
    // Reads the stored value straight from the project, past the page.
    QString eb(const QString &key) const { return mDb->getEnergyBusSettingsValue(key); }

    // The page works on a plain pointer to this database. Members are destroyed in reverse order
    // of declaration, so with the database declared first it outlives the page even when cleanup
    // did not run to its end.
    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<Pavrost> mPage;
    std::unique_ptr<ScriptedPrompt> mPrompt;
    // Belongs to the page and is valid only as long as the page; init looks it up again for every
    // new page.
    QTreeWidget *mTree = nullptr;
};

void TestPavrost::initTestCase()
{
    // The page's boxes carry the application name as their title, and warning() reads the same
    // name, so it is set once before any page exists.
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
    initGuiResources();
}

void TestPavrost::init()
{
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mPage = std::make_unique<Pavrost>();
    // The page gets the raw pointer while the test keeps ownership; the project therefore has to
    // exist, with its new empty database, before this call.
    QVERIFY(mPage->setProjectDatabase(mDb.get()));
    mPrompt = std::make_unique<ScriptedPrompt>();
    mTree = mPage->findChild<QTreeWidget *>("trDevices");
    // mTree is used without a further check by entries, remove and the tests. A failure here ends
    // init, and the test function itself is then not run.
    QVERIFY(mTree);
}

void TestPavrost::cleanup()
{
    // The prompt is made near the end of init, so it is still null here when an earlier check left
    // init. A pending answer means that an expected dialog or box never appeared, which no other
    // check would notice.
    if (mPrompt)
        QCOMPARE(mPrompt->pending(), 0);
    mPrompt.reset();
    // The page goes before the database it points to.
    mPage.reset();
    mDb.reset();
}

void TestPavrost::setList(const QStringList &list)
{
    // Keys count from 1 while the list counts from 0: the entry at position 0 goes to device_1.
    // The entry text carries its number as well, so a caller passes "1 Battery" and not "Battery".
    // Keys beyond the new count are not removed. A failing QVERIFY leaves just this helper; the
    // calling test goes on with the failure recorded.
    QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QString::number(list.size())));
    for (int i = 0; i < list.size(); ++i)
        QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(i + 1), list.at(i)));
    // The writes above bypass the page, so its tree still shows the old list until this call
    // refreshes it from the project.
    mPage->saveData();
}

QStringList TestPavrost::entries() const
{
    QStringList texts;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        texts << mTree->topLevelItem(i)->text(0);
    return texts;
}

void TestPavrost::pick(const QString &kind)
{
    // Nothing happens here yet: the handler is stored and runs when the dialog opens, so pick has
    // to come before the click on Add. The kind is captured by value because the caller's string
    // may be gone by then.
    mPrompt->dialog(QStringLiteral("EBDeviceSelectionDialog"), QStringLiteral("Select EnergyBus device"),
                    [kind](QDialog *dialog) {
                        auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
                        if (kind.isEmpty()) {
                            buttons->button(QDialogButtonBox::Cancel)->click();
                        } else {
                            auto *box = dialog->findChild<QComboBox *>("comboBox");
                            // findText gives -1 for a kind the box does not offer, which would
                            // leave the box without a choice; the spelling has to match the
                            // dialog's entry.
                            box->setCurrentIndex(box->findText(kind));
                            buttons->button(QDialogButtonBox::Ok)->click();
                        }
                        // The click above has already closed the dialog by accept or reject, so
                        // result() holds the final answer that the prompt hands back to the page.
                        return dialog->result();
                    });
}

void TestPavrost::add(const QString &kind)
{
    pick(kind);
    mPage->findChild<QPushButton *>("btnAdd")->click();
}

void TestPavrost::remove(int position)
{
    // The position counts from 0, one less than the number in the entry's text: remove(1) on "1
    // EnergyBus Controller", "2 Battery" takes the battery. Delete acts on the tree's current
    // item, so that is set before the click.
    mTree->setCurrentItem(mTree->topLevelItem(position));
    mPage->findChild<QPushButton *>("btnDelete")->click();
}

// ---------------------------------------------------------------------------
// Sort rule and queries
// ---------------------------------------------------------------------------

void TestPavrost::sortRule_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("before");
    // The numbers 12 and 1 would put the battery first; the row shows that the leading number has
    // no say and the controller's kind decides.
    QTest::newRow("controller first whatever its number") << "12 EnergyBus Controller" << "1 Battery" << true;
    QTest::newRow("nothing before the controller") << "1 Battery" << "9 EnergyBus Controller" << false;
    // A sort predicate must be false for two equal elements in either order, otherwise
    // std::stable_sort has undefined behaviour. Two controllers with different numbers count as
    // equal.
    QTest::newRow("controller not before itself") << "1 EnergyBus Controller" << "2 EnergyBus Controller" << false;
    QTest::newRow("security before converter") << "5 Security Device/Extension" << "2 Voltage Converter" << true;
    QTest::newRow("converter after security") << "2 Voltage Converter" << "5 Security Device/Extension" << false;
    // By their text "active" would come before "passive" and this row would be true. The rule
    // treats both manufacturer kinds as one, so neither this row nor the reversed one below may be
    // true.
    QTest::newRow("manufacturer kinds equal (a, p)")
        << "1 Manufacturer specific device (active)" << "2 Manufacturer specific device (passive)" << false;
    QTest::newRow("manufacturer kinds equal (p, a)")
        << "2 Manufacturer specific device (passive)" << "1 Manufacturer specific device (active)" << false;
    QTest::newRow("battery before display") << "4 Battery" << "1 Display" << true;
    // In a comparison by character code the small "l" comes after the capital "M" and the answer
    // would be false; true needs a comparison that ignores case.
    QTest::newRow("words in lower case") << "2 load monitoring device" << "1 Motor Controller Unit" << true;
}

void TestPavrost::sortRule()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, before);
    QCOMPARE(sortByEBFWRules(a, b), before);
}

void TestPavrost::stableSortOfMixedList()
{
    // The list holds two pairs that the rule counts as equal: the batteries 4 and 10, and the
    // manufacturer devices 2 and 5. A stable sort keeps their order, so 4 stays before 10 although
    // the text "10" sorts before "4". The numbers are left as they were, since the predicate only
    // orders and does not renumber.
    QStringList list = {"1 Voltage Converter",
                        "2 Manufacturer specific device (active)",
                        "3 Security Device/Extension",
                        "4 Battery",
                        "5 Manufacturer specific device (passive)",
                        "6 Motor Controller Unit",
                        "7 Display",
                        "8 EnergyBus Controller",
                        "9 Load Monitoring Device",
                        "10 Battery"};
    std::stable_sort(list.begin(), list.end(), sortByEBFWRules);
    const QStringList expected = {"8 EnergyBus Controller",
                                  "4 Battery",
                                  "10 Battery",
                                  "7 Display",
                                  "9 Load Monitoring Device",
                                  "2 Manufacturer specific device (active)",
                                  "5 Manufacturer specific device (passive)",
                                  "6 Motor Controller Unit",
                                  "3 Security Device/Extension",
                                  "1 Voltage Converter"};
    QCOMPARE(list, expected);
}

void TestPavrost::iconsOfKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("icon");
    QTest::newRow("Battery") << "Battery" << ":/icon/icon/battery32.png";
    QTest::newRow("Display") << "Display" << ":/icon/icon/display32.png";
    QTest::newRow("Voltage Converter") << "Voltage Converter" << ":/icon/icon/charger32.png";
    QTest::newRow("Charger") << "Charger" << ":/icon/icon/charger32.png";
    QTest::newRow("Motor Controller Unit") << "Motor Controller Unit" << ":/icon/icon/motor32.png";
    QTest::newRow("EnergyBus Controller") << "EnergyBus Controller" << ":/icon/icon/ebc32.png";
    QTest::newRow("Load Monitoring Device") << "Load Monitoring Device" << ":/icon/icon/lmd_32.png";
    QTest::newRow("Security Device/Extension") << "Security Device/Extension" << ":/icon/icon/lock_32.png";
    // An empty icon path stands for a null icon. Neither manufacturer kind has a picture, nor has
    // a name that differs from a known kind just by its case.
    QTest::newRow("passive manufacturer") << "Manufacturer specific device (passive)" << "";
    QTest::newRow("active manufacturer") << "Manufacturer specific device (active)" << "";
    QTest::newRow("case matters") << "battery" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPavrost::iconsOfKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, icon);
    const QIcon found = Pavrost::findIcon(kind);
    QCOMPARE(found.isNull(), icon.isEmpty());
    if (!icon.isEmpty()) {
        // Guards the comparison below: if the resource could not be loaded, the expected side
        // would be a null image, and a missing picture on both sides would pass as equal.
        QVERIFY(!picture(QIcon(icon)).isNull());
        QCOMPARE(picture(found), picture(QIcon(icon)));
    }
}

void TestPavrost::componentCountWithTwoDigitNumbers()
{
    setList({"1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Display"});
    // The count now says 12 while only device_1 to device_4 and device_12 exist. The page has to
    // walk up to the count and skip the gap from 5 to 11, which leaves the five entries expected
    // below.
    QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QStringLiteral("12")));
    QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("device_12"), QStringLiteral("12 Battery")));
    mPage->saveData();
    QCOMPARE(entries().size(), 5);
    // Batteries 2, 3 and 12 make three. An entry whose number has two digits counts only if the
    // whole number is cut off before the kinds are compared, not a fixed one character.
    QCOMPARE(mPage->componentAlreadyPresent(QStringLiteral("Battery")), quint8(3));
    QCOMPARE(mPage->componentAlreadyPresent(QStringLiteral("Display")), quint8(1));
    QCOMPARE(mPage->componentAlreadyPresent(QStringLiteral("Voltage Converter")), quint8(0));
    // The argument is a kind without a number, so a full entry text matches nothing, even one that
    // is in the list.
    QCOMPARE(mPage->componentAlreadyPresent(QStringLiteral("12 Battery")), quint8(0));
    QCOMPARE(picture(mTree->topLevelItem(4)->icon(0)), picture(QIcon(":/icon/icon/battery32.png")));
}

void TestPavrost::chargerPosition_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("extension");
    QTest::addColumn<int>("position");
    // The converter is number 4 and the security device number 3, both counted from 1. The rows
    // vary the extension position against them: a position above 0 wins when it is lower than the
    // converter's, so 3 gives 3 and 5 gives 4, while 0 and -1 mean no extension and leave 4.
    // Without a converter the answer is -1 whatever the extension.
    const QStringList withConverter = {"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension",
                                       "4 Voltage Converter"};
    QTest::newRow("no converter, extension 3") << QStringList{"1 EnergyBus Controller", "2 Battery"} << 3 << -1;
    QTest::newRow("no converter, no extension") << QStringList{"1 Battery"} << -1 << -1;
    QTest::newRow("extension before converter") << withConverter << 3 << 3;
    QTest::newRow("no extension") << withConverter << -1 << 4;
    QTest::newRow("extension 0") << withConverter << 0 << 4;
    QTest::newRow("extension after converter") << withConverter << 5 << 4;
}

void TestPavrost::chargerPosition()
{
    QFETCH(QStringList, list);
    QFETCH(int, extension);
    QFETCH(int, position);
    setList(list);
    // The extension position is held by the page's builder and not by the device list, so it is
    // set by hand, after setList has let the page read the list.
    mPage->builder().setSecurityExtensionPosition(qint8(extension));
    QCOMPARE(mPage->findChargerPosition(), position);
}

void TestPavrost::blinkToggle()
{
    auto *apply = mPage->findChild<QPushButton *>("btnApply");
    auto *timer = mPage->findChild<QTimer *>("blinkTimer");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 500);
    QVERIFY(!timer->isActive());
    // The timeout slot is called directly, so the test needs no waiting for the 500 ms timer.
    mPage->timerBlinkTimeout();
    QCOMPARE(apply->styleSheet(), QStringLiteral("background-color: orange"));
    mPage->timerBlinkTimeout();
    QCOMPARE(apply->styleSheet(), QString());
    // The toggle asks whether a style is set and not whether it is the orange one: a foreign style
    // is cleared like the blinking colour instead of being replaced by it.
    apply->setStyleSheet(QStringLiteral("color: red"));
    mPage->timerBlinkTimeout();
    QCOMPARE(apply->styleSheet(), QString());

    mPage->startBlink();
    QVERIFY(timer->isActive());
    // Leaves the button orange, so the checks below show that stopBlink also clears the colour and
    // does not merely halt the timer.
    mPage->timerBlinkTimeout();
    mPage->stopBlink();
    QVERIFY(!timer->isActive());
    QCOMPARE(apply->styleSheet(), QString());
}

// ---------------------------------------------------------------------------
// Add and Delete
// ---------------------------------------------------------------------------

void TestPavrost::addControllerBatterySecurity()
{
    // The picks are not in list order. Security is added as number 2, then Battery sorts in front
    // of it, takes 2 and pushes it to 3. The tree, its icons and the device keys all have to
    // follow that move.
    add(QStringLiteral("EnergyBus Controller"));
    add(QStringLiteral("Security Device/Extension"));
    add(QStringLiteral("Battery"));
    const QStringList expected = {"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"};
    QCOMPARE(entries(), expected);
    QCOMPARE(picture(mTree->topLevelItem(0)->icon(0)), picture(QIcon(":/icon/icon/ebc32.png")));
    QCOMPARE(picture(mTree->topLevelItem(1)->icon(0)), picture(QIcon(":/icon/icon/battery32.png")));
    QCOMPARE(picture(mTree->topLevelItem(2)->icon(0)), picture(QIcon(":/icon/icon/lock_32.png")));
    QCOMPARE(eb("device_cnt"), QStringLiteral("3"));
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(eb(QStringLiteral("device_%1").arg(i + 1)), expected.at(i));
    QCOMPARE(eb("modificationWithoutApply"), QStringLiteral("1"));
    // The key must be absent and not just "0" as long as no manufacturer device was added; the
    // passive one added below creates it.
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("manufacturer_functionality")));

    // The refresh from the project shows the same list.
    mPage->saveData();
    QCOMPARE(entries(), expected);

    // Sorts between Battery and Security, so it takes number 3 and the security device moves on to
    // 4. This kind has no icon, and the entry must not inherit the lock that stood in that row
    // before.
    add(QStringLiteral("Manufacturer specific device (passive)"));
    QCOMPARE(eb("manufacturer_functionality"), QStringLiteral("1"));
    QCOMPARE(entries().value(2), QStringLiteral("3 Manufacturer specific device (passive)"));
    QVERIFY(mTree->topLevelItem(2)->icon(0).isNull());
    QCOMPARE(entries().value(3), QStringLiteral("4 Security Device/Extension"));
}

void TestPavrost::addLimits_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("second controller")
        << QStringList{"1 EnergyBus Controller"} << "EnergyBus Controller"
        << "Only one instance of EnergyBus Controller is supported. A 2nd one cannot be added.";
    QTest::newRow("second security device")
        << QStringList{"1 Security Device/Extension"} << "Security Device/Extension"
        << "Only one instance of Security Device/Extension is supported. A 2nd one cannot be added.";
    QTest::newRow("second voltage converter")
        << QStringList{"1 Voltage Converter"} << "Voltage Converter"
        << "Only one instance of Voltage Converter is supported. A 2nd one cannot be added.";
    QTest::newRow("third display")
        << QStringList{"1 Display", "2 Display"} << "Display"
        << "Only up to 2 instances of Display are supported. A 3rd one cannot be added.";
    QTest::newRow("third battery")
        << QStringList{"1 Battery", "2 Battery"} << "Battery"
        << "Only up to 2 instances of Battery are supported. A 3rd one cannot be added.";
    // This kind is refused with the "up to" wording even though its limit is 1, unlike the
    // controller, security and converter kinds above.
    QTest::newRow("second passive manufacturer device")
        << QStringList{"1 Manufacturer specific device (passive)"} << "Manufacturer specific device (passive)"
        << "Only up to 1 instances of Manufacturer specific device (passive) are supported. A 2nd one cannot be added.";
    QTest::newRow("second display") << QStringList{"1 Display"} << "Display" << "";
    // The limit holds per manufacturer kind: one passive device does not use up the place of the
    // active one, although the sort rule counts the two as equal.
    QTest::newRow("active beside passive")
        << QStringList{"1 Manufacturer specific device (passive)"} << "Manufacturer specific device (active)" << "";
    QStringList displays;
    // Fifteen displays exceed the limit for displays, but setList writes the project directly and
    // no limit is applied there. The row is about the total: 15 entries still take one more.
    for (int n = 1; n <= 15; ++n)
        displays << QStringLiteral("%1 Display").arg(n);
    QTest::newRow("15 entries take a 16th") << displays << "Battery" << "";
    QTest::newRow("cancelled pick") << QStringList{"1 Battery"} << "" << "";
}

void TestPavrost::addLimits()
{
    QFETCH(QStringList, list);
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    setList(list);
    // Set to "0" first, so that a "1" afterwards can come only from this Add. It also has to be
    // written before the key list is taken, because it adds a key itself.
    QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"), QStringLiteral("0")));
    const QStringList keys = mDb->getEnergyBusKeys();
    const quint8 present = mPage->componentAlreadyPresent(kind);
    pick(kind);
    // The refusal comes after the pick, so the dialog is scripted first and the box second.
    if (!refusal.isEmpty())
        mPrompt->message(warning(refusal), QMessageBox::Ok);
    mPage->findChild<QPushButton *>("btnAdd")->click();
    QCOMPARE(mPrompt->pending(), 0);
    if (refusal.isEmpty() && !kind.isEmpty()) {
        QCOMPARE(entries().size(), list.size() + 1);
        QCOMPARE(mPage->componentAlreadyPresent(kind), quint8(present + 1));
        QCOMPARE(eb("device_cnt"), QString::number(list.size() + 1));
        QCOMPARE(eb("modificationWithoutApply"), QStringLiteral("1"));
    } else {
        // A refusal and a cancelled pick must leave the same trace, namely none: the tree, the set
        // of keys and the modification flag are as before.
        QCOMPARE(entries(), list);
        QCOMPARE(mDb->getEnergyBusKeys(), keys);
        QCOMPARE(eb("modificationWithoutApply"), QStringLiteral("0"));
    }
}

void TestPavrost::addRefusedAtSixteenEntries()
{
    QStringList list;
    for (int n = 1; n <= 16; ++n)
        list << QStringLiteral("%1 Display").arg(n);
    setList(list);
    // No dialog: the refusal comes first.
    mPrompt->message(warning(QStringLiteral("The number of supported devices is exceeded.")), QMessageBox::Ok);
    mPage->findChild<QPushButton *>("btnAdd")->click();
    QCOMPARE(entries(), list);
    // setList does not write this flag, so a refused Add must not even have created it.
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply")));
}

void TestPavrost::renumbering_data()
{
    // The list before, per-device options before ("key=value"), the
    // change ("+kind" adds, "-n" deletes the entry at position n), the list
    // after and all per-device options after.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("optionsBefore");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("optionsAfter");
    const QStringList ebcSec = {"1 EnergyBus Controller", "2 Security Device/Extension"};
    const QStringList ebcBatSec = {"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"};
    QTest::newRow("battery before the security device")
        << ebcSec << QStringList{"sec_2_kind=1"} << "+Battery" << ebcBatSec << QStringList{"sec_3_kind=1"};
    QTest::newRow("converter after the security device")
        << ebcSec << QStringList{"sec_2_kind=1"} << "+Voltage Converter"
        << QStringList{"1 EnergyBus Controller", "2 Security Device/Extension", "3 Voltage Converter"}
        << QStringList{"sec_2_kind=1"};
    // Positions count from 0, so "-1" takes entry 2, the battery. Its own option disappears with
    // it, and the security option moves from number 3 to 2.
    QTest::newRow("battery deleted")
        << ebcBatSec << QStringList{"bat_2_req_lim_support=1", "sec_3_kind=1"} << "-1" << ebcSec
        << QStringList{"sec_2_kind=1"};
    QTest::newRow("controller before battery and motor controller")
        << QStringList{"1 Battery", "2 Motor Controller Unit"}
        << QStringList{"bat_1_req_lim_support=1", "mcu_2_lim_support=1"} << "+EnergyBus Controller"
        << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Motor Controller Unit"}
        << QStringList{"bat_2_req_lim_support=1", "mcu_3_lim_support=1"};
    // The option of the deleted battery 1 was 0 and that of battery 2 was 1. After the move bat_1
    // has to hold 1: the old value goes with its device and the surviving one takes over the key.
    QTest::newRow("second battery moves up")
        << QStringList{"1 Battery", "2 Battery", "3 Display"}
        << QStringList{"bat_1_req_lim_support=0", "bat_2_req_lim_support=1"} << "-0"
        << QStringList{"1 Battery", "2 Display"} << QStringList{"bat_1_req_lim_support=1"};
    // bat_2 belongs to no battery here, since entry 2 is a display, and sec_5 lies beyond the
    // list. The new battery gets number 2 and would pick up the leftover, so such keys have to go
    // when the list is renumbered.
    QTest::newRow("new battery takes no stale option")
        << QStringList{"1 EnergyBus Controller", "2 Display"} << QStringList{"bat_2_req_lim_support=1", "sec_5_kind=0"}
        << "+Battery" << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Display"} << QStringList{};
    // The value 0 is a setting like any other and moves with the device; it must not be dropped as
    // if it were unset.
    QTest::newRow("security extension keeps its kind")
        << QStringList{"1 Battery", "2 Security Device/Extension", "3 Voltage Converter"}
        << QStringList{"sec_2_kind=0"} << "-0"
        << QStringList{"1 Security Device/Extension", "2 Voltage Converter"} << QStringList{"sec_1_kind=0"};
}

void TestPavrost::renumbering()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, optionsBefore);
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    QFETCH(QStringList, optionsAfter);
    setList(before);
    for (const QString &option : optionsBefore)
        QVERIFY(mDb->setEnergyBusSettingsValue(option.section('=', 0, 0), option.section('=', 1)));
    if (change.startsWith('+'))
        add(change.mid(1));
    else
        remove(change.mid(1).toInt());
    QCOMPARE(entries(), after);
    QCOMPARE(eb("device_cnt"), QString::number(after.size()));
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(eb(QStringLiteral("device_%1").arg(i + 1)), after.at(i));
    // After a deletion the last old key would otherwise remain one past the new count.
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("device_%1").arg(after.size() + 1)));
    QStringList options;
    // Collects the keys that carry a device number, so that an option left under an old number
    // shows up as an extra entry. Checking just the expected keys would miss it.
    const QRegularExpression perDevice(QStringLiteral("^(bat|mcu|sec)_\\d+_"));
    for (const QString &key : mDb->getEnergyBusKeys()) {
        if (perDevice.match(key).hasMatch())
            options << key + '=' + eb(key);
    }
    options.sort();
    optionsAfter.sort();
    QCOMPARE(options, optionsAfter);
    QCOMPARE(eb("modificationWithoutApply"), QStringLiteral("1"));
}

void TestPavrost::deleteWithoutSelection()
{
    setList({"1 EnergyBus Controller", "2 Battery"});
    // Without a current item Delete has nothing to act on and must change neither the tree nor the
    // keys.
    mTree->setCurrentItem(nullptr);
    const QStringList keys = mDb->getEnergyBusKeys();
    mPage->findChild<QPushButton *>("btnDelete")->click();
    QCOMPARE(entries().size(), 2);
    QCOMPARE(mDb->getEnergyBusKeys(), keys);
}

void TestPavrost::deleteOnlyEntry()
{
    add(QStringLiteral("Display"));
    QCOMPARE(eb("device_1"), QStringLiteral("1 Display"));
    remove(0);
    QCOMPARE(entries(), QStringList());
    // The count stays as a key with the value 0, while the entry's own key is removed.
    QCOMPARE(eb("device_cnt"), QStringLiteral("0"));
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("device_1")));
}

void TestPavrost::addStoresShownDeviceFirst()
{
    setList({"1 Battery", "2 Motor Controller Unit"});
    auto *table = mPage->findChild<QTableWidget *>("tbVirtualConfig");
    // The click signal is emitted by hand with the motor controller, entry 2, which makes the page
    // show that device's option in the table.
    emit mTree->itemClicked(mTree->topLevelItem(1), 0);
    QCOMPARE(table->rowCount(), 1);
    // Changes only the widget; at this point the new value is not yet in the project. Add has to
    // store it before it renumbers, or it would be lost or filed under the wrong device.
    qobject_cast<QComboBox *>(table->cellWidget(0, 1))->setCurrentIndex(1);
    add(QStringLiteral("EnergyBus Controller"));
    // Stored under the old number, then moved with the entry.
    QCOMPARE(eb("mcu_3_lim_support"), QStringLiteral("1"));
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("mcu_2_lim_support")));
    // The table is emptied because the device it showed has a new number; storing it again under
    // the old one would bring back a stale key.
    QCOMPARE(table->rowCount(), 0);
    // No device is shown: the next click stores nothing.
    QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"), QStringLiteral("0")));
    emit mTree->itemClicked(mTree->topLevelItem(1), 0);
    QCOMPARE(eb("modificationWithoutApply"), QStringLiteral("0"));
    QVERIFY(!mDb->existEnergyBusSettingsValue(QStringLiteral("bat_2_req_lim_support")));
}

// The page is made of widgets and needs an application object, which this macro creates. The moc
// include that follows is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPavrost)
#include "tst_pavrost.moc"
