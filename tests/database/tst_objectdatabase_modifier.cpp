// Settings modifier files: the line format, the size limit of the file,
// refused settings and the release of the write lock.

#include "databasemodifier.h"
#include "objectdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// Feeds small text files to a DatabaseModifier and checks which settings end up in the database. A
// test writes a file into a temporary folder, hands its path to setModifierFile, which accepts or
// refuses it, and then calls applyModifierFile, which reads the accepted file line by line and
// stores the settings. The outcome is read from the return value, from getLastError and from the
// settings tables. init() and cleanup() give each test row a new folder and database, so settings
// do not carry over.
class tst_ObjectDataBaseModifier : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void refusedSetting_data();
    void refusedSetting();
    void fileSize_data();
    void fileSize();
    void refusedFileKeepsPath();
    void releasesWriteLock();
    void databaseGone();

private:
    QString writeFile(const QByteArray &content);

    QTemporaryDir *mDir = nullptr;
    ObjectDataBase *mDb = nullptr;
    // Makes the file names unique, so a test can hold several files at once.
    int mFileCount = 0;
};

void tst_ObjectDataBaseModifier::init()
{
    mDir = new QTemporaryDir;
    QVERIFY(mDir->isValid());
    mDb = new ObjectDataBase;
    QVERIFY(mDb->createNewDataBase());
}

void tst_ObjectDataBaseModifier::cleanup()
{
    // databaseGone has already deleted the database and set the pointer to null, in which case
    // this delete does nothing.
    delete mDb;
    mDb = nullptr;
    delete mDir;
    mDir = nullptr;
}

// Returns an empty path if the content could not be written in full. The file is closed when the
// function ends, so the content is complete on disk before a caller uses the path.
QString tst_ObjectDataBaseModifier::writeFile(const QByteArray &content)
{
    const QString path = mDir->filePath(QStringLiteral("mod%1.txt").arg(++mFileCount));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void tst_ObjectDataBaseModifier::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    // True when at least one setting was stored. Lines that are skipped do not turn it to false,
    // but a file with nothing except such lines gives false.
    QTest::addColumn<bool>("result");
    // "table|item|value" of each setting expected afterwards; value
    // "<absent>" for an item that must not exist.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one general setting") << QByteArray("GeneralSettings:co_node_id:5\n") << true
                                         << QStringList{"GeneralSettings|co_node_id|5"};
    QTest::newRow("J1939 setting without line end")
        << QByteArray("J1939Settings:j1939_address:128") << true << QStringList{"J1939Settings|j1939_address|128"};
    // The carriage return belongs to the line end: the stored value must be "1", without a
    // trailing \r.
    QTest::newRow("comments, empty lines and CRLF")
        << QByteArray("# header\r\n\r\nGeneralSettings:a:1\r\n#GeneralSettings:b:2\r\n\nJ1939Settings:c:3\r\n")
        << true << QStringList{"GeneralSettings|a|1", "GeneralSettings|b|<absent>", "J1939Settings|c|3"};
    // Item and value are stored without trimming. A line ending in a colon still has three parts,
    // the last one empty, so it stores an empty value.
    QTest::newRow("blanks kept, empty value") << QByteArray("GeneralSettings: item : value \nGeneralSettings:e:\n")
                                              << true
                                              << QStringList{"GeneralSettings| item | value ", "GeneralSettings|e|"};
    QTest::newRow("table names are case-sensitive")
        << QByteArray("generalsettings:a:1\nGENERALSETTINGS:b:2\nj1939settings:c:3\n") << false
        << QStringList{"GeneralSettings|a|<absent>", "GeneralSettings|b|<absent>", "J1939Settings|c|<absent>"};
    // Lines with more or fewer than three parts are skipped and reading goes on.
    // "GeneralSettings:c::" splits into four parts, the last two empty, so it is skipped as well.
    QTest::newRow("exactly three parts")
        << QByteArray("GeneralSettings:a:1:2\nGeneralSettings:b\nGeneralSettings:c::\nGeneralSettings:d:4\n") << true
        << QStringList{"GeneralSettings|a|<absent>", "GeneralSettings|b|<absent>", "GeneralSettings|c|<absent>",
                       "GeneralSettings|d|4"};
    // Only a # in the first column starts a comment. The first line does have three parts, but "
    // #GeneralSettings" is not a known table name, so nothing is stored.
    QTest::newRow("blank before # is no comment")
        << QByteArray(" #GeneralSettings:a:1\n # note\nGeneralSettings:b:2\n") << true
        << QStringList{"GeneralSettings|a|<absent>", "GeneralSettings|b|2"};
    QTest::newRow("only other tables")
        << QByteArray("MiscSettings:a:1\nDescriptionSettings:b:2\nEnergyBusSettings:c:3\n") << false
        << QStringList{"MiscSettings|a|<absent>", "DescriptionSettings|b|<absent>"};
    QTest::newRow("only comments") << QByteArray("# one comment\n# and another\n\n") << false << QStringList{};
    // UTF-8 when the file is valid UTF-8, else Windows-1252; the text after
    // a character that is not ASCII stays as the file has it.
    QTest::newRow("UTF-8") << QByteArray("GeneralSettings:a:M\xc3\xbcller \xe2\x82\xac\n"
                                         "GeneralSettings:b:after\n")
                           << true
                           << QStringList{"GeneralSettings|a|M\xc3\xbcller \xe2\x82\xac", "GeneralSettings|b|after"};
    // The bytes FC, DF and 80 are not valid UTF-8 and become ü, ß and € in Windows-1252. The
    // literal is split before the "e" because a hex escape takes in all hex digits that follow, so
    // "\xdfe" would be read as one number.
    QTest::newRow("Windows-1252") << QByteArray("GeneralSettings:a:Gr\xfc\xdf" "e \x80\r\nJ1939Settings:b:after\r\n")
                                  << true
                                  << QStringList{"GeneralSettings|a|Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac",
                                                 "J1939Settings|b|after"};
    // One such byte switches the whole file to Windows-1252. It stands once before more text and
    // once right before a line end, and neither the rest of the line nor the next line may be
    // lost.
    QTest::newRow("stray byte") << QByteArray("GeneralSettings:a:M\xfcller GmbH\nGeneralSettings:b:x\xfc\n"
                                              "GeneralSettings:c:after")
                                << true
                                << QStringList{"GeneralSettings|a|M\xc3\xbcller GmbH", "GeneralSettings|b|x\xc3\xbc",
                                               "GeneralSettings|c|after"};
}

