// Opening project files: the working copy, files that are not projects,
// the edition check, line types, UDS services and a second open on the
// same object.

#include "objectdatabase.h"

#include <QtTest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

int workingFileCount()
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // Each working copy has a lock file beside it.
    return folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files)
        .filter(QRegularExpression(QStringLiteral("^vrndatatemp_\\d+_\\d+$")))
        .size();
}

ObjectDataBase::SUBINDEX_DATA_T subRecord(const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.name = QStringLiteral("Value ") + value;
    d.defaultvalue = value;
    return d;
}

// A saved project with one object 0x2000 whose sub-index 0 holds value.
QString savedProject(const QString &path, const QString &value)
{
    ObjectDataBase db;
    db.createNewDataBase();
    db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T());
    db.addSubIndex(0, 0x2000, 0, subRecord(value));
    return db.saveDataBase(path) ? path : QString();
}

} // namespace

class tst_ObjectDataBaseOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyPathAndTextForm();
    void copyFailureKeepsProject();
    void notAProject_data();
    void notAProject();
    void everyEditionOpensCANopenProjects_data();
    void everyEditionOpensCANopenProjects();
    void lineTypeByCreator_data();
    void lineTypeByCreator();
    void servicesSwitchedOffStayOff();
    void secondOpenForgetsFirstProject();

private:
    QTemporaryDir mDir;
};

void tst_ObjectDataBaseOpen::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QVERIFY(mDir.isValid());
}

void tst_ObjectDataBaseOpen::emptyPathAndTextForm()
{
    ObjectDataBase db;
    const int files = workingFileCount();
    QVERIFY(!db.openDataBase(QString(), false));
    QCOMPARE(workingFileCount(), files);

    // A text form file that does not exist is reported, not opened.
    QVERIFY(!db.openDataBase(mDir.filePath(QStringLiteral("missing.qvxt")), false));
    QVERIFY(db.getLastErrorString().contains(QLatin1String("missing.qvxt")));
}

void tst_ObjectDataBaseOpen::copyFailureKeepsProject()
{
    const QString path = savedProject(mDir.filePath(QStringLiteral("first.qvxp")), QStringLiteral("11"));
    QVERIFY(!path.isEmpty());
    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));

    const QString missing = mDir.filePath(QStringLiteral("missing.qvxp"));
    QVERIFY(!db.openDataBase(missing, false));
    QVERIFY2(db.getLastErrorString().startsWith(QStringLiteral("Error detected: \nCopy ") + missing + " to "),
             qPrintable(db.getLastErrorString()));

    // The connection and the project file are those of the first project.
    QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QString("11"));
    QVERIFY(db.setSubIndexValue(0, 0x2000, 0, QStringLiteral("12")));
    QVERIFY(db.saveDataBase(QString()));
    ObjectDataBase check;
    QVERIFY(check.openDataBase(path, false));
    QCOMPARE(check.getSubIndexValue(0, 0x2000, 0), QString("12"));
    QVERIFY(!QFile::exists(missing));
}

void tst_ObjectDataBaseOpen::notAProject_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty Nodes") << "CREATE TABLE Nodes (nodeId integer primary key, name text)" << QByteArray()
                                 << "holds no CAN line";
    QTest::newRow("no Nodes") << "CREATE TABLE Other (a integer)" << QByteArray() << "no such table: Nodes";
    QTest::newRow("not SQLite") << QString() << QByteArray("[General]\nname=1\n") << "file is not a database";
    QTest::newRow("empty file") << QString() << QByteArray("") << "no such table: Nodes";
}

void tst_ObjectDataBaseOpen::notAProject()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = mDir.filePath(QStringLiteral("%1.qvxp").arg(QTest::currentDataTag()));
    if (!sql.isEmpty()) {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        QVERIFY(maker.saveDataBase(path));
        ObjectDataBase edit;
        QVERIFY(edit.openDataBase(path, false));
        QVERIFY(edit.executeSql("DROP TABLE Nodes"));
        QVERIFY(edit.executeSql(sql));
        QVERIFY(edit.saveDataBase(QString()));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The error is SQLite's or the open's reason.
    ObjectDataBase db;
    QVERIFY(!db.openDataBase(path, false));
    QVERIFY2(db.getLastErrorString().contains(reason), qPrintable(db.getLastErrorString()));
}

