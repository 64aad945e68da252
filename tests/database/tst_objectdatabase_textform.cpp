// Text form of a project: the golden text of a small project, text to
// project to text, what the text form leaves out, the normalisation of the
// written project, replacing and failing writes, and names from the file
// that are not accepted.

#include "databasetextconverter.h"
#include "objectdatabase.h"

#include <QDataStream>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

// Builds a small project in an ObjectDataBase, turns it into INI-style text and back, and compares
// texts, stored cells and error messages. Some tests drive DatabaseTextConverter directly through
// write() and read(); others go through saveDataBase() and openDataBase() and check the errors the
// database reports. The expected side is the golden file, a second project built the same way, or
// a project file opened beside the text. Tests share the golden file and the application name from
// initTestCase(), but no database. Helpers that use QVERIFY leave only themselves on failure, so
// callers check QTest::currentTestFailed() next.
Q_DECLARE_METATYPE(std::function<bool(ObjectDataBase &)>)
Q_DECLARE_METATYPE(std::function<QStringList(ObjectDataBase &)>)

namespace {

// The build has to define ZVX_TEST_DATA_DIR as a string literal, because it is joined here with
// the literal beside it at compile time. The file is input for most tests; goldenText() rewrites
// it when asked to.
const QString kGolden = QStringLiteral(ZVX_TEST_DATA_DIR "/textform_small.qvxt");

// Two lines: line 0 with the identity object, line 2 with a mapping object;
// settings with a comma list, a line-2 description item and INI special
// characters; and records of the areas that the text form leaves out.
void buildSmallProject(ObjectDataBase &db)
{
    QVERIFY(db.createNewDataBase());

    ObjectDataBase::NODE_DATA_T line0;
    line0.name = QStringLiteral("Main line");
    line0.edspath = QStringLiteral("device.eds");
    line0.tpdocnt = 4;
    QVERIFY(db.addNode(0, line0));
    ObjectDataBase::NODE_DATA_T line2;
    line2.name = QStringLiteral("Second line");
    line2.ismaster = true;
    QVERIFY(db.addNode(2, line2));

    ObjectDataBase::INDEX_DATA_T identity;
    identity.name = QStringLiteral("Identity object");
    identity.datatype = 0x23;
    identity.objecttype = 9;
    identity.description = QStringLiteral("Vendor and product");
    identity.device_class = QStringLiteral("Generic I/O");
    // Index 0x1018 is 4120 in decimal. The SQL statements of later tests use the decimal number,
    // while the keys of the text form use the hexadecimal one.
    QVERIFY(db.addIndex(0, 0x1018, identity));

    ObjectDataBase::SUBINDEX_DATA_T count;
    count.name = QStringLiteral("Highest sub-index supported");
    count.accesstype = QStringLiteral("const");
    count.defaultvalue = QStringLiteral("1");
    QVERIFY(db.addSubIndex(0, 0x1018, 0, count));
    ObjectDataBase::SUBINDEX_DATA_T vendor;
    vendor.name = QStringLiteral("Vendor-ID");
    vendor.datatype = CAN::UNSIGNED32;
    vendor.defaultvalue = QStringLiteral("0x0000012C");
    // The two bytes c3 bc are one letter beyond ASCII in UTF-8. It shows whether writer and reader
    // agree on the encoding; writtenTexts() checks it separately.
    vendor.description = QString::fromUtf8("Hersteller-Kennung \xc3\xbc");
    vendor.varname = QStringLiteral("vendor_id");
    vendor.metadata = {{QStringLiteral("origin"), QStringLiteral("EDS import")}};
    QVERIFY(db.addSubIndex(0, 0x1018, 1, vendor));

    ObjectDataBase::INDEX_DATA_T mapping;
    mapping.name = QStringLiteral("TPDO mapping 1");
    mapping.objecttype = 9;
    mapping.metadata = {{QStringLiteral("group"), QStringLiteral("pdo")}};
    QVERIFY(db.addIndex(2, 0x1A00, mapping));
    ObjectDataBase::SUBINDEX_DATA_T entry;
    entry.name = QStringLiteral("Mapping entry 10");
    entry.datatype = CAN::UNSIGNED32;
    entry.accesstype = QStringLiteral("rw");
    entry.defaultvalue = QStringLiteral("0x60000108");
    // Ten is the first sub-index whose hexadecimal and decimal forms differ (0xa and 10), so a
    // mix-up of the two bases in a key shows up in the golden text and on the way back.
    QVERIFY(db.addSubIndex(2, 0x1A00, 0x0A, entry));

    // An unquoted comma splits an INI value into a list, so this value comes back as one text only
    // if the writer quotes it or the reader joins it again. The semicolon and the equals sign of
    // the next value test the comment and key separators in the same way.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("selected_baudrates"), QStringLiteral("125,250,500,1000")));
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("Comment"), QStringLiteral("first; second = third")));
    // The line set here applies to the description calls after it: VendorName is then stored as
    // VendorName_2, which textToProjectToText() looks up. It is set back to 0 below so that later
    // calls use the plain names again.
    db.setDescriptionSettingsLine(2);
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("ACME")));
    db.setDescriptionSettingsLine(0);

    // Not part of the text form.
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("j1939_address"), QStringLiteral("128")));
    // The two NULL cells serve as a marker. They are still NULL after a write that was turned down
    // for lack of a store, and 0 after a write that went through, which failingWrites() and
    // writingNormalisesTheProject() check.
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO PGNs0 (number, edp_dp_key, name) VALUES (?, NULL, NULL)"),
                          {61444}));
    QVERIFY(db.addConnection(0, 0x1018, 1, 2, 0x1A00, 0x0A, 0));
}

// Declared ahead because the next function uses it before its definition.
QByteArray readAll(const QString &path);

// Writes at path the golden text form with its line tables (from the UDS
// group of line 0 on) replaced by tables.
bool writeGoldenWithLineTables(const QString &path, const QByteArray &tables)
{
    QByteArray text = readAll(kGolden);
    // Cutting at this header also drops the groups behind it, such as UDSSettings2. That works
    // because the golden text has its groups in sorted order with the UDS groups last.
    const int uds = text.indexOf("[UDSSettings0]");
    // A result of -1 means the header is missing, which includes a golden file that could not be
    // read; 0 would leave nothing in front of the new tables. Both count as failure, so a test
    // does not go on with a file that lacks the golden part.
    if (uds <= 0)
        return false;
    text.truncate(uds);
    text += tables;
    QFile file(path);
    // QFile::write() returns the number of bytes taken, or -1, so the comparison also catches a
    // partial write. The file is closed when the function returns, before a caller opens it for
    // reading.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty array as an empty one. Two unreadable files would
    // therefore compare equal, which is why goldenText() checks for content first.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The connection of a project database: the one that its construction
// added (the text writer reads the project through it).
QSqlDatabase connectionOf(const QStringList &before)
{
    // Compares the names registered now with those noted earlier and takes the first new one: with
    // "a" before and "a", "b" now, the result is "b". No other connection may be added between the
    // two looks, or the wrong one could be returned.
    const QStringList after = QSqlDatabase::connectionNames();
    for (const QString &name : after) {
        if (!before.contains(name))
            return QSqlDatabase::database(name, false);
    }
    // Nothing was added: the default-constructed object is an invalid connection, which a caller
    // can tell by isValid().
    return QSqlDatabase();
}

// A project database together with the SQL connection it works on. It owns db and deletes it, so
// it is handed on by reference, as write() does.
struct Project
{
    Project()
    {
        // The names have to be noted before the database is constructed, since connectionOf()
        // recognises the new connection by its absence from this list.
        const QStringList before = QSqlDatabase::connectionNames();
        db = new ObjectDataBase;
        connection = connectionOf(before);
    }
    ~Project()
    {
        // Qt counts the copies of a connection and warns when one is removed while a copy is still
        // held. This copy is given up first, so that nothing here refers to the connection while
        // the database is taken down.
        connection = QSqlDatabase();
        delete db;
    }
    ObjectDataBase *db;
    QSqlDatabase connection;
};

} // namespace

// Qt Test runs initTestCase() first and then the private slots in the order of their declaration;
// a slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Tests build their own projects and temporary folders, so they can run singly. write() and
// read() are no slots and are therefore not run as tests.
class tst_ObjectDataBaseTextForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void goldenText();
    void textToProjectToText();
    void leftOutAreas();
    void writingNormalisesTheProject();
    void writtenTexts();
    void replacesEarlierFile();
    void failingWrites();
    void failingReads();
    void unreadableTableKeepsEarlierFile();
    void namesFromTheFile();
    void fileWithoutNodes();
    void refusedValueFailsTheOpen_data();
    void refusedValueFailsTheOpen();
    void layoutsReadAlike_data();
    void layoutsReadAlike();
    void everyWrittenTableComesBack_data();
    void everyWrittenTableComesBack();
    void olderFormOfLineTables();
    void serviceIdIsAByte_data();
    void serviceIdIsAByte();
    void storedIdBeyondAByteIsRefused();
    void subIndexColumnsComeBack();
    void blankDescriptionsComeBack();
    void numbersStoredAsBySingleWrites_data();
    void numbersStoredAsBySingleWrites();
    void storedValueThatIsNoInteger_data();
    void storedValueThatIsNoInteger();
    void storedValueTheTextFormCannotRead_data();
    void storedValueTheTextFormCannotRead();

private:
    bool write(Project &project, const QString &path, QString *error = nullptr);
    bool read(ObjectDataBase &db, const QString &path, QString *error = nullptr);
};

