// The EnergyBus page in the main window of the EnergyBus edition: it takes
// the place of its stand-in, mirrors the device list of the project, stores
// the options of the shown device when another one is clicked, its Apply
// button blinks while the notice about an older project is open, Apply
// takes over only what was accepted and merged, the review keeps the state
// of every entry readable, and a start with an unreadable project file
// goes on as after New.

#include "appfixture.h"
#include "recordingprompt.h"
#include "pavrost.h"
#include "statekeepingdelegate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

const QString Edition = QStringLiteral("EnergyBus Brelvant");

QImage picture(const QIcon &icon)
{
    return icon.isNull() ? QImage() : icon.pixmap(32, 32).toImage();
}

// Checks the page's blinking while the notice about an older project is
// shown, then answers it as scripted.
class BlinkCheckingPrompt : public ScriptedPrompt
{
public:
    using ScriptedPrompt::message;
    int message(const Message &shown) override
    {
        if (auto *page = window ? window->findChild<Pavrost *>() : nullptr) {
            auto *timer = page->findChild<QTimer *>("blinkTimer");
            timerRanDuringBox = timer && timer->isActive();
            if (timer)
                QMetaObject::invokeMethod(timer, "timeout");
            styleDuringBox = page->findChild<QPushButton *>("btnApply")->styleSheet();
        }
        return ScriptedPrompt::message(shown);
    }
    QWidget *window = nullptr;
    bool timerRanDuringBox = false;
    QString styleDuringBox;
};

} // namespace

class TestEnergyBusPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useEdition(Edition);
        clearUserSettings();
    }

    void pageFlow();
    void attributeTextsReadable();
    void olderProjectBlinksApply();
    void expertModeAcceptsOnlyWhatWasMerged();
    void refusedMergeIsNotApplied();
    void reviewTreeKeepsStates();
    void startWithUnreadableFile_data();
    void startWithUnreadableFile();

private:
    QString eb(ObjectDataBase *db, const QString &key) { return db->getEnergyBusSettingsValue(key); }
};

// Every attribute of both tables of the page reads in full in the window
// as it first opens: the attribute column is as wide as its texts.
void TestEnergyBusPage::attributeTextsReadable()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QStringLiteral("1")));
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_1"), QStringLiteral("1 EnergyBus Controller")));
    Desktop::settle();
    auto *page = desktop.window()->findChild<Pavrost *>();
    QVERIFY(page);
    desktop.toolBox()->setCurrentWidget(page);
    desktop.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    auto *tree = page->findChild<QTreeWidget *>("trDevices");
    QVERIFY(tree->topLevelItemCount() == 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    Desktop::settle();

    for (const char *name : {"tblConfig", "tbVirtualConfig"}) {
        auto *table = page->findChild<QTableWidget *>(name);
        QVERIFY(table && table->rowCount() > 0);
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, 0)->text();
            QVERIFY2(table->columnWidth(0) >= metrics.horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1: \"%2\" in %3 pixels").arg(name, text).arg(table->columnWidth(0))));
        }
    }
    saveScreenshot(desktop.window(), QStringLiteral("energybus_window_default_size"));
    desktop.window()->resize(1400, 900);
    saveScreenshot(desktop.window(), QStringLiteral("energybus_window_1400"));
    QCOMPARE(prompt.pending(), 0);
}

