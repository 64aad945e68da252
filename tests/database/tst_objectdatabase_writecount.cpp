// The write count of a project: every kind of write adds to it, a write
// that changes no row adds nothing, and open, New and Save take it as the
// clean state (an export does not).

#include "objectdatabase.h"

#include <QtTest>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using Edit = std::function<bool(ObjectDataBase &)>;
// Makes the callable usable as a QTest data column, which is stored and fetched by metatype.
Q_DECLARE_METATYPE(Edit)

namespace {

// A saved project with one object of three sub-indices, one PGN with an
// SPN and a few settings; clean after the save.
void makeProject(ObjectDataBase &db, const QString &path)
{
    // A failing QVERIFY returns from this helper only, not from the test that called it. Callers
    // therefore have to check QTest::currentTestFailed() before they go on.
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    // Sub-index n starts with n as both default and current value. The "already stored" edits in
    // writes_data() rely on this: they write "1" to sub-index 1 and "2" to sub-index 2.
    for (quint8 sub = 0; sub < 3; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T d;
        d.defaultvalue = QString::number(sub);
        d.currentvalue = QString::number(sub);
        QVERIFY(db.addSubIndex(0, 0x2000, sub, d));
    }
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Engine");
    pgn.cycletime_ms = 100;
    pgn.direction = 0x55;
    QVERIFY(db.addPGN(0, 0xFEF1, pgn));
    // The SPN repeats the number and direction of its PGN; the edits below find it by that pair
    // and its own number 84.
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("Speed");
    spn.pgnnumber = 0xFEF1;
    spn.direction = 0x55;
    QVERIFY(db.addSPN(0, 0xFEF1, 0x55, 84, spn));
    // The edits of this setting depend on the value 1000: writing it again must count as no
    // change, writing 500 as one.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("bamcycletime"), QStringLiteral("50")));
    QVERIFY(db.saveDataBase(path));
}

} // namespace

// Checks writeCount() and changedSinceCleanState() together. Each test starts from makeProject(),
// whose final save gives the clean state, then edits, saves, opens or exports and looks at whether
// the project counts as changed.
class tst_ObjectDataBaseWriteCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writes_data();
    void writes();
    void cleanStateOfOpenNewAndSave();
    void exportKeepsCleanState();
    void workerThreadWrites();

private:
    QTemporaryDir mDir;
};

void tst_ObjectDataBaseWriteCount::initTestCase()
{
    // A save stores the application name in the project, so name and version are set before any
    // test makes one.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    // All the projects are written below this folder. When initTestCase() fails, Qt Test runs none
    // of the tests.
    QVERIFY(mDir.isValid());
}