void tst_ObjectDataBaseTextForm::initTestCase()
{
    // The creation items of MiscSettings carry these into the golden text.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    // Without a set name Qt falls back to the name of the executable, and the golden text would
    // then depend on the build. The values are fixed texts: whoever changes them has to write the
    // golden file anew.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

// Writes through the converter alone, without saveDataBase(). The converter takes the project's
// SQL connection here, whereas read() hands it the ObjectDataBase. If error is given it receives
// the converter's last error, also after success.
bool tst_ObjectDataBaseTextForm::write(Project &project, const QString &path, QString *error)
{
    DatabaseTextConverter converter;
    converter.setSqlDatabaseFile(project.connection);
    converter.setTextOutputFile(path);
    const bool ok = converter.convertSqlToText();
    if (error)
        *error = converter.lastError();
    return ok;
}

// Reads on top of a newly created project, so the result is the defaults plus what the file says.
// If the creation itself fails, error is left untouched.
bool tst_ObjectDataBaseTextForm::read(ObjectDataBase &db, const QString &path, QString *error)
{
    if (!db.createNewDataBase())
        return false;
    DatabaseTextConverter converter;
    converter.setObjectDatabase(&db);
    converter.setTextInputfile(path);
    const bool ok = converter.convertTextToSql();
    if (error)
        *error = converter.lastError();
    return ok;
}

namespace {

// One cell as "type:value", "<absent>" without a row.
QString cell(ObjectDataBase &db, const QString &table, const QString &column, const QString &where,
             const QVariantList &key = {})
{
    // Joins the storage type and the value in SQL, so that the integer 0, the text "0" and NULL
    // stay apart: they give "integer:0", "text:0" and "null:". The ifnull() is needed because
    // joining with NULL would make the whole result NULL. Table, column and condition are pasted
    // into the statement as they are; only key is bound.
    if (!db.executeSql(QStringLiteral("SELECT typeof(%2) || ':' || ifnull(%2, '') FROM %1 WHERE %3")
                           .arg(table, column, where),
                       key)
        || db.mSqlResult.isEmpty())
        return QStringLiteral("<absent>");
    // Result rows end with a separator after the last column, as in "selected_baudrates|125,250|",
    // and chopped(1) removes it. If the condition matches several rows, the first one counts.
    return db.mSqlResult.first().chopped(1);
}

int rowCount(ObjectDataBase &db, const QString &table)
{
    // A count yields one row even for an empty table, so 0 stands for a table without rows and -1
    // for a query that gave no row at all.
    db.executeSql(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return db.mSqlResult.isEmpty() ? -1 : db.mSqlResult.first().chopped(1).toInt();
}

QStringList lines(const QByteArray &text)
{
    // Comparing lists of lines instead of one long text makes QCOMPARE report the index and
    // content of the first line that differs.
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

QStringList folderEntries(const QString &path)
{
    // Hidden entries are included so that a leftover temporary file is noticed whatever its name,
    // and the order by name allows a comparison with a fixed list.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void expectUnhandledGroups(const QStringList &groups)
{
    // Has to be called before the read that prints the messages. The text must match exactly,
    // including the function signature in front, and Qt Test fails the test if an announced
    // message does not come.
    for (const QString &group : groups)
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("bool DatabaseTextConverter::convertTextToSql() unhandled group ")
                                        + group));
}

} // namespace

void tst_ObjectDataBaseTextForm::goldenText()
{
    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.qvxt"));
    QVERIFY(write(project, path));

    const QByteArray text = readAll(path);
    // With this variable set, the text just written becomes the golden file before the comparison
    // below, which then compares the text with itself. Such a run updates the file and proves
    // nothing about its content, so the changed golden file has to be looked through by hand.
    if (qEnvironmentVariableIsSet("ZVX_WRITE_GOLDEN")) {
        QFile golden(kGolden);
        QVERIFY(golden.open(QIODevice::WriteOnly));
        golden.write(text);
    }
    // readAll() gives an empty array on failure, and an empty text would equal an empty golden
    // file.
    QVERIFY(!text.isEmpty());
    QCOMPARE(lines(text), lines(readAll(kGolden)));
}

void tst_ObjectDataBaseTextForm::textToProjectToText()
{
    Project back;
    // The reader prints this message for the Nodes group although the columns of the lines do
    // arrive, as the comparisons below show.
    expectUnhandledGroups({QStringLiteral("Nodes")});
    QVERIFY(read(*back.db, kGolden));

    // Built from the same code as the golden text, so the project read back is measured against
    // the data itself and not merely against another text.
    Project source;
    buildSmallProject(*source.db);
    if (QTest::currentTestFailed())
        return;

    // Equal lists of lines come first: the loop below walks the lines of the source and would not
    // notice an extra line in the project read back.
    QCOMPARE(back.db->getNodes(), source.db->getNodes());
    for (quint8 line : source.db->getNodes()) {
        ObjectDataBase::NODE_DATA_T a, b;
        QVERIFY(source.db->getNodeData(line, a));
        QVERIFY(back.db->getNodeData(line, b));
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.edspath, a.edspath);
        QCOMPARE(b.tpdocnt, a.tpdocnt);
        QCOMPARE(b.ismaster, a.ismaster);
        QCOMPARE(b.prefix, a.prefix);
    }

    // These are the two objects that buildSmallProject() adds. An object added there has to be
    // listed here too, or its fields are compared only through the text at the end.
    const QList<QPair<quint8, quint16>> objects{{0, 0x1018}, {2, 0x1A00}};
    for (const auto &o : objects) {
        ObjectDataBase::INDEX_DATA_T a, b;
        QVERIFY(source.db->getIndexData(o.first, o.second, a));
        QVERIFY(back.db->getIndexData(o.first, o.second, b));
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.datatype, a.datatype);
        QCOMPARE(b.objecttype, a.objecttype);
        QCOMPARE(b.description, a.description);
        QCOMPARE(b.category, a.category);
        QCOMPARE(b.device_class, a.device_class);
        QCOMPARE(b.metadata, a.metadata);
        QCOMPARE(back.db->getSubIndices(o.first, o.second, 0), source.db->getSubIndices(o.first, o.second, 0));
        for (quint8 sub : source.db->getSubIndices(o.first, o.second, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T sa, sb;
            QVERIFY(source.db->getSubIndexData(o.first, o.second, sub, sa));
            QVERIFY(back.db->getSubIndexData(o.first, o.second, sub, sb));
            QCOMPARE(sb.name, sa.name);
            QCOMPARE(sb.description, sa.description);
            QCOMPARE(sb.metadata, sa.metadata);
            // The separate comparisons come first so that a difference names its field; the
            // comparison of the whole structure then adds the fields not listed above.
            QVERIFY(sb == sa);
        }
    }
    QCOMPARE(back.db->getGeneralSettingsValue(QStringLiteral("selected_baudrates")),
             QStringLiteral("125,250,500,1000"));
    QCOMPARE(back.db->getMiscSettingsValue(QStringLiteral("Comment")), QStringLiteral("first; second = third"));
    // Stored under its name as written, and the description line is 0 again.
    QCOMPARE(back.db->getDescriptionSettingsValue(QStringLiteral("VendorName_2")), QStringLiteral("ACME"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.qvxt"));
    // Writing the project that was read closes the circle: anything the reader dropped or changed
    // on its way in shows as a line that differs from the golden file.
    QVERIFY(write(back, path));
    QCOMPARE(lines(readAll(path)), lines(readAll(kGolden)));
}

void tst_ObjectDataBaseTextForm::leftOutAreas()
{
    QSettings text(kGolden, QSettings::IniFormat);
    QStringList groups = text.childGroups();
    // Sorted so that the comparison does not depend on the order in which QSettings lists the
    // groups.
    groups.sort();
    QCOMPARE(groups, (QStringList{"DescriptionSettings", "GeneralSettings", "MiscSettings", "Nodes", "Objects0",
                                  "Objects2", "SubObjects0", "SubObjects2", "UDSSettings0", "UDSSettings2"}));
    // A line's UDS services: one sub-group per service with its three
    // columns.
    text.beginGroup(QStringLiteral("UDSSettings0"));
    // These are the five services a new line starts with, keyed by their id in lower-case
    // hexadecimal. 0x22 is 34 and 0x11 is 17 in the SQL statements of later tests.
    QCOMPARE(text.childGroups(), (QStringList{"0x10", "0x11", "0x22", "0x2e", "0x3e"}));
    QCOMPARE(text.value(QStringLiteral("0x22/sessions")).toString(), QStringLiteral("1"));
    // No key stands directly in the group. Keys at this level belong to the older form of the
    // group, which olderFormOfLineTables() reads.
    QCOMPARE(text.childKeys().size(), 0);
    text.endGroup();
    // Sub-indices carry every column of the table but the two keys.
    text.beginGroup(QStringLiteral("SubObjects0/0x1018/0x1"));
    // Columns are written even where they are empty, so the number is the same for whichever
    // sub-index is looked at. A new column in the table changes both this number and the golden
    // file.
    QCOMPARE(text.childKeys().size(), 29);
    for (const char *key : {"denotation", "signalid", "cyclicread", "changedbyuser", "dcfcomponent", "wizardsource"})
        QVERIFY(text.contains(QLatin1String(key)));
    text.endGroup();

    Project back;
    QVERIFY(read(*back.db, kGolden));
    // buildSmallProject() gave the source a row in both tables and a J1939 setting. Their absence
    // after the read shows that the text carried none of it and that the reader makes nothing up
    // in their place.
    QCOMPARE(rowCount(*back.db, QStringLiteral("PGNs0")), 0);
    QCOMPARE(rowCount(*back.db, QStringLiteral("Connections")), 0);
    QVERIFY(!back.db->existJ1939SettingsValue(QStringLiteral("j1939_address")));
}

void tst_ObjectDataBaseTextForm::writingNormalisesTheProject()
{
    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase &db = *project.db;
    // Three kinds of white space: blanks with a tab, a no-break space (U+00A0), and a text with
    // blanks around it. The first two are expected to end as empty text, the third to stay " a ".
    // The values are bound, so they reach the table exactly as given.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE Nodes SET iconpath = ?, prefix = ?, xddpath = ? WHERE nodeId = 0"),
                          {QStringLiteral(" \t "), QString(QChar(0x00A0)), QStringLiteral(" a ")}));
    // Covers a NULL in a text column, a NULL in an integer column and an empty text in an integer
    // column. The expected results are an empty text for the first and the integer 0 for the other
    // two.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE SubObjects0 SET varname = NULL, pdomapping = NULL, size = '' "
                                         "WHERE subindex = 0")));
    // A column with a NULL in one row and white space in another, one with
    // white space only, and a text with blanks around it that stays.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE SubObjects0 SET lowlimit = NULL WHERE subindex = 0")));
    QVERIFY(db.executeSql(QStringLiteral("UPDATE SubObjects0 SET lowlimit = ?, currentvalue = ?, uplimit = ? "
                                         "WHERE objectindex = 4120 AND subindex = 1"),
                          {QStringLiteral(" "), QStringLiteral(" \t "), QStringLiteral(" b ")}));

    QTemporaryDir dir;
    // The write changes the open project itself, not just the text: the cells below are read from
    // db after the write, and the file is not looked at.
    QVERIFY(write(project, dir.filePath(QStringLiteral("small.qvxt"))));

    // Also tables that are not written are normalised.
    QCOMPARE(cell(db, "PGNs0", "name", "number = 61444"), QStringLiteral("integer:0"));
    QCOMPARE(cell(db, "PGNs0", "edp_dp_key", "number = 61444"), QStringLiteral("integer:0"));
    QCOMPARE(cell(db, "Nodes", "iconpath", "nodeId = 0"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "Nodes", "prefix", "nodeId = 0"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "Nodes", "xddpath", "nodeId = 0"), QStringLiteral("text: a "));
    QCOMPARE(cell(db, "SubObjects0", "varname", "subindex = 0"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "SubObjects0", "pdomapping", "subindex = 0"), QStringLiteral("integer:0"));
    QCOMPARE(cell(db, "SubObjects0", "size", "subindex = 0"), QStringLiteral("integer:0"));
    QCOMPARE(cell(db, "SubObjects0", "lowlimit", "objectindex = 4120 AND subindex = 0"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "SubObjects0", "lowlimit", "objectindex = 4120 AND subindex = 1"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "SubObjects0", "currentvalue", "objectindex = 4120 AND subindex = 1"), QStringLiteral("text:"));
    QCOMPARE(cell(db, "SubObjects0", "uplimit", "objectindex = 4120 AND subindex = 1"), QStringLiteral("text: b "));
}

