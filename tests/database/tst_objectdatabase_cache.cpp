// Sub-index caches: what a fill covers, what reads are answered from
// memory, clearing, failed fills, and that every writer leaves cached
// entries equal to the file.

#include <QtTest>

#include "objectdatabase.h"

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

// Only the name, the denotation and a default value are set; the other fields keep what
// SUBINDEX_DATA_T starts with. The default value is derived from the name, so named("N1") carries
// "N1-default" and two differently named records also differ there.
Sub named(const QString &name, const QString &denotation = QString())
{
    Sub d;
    d.name = name;
    d.denotation = denotation;
    d.defaultvalue = name + QStringLiteral("-default");
    return d;
}

// Flattens a record to one string, so a single QCOMPARE checks seven fields and prints both
// records when they differ. Fields not joined here, such as implementation, take no part in the
// comparison; add a field here if a cache test has to notice it.
QString text(const Sub &d)
{
    return QStringList{d.name, d.denotation, d.defaultvalue, d.currentvalue, QString::number(d.datatype),
                       d.accesstype, d.varname}
        .join('|');
}

} // namespace

// The tests tell memory from file by objectStatementCount(): if the count stays the same across a
// read, the answer came from a cache. Most follow one order: build the project, take reference
// values from the file, fill a cache, then read or write and compare. Each test uses a database of
// its own, so no cached entry passes from one test to the next.
class TestObjectDataBaseCache : public QObject
{
    Q_OBJECT

private:
    // Line 0: 0x2000 with subs 0 (denotation "D0") and 1, 0x2001 with sub 0;
    // line 1: 0x2000 with sub 0.
    static void makeProject(ObjectDataBase &db)
    {
        // A failing QVERIFY returns from makeProject only. The failure is recorded, but the
        // calling test goes on with a partly built project.
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        for (quint8 line : {0, 1})
            QVERIFY(db.addIndex(line, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addIndex(0, 0x2001, ObjectDataBase::INDEX_DATA_T()));
        // The one sub-index with a denotation. Name and denotation differ on purpose, so a test
        // can see from "N0" or "D0" which of the two getSubIndexName() returned.
        QVERIFY(db.addSubIndex(0, 0x2000, 0, named("N0", "D0")));
        QVERIFY(db.addSubIndex(0, 0x2000, 1, named("N1")));
        QVERIFY(db.addSubIndex(0, 0x2001, 0, named("M0")));
        QVERIFY(db.addSubIndex(1, 0x2000, 0, named("L1")));
    }
    // Reads a sub-index and tells whether a statement ran.
    static bool readRanStatement(ObjectDataBase &db, quint8 line, quint16 index, quint8 sub, Sub &out)
    {
        // The count is compared for inequality, so a read that runs several statements still
        // counts as one from the file. The result of getSubIndexData() is dropped; callers that
        // care look at out or ask again.
        const quint64 before = db.objectStatementCount();
        db.getSubIndexData(line, index, sub, out);
        return db.objectStatementCount() != before;
    }

private slots:
    void fillCoversLineOrObject_data();
    void fillCoversLineOrObject();
    void cachedLineWithoutEntry();
    void clearing();
    void cachesLeftToProcessEnd();
    void deletedLineLeavesNoCache();
    void newProjectLeavesNoCache();
    void failedFill();
    void writersKeepCacheCurrent_data();
    void writersKeepCacheCurrent();
    void nameCache();
    void cacheReadsDoNotWaitForTheBlock();
    void objectCacheAnswersReads();
    void objectWritersDropTheLine_data();
    void objectWritersDropTheLine();
    void subIndexListsFromCompleteCache();
    void implementationKindsFromRunRecords();
};

void TestObjectDataBaseCache::fillCoversLineOrObject_data()
{
    // A cacheIndex of 0 asks for the whole line, any other value for that one object. The columns
    // are plain int and are narrowed to quint8 and quint16 in the test.
    QTest::addColumn<int>("cacheIndex");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("fromCache");

    QTest::newRow("whole line, first object") << 0 << 0 << 0x2000 << 1 << true;
    QTest::newRow("whole line, second object") << 0 << 0 << 0x2001 << 0 << true;
    QTest::newRow("whole line, other line") << 0 << 1 << 0x2000 << 0 << false;
    QTest::newRow("one object, its sub-index") << 0x2000 << 0 << 0x2000 << 0 << true;
    QTest::newRow("one object, other object") << 0x2000 << 0 << 0x2001 << 0 << false;
}

void TestObjectDataBaseCache::fillCoversLineOrObject()
{
    QFETCH(int, cacheIndex);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(bool, fromCache);

    ObjectDataBase db;
    makeProject(db);
    Sub fromFile;
    // This reference is read before the fill, while the new database has no cached entries to
    // answer from.
    QVERIFY(db.getSubIndexData(quint8(line), quint16(index), quint8(sub), fromFile));

    db.cacheAllSubs(0, quint16(cacheIndex));
    Sub read;
    // The helper reports a statement, the column reports a cache hit, hence the negation. The
    // record itself must match the file in both cases.
    QCOMPARE(!readRanStatement(db, quint8(line), quint16(index), quint8(sub), read), fromCache);
    QCOMPARE(text(read), text(fromFile));
}

void TestObjectDataBaseCache::cachedLineWithoutEntry()
{
    ObjectDataBase db;
    makeProject(db);
    QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
    db.cacheAllSubs(2, 0); // a line without sub-indices gets an empty map

    // A new sub-index of a line cached whole joins the cache: the line's
    // records stay complete and are read from memory.
    QVERIFY(db.hasCompleteSubCache(2));
    QVERIFY(db.addSubIndex(2, 0x2000, 0, named("new")));
    Sub read;
    QVERIFY(!readRanStatement(db, 2, 0x2000, 0, read));
    QCOMPARE(read.name, QStringLiteral("new"));
    // The cache key is the index shifted up by eight bits, which leaves the low byte free:
    // sub-index 0 of 0x2000 has the key 0x200000.
    QVERIFY(db.cachedSubs(2).contains(0x2000u << 8));

    // A line cached for one object only is no complete line: a new
    // sub-index of another object is read from the file and seen there.
    db.cacheAllSubs(2, 0x2000);
    // The line was complete until now. Filling it again for one object takes that state away, so a
    // lookup that finds nothing in the cache no longer proves that the record does not exist.
    QVERIFY(!db.hasCompleteSubCache(2));
    QVERIFY(db.addSubIndex(2, 0x2001, 0, named("other")));
    QVERIFY(readRanStatement(db, 2, 0x2001, 0, read));
    QCOMPARE(read.name, QStringLiteral("other"));

    // A cached sub-index rewritten by addSubIndex is read from memory.
    db.cacheAllSubs(2, 0);
    QVERIFY(db.addSubIndex(2, 0x2000, 0, named("newer")));
    QVERIFY(!readRanStatement(db, 2, 0x2000, 0, read));
    QCOMPARE(read.name, QStringLiteral("newer"));

    // A deleted sub-index leaves the line's cache incomplete.
    QVERIFY(db.hasCompleteSubCache(2));
    // Completeness is checked just before this call, so the change seen after it can only come
    // from the deletion.
    QVERIFY(db.delSubIndex(2, 0x2000, 0, false));
    QVERIFY(!db.hasCompleteSubCache(2));
}

void TestObjectDataBaseCache::clearing()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(0, 0);
    db.cacheAllSubs(1, 0);
    Sub read;