void tst_ObjectDataBaseModifier::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);

    const QString path = writeFile(content);
    DatabaseModifier modifier(mDb);
    QVERIFY(modifier.setModifierFile(path));
    QCOMPARE(modifier.applyModifierFile(), result);
    // The error text stays empty even when the result is false: a file without usable settings is
    // reported by the return value alone.
    QCOMPARE(modifier.getLastError(), QString());

    for (const QString &entry : qAsConst(expected)) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        // A table name cannot be bound as a parameter, so it goes into the statement text; the
        // item is bound and may contain blanks.
        mDb->executeSql(QStringLiteral("SELECT value FROM %1 WHERE item = ?").arg(parts.at(0)), {parts.at(1)});
        // A result row ends with a separator, which chopped(1) removes. An empty stored value
        // therefore gives an empty string and stays distinct from "<absent>".
        const QString stored =
            mDb->mSqlResult.isEmpty() ? QStringLiteral("<absent>") : mDb->mSqlResult.first().chopped(1);
        QCOMPARE(stored, parts.at(2));
    }
}

void tst_ObjectDataBaseModifier::refusedSetting_data()
{
    QTest::addColumn<QString>("brokenTable");
    QTest::addColumn<QString>("failingLine");
    QTest::addColumn<bool>("firstWritten");

    QTest::newRow("first line fails") << "GeneralSettings" << "GeneralSettings:a:1" << false;
    // The first line is stored before the second one fails, and it stays stored: a failure does
    // not undo earlier lines.
    QTest::newRow("later line fails") << "J1939Settings" << "J1939Settings:b:2" << true;
}

void tst_ObjectDataBaseModifier::refusedSetting()
{
    QFETCH(QString, brokenTable);
    QFETCH(QString, failingLine);
    QFETCH(bool, firstWritten);

    // Without its table a setter cannot store anything.
    QVERIFY(mDb->executeSql(QStringLiteral("DROP TABLE %1").arg(brokenTable)));

    const QString path = writeFile("# settings\nGeneralSettings:a:1\nJ1939Settings:b:2\nGeneralSettings:c:3\n");
    DatabaseModifier modifier(mDb);
    QVERIFY(modifier.setModifierFile(path));
    QVERIFY(!modifier.applyModifierFile());
    // The error text is the failing line itself, without its line end.
    QCOMPARE(modifier.getLastError(), failingLine);
    QCOMPARE(mDb->existGeneralSettingsValue(QStringLiteral("a")), firstWritten);
    // The lines after the failing one are not read.
    QVERIFY(!mDb->existGeneralSettingsValue(QStringLiteral("c")));

    // A later successful run leaves the earlier error text in place.
    const QString good = writeFile("MiscSettings:x:1\nGeneralSettings:c:3\n");
    // The dropped table is created again so that the same modifier object can now succeed and show
    // what happens to its old error text.
    QVERIFY(mDb->executeSql(QStringLiteral("CREATE TABLE %1 (item text unique, value text)").arg(brokenTable)));
    QVERIFY(modifier.setModifierFile(good));
    QVERIFY(modifier.applyModifierFile());
    // Because of this, a text that is not empty does not mean that the latest run failed; the
    // return value has to be looked at first.
    QCOMPARE(modifier.getLastError(), failingLine);
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("c")), QStringLiteral("3"));
}