void tst_ObjectDataBaseOpen::everyEditionOpensCANopenProjects_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("J1939") << "J1939 Corvane";
    QTest::newRow("CANopen") << "CANopen Corvane";
    QTest::newRow("CAN") << "CAN Corvane";
}

void tst_ObjectDataBaseOpen::everyEditionOpensCANopenProjects()
{
    QFETCH(QString, edition);
    const QString path = mDir.filePath(QStringLiteral("canopen.qvxp"));
    {
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSettingsValue("line0type", "1"));
        QVERIFY(db.saveDataBase(path));
    }
    QCoreApplication::setApplicationName(edition);
    ObjectDataBase db;
    QSignalSpy wrongTool(&db, &ObjectDataBase::wrongTool);
    const bool opened = db.openDataBase(path, false);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QVERIFY(opened);
    QCOMPARE(wrongTool.count(), 0);
    QVERIFY(db.getLastErrorString().isEmpty());
}

void tst_ObjectDataBaseOpen::lineTypeByCreator_data()
{
    QTest::addColumn<QString>("creator");
    QTest::addColumn<int>("objects");
    QTest::addColumn<QString>("type");
    QTest::newRow("CANopen creator") << "CANopen Corvane" << 0 << "1";
    QTest::newRow("J1939 creator") << "J1939 Corvane" << 3 << "2";
    QTest::newRow("other, objects") << "Other" << 3 << "1";
    QTest::newRow("other, no objects") << "Other" << 0 << "2";
}

void tst_ObjectDataBaseOpen::lineTypeByCreator()
{
    QFETCH(QString, creator);
    QFETCH(int, objects);
    QFETCH(QString, type);
    const QString path = mDir.filePath(QStringLiteral("types.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSettingsValue("line0type", "5"));
        for (int i = 0; i < objects; ++i)
            QVERIFY(db.addIndex(3, quint16(0x2000 + i), ObjectDataBase::INDEX_DATA_T()));
        ObjectDataBase::PGN pgn;
        pgn.direction = 0x55;
        QVERIFY(db.addPGN(3, 0xFEF1, pgn));
        QVERIFY(db.addPGN(3, 0xFEF2, pgn));
        QVERIFY(db.saveDataBase(path));
        ObjectDataBase edit;
        QVERIFY(edit.openDataBase(path, false));
        QVERIFY(edit.executeSql("DELETE FROM GeneralSettings WHERE item = 'line3type'"));
        QVERIFY(edit.executeSql("UPDATE MiscSettings SET value = ? WHERE item = 'CreateToolName'", {creator}));
        QVERIFY(edit.saveDataBase(QString()));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));
    QCOMPARE(db.getGeneralSettingsValue("line3type"), type);
    QCOMPARE(db.getGeneralSettingsValue("line0type"), QString("5"));
}

void tst_ObjectDataBaseOpen::servicesSwitchedOffStayOff()
{
    const QString path = mDir.filePath(QStringLiteral("uds.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        for (UDS::SID sid : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                             UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier})
            db.setUDSServiceActive(0, sid, false);
        QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(0));
        QVERIFY(db.saveDataBase(path));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));
    QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(0));
}

void tst_ObjectDataBaseOpen::secondOpenForgetsFirstProject()
{
    const QString a = savedProject(mDir.filePath(QStringLiteral("a.qvxp")), QStringLiteral("1"));
    const QString b = savedProject(mDir.filePath(QStringLiteral("b.qvxp")), QStringLiteral("2"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());

    ObjectDataBase db;
    const int files = workingFileCount();
    QVERIFY(db.openDataBase(a, false));
    db.cacheAllSubs(0, 0);
    db.cacheAllSubNames(0, 0);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db.getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.defaultvalue, QString("1"));

    QVERIFY(db.openDataBase(b, false));
    QVERIFY(db.getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.defaultvalue, QString("2"));
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, false), QString("Value 2"));
    QCOMPARE(workingFileCount(), files + 2);
}

QTEST_MAIN(tst_ObjectDataBaseOpen)

#include "tst_objectdatabase_open.moc"