    db.clearCachedSubs(0);
    QVERIFY(readRanStatement(db, 0, 0x2000, 0, read));
    QVERIFY(!readRanStatement(db, 1, 0x2000, 0, read));

    db.clearAllCachedSubs();
    QVERIFY(readRanStatement(db, 1, 0x2000, 0, read));
}

// Caches left to the process end answer nothing more: every read goes to
// the file and sees the project as it is, writes included.
void TestObjectDataBaseCache::cachesLeftToProcessEnd()
{
    ObjectDataBase db;
    makeProject(db);
    // The id is taken before any cache is filled, to show later that looking the string up without
    // the string cache gives the same id and does not create a second one.
    const int id = db.getStringId(QStringLiteral("N1"));
    db.cacheAllSubs(0, 0);
    db.cacheAllSubNames(0, 0);
    db.cacheAllIndices(0);
    db.cacheStrings();
    Sub read;
    // Proves that the cache was answering before it is given up; without this the checks below
    // would also pass if the fill had done nothing.
    QVERIFY(!readRanStatement(db, 0, 0x2000, 1, read));

    db.leaveCachesToProcessEnd();
    QVERIFY(!db.hasCompleteSubCache(0));
    QVERIFY(!db.hasIndexCache(0));
    QVERIFY(readRanStatement(db, 0, 0x2000, 1, read));
    QCOMPARE(read.name, QStringLiteral("N1"));
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, true), QStringLiteral("D0"));
    QCOMPARE(db.getStringId(QStringLiteral("N1")), id);
    // setSubIndexValue() writes the default value, not the current one, so the read below looks
    // for "9" in defaultvalue.
    QVERIFY(db.setSubIndexValue(0, 0x2000, 1, QStringLiteral("9")));
    QVERIFY(readRanStatement(db, 0, 0x2000, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("9"));
}