void tst_ObjectDataBaseTextForm::writtenTexts()
{
    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;
    // A name id without a pool row, and the clipboard line.
    QVERIFY(project.db->executeSql(QStringLiteral("UPDATE SubObjects0 SET name = 99999 WHERE subindex = 0")));
    ObjectDataBase::NODE_DATA_T clipboard;
    clipboard.name = QStringLiteral("Clipboard");
    QVERIFY(project.db->addNode(254, clipboard));
    ObjectDataBase::INDEX_DATA_T saved;
    saved.name = QStringLiteral("Saved object");
    QVERIFY(project.db->addIndex(254, 0xF000, saved));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.qvxt"));
    QVERIFY(write(project, path));

    QSettings text(path, QSettings::IniFormat);
    // Has to be set before the first value is read. Without a codec QSettings takes each byte as a
    // character of its own, and the letter stored as c3 bc would come back as two characters.
    text.setIniCodec("UTF-8");
    QCOMPARE(text.value(QStringLiteral("SubObjects0/0x1018/0x0/name")).toString(), QString());
    QCOMPARE(text.value(QStringLiteral("SubObjects0/0x1018/0x1/description")).toString(),
             QString::fromUtf8("Hersteller-Kennung \xc3\xbc"));
    QCOMPARE(text.value(QStringLiteral("Nodes/254/name")).toString(), QStringLiteral("Clipboard"));
    QCOMPARE(text.value(QStringLiteral("Objects254/0xf000/name")).toString(), QStringLiteral("Saved object"));
}

void tst_ObjectDataBaseTextForm::replacesEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.qvxt"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The old groups have no counterpart in the project. If the writer merged into the file
        // instead of replacing it, they would survive and the comparison with the golden file
        // would fail.
        earlier.write("[Old]\nkey=1\n[Objects9]\n0x1\\name=stale\n");
    }
    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(write(project, path));

    QCOMPARE(lines(readAll(path)), lines(readAll(kGolden)));
    // No temporary file stays beside it; the earlier file is its backup.
    QCOMPARE(folderEntries(dir.path()), (QStringList{QStringLiteral("small.qvxt"), QStringLiteral("small.qvxt.bak")}));
    QVERIFY(readAll(path + QStringLiteral(".bak")).contains("[Old]"));
}

void tst_ObjectDataBaseTextForm::failingWrites()
{
    QTemporaryDir dir;
    {
        // A plain file where the first target below expects a folder, so nothing can be created
        // beneath it. The folder made next bears the name of the second target, so no file can
        // take its place.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.qvxt")));

    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;

    // No store: nothing is written and the project is not touched.
    DatabaseTextConverter noStore;
    // This converter has a project but no output file. The NULL cell checked next shows that the
    // call gives up before it normalises anything; the check stands ahead of the other writes
    // because a write that goes through turns that cell into 0.
    noStore.setSqlDatabaseFile(project.connection);
    QVERIFY(!noStore.convertSqlToText());
    QCOMPARE(cell(*project.db, "PGNs0", "name", "number = 61444"), QStringLiteral("null:"));

    const QStringList targets{dir.filePath(QStringLiteral("plain/small.qvxt")),
                              dir.filePath(QStringLiteral("taken.qvxt"))};
    for (const QString &target : targets) {
        QString error;
        QVERIFY2(!write(project, target, &error), qPrintable(target));
        // The message has to name the target, since that is what tells the user which file could
        // not be written.
        QVERIFY(error.contains(target));
    }
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.qvxt"))).isDir());
    // The same two entries as at the start: neither a temporary file nor a backup is left behind
    // by a write that failed.
    QCOMPARE(folderEntries(dir.path()), (QStringList{QStringLiteral("plain"), QStringLiteral("taken.qvxt")}));
}

void tst_ObjectDataBaseTextForm::failingReads()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.qvxt"));
    for (const QString &path : {missing, dir.path()}) {
        Project back;
        QString error;
        QVERIFY(!read(*back.db, path, &error));
        QVERIFY(error.contains(path));
        QCOMPARE(back.db->getNodes(), QList<quint8>{0});
    }
    // Looking for a file must not leave one behind: after the failed read the path is still free.
    QVERIFY(!QFile::exists(missing));

    Project back;
    QVERIFY(back.db->createNewDataBase());
    // One converter has an input file but no project, the next a project but no input file. Both
    // refuse, and the open project stays as it was created.
    DatabaseTextConverter noTarget;
    noTarget.setTextInputfile(kGolden);
    QVERIFY(!noTarget.convertTextToSql());
    DatabaseTextConverter noStore;
    noStore.setObjectDatabase(back.db);
    QVERIFY(!noStore.convertTextToSql());
    QCOMPARE(back.db->getNodes(), QList<quint8>{0});
}

namespace {
// Denies every read of the sub-objects of line 0.
int denySubObjects(void *, int action, const char *table, const char *, const char *, const char *)
{
    // SQLite asks this callback while it prepares a statement, once for each column to be read,
    // with the table name as the third argument. Denying makes the statement fail to prepare,
    // while other tables and actions stay allowed. The name is tested for null because other
    // actions may pass none.
    return action == SQLITE_READ && table && qstrcmp(table, "SubObjects0") == 0 ? SQLITE_DENY : SQLITE_OK;
}
} // namespace

// A table whose rows cannot be read fails the write; the earlier file stays.
void tst_ObjectDataBaseTextForm::unreadableTableKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.qvxt"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("[Old]\nkey=1\n");
    }
    Project project;
    buildSmallProject(*project.db);
    if (QTest::currentTestFailed())
        return;
    // The driver's handle is a QVariant that holds the sqlite3 pointer, so data() is the address
    // of that pointer and has to be dereferenced once. Calling SQLite on it directly requires the
    // test and the Qt driver to use the same SQLite library.
    auto *handle = *static_cast<sqlite3 *const *>(project.connection.driver()->handle().data());
    QVERIFY(handle);
    sqlite3_set_authorizer(handle, denySubObjects, nullptr);
    QString error;
    const bool written = write(project, path, &error);
    // The callback is taken away before the result is checked. A failing QVERIFY returns at once,
    // and the project would otherwise be torn down with the reads still denied.
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    QVERIFY(!written);
    QVERIFY2(error.contains(path) && error.contains(QLatin1String("SubObjects0")), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("[Old]\nkey=1\n"));
    // No backup either: the earlier file becomes a backup when a new text takes its place, as
    // replacesEarlierFile() shows, and here none did.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("small.qvxt")});

    // Readable again: the write goes through.
    QVERIFY(write(project, path));
}

void tst_ObjectDataBaseTextForm::namesFromTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qvxt"));
    {
        // The inner block ends the life of the QSettings object, which writes the file to disk in
        // its destructor; the read below needs it there.
        QSettings text(path, QSettings::IniFormat);
        text.setValue(QStringLiteral("Nodes/0/name"), QStringLiteral("Renamed"));
        text.setValue(QStringLiteral("Nodes/0/nodeId"), QStringLiteral("5"));
        // Column names come from the file, and this one would end a quoted SQL name and begin
        // another statement. It matches no column and is to be skipped; the last check of the test
        // looks whether Strings still has its rows.
        text.setValue(QStringLiteral("Nodes/0/name\" = 'x'; DROP TABLE Strings; --"), QStringLiteral("1"));
        text.setValue(QStringLiteral("Nodes/abc/name"), QStringLiteral("not a line"));
        text.setValue(QStringLiteral("Nodes/300/name"), QStringLiteral("no such line"));
        text.setValue(QStringLiteral("Objects0/0x2000/name"), QStringLiteral("Good"));
        text.setValue(QStringLiteral("Objects0/0x2000/objectindex"), QStringLiteral("5"));
        text.setValue(QStringLiteral("Objects0/0x2000/name\" = 1; --"), QStringLiteral("bad"));
        text.setValue(QStringLiteral("Objects0; DROP TABLE Strings/0x2000/name"), QStringLiteral("x"));
        text.setValue(QStringLiteral("Objects7/0x2000/name"), QStringLiteral("no line 7"));
        text.setValue(QStringLiteral("SubObjects0/0x2000/0x1/defaultvalue"), QStringLiteral("3"));
        text.setValue(QStringLiteral("SubObjects0/0x2000/0x1/subindex"), QStringLiteral("9"));
        text.setValue(QStringLiteral("SubObjects0/0x2000/0x1/nosuchcolumn"), QStringLiteral("1"));
        text.setValue(QStringLiteral("SubObjects0/0x2000/0x1/metadata"), QByteArray("0"));
    }

    Project back;
    QVERIFY(read(*back.db, path));
    QCOMPARE(back.db->getNodes(), QList<quint8>{0});
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(back.db->getNodeData(0, node));
    QCOMPARE(node.name, QStringLiteral("Renamed"));
    QCOMPARE(back.db->getIndices(0, 0, 0xFFFF), QList<quint16>{0x2000});
    QCOMPARE(back.db->getIndexName(0, 0x2000), QStringLiteral("Good"));
    QCOMPARE(back.db->getSubIndices(0, 0x2000, 0), QList<quint8>{1});
    QCOMPARE(back.db->getSubIndexValue(0, 0x2000, 1), QStringLiteral("3"));
    // The single byte "0" is no complete metadata map, since the stored form begins with a
    // four-byte count. The cell ends as NULL instead of keeping the byte, and the other values of
    // the row are still taken.
    QCOMPARE(cell(*back.db, "SubObjects0", "metadata", "subindex = 1"), QStringLiteral("null:"));
    QVERIFY(rowCount(*back.db, QStringLiteral("Strings")) > 0);
}

