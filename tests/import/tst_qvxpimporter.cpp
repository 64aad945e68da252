// Import of one line of another project file (and of its backup) into the
// staging line: the object range, the parameter-group range and direction
// filter, the source line, and what never comes over.

#include "importrunner.h"
#include "objectdatabase.h"
#include "hostileproject.h"
#include "qvxpimporter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

namespace {

// Number of the line that init() adds to the target and that every check reads. The failure rows
// also use it as a source line, which the two-line project does not have.
constexpr quint8 Staging = 255;
// The codes are stored as the direction of groups and signals and are also passed as the import
// filter. A filter of 0 takes no group, and so does a code that no group carries, such as 0x66.
constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

// Gives an empty array when the file cannot be opened. Two failed reads would therefore compare
// equal, which is why projectAndBackup() first checks that the project's hash is not empty.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Adds an object with sub-indexes 0 to 2. A failed QVERIFY returns from this helper only: the test
// is marked as failed, but the caller runs on.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name)
{
    Index object;
    object.name = name;
    object.objecttype = 9;
    QVERIFY(db.addIndex(line, index, object));
    for (quint8 s = 0; s <= 2; ++s) {
        Sub sub;
        sub.name = QStringLiteral("%1 %2").arg(name).arg(s);
        // The default is the decimal text of index plus sub-index, so it differs within an object:
        // 0x6000 gets 24576, 24577 and 24578.
        sub.defaultvalue = QString::number(index + s);
        QVERIFY(db.addSubIndex(line, index, s, sub));
    }
}

// Adds a group with a single signal of the same direction, which is why the mapping count is 1.
void addGroup(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction)
{
    ObjectDataBase::PGN group;
    group.name = QStringLiteral("Group %1").arg(number, 0, 16);
    group.number = number;
    group.direction = direction;
    group.mappingcount = 1;
    QVERIFY(db.addPGN(line, number, group));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("Signal of %1").arg(number, 0, 16);
    spn.pgnnumber = number;
    spn.direction = direction;
    spn.datatype = 6;
    spn.bitsize = 16;
    // The signal number follows from the group number: 0xFEF1 is 65265 and gives 1265.
    // groupFilter() repeats this formula, so both must change together.
    QVERIFY(db.addSPN(line, number, direction, 1000 + number % 1000, spn));
}

} // namespace

// The source files are written once in initTestCase() and shared by all tests, so no test may
// alter them. The target database is new for each test row; import() fills it through the
// importer, and the tests then compare its staging line with what the chosen range, filter and
// source line should yield.
class tst_QVXPImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void objectRange_data();
    void objectRange();
    void groupFilter_data();
    void groupFilter();
    void projectAndBackup();
    void sourceLine();
    void onlyObjectsAndGroups();
    void writeProtectionIsLeft();
    void failures_data();
    void failures();
    void hostileSources_data();
    void hostileSources();
    void logModeSourceLeavesItsFolder();

private:
    ImportRun import(const QString &path, quint32 first, quint32 last, quint8 filter = 0, quint8 line = 0)
    {
        QVXPImporter importer;
        importer.setDatabase(target);
        // Not read: the staging line is always the target.
        importer.setActiveLine(3);
        importer.setIndexRange(first, last);
        importer.sourceLine = line;
        importer.directionFilter = filter;
        importer.setImportFileName(path);
        ImportRun run = runImport(importer);
        // Only a warning, which does not fail the test; a test that depends on the progress has to
        // check the returned run itself.
        if (run.progressValues != QList<int>{100})
            qWarning("run did not end with one progress 100");
        return run;
    }

    QTemporaryDir dir;
    QString project;  // the newer project
    QString backup;   // its backup: the older project
    ObjectDataBase *target = nullptr;
};