void TestObjectDataBaseCache::deletedLineLeavesNoCache()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(1, 0);
    db.cacheAllSubNames(1, 0);
    QVERIFY(db.delNode(1));
    // The line is created again under the same number, so that the reads below meet an existing
    // but empty line. An entry left over from the deleted line would then show up as a record that
    // the file does not hold.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    Sub read;
    QVERIFY(!db.getSubIndexData(1, 0x2000, 0, read));
    QCOMPARE(db.getSubIndexName(1, 0x2000, 0, true), QString());
}

void TestObjectDataBaseCache::newProjectLeavesNoCache()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(0, 0);
    db.cacheAllSubNames(0, 0);
    QVERIFY(db.createNewDataBase());
    Sub read;
    QVERIFY(!db.getSubIndexData(0, 0x2000, 0, read));
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, true), QString());
}

void TestObjectDataBaseCache::failedFill()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(0, 0);
    db.cacheAllSubNames(0, 0);
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE SubObjects0")));

    // A failed record fill removes the line's map, so reads go to the file.
    db.cacheAllSubs(0, 0);
    Sub read;
    // Sub-index 1 was cached before the failed fill, so a stale map would have answered with true.
    QVERIFY(!db.getSubIndexData(0, 0x2000, 1, read));
    // A failed name fill keeps what was cached.
    db.cacheAllSubNames(0, 0);
    // The table no longer exists, so "D0" can only come from memory. Record and name caches differ
    // here: a failed fill drops the first and keeps the second.
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, true), QStringLiteral("D0"));
}

