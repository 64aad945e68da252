// UDS service settings of a line.

#include "objectdatabase.h"

#include <QtTest>

#include <functional>

using UdsWrite = std::function<bool(ObjectDataBase &, UDS::SID)>;
// QTest keeps each data column as a registered metatype, so this declaration is what lets a
// callable be passed through addColumn, the stream operator and QFETCH.
Q_DECLARE_METATYPE(UdsWrite)

namespace {

// The stored row of a service as "active|sessions|userlevels", NULL as "<null>".
QString row(ObjectDataBase &db, quint8 line, int sid)
{
    // The ifnull calls keep NULL and an empty list apart, which would otherwise both read as
    // nothing between two separators.
    db.executeSql(QStringLiteral("SELECT active, ifnull(sessions, '<null>'), ifnull(userlevels, "
                                 "'<null>') FROM UDSSettings%1 WHERE sid = ?")
                      .arg(line),
                  {sid});
    // Each result row already ends with a separator. Two rows for one sid would be joined by a
    // slash, so a setter that inserts a second row instead of changing the first fails the
    // comparison.
    return db.mSqlResult.join(QLatin1Char('/'));
}

} // namespace

// Checks the per-line UDS service table from two sides: the stored row, read with plain SQL, and
// the values the getters return. Each test builds its own new project, so no state passes from one
// test to the next.
class tst_ObjectDataBaseUDS : public QObject
{
    Q_OBJECT

private slots:
    void defaultServicesOfNewLine();
    void setterKeepsOtherColumns_data();
    void setterKeepsOtherColumns();
    void activeCount();
    void lineWithoutTable();
};

void tst_ObjectDataBaseUDS::defaultServicesOfNewLine()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    for (quint8 line : {quint8(0), quint8(3)}) {
        db.executeSql(QStringLiteral("SELECT sid, active, sessions, userlevels FROM UDSSettings%1 "
                                     "ORDER BY sid").arg(line));
        QCOMPARE(db.mSqlResult, QStringList({"16|1|1||", "17|1|1||", "34|1|1||", "46|1|1||",
                                             "62|1|1||"}));
        QCOMPARE(db.getUDSServiceActiveCnt(line), quint8(5));
    }

    // A line that already exists keeps its services when it is added again.
    db.setUDSServiceActive(3, UDS::ECUReset, false);
    // One service is switched off and another gets a new session list, so that adding the line
    // again would show if either went back to its default.
    db.setUDSServiceSessions(3, UDS::TesterPresent, "1,2");
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(!db.isUDSServiceActive(3, UDS::ECUReset));
    QCOMPARE(db.getUDSServiceSessions(3, UDS::TesterPresent), QString("1,2"));
    // Five defaults less the one switched off.
    QCOMPARE(db.getUDSServiceActiveCnt(3), quint8(4));
}

void tst_ObjectDataBaseUDS::setterKeepsOtherColumns_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<UdsWrite>("write");
    QTest::addColumn<QString>("expected");

    const UdsWrite activate = [](ObjectDataBase &db, UDS::SID s) { return db.setUDSServiceActive(0, s, true); };
    const UdsWrite deactivate = [](ObjectDataBase &db, UDS::SID s) { return db.setUDSServiceActive(0, s, false); };
    const UdsWrite sessions = [](ObjectDataBase &db, UDS::SID s) { return db.setUDSServiceSessions(0, s, "0x2,0x3"); };
    const UdsWrite emptySessions = [](ObjectDataBase &db, UDS::SID s) { return db.setUDSServiceSessions(0, s, ""); };
    const UdsWrite levels = [](ObjectDataBase &db, UDS::SID s) { return db.setUDSServiceUserLevels(0, s, "5"); };

    // Existing row: active 0, sessions "1,2,3,4", user levels "2,3,4".
    QTest::newRow("activate existing") << true << activate << "1|1,2,3,4|2,3,4|";
    // The flag is 0 already. The setter must still succeed and, as the test function checks for
    // every data row, send its notice.
    QTest::newRow("deactivate existing") << true << deactivate << "0|1,2,3,4|2,3,4|";
    QTest::newRow("sessions existing") << true << sessions << "0|0x2,0x3|2,3,4|";
    QTest::newRow("empty sessions") << true << emptySessions << "0||2,3,4|";
    QTest::newRow("levels existing") << true << levels << "0|1,2,3,4|5|";
    // No row yet: inactive with empty lists, never NULL.
    QTest::newRow("activate new") << false << activate << "1|||";
    QTest::newRow("sessions new") << false << sessions << "0|0x2,0x3||";
    QTest::newRow("levels new") << false << levels << "0||5|";
}