namespace {

// Values up to this many bytes are taken by the connections this test
// opens: a value longer than that stands for one beyond SQLite's own limit
// (1,000,000,000 bytes), without writing such a file.
constexpr int kLengthLimit = 64 * 1024;

// Has the signature of an SQLite extension's entry point, because SQLite calls it for a connection
// that is being opened. The limit is set on that connection and stays with it.
int lowerLengthLimit(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLengthLimit);
    return SQLITE_OK;
}

// Lowers the limit of every connection opened while it lives.
struct LowLengthLimit
{
    // The registration holds for the whole process and affects connections opened from now on, not
    // those already open. The cast is needed because SQLite takes the entry point as a function
    // without parameters.
    LowLengthLimit() { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(lowerLengthLimit)); }
    ~LowLengthLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(lowerLengthLimit)); }
};

} // namespace

void tst_ObjectDataBaseTextForm::refusedValueFailsTheOpen_data()
{
    // The key is written into the file with backslashes, while item is the wording of the error
    // message, which uses slashes. For objects and sub-objects the message names the row without
    // the column, so "0x2000\name" is reported as "0x2000".
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("settings item") << QByteArray("MiscSettings") << QByteArray("Comment")
                                   << "[MiscSettings] Comment";
    QTest::newRow("description item") << QByteArray("DescriptionSettings") << QByteArray("VendorName")
                                      << "[DescriptionSettings] VendorName";
    QTest::newRow("line column") << QByteArray("Nodes") << QByteArray("0\\name") << "[Nodes] 0/name";
    QTest::newRow("object name (string pool)") << QByteArray("Objects0") << QByteArray("0x2000\\name")
                                               << "[Objects0] 0x2000";
    QTest::newRow("sub-object value") << QByteArray("SubObjects0") << QByteArray("0x2000\\0x1\\defaultvalue")
                                      << "[SubObjects0] 0x2000/0x1";
}

// A value of the file that the database refuses (too long for it) fails the
// open with the item named; the project open before stays. Nothing of the
// file is kept without it.
void tst_ObjectDataBaseTextForm::refusedValueFailsTheOpen()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, key);
    QFETCH(QString, item);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.qvxt"));
    // 65,536 + 1,000 = 66,536 bytes: above the lowered limit but far below SQLite's usual one, so
    // the same file is refused first and accepted later.
    const QByteArray value(kLengthLimit + 1000, 'x');
    {
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("[GeneralSettings]\nline0type=1\n\n[" + group + "]\n" + key + "=" + value + "\n");
    }
    const QString before = dir.filePath(QStringLiteral("before.qvxt"));
    {
        QFile text(before);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // A first project that opens under the lowered limit. Its object 0x2001 tells later
        // whether this project is still the open one.
        text.write("[GeneralSettings]\nline0type=1\n\n[Objects0]\n0x2001\\name=Kept\n");
    }

    ObjectDataBase db;
    {
        // db was constructed before this point, so the limit reaches it through the connection
        // that openDataBase() makes. The block ends the limit before the last open of the test.
        const LowLengthLimit limit;
        QVERIFY(db.openDataBase(before, false));
        QVERIFY(!db.openDataBase(path, false));
        // Only the beginning up to the bracket is compared, because what follows is SQLite's own
        // wording; the next check looks for the words "too big" in it.
        QVERIFY2(db.getLastErrorString().startsWith(
                     QStringLiteral("The text file %1 could not be read: the project does not take the value of %2 (")
                         .arg(path, item)),
                 qPrintable(db.getLastErrorString()));
        QVERIFY2(db.getLastErrorString().contains(QLatin1String("too big")), qPrintable(db.getLastErrorString()));
        // The failed open has to leave the earlier project in place: its object is still found,
        // and the object 0x2000 of the refused file is not.
        QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("Kept"));
        QCOMPARE(db.getIndices(0, 0x2000, 0x2000), QList<quint16>());
    }
    // Taken whole where the database takes it.
    QVERIFY2(db.openDataBase(path, false), qPrintable(db.getLastErrorString()));
    // The value is fetched in the way that suits the group. For Nodes it comes from cell(), where
    // mid(5) removes the leading "text:".
    QString stored;
    if (group == "MiscSettings")
        stored = db.getMiscSettingsValue(QStringLiteral("Comment"));
    else if (group == "DescriptionSettings")
        stored = db.getDescriptionSettingsValue(QStringLiteral("VendorName"));
    else if (group == "Nodes")
        stored = cell(db, "Nodes", "name", "nodeId = 0").mid(5);
    else if (group == "Objects0")
        stored = db.getIndexName(0, 0x2000);
    else
        stored = db.getSubIndexValue(0, 0x2000, 1);
    // Comparing the lengths is enough to rule out a cut value, and a failure prints two numbers
    // instead of two texts of 66,536 characters.
    QCOMPARE(stored.size(), value.size());
}

void tst_ObjectDataBaseTextForm::fileWithoutNodes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.qvxt"));
    {
        QSettings text(path, QSettings::IniFormat);
        text.setValue(QStringLiteral("GeneralSettings/co_node_id"), QStringLiteral("7"));
        text.setValue(QStringLiteral("Objects0/0x2000/name"), QStringLiteral("A"));
        text.setValue(QStringLiteral("Objects5/0x2000/name"), QStringLiteral("B"));
    }
    Project back;
    QVERIFY(read(*back.db, path));
    QCOMPARE(back.db->getNodes(), QList<quint8>{0});
    QCOMPARE(back.db->getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("7"));
    QCOMPARE(back.db->getIndexName(0, 0x2000), QStringLiteral("A"));
    QVERIFY(!back.db->existIndex(5, 0x2000));
}

namespace {

// Rows of two object tables in the notation a reader meets: key order and
// keys out of order, a key and a whole row given twice, quoted lists,
// escapes, empty and invalid values, unknown columns and key columns, a
// sub-index above 0xf, a lone surrogate and a comment.
const char kRows[] = R"([Nodes]
0\name=Main

[Objects0]
0x2000\category=@Invalid()
0x2000\datatype=7
0x2000\description=desc, with comma
0x2000\device_class="a,b"
0x2000\fwsupported=
0x2000\name=  spaced   name
0x2000\objectindex=0x3000
0x2000\zzunknown=5
0x2001\name=first
0x2001\description=@@at sign
0x2001\name=second wins
0x2002\name=tab\tand "quotes"
0x2002\objecttype=7 ;comment
0x2003\metadata=@ByteArray(\0\0\0\x1\0\0\0\x2\0k\0\0\0\x2\0v)
0x2003\name=with metadata
zzz\name=no index

[SubObjects0]
0x2000\0x1\accesstype=rw
0x2000\0x1\allowedaccesstypes="const,ro,rw"
0x2000\0x1\allowedaccesstypes=ro,rw
0x2000\0x1\datatype=7
0x2000\0x1\defaultvalue=
0x2000\0x1\lowlimit=  12
0x2000\0x1\metadata=@Invalid()
0x2000\0x1\name=sub one
0x2000\0x1\subindex=0x5
0x2000\0x1\uplimit=1  2
0x2000\0x10\accesstype=ro
0x2000\0x10\name=sixteen
0x2000\0x2\name=later
0x2000\0x2\accesstype=ro
0x2000\0x1\varname=row given again
0x2000\0x3\currentvalue=\x1234
0x2000\0x3\datatype=@ByteArray(7)
0x2000\0x3\description=@String(a\0b)
0x2000\0x3\name=surrogate \xd800 here
0x2000\0x300\name=no such sub-index
)";

// The same lines in another layout of the notation.
QByteArray laidOut(const QString &layout)
{
    // Rewrites kRows line by line. A header line sets the current section, a line without an
    // equals sign is copied, and any other line is split into key and value and put together again
    // as the layout asks. With "groups" the rows come out unchanged.
    const QStringList lines = QString::fromUtf8(kRows).split(QLatin1Char('\n'));
    QStringList out;
    QString section;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // Strips the brackets: "[Objects0]" has ten characters, and eight of them from
            // position 1 are "Objects0". In the "root" layout the header itself is left out,
            // because the section goes in front of each key instead.
            section = line.mid(1, line.size() - 2);
            if (layout == QLatin1String("root"))
                continue;
            if (layout != QLatin1String("nested") || section == QLatin1String("Nodes"))
                out << line;
            continue;
        }
        if (line.isEmpty() || !line.contains(QLatin1Char('='))) {
            out << line;
            continue;
        }
        // Split at the first equals sign, so one within the value would stay part of the value.
        const int equals = line.indexOf(QLatin1Char('='));
        QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (layout == QLatin1String("root")) {
            key = section + QLatin1Char('\\') + key;
        } else if (layout == QLatin1String("nested") && section != QLatin1String("Nodes")) {
            // One section per object: [SubObjects0\0x2000] with keys below.
            const int slash = key.indexOf(QLatin1Char('\\'));
            // The header is repeated before each key, even when the object stays the same. So
            // "0x2000\0x1\accesstype=rw" of SubObjects0 becomes the section [SubObjects0\0x2000]
            // with the key "0x1\accesstype", and the reader has to gather one object from many
            // sections.
            out << QStringLiteral("[%1\\%2]").arg(section, key.left(slash));
            key = key.mid(slash + 1);
        } else if (layout == QLatin1String("escaped")) {
            // %6D is the escaped form of the letter m, so "name" is written "na%6De" and "varname"
            // changes along with it. The reader has to undo the escape before it looks for the
            // column.
            key.replace(QLatin1String("name"), QLatin1String("na%6De"));
        }
        if (layout == QLatin1String("blanks"))
            out << key + QStringLiteral(" = ") + value;
        else
            out << key + QLatin1Char('=') + value;
    }
    // In the INI notation of QSettings the section General stands for keys without a group, so a
    // key such as "Objects0\0x2001\name" is complete by itself there.
    if (layout == QLatin1String("root"))
        out.prepend(QStringLiteral("[General]"));
    const QString text = out.join(layout == QLatin1String("blanks") ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    return text.toUtf8();
}

