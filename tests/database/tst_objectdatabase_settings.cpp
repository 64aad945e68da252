// Project settings: update-or-insert, per-line comma lists, per-line
// description items, line defaults, removal of a line, table copies.

#include "objectdatabase.h"

#include <QtTest>

namespace {

// Counts the updateNotify emissions while the action runs. The lambda has no context object, so it
// is called directly inside the emitting call and n is complete when action() returns. It holds a
// reference to the local n, so the connection must be cut before the function returns. A QVERIFY
// inside an action leaves only that lambda; the calling test goes on with the failure recorded.
int countChanges(ObjectDataBase &db, const std::function<void()> &action)
{
    int n = 0;
    auto c = QObject::connect(&db, &ObjectDataBase::updateNotify, [&n] { ++n; });
    action();
    QObject::disconnect(c);
    return n;
}

// The raw stored value, NULL shown as "<null>".
QString stored(ObjectDataBase &db, const QString &table, const QString &item)
{
    // A table name cannot be a bound value, so it goes into the text with arg(), while the item is
    // bound. ifnull keeps a NULL value apart from an empty one, which a QString comparison would
    // treat as equal.
    db.executeSql(QStringLiteral("SELECT ifnull(value, '<null>') FROM %1 WHERE item = ?").arg(table),
                  {item});
    // A result line ends each column with "|", so an empty value arrives as "|" and becomes ""
    // once the last character is cut. No row at all gives "<absent>", a third case beside NULL and
    // empty.
    return db.mSqlResult.isEmpty() ? QStringLiteral("<absent>") : db.mSqlResult.first().chopped(1);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data function, so a test starts with the content of a new database and may rely on its counts.
// The tests write through the setters, then check the getters, the raw rows through stored() and
// the number of notifications through countChanges().
class tst_ObjectDataBaseSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateOrInsert();
    void absentValues();

    void generalValueLine_data();
    void generalValueLine();
    void j1939ValueLine_data();
    void j1939ValueLine();
    void setValueLine_data();
    void setValueLine();
    void fixValueLine_data();
    void fixValueLine();

    void descriptionLine();
    void defaultDescriptionSettings_data();
    void defaultDescriptionSettings();

    void removeLineFromGeneral();
    void removeLineFromDescription_data();
    void removeLineFromDescription();

    void copyFromDatabase();
    void copyToAndFromNode();

private:
    // Owned by the fixture: created in init, deleted in cleanup, so no test may keep the pointer
    // or anything inside it.
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseSettings::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

void tst_ObjectDataBaseSettings::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_ObjectDataBaseSettings::updateOrInsert()
{
    // The three writes cover insert, no change and update. Writing "1" a second time still returns
    // true but sends nothing, so the return value does not tell whether a row changed.
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setGeneralSettingsValue("item", "1")); }), 1);
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setGeneralSettingsValue("item", "1")); }), 0);
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setGeneralSettingsValue("item", "2")); }), 1);
    QCOMPARE(db->getGeneralSettingsValue("item"), QStringLiteral("2"));
    QVERIFY(db->getGeneralSettingsKeys().contains("item"));

    // An empty and an absent value count as equal: nothing to write.
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setEnergyBusSettingsValue("e", "")); }), 1);
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setEnergyBusSettingsValue("e", QString())); }), 0);
    // The null QString of the second call has not replaced the stored empty text; the raw read
    // would show "<null>" if it had.
    QCOMPARE(stored(*db, "EnergyBusSettings", "e"), QString(""));
    QVERIFY(db->removeEnergyBusSettingsValue("e"));
    QVERIFY(!db->existEnergyBusSettingsValue("e"));

    QVERIFY(db->setJ1939SettingsValue("j", "x"));
    // The key list is compared as a whole, so a new database must have no J1939 items of its own.
    QCOMPARE(db->getJ1939SettingsKeys(), QStringList{"j"});
    QVERIFY(db->existJ1939SettingsValue("j"));

    // Items and values are bound values: quotes and SQL text are data.
    const QString odd = QStringLiteral("it'em\"; DROP TABLE MiscSettings; --");
    QVERIFY(db->setMiscSettingsValue(odd, odd));
    QCOMPARE(db->getMiscSettingsValue(odd), odd);
    // Still readable after the odd item was written, so the DROP TABLE text was stored and not
    // run. A new database already holds this row.
    QCOMPARE(db->getMiscSettingsValue("DatabaseVersion"), QStringLiteral("104"));
}

