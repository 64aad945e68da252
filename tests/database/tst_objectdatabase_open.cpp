// Opening project files: the working copy, files that are not projects,
// damaged files and files of a newer schema, the edition check, line
// types, UDS services and further opens on the same object.

#include "checkedimages.h"
#include "objectdatabase.h"
#include "opennotes.h"

#include <QtTest>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "hostileproject.h"

namespace {

int workingFileCount()
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // Each working copy has a lock file beside it.
    return folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files)
        .filter(QRegularExpression(QStringLiteral("^vrndatatemp_\\d+_\\d+$")))
        .size();
}

// Working copies and their lock files.
int workingFilesAndLocks()
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    return folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files).size();
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The first page of a table in an SQLite file.
int rootPage(const QString &path, const QString &table)
{
    int page = -1;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        file.setDatabaseName(path);
        if (file.open()) {
            QSqlQuery q(file);
            q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                page = q.value(0).toInt();
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    return page;
}

// Runs one statement on a project file directly, as another SQLite program
// would (a save of this program would write its own version).
bool editFile(const QString &path, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        file.setDatabaseName(path);
        ok = file.open() && QSqlQuery(file).exec(statement);
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    return ok;
}

// Runs statements one after the other on one connection to a file.
bool editFileInOne(const QString &path, const QStringList &statements)
{
    bool ok = false;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edits"));
        file.setDatabaseName(path);
        ok = file.open();
        for (const QString &statement : statements) {
            QSqlQuery q(file);
            ok = ok && q.exec(statement);
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edits"));
    return ok;
}

// The first row of a PRAGMA on a file, as another SQLite program reads it.
QString pragmaOfFile(const QString &path, const QString &pragma)
{
    QString result;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pragma"));
        file.setDatabaseName(path);
        if (file.open()) {
            QSqlQuery q(file);
            if (q.exec(QStringLiteral("PRAGMA ") + pragma) && q.next())
                result = q.value(0).toString();
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pragma"));
    return result;
}

// Statements that leave the item's row of MiscSettings out of the table's
// index, and nothing else damaged: a partial index without that row swaps
// its pages with those of the index and is then dropped.
QStringList hideFromMiscIndex(const QString &item)
{
    return {QStringLiteral("CREATE INDEX spare ON MiscSettings(item) WHERE item <> '%1'").arg(item),
            QStringLiteral("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master "
                           "WHERE name IN ('spare', 'sqlite_autoindex_MiscSettings_1')"),
            QStringLiteral("PRAGMA writable_schema = ON"),
            QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots "
                           "WHERE roots.name <> sqlite_master.name) "
                           "WHERE name IN ('spare', 'sqlite_autoindex_MiscSettings_1')"),
            QStringLiteral("PRAGMA writable_schema = RESET"),
            QStringLiteral("DROP INDEX spare")};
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
    void damagedIndexIsMendedOrRefused_data();
    void damagedIndexIsMendedOrRefused();
    void damagedOrNewerFileIsRefused_data();
    void damagedOrNewerFileIsRefused();
    void versionThatIsNoNumberIsUpgraded_data();
    void versionThatIsNoNumberIsUpgraded();
    void manyOpensKeepOneWorkingCopy();
    void fullCheckOncePerImage();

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
    QTest::addColumn<QStringList>("sql"); // run on a saved project file
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty Nodes") << QStringList{"DROP TABLE Nodes",
                                                "CREATE TABLE Nodes (nodeId integer primary key, name text)"}
                                 << QByteArray() << "holds no CAN line";
    QTest::newRow("no Nodes") << QStringList{"DROP TABLE Nodes", "CREATE TABLE Other (a integer)"} << QByteArray()
                              << "no such table: Nodes";
    // The clipboard and staging lines are no lines of the device: a save
    // removes them.
    QTest::newRow("scratch lines only")
        << QStringList{"INSERT INTO Nodes (nodeId, name) VALUES (255, 'staging')",
                       "UPDATE Nodes SET nodeId = 254 WHERE nodeId = 0"}
        << QByteArray() << "the file holds no CAN line";
    QTest::newRow("not SQLite") << QStringList() << QByteArray("[General]\nname=1\n") << "file is not a database";
    QTest::newRow("empty file") << QStringList() << QByteArray("") << "no such table: Nodes";
}

void tst_ObjectDataBaseOpen::notAProject()
{
    QFETCH(QStringList, sql);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = mDir.filePath(QStringLiteral("%1.qvxp").arg(QTest::currentDataTag()));
    if (!sql.isEmpty()) {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        QVERIFY(maker.saveDataBase(path));
        for (const QString &statement : sql)
            QVERIFY2(editFile(path, statement), qPrintable(statement));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The error is SQLite's or the open's reason.
    const QString previous = savedProject(mDir.filePath(QStringLiteral("kept.qvxp")), QStringLiteral("7"));
    QVERIFY(!previous.isEmpty());
    ObjectDataBase db;
    QVERIFY(db.openDataBase(previous, false));
    QVERIFY(db.setSubIndexValue(0, 0x2000, 0, QStringLiteral("8")));
    const quint64 writes = db.writeCount();
    const QByteArray refused = fileContent(path);
    QVERIFY(!db.openDataBase(path, false));
    QVERIFY2(db.getLastErrorString().contains(reason), qPrintable(db.getLastErrorString()));

    // The open project stays, with its unsaved edit; a save writes its file.
    QCOMPARE(db.getNodes(), QList<quint8>{0});
    QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("8"));
    QCOMPARE(db.writeCount(), writes);
    QVERIFY(db.changedSinceCleanState());
    QVERIFY(db.saveDataBase(QString()));
    QCOMPARE(fileContent(path), refused);
    ObjectDataBase check;
    QVERIFY(check.openDataBase(previous, false));
    QCOMPARE(check.getSubIndexValue(0, 0x2000, 0), QStringLiteral("8"));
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
    QCOMPARE(workingFileCount(), files + 1);
}

void tst_ObjectDataBaseOpen::damagedIndexIsMendedOrRefused_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("reason"); // empty: mended, else the end of the refusal
    const QStringList hidden = hideFromMiscIndex(QStringLiteral("DatabaseVersion"));
    QTest::newRow("row missing from the index") << hidden << QString();
    QTest::newRow("rows missing from the index of the objects")
        << HostileProject::damagedIndex(QStringLiteral("SubObjects0"), QStringLiteral("sqlite_autoindex_SubObjects0_1"),
                                        QStringLiteral("objectindex, subindex"), QStringLiteral("objectindex = 8192"),
                                        QString())
        << QString();
    // Behind the damaged index a second row of the unique item went in: the
    // index cannot be built again.
    QTest::newRow("second row of a unique item")
        << (QStringList(hidden) << "INSERT INTO MiscSettings (item, value) VALUES ('DatabaseVersion', '99')")
        << "row 3 missing from index sqlite_autoindex_MiscSettings_1";
    // A row changed behind its index entry gives the same finding, but
    // built from the row the index would take in the damage.
    QTest::newRow("sub-index of a row changed behind its index")
        << HostileProject::damagedIndex(QStringLiteral("SubObjects0"), QStringLiteral("sqlite_autoindex_SubObjects0_1"),
                                        QStringLiteral("objectindex, subindex"), QString(),
                                        QStringLiteral("UPDATE SubObjects0 SET subindex = 100 "
                                                       "WHERE objectindex = 8192 AND subindex = 0"))
        << " missing from index sqlite_autoindex_SubObjects0_1";
    // A row moved to another rowid leaves an entry without its row and a
    // row without an entry: only the same key proves the move alone.
    const QString moved = QStringLiteral("UPDATE SubObjects0 SET %1rowid = (SELECT max(rowid) + 7 FROM SubObjects0) "
                                         "WHERE objectindex = 8192 AND subindex = 0");
    QTest::newRow("sub-index row moved")
        << HostileProject::damagedIndex(QStringLiteral("SubObjects0"), QStringLiteral("sqlite_autoindex_SubObjects0_1"),
                                        QStringLiteral("objectindex, subindex"), QString(), moved.arg(QString()))
        << QString();
    QTest::newRow("sub-index row moved and changed")
        << HostileProject::damagedIndex(QStringLiteral("SubObjects0"), QStringLiteral("sqlite_autoindex_SubObjects0_1"),
                                        QStringLiteral("objectindex, subindex"), QString(),
                                        moved.arg(QStringLiteral("subindex = 104, ")))
        << " missing from index sqlite_autoindex_SubObjects0_1";
    QTest::newRow("setting renamed behind its index")
        << HostileProject::damagedIndex(QStringLiteral("MiscSettings"), QStringLiteral("sqlite_autoindex_MiscSettings_1"),
                                        QStringLiteral("item"), QString(),
                                        QStringLiteral("UPDATE MiscSettings SET item = 'Planted' "
                                                       "WHERE item = 'SaveToolType'"))
        << " missing from index sqlite_autoindex_MiscSettings_1";
}