void TestEnergyBusPage::pageFlow()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);

    auto *page = desktop.window()->findChild<Pavrost *>();
    QVERIFY(page);
    const int item = desktop.pages().indexOf(QStringLiteral("EnergyBus Device Settings"));
    QVERIFY(item >= 0);
    QCOMPARE(desktop.toolBox()->widget(item), page);

    ObjectDataBase *db = desktop.db();
    const QStringList entries = {"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension",
                                 "4 Display", "12 Motor Controller Unit"};
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QStringLiteral("12")));
    for (const QString &entry : entries)
        QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_") + entry.section(' ', 0, 0), entry));
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("manufacturer_functionality"), QStringLiteral("1")));
    Desktop::settle();

    auto *tree = page->findChild<QTreeWidget *>("trDevices");
    auto *table = page->findChild<QTableWidget *>("tbVirtualConfig");
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown << tree->topLevelItem(i)->text(0);
    QCOMPARE(shown, entries);
    const char *const icons[] = {":/icon/icon/ebc32.png", ":/icon/icon/battery32.png", ":/icon/icon/lock_32.png",
                                 ":/icon/icon/display32.png", ":/icon/icon/motor32.png"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picture(tree->topLevelItem(i)->icon(0)), picture(QIcon(QLatin1String(icons[i]))));
    auto *attributes = page->findChild<QTableWidget *>("tblConfig");
    QCOMPARE(qobject_cast<QComboBox *>(attributes->cellWidget(0, 1))->currentIndex(), 0);
    QCOMPARE(qobject_cast<QComboBox *>(attributes->cellWidget(1, 1))->currentIndex(), 1);

    auto click = [&](int position) {
        emit tree->itemClicked(tree->topLevelItem(position), 0);
        Desktop::settle();
    };
    auto combo = [&]() { return qobject_cast<QComboBox *>(table->cellWidget(0, 1)); };
    const QString unapplied = QStringLiteral("modificationWithoutApply");

    // The controller: the first click stores nothing.
    const QStringList keysBefore = db->getEnergyBusKeys();
    click(0);
    QCOMPARE(db->getEnergyBusKeys(), keysBefore);
    QCOMPARE(table->rowCount(), 11);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Max. number of devices in network"));
    QCOMPARE(table->item(10, 0)->text(), QStringLiteral("Service/Diagnostic tool (125) supported"));
    if (qEnvironmentVariableIsSet("ZVX_SCREENSHOT_DIR")) {
        desktop.window()->resize(1100, 760);
        desktop.window()->show();
        tree->setCurrentItem(tree->topLevelItem(0));
        saveScreenshot(desktop.window(), QStringLiteral("energybus_window_controller"));
        saveScreenshot(page, QStringLiteral("energybus_page_controller"));
    }
    table->item(1, 1)->setText(QStringLiteral("6"));
    qobject_cast<QCheckBox *>(table->cellWidget(10, 1))->setChecked(true);
    click(1);
    QCOMPARE(eb(db, "ebc_max_dev_number"), QStringLiteral("6"));
    QCOMPARE(eb(db, "ebc_tool_supported"), QStringLiteral("1"));
    QCOMPARE(eb(db, unapplied), QStringLiteral("1"));

    // Unchanged tables set nothing.
    QVERIFY(db->setEnergyBusSettingsValue(unapplied, QStringLiteral("0")));
    QCOMPARE(table->rowCount(), 1);
    QStringList keys = db->getEnergyBusKeys();
    click(0);
    click(2);
    QCOMPARE(eb(db, unapplied), QStringLiteral("0"));
    QCOMPARE(db->getEnergyBusKeys(), keys);
    QCOMPARE(eb(db, "ebc_max_dev_number"), QStringLiteral("6"));

    // Battery, security device and motor controller under their numbers.
    click(1);
    combo()->setCurrentIndex(1);
    click(2);
    QCOMPARE(eb(db, "bat_2_req_lim_support"), QStringLiteral("1"));
    QCOMPARE(combo()->itemText(0), QStringLiteral("Extension"));
    combo()->setCurrentIndex(1);
    click(4);
    QCOMPARE(eb(db, "sec_3_kind"), QStringLiteral("1"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Limiting Support"));
    combo()->setCurrentIndex(1);
    click(3);
    QCOMPARE(eb(db, "mcu_12_lim_support"), QStringLiteral("1"));
    QVERIFY(!db->existEnergyBusSettingsValue(QStringLiteral("mcu_5_lim_support")));
    // The display has no options.
    QCOMPARE(table->rowCount(), 0);

    // A stored value outside the entries shows none and is not written.
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("bat_2_req_lim_support"), QStringLiteral("2")));
    QVERIFY(db->setEnergyBusSettingsValue(unapplied, QStringLiteral("0")));
    click(1);
    QCOMPARE(combo()->currentIndex(), -1);
    click(3);
    QCOMPARE(eb(db, "bat_2_req_lim_support"), QStringLiteral("2"));
    QCOMPARE(eb(db, unapplied), QStringLiteral("0"));

    // A replaced project empties the table.
    click(1);
    QCOMPARE(table->rowCount(), 1);
    emit db->updateNotify(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
    Desktop::settle();
    QCOMPARE(table->rowCount(), 0);

    // The list reads 16 entries at most.
    QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QStringLiteral("40")));
    for (int n = 1; n <= 40; ++n)
        QVERIFY(db->setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(n), QStringLiteral("%1 Display").arg(n)));
    Desktop::settle();
    QCOMPARE(tree->topLevelItemCount(), 16);
    QCOMPARE(tree->topLevelItem(15)->text(0), QStringLiteral("16 Display"));

    // Apply builds the list and shows the review; rejecting it keeps the
    // project's objects.
    const QList<quint16> objects = db->getIndices(0, 0x1000, 0xFFFF);
    prompt.dialog(QStringLiteral("ProjectDiffDialog"),
                  QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings."),
                  [](QDialog *dialog) {
                      dialog->findChild<QPushButton *>("btnReject")->click();
                      return dialog->result();
                  });
    page->findChild<QPushButton *>("btnApply")->click();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(db->getIndices(0, 0x1000, 0xFFFF), objects);
}

