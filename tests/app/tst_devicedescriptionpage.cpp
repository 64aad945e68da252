// The "CANopen Device Description" page in the main window of the CAN
// edition, on a project of three CANopen lines: edits through its widgets
// reach the shown line's items when the line changes, new and deleted
// lines, "Reset Changes", expert mode, and what counts as an unsaved
// change.

#include "devicedescriptionform.h"
#include "settingsfixture.h"
#include "udsservicesform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString PageTitle = QStringLiteral("CANopen Device Description");
constexpr int AddLine = 255;
constexpr int DeleteLine = 254;

const QStringList Keys = {
    "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250", "BaudRate_500",
    "BaudRate_800", "BaudRate_1000", "Dummy0001", "Dummy0002", "Dummy0003", "Dummy0004",
    "Dummy0005", "Dummy0006", "Dummy0007", "LSS_Supported", "SelfStarting", "VendorName",
    "ProductName", "CreatedBy", "ModifiedBy", "FileVersion", "FileRevision", "OrderCode",
    "Granularity", "Comment", "AdditionalSections"};

template <class T> T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(name);
}

// Writes a page of its own that stores an item on its first refresh, as
// the common and stack settings pages do.
class FirstRefreshPage : public BaseMainForm
{
public:
    using BaseMainForm::BaseMainForm;
    int saves = 0;
    void updateData(ObjectDataBase::ChangeSet) override
    {
        if (!mProjectDatabase || !mFirstRefresh)
            return;
        mFirstRefresh = false;
        saveData();
    }
    void saveData() override
    {
        ++saves;
        mProjectDatabase->setGeneralSettingsValue(QStringLiteral("first_refresh_item"),
                                                  QString::number(saves));
    }
    void handleExpertMode(bool) override {}
};

} // namespace

class TestDeviceDescriptionPage : public QObject
{
    Q_OBJECT

private slots:
    void editsReachTheShownLine();
    void newAndDeletedLines();
    void resetAndExpertMode();
    void unsavedChanges_data();
    void unsavedChanges();
    void openingAndVisitingAsksNothing();
    void firstRefreshSaveAfterOpen();
};