// A file whose only damage is in an index passes SQLite's quick check, and
// queries through the index miss rows. The open builds the indexes again
// before anything reads the file, and says so, or refuses the file with
// SQLite's finding: also when a row was changed behind its index entry,
// which building the index from the rows would take in; what it saves
// passes the integrity check.
void tst_ObjectDataBaseOpen::damagedIndexIsMendedOrRefused()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, reason);
    const QString path = savedProject(mDir.filePath(QStringLiteral("index.qvxp")), QStringLiteral("21"));
    QVERIFY(!path.isEmpty());
    QVERIFY(editFileInOne(path, damage));
    QCOMPARE(pragmaOfFile(path, QStringLiteral("quick_check")), QStringLiteral("ok"));
    QVERIFY(pragmaOfFile(path, QStringLiteral("integrity_check")).contains(QLatin1String("missing from index")));
    const QByteArray damaged = fileContent(path);

    const QString previous = savedProject(mDir.filePath(QStringLiteral("before.qvxp")), QStringLiteral("5"));
    QVERIFY(!previous.isEmpty());
    ObjectDataBase db;
    QVERIFY(db.openDataBase(previous, false));
    const bool opened = db.openDataBase(path, false);
    if (!reason.isEmpty()) {
        QVERIFY(!opened);
        QVERIFY2(db.getLastErrorString().startsWith(QLatin1String("row "))
                     && db.getLastErrorString().endsWith(reason),
                 qPrintable(db.getLastErrorString()));
        QCOMPARE(OpenNotes::of(&db), QStringList());
        QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("5"));
        QCOMPARE(fileContent(path), damaged);
        return;
    }
    QVERIFY2(opened, qPrintable(db.getLastErrorString()));
    QCOMPARE(OpenNotes::of(&db).size(), 1);
    QVERIFY2(OpenNotes::of(&db).constFirst().contains(path)
                 && OpenNotes::of(&db).constFirst().contains(QLatin1String("missing from index"))
                 && OpenNotes::of(&db).constFirst().contains(QLatin1String("built again")),
             qPrintable(OpenNotes::of(&db).constFirst()));
    // The rows the damaged index did not list are found through it.
    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("DatabaseVersion")), QStringLiteral("104"));
    QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("21"));
    QVERIFY(db.saveDataBase(QString()));
    QCOMPARE(pragmaOfFile(path, QStringLiteral("integrity_check")), QStringLiteral("ok"));
    // The next open finds nothing to mend.
    QVERIFY(db.openDataBase(path, false));
    QCOMPARE(OpenNotes::of(&db), QStringList());
}