void TestObjectDataBaseCache::writersKeepCacheCurrent_data()
{
    QTest::addColumn<QString>("op");
    // The strings serve both as row names and as keys for the if chain in the test. An entry
    // without a branch there would write nothing and still pass, so add both together.
    for (const char *op : {"setSubIndexValue", "setSubIndexCurrentValue", "setSubIndexParameterName",
                           "setSubIndexParameterName with denotation", "setSubIndexName", "clear denotation",
                           "addSubIndex", "addSubIndices", "delSubIndex", "delIndex"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestObjectDataBaseCache::writersKeepCacheCurrent()
{
    QFETCH(QString, op);

    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(0, 0);
    // Both caches are filled before the write, because one writer may have to correct the record
    // as well as the name.
    db.cacheAllSubNames(0, 0);

    // Sub-index 1 has no denotation, sub-index 0 has "D0".
    quint8 sub = 1;
    if (op == "setSubIndexValue") {
        QVERIFY(db.setSubIndexValue(0, 0x2000, 1, QStringLiteral("42")));
    } else if (op == "setSubIndexCurrentValue") {
        QVERIFY(db.setSubIndexCurrentValue(0, 0x2000, 1, QStringLiteral("43")));
    } else if (op == "setSubIndexParameterName") {
        db.setSubIndexParameterName(0, 0x2000, 1, QStringLiteral("renamed"));
    } else if (op == "setSubIndexParameterName with denotation") {
        // Sub-index 0 keeps its denotation "D0" while its name changes, so the name cache must not
        // start to answer with "renamed".
        sub = 0;
        db.setSubIndexParameterName(0, 0x2000, 0, QStringLiteral("renamed"));
    } else if (op == "setSubIndexName") {
        db.setSubIndexName(0, 0x2000, 1, QStringLiteral("denoted"));
    } else if (op == "clear denotation") {
        sub = 0;
        // Without a denotation the name is what getSubIndexName() falls back to, so the cached
        // "D0" has to give way here.
        db.setSubIndexName(0, 0x2000, 0, QString());
    } else if (op == "addSubIndex") {
        // Sub-index 1 already exists, so this rewrites it and gives it a denotation it did not
        // have before. The batch variant below does the same.
        QVERIFY(db.addSubIndex(0, 0x2000, 1, named("rewritten", "R")));
    } else if (op == "addSubIndices") {
        QVERIFY(db.addSubIndices({{0, 0x2000, 1, named("batch", "B")}}));
    } else if (op == "delSubIndex") {
        QVERIFY(db.delSubIndex(0, 0x2000, 1, false));
    } else if (op == "delIndex") {
        QVERIFY(db.delIndex(0, 0x2000, false));
    }

    Sub cached;
    // The order matters: first the answers with the caches as the writer left them, then both
    // caches are cleared and the same questions go to the file. For the deleting rows the found
    // flags do the work, since a stale entry would be found in memory only.
    const bool cachedFound = db.getSubIndexData(0, 0x2000, sub, cached);
    const QString cachedName = db.getSubIndexName(0, 0x2000, sub, true);

    db.clearAllCachedSubs();
    db.clearCachedSubNames();
    Sub file;
    const bool fileFound = db.getSubIndexData(0, 0x2000, sub, file);
    QCOMPARE(cachedFound, fileFound);
    QCOMPARE(text(cached), text(file));
    QCOMPARE(cachedName, db.getSubIndexName(0, 0x2000, sub, true));
}

void TestObjectDataBaseCache::nameCache()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubNames(0, 0x2000);
    db.cacheAllSubNames(1, 0); // not emptied first: line 0's entries stay

    const quint64 before = db.objectStatementCount();
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, false), QStringLiteral("D0")); // cached denotation wins
    QCOMPARE(db.getSubIndexName(0, 0x2000, 1, true), QStringLiteral("N1"));  // no denotation: the name
    QCOMPARE(db.getSubIndexName(1, 0x2000, 0, true), QStringLiteral("L1"));
    QCOMPARE(db.objectStatementCount(), before);
    QCOMPARE(db.getSubIndexName(0, 0x2001, 0, true), QStringLiteral("M0")); // other object: from the file
    QVERIFY(db.objectStatementCount() > before);

    db.clearCachedSubNames();
    // The same call returned "D0" from the cache above. With false the file gives the plain name,
    // whereas a cached denotation wins whatever the flag says.
    QCOMPARE(db.getSubIndexName(0, 0x2000, 0, false), QStringLiteral("N0"));
}

void TestObjectDataBaseCache::cacheReadsDoNotWaitForTheBlock()
{
    ObjectDataBase db;
    makeProject(db);
    db.cacheAllSubs(0, 0);
    db.cacheAllSubNames(0, 0);

    // A generator-like worker holds the block until the main thread lets it
    // go (or, should a read wrongly wait at the gate, until its own limit).
    QSemaphore blocked;
    QSemaphore release;
    // QThread::create() hands the thread to the caller, so the unique_ptr deletes it. The lambda
    // uses the semaphores and db by reference; they must outlive the thread, which the wait()
    // below ensures.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        db.setBlockUpdates(true);
        blocked.release();
        release.tryAcquire(1, 10000);
        db.setBlockUpdates(false);
    }));
    worker->start();
    // Waits until the worker really has set the block. Otherwise the reads could be over before
    // there was anything to wait for.
    QVERIFY(blocked.tryAcquire(1, 10000));

    Sub read;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, read));
    const QString name = db.getSubIndexName(0, 0x2000, 0, true);
    // Sampled before the release. Had a read waited at the gate, the worker would have run into
    // its ten second limit and lifted the block, and this would be false.
    const bool stillBlocked = db.blockUpdates();
    // The worker is released and joined before the results are checked, so that a failing check
    // does not return while the thread still uses these locals.
    release.release();
    QVERIFY(worker->wait(10000));

    QVERIFY2(stillBlocked, "a cached read waited for the block");
    QCOMPARE(read.name, QStringLiteral("N1"));
    QCOMPARE(name, QStringLiteral("D0"));
    // After the release statements run again.
    QVERIFY(db.getSubIndexData(1, 0x2000, 0, read));
    QCOMPARE(read.name, QStringLiteral("L1"));
}