void TestEnergyBusPage::olderProjectBlinksApply()
{
    QFile source(QStringLiteral(ZVX_SOURCE_DIR "/resources/databases/mt.qvxt"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    QVERIFY(text.contains("[MiscSettings]\n"));
    text.replace("[MiscSettings]\n", "[MiscSettings]\nSaveToolVersion=3.10.0\n");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.qvxt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(text);
    old.close();

    BlinkCheckingPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    prompt.window = desktop.window();
    prompt.message(ScriptedPrompt::box(
                       QMessageBox::Information,
                       QStringLiteral("This project has been created by an older version of the EnergyBus Brelvant. "
                                      "It is <strong>required to re-apply EnergyBus settings</strong> to update the "
                                      "project."),
                       QString(), QMessageBox::Ok),
                   QMessageBox::Ok);
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(prompt.timerRanDuringBox);
    QCOMPARE(prompt.styleDuringBox, QStringLiteral("background-color: orange"));
    auto *page = desktop.window()->findChild<Pavrost *>();
    QVERIFY(!page->findChild<QTimer *>("blinkTimer")->isActive());
    QCOMPARE(page->findChild<QPushButton *>("btnApply")->styleSheet(), QString());
}

namespace {

// A fresh project with one battery whose "Device changeable by end-user"
// is switched to "yes" on the page, not yet applied.
struct ApplyDesktop
{
    ApplyDesktop()
    {
        desktop.session.start();
        Desktop::settle();
        page = desktop.window()->findChild<Pavrost *>();
        ObjectDataBase *db = desktop.db();
        db->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QStringLiteral("1"));
        db->setEnergyBusSettingsValue(QStringLiteral("device_1"), QStringLiteral("1 Battery"));
        db->setEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
        Desktop::settle();
        auto *attributes = page->findChild<QTableWidget *>("tblConfig");
        qobject_cast<QComboBox *>(attributes->cellWidget(0, 1))->setCurrentIndex(1);
    }
    // Apply, with the review answered by a click on the named buttons and
    // then the warning, when one is given, expected.
    void apply(const QList<const char *> &buttons, const QString &warning = QString())
    {
        prompt.dialog(QStringLiteral("ProjectDiffDialog"),
                      QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings."),
                      [buttons](QDialog *dialog) {
                          for (const char *name : buttons)
                              dialog->findChild<QPushButton *>(name)->click();
                          return dialog->result();
                      });
        if (!warning.isEmpty()) {
            Prompt::Message box =
                ScriptedPrompt::box(QMessageBox::Warning, warning, QString(), QMessageBox::Ok, QMessageBox::Ok);
            box.title = QCoreApplication::applicationName();
            prompt.message(box, QMessageBox::Ok);
        }
        page->findChild<QPushButton *>("btnApply")->click();
        Desktop::settle();
    }
    QString eb(const char *key) const { return desktop.db()->getEnergyBusSettingsValue(QLatin1String(key)); }

    ScriptedPrompt prompt;
    Desktop desktop;
    Pavrost *page = nullptr;
};

} // namespace

void TestEnergyBusPage::expertModeAcceptsOnlyWhatWasMerged()
{
    ApplyDesktop d;
    ObjectDataBase *db = d.desktop.db();
    const QList<quint16> objects = db->getIndices(0, 0x1000, 0xFFFF);
    // Expert mode, then closed without merging a single item.
    d.apply({"btnExpert", "pushButton"});
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(db->getIndices(0, 0x1000, 0xFFFF), objects);
    QCOMPARE(d.eb("user_changeable"), QString());
    QCOMPARE(d.eb("manufacturer_functionality"), QString());
    QCOMPARE(d.eb("bootloader_support"), QString());
    QCOMPARE(d.eb("modificationWithoutApply"), QStringLiteral("0"));
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("lss_supported")), QStringLiteral("1"));
}