void tst_ObjectDataBaseOpen::damagedOrNewerFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason"); // of a newer file; %1: the path

    QTest::newRow("zeroed page") << "zeroed.qvxp" << "zero" << QString();
    QTest::newRow("truncated by one byte") << "truncated.qvxp" << "truncate" << QString();
    const QString newer = QStringLiteral("%1 was written by a newer version (%2) of the program.");
    QTest::newRow("version 105") << "newer.qvxp" << "105" << newer.arg("%1", "105");
    QTest::newRow("version beyond 64 bits")
        << "far.qvxp" << "123456789012345678901234567890" << newer.arg("%1", "123456789012345678901234567890");
    QTest::newRow("text form, version 105") << "newer.qvxt" << "105" << newer.arg("%1", "105");
}

// The file is left as it is, and the object keeps the project it had open:
// a save goes to that project's file.
void tst_ObjectDataBaseOpen::damagedOrNewerFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        // Enough objects for the file to have many pages.
        for (quint16 index = 0x2000; index < 0x2200; ++index) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Object %1").arg(index);
            QVERIFY(maker.addIndex(0, index, object));
            QVERIFY(maker.addSubIndex(0, index, 0, subRecord(QString::number(index))));
        }
        QVERIFY(maker.saveDataBase(path));
    }
    QByteArray bytes = fileContent(path);
    QVERIFY(bytes.size() > 8 * 4096);
    // SQLite's first finding, or the open's own for a file cut short.
    QString expected;
    if (damage == QLatin1String("zero")) {
        // The first page of the object table: the lines and the settings
        // still read.
        const int page = rootPage(path, QStringLiteral("SubObjects0"));
        QVERIFY(page > 1);
        bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\0'));
        expected = QStringLiteral("Page %1: ").arg(page);
    } else if (damage == QLatin1String("truncate")) {
        bytes.chop(1);
        expected = QStringLiteral("The file is %1 bytes long, but its %2 pages of 4096 bytes take %3 bytes.")
                       .arg(bytes.size())
                       .arg(bytes.size() / 4096 + 1)
                       .arg(bytes.size() + 1);
    } else if (file.endsWith(QLatin1String("qvxt"))) {
        QVERIFY(bytes.contains("DatabaseVersion=104\n"));
        bytes.replace("DatabaseVersion=104\n", "DatabaseVersion=" + damage.toLatin1() + "\n");
    } else {
        QVERIFY(editFile(path, QStringLiteral("UPDATE MiscSettings SET value = '%1' WHERE item = 'DatabaseVersion'")
                                   .arg(damage)));
        bytes = fileContent(path);
    }
    QVERIFY(writeFile(path, bytes));

    const QString previous = savedProject(dir.filePath(QStringLiteral("previous.qvxp")), QStringLiteral("7"));
    QVERIFY(!previous.isEmpty());
    ObjectDataBase db;
    QVERIFY(db.openDataBase(previous, false));
    const int files = workingFilesAndLocks();

    QVERIFY(!db.openDataBase(path, false));
    const QString error = db.getLastErrorString();
    if (damage == QLatin1String("zero"))
        QVERIFY2(error.startsWith(expected), qPrintable(error));
    else if (damage == QLatin1String("truncate"))
        QCOMPARE(error, expected);
    else
        QCOMPARE(error, reason.arg(path));
    QCOMPARE(workingFilesAndLocks(), files);

    QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("7"));
    QVERIFY(db.setSubIndexValue(0, 0x2000, 0, QStringLiteral("8")));
    QVERIFY(db.saveDataBase(QString()));
    QCOMPARE(fileContent(path), bytes);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    ObjectDataBase check;
    QVERIFY(check.openDataBase(previous, false));
    QCOMPARE(check.getSubIndexValue(0, 0x2000, 0), QStringLiteral("8"));
}