void TestDeviceDescriptionPage::editsReachTheShownLine()
{
    SettingsDesktop d;
    d.start();
    QMap<QString, QString> line0;
    for (const QString &key : Keys)
        line0.insert(key, d.description(0, key));
    d.showLine(2);
    auto *page = d.showPage<DeviceDescriptionForm>(PageTitle);
    QVERIFY(page);

    QTest::mouseClick(child<QCheckBox>(page, "cb_20"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(page, "edtVendor"), QStringLiteral("ACME"));
    QTest::keyClicks(child<QLineEdit>(page, "edtProduct"), QStringLiteral("Drive 7"));
    auto *granularity = child<QComboBox>(page, "cbGranularity");
    granularity->setCurrentIndex(granularity->findText(QStringLiteral("8")));
    QTest::keyClicks(child<QPlainTextEdit>(page, "plainTextEdit"), QStringLiteral("made by us"));
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(1);
    QTest::keyClicks(child<QPlainTextEdit>(page, "teAdditional"), QStringLiteral("[ModuleInfo]"));
    page->window()->resize(1100, 800);
    saveScreenshot(page, QStringLiteral("devicedescriptionpage"));
    QCOMPARE(d.description(2, "BaudRate_20"), QStringLiteral("0"));

    d.showLine(0);
    QCOMPARE(d.description(2, "BaudRate_20"), QStringLiteral("1"));
    QCOMPARE(d.description(2, "VendorName"), QStringLiteral("ACME"));
    QCOMPARE(d.description(2, "ProductName"), QStringLiteral("Drive 7"));
    QCOMPARE(d.description(2, "Granularity"), QStringLiteral("8"));
    QCOMPARE(d.description(2, "Comment"), QStringLiteral("made by us"));
    QCOMPARE(d.description(2, "AdditionalSections"), QStringLiteral("[ModuleInfo]"));
    for (const QString &key : Keys)
        QCOMPARE(d.description(0, key), line0.value(key));
    QCOMPARE(child<QLineEdit>(page, "edtVendor")->text(), QString());
    QVERIFY(!child<QCheckBox>(page, "cb_20")->isChecked());

    d.showLine(2);
    QCOMPARE(child<QLineEdit>(page, "edtVendor")->text(), QStringLiteral("ACME"));
    QCOMPARE(child<QLineEdit>(page, "edtProduct")->text(), QStringLiteral("Drive 7"));
    QVERIFY(child<QCheckBox>(page, "cb_20")->isChecked());
    QCOMPARE(granularity->currentText(), QStringLiteral("8"));
    QCOMPARE(child<QPlainTextEdit>(page, "plainTextEdit")->toPlainText(), QStringLiteral("made by us"));
    QCOMPARE(child<QPlainTextEdit>(page, "teAdditional")->toPlainText(), QStringLiteral("[ModuleInfo]"));
    QCOMPARE(d.prompt.pending(), 0);
}

void TestDeviceDescriptionPage::newAndDeletedLines()
{
    SettingsDesktop d;
    d.start();
    d.showLine(2);
    auto *page = d.showPage<DeviceDescriptionForm>(PageTitle);
    QVERIFY(page);

    // Deleting the shown last line: its items are gone, and the line
    // change that follows does not bring them back.
    QTest::keyClicks(child<QLineEdit>(page, "edtVendor"), QStringLiteral("gone"));
    d.prompt.message(SettingsDesktop::question(QStringLiteral("Do you want to delete this line?")), QMessageBox::Yes);
    d.desktop->choose(DeleteLine);
    Desktop::settle();
    QCOMPARE(d.desktop->shownLine(), 1);
    QCOMPARE(d.db()->getNodes(), (QList<quint8>{0, 1}));
    for (const QString &key : Keys)
        QVERIFY2(!d.hasDescription(2, key), qPrintable(key));
    QCOMPARE(child<QLineEdit>(page, "edtVendor")->text(), d.description(1, "VendorName"));

    // A new line of that number shows the defaults, not the deleted line's
    // values.
    d.prompt.message(SettingsDesktop::question(QStringLiteral("Do you want to add a new line?")), QMessageBox::Yes);
    d.prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 2:"),
                    SettingsDesktop::protocol("btnCANopen"));
    d.desktop->choose(AddLine);
    Desktop::settle();
    QCOMPARE(d.desktop->shownLine(), 2);
    QStringList checked;
    for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
        if (box->isChecked())
            checked << box->objectName();
    }
    checked.sort();
    QCOMPARE(checked, (QStringList{"cb_125", "cb_250"}));
    QCOMPARE(child<QLineEdit>(page, "edtFileVersion")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(page, "edtFileRevision")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(page, "edtOrderCode")->text(), QStringLiteral("0815-BUY-ME"));
    QCOMPARE(child<QComboBox>(page, "cbGranularity")->currentText(), QStringLiteral("0"));
    for (const char *name : {"edtVendor", "edtProduct", "edtCreatedBy", "edtModifiedBy"})
        QVERIFY2(child<QLineEdit>(page, name)->text().isEmpty(), name);
    QVERIFY(child<QPlainTextEdit>(page, "plainTextEdit")->toPlainText().isEmpty());
    QVERIFY(child<QPlainTextEdit>(page, "teAdditional")->toPlainText().isEmpty());
    QCOMPARE(d.description(2, "VendorName"), QString());
    QCOMPARE(d.prompt.pending(), 0);
}

void TestDeviceDescriptionPage::resetAndExpertMode()
{
    SettingsDesktop d;
    d.start();
    d.showLine(2);
    auto *page = d.showPage<DeviceDescriptionForm>(PageTitle);
    QVERIFY(page);
    auto *vendor = child<QLineEdit>(page, "edtVendor");
    QTest::keyClicks(vendor, QStringLiteral("not kept"));
    QTest::mouseClick(child<QPushButton>(page, "btnResetChanges"), Qt::LeftButton);
    QCOMPARE(vendor->text(), QString());

    // The window's expert-mode switch reaches the page.
    QTest::mouseClick(child<QCheckBox>(page, "cb_800"), Qt::LeftButton);
    QAction *expert = d.desktop->action("actionEnable_Expert_Mode");
    QVERIFY(expert->isChecked());
    expert->toggle();
    for (const char *name : {"cb_selfstart", "cb_10", "cb_20", "cb_50", "cb_125", "cb_500", "cb_800", "cb_1000"})
        QVERIFY2(!child<QCheckBox>(page, name)->isEnabled(), name);
    for (const char *name : {"cb_250", "cb_lss", "cbu8", "cbi32"})
        QVERIFY2(child<QCheckBox>(page, name)->isEnabled(), name);
    QVERIFY(child<QCheckBox>(page, "cb_800")->isChecked());
    d.showLine(1);
    QCOMPARE(d.description(2, "BaudRate_800"), QStringLiteral("1"));
    QCOMPARE(d.description(2, "BaudRate_125"), QStringLiteral("1"));
    expert->toggle();
    QVERIFY(child<QCheckBox>(page, "cb_800")->isEnabled());
}