// The getters differ for a missing item: four return a null QString, the one for MiscSettings an
// empty but non-null one. QCOMPARE treats null and empty as equal, so isNull() is asked directly.
void tst_ObjectDataBaseSettings::absentValues()
{
    QVERIFY(db->getGeneralSettingsValue("none").isNull());
    QVERIFY(db->getJ1939SettingsValue("none").isNull());
    QVERIFY(db->getEnergyBusSettingsValue("none").isNull());
    QVERIFY(db->getDescriptionSettingsValue("none").isNull());
    const QString misc = db->getMiscSettingsValue("none");
    QVERIFY(misc.isEmpty() && !misc.isNull());
    QVERIFY(!db->existGeneralSettingsValue("none"));
    QVERIFY(!db->existMiscSettingsValue("none"));
}

void tst_ObjectDataBaseSettings::generalValueLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("element") << "a,b,c" << 1 << "b";
    QTest::newRow("beyond list: last") << "a,b" << 5 << "b";
    QTest::newRow("single") << "a" << 3 << "a";
    QTest::newRow("empty") << "" << 2 << "";
    QTest::newRow("empty element") << "a,,c" << 1 << "";
    QTest::newRow("padded element") << ", ,7" << 1 << " ";
}

void tst_ObjectDataBaseSettings::generalValueLine()
{
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, expected);
    db->setGeneralSettingsValue("x", value);
    // The data column is an int, since a quint8 would print as a character; the cast fits because
    // the rows stay below 256.
    QCOMPARE(db->getGeneralSettingsValueLine("x", quint8(line)), expected);
    QCOMPARE(db->getGeneralSettingsValueLine("absent", quint8(line)), QString());
}

void tst_ObjectDataBaseSettings::j1939ValueLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("element") << "10,20,30" << 2 << "30";
    QTest::newRow("single serves every line") << "a" << 7 << "a";
    QTest::newRow("empty") << "" << 0 << "";
    // A line without an element of its own gets no other line's value.
    QTest::newRow("beyond list") << "10,20" << 2 << "";
}

void tst_ObjectDataBaseSettings::j1939ValueLine()
{
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, expected);
    db->setJ1939SettingsValue("startaddress", value);
    QCOMPARE(db->getJ1939SettingsValueLine("startaddress", quint8(line)), expected);
}

// Each row gives the list before and after one element is written, with present telling an item
// that does not exist from one that is empty.
void tst_ObjectDataBaseSettings::setValueLine_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("after");

    QTest::newRow("absent, line 2") << false << "" << "7" << 2 << ", ,7";
    QTest::newRow("replace middle") << true << "a,b,c" << "x" << 1 << "a,x,c";
    QTest::newRow("replace single") << true << "a" << "b" << 0 << "b";
    QTest::newRow("extend by one") << true << "a" << "b" << 1 << "a,b";
    QTest::newRow("empty value") << true << "a,b" << "" << 1 << "a,";
}

void tst_ObjectDataBaseSettings::setValueLine()
{
    QFETCH(bool, present);
    QFETCH(QString, before);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, after);

    // Without this write the items stay absent, so the per-line setters below have to create them.
    if (present) {
        db->setGeneralSettingsValue("g", before);
        db->setJ1939SettingsValue("j", before);
    }
    // Both tables go through the same rows, because writing an element follows one rule for them
    // although reading past the end does not.
    QVERIFY(db->setGeneralSettingsValueLine("g", value, quint8(line)));
    QVERIFY(db->setJ1939SettingsValueLine("j", value, quint8(line)));
    QCOMPARE(db->getGeneralSettingsValue("g"), after);
    QCOMPARE(db->getJ1939SettingsValue("j"), after);
}

void tst_ObjectDataBaseSettings::fixValueLine_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("after");

    QTest::newRow("trim") << true << "a,b,c" << 1 << "a,b";
    QTest::newRow("shorter stays") << true << "a" << 1 << "a";
    QTest::newRow("absent is created empty") << false << "" << 1 << "";
}

void tst_ObjectDataBaseSettings::fixValueLine()
{
    QFETCH(bool, present);
    QFETCH(QString, before);
    QFETCH(int, line);
    QFETCH(QString, after);
    if (present)
        db->setGeneralSettingsValue("g", before);
    db->fixGeneralSettingsValueLine("g", quint8(line));
    QVERIFY(db->existGeneralSettingsValue("g"));
    // Read raw, because a getter's null for a missing item would compare equal to the expected
    // empty text; stored() would give "<absent>" or "<null>" instead.
    QCOMPARE(stored(*db, "GeneralSettings", "g"), after);
}