namespace {

// QMap gives keys and values in key order, so equal metadata always yields equal text: {b:2, a:1}
// becomes "a,b=1,2".
QString objectText(const ObjectDataBase::INDEX_DATA_T &o)
{
    return QStringList{o.name, o.description, QString::number(o.objecttype), QString::number(o.datatype),
                       QStringList(o.metadata.keys()).join(',') + '=' + QStringList(o.metadata.values()).join(',')}
        .join('|');
}

} // namespace

void TestObjectDataBaseCache::objectCacheAnswersReads()
{
    ObjectDataBase db;
    makeProject(db);
    // Within this test the variable hides the helper function of the same name.
    ObjectDataBase::INDEX_DATA_T named;
    named.name = QStringLiteral("Second");
    QVERIFY(db.addIndex(0, 0x2001, named));
    const QList<quint16> indices = db.getIndices(0, 0x2000, 0x2FFF);
    ObjectDataBase::INDEX_DATA_T fromFile;
    QVERIFY(db.getIndexData(0, 0x2001, fromFile));

    db.cacheAllIndices(0);
    QVERIFY(db.hasIndexCache(0));
    QVERIFY(!db.hasIndexCache(1));
    const quint64 before = db.objectStatementCount();
    ObjectDataBase::INDEX_DATA_T read;
    QVERIFY(db.getIndexData(0, 0x2001, read));
    // A line cached whole also answers for objects it does not hold: the miss must not run a
    // statement either.
    QVERIFY(!db.getIndexData(0, 0x3000, read)); // no such object
    QCOMPARE(db.getIndices(0, 0x2000, 0x2FFF), indices);
    // Both bounds belong to the range, so equal bounds select exactly one object.
    QCOMPARE(db.getIndices(0, 0x2001, 0x2001), QList<quint16>{0x2001});
    QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("Second"));
    QCOMPARE(db.objectStatementCount(), before);
    // The failed lookup above used the same variable, so the record is read afresh before it is
    // compared.
    QVERIFY(db.getIndexData(0, 0x2001, read));
    QCOMPARE(objectText(read), objectText(fromFile));
    QCOMPARE(db.cachedIndices(0).keys(), indices);

    // Other lines are read from the file; clearing ends the cache.
    QCOMPARE(db.getIndices(1, 0x2000, 0x2FFF), QList<quint16>{0x2000});
    QVERIFY(db.objectStatementCount() != before);
    db.clearAllCachedIndices();
    QVERIFY(!db.hasIndexCache(0));
}

void TestObjectDataBaseCache::objectWritersDropTheLine_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op : {"addIndex", "setIndexName", "delIndex", "saveIndexMetaData", "addIndicesAndSubIndices",
                           "executeSql", "delNode"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestObjectDataBaseCache::objectWritersDropTheLine()
{
    QFETCH(QString, op);

    ObjectDataBase db;
    makeProject(db);
    db.cacheAllIndices(0);
    db.cacheAllIndices(1);
    ObjectDataBase::INDEX_DATA_T record;
    record.name = QStringLiteral("new");
    quint8 line = 0;
    if (op == "addIndex") {
        QVERIFY(db.addIndex(0, 0x2002, record));
    } else if (op == "setIndexName") {
        db.setIndexName(0, 0x2001, QStringLiteral("renamed"));
    } else if (op == "delIndex") {
        // The objects' writers do not patch the cache as the sub-index writers do; they give up
        // the line's object cache, and later reads go to the file.
        QVERIFY(db.delIndex(0, 0x2001, false));
    } else if (op == "saveIndexMetaData") {
        QVERIFY(db.saveIndexMetaData(0, 0x2001, {{QStringLiteral("objectdefine"), QStringLiteral("X")}}));
    } else if (op == "addIndicesAndSubIndices") {
        ObjectDataBase::IndexEntry entry;
        entry.line = 0;
        entry.index = 0x2003;
        entry.data = record;
        QVERIFY(db.addIndicesAndSubIndices({entry}, {}));
    } else if (op == "executeSql") {
        QVERIFY(db.executeSql(QStringLiteral("DELETE FROM Objects0 WHERE objectindex = 8193")));
    } else if (op == "delNode") {
        // The line is added again because the checks below need one to read. It is then empty: the
        // map has no keys, getIndices() must return an empty list and the loop does not run.
        line = 1;
        QVERIFY(db.delNode(1));
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    }
    QVERIFY(!db.hasIndexCache(line));

    // Every read now gives what the file holds.
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> file;
    QVERIFY(db.getLineIndexData(line, file));
    // QMap keys are ascending, so this also requires getIndices() to return the objects in
    // ascending order.
    QCOMPARE(db.getIndices(line, 0x1000, 0xFFFF), file.keys());
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        ObjectDataBase::INDEX_DATA_T read;
        QVERIFY(db.getIndexData(line, it.key(), read));
        QCOMPARE(objectText(read), objectText(it.value()));
    }
}