void TestEnergyBusPage::refusedMergeIsNotApplied()
{
    ApplyDesktop d;
    ObjectDataBase *db = d.desktop.db();
    const QList<quint16> objects = db->getIndices(0, 0x1000, 0xFFFF);

    // A project locked for writing (as during a generation) takes no
    // object: the review's acceptance is answered with a warning and the
    // configuration stays unapplied.
    db->setLockWriteAccess(true);
    d.apply({"btnAccept"}, QStringLiteral("Cannot apply configuration. The project refused the changes."));
    db->setLockWriteAccess(false);
    QCOMPARE(d.prompt.pending(), 0);
    QCOMPARE(db->getIndices(0, 0x1000, 0xFFFF), objects);
    QCOMPARE(d.eb("modificationWithoutApply"), QStringLiteral("1"));
    QCOMPARE(d.eb("user_changeable"), QString());

    // Unlocked, the same acceptance merges the configuration and marks it.
    d.apply({"btnAccept"});
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY(db->getIndices(0, 0x1000, 0xFFFF) != objects);
    QCOMPARE(d.eb("modificationWithoutApply"), QStringLiteral("0"));
    QCOMPARE(d.eb("user_changeable"), QStringLiteral("1"));
}

// The review at its default size: every entry of the object tree shows its
// state word whole and fits its cell; long names are the ones shortened.
void TestEnergyBusPage::reviewTreeKeepsStates()
{
    ApplyDesktop d;
    ObjectDataBase *db = d.desktop.db();
    const QStringList devices = {"1 Battery", "2 Motor Controller Unit", "3 Display", "4 Battery"};
    db->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QString::number(devices.size()));
    for (const QString &entry : devices)
        db->setEnergyBusSettingsValue(QStringLiteral("device_") + entry.section(' ', 0, 0), entry);
    Desktop::settle();

    int entries = 0;
    int shortened = 0;
    QStringList faults;
    d.prompt.dialog(QStringLiteral("ProjectDiffDialog"),
                    QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings."),
                    [&](QDialog *dialog) {
                        dialog->show();
                        if (!QTest::qWaitForWindowExposed(dialog))
                            faults << QStringLiteral("the comparison window was not shown");
                        auto *tree = dialog->findChild<QTreeWidget *>("treeWidget");
                        auto *delegate = qobject_cast<StateKeepingDelegate *>(tree->itemDelegate());
                        if (!delegate) {
                            faults << QStringLiteral("the tree has no state keeping delegate");
                            return int(QDialog::Rejected);
                        }
                        tree->expandAll();
                        QCoreApplication::processEvents();
                        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
                            for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
                                const QModelIndex index = tree->model()->index(row, 0, parent);
                                QStyleOptionViewItem option;
                                option.initFrom(tree);
                                option.widget = tree;
                                option.rect = tree->visualRect(index);
                                const QString full = index.data().toString();
                                const QString shown = delegate->shownText(option, index);
                                const QString state = full.mid(full.lastIndexOf(QLatin1String(" - ")));
                                ++entries;
                                if (option.fontMetrics.horizontalAdvance(full) > option.rect.width())
                                    ++shortened;
                                if (!shown.endsWith(state)
                                    || option.fontMetrics.horizontalAdvance(shown) > option.rect.width())
                                    faults << full + QLatin1String(" shown as ") + shown;
                                walk(index);
                            }
                        };
                        walk(QModelIndex());
                        saveScreenshot(dialog, QStringLiteral("energybus_review_default_size"));
                        dialog->findChild<QPushButton *>("btnReject")->click();
                        return dialog->result();
                    });
    d.page->findChild<QPushButton *>("btnApply")->click();
    Desktop::settle();
    QCOMPARE(d.prompt.pending(), 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(entries > 20);
    QVERIFY2(shortened > 0, "no entry is longer than the tree is wide");
}