void tst_ObjectDataBaseSettings::descriptionLine()
{
    // Reading back the padded list of one line.
    db->setGeneralSettingsValueLine("p", "7", 2);
    QCOMPARE(db->getGeneralSettingsValueLine("p", 0), QString(""));
    QCOMPARE(db->getGeneralSettingsValueLine("p", 1), QString(" "));
    QCOMPARE(db->getGeneralSettingsValueLine("p", 2), QString("7"));
    QCOMPARE(db->getGeneralSettingsValueLine("p", 3), QString("7"));

    // Selects the line that the following description calls work on. From here the plain name
    // VendorName stands for the row VendorName_3.
    db->setDescriptionSettingsLine(3);
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setDescriptionSettingsValue("VendorName", "V")); }), 1);
    QCOMPARE(stored(*db, "DescriptionSettings", "VendorName_3"), QString("V"));
    QCOMPARE(db->getDescriptionSettingsValue("VendorName"), QString("V"));
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->setDescriptionSettingsValue("VendorName", "V")); }), 0);
    QVERIFY(db->setDescriptionSettingsValue("VendorName", ""));
    // An empty value overwrites "V" but keeps the row, so the item still exists afterwards.
    QCOMPARE(stored(*db, "DescriptionSettings", "VendorName_3"), QString(""));
    QVERIFY(db->existDescriptionSettingsValue("VendorName"));
    QVERIFY(db->existDescriptionSettingsValue("VendorName_3"));
    QVERIFY(db->getDescriptionSettingsKeys().contains("VendorName_3"));

    // Line 0's item is untouched by line 3.
    db->setDescriptionSettingsLine(0);
    QCOMPARE(db->getDescriptionSettingsValue("VendorName"), QString(""));
    QVERIFY(db->existDescriptionSettingsValue("VendorName"));
}

void tst_ObjectDataBaseSettings::defaultDescriptionSettings_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("line 2") << 2;
    // Line 10's own BaudRate_10 must not be mistaken for line 0's.
    QTest::newRow("line 10") << 10;
    QTest::newRow("line 125") << 125;
}

void tst_ObjectDataBaseSettings::defaultDescriptionSettings()
{
    QFETCH(int, line);
    const QString suffix = QStringLiteral("_%1").arg(line);
    const int before = db->getDescriptionSettingsKeys().size();
    QCOMPARE(before, 27); // line 0's defaults
    // Line 0's BaudRate_10 is not an item of line 10.
    db->setDescriptionSettingsLine(quint8(line));
    QVERIFY(!db->existDescriptionSettingsValue("BaudRate_10"));
    QVERIFY(!db->existDescriptionSettingsValue("BaudRate_125"));

    // Adding defaults sends no notification, so a caller that shows these settings is not told by
    // updateNotify.
    int sent = countChanges(*db, [&] { db->addDefaultDescriptionSettings(quint8(line)); });
    QCOMPARE(sent, 0);
    QCOMPARE(db->getDescriptionSettingsKeys().size(), before + 27);
    QCOMPARE(stored(*db, "DescriptionSettings", "BaudRate_10" + suffix), QString("0"));
    QCOMPARE(stored(*db, "DescriptionSettings", "BaudRate_125" + suffix), QString("1"));
    QCOMPARE(stored(*db, "DescriptionSettings", "OrderCode" + suffix), QString("0815-BUY-ME"));
    QCOMPARE(stored(*db, "DescriptionSettings", "VendorName" + suffix), QString(""));
    QCOMPARE(db->getDescriptionSettingsValue("FileVersion"), QString("1"));

    // Changed before the defaults are added again: the second call may only fill in missing items,
    // so the count stays at 54 and "kept" survives.
    db->setDescriptionSettingsValue("VendorName", "kept");
    db->addDefaultDescriptionSettings(quint8(line));
    QCOMPARE(db->getDescriptionSettingsKeys().size(), before + 27);
    QCOMPARE(db->getDescriptionSettingsValue("VendorName"), QString("kept"));
    // The same question as before the defaults were added, now answered with true, since the line
    // has its own row for this baud rate.
    QVERIFY(db->existDescriptionSettingsValue("BaudRate_10"));
    QCOMPARE(db->getDescriptionSettingsValue("BaudRate_10"), QString("0"));
}

void tst_ObjectDataBaseSettings::removeLineFromGeneral()
{
    db->setGeneralSettingsValue("co_node_id", "a,b,c");
    db->setGeneralSettingsValue("uds_server_active", "1,0,1");
    db->setGeneralSettingsValue("nmtmaster", "a");
    db->setGeneralSettingsValue("line1type", "J1939");
    db->setGeneralSettingsValue("line11type", "CANopen");
    // Commas here separate definitions, not lines, so the value must not be cut although it looks
    // like a per-line list.
    db->setGeneralSettingsValue("user_defines", "A=1,B=2,C=3");

    QCOMPARE(countChanges(*db, [&] { db->removeNodeInGeneralSettings(1); }), 0);
    QCOMPARE(db->getGeneralSettingsValue("co_node_id"), QString("a,c"));
    QCOMPARE(db->getGeneralSettingsValue("uds_server_active"), QString("1,1"));
    QCOMPARE(db->getGeneralSettingsValue("nmtmaster"), QString("a"));
    QVERIFY(!db->existGeneralSettingsValue("line1type"));
    QCOMPARE(db->getGeneralSettingsValue("line11type"), QString("CANopen"));
    QCOMPARE(db->getGeneralSettingsValue("user_defines"), QString("A=1,B=2,C=3"));

    // J1939 lists are not touched when a line is removed.
    db->setJ1939SettingsValue("startaddress", "1,2,3");
    db->removeNodeInGeneralSettings(1);
    QCOMPARE(db->getJ1939SettingsValue("startaddress"), QString("1,2,3"));
}