// Every row of the object tables and the string pool, each cell quoted with
// its type as SQLite holds it.
QStringList tableDump(ObjectDataBase &db)
{
    // The string pool is dumped too because name and description columns hold ids into it: equal
    // texts stored under other ids would otherwise be taken for a difference without a visible
    // cause.
    QStringList rows;
    const QStringList tables{QStringLiteral("Objects0"), QStringLiteral("SubObjects0"), QStringLiteral("Strings")};
    for (const QString &table : tables) {
        if (!db.executeSql(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            return {};
        QStringList cells;
        // Type and quoted value together keep the integer 7 (integer7) apart from the text '7'
        // (text'7') and show NULL as such. The columns come from the table itself, so a new column
        // is covered without a change here.
        for (const QString &column : qAsConst(db.mSqlResult))
            cells << QStringLiteral("typeof(\"%1\") || quote(\"%1\")").arg(column.chopped(1));
        // The order by rowid makes two dumps comparable and leaves differences in the order of the
        // rows visible where the rowid is given on insertion.
        if (!db.executeSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(cells.join(QStringLiteral(" || ',' || ")), table)))
            return {};
        for (const QString &row : qAsConst(db.mSqlResult))
            rows << table + QLatin1Char(' ') + row;
    }
    return rows;
}

} // namespace

void tst_ObjectDataBaseTextForm::layoutsReadAlike_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("sections of the groups") << QStringLiteral("groups");
    QTest::newRow("keys in the root section") << QStringLiteral("root");
    QTest::newRow("a section per object") << QStringLiteral("nested");
    QTest::newRow("escaped key characters") << QStringLiteral("escaped");
    QTest::newRow("blanks around = and CR LF") << QStringLiteral("blanks");
}

void tst_ObjectDataBaseTextForm::layoutsReadAlike()
{
    QFETCH(QString, layout);
    QTemporaryDir dir;
    // Writes the text byte for byte instead of through QSettings, which would bring it into its
    // own layout and so remove what is being tested.
    auto readLayout = [&dir](const QString &name, const QByteArray &text, ObjectDataBase &db) {
        const QString path = dir.filePath(name + QStringLiteral(".qvxt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        // Closed explicitly so that the text is on disk before the converter opens the same path
        // within this function.
        file.close();
        if (!db.createNewDataBase())
            return false;
        DatabaseTextConverter converter;
        converter.setObjectDatabase(&db);
        converter.setTextInputfile(path);
        return converter.convertTextToSql();
    };
    ObjectDataBase reference;
    QVERIFY(readLayout(QStringLiteral("groups"), laidOut(QStringLiteral("groups")), reference));
    ObjectDataBase db;
    QVERIFY(readLayout(layout, laidOut(layout), db));
    const QStringList rows = tableDump(db);
    // tableDump() returns an empty list when a query fails, and two failures would compare equal.
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows, tableDump(reference));

    // What the rows hold.
    QCOMPARE(cell(db, "Objects0", "category", "objectindex = 0x2000"), QStringLiteral("null:"));
    QCOMPARE(cell(db, "Objects0", "fwsupported", "objectindex = 0x2000"), QStringLiteral("null:"));
    // The blanks after the equals sign go, those inside the value stay.
    QCOMPARE(db.getIndexName(0, 0x2000), QStringLiteral("spaced   name"));
    // The column holds an id into the string pool. cell() gives it as "integer:12", say, and
    // mid(8) leaves "12" for the lookup.
    QCOMPARE(db.getString(cell(db, "Objects0", "device_class", "objectindex = 0x2000").mid(8).toInt()),
             QStringLiteral("a,b"));
    // The value stands unquoted in the file as "desc, with comma". The comma makes it a list of
    // two parts, the blank in front of the second part is dropped, and the parts are joined by a
    // bare comma. The quoted "a,b" above is no list and stays whole.
    QCOMPARE(db.getString(cell(db, "Objects0", "description", "objectindex = 0x2000").mid(8).toInt()),
             QStringLiteral("desc,with comma"));
    QVERIFY(!db.existIndex(0, 0x3000));
    // The key is given twice for this object, with another key in between; the later value counts.
    QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("second wins"));
    // A leading @ introduces a typed value in this notation, so a real one is written doubled:
    // "@@at sign" stands for "@at sign".
    QCOMPARE(db.getString(cell(db, "Objects0", "description", "objectindex = 0x2001").mid(8).toInt()),
             QStringLiteral("@at sign"));
    // The escape \t becomes a tab, and quotes inside the value are taken as notation and dropped.
    QCOMPARE(db.getIndexName(0, 0x2002), QStringLiteral("tab\tand quotes"));
    // What follows the semicolon is a comment, so "7 ;comment" leaves the number 7, stored as an
    // integer.
    QCOMPARE(cell(db, "Objects0", "objecttype", "objectindex = 0x2002"), QStringLiteral("integer:7"));
    ObjectDataBase::INDEX_DATA_T withMetadata;
    QVERIFY(db.getIndexData(0, 0x2003, withMetadata));
    // The bytes in the file are a map as QDataStream writes it: a count of 1 in four bytes, then
    // key and value, each as a length of 2 bytes and one UTF-16 character, "k" and "v".
    QCOMPARE(withMetadata.metadata.value(QStringLiteral("k")), QStringLiteral("v"));

    // Sub-index 0x300 of the file is left out; cut to a byte it would have appeared as 0. The key
    // 0x10 is sixteen, so it comes last.
    QCOMPARE(db.getSubIndices(0, 0x2000, 0), (QList<quint8>{1, 2, 3, 0x10}));
    QCOMPARE(cell(db, "SubObjects0", "allowedaccesstypes", "objectindex = 0x2000 AND subindex = 1"),
             QStringLiteral("text:ro,rw"));
    QCOMPARE(cell(db, "SubObjects0", "lowlimit", "objectindex = 0x2000 AND subindex = 1"),
             QStringLiteral("text:12"));
    // Here a run of blanks within the value shrinks to one, "1  2" to "1 2", unlike in the object
    // name above.
    QCOMPARE(cell(db, "SubObjects0", "uplimit", "objectindex = 0x2000 AND subindex = 1"),
             QStringLiteral("text:1 2"));
    // This key stands behind the rows of sub-index 2. It is added to the row of sub-index 1 begun
    // earlier, whose other values, checked above, are still there.
    QCOMPARE(cell(db, "SubObjects0", "varname", "objectindex = 0x2000 AND subindex = 1"),
             QStringLiteral("text:row given again"));
    QCOMPARE(cell(db, "SubObjects0", "defaultvalue", "objectindex = 0x2000 AND subindex = 1"),
             QStringLiteral("null:"));
    QCOMPARE(cell(db, "SubObjects0", "currentvalue", "objectindex = 0x2000 AND subindex = 3"),
             QStringLiteral("text:") + QChar(0x1234));
}

namespace {

// Every row of a table, ordered, as "column=value" texts.
QStringList tableRows(ObjectDataBase &db, const QString &table)
{
    // Ordered by the first two columns so that two projects give the same list whatever the order
    // of insertion. A failed query yields a single marker text, which the caller's demand for more
    // than one row turns into a failure.
    if (!db.executeSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)))
        return {QStringLiteral("<no table>")};
    return db.mSqlResult;
}

using Change = std::function<bool(ObjectDataBase &)>;

} // namespace

void tst_ObjectDataBaseTextForm::everyWrittenTableComesBack_data()
{
    // Change is a std::function, and Qt Test can carry it in a column because of the metatype
    // declarations at the top. It edits the source project before the save; a false from any of
    // its calls fails the test.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("tables"); // compared row by row after the trip

    QTest::newRow("UDS services with sessions on two lines")
        << Change([](ObjectDataBase &db) {
               return db.setUDSServiceSessions(0, UDS::DiagnosticSessionControl, QStringLiteral("0x1,0x2,0x3"))
                   && db.setUDSServiceUserLevels(0, UDS::DiagnosticSessionControl, QStringLiteral("1,3"))
                   && db.setUDSServiceActive(0, UDS::SID(0x85), true)
                   && db.setUDSServiceSessions(0, UDS::SID(0x85), QStringLiteral("0x2"))
                   && db.setUDSServiceActive(0, UDS::ECUReset, false)
                   && db.setUDSServiceSessions(2, UDS::SID(0x27), QStringLiteral("0x3,0x40"))
                   && db.setUDSServiceActive(2, UDS::ReadDataByIdentifier, false);
           })
        << QStringList{"UDSSettings0", "UDSSettings2"};
    // A line of an upgraded project has other services than a new line.
    QTest::newRow("a default service missing")
        << Change([](ObjectDataBase &db) {
               // 17 is 0x11, one of the services a new line starts with. The reader has to take
               // the file's list as the whole list; if it merely added to the defaults, the
               // deleted service would be back.
               return db.executeSql(QStringLiteral("DELETE FROM UDSSettings0 WHERE sid = 17"));
           })
        << QStringList{"UDSSettings0"};
    QTest::newRow("per-line settings copies")
        << Change([](ObjectDataBase &db) {
               ObjectDataBase other;
               return other.createNewDataBase()
                   && other.setGeneralSettingsValue(QStringLiteral("selected_baudrates"), QStringLiteral("250,500"))
                   && other.setDescriptionSettingsValue(QStringLiteral("ProductName"), QStringLiteral("Valve, left"))
                   && db.copyGeneralSettingsToNode(&other, 2);
           })
        << QStringList{"GeneralSettings2", "DescriptionSettings2"};
}

