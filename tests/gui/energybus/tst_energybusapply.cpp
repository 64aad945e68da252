// Apply on the EnergyBus page over a new project: the build from the
// template, the review in the comparison dialog answered by a scripted
// prompt, and what reaches the project when the review is accepted, taken
// in expert mode or rejected, and when Apply refuses the settings.

#include "pavrost.h"
#include "guiresources.h"
#include "objectdatabase.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

const QString ReviewTitle = QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings.");

Prompt::Message warning(const QString &text)
{
    Prompt::Message m = ScriptedPrompt::box(QMessageBox::Warning, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
    m.title = QCoreApplication::applicationName();
    return m;
}

// Everything of line 0 that Apply may change, as one comparable text.
QString snapshot(ObjectDataBase *db)
{
    QStringList lines;
    for (const quint16 index : db->getIndices(0, 0x1000, 0xFFFF))
        for (const quint8 sub : db->getSubIndices(0, index, 0))
            lines << QStringLiteral("%1.%2=%3").arg(index, 4, 16).arg(sub).arg(db->getSubIndexValue(0, index, sub));
    for (const QString &key : db->getGeneralSettingsKeys())
        lines << QStringLiteral("G %1=%2").arg(key, db->getGeneralSettingsValue(key));
    for (const QString &key : db->getDescriptionSettingsKeys())
        lines << QStringLiteral("D %1=%2").arg(key, db->getDescriptionSettingsValue(key));
    for (const QString &key : db->getEnergyBusKeys())
        lines << QStringLiteral("E %1=%2").arg(key, db->getEnergyBusSettingsValue(key));
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestEnergyBusApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptMergesTheBuild();
    void firmwareAttribute_data();
    void firmwareAttribute();
    void rejectLeavesProject();
    void expertModeMergesOnlyHandImports();
    void securityRefusal();
    void boundRefusals_data();
    void boundRefusals();
    void lowEightBitsOfMaximum();
    void deviceTypeTable_data();
    void deviceTypeTable();
    void deviceTypeOfEmptyList();
    void securityExtensionTakesNoPosition();
    void positionsAreRecordedAfresh();

private:
    void setList(const QStringList &entries);
    void eb(const QString &key, const QString &value) { QVERIFY(mDb->setEnergyBusSettingsValue(key, value)); }
    QString eb(const QString &key) const { return mDb->getEnergyBusSettingsValue(key); }
    void setAttribute(int row, bool yes);
    // Controller, battery and voltage converter in a network of six.
    void standardNetwork();
    // Scripts the review: run acts on the dialog and returns its result.
    void review(std::function<int(QDialog *)> run);
    void reviewClicking(const char *button);
    QString value(quint16 index, quint8 sub) const { return mDb->getSubIndexValue(0, index, sub); }
    QString subName(quint16 index, quint8 sub) const
    {
        ObjectDataBase::SUBINDEX_DATA_T r;
        mDb->getSubIndexData(0, index, sub, r);
        return r.name;
    }

    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<Pavrost> mPage;
    std::unique_ptr<ScriptedPrompt> mPrompt;
};

void TestEnergyBusApply::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
    initGuiResources();
}

void TestEnergyBusApply::init()
{
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mPage = std::make_unique<Pavrost>();
    QVERIFY(mPage->setProjectDatabase(mDb.get()));
    mPrompt = std::make_unique<ScriptedPrompt>();
}

void TestEnergyBusApply::cleanup()
{
    if (mPrompt)
        QCOMPARE(mPrompt->pending(), 0);
    mPrompt.reset();
    mPage.reset();
    mDb.reset();
}

void TestEnergyBusApply::setList(const QStringList &list)
{
    eb(QStringLiteral("device_cnt"), QString::number(list.size()));
    for (int i = 0; i < list.size(); ++i)
        eb(QStringLiteral("device_%1").arg(i + 1), list.at(i));
    mPage->saveData();
}

void TestEnergyBusApply::setAttribute(int row, bool yes)
{
    auto *table = mPage->findChild<QTableWidget *>("tblConfig");
    auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1));
    QVERIFY(box);
    box->setCurrentIndex(yes ? 1 : 0);
}

