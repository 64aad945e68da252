/*
 * Builds small projects in memory, plants outdated or inconsistent values in them, runs the
 * corrections of ProjectConverter and checks what the database holds afterwards. Each test creates
 * its own ObjectDataBase and passes the converter a plain pointer to it, so the test stays the
 * owner. The first tests call one correction at a time. The later ones go through
 * correctOpenedProject(), which chooses corrections by application name, and use text snapshots to
 * show that a second run changes nothing.
 */
#include <QtTest>

#include <memory>

#include "objectdatabase.h"
#include "projectconverter.h"

using Items = QMap<QString, QString>;

namespace {

// Direction is part of a group's key next to line and number: the same number can exist once for
// each direction, as addressClaimRemoval() relies on.
const quint8 tx = 0x55;
const quint8 rx = 0x77;

std::unique_ptr<ObjectDataBase> newProject(const QList<quint8> &lines = {0})
{
    auto db = std::make_unique<ObjectDataBase>();
    db->createNewDataBase();
    for (quint8 line : lines)
        db->addNode(line, ObjectDataBase::NODE_DATA_T());
    return db;
}

// Adds the group first and then its SPNs, which refer to it by line, number and direction. SPNs
// are numbered from 1000, at positions from 0, with 8 bits each. mappingCount is stored as given
// and not derived from spns, so a test can plant a contradiction such as 2 SPNs with a count of 5.
void addPgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, int spns,
            quint16 mappingCount = 0, quint8 edpDp = 0)
{
    ObjectDataBase::PGN pgn;
    pgn.direction = direction;
    pgn.mappingcount = mappingCount;
    pgn.edp_dp_key = edpDp;
    QVERIFY(db.addPGN(line, number, pgn));
    for (int i = 0; i < spns; ++i) {
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i);
        spn.direction = direction;
        spn.pgnnumber = number;
        spn.bitsize = 8;
        QVERIFY(db.addSPN(line, number, direction, quint32(1000 + i), spn));
    }
}

// Every setting and parameter group of the project, for comparing states.
QStringList snapshot(ObjectDataBase &db)
{
    QStringList state;
    // The two-argument form of arg() fills both places in one pass, so a "%1" inside a key or
    // value is not replaced again.
    for (const QString &key : db.getGeneralSettingsKeys())
        state << QStringLiteral("G %1=%2").arg(key, db.getGeneralSettingsValue(key));
    QStringList eb = db.getEnergyBusKeys();
    // Sorted so that the order in which the keys are delivered cannot make two equal states
    // differ.
    eb.sort();
    for (const QString &key : eb)
        state << QStringLiteral("E %1=%2").arg(key, db.getEnergyBusSettingsValue(key));
    for (quint8 line : db.getNodes()) {
        for (quint8 direction : {rx, tx}) {
            for (quint32 number : db.getPGNs(line, direction, false)) {
                ObjectDataBase::PGN pgn;
                db.getPGNData(line, number, direction, pgn);
                QStringList spns;
                for (quint32 spn : db.getSPNs(line, number, direction))
                    spns << QString::number(spn);
                state << QStringLiteral("P %1/%2/%3 count %4 key %5 spns %6")
                             .arg(line)
                             .arg(number, 0, 16)
                             .arg(direction, 0, 16)
                             .arg(pgn.mappingcount)
                             .arg(pgn.edp_dp_key)
                             .arg(spns.join(QLatin1Char(',')));
            }
        }
    }
    return state;
}

// EnergyBus items before and after: an empty text in "after" means the
// item is absent.
void setEnergyBus(ObjectDataBase &db, const Items &items)
{
    // Sets only the named items; others already in the database keep their values.
    for (auto it = items.begin(); it != items.end(); ++it)
        db.setEnergyBusSettingsValue(it.key(), it.value());
}

} // namespace