void TestObjectDataBaseCache::subIndexListsFromCompleteCache()
{
    ObjectDataBase db;
    makeProject(db);
    const QList<quint8> fromFile = db.getSubIndices(0, 0x2000, 0);
    QCOMPARE(fromFile, (QList<quint8>{0, 1}));

    db.cacheAllSubs(0, 0);
    const quint64 before = db.objectStatementCount();
    QCOMPARE(db.getSubIndices(0, 0x2000, 0), fromFile);
    // The last argument is the lowest sub-index wanted: from 1 on, {0, 1} shrinks to {1}.
    QCOMPARE(db.getSubIndices(0, 0x2000, 1), QList<quint8>{1});
    QCOMPARE(db.getSubIndices(0, 0x2002, 0), QList<quint8>());
    QCOMPARE(db.objectStatementCount(), before);

    // Sub-indices added to and deleted from a complete line are in its
    // lists at once.
    QVERIFY(db.addSubIndex(0, 0x2000, 5, named("N5")));
    QCOMPARE(db.getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 5}));
    // Deleting ends the line's completeness, as cachedLineWithoutEntry() shows, so only the
    // content of the list is checked here and not where it came from.
    QVERIFY(db.delSubIndex(0, 0x2000, 1, false));
    QCOMPARE(db.getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 5}));
}

// The sub-indices of one implementation kind, with the run's records as
// from the file: in address order, only those whose object exists.
void TestObjectDataBaseCache::implementationKindsFromRunRecords()
{
    ObjectDataBase db;
    makeProject(db);
    Sub kind = named("K");
    kind.implementation = 2;
    // Added in descending order of address, 0x2001 before 0x2000, so the expected "2000/2 2001/3"
    // cannot be mere insertion order.
    QVERIFY(db.addSubIndex(0, 0x2001, 3, kind));
    QVERIFY(db.addSubIndex(0, 0x2000, 2, kind));
    QVERIFY(db.addSubIndex(0, 0x2005, 1, kind)); // no object 0x2005
    // Writes each address as hexadecimal index and decimal sub-index, such as "2000/2", so that
    // both content and order are compared.
    const auto addresses = [](const QList<ObjectDataBase::SubAddress> &list) {
        QStringList text;
        for (const ObjectDataBase::SubAddress &a : list)
            text << QStringLiteral("%1/%2").arg(a.index, 0, 16).arg(a.subIndex);
        return text.join(' ');
    };
    const QString fromFile = addresses(db.getSubsByProperty(0, QStringLiteral("implementation"), QStringLiteral("2")));
    const QString otherKind = addresses(db.getSubsByProperty(0, QStringLiteral("implementation"), QStringLiteral("0")));
    QCOMPARE(fromFile, QStringLiteral("2000/2 2001/3"));
    QCOMPARE(otherKind, QStringLiteral("2000/0 2000/1 2001/0"));

    db.cacheAllSubs(0, 0);
    // Both caches are needed: the records hold the property, while the cached objects tell that
    // 0x2005 does not exist and its sub-index has to be left out.
    db.cacheAllIndices(0);
    const quint64 before = db.objectStatementCount();
    QCOMPARE(addresses(db.getSubsByProperty(0, QStringLiteral("implementation"), QStringLiteral("2"))), fromFile);
    // The blanks around the 0 are deliberate: the answer from memory has to accept them and match
    // the list that the file gave for "0".
    QCOMPARE(addresses(db.getSubsByProperty(0, QStringLiteral("implementation"), QStringLiteral(" 0 "))), otherKind);
    QCOMPARE(db.objectStatementCount(), before);
}

QTEST_MAIN(TestObjectDataBaseCache)
#include "tst_objectdatabase_cache.moc"