void TestEnergyBusApply::standardNetwork()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    eb(QStringLiteral("ebc_max_dev_number"), QStringLiteral("6"));
    eb(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2"));
    eb(QStringLiteral("ebc_max_vc_number"), QStringLiteral("2"));
    eb(QStringLiteral("ebc_in_charger"), QStringLiteral("0"));
    eb(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
}

void TestEnergyBusApply::review(std::function<int(QDialog *)> run)
{
    mPrompt->dialog(QStringLiteral("ProjectDiffDialog"), ReviewTitle, run);
}

void TestEnergyBusApply::reviewClicking(const char *button)
{
    const QString name = QLatin1String(button);
    review([name](QDialog *dialog) {
        auto *b = dialog->findChild<QPushButton *>(name);
        if (!b)
            return -1;
        b->click();
        return dialog->result();
    });
}

void TestEnergyBusApply::acceptMergesTheBuild()
{
    standardNetwork();
    // Line 1 of a two-line project, selected by another page.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("nmtmaster"), QStringLiteral("0,0")));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_pdo"), QStringLiteral("0x0")));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_nmt"), QStringLiteral("1")));
    mDb->setDescriptionSettingsLine(1);

    review([](QDialog *dialog) {
        dialog->resize(1100, 700);
        saveScreenshot(dialog, QStringLiteral("review-energybus"));
        dialog->findChild<QPushButton *>("btnAccept")->click();
        return dialog->result();
    });
    mPage->on_btnApply_clicked();

    QCOMPARE(value(0x1000, 0), QStringLiteral("0x010101c6"));
    QVERIFY(!mDb->existIndex(0, 0x1F51));
    // Sub-index 0 of arrays and records holds their highest sub-index,
    // except the error field and the receive PDO mappings.
    int checked = 0;
    bool gapSeen = false;
    for (const quint16 index : mDb->getIndices(0, 0x1000, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        mDb->getIndexData(0, index, object);
        if (object.objecttype != 8 && object.objecttype != 9)
            continue;
        const QList<quint8> subs = mDb->getSubIndices(0, index, 0);
        if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF))
            continue;
        QCOMPARE(value(index, 0), QString::number(subs.last()));
        gapSeen = gapSeen || subs.last() + 1 != subs.size();
        ++checked;
    }
    QVERIFY(checked > 10);
    QVERIFY(gapSeen);
    QCOMPARE(value(0x1611, 0), QStringLiteral("0"));

    QCOMPARE(subName(0x6000, 1), QStringLiteral("EnergyBus Controller"));
    QCOMPARE(subName(0x6000, 2), QStringLiteral("Battery"));
    QCOMPARE(subName(0x6000, 3), QStringLiteral("Voltage Converter"));
    QVERIFY(mDb->existSubIndex(0, 0x6000, 0x82));
    QCOMPARE(value(0x1016, 1), QStringLiteral("0x7c012c"));
    QVERIFY(mDb->existSubIndex(0, 0x1016, 5));
    QVERIFY(mDb->existIndex(0, 0x1282));

    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
    QCOMPARE(eb(QStringLiteral("user_changeable")), QStringLiteral("0"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_pdo")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_lss")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("sdo_client_queue_size")), QStringLiteral("20"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("lss_supported")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), 0), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), 1), QStringLiteral("0"));
    mDb->setDescriptionSettingsLine(1);
    QVERIFY(mDb->getDescriptionSettingsValue(QStringLiteral("Granularity")).isEmpty());
    mDb->setDescriptionSettingsLine(0);
    QCOMPARE(mDb->getDescriptionSettingsValue(QStringLiteral("Granularity")), QStringLiteral("8"));
    QCOMPARE(mDb->getDescriptionSettingsValue(QStringLiteral("LSS_Supported")), QStringLiteral("1"));
    QCOMPARE(eb(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
}

void TestEnergyBusApply::firmwareAttribute_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestEnergyBusApply::firmwareAttribute()
{
    QFETCH(bool, firmware);
    setList({QStringLiteral("1 Battery")});
    setAttribute(2, firmware);
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(mDb->existIndex(0, 0x1F51), firmware);
    QCOMPARE(value(0x1000, 0), QStringLiteral("0x010001c6"));
    QCOMPARE(eb(QStringLiteral("bootloader_support")), firmware ? QStringLiteral("1") : QStringLiteral("0"));
    // Without a controller the node id is filled in.
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0), QStringLiteral("255"));
}

void TestEnergyBusApply::rejectLeavesProject()
{
    standardNetwork();
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_pdo"), QStringLiteral("0")));
    QVERIFY(mDb->setDescriptionSettingsValue(QStringLiteral("Granularity"), QStringLiteral("0")));
    eb(QStringLiteral("ext_start_pos_vc"), QStringLiteral("200"));
    const QString before = snapshot(mDb.get());
    reviewClicking("btnReject");
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
}