// The class has no data members, so no test depends on what another left behind. A slot ending in
// _data supplies the rows for the slot of the same name without it.
class tst_ProjectConverter : public QObject
{
    Q_OBJECT

private slots:
    void nmtMasterMigration_data();
    void nmtMasterMigration();
    void usdoEnabling_data();
    void usdoEnabling();
    void addressClaimRemoval();
    void j1939Repairs();
    void energyBusRenumbering_data();
    void energyBusRenumbering();
    void editionChoosesCorrection_data();
    void editionChoosesCorrection();
    void twiceIsOnce_data();
    void twiceIsOnce();
    void noDatabase();
};

// A comma decides: "1,0,1" and even "," count as lists with one value per line and move to
// nmtmaster, while the single "1" stays where it is.
void tst_ProjectConverter::nmtMasterMigration_data()
{
    QTest::addColumn<QString>("coMlMs");
    QTest::addColumn<QString>("nmtMasterAfter");
    QTest::addColumn<QString>("coMlMsAfter");

    QTest::newRow("list moves") << "1,0,1" << "1,0,1" << "";
    QTest::newRow("single value stays") << "1" << "0" << "1";
    QTest::newRow("empty list of two lines moves") << "," << "," << "";
}

void tst_ProjectConverter::nmtMasterMigration()
{
    QFETCH(QString, coMlMs);
    QFETCH(QString, nmtMasterAfter);
    QFETCH(QString, coMlMsAfter);

    auto db = newProject();
    db->setGeneralSettingsValue(QStringLiteral("co_ml_ms"), coMlMs);
    // Preset to "0", so a moved list can be told from a value that was left alone.
    db->setGeneralSettingsValue(QStringLiteral("nmtmaster"), QStringLiteral("0"));
    ProjectConverter converter;
    QVERIFY(converter.setDatabase(db.get()));
    QVERIFY(converter.doCANopenCorrection());
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("nmtmaster")), nmtMasterAfter);
    // The emptied item has to remain present; comparing its text alone might not tell an empty
    // item from an absent one.
    QVERIFY(db->existGeneralSettingsValue(QStringLiteral("co_ml_ms")));
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("co_ml_ms")), coMlMsAfter);
}

// A count above zero demands the switch "1", whether the switch was absent, "0" or unreadable.
// With a count of zero the switch is neither created nor changed. The same rows run for server and
// client.
void tst_ProjectConverter::usdoEnabling_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("enabled"); // null: item absent
    QTest::addColumn<QString>("enabledAfter"); // null: item absent

    for (const char *prefix : {"usdo_server", "usdo_client"}) {
        const QString p = QLatin1String(prefix);
        QTest::addRow("%s: count 2, no switch", prefix) << p << "2" << QString() << "1";
        QTest::addRow("%s: count 0", prefix) << p << "0" << QString() << QString();
        QTest::addRow("%s: already on", prefix) << p << "2" << "1" << "1";
        QTest::addRow("%s: switch 0", prefix) << p << "3" << "0" << "1";
        // Only the low byte counts: 256 is 0x100, so its low byte is 0 and no switch is created.
        // The next row but one to read this way is the switch 256, which therefore counts as off
        // and becomes "1".
        QTest::addRow("%s: 256 counts as 0", prefix) << p << "256" << QString() << QString();
        QTest::addRow("%s: switch 256 counts as off", prefix) << p << "1" << "256" << "1";
        QTest::addRow("%s: switch no number", prefix) << p << "1" << "on" << "1";
        // A count that is no number is treated as zero, so the switch keeps its "0".
        QTest::addRow("%s: count no number", prefix) << p << "two" << "0" << "0";
        // Read as decimal only, "0x2" is no number here, unlike the EnergyBus device_cnt, where it
        // means 2.
        QTest::addRow("%s: count hexadecimal is no decimal", prefix) << p << "0x2" << "0" << "0";
    }
}