void TestDeviceDescriptionPage::unsavedChanges_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("description item on line 2") << "description";
    QTest::newRow("description item saved by switching to line 0") << "switch";
    QTest::newRow("global general setting") << "general";
    QTest::newRow("UDS cell") << "uds";
    QTest::newRow("nothing") << "";
}

void TestDeviceDescriptionPage::unsavedChanges()
{
    QFETCH(QString, edit);
    SettingsDesktop d;
    d.start();
    d.showLine(2);
    auto *page = d.showPage<DeviceDescriptionForm>(PageTitle);
    QVERIFY(page);
    QVERIFY(!d.desktop->modified());

    UDSServicesForm uds;
    if (edit == QLatin1String("description")) {
        QTest::keyClicks(child<QLineEdit>(page, "edtCreatedBy"), QStringLiteral("me"));
        d.leavePage();
        QCOMPARE(d.description(2, "CreatedBy"), QStringLiteral("me"));
    } else if (edit == QLatin1String("switch")) {
        QTest::keyClicks(child<QLineEdit>(page, "edtCreatedBy"), QStringLiteral("me"));
        d.showLine(0);
        QCOMPARE(d.description(2, "CreatedBy"), QStringLiteral("me"));
    } else if (edit == QLatin1String("general")) {
        QVERIFY(d.db()->setGeneralSettingsValue(QStringLiteral("receivebuffersize"), QStringLiteral("8")));
    } else if (edit == QLatin1String("uds")) {
        uds.setObjectDatabase(d.db());
        uds.setActiveLine(2);
        QAbstractItemModel *model = uds.findChild<QTableView *>("tvUDSServices")->model();
        QVERIFY(model->setData(model->index(3, 8), QStringLiteral("2,4")));
        QCOMPARE(d.db()->getUDSServiceUserLevels(2, UDS::ReadDTCInformation), QStringLiteral("2,4"));
    } else {
        d.leavePage();
    }
    Desktop::settle();
    QCOMPARE(d.desktop->modified(), !edit.isEmpty());
    // The comparison lists a changed general setting; description items and
    // UDS cells it does not list count as one change.
    QVERIFY(d.newAsks(!edit.isEmpty(), edit == QLatin1String("general") ? 1 : 0));
}

void TestDeviceDescriptionPage::openingAndVisitingAsksNothing()
{
    SettingsDesktop d;
    d.start();
    d.open(d.path());
    QVERIFY(!d.desktop->modified());
    for (quint8 line = 0; line < 3; ++line) {
        d.showLine(line);
        for (int i = 0; i < d.desktop->toolBox()->count(); ++i) {
            d.desktop->toolBox()->setCurrentIndex(i);
            Desktop::settle();
        }
    }
    d.desktop->toolBox()->setCurrentIndex(0);
    Desktop::settle();
    QVERIFY(!d.desktop->modified());
    QVERIFY(d.newAsks(false));
}

void TestDeviceDescriptionPage::firstRefreshSaveAfterOpen()
{
    SettingsDesktop d;
    d.start();
    auto *page = new FirstRefreshPage(d.window());
    page->setProjectDatabase(d.db());
    d.open(d.path());
    QCOMPARE(page->saves, 1);
    QCOMPARE(d.db()->getGeneralSettingsValue(QStringLiteral("first_refresh_item")), QStringLiteral("1"));
    QVERIFY(!d.desktop->modified());
    QVERIFY(d.newAsks(false));
}

QTEST_MAIN(TestDeviceDescriptionPage)
#include "tst_devicedescriptionpage.moc"