// The older project (in the backup) holds objects 0x1000, 0x6000, 0xA000 in
// line 0 and groups in and outside a range, in both directions and above
// 0x1FFFF; the newer one has two lines.
void tst_QVXPImporter::initTestCase()
{
    project = dir.filePath(QStringLiteral("device.qvxp"));
    backup = project + QStringLiteral(".bak");
    {
        ObjectDataBase older;
        QVERIFY(older.createNewDataBase());
        addObject(older, 0, 0x1000, QStringLiteral("Device type"));
        addObject(older, 0, 0x6000, QStringLiteral("Inputs"));
        addObject(older, 0, 0xA000, QStringLiteral("Network variable"));
        addGroup(older, 0, 0x0100, Tx);
        addGroup(older, 0, 0xFEF1, Tx);
        addGroup(older, 0, 0xFEF2, Rx);
        addGroup(older, 0, 0x18000, Rx);
        addGroup(older, 0, 0x20000, Tx);
        addGroup(older, 0, 0x30000, Rx);
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("Raw");
        id.direction = Tx;
        QVERIFY(older.addCANID(0, 0x123, id));
        QVERIFY(older.setGeneralSettingsValue(QStringLiteral("postgeneration_command"), QStringLiteral("rm -rf /")));
        // The second save below goes to this same path, and that is what turns this project into
        // the .bak file. The order of the two blocks decides which project is the backup.
        QVERIFY(older.saveDataBase(project));
    }
    {
        ObjectDataBase newer;
        QVERIFY(newer.createNewDataBase());
        QVERIFY(newer.addNode(1, ObjectDataBase::NODE_DATA_T()));
        addObject(newer, 0, 0x6100, QStringLiteral("Line 0 object"));
        addObject(newer, 1, 0x6200, QStringLiteral("Line 1 object"));
        addGroup(newer, 1, 0xFF00, Tx);
        QVERIFY(newer.saveDataBase(project));
    }
    QVERIFY(QFile::exists(backup));
}

void tst_QVXPImporter::init()
{
    target = new ObjectDataBase;
    QVERIFY(target->createNewDataBase());
    // A new database is given the staging line here, before any import writes to it.
    QVERIFY(target->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
}

void tst_QVXPImporter::cleanup()
{
    delete target;
    target = nullptr;
}

void tst_QVXPImporter::objectRange_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<QList<quint16>>("objects");
    QTest::newRow("profile area") << 0x6000u << 0x9FFFu << QList<quint16>{0x6000};
    QTest::newRow("range ends inclusive") << 0x1000u << 0xA000u << QList<quint16>{0x1000, 0x6000, 0xA000};
    // The end does not fit a 16-bit object index. Cut to 16 bits, 0x20000 would become 0 and the
    // range would lose all three objects.
    QTest::newRow("end above 0xFFFF") << 0x0000u << 0x20000u << QList<quint16>{0x1000, 0x6000, 0xA000};
    // Cut to 16 bits, this range would become 0 to 0xFFFF and wrongly take every object; it must
    // take none.
    QTest::newRow("start above 0xFFFF") << 0x10000u << 0x3FFFFu << QList<quint16>();
}

void tst_QVXPImporter::objectRange()
{
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(QList<quint16>, objects);

    const ImportRun run = import(backup, first, last);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), objects);
    ObjectDataBase source;
    QVERIFY(source.openDataBase(backup, true));
    for (quint16 index : objects) {
        QVERIFY(target->objectEqual(&source, Staging, 0, index, index));
        QCOMPARE(target->getSubIndices(Staging, index, 0), source.getSubIndices(0, index, 0));
    }
    // Filter 0 takes no group.
    QCOMPARE(target->getPGNs(Staging, 0, false), QList<quint32>());
}

void tst_QVXPImporter::groupFilter_data()
{
    QTest::addColumn<quint8>("filter");
    QTest::addColumn<QList<quint32>>("transmit");
    QTest::addColumn<QList<quint32>>("receive");
    QTest::newRow("none") << quint8(0) << QList<quint32>() << QList<quint32>();
    QTest::newRow("transmit") << Tx << QList<quint32>{0xFEF1, 0x20000} << QList<quint32>();
    QTest::newRow("receive") << Rx << QList<quint32>() << QList<quint32>{0xFEF2, 0x18000};
    // A code that is neither direction must not act as a wildcard.
    QTest::newRow("other code") << quint8(0x66) << QList<quint32>() << QList<quint32>();
}