void tst_ProjectConverter::usdoEnabling()
{
    QFETCH(QString, prefix);
    QFETCH(QString, count);
    QFETCH(QString, enabled);
    QFETCH(QString, enabledAfter);

    auto db = newProject();
    const QString enabledItem = prefix + QStringLiteral("_enabled");
    db->setGeneralSettingsValue(prefix + QStringLiteral("_cnt"), count);
    // A null text stands for an item that is never written, which differs from an item holding an
    // empty text.
    if (!enabled.isNull())
        db->setGeneralSettingsValue(enabledItem, enabled);
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doCANopenCorrection());
    // Checks presence before the value, so a switch created for a zero count fails the test.
    QCOMPARE(db->existGeneralSettingsValue(enabledItem), !enabledAfter.isNull());
    if (!enabledAfter.isNull())
        QCOMPARE(db->getGeneralSettingsValue(enabledItem), enabledAfter);
}

// Only the tx group 0xEE00 is removed, on every line of the project. The rx group with the same
// number and the other tx group 0xF004 have to survive.
void tst_ProjectConverter::addressClaimRemoval()
{
    auto db = newProject({0, 1});
    addPgn(*db, 0, 0xEE00, tx, 2, 2);
    addPgn(*db, 0, 0xEE00, rx, 1, 1);
    addPgn(*db, 0, 0xF004, tx, 1, 1);
    addPgn(*db, 1, 0xEE00, tx, 1, 1);

    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doMPCorrection());
    QVERIFY(!db->existsPGN(0, 0xEE00, tx));
    // The SPNs have to go together with their group, or they would remain without one.
    QVERIFY(db->getSPNs(0, 0xEE00, tx).isEmpty());
    QVERIFY(!db->existsPGN(1, 0xEE00, tx));
    QVERIFY(db->existsPGN(0, 0xEE00, rx));
    QCOMPARE(db->getSPNs(0, 0xEE00, rx).size(), 1);
    QVERIFY(db->existsPGN(0, 0xF004, tx));

    // Without such a group nothing changes.
    const QStringList before = snapshot(*db);
    QVERIFY(converter.doMPCorrection());
    QCOMPARE(snapshot(*db), before);
}

void tst_ProjectConverter::j1939Repairs()
{
    auto db = newProject();
    // Two SPNs but a stored count of 5: the correction trusts the SPNs and sets the count to 2.
    addPgn(*db, 0, 0xF004, tx, 2, 5);
    // Key 1 belongs above the low 16 bits of the number: 0x1200 + 1 * 0x10000 gives 0x11200. The
    // group moves to that number and takes its SPN along, so nothing may remain under 0x1200.
    addPgn(*db, 0, 0x1200, rx, 1, 1, 1);

    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.do1939Correction());
    QCOMPARE(int(db->getPGNMappingCount(0, 0xF004, tx)), 2);
    QVERIFY(!db->existsPGN(0, 0x1200, rx));
    QVERIFY(db->existsPGN(0, 0x11200, rx));
    QCOMPARE(db->getSPNs(0, 0x11200, rx).size(), 1);
}