void TestEnergyBusPage::startWithUnreadableFile_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("detail"); // the parts it holds, split by "|"
    const QString missing = QDir::current().absoluteFilePath(QStringLiteral("nosuch.qvxp"));
    QTest::newRow("missing file") << QStringLiteral("nosuch.qvxp") << missing
                                  << missing + QStringLiteral("|: No such file or directory");
    QTest::newRow("empty name") << QString() << QStringLiteral("\"\"") << QStringLiteral("No project file was given.");
}

// A start whose project cannot be read names the file as given and goes on
// as after New: line 0 with its protocol and the pages of that protocol.
void TestEnergyBusPage::startWithUnreadableFile()
{
    QFETCH(QString, argument);
    QFETCH(QString, named);
    QFETCH(QString, detail);
    QStringList newPages, newLines;
    QString newType;
    {
        ScriptedPrompt prompt;
        Desktop fresh;
        fresh.session.start();
        Desktop::settle();
        newPages = fresh.pages();
        newLines = fresh.lineEntries();
        newType = fresh.db()->getGeneralSettingsValue(QStringLiteral("line0type"));
    }
    QVERIFY(newPages.contains(QStringLiteral("EnergyBus Device Settings")));
    QVERIFY(!newType.isEmpty() && newType != QLatin1String("0"));

    RecordingPrompt prompt;
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical, QStringLiteral("Cannot open project file %1.").arg(named),
                                       ScriptedPrompt::AnyText, QMessageBox::Ok, QMessageBox::Ok),
                   QMessageBox::Ok);
    Desktop desktop({QStringLiteral("zvx"), argument});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    // The reason is the one the open of the file gave.
    for (const QString &part : detail.split(QLatin1Char('|')))
        QVERIFY2(prompt.lastInformative.contains(part), qPrintable(prompt.lastInformative));
    QCOMPARE(desktop.pages(), newPages);
    QCOMPARE(desktop.lineEntries(), newLines);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), newType);
    QCOMPARE(desktop.status()->text(), QStringLiteral("new project"));
    QVERIFY(!desktop.modified());
}

QTEST_MAIN(TestEnergyBusPage)
#include "tst_energybuspage.moc"