void tst_ObjectDataBaseUDS::setterKeepsOtherColumns()
{
    QFETCH(bool, existing);
    QFETCH(UdsWrite, write);
    QFETCH(QString, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    const UDS::SID sid = UDS::SecurityAccess;
    if (existing) {
        // SecurityAccess is not among the default services, so this first call creates the row
        // with active 0. The second call then fills the user levels, which gives
        // "0|1,2,3,4|2,3,4|" as the starting row.
        db.setUDSServiceSessions(0, sid, "1,2,3,4");
        db.setUDSServiceUserLevels(0, sid, "2,3,4");
    }
    // Created after the preparing writes, so that their notices are not counted.
    QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
    QVERIFY(write(db, sid));
    QCOMPARE(row(db, 0, sid), expected);
    // One notice of the line's UDS settings per write.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).value<ObjectDataBase::ChangeSet>(),
             ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::UDSSettingsChanged, 0));

    // The closing separator yields a fourth, empty part that is not used: "1|||" splits into "1"
    // and three empty strings. The getters must agree with the first three parts.
    const QStringList f = expected.split('|');
    QCOMPARE(db.isUDSServiceActive(0, sid), f.at(0) == "1");
    QCOMPARE(db.getUDSServiceSessions(0, sid), f.at(1));
    QCOMPARE(db.getUDSServiceUserLevels(0, sid), f.at(2));
}

void tst_ObjectDataBaseUDS::activeCount()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // These are the five services a new line starts with, so switching them off leaves none
    // active.
    for (UDS::SID s : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                       UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier})
        db.setUDSServiceActive(0, s, false);
    QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(0));

    // Two defaults come back on and ControlDTCSetting is added, which makes three; 0xBA below is
    // the fourth.
    for (UDS::SID s : {UDS::DiagnosticSessionControl, UDS::ReadDataByIdentifier, UDS::ControlDTCSetting})
        db.setUDSServiceActive(0, s, true);
    // An identifier without an enumerator is a service too.
    db.setUDSServiceActive(0, static_cast<UDS::SID>(0xBA), true);
    QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(4));

    // Identifiers below 0x10 and 0xFF are never counted; any non-zero flag is active.
    QVERIFY(db.executeSql("INSERT INTO UDSSettings0 (sid, active) VALUES (255, 1)"));
    // Plain SQL is used to store values that the setters' bool parameter cannot express, such as 7
    // or NULL.
    QVERIFY(db.executeSql("INSERT INTO UDSSettings0 (sid, active) VALUES (15, 1)"));
    QVERIFY(db.executeSql("INSERT INTO UDSSettings0 (sid, active) VALUES (254, 7)"));
    QVERIFY(db.executeSql("INSERT INTO UDSSettings0 (sid, active) VALUES (253, NULL)"));
    // Of the four inserted rows only 254 counts, so 4 becomes 5. It also shows that 0xFE is still
    // inside the counted range.
    QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(5));
    QVERIFY(db.isUDSServiceActive(0, static_cast<UDS::SID>(254)));
    QVERIFY(!db.isUDSServiceActive(0, static_cast<UDS::SID>(253)));
}

void tst_ObjectDataBaseUDS::lineWithoutTable()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(!db.isUDSServiceActive(9, UDS::ECUReset));
    QCOMPARE(db.getUDSServiceActiveCnt(9), quint8(0));
    QVERIFY(db.getUDSServiceSessions(9, UDS::ECUReset).isEmpty());
    QVERIFY(db.getUDSServiceUserLevels(9, UDS::ECUReset).isEmpty());
    QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
    QVERIFY(!db.setUDSServiceActive(9, UDS::ECUReset, true));
    QVERIFY(!db.setUDSServiceSessions(9, UDS::ECUReset, "1"));
    QVERIFY(!db.setUDSServiceUserLevels(9, UDS::ECUReset, "1"));
    // Read once more after the refused writes: they must not have created the line's settings on
    // the way, nor sent a notice.
    QVERIFY(!db.isUDSServiceActive(9, UDS::ECUReset));
    QCOMPARE(notices.size(), 0);
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(tst_ObjectDataBaseUDS)
#include "tst_objectdatabase_uds.moc"