// A project saved in the text form and opened again has every table the
// text form writes as it was, and writes the same text again.
void tst_ObjectDataBaseTextForm::everyWrittenTableComesBack()
{
    QFETCH(Change, change);
    QFETCH(QStringList, tables);

    Project source;
    buildSmallProject(*source.db);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(change(*source.db));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.qvxt"));
    // The ending of the name decides the form in these tests: .qvxt is saved as text, .qvxp as a
    // project file that SQLite can open.
    QVERIFY2(source.db->saveDataBase(first), qPrintable(source.db->getLastErrorString()));

    ObjectDataBase back;
    QVERIFY2(back.openDataBase(first, true), qPrintable(back.getLastErrorString()));
    for (const QString &table : qAsConst(tables)) {
        const QStringList rows = tableRows(*source.db, table);
        // Guards the comparison below: the marker of a missing table and an empty table both have
        // fewer than two rows, and two of them would compare equal. A table listed in the data
        // therefore needs at least two rows.
        QVERIFY2(rows.size() > 1, qPrintable(table));
        QCOMPARE(tableRows(back, table), rows);
    }
    const QString second = dir.filePath(QStringLiteral("second.qvxt"));
    QVERIFY(back.saveDataBase(second));
    // The second text must equal the first, so that opening and saving a project repeatedly does
    // not change the file.
    QCOMPARE(lines(readAll(second)), lines(readAll(first)));
}

// Groups of the older text form, which held the last row of a line's UDS
// table and of a per-line settings copy as keys of the group: that row is
// read, and the services line creation made stay beside it.
void tst_ObjectDataBaseTextForm::olderFormOfLineTables()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qvxt"));
    // The keys item, value and sid stand directly in their groups here, without a sub-group per
    // row. sid is decimal in this form: 133 is the service 0x85.
    QVERIFY(writeGoldenWithLineTables(path, "[GeneralSettings0]\nitem=selected_baudrates\nvalue=\"125,250\"\n\n"
                                            "[UDSSettings0]\nactive=1\nsessions=\"1,2\"\nsid=133\nuserlevels=3\n"));
    ObjectDataBase back;
    QVERIFY(back.openDataBase(path, true));
    QCOMPARE(tableRows(back, QStringLiteral("GeneralSettings0")), QStringList{"selected_baudrates|125,250|"});
    QVERIFY(back.isUDSServiceActive(0, UDS::SID(133)));
    QCOMPARE(back.getUDSServiceSessions(0, UDS::SID(133)), QStringLiteral("1,2"));
    QCOMPARE(back.getUDSServiceUserLevels(0, UDS::SID(133)), QStringLiteral("3"));
    // Five services from the creation of the line plus 133 from the file. In the newer form the
    // file's list replaces the defaults, as the test with a missing default service shows; in this
    // form it is added to them.
    QCOMPARE(back.getUDSServiceActiveCnt(0), quint8(6));
}

void tst_ObjectDataBaseTextForm::serviceIdIsAByte_data()
{
    QTest::addColumn<QByteArray>("group"); // the UDSSettings0 group's lines
    QTest::addColumn<QString>("key");      // the key refused; empty: taken
    // The magnitude of the lowest 64-bit integer, 2 to the power of 63, does not fit a signed
    // 64-bit number, so negating it overflows. The key therefore has to be refused before its sign
    // is applied.
    QTest::newRow("lowest 64-bit id, negated") << QByteArray("-0x-8000000000000000\\active=1\n")
                                               << "-0x-8000000000000000/active";
    QTest::newRow("beyond 64 bits") << QByteArray("0x10000000000000000\\active=1\n") << "0x10000000000000000/active";
    // 0x100 is 256. Cut to a byte it would silently become service 0, so the reader has to check
    // the range on the full number.
    QTest::newRow("beyond a byte") << QByteArray("0x100\\active=1\n") << "0x100/active";
    QTest::newRow("negative") << QByteArray("-0x10\\active=1\n") << "-0x10/active";
    // The sign belongs in front of the prefix if anywhere. A number parser that accepts one after
    // "0x" would read this as -16 and the next key as the valid id 17.
    QTest::newRow("sign after the prefix") << QByteArray("0x-10\\active=1\n") << "0x-10/active";
    QTest::newRow("plus after the prefix") << QByteArray("0x+11\\active=1\n") << "0x+11/active";
    QTest::newRow("older form, lowest 64-bit id")
        << QByteArray("active=1\nsid=-9223372036854775808\n") << "sid";
    QTest::newRow("older form, beyond a byte") << QByteArray("active=1\nsid=256\n") << "sid";
    // 0xff is the highest id that is taken. The empty text in the second column marks a row that
    // has to open without an error.
    QTest::newRow("highest byte") << QByteArray("0xff\\active=1\n") << "";
    QTest::newRow("older form, highest byte") << QByteArray("active=1\nsid=255\n") << "";
}

// A service id of the file outside a byte is refused with its key and the
// line's group, before anything is computed from it: never wrapped, negated
// or left out, so no save after the open can lose it without a word.
void tst_ObjectDataBaseTextForm::serviceIdIsAByte()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ids.qvxt"));
    QVERIFY(writeGoldenWithLineTables(path, "[UDSSettings0]\n" + group));
    ObjectDataBase db;
    // For an accepted id it is not enough that the file opens: the service has to be there and
    // active, under the very id 0xff.
    if (key.isEmpty()) {
        QVERIFY2(db.openDataBase(path, true), qPrintable(db.getLastErrorString()));
        QVERIFY(db.isUDSServiceActive(0, UDS::SID(0xff)));
        return;
    }
    QVERIFY(!db.openDataBase(path, true));
    // The whole message is compared, with the key spelled as in the file but with slashes. In the
    // older form the key is just "sid".
    QCOMPARE(db.getLastErrorString(),
             QStringLiteral("The text file %1 could not be read: the project does not take the value of "
                            "[UDSSettings0] %2 (a UDS service id is a byte, 0x0 to 0xff).")
                 .arg(path, key));
}

// An id beyond a byte that a project file holds, the lowest 64-bit one too,
// is one the reader refuses: the save into the text form is refused with
// the row named, so nothing is written that cannot be read back.
void tst_ObjectDataBaseTextForm::storedIdBeyondAByteIsRefused()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::UDSService service;
    // The structure holds the id in 64 bits, so this value reaches the table uncut. It is also the
    // one id whose negation overflows, which matters when it is printed as a sign and a magnitude.
    service.sid = std::numeric_limits<qint64>::min();
    service.active = true;
    QVERIFY(db.setUDSServices(0, {service}, true));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lowest.qvxt"));
    QVERIFY(!db.saveDataBase(path));
    // The id appears with one sign and the full magnitude, 8 followed by fifteen zeros.
    QVERIFY2(db.getLastErrorString().contains(
                 QLatin1String("UDSSettings0, the row of the service id -0x8000000000000000: "
                               "a UDS service id is a byte, 0x0 to 0xff")),
             qPrintable(db.getLastErrorString()));
    QVERIFY(!QFileInfo::exists(path));
}

namespace {

// Every stored field of a sub-index as text, so that a difference names the
// field.
QStringList subFields(ObjectDataBase &db, quint8 line, quint16 index, quint8 sub)
{
    ObjectDataBase::SUBINDEX_DATA_T d;
    if (!db.getSubIndexData(line, index, sub, d))
        return {QStringLiteral("<absent>")};
    // Six fields carry their name and an equals sign in front of the value: those whose keys the
    // older text form lacks. subIndexColumnsComeBack() finds them by that sign, so no other field
    // may be given one. The metadata is joined as keys, a slash and values.
    return {d.name, QString::number(d.datatype), d.accesstype, d.defaultvalue, d.currentvalue,
            QString::number(d.pdomapping.toUInt()), d.lowlimit, d.uplimit, QString::number(d.size),
            QString::number(d.defaultineds), QString::number(d.limitineds), QString::number(d.refuseread),
            QString::number(d.refusewrite), QStringLiteral("dcfcomponent=%1").arg(d.dcfcomponent),
            QStringLiteral("cyclicread=%1").arg(d.cyclicread), d.allowedaccesstypes,
            QString::number(d.implementation), d.description, d.varname, QString::number(d.category),
            QString::number(d.writedefaulttoeds), QStringLiteral("changedbyuser=%1").arg(d.changedbyuser),
            QStringLiteral("wizardsource=%1").arg(d.wizardsource), QString::number(d.sharedlines),
            QStringLiteral("denotation=") + d.denotation, QString::number(d.managedbyqzt),
            QStringLiteral("signalid=%1").arg(d.signalid), QString::number(d.nvstorage),
            QStringList(d.metadata.keys()).join(',') + '/' + QStringList(d.metadata.values()).join(',')};
}

} // namespace