// An entry device_N holds a number and a name. The correction makes the number equal to N, and for
// security devices moves the matching sec_ item from the old number to the new one.
void tst_ProjectConverter::energyBusRenumbering_data()
{
    QTest::addColumn<Items>("before");
    QTest::addColumn<Items>("after"); // every item of the EnergyBus table afterwards

    // The second entry carries number 4, so its kind is found in sec_4_kind. It becomes number 2,
    // and the kind "2" moves to sec_2_kind.
    QTest::newRow("security device renumbered")
        << Items{{"device_cnt", "3"},
                 {"device_1", "1 Battery"},
                 {"device_2", "4 Security Device/Extension"},
                 {"device_3", "3 Display"},
                 {"sec_4_kind", "2"}}
        << Items{{"device_cnt", "3"},
                 {"device_1", "1 Battery"},
                 {"device_2", "2 Security Device/Extension"},
                 {"device_3", "3 Display"},
                 {"sec_2_kind", "2"}};
    // An absent count acts as 0, so positions 1 to 48 are cleared. Position 0 and positions from
    // 49 on lie outside that range and stay.
    QTest::newRow("count absent: positions 1 to 48 removed")
        << Items{{"device_1", "1 Battery"},
                 {"sec_0_kind", "5"},
                 {"sec_1_kind", "1"},
                 {"device_48", "48 Motor"},
                 {"device_49", "49 Motor"},
                 {"sec_49_kind", "3"}}
        << Items{{"sec_0_kind", "5"}, {"device_49", "49 Motor"}, {"sec_49_kind", "3"}};
    QTest::newRow("count 0")
        << Items{{"device_cnt", "0"}, {"device_1", "1 Battery"}}
        << Items{{"device_cnt", "0"}};
    // The new entry 2 has a number but no name. It is therefore no security device, and its
    // sec_2_kind is dropped.
    QTest::newRow("missing entry created with its number")
        << Items{{"device_cnt", "2"}, {"device_1", "1 Battery"}, {"sec_2_kind", "4"}}
        << Items{{"device_cnt", "2"}, {"device_1", "1 Battery"}, {"device_2", "2"}};
    // "0x2" is read as 2 but its text is kept. The first word "08" gives way to the position 2,
    // and the trailing blanks are cut.
    QTest::newRow("hexadecimal count, octal-looking first word")
        << Items{{"device_cnt", "0x2"}, {"device_1", "1 Battery"}, {"device_2", "08 Charger  "}}
        << Items{{"device_cnt", "0x2"}, {"device_1", "1 Battery"}, {"device_2", "2 Charger"}};
    // The first word is always taken as the number, so "Security" is replaced by "1" and no name
    // is left that could mark a security device.
    QTest::newRow("one-word entry is no security device")
        << Items{{"device_cnt", "1"}, {"device_1", "Security"}, {"sec_1_kind", "1"}}
        << Items{{"device_cnt", "1"}, {"device_1", "1"}};
    // The two devices swap numbers, so both kinds have to be read before either is written. Device
    // 1 had number 2 and gets 0x9, stored as decimal "9"; device 2 had number 1 and gets "7".
    // Upper and lower case in "security" make no difference.
    QTest::newRow("security kind follows its old position")
        << Items{{"device_cnt", "2"},
                 {"device_1", "2 security unit"},
                 {"device_2", "1 SECURITY Device"},
                 {"sec_1_kind", "7"},
                 {"sec_2_kind", "0x9"}}
        << Items{{"device_cnt", "2"},
                 {"device_1", "1 security unit"},
                 {"device_2", "2 SECURITY Device"},
                 {"sec_1_kind", "9"},
                 {"sec_2_kind", "7"}};
    // There is no sec_3_kind to move, and none is invented for the new number.
    QTest::newRow("renumbered security device without a kind")
        << Items{{"device_cnt", "1"}, {"device_1", "3 Security Device/Extension"}}
        << Items{{"device_cnt", "1"}, {"device_1", "1 Security Device/Extension"}};
}

void tst_ProjectConverter::energyBusRenumbering()
{
    QFETCH(Items, before);
    QFETCH(Items, after);

    auto db = newProject();
    setEnergyBus(*db, before);
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doEnergyBusCorrection());

    // Collects the whole table, so a leftover item fails the comparison just as a missing one
    // does.
    Items actual;
    for (const QString &key : db->getEnergyBusKeys())
        actual.insert(key, db->getEnergyBusSettingsValue(key));
    QCOMPARE(actual, after);
}

// The flags tell which correction the application name selects. The CANopen row matters because
// that name also begins with "CAN", yet it must not remove the address claim group.
void tst_ProjectConverter::editionChoosesCorrection_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("energyBus");
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<bool>("addressClaim");

    QTest::newRow("EnergyBus") << "EnergyBus Brelvant" << true << false << false;
    QTest::newRow("J1939") << "J1939 Corvane" << false << true << false;
    QTest::newRow("CAN") << "CAN Corvane" << false << false << true;
    QTest::newRow("CANopen") << "CANopen Corvane" << false << false << false;
    QTest::newRow("names compare case-sensitively") << "can corvane" << false << false << false;
}

