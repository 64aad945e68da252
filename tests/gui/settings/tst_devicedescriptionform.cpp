// The device description page on a project of three lines: how stored
// texts are read into the widgets and written back, which notices reload
// it and which edits a reload keeps, the line change and the deleted line, "Reset Changes" and the
// expert mode.

#include "devicedescriptionform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using Change = ObjectDataBase::ChangeSet;

namespace {

// The 27 items of a line with the keys the page shows them under.
const QStringList Keys = {
    "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250", "BaudRate_500",
    "BaudRate_800", "BaudRate_1000", "Dummy0001", "Dummy0002", "Dummy0003", "Dummy0004",
    "Dummy0005", "Dummy0006", "Dummy0007", "LSS_Supported", "SelfStarting", "VendorName",
    "ProductName", "CreatedBy", "ModifiedBy", "FileVersion", "FileRevision", "OrderCode",
    "Granularity", "Comment", "AdditionalSections"};

QString stored(ObjectDataBase &db, quint8 line, const QString &key)
{
    db.setDescriptionSettingsLine(line);
    return db.getDescriptionSettingsValue(key);
}

void store(ObjectDataBase &db, quint8 line, const QString &key, const QString &value)
{
    db.setDescriptionSettingsLine(line);
    QVERIFY(db.setDescriptionSettingsValue(key, value));
}

// A page on a project of lines 0 to 2 with their default items, showing
// one line.
struct Fixture
{
    ObjectDataBase db;
    DeviceDescriptionForm page;

    explicit Fixture(quint8 shown = 0)
    {
        QVERIFY(db.createNewDataBase());
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        db.addNode(2, ObjectDataBase::NODE_DATA_T());
        for (quint8 line = 0; line < 3; ++line) {
            db.setDescriptionSettingsLine(line);
            db.setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Vendor %1").arg(line));
        }
        page.setProjectDatabase(&db);
        // The window's first notice loads the page before any line change.
        page.updateData(Change(Change::ProjectChanged, 0));
        page.lineHandle(shown);
    }
    template <class T> T *widget(const char *name) { return page.findChild<T *>(name); }
    QLineEdit *vendor() { return widget<QLineEdit>("edtVendor"); }
};

} // namespace

class TestDeviceDescriptionForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<Change>("ObjectDataBase::ChangeSet"); }

    void switchReading_data()
    {
        QTest::addColumn<QString>("text"); // of BaudRate_20 and LSS_Supported
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("blank before 1") << " 1" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("absent") << QString() << false;
    }
    // A stored switch is on only as the exact text "1". A save after a mere
    // refresh writes nothing; a switch the user changes is written in the
    // page's form, also when it is set back to what was shown.
    void switchReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        Fixture f;
        quint8 line = 1;
        if (text.isNull()) {
            // No setter deletes an item: a line of its own without items.
            QVERIFY(f.db.addNode(3, ObjectDataBase::NODE_DATA_T()));
            f.db.removeNodeInDescriptionSettings(3);
            QVERIFY(stored(f.db, 3, QStringLiteral("BaudRate_20")).isEmpty());
            line = 3;
        } else {
            for (const char *key : {"BaudRate_20", "LSS_Supported"})
                store(f.db, 1, key, text);
        }
        f.page.lineHandle(line);
        QCheckBox *boxes[] = {f.widget<QCheckBox>("cb_20"), f.widget<QCheckBox>("cb_lss")};
        for (QCheckBox *box : boxes)
            QCOMPARE(box->isChecked(), checked);

        QSignalSpy notices(&f.db, &ObjectDataBase::updateNotify);
        f.page.saveData();
        QCOMPARE(notices.count(), 0);
        QCOMPARE(stored(f.db, line, QStringLiteral("BaudRate_20")), text);
        QCOMPARE(stored(f.db, line, QStringLiteral("LSS_Supported")), text);

        for (QCheckBox *box : boxes) {
            box->setChecked(!checked);
            f.page.saveData();
            box->setChecked(checked);
            f.page.saveData();
        }
        QCOMPARE(stored(f.db, line, QStringLiteral("BaudRate_20")), checked ? "1" : "0");
        QCOMPARE(stored(f.db, line, QStringLiteral("LSS_Supported")), checked ? "1" : "0");
    }

    void granularityReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("8") << "8" << "8";
        QTest::newRow("64") << "64" << "8";
        QTest::newRow("abc") << "abc" << "0";
        QTest::newRow("0x1") << "0x1" << "1";
        QTest::newRow("257") << "257" << "1";
        QTest::newRow("256") << "256" << "0";
        QTest::newRow("absent") << QString() << "0";
    }
    // The low 8 bits of a C-notation number choose the item. A save after a
    // mere refresh leaves the stored text; an item the user chooses is
    // written as the item's text, also when it is the one first shown.
    void granularityReading()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Fixture f(2);
        if (text.isNull()) {
            QVERIFY(f.db.addNode(3, ObjectDataBase::NODE_DATA_T()));
            f.db.removeNodeInDescriptionSettings(3);
            f.page.lineHandle(3);
        } else {
            store(f.db, 2, QStringLiteral("Granularity"), text);
            f.page.updateData(Change(Change::DescriptionSettingsChanged, 2));
        }
        auto *granularity = f.widget<QComboBox>("cbGranularity");
        QCOMPARE(granularity->currentText(), shown);
        const quint8 line = text.isNull() ? 3 : 2;
        QSignalSpy notices(&f.db, &ObjectDataBase::updateNotify);
        f.page.saveData();
        QCOMPARE(notices.count(), 0);
        QCOMPARE(stored(f.db, line, QStringLiteral("Granularity")), text);

        const int item = granularity->currentIndex();
        granularity->setCurrentIndex(item == 0 ? 1 : 0);
        f.page.saveData();
        granularity->setCurrentIndex(item);
        f.page.saveData();
        QCOMPARE(stored(f.db, line, QStringLiteral("Granularity")), shown);
    }

    // Every widget round-trips its item of the line shown, under the line's
    // own keys; a save of what was just loaded writes nothing.
    void saveWritesTheShownLineOnly()
    {
        Fixture f(2);
        QSignalSpy notices(&f.db, &ObjectDataBase::updateNotify);
        f.page.saveData();
        QCOMPARE(notices.count(), 0);

        f.widget<QCheckBox>("cb_20")->setChecked(true);
        f.widget<QCheckBox>("cbu16")->setChecked(true);
        f.widget<QCheckBox>("cb_selfstart")->setChecked(true);
        f.vendor()->setText(QStringLiteral("It's me"));
        f.widget<QLineEdit>("edtModifiedBy")->setText(QStringLiteral("someone"));
        f.widget<QComboBox>("cbGranularity")->setCurrentText(QStringLiteral("8"));
        f.widget<QPlainTextEdit>("plainTextEdit")->setPlainText(QStringLiteral("first\nsecond"));
        f.widget<QPlainTextEdit>("teAdditional")->setPlainText(QStringLiteral("[ModuleInfo]\nx=1"));
        QMap<QString, QString> line0;
        for (const QString &key : Keys)
            line0.insert(key, stored(f.db, 0, key));
        f.page.saveData();
        QCOMPARE(notices.count(), 8);
        QCOMPARE(qvariant_cast<Change>(notices.first().at(0)), Change(Change::DescriptionSettingsChanged, 2));
        QCOMPARE(stored(f.db, 2, "BaudRate_20"), QStringLiteral("1"));
        QCOMPARE(stored(f.db, 2, "Dummy0006"), QStringLiteral("1"));
        QCOMPARE(stored(f.db, 2, "SelfStarting"), QStringLiteral("1"));
        QCOMPARE(stored(f.db, 2, "VendorName"), QStringLiteral("It's me"));
        QCOMPARE(stored(f.db, 2, "ModifiedBy"), QStringLiteral("someone"));
        QCOMPARE(stored(f.db, 2, "Granularity"), QStringLiteral("8"));
        QCOMPARE(stored(f.db, 2, "Comment"), QStringLiteral("first\nsecond"));
        QCOMPARE(stored(f.db, 2, "AdditionalSections"), QStringLiteral("[ModuleInfo]\nx=1"));
        for (const QString &key : Keys)
            QCOMPARE(stored(f.db, 0, key), line0.value(key));

        // The line change saves, the way back shows them again.
        f.vendor()->clear();
        f.page.lineHandle(0);
        QCOMPARE(stored(f.db, 2, "VendorName"), QString());
        QCOMPARE(f.vendor()->text(), QStringLiteral("Vendor 0"));
        f.page.lineHandle(2);
        QCOMPARE(f.vendor()->text(), QString());
        QCOMPARE(f.widget<QPlainTextEdit>("teAdditional")->toPlainText(), QStringLiteral("[ModuleInfo]\nx=1"));
        QVERIFY(f.widget<QCheckBox>("cbu16")->isChecked());
    }

    void notices_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("keepsEdit");
        QTest::newRow("description, other line") << 1 << 10 << 2 << false << true;
        QTest::newRow("description, shown line") << 1 << 10 << 1 << true << true;
        QTest::newRow("project, line 0 while 2 is shown") << 2 << 14 << 0 << true << false;
        QTest::newRow("project, line 0 shown") << 0 << 14 << 0 << true << false;
        QTest::newRow("general setting, shown line") << 1 << 9 << 1 << false << true;
        QTest::newRow("line deleted, another one") << 1 << 7 << 2 << true << true;
    }
    // A notice of the whole project, of any line, shows the project again,
    // edits included; the shown line's description notice and another
    // line's deletion show the fields written elsewhere and leave the field
    // the user edited; the notices of other kinds reload nothing.
    void notices()
    {
        QFETCH(int, shown);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(bool, reloads);
        QFETCH(bool, keepsEdit);
        Fixture f{quint8(shown)};
        f.vendor()->setText(QStringLiteral("edited"));
        store(f.db, quint8(shown), QStringLiteral("ProductName"), QStringLiteral("written elsewhere"));
        f.page.updateData(Change(kind, quint8(line)));
        QCOMPARE(f.vendor()->text(), keepsEdit ? QStringLiteral("edited") : QStringLiteral("Vendor %1").arg(shown));
        QCOMPARE(f.widget<QLineEdit>("edtProduct")->text(),
                 reloads ? QStringLiteral("written elsewhere") : QString());
        f.page.saveData();
        QCOMPARE(stored(f.db, quint8(shown), QStringLiteral("VendorName")),
                 keepsEdit ? QStringLiteral("edited") : QStringLiteral("Vendor %1").arg(shown));
        QCOMPARE(stored(f.db, quint8(shown), QStringLiteral("ProductName")), QStringLiteral("written elsewhere"));
    }

    // Deleting the line shown sends the page to line 0; the line change
    // that follows saves nothing for the deleted line.
    void deletedLine()
    {
        Fixture f(2);
        f.vendor()->setText(QStringLiteral("edited"));
        QVERIFY(f.db.delNode(2));
        QVERIFY(stored(f.db, 2, "VendorName").isNull());
        QSignalSpy notices(&f.db, &ObjectDataBase::updateNotify);
        f.page.lineHandle(1);
        QCOMPARE(notices.count(), 0);
        f.db.setDescriptionSettingsLine(2);
        QVERIFY(!f.db.existDescriptionSettingsValue(QStringLiteral("VendorName")));
        QCOMPARE(f.vendor()->text(), QStringLiteral("Vendor 1"));

        // The notice of the deletion for the line shown.
        f.vendor()->setText(QStringLiteral("edited"));
        f.page.updateData(Change(Change::NodeDeleted, 1));
        QCOMPARE(f.vendor()->text(), QStringLiteral("Vendor 0"));
        f.page.saveData();
        QCOMPARE(stored(f.db, 1, "VendorName"), QStringLiteral("Vendor 1"));
    }

    // "Reset Changes" re-reads the line shown, whichever it is.
    void resetChanges_data()
    {
        QTest::addColumn<int>("shown");
        QTest::newRow("line 0") << 0;
        QTest::newRow("line 2") << 2;
    }
    void resetChanges()
    {
        QFETCH(int, shown);
        Fixture f{quint8(shown)};
        f.vendor()->setText(QStringLiteral("edited"));
        f.widget<QCheckBox>("cb_1000")->setChecked(true);
        f.widget<QPushButton>("btnResetChanges")->click();
        QCOMPARE(f.vendor()->text(), QStringLiteral("Vendor %1").arg(shown));
        QVERIFY(!f.widget<QCheckBox>("cb_1000")->isChecked());
    }

    // Expert mode off greys out seven bit rates and self-starting, nothing
    // else; they keep their states and are saved.
    void expertMode()
    {
        Fixture f(1);
        const QStringList greyed = {"cb_selfstart", "cb_10", "cb_20", "cb_50",
                                    "cb_125", "cb_500", "cb_800", "cb_1000"};
        f.widget<QCheckBox>("cb_800")->setChecked(true);
        f.widget<QCheckBox>("cb_selfstart")->setChecked(true);
        f.page.handleExpertMode(false);
        QStringList disabled;
        for (QWidget *w : f.page.findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (!w->isEnabledTo(&f.page) && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                disabled << name;
        }
        disabled.sort();
        QStringList expected = greyed + QStringList{"comboBox", "label_3"};
        expected.sort();
        QCOMPARE(disabled, expected);
        QVERIFY(f.widget<QCheckBox>("cb_800")->isChecked());
        QVERIFY(f.widget<QCheckBox>("cb_125")->isChecked());
        f.page.saveData();
        QCOMPARE(stored(f.db, 1, "BaudRate_800"), QStringLiteral("1"));
        QCOMPARE(stored(f.db, 1, "SelfStarting"), QStringLiteral("1"));
        QCOMPARE(stored(f.db, 1, "BaudRate_125"), QStringLiteral("1"));
        f.page.handleExpertMode(true);
        for (const QString &name : greyed)
            QVERIFY(f.widget<QCheckBox>(name.toLatin1())->isEnabled());
    }

    // The XDD language box offers "en" only, stays disabled and stores
    // nothing; a page without database neither loads nor saves.
    void languageBoxAndNoDatabase()
    {
        Fixture f(1);
        auto *language = f.widget<QComboBox>("comboBox");
        QCOMPARE(language->count(), 1);
        QCOMPARE(language->currentText(), QStringLiteral("en"));
        QVERIFY(!language->isEnabled());
        const int keys = f.db.getDescriptionSettingsKeys().size();
        f.page.saveData();
        QCOMPARE(f.db.getDescriptionSettingsKeys().size(), keys);

        DeviceDescriptionForm alone;
        alone.lineHandle(2);
        alone.saveData();
        alone.updateData(Change(Change::ProjectChanged, 2));
        QVERIFY(alone.findChild<QCheckBox *>("cb_125")->isChecked());
        QCOMPARE(alone.findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(),
                 QStringLiteral("powered by tavrin' Stack"));
    }
};

QTEST_MAIN(TestDeviceDescriptionForm)
#include "tst_devicedescriptionform.moc"