void tst_ObjectDataBaseOpen::versionThatIsNoNumberIsUpgraded_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("services"); // active UDS services of line 0 after the open
    QTest::newRow("current") << "104" << 0;
    QTest::newRow("older") << "102" << 17;
    QTest::newRow("no number") << "1o4" << 17;
    QTest::newRow("empty") << "" << 17;
}

// A version that is no number counts as the oldest: the line without UDS
// services gets the default ones, as in every file from before them.
void tst_ObjectDataBaseOpen::versionThatIsNoNumberIsUpgraded()
{
    QFETCH(QString, version);
    QFETCH(int, services);
    const QString path = mDir.filePath(QStringLiteral("version.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        for (UDS::SID sid : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                             UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier})
            db.setUDSServiceActive(0, sid, false);
        QCOMPARE(db.getUDSServiceActiveCnt(0), quint8(0));
        QVERIFY(db.saveDataBase(path));
    }
    QVERIFY(editFile(path, QStringLiteral("UPDATE MiscSettings SET value = '%1' WHERE item = 'DatabaseVersion'")
                               .arg(version)));
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(path, false), qPrintable(db.getLastErrorString()));
    QCOMPARE(int(db.getUDSServiceActiveCnt(0)), services);
}

// Every open replaces the working copy of the project before, whatever its
// form, and an open that fails leaves none behind.
void tst_ObjectDataBaseOpen::manyOpensKeepOneWorkingCopy()
{
    const QString sql = savedProject(mDir.filePath(QStringLiteral("many.qvxp")), QStringLiteral("1"));
    QVERIFY(!sql.isEmpty());
    const QString text = mDir.filePath(QStringLiteral("many.qvxt"));
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(sql, false));
        QVERIFY(db.setSubIndexValue(0, 0x2000, 0, QStringLiteral("2")));
        QVERIFY(db.saveDataBase(text));
    }
    const QString damaged = mDir.filePath(QStringLiteral("cut.qvxp"));
    QByteArray cut = fileContent(sql);
    cut.chop(1);
    QVERIFY(writeFile(damaged, cut));

    const int before = workingFilesAndLocks();
    {
        ObjectDataBase db;
        for (int i = 0; i < 20; ++i) {
            const bool asText = i % 2 == 1;
            QVERIFY(db.openDataBase(asText ? text : sql, false));
            QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), asText ? QStringLiteral("2") : QStringLiteral("1"));
            QCOMPARE(workingFilesAndLocks(), before + 2);
        }
        QVERIFY(!db.openDataBase(damaged, false));
        QVERIFY(!db.openDataBase(mDir.filePath(QStringLiteral("missing.qvxp")), false));
        QCOMPARE(workingFilesAndLocks(), before + 2);
        QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("2"));
    }
    QCOMPARE(workingFilesAndLocks(), before);
}