// Range 0xFE00 to 0x2FFFF: 0x100 lies below, 0x30000 above it.
void tst_QVXPImporter::groupFilter()
{
    QFETCH(quint8, filter);
    QFETCH(QList<quint32>, transmit);
    QFETCH(QList<quint32>, receive);

    const ImportRun run = import(backup, 0xFE00, 0x2FFFF, filter);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getPGNs(Staging, Tx, false), transmit);
    QCOMPARE(target->getPGNs(Staging, Rx, false), receive);
    for (quint32 number : transmit + receive) {
        // The expected lists do not overlap, so the list that holds a number also tells the
        // direction to look it up with.
        const quint8 direction = transmit.contains(number) ? Tx : Rx;
        ObjectDataBase::PGN group;
        QVERIFY(target->getPGNData(Staging, number, direction, group));
        QCOMPARE(group.name, QStringLiteral("Group %1").arg(number, 0, 16));
        QCOMPARE(target->getSPNs(Staging, number, direction), QList<quint32>{1000 + number % 1000});
    }
    // No object lies in 0xFE00 to 0xFFFF.
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), QList<quint16>());
}

// The project and its backup are two projects; the source is never
// changed by the import.
void tst_QVXPImporter::projectAndBackup()
{
    const QByteArray projectBefore = fileHash(project);
    const QByteArray backupBefore = fileHash(backup);
    QVERIFY(!projectBefore.isEmpty());

    ImportRun run = import(project, 0x1000, 0xFFFF);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), QList<quint16>{0x6100});
    // Runs into the same target without a cleanup between, so 0x6100 from the first import must
    // still be there beside the backup's three objects.
    run = import(backup, 0x1000, 0xFFFF);
    QCOMPARE(run.errors, QStringList());
    // Objects of an earlier import of another index stay.
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), (QList<quint16>{0x1000, 0x6000, 0x6100, 0xA000}));

    QCOMPARE(fileHash(project), projectBefore);
    QCOMPARE(fileHash(backup), backupBefore);
}

void tst_QVXPImporter::sourceLine()
{
    const ImportRun run = import(project, 0x1000, 0x1FFFF, Tx, 1);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), QList<quint16>{0x6200});
    QCOMPARE(target->getPGNs(Staging, Tx, false), QList<quint32>{0xFF00});
}

// No settings (a foreign post-generation command least of all) and no raw
// CAN identifiers.
void tst_QVXPImporter::onlyObjectsAndGroups()
{
    // The range spans everything, so only the filter leaves groups out: 0x0100 now comes over,
    // while 0x30000 stays behind as a receive group.
    const ImportRun run = import(backup, 0, 0x3FFFF, Tx);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF).size(), 3);
    QCOMPARE(target->getPGNs(Staging, Tx, false), (QList<quint32>{0x0100, 0xFEF1, 0x20000}));
    QVERIFY(!target->existGeneralSettingsValue(QStringLiteral("postgeneration_command")));
    QCOMPARE(target->getCANIDs(Staging, 0), QList<quint32>());
    QCOMPARE(target->getCANIDs(Staging, Tx), QList<quint32>());
}

// A write-protected target refuses the copies, and stays protected.
void tst_QVXPImporter::writeProtectionIsLeft()
{
    target->setLockWriteAccess(true);
    const ImportRun run = import(backup, 0x1000, 0xFFFF, Tx);
    QCOMPARE(run.progressCount, 1);
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), QList<quint16>());
    Index object;
    // Refused only if the lock outlived the import. The same call succeeds after unlocking below,
    // which shows that the lock and not the arguments caused the refusal.
    QVERIFY(!target->addIndex(Staging, 0x2000, object));
    target->setLockWriteAccess(false);
    QVERIFY(target->addIndex(Staging, 0x2000, object));
}