void tst_ObjectDataBaseModifier::fileSize_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << QByteArray() << false;
    // The digits count the position, so the length can be read off: "#", a blank and eight digits
    // make 10 bytes, which is still refused. One byte more is accepted.
    QTest::newRow("10 bytes") << QByteArray("# 34567890") << false;
    // Acceptance looks at the size and not at the lines. This file holds just a comment, so
    // applying it would store nothing and return false.
    QTest::newRow("11 bytes") << QByteArray("# 345678901") << true;
}

void tst_ObjectDataBaseModifier::fileSize()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);

    DatabaseModifier modifier(mDb);
    QCOMPARE(modifier.setModifierFile(writeFile(content)), accepted);
}

// A refused path must not replace the one accepted before. Three kinds are tried: a missing file,
// a file of 7 bytes and a folder.
void tst_ObjectDataBaseModifier::refusedFileKeepsPath()
{
    const QString good = writeFile("GeneralSettings:kept:yes\n");
    DatabaseModifier modifier(mDb);
    QVERIFY(modifier.setModifierFile(good));

    QVERIFY(!modifier.setModifierFile(mDir->filePath(QStringLiteral("missing.txt"))));
    QVERIFY(!modifier.setModifierFile(writeFile("GS:a:1\n")));
    // A folder is no file, whatever its size.
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("folder.txt")));
    QVERIFY(!modifier.setModifierFile(mDir->filePath(QStringLiteral("folder.txt"))));

    // Applying after three refusals still reads the first file, which the stored value confirms.
    QVERIFY(modifier.applyModifierFile());
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("kept")), QStringLiteral("yes"));

    // Without an accepted file there is nothing to apply.
    DatabaseModifier unset(mDb);
    QVERIFY(!unset.applyModifierFile());
}

void tst_ObjectDataBaseModifier::releasesWriteLock()
{
    const QString path = writeFile("GeneralSettings:locked:no\n");
    DatabaseModifier modifier(mDb);
    QVERIFY(modifier.setModifierFile(path));

    // The lock is set before applying, so the run has to release it to store its setting. It is
    // not set again afterwards: a caller that needs the lock must set it anew.
    mDb->setLockWriteAccess(true);
    QVERIFY(modifier.applyModifierFile());
    QVERIFY(!mDb->blockUpdates());
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("locked")), QStringLiteral("no"));
    // Other writers are no longer refused either.
    QVERIFY(mDb->addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));

    // The lock stays released also when the file has gone meanwhile.
    mDb->setLockWriteAccess(true);
    // The path was accepted while the file existed. applyModifierFile opens it again, so it can
    // still fail at this point and returns false.
    QVERIFY(QFile::remove(path));
    QVERIFY(!modifier.applyModifierFile());
    QVERIFY(!mDb->blockUpdates());
    QVERIFY(mDb->addIndex(0, 0x2001, ObjectDataBase::INDEX_DATA_T()));
}

void tst_ObjectDataBaseModifier::databaseGone()
{
    const QString path = writeFile("GeneralSettings:a:1\n");
    DatabaseModifier modifier(mDb);
    QVERIFY(modifier.setModifierFile(path));
    // The modifier outlives its database here and has to notice that it is gone instead of using
    // the old pointer. Setting mDb to null keeps cleanup() from deleting it a second time.
    delete mDb;
    mDb = nullptr;
    QVERIFY(!modifier.applyModifierFile());
    // A missing database is reported by the return value alone, since no line was read that could
    // be named.
    QCOMPARE(modifier.getLastError(), QString());
}

QTEST_MAIN(tst_ObjectDataBaseModifier)
#include "tst_objectdatabase_modifier.moc"