void tst_ObjectDataBaseWriteCount::writes_data()
{
    QTest::addColumn<Edit>("edit");
    // Whether the edit changes a row of the project.
    QTest::addColumn<bool>("changes");

    // Builds sub-index data with the given default value and the sub-index number as current
    // value.
    auto sub = [](quint8 s, const QString &value) {
        ObjectDataBase::SUBINDEX_DATA_T d;
        d.defaultvalue = value;
        d.currentvalue = QString::number(s);
        return d;
    };

    QTest::newRow("sub-index value") << Edit([](ObjectDataBase &db) {
        return db.setSubIndexValue(0, 0x2000, 1, QStringLiteral("7"));
    }) << true;
    // SQLite counts a row matched by an UPDATE as changed even when the new value equals the old
    // one. The edit must succeed here and still leave the write count alone.
    QTest::newRow("sub-index value already stored") << Edit([](ObjectDataBase &db) {
        return db.setSubIndexValue(0, 0x2000, 1, QStringLiteral("1"));
    }) << false;
    QTest::newRow("sub-index current value") << Edit([](ObjectDataBase &db) {
        return db.setSubIndexCurrentValue(0, 0x2000, 2, QStringLiteral("9"));
    }) << true;
    QTest::newRow("sub-index current value already stored") << Edit([](ObjectDataBase &db) {
        return db.setSubIndexCurrentValue(0, 0x2000, 2, QStringLiteral("2"));
    }) << false;
    // The object has sub-indices 0 to 2 only. The setter is expected to return true although there
    // is no row to change, so its result does not tell whether something was written.
    QTest::newRow("value of a sub-index that does not exist") << Edit([](ObjectDataBase &db) {
        return db.setSubIndexValue(0, 0x2000, 9, QStringLiteral("7"));
    }) << false;
    QTest::newRow("general setting") << Edit([](ObjectDataBase &db) {
        return db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("500"));
    }) << true;
    QTest::newRow("general setting already stored") << Edit([](ObjectDataBase &db) {
        return db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
    }) << false;
    QTest::newRow("new J1939 setting") << Edit([](ObjectDataBase &db) {
        return db.setJ1939SettingsValue(QStringLiteral("bamcycletime2"), QStringLiteral("1"));
    }) << true;
    QTest::newRow("per-line element of another line") << Edit([](ObjectDataBase &db) {
        return db.setGeneralSettingsValueLine(QStringLiteral("receivebuffersize"), QStringLiteral("30"), 3);
    }) << true;
    // Writes the opposite of the stored flag, so this is a change whatever the service's default
    // is.
    QTest::newRow("UDS service") << Edit([](ObjectDataBase &db) {
        return db.setUDSServiceActive(0, UDS::SID(0x22), !db.isUDSServiceActive(0, UDS::SID(0x22)));
    }) << true;
    // The middle term is an assignment, not a comparison: it yields 200, which is non-zero, so the
    // chain goes on to addPGN(). The PGN is read first so that only the cycle time differs, 200
    // instead of 100.
    QTest::newRow("PGN") << Edit([](ObjectDataBase &db) {
        ObjectDataBase::PGN pgn;
        return db.getPGNData(0, 0xFEF1, 0x55, pgn) && (pgn.cycletime_ms = 200) && db.addPGN(0, 0xFEF1, pgn);
    }) << true;
    QTest::newRow("SPN deleted") << Edit([](ObjectDataBase &db) {
        return db.delSPN(0, 0xFEF1, 0x55, 84);
    }) << true;
    QTest::newRow("object deleted") << Edit([](ObjectDataBase &db) {
        return db.delIndex(0, 0x2000, false);
    }) << true;
    // The result of delIndex() is left aside, as only the unchanged count matters here.
    QTest::newRow("object that does not exist deleted") << Edit([](ObjectDataBase &db) {
        db.delIndex(0, 0x2F00, false);
        return true;
    }) << false;
    // The helper is captured by value because the callable is run by writes(), after writes_data()
    // has returned and its local variables are gone.
    QTest::newRow("batch of sub-indices") << Edit([sub](ObjectDataBase &db) {
        return db.addSubIndices({{0, 0x2000, 3, sub(3, QStringLiteral("3"))},
                                 {0, 0x2000, 4, sub(4, QStringLiteral("4"))}});
    }) << true;
    // The object 0x2100 is new and arrives in the same call as its first sub-index.
    QTest::newRow("batch of objects and sub-indices") << Edit([sub](ObjectDataBase &db) {
        ObjectDataBase::IndexEntry object;
        object.line = 0;
        object.index = 0x2100;
        return db.addIndicesAndSubIndices({object}, {{0, 0x2100, 0, sub(0, QStringLiteral("0"))}});
    }) << true;
    QTest::newRow("new line") << Edit([](ObjectDataBase &db) {
        return db.addNode(2, ObjectDataBase::NODE_DATA_T());
    }) << true;
    QTest::newRow("column set from text") << Edit([](ObjectDataBase &db) {
        db.setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x2000"), QStringLiteral("1"),
                               QStringLiteral("varname"), QStringLiteral("speed"));
        return true;
    }) << true;
    // Statements passed in directly must count like those of the setters.
    QTest::newRow("raw statement") << Edit([](ObjectDataBase &db) {
        return db.executeSql(QStringLiteral("DELETE FROM GeneralSettings WHERE item = ?"),
                             {QStringLiteral("co_timer_interval")});
    }) << true;
    QTest::newRow("reading only") << Edit([](ObjectDataBase &db) {
        ObjectDataBase::SUBINDEX_DATA_T d;
        return db.getSubIndexData(0, 0x2000, 1, d) && !db.getGeneralSettingsKeys().isEmpty()
            && db.getPGNs(0, 0, false).size() == 1;
    }) << false;
}

void tst_ObjectDataBaseWriteCount::writes()
{
    QFETCH(Edit, edit);
    QFETCH(bool, changes);
    ObjectDataBase db;
    // The file is named after the data row, so each row works on a project of its own.
    makeProject(db, mDir.filePath(QStringLiteral("%1.qvxp").arg(QTest::currentDataTag())));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!db.changedSinceCleanState());
    // Taken after the save in makeProject(), so any difference comes from the edit alone.
    const quint64 before = db.writeCount();
    QVERIFY(edit(db));
    QCOMPARE(db.changedSinceCleanState(), changes);
    // The count and the flag must tell the same story: both move for a real change and neither for
    // a write without effect.
    QCOMPARE(db.writeCount() != before, changes);
    // The marker of a change stays until the next save, whatever follows.
    if (changes) {
        // A read that follows the write must not reset the flag.
        db.getGeneralSettingsKeys();
        QVERIFY(db.changedSinceCleanState());
        QVERIFY(db.saveDataBase(QString()));
        QVERIFY(!db.changedSinceCleanState());
    }
}