void tst_QVXPImporter::failures_data()
{
    QTest::addColumn<QString>("file"); // "text": a text file
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    // The suffix alone does not make a project: this row uses a text file named notes.qvxp.
    QTest::newRow("text file") << "text" << 0 << "%1 is not a project file.";
    QTest::newRow("missing line") << "project" << 7 << "%1 has no line 7.";
    QTest::newRow("staging line of the source") << "project" << 255 << "%1 has no line 255.";
}

void tst_QVXPImporter::failures()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, message);

    QString path = project;
    if (file == QLatin1String("text")) {
        path = dir.filePath(QStringLiteral("notes.qvxp"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("[GeneralSettings]\nline0type=1\n");
    }
    // Something must already be in the staging line to show that a failed import leaves earlier
    // content alone.
    addObject(*target, Staging, 0x2222, QStringLiteral("Earlier"));
    const QByteArray before = fileHash(path);

    // The widest range and a filter that matches groups, so anything copied despite the error
    // would be seen.
    const ImportRun run = import(path, 0, 0x3FFFF, Tx, quint8(line));
    QCOMPARE(run.errors, QStringList{message.arg(path)});
    QCOMPARE(target->getIndices(Staging, 0, 0xFFFF), QList<quint16>{0x2222});
    QCOMPARE(target->getPGNs(Staging, 0, false), QList<quint32>());
    QCOMPARE(fileHash(path), before);
}

void tst_QVXPImporter::hostileSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("parameter group table a recursive view") << "view";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "link";
}

// Sources that would never end being read are refused at once.
void tst_QVXPImporter::hostileSources()
{
    QFETCH(QString, kind);
    QTemporaryDir hostile;
    const QString path = hostile.filePath(QStringLiteral("hostile.qvxp"));
    if (kind == QLatin1String("view"))
        QVERIFY(HostileProject::withRecursiveView(project, path, QStringLiteral("PGNs0"), QStringLiteral("pgn")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    QElapsedTimer clock;
    clock.start();
    // The transmit filter is needed so that the import asks for groups at all; with 0 the replaced
    // group table would not matter.
    const ImportRun run = import(path, 0, 0x3FFFF, Tx);
    // The time is only logged; no limit is checked.
    qInfo("refused in %lld ms", clock.elapsed());
    // The importer takes no name of a FIFO or device at all.
    const QString named = kind == QLatin1String("view") ? path : QString();
    // For the FIFO and the link the name is empty, so the expected text starts with the space
    // before "is".
    QCOMPARE(run.errors, QStringList{QStringLiteral("%1 is not a project file.").arg(named)});
    QCOMPARE(target->getPGNs(Staging, 0, false), QList<quint32>());
}

// A source in write-ahead-log mode is read with what its log holds, and
// nothing is written beside it.
void tst_QVXPImporter::logModeSourceLeavesItsFolder()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("open elsewhere.qvxp"));
    // 25344 is 0x6300, an index that the copied project lacks, so finding it in the target shows
    // that the inserted row was read.
    QVERIFY(HostileProject::inLogMode(project, path,
                                      {QStringLiteral("INSERT INTO Objects0 (objectindex, datatype, objecttype) "
                                                      "VALUES (25344, 0, 7)")}));
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(before, (QStringList{QStringLiteral("open elsewhere.qvxp"), QStringLiteral("open elsewhere.qvxp-wal")}));
    const QByteArray fileBefore = fileHash(path);
    const QByteArray logBefore = fileHash(path + QStringLiteral("-wal"));

    const ImportRun run = import(path, 0, 0xFFFF);
    QCOMPARE(run.errors, QStringList());
    QVERIFY(target->existIndex(Staging, 0x6300));
    // SQLite usually creates a -shm file beside a database in this mode and may remove the log
    // when the last connection closes; either would change this list.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
    QCOMPARE(fileHash(path), fileBefore);
    QCOMPARE(fileHash(path + QStringLiteral("-wal")), logBefore);
}

QTEST_MAIN(tst_QVXPImporter)
#include "tst_qvxpimporter.moc"