// SQLite's full integrity check runs once per file image: a file as a save
// wrote it, or as an earlier open checked it, opens without it. A file
// changed in one byte of an index page (same length) is checked and
// refused or mended as every damaged file; a list of checked images that
// cannot be read or written only means that the check runs.
void tst_ObjectDataBaseOpen::fullCheckOncePerImage()
{
    QTemporaryDir dir;
    const QString saved = savedProject(dir.filePath(QStringLiteral("saved.qvxp")), QStringLiteral("3"));
    QVERIFY(!saved.isEmpty());
    QVERIFY(QFile::exists(CheckedImages::listPath()));
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(saved, false));
        QCOMPARE(db.fullIntegrityChecks(), 0);
        QCOMPARE(db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("3"));
    }

    // One byte of the index's page changed, the length kept.
    const QString damaged = dir.filePath(QStringLiteral("damaged.qvxp"));
    {
        QByteArray bytes = fileContent(saved);
        const int page = rootPage(saved, QStringLiteral("sqlite_autoindex_SubObjects0_1"));
        QVERIFY(page > 1);
        const int last = page * 4096 - 1;
        QVERIFY(last < bytes.size());
        bytes[last] = char(bytes.at(last) ^ 0x01);
        QVERIFY(writeFile(damaged, bytes));
        QVERIFY(pragmaOfFile(damaged, QStringLiteral("integrity_check")) != QLatin1String("ok"));
    }
    for (int round = 0; round < 2; ++round) {
        ObjectDataBase db;
        const bool opened = db.openDataBase(damaged, false);
        QCOMPARE(db.fullIntegrityChecks(), 1);
        if (opened)
            QVERIFY(OpenNotes::of(&db).value(0).contains(QLatin1String("built again")));
        else
            QVERIFY(!db.getLastErrorString().isEmpty());
    }

    // A file never checked takes the check once; its next open finds it
    // in the list.
    const QByteArray image = fileContent(saved);
    QVERIFY(QFile::remove(CheckedImages::listPath()));
    for (int expected : {1, 0}) {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(saved, false));
        QCOMPARE(db.fullIntegrityChecks(), expected);
    }
    QCOMPARE(fileContent(saved), image);

    // A list that cannot be read or written: every open checks the file
    // and opens it.
    QVERIFY(QFile::remove(CheckedImages::listPath()));
    QVERIFY(QDir().mkpath(CheckedImages::listPath()));
    for (int round = 0; round < 2; ++round) {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(saved, false));
        QCOMPARE(db.fullIntegrityChecks(), 1);
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(saved, false));
    QVERIFY(db.saveDataBase(dir.filePath(QStringLiteral("again.qvxp"))));
    QVERIFY(QDir().rmdir(CheckedImages::listPath()));
}

QTEST_MAIN(tst_ObjectDataBaseOpen)

#include "tst_objectdatabase_open.moc"