void tst_ObjectDataBaseWriteCount::cleanStateOfOpenNewAndSave()
{
    const QString path = mDir.filePath(QStringLiteral("clean.qvxp"));
    const QString textPath = mDir.filePath(QStringLiteral("clean.qvxt"));
    ObjectDataBase db;
    makeProject(db, path);
    if (QTest::currentTestFailed())
        return;
    // Writes the text form of the project, which one of the ways below opens.
    QVERIFY(db.toText(textPath));

    // An edit, then each of the ways to a clean state. The text form does
    // not keep the project's parameter groups: after a save in it the
    // project still differs from its file.
    const QPair<std::function<bool()>, bool> ways[] = {
        {[&] { return db.saveDataBase(QString()); }, false},
        {[&] { return db.saveDataBase(mDir.filePath(QStringLiteral("other.qvxp"))); }, false},
        {[&] { return db.saveDataBase(mDir.filePath(QStringLiteral("other.qvxt"))); }, true},
        {[&] { return db.openDataBase(path, true); }, false},
        {[&] { return db.openDataBase(textPath, true); }, false},
        {[&] { return db.saveDataBase(mDir.filePath(QStringLiteral("other.qvxt"))); }, false},
        {[&] { return db.createNewDataBase(); }, false},
    };
    // Each pass stores a new number, 1, 2, 3 and so on. That always differs from the value
    // present, be it the previous number or the 1000 an open brings back, so every edit is a real
    // change. The number also names the way in a failure message.
    int n = 0;
    for (const auto &way : ways) {
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QString::number(++n)));
        QVERIFY2(db.changedSinceCleanState(), qPrintable(QString::number(n)));
        QVERIFY2(way.first(), qPrintable(QString::number(n)));
        // The two saves to other.qvxt expect different results. The first drops the parameter
        // group from makeProject() and stays changed; the second follows the open of the text
        // file, when there is no group left to lose.
        QCOMPARE(db.changedSinceCleanState(), way.second);
    }
    // The count goes on over the connections of the opens.
    const quint64 before = db.writeCount();
    // Opening replaces the database connection. The count must not start again with it, or a
    // caller comparing two counts could miss a change.
    QVERIFY(db.openDataBase(path, true));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("5")));
    QVERIFY(db.writeCount() > before);

    // A failed save leaves the project changed.
    QVERIFY(!db.saveDataBase(mDir.filePath(QStringLiteral("nowhere/x.qvxp"))));
    // The folder "nowhere" does not exist, so the file cannot be written. The edit made after the
    // last open must still show as unsaved.
    QVERIFY(db.changedSinceCleanState());
}

void tst_ObjectDataBaseWriteCount::exportKeepsCleanState()
{
    ObjectDataBase db;
    makeProject(db, mDir.filePath(QStringLiteral("export.qvxp")));
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db.getNodeData(0, node));
    node.edspath = QStringLiteral("/devices/eds/drive.eds");
    QVERIFY(db.addNode(0, node));
    QVERIFY(db.changedSinceCleanState());
    // The export writes the relative EDS path into its own file only, and
    // the project stays as changed as it was.
    QVERIFY(db.exportDatabase(mDir.filePath(QStringLiteral("exported.qvxp"))));
    QVERIFY(db.changedSinceCleanState());
    QVERIFY(db.saveDataBase(QString()));
    // The same export from a clean project: it must not mark the project as changed either.
    QVERIFY(db.exportDatabase(mDir.filePath(QStringLiteral("exported2.qvxp"))));
    QVERIFY(!db.changedSinceCleanState());
}

void tst_ObjectDataBaseWriteCount::workerThreadWrites()
{
    ObjectDataBase db;
    makeProject(db, mDir.filePath(QStringLiteral("thread.qvxp")));
    if (QTest::currentTestFailed())
        return;
    // Qt ties an SQL connection to the thread that created it, so writes from a second thread need
    // checking separately. The database is captured by reference and must outlive the worker; this
    // thread does not use it until wait() returns.
    QThread *worker = QThread::create([&db] {
        for (int i = 0; i < 20; ++i)
            db.setSubIndexValue(0, 0x2000, 1, QString::number(100 + i));
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    // QThread::create() hands the thread object to the caller, and it may be deleted only once the
    // thread has finished.
    delete worker;
    QVERIFY(db.changedSinceCleanState());
    // The last pass has i = 19 and writes 100 + 19, so the value must be visible from this thread
    // too.
    QCOMPARE(db.getSubIndexValue(0, 0x2000, 1), QStringLiteral("119"));
}

QTEST_MAIN(tst_ObjectDataBaseWriteCount)
#include "tst_objectdatabase_writecount.moc"