// The columns that the sub-index editor, a DCF import, the EnergyBus
// assistant and a linked signal set: a project saved in the text form and
// opened again equals the project saved as a project file, field by field;
// a text form without these keys reads them as a new sub-index has them.
void tst_ObjectDataBaseTextForm::subIndexColumnsComeBack()
{
    Project source;
    buildSmallProject(*source.db);
    if (QTest::currentTestFailed())
        return;
    // The six columns under test all get a value that differs from that of a new sub-index, so a
    // column lost on the way shows as a difference.
    ObjectDataBase::SUBINDEX_DATA_T pump;
    pump.name = QStringLiteral("Pump");
    pump.datatype = CAN::UNSIGNED16;
    pump.accesstype = QStringLiteral("rw");
    pump.currentvalue = QStringLiteral("xy");
    pump.cyclicread = true;
    pump.changedbyuser = true;
    pump.dcfcomponent = true;
    pump.wizardsource = 454;
    pump.signalid = 7;
    pump.denotation = QStringLiteral("Left pump");
    QVERIFY(source.db->addSubIndex(0, 0x1018, 2, pump));

    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("plant.qvxp"));
    const QString textFile = dir.filePath(QStringLiteral("plant.qvxt"));
    // Both files are made from the same state of the project. The project file serves as the
    // reference because it keeps the tables themselves, so any difference comes from the text
    // form.
    QVERIFY(source.db->exportDatabase(projectFile));
    QVERIFY2(source.db->saveDataBase(textFile), qPrintable(source.db->getLastErrorString()));

    ObjectDataBase fromProject;
    QVERIFY(fromProject.openDataBase(projectFile, true));
    ObjectDataBase fromText;
    QVERIFY(fromText.openDataBase(textFile, true));
    for (quint8 sub : {0, 1, 2})
        QCOMPARE(subFields(fromText, 0, 0x1018, sub), subFields(fromProject, 0, 0x1018, sub));
    QCOMPARE(subFields(fromText, 2, 0x1A00, 0x0A), subFields(fromProject, 2, 0x1A00, 0x0A));
    // With the last argument true the denotation is given in place of the name "Pump".
    QCOMPARE(fromText.getSubIndexName(0, 0x1018, 2, true), QStringLiteral("Left pump"));

    // The same file without the keys a text form held before.
    QByteArray older;
    for (const QByteArray &line : readAll(textFile).split('\n')) {
        // The four backslashes stand for one literal backslash in the file. It ties the match to
        // the start of a column name, so "0x1018\0x2\signalid=7" is dropped while a value that
        // merely contains such a word is kept.
        static const QRegularExpression newKey(
            QStringLiteral("\\\\(cyclicread|changedbyuser|dcfcomponent|wizardsource|signalid|denotation)="));
        if (!newKey.match(QString::fromUtf8(line)).hasMatch())
            older += line + '\n';
    }
    const QString olderFile = dir.filePath(QStringLiteral("older.qvxt"));
    {
        QFile file(olderFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    ObjectDataBase fromOlder;
    QVERIFY(fromOlder.openDataBase(olderFile, true));
    // Starts from the fields of the complete project and resets those with an equals sign:
    // "wizardsource=454" becomes "wizardsource=0", and "denotation=Left pump" becomes
    // "denotation=". The others have to be the same as in the reference.
    QStringList expected = subFields(fromProject, 0, 0x1018, 2);
    for (QString &field : expected) {
        if (field.contains(QLatin1Char('=')))
            field = field.section(QLatin1Char('='), 0, 0) + (field.startsWith(QLatin1String("denotation")) ? "=" : "=0");
    }
    QCOMPARE(subFields(fromOlder, 0, 0x1018, 2), expected);
}

void tst_ObjectDataBaseTextForm::numbersStoredAsBySingleWrites_data()
{
    QTest::addColumn<QByteArray>("value");
    // In an integer column SQLite turns "007" into 7 and "1e3" into 1000, stores "1.5" as a real
    // number and leaves "0x10", "12a" and "-" as text. The row of twenty nines exceeds the 64-bit
    // range, whose upper end is 9223372036854775807; the negative number of nineteen digits is its
    // lower end.
    for (const char *value : {"7", "-3", "0", "007", "-0", "+5", "123456789012345678", "1234567890123456789",
                              "99999999999999999999", "-9223372036854775808", "1.5", "1e3", "0x10", "12a", "-"})
        QTest::newRow(value) << QByteArray(value);
}

// A value of the text form in a column of integer affinity (size, category)
// and of text affinity (varname) is stored with the type and value that the
// single write of the same text stores: a number as the integer it is, any
// other text as SQLite converts it.
void tst_ObjectDataBaseTextForm::numbersStoredAsBySingleWrites()
{
    QFETCH(QByteArray, value);
    Project source;
    buildSmallProject(*source.db);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString textFile = dir.filePath(QStringLiteral("plant.qvxt"));
    QVERIFY2(source.db->saveDataBase(textFile), qPrintable(source.db->getLastErrorString()));
    const QStringList columns{QStringLiteral("size"), QStringLiteral("category"), QStringLiteral("varname")};
    QByteArray text = readAll(textFile);
    for (const QString &column : columns) {
        // The line break in front ties the search to the start of a line, so the key is not found
        // inside a longer one.
        const QByteArray key = "\n0x1018\\0x1\\" + column.toLatin1() + '=';
        const int at = text.indexOf(key);
        QVERIFY2(at >= 0, key.constData());
        const int end = text.indexOf('\n', at + key.size());
        // Replaces what stands between the equals sign and the end of the line. For "size" the key
        // has 17 characters, so with the key at 100 and the line ending at 120, three characters
        // from 117 on are exchanged. Offsets shift with each replacement, hence the new search per
        // column.
        text.replace(at + key.size(), end - at - key.size(), value);
    }
    {
        QFile file(textFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    ObjectDataBase fromText;
    QString error;
    QVERIFY2(read(fromText, textFile, &error), qPrintable(error));
    const QString row = QStringLiteral("objectindex = 4120 AND subindex = 1");
    for (const QString &column : columns) {
        // The reference: the same text is written into the source project as a single value. The
        // text file was saved before this, so it is not affected.
        source.db->setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x1018"), QStringLiteral("1"),
                                       column, QString::fromLatin1(value));
        // cell() includes the storage type, so an integer 7 on one side and a text "7" on the
        // other would fail.
        QCOMPARE(cell(fromText, QStringLiteral("SubObjects0"), column, row),
                 cell(*source.db, QStringLiteral("SubObjects0"), column, row));
    }
}

// Descriptions of blank lines only, as a block of ";;" lines imports them,
// are written and read back as they are; the open project keeps them too.
void tst_ObjectDataBaseTextForm::blankDescriptionsComeBack()
{
    // Line breaks, blanks with a tab and a no-break space. In plain text columns such values
    // become empty when a project is written, as writingNormalisesTheProject() shows; descriptions
    // are the exception tested here.
    const QStringList blanks{QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("  \n\t"),
                             QString(QChar(0x00A0))};
    Project source;
    QVERIFY(source.db->createNewDataBase());
    for (int i = 0; i < blanks.size(); ++i) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(i);
        object.description = blanks.at(i);
        QVERIFY(source.db->addIndex(0, quint16(0x2000 + i), object));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Value %1").arg(i);
        sub.accesstype = QStringLiteral("rw");
        sub.description = blanks.at(i);
        QVERIFY(source.db->addSubIndex(0, quint16(0x2000 + i), 0, sub));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.qvxt"));
    QVERIFY2(source.db->saveDataBase(path), qPrintable(source.db->getLastErrorString()));

    ObjectDataBase back;
    QVERIFY2(back.openDataBase(path, true), qPrintable(back.getLastErrorString()));
    // The source is checked after its save as well, because writing normalises the open project
    // and could have emptied the descriptions there.
    for (ObjectDataBase *db : {source.db, &back}) {
        for (int i = 0; i < blanks.size(); ++i) {
            ObjectDataBase::INDEX_DATA_T object;
            QVERIFY(db->getIndexData(0, quint16(0x2000 + i), object));
            QCOMPARE(object.description, blanks.at(i));
            ObjectDataBase::SUBINDEX_DATA_T sub;
            QVERIFY(db->getSubIndexData(0, quint16(0x2000 + i), 0, sub));
            QCOMPARE(sub.description, blanks.at(i));
        }
    }
}

namespace {

// Saves the small project as a project file at projectFile and changes it
// there by statement, with value bound, as a damaged or hand-made file is.
void alterSmallProject(const QString &projectFile, const QString &statement, const QVariant &value)
{
    {
        // The block ends the life of the source project before its file is opened a second time
        // below, so that no other connection is at work on it.
        Project source;
        buildSmallProject(*source.db);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(source.db->saveDataBase(projectFile));
    }
    int altered = -1;
    QString alterError;
    {
        // The block makes sure that the connection object and the query are gone before
        // removeDatabase() is called, which Qt requires for a connection that is no longer in use.
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
        file.setDatabaseName(projectFile);
        if (file.open()) {
            QSqlQuery q(file);
            q.prepare(statement);
            q.addBindValue(value);
            if (q.exec())
                altered = q.numRowsAffected();
            alterError = q.lastError().text();
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alter"));
    // The statement has to change exactly one row. None would leave an intact file and make the
    // calling test meaningless; -1 means that the file did not open or the statement failed, and
    // then the error text is shown.
    QVERIFY2(altered == 1, qPrintable(alterError));
}

} // namespace

void tst_ObjectDataBaseTextForm::storedValueThatIsNoInteger_data()
{
    QTest::addColumn<QString>("statement"); // alters the project file, with value bound
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("named");     // the table and row the refusal names; empty: written
    // 34 is 0x22, one of the services a new line starts with, so the row exists. SQLite keeps a
    // value of another kind in an integer column if it cannot convert it, which is how these rows
    // come about.
    const QString sid = QStringLiteral("UPDATE UDSSettings0 SET sid = ? WHERE sid = 34");
    QTest::newRow("service id, a hexadecimal text")
        << sid << QVariant(QStringLiteral("0x22")) << "UDSSettings0, the row of the service id '0x22'";
    QTest::newRow("service id, a word") << sid << QVariant(QStringLiteral("abc"))
                                        << "UDSSettings0, the row of the service id 'abc'";
    // A byte array is bound as a blob. The message shows it in SQL notation as X'22', a text in
    // quotes and a real number bare, so the kind of the value can be seen.
    QTest::newRow("service id, bytes") << sid << QVariant(QByteArray("\x22", 1))
                                       << "UDSSettings0, the row of the service id X'22'";
    QTest::newRow("service id, a real number") << sid << QVariant(34.5)
                                               << "UDSSettings0, the row of the service id 34.5";
    // SQLite converts "133" to the integer 133 on its way into the column. The row is therefore
    // valid, and the save has to succeed.
    QTest::newRow("service id, a text of digits is an integer") << sid << QVariant(QStringLiteral("133"))
                                                                << QString();
    // Here the id is intact, so the row is named by it as 0x22 and the offending flag follows.
    const QString active = QStringLiteral("UPDATE UDSSettings0 SET active = ? WHERE sid = 34");
    QTest::newRow("active flag, a text") << active << QVariant(QStringLiteral("yes"))
                                         << "UDSSettings0, the row of the service id 0x22: its active flag 'yes'";
    QTest::newRow("active flag, a real number") << active << QVariant(0.5)
                                                << "UDSSettings0, the row of the service id 0x22: its active flag 0.5";
    // An object's own index is the table's integer key: only the
    // sub-index rows can hold another kind of value there.
    QTest::newRow("object index of a sub-index row, a text")
        << QStringLiteral("UPDATE SubObjects0 SET objectindex = ? WHERE objectindex = 4120 AND subindex = 1")
        << QVariant(QStringLiteral("0x1018")) << "SubObjects0, the row of the object index '0x1018'";
    QTest::newRow("sub-index, a real number")
        << QStringLiteral("UPDATE SubObjects0 SET subindex = ? WHERE objectindex = 4120 AND subindex = 1")
        << QVariant(1.5) << "SubObjects0, the row of the object index 0x1018 and the sub-index 1.5";
}

// A project file whose tables hold a key or flag that is no integer, as only
// a damaged or hand-made file does: the save into the text form is refused
// with the table and row named and leaves the earlier text file as it was,
// never writing some number made of the value.
void tst_ObjectDataBaseTextForm::storedValueThatIsNoInteger()
{
    QFETCH(QString, statement);
    QFETCH(QVariant, value);
    QFETCH(QString, named);

    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("plant.qvxp"));
    alterSmallProject(projectFile, statement, value);
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase db;
    // Opening such a project file succeeds; it is the save as text that refuses the value.
    QVERIFY2(db.openDataBase(projectFile, true), qPrintable(db.getLastErrorString()));
    const QString textFile = dir.filePath(QStringLiteral("plant.qvxt"));
    {
        QFile earlier(textFile);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // A text file that exists already, to show that a refused save leaves it byte for byte as
        // it was.
        earlier.write("[MiscSettings]\nComment=earlier\n");
    }
    if (named.isEmpty()) {
        QVERIFY2(db.saveDataBase(textFile), qPrintable(db.getLastErrorString()));
        ObjectDataBase back;
        QVERIFY2(back.openDataBase(textFile, true), qPrintable(back.getLastErrorString()));
        // The row of service 34 now bears the id 133 and was active, so it has to be found active
        // under the new id after the trip.
        QVERIFY(back.isUDSServiceActive(0, UDS::SID(133)));
        return;
    }
    QVERIFY(!db.saveDataBase(textFile));
    // named covers the table and the row, in some rows also the flag; the message goes on after
    // that, so its beginning is compared.
    QVERIFY2(db.getLastErrorString().startsWith(
                 QStringLiteral("The text file %1 could not be written: %2").arg(textFile, named)),
             qPrintable(db.getLastErrorString()));
    QCOMPARE(readAll(textFile), QByteArray("[MiscSettings]\nComment=earlier\n"));
}

using Look = std::function<QStringList(ObjectDataBase &)>;

void tst_ObjectDataBaseTextForm::storedValueTheTextFormCannotRead_data()
{
    QTest::addColumn<QString>("statement"); // alters the project file, with value bound
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("named"); // the refusal after the file's name; empty: written
    QTest::addColumn<Look>("look");     // what the project read back holds as the source does

    // A template with the column as %1 and the expression for the new value as %2, which is either
    // a plain placeholder or one wrapped in a cast. The row it changes is the sub-index Vendor-ID.
    const QString sub = QStringLiteral("UPDATE SubObjects0 SET %1 = %2 WHERE objectindex = 4120 AND subindex = 1");
    // The function is stored in the test table and called long after this one has returned, so
    // index and sub-index are captured by copy.
    const auto subRow = [](quint16 index, quint8 subIndex) {
        return Look([=](ObjectDataBase &db) { return subFields(db, 0, index, subIndex); });
    };
    const QString vendorRow = QStringLiteral("SubObjects0, the row of the object index 0x1018 and the sub-index 0x1");
    // 300 is 0x12c. Cut to a byte it would be 0x2c, a valid sub-index that the project does not
    // have, which is why the value is refused instead of shortened.
    QTest::newRow("sub-index beyond a byte")
        << sub.arg(QStringLiteral("subindex"), QStringLiteral("?")) << QVariant(300)
        << "SubObjects0, the row of the object index 0x1018 and the sub-index 0x12c: a sub-index is 0x0 to 0xff"
        << Look();
    QTest::newRow("sub-index negative")
        << sub.arg(QStringLiteral("subindex"), QStringLiteral("?")) << QVariant(-1)
        << "SubObjects0, the row of the object index 0x1018 and the sub-index -0x1: a sub-index is 0x0 to 0xff"
        << Look();
    QTest::newRow("highest sub-index") << sub.arg(QStringLiteral("subindex"), QStringLiteral("?")) << QVariant(255)
                                       << QString() << subRow(0x1018, 0xff);
    // 70000 is 0x11170; its lower 16 bits would name the object 0x1170.
    QTest::newRow("object index of a sub-index beyond 16 bits")
        << sub.arg(QStringLiteral("objectindex"), QStringLiteral("?")) << QVariant(70000)
        << "SubObjects0, the row of the object index 0x11170 and the sub-index 0x1: an object index is 0x0 to 0xffff"
        << Look();
    QTest::newRow("object index of a sub-index negative")
        << sub.arg(QStringLiteral("objectindex"), QStringLiteral("?")) << QVariant(-1)
        << "SubObjects0, the row of the object index -0x1 and the sub-index 0x1: an object index is 0x0 to 0xffff"
        << Look();
    // The upper end of the range, 0xFFFF, is accepted, and the row is looked for under this index
    // after the trip.
    QTest::newRow("highest object index of a sub-index")
        << sub.arg(QStringLiteral("objectindex"), QStringLiteral("?")) << QVariant(0xFFFF) << QString()
        << subRow(0xFFFF, 1);
    QTest::newRow("object index beyond 16 bits")
        << QStringLiteral("UPDATE Objects0 SET objectindex = ? WHERE objectindex = 4120") << QVariant(70000)
        << "Objects0, the row of the object index 0x11170: an object index is 0x0 to 0xffff" << Look();
    QTest::newRow("service id beyond a byte")
        << QStringLiteral("UPDATE UDSSettings0 SET sid = ? WHERE sid = 34") << QVariant(256)
        << "UDSSettings0, the row of the service id 0x100: a UDS service id is a byte, 0x0 to 0xff" << Look();
    QTest::newRow("highest service id")
        << QStringLiteral("UPDATE UDSSettings0 SET sid = ? WHERE sid = 34") << QVariant(255) << QString()
        << Look([](ObjectDataBase &db) { return tableRows(db, QStringLiteral("UDSSettings0")); });
    // Lines are named in decimal, unlike indexes and ids, so the message has 300 and not 0x12c.
    QTest::newRow("line beyond 255") << QStringLiteral("UPDATE Nodes SET nodeId = ? WHERE nodeId = 2")
                                     << QVariant(300) << "Nodes, the row of the line 300: a line is an integer from 0 to 255"
                                     << Look();

    // Bytes where a text or number belongs, and texts that are no UTF-8,
    // would be written as another text.
    const QByteArray notUtf8("A\xfe");
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // array. A blob stays a blob in a text column, since SQLite's column affinity does not convert
    // it.
    QTest::newRow("blob in a text column of a service")
        << QStringLiteral("UPDATE UDSSettings0 SET sessions = ? WHERE sid = 34") << QVariant(QByteArray("\x00\xff", 2))
        << "UDSSettings0, the row of the service id 0x22: its sessions holds bytes, not a text" << Look();
    // The cast relabels the bound bytes as text without changing them. That is how a text that is
    // no UTF-8 gets into the table: a QString could not carry it. The byte fe does not occur in
    // UTF-8.
    QTest::newRow("no UTF-8 in a text column of a service")
        << QStringLiteral("UPDATE UDSSettings0 SET sessions = CAST(? AS TEXT) WHERE sid = 34") << QVariant(notUtf8)
        << "UDSSettings0, the row of the service id 0x22: its sessions holds bytes that are no UTF-8 text" << Look();
    // The item Comment exists already in the small project, so a plain INSERT could clash with it;
    // replacing counts as one changed row, as alterSmallProject() demands.
    QTest::newRow("blob in a setting")
        << QStringLiteral("INSERT OR REPLACE INTO MiscSettings (item, value) VALUES ('Comment', ?)")
        << QVariant(QByteArray("\x00\xff", 2)) << "MiscSettings, the item 'Comment': its value holds bytes, not a text"
        << Look();
    QTest::newRow("blob in a text column of a sub-index")
        << sub.arg(QStringLiteral("varname"), QStringLiteral("?")) << QVariant(QByteArray("\x00\xff", 2))
        << vendorRow + ": its varname holds bytes, not a text" << Look();
    QTest::newRow("blob in an integer column of a sub-index")
        << sub.arg(QStringLiteral("datatype"), QStringLiteral("?")) << QVariant(QByteArray("\x07", 1))
        << vendorRow + ": its datatype holds bytes, not a text" << Look();
    QTest::newRow("no UTF-8 in a text column of a sub-index")
        << sub.arg(QStringLiteral("defaultvalue"), QStringLiteral("CAST(? AS TEXT)")) << QVariant(notUtf8)
        << vendorRow + ": its defaultvalue holds bytes that are no UTF-8 text" << Look();
    // The name itself lies in the string pool, so the pool row is altered, but the message names
    // the sub-index whose name it is.
    QTest::newRow("no UTF-8 in the name of a sub-index")
        << QStringLiteral("UPDATE Strings SET string = CAST(? AS TEXT) WHERE string = 'Vendor-ID'") << QVariant(notUtf8)
        << vendorRow + ": its name holds bytes that are no UTF-8 text" << Look();
    // Valid sequences of two and three bytes, c3 bc and e2 82 ac. They show that the check refuses
    // malformed bytes and not everything beyond ASCII.
    QTest::newRow("UTF-8 beyond ASCII in a text column of a sub-index")
        << sub.arg(QStringLiteral("defaultvalue"), QStringLiteral("CAST(? AS TEXT)"))
        << QVariant(QByteArray("\xc3\xbc\xe2\x82\xac")) << QString() << subRow(0x1018, 1);
}

// A project file whose rows hold what the text form cannot read back as
// it was (a key outside its range, bytes that are no text): the save into
// the text form is refused with the table and row named and leaves no file;
// a value at the edge of what it reads comes back as it was.
void tst_ObjectDataBaseTextForm::storedValueTheTextFormCannotRead()
{
    QFETCH(QString, statement);
    QFETCH(QVariant, value);
    QFETCH(QString, named);
    QFETCH(Look, look);

    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("plant.qvxp"));
    alterSmallProject(projectFile, statement, value);
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(projectFile, true), qPrintable(db.getLastErrorString()));
    const QString textFile = dir.filePath(QStringLiteral("plant.qvxt"));
    // Rows without a refusal go the whole way: saved, opened again, and compared through look.
    // Rows with a refusal carry an empty Look, which must not be called, and so go past this
    // block.
    if (named.isEmpty()) {
        QVERIFY2(db.saveDataBase(textFile), qPrintable(db.getLastErrorString()));
        ObjectDataBase back;
        QVERIFY2(back.openDataBase(textFile, true), qPrintable(back.getLastErrorString()));
        QCOMPARE(look(back), look(db));
        return;
    }
    QVERIFY(!db.saveDataBase(textFile));
    // The complete message is compared, so the reason after the row counts as well, and nothing
    // may follow it.
    QCOMPARE(db.getLastErrorString(), QStringLiteral("The text file %1 could not be written: %2").arg(textFile, named));
    QVERIFY(!QFileInfo::exists(textFile));
}

// Supplies main() with an application object and runs the class. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ObjectDataBaseTextForm)
#include "tst_objectdatabase_textform.moc"