void TestEnergyBusApply::expertModeMergesOnlyHandImports()
{
    standardNetwork();
    setAttribute(0, true);
    ObjectDataBase *project = mDb.get();
    const QList<quint16> before = project->getIndices(0, 0x1000, 0xFFFF);
    review([project](QDialog *dialog) {
        dialog->findChild<QPushButton *>("btnExpert")->click();
        // What the context menu's import does with one sub-index.
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Consumer Heartbeat Time");
        object.objecttype = 8;
        project->addIndex(0, 0x1016, object);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.defaultvalue = QStringLiteral("0x7c012c");
        project->addSubIndex(0, 0x1016, 1, sub);
        dialog->findChild<QPushButton *>("pushButton")->click();
        return dialog->result();
    });
    mPage->on_btnApply_clicked();
    QList<quint16> expected = before;
    expected.append(0x1016);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(mDb->getIndices(0, 0x1000, 0xFFFF), expected);
    QCOMPARE(mDb->getSubIndices(0, 0x1016, 0), QList<quint8>{1});
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_sync")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("sdo_client_queue_supported")), QStringLiteral("1"));
    QCOMPARE(eb(QStringLiteral("user_changeable")), QStringLiteral("1"));
    QCOMPARE(eb(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
}

void TestEnergyBusApply::securityRefusal()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery")});
    eb(QStringLiteral("ebc_max_sec_number"), QStringLiteral("1"));
    eb(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    const QString before = snapshot(mDb.get());
    mPrompt->message(warning(QStringLiteral("Cannot apply configuration. Add a security extension to the EBC in order "
                                            "to use security devices in the network.")),
                     QMessageBox::Ok, QStringLiteral("security-refusal"));
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
}

void TestEnergyBusApply::boundRefusals_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("key");
    QTest::newRow("200 devices") << QStringList{"ebc_max_dev_number", "200"} << "ebc_max_dev_number";
    QTest::newRow("127 overall") << QStringList{"ebc_max_dev_number", "127"} << "ebc_max_dev_number";
    QTest::newRow("128 displays") << QStringList{"ebc_max_dev_number", "100", "ebc_max_hmi_number", "128"}
                                  << "ebc_max_hmi_number";
    QTest::newRow("battery past 0xFF") << QStringList{"ebc_max_dev_number", "100", "ebc_max_bat_number", "130"}
                                       << "ebc_max_bat_number";
    QTest::newRow("motor controller into load monitor")
        << QStringList{"ebc_max_dev_number", "20", "ebc_max_lmd_number", "1", "ebc_max_mcu_number", "5"}
        << "ebc_max_mcu_number";
}

void TestEnergyBusApply::boundRefusals()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, key);
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    for (int i = 0; i + 1 < settings.size(); i += 2)
        eb(settings.at(i), settings.at(i + 1));
    const QString before = snapshot(mDb.get());
    mPrompt->message(warning(QStringLiteral("Cannot apply configuration. The EnergyBus Controller setting \"%1\" does "
                                            "not fit the network.")
                                 .arg(key)),
                     QMessageBox::Ok);
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
}

void TestEnergyBusApply::lowEightBitsOfMaximum()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    eb(QStringLiteral("ebc_max_dev_number"), QStringLiteral("300"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    // 44 devices: 41 external ones from 0x80, heartbeat entries 3 to 43.
    QVERIFY(mDb->existSubIndex(0, 0x6000, 0x80 + 40));
    QVERIFY(!mDb->existSubIndex(0, 0x6000, 0x80 + 41));
    QVERIFY(mDb->existSubIndex(0, 0x1016, 43));
    QVERIFY(!mDb->existSubIndex(0, 0x1016, 44));
}

void TestEnergyBusApply::deviceTypeTable_data()
{
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("functionality");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("empty") << QStringList{} << false << false << 0x000001c6u;
    QTest::newRow("battery") << QStringList{"bat"} << false << false << 0x010001c6u;
    QTest::newRow("controller") << QStringList{"ebc"} << false << false << 0x010101c6u;
    QTest::newRow("changeable") << QStringList{} << true << false << 0x020001c6u;
    QTest::newRow("functionality") << QStringList{"hmi"} << false << true << 0x040001c6u;
    QTest::newRow("active manufacturer") << QStringList{"manua", "manup"} << false << false << 0x010001c6u;
    QTest::newRow("passive kinds") << QStringList{"vc", "lmd", "sec", "manup"} << false << false << 0x000001c6u;
}

void TestEnergyBusApply::deviceTypeTable()
{
    QFETCH(QStringList, built);
    QFETCH(bool, changeable);
    QFETCH(bool, functionality);
    QFETCH(quint32, expected);
    QMap<QString, quint8> counts;
    for (const QString &kind : built)
        counts[kind] = 1;
    QCOMPARE(Pavrost::deviceTypeValue(counts, changeable, functionality), expected);
}

void TestEnergyBusApply::deviceTypeOfEmptyList()
{
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(value(0x1000, 0), QStringLiteral("0x000001c6"));
}

void TestEnergyBusApply::securityExtensionTakesNoPosition()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Security Device/Extension"),
             QStringLiteral("3 Voltage Converter")});
    eb(QStringLiteral("sec_2_kind"), QStringLiteral("0"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(mPage->builder().securityExtensionPosition(), qint8(2));
    QCOMPARE(subName(0x6000, 1), QStringLiteral("EnergyBus Controller"));
    QCOMPARE(subName(0x6000, 2), QStringLiteral("Voltage Converter"));
    QVERIFY(!mDb->existSubIndex(0, 0x6000, 3));
    QCOMPARE(eb(QStringLiteral("int_offset_vc")), QStringLiteral("2"));
}

void TestEnergyBusApply::positionsAreRecordedAfresh()
{
    standardNetwork();
    eb(QStringLiteral("int_offset_bat"), QStringLiteral("9"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(eb(QStringLiteral("int_offset_bat")), QStringLiteral("2"));
    QCOMPARE(eb(QStringLiteral("ext_start_pos_bat")), QStringLiteral("128"));
}

QTEST_MAIN(TestEnergyBusApply)
#include "tst_energybusapply.moc"