void tst_ProjectConverter::editionChoosesCorrection()
{
    QFETCH(QString, application);
    QFETCH(bool, energyBus);
    QFETCH(bool, j1939);
    QFETCH(bool, addressClaim);

    // One flaw is planted for each correction: device number 5 at position 1, count 5 for 2 SPNs,
    // group 0xEE00 and a co_ml_ms list. What changed afterwards shows which corrections ran.
    auto db = newProject();
    setEnergyBus(*db, {{"device_cnt", "1"}, {"device_1", "5 Battery"}});
    addPgn(*db, 0, 0xF004, tx, 2, 5);
    addPgn(*db, 0, 0xEE00, tx, 1, 1);
    db->setGeneralSettingsValue(QStringLiteral("co_ml_ms"), QStringLiteral("1,1"));

    ProjectConverter::correctOpenedProject(db.get(), application);

    // The CANopen correction runs in every edition.
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("nmtmaster")), QStringLiteral("1,1"));
    QCOMPARE(db->getEnergyBusSettingsValue(QStringLiteral("device_1")),
             energyBus ? QStringLiteral("1 Battery") : QStringLiteral("5 Battery"));
    QCOMPARE(int(db->getPGNMappingCount(0, 0xF004, tx)), j1939 ? 2 : 5);
    QCOMPARE(db->existsPGN(0, 0xEE00, tx), !addressClaim);
}

// Uses the same rows; the test fetches only the application name and ignores the flag columns.
void tst_ProjectConverter::twiceIsOnce_data()
{
    editionChoosesCorrection_data();
}

// Opening a corrected project again must not alter it. The project holds input for each edition's
// correction, including device_7 beyond the count of 3, so every row has something to repair.
void tst_ProjectConverter::twiceIsOnce()
{
    QFETCH(QString, application);

    auto db = newProject({0, 1});
    setEnergyBus(*db, {{"device_cnt", "3"},
                       {"device_1", "1 Battery"},
                       {"device_2", "4 Security Device/Extension"},
                       {"device_3", "08 Display"},
                       {"sec_4_kind", "2"},
                       {"sec_3_kind", "1"},
                       {"device_7", "7 Motor"}});
    db->setGeneralSettingsValue(QStringLiteral("co_ml_ms"), QStringLiteral("1,0"));
    db->setGeneralSettingsValue(QStringLiteral("usdo_server_cnt"), QStringLiteral("2"));
    db->setGeneralSettingsValue(QStringLiteral("usdo_client_cnt"), QStringLiteral("1"));
    db->setGeneralSettingsValue(QStringLiteral("usdo_client_enabled"), QStringLiteral("0"));
    addPgn(*db, 0, 0xF004, tx, 2, 5);
    // A second pass must find this group settled: once it is stored as 0x11200, its key may not be
    // applied to the number again.
    addPgn(*db, 0, 0x1200, rx, 1, 3, 1);
    addPgn(*db, 0, 0xEE00, tx, 2, 2);
    addPgn(*db, 1, 0xEE00, rx, 1, 1);

    ProjectConverter::correctOpenedProject(db.get(), application);
    // Taken after the first run, not before it, since only the second run has to be without
    // effect.
    const QStringList once = snapshot(*db);
    ProjectConverter::correctOpenedProject(db.get(), application);
    QCOMPARE(snapshot(*db), once);
}

// Without a database each correction has nothing to do and reports success.
void tst_ProjectConverter::noDatabase()
{
    ProjectConverter converter;
    QVERIFY(converter.doGenericCorrection());
    QVERIFY(converter.doCANopenCorrection());
    QVERIFY(converter.do1939Correction());
    QVERIFY(converter.doMPCorrection());
    QVERIFY(converter.doEnergyBusCorrection());

    // A database destroyed after setDatabase leaves the guarded pointer null.
    auto db = newProject();
    converter.setDatabase(db.get());
    db.reset();
    QVERIFY(converter.doEnergyBusCorrection());
}

QTEST_MAIN(tst_ProjectConverter)
#include "tst_projectconverter.moc"