void tst_ObjectDataBaseSettings::removeLineFromDescription_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");

    // VendorName_12 ends in "2" but not in "_2", so a match on the digit alone would delete too
    // much.
    QTest::newRow("line 2") << 2 << QStringList{"VendorName_2", "BaudRate_10_2"}
                            << QStringList{"VendorName_12", "VendorName", "BaudRate_10"};
    QTest::newRow("line 10") << 10 << QStringList{"VendorName_10", "BaudRate_10_10"}
                             << QStringList{"BaudRate_10", "VendorName_2", "VendorName"};
    QTest::newRow("line 250") << 250 << QStringList{"VendorName_250"}
                              << QStringList{"BaudRate_250", "BaudRate_250_2"};
}

void tst_ObjectDataBaseSettings::removeLineFromDescription()
{
    QFETCH(int, line);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);

    for (int l : {2, 12, 10, 250})
        db->addDefaultDescriptionSettings(quint8(l));
    db->removeNodeInDescriptionSettings(quint8(line));
    const QStringList keys = db->getDescriptionSettingsKeys();
    for (const QString &k : gone)
        QVERIFY2(!keys.contains(k), qPrintable(k));
    for (const QString &k : kept)
        QVERIFY2(keys.contains(k), qPrintable(k));
    // Exactly the 27 items of the line went.
    QCOMPARE(keys.size(), 27 * 4);
}

void tst_ObjectDataBaseSettings::copyFromDatabase()
{
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    source.setGeneralSettingsValue("from_source", "s");
    source.addDefaultDescriptionSettings(1);
    source.setDescriptionSettingsValue("VendorName", "Vendor1");

    // An item the source does not have: it must be gone afterwards, because the copy replaces the
    // table and does not merge into it.
    db->setGeneralSettingsValue("only_target", "t");
    QCOMPARE(countChanges(*db, [&] { QVERIFY(db->copyGeneralSettingsFromDatabase(&source)); }), 0);
    QVERIFY(!db->existGeneralSettingsValue("only_target"));
    QCOMPARE(db->getGeneralSettingsValue("from_source"), QString("s"));
    QCOMPARE(db->getGeneralSettingsKeys().size(), source.getGeneralSettingsKeys().size());
    QCOMPARE(stored(*db, "DescriptionSettings", "VendorName_1"), QString("Vendor1"));
    QCOMPARE(db->getDescriptionSettingsKeys().size(), 54);
}

void tst_ObjectDataBaseSettings::copyToAndFromNode()
{
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    source.setGeneralSettingsValue("g", "1");

    // Without a per-line copy the source keeps its own tables.
    QVERIFY(db->copyGeneralSettingsFromNode(&source, 4));
    QCOMPARE(source.getGeneralSettingsValue("g"), QString("1"));
    QCOMPARE(db->getGeneralSettingsValue("g"), QString("1"));

    // The per-line copies can be made the first time and replaced later.
    QVERIFY(source.copyGeneralSettingsToNode(&source, 4));
    // Changed between the two copies, so "2" in GeneralSettings4 shows that the second copy
    // replaced the first.
    source.setGeneralSettingsValue("g", "2");
    QVERIFY(source.copyGeneralSettingsToNode(&source, 4));
    QCOMPARE(stored(source, "GeneralSettings4", "g"), QString("2"));
    QVERIFY(source.executeSql("SELECT count(*) FROM DescriptionSettings4"));
    QCOMPARE(source.mSqlResult, QStringList{"27|"});

    source.setGeneralSettingsValue("g", "3");
    QVERIFY(db->copyGeneralSettingsFromNode(&source, 4));
    QCOMPARE(source.getGeneralSettingsValue("g"), QString("2"));
    QCOMPARE(db->getGeneralSettingsValue("g"), QString("2"));
}

// The macro supplies main(). The moc file has to be included here because the Q_OBJECT class is
// declared in a .cpp file; without it the meta-object code would be missing at link time.
QTEST_MAIN(tst_ObjectDataBaseSettings)
#include "tst_objectdatabase_settings.moc"
