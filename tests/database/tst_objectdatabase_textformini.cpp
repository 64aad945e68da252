// The INI notation of the text form against QSettings' INI format: files
// written by our writer read the same through QSettings and are the bytes
// QSettings writes for the same keys; files written by QSettings or by hand
// read the same through our reader; a rich project goes through both.

#include "databasetextconverter.h"
#include "objectdatabase.h"
#include "textformini.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

using Keys = QMap<QString, QVariant>;

// Every key of a file as QSettings reads it.
Keys readWithQSettings(const QString &path, const char *codec = "UTF-8")
{
    // The codec has to be set before the first key is asked for, since QSettings decodes the text
    // of a file as it parses it.
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec(codec);
    Keys keys;
    // allKeys() gives full paths with slashes, such as Objects0/0x2000/name, while keys of the
    // [General] section come without a group. Values keep the type QSettings gives them, so a list
    // or a byte array is compared as such and not as text.
    for (const QString &key : settings.allKeys())
        keys.insert(key, settings.value(key));
    return keys;
}

// Every key of a file as our reader reads it (the last value of a key).
Keys readWithReader(const QByteArray &bytes, const char *codec = "UTF-8")
{
    TextFormIni::Reader reader;
    reader.setData(bytes, QTextCodec::codecForName(codec));
    Keys keys;
    // The callback has to receive full paths, because the map is compared with the one from
    // QSettings. insert() replaces an earlier value, so a key found again in a later section ends
    // with the later value.
    for (const auto &section : reader.sections())
        reader.readSection(section, [&keys](const QString &key, const QVariant &value) { keys.insert(key, value); });
    return keys;
}

// Keys written by QSettings into a new file.
QByteArray writeWithQSettings(const QString &path, const Keys &keys)
{
    {
        // The inner block destroys the QSettings object before the file is opened below; its
        // destructor writes pending changes to disk, and without it the file could be read too
        // early.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile file(path);
    // A file that can't be opened gives an empty array, which then fails the comparison with the
    // expected bytes in the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same keys through our writer: sections and keys in QSettings' order.
QByteArray writeWithWriter(const Keys &keys)
{
    // The first slash divides section from key: SubObjects0/0x2000/0x1/metadata goes to section
    // SubObjects0 with the key 0x2000/0x1/metadata, and rootkey goes to the section with the empty
    // name. Both map levels sort by text, which fixes the order of the output.
    QMap<QString, Keys> sections;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray written;
    {
        // The writer lives in its own block, so whatever it hands to the callback up to and
        // including its destruction is in the array before that is returned.
        TextFormIni::Writer writer(
            [&written](const QByteArray &bytes) {
                // The output may arrive in several pieces, so they are appended; true tells the
                // writer that the piece was taken.
                written += bytes;
                return true;
            },
            QTextCodec::codecForName("UTF-8"));
        // The empty section name sorts first, so root keys are written ahead of the named
        // sections.
        for (auto s = sections.constBegin(); s != sections.constEnd(); ++s) {
            writer.beginSection(s.key());
            for (auto k = s.value().constBegin(); k != s.value().constEnd(); ++k)
                writer.add(k.key(), k.value());
        }
    }
    return written;
}

// Keys and values with every kind of character the notation escapes.
Keys richKeys()
{
    Keys keys;
    // The texts cover what needs quotes (comma, semicolon, equals sign, outer blanks), what needs
    // a backslash escape, and a leading @, which QSettings uses to mark typed values. Some control
    // characters are followed by a hex digit, as in \x01 then 1, to show that the escape doesn't
    // swallow the text after it. The null QString is read back as an empty one, and the two
    // compare equal.
    const QStringList texts{QString(),
                            QStringLiteral("plain"),
                            QStringLiteral("a,b"),
                            QStringLiteral("first; second = third"),
                            QStringLiteral(" leading and trailing "),
                            QStringLiteral("quote \" and backslash \\ and tab\t"),
                            QStringLiteral("line\nbreak\r\nand bell \a"),
                            QStringLiteral("@at the start"),
                            QStringLiteral("@@two"),
                            QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xe6\xb8\xa9\xe5\xba\xa6"),
                            QString(QChar(0x7f)) + QStringLiteral("del"),
                            QStringLiteral("ctrl \x01" "1 and \x1f" "f"),
                            QStringLiteral("nul ") + QChar(0) + QStringLiteral("12"),
                            QStringLiteral("$NODEID+0x180"),
                            QStringLiteral("\"quoted\""),
                            QStringLiteral("x="),
                            QStringLiteral(" ")};
    // The index grows with the position in the list and is written in hex: the first text is
    // stored under Objects0/0x2000/name, the last of the seventeen under Objects0/0x2010/name.
    for (int i = 0; i < texts.size(); ++i)
        keys.insert(QStringLiteral("Objects0/0x%1/name").arg(0x2000 + i, 0, 16), texts.at(i));
    // The length is given because the data starts with zero bytes, at which a plain C string would
    // end. The last two of the eight bytes are the characters 0 and a, both hex digits directly
    // after a byte that needs an escape.
    keys.insert(QStringLiteral("SubObjects0/0x2000/0x1/metadata"), QByteArray("\x00\x00\x00\x01\xff\x7f" "0a", 8));
    keys.insert(QStringLiteral("SubObjects0/0x2000/0x2/metadata"), QByteArray("0"));
    keys.insert(QStringLiteral("SubObjects0/0x2000/0x2/defaultvalue"), QStringLiteral("0x1"));
    // A space, a percent sign and non-ASCII letters in a key are percent-encoded in the file, by
    // other rules than those for values.
    keys.insert(QStringLiteral("GeneralSettings/key with space"), QStringLiteral("1"));
    keys.insert(QStringLiteral("GeneralSettings/per%cent"), QStringLiteral("2"));
    keys.insert(QString::fromUtf8("GeneralSettings/gr\xc3\xb6\xc3\x9f" "e_\xe2\x82\xac"), QStringLiteral("3"));
    // A slash inside the key part stays part of the key below its section; the file shows it as a
    // backslash.
    keys.insert(QStringLiteral("GeneralSettings/nested/deeper"), QStringLiteral("4"));
    // QSettings keeps its root keys in [General] and therefore writes a real group of that name as
    // [%General]. This key and rootkey below need both forms in one file.
    keys.insert(QStringLiteral("General/in a group named General"), QStringLiteral("5"));
    keys.insert(QStringLiteral("rootkey"), QStringLiteral("6"));
    // Text order puts Nodes/10 before Nodes/2, so output sorted by number would differ.
    keys.insert(QStringLiteral("Nodes/10/name"), QStringLiteral("ten"));
    keys.insert(QStringLiteral("Nodes/2/name"), QStringLiteral("two"));
    return keys;
}

// QVERIFY and QCOMPARE return from the function they stand in, so this helper has to return void,
// and a failure here ends the helper but not the calling test. The file is closed on return,
// before a caller reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

// Qt Test runs the private slots in the order of declaration; a slot ending in _data isn't a test
// itself but supplies the rows for the test of the same name.
class tst_ObjectDataBaseTextFormIni : public QObject
{
    Q_OBJECT

private slots:
    void writerWritesTheBytesOfQSettings();
    void readerReadsFilesOfQSettings();
    void readerReadsHandWrittenFiles_data();
    void readerReadsHandWrittenFiles();
    void charactersBeyondTheBasicPlane();
    void richProjectThroughBothStores();
    void objectRowsInTheOrderOfQSettings_data();
    void objectRowsInTheOrderOfQSettings();
    void rowsOutOfOrderAndSplit();
    void groupSpreadOverRootAndSections();
};

void tst_ObjectDataBaseTextFormIni::writerWritesTheBytesOfQSettings()
{
    QTemporaryDir dir;
    const Keys keys = richKeys();
    const QByteArray ours = writeWithWriter(keys);
    const QByteArray theirs = writeWithQSettings(dir.filePath(QStringLiteral("q.ini")), keys);
    // The comparison by lines comes first because its failure names the first line that differs.
    // The byte comparison after it also catches differences that decoding as UTF-8 could hide.
    QCOMPARE(QString::fromUtf8(ours).split(QLatin1Char('\n')), QString::fromUtf8(theirs).split(QLatin1Char('\n')));
    QCOMPARE(ours, theirs);

    // And QSettings reads back what was given.
    const QString path = dir.filePath(QStringLiteral("ours.ini"));
    writeFile(path, ours);
    QCOMPARE(readWithQSettings(path), keys);
}

void tst_ObjectDataBaseTextFormIni::readerReadsFilesOfQSettings()
{
    QTemporaryDir dir;
    const Keys keys = richKeys();
    const QByteArray theirs = writeWithQSettings(dir.filePath(QStringLiteral("q.ini")), keys);
    // The expected side is the map that was given to QSettings, so the reader has to restore the
    // types too, for example a QByteArray for metadata.
    QCOMPARE(readWithReader(theirs), keys);
}

void tst_ObjectDataBaseTextFormIni::readerReadsHandWrittenFiles_data()
{
    // The rows hold input without an expected result, because the test takes QSettings' own
    // reading of the same bytes as the measure.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("comments and blank lines") << QByteArray("; comment\n\n[Objects0]\n  ; indented comment\n"
                                                           "0x2000\\name = spaced value  \n0x2001\\name=a ; rest\n");
    // The byte order mark must not become part of the first section name, and the backslash at the
    // end of a line joins the next line to the value, also when the line ends in CRLF.
    QTest::newRow("CRLF, BOM and continued line")
        << QByteArray("\xef\xbb\xbf[GeneralSettings]\r\nlong=first \\\r\n  second\r\nlist=1, 2 ,3\r\n");
    // A comma outside quotes makes a list, one inside quotes belongs to the text. The unclosed
    // quote and the lone comma are edge cases where the two readers could easily part.
    QTest::newRow("quotes and lists") << QByteArray("[MiscSettings]\na=\"x, y\"\nb=\"q\" , r\nc=\"unclosed\nd=,\n"
                                                    "e=  \"  padded  \"  \n");
    // \x41 and \101 name the same character, A, once in hex and once in octal (64 + 1 = 65). The
    // others are a hex escape cut short by z, an unknown escape, an escape without digits and a
    // backslash before the line end.
    QTest::newRow("escapes") << QByteArray("[MiscSettings]\na=\\x41\\x4z\\101\\q\\\"\nb=\\0\\x31end\nc=tail\\\n"
                                           "d=\\x\ne=sp  \\\n");
    // Objects0/0x2000/name stands in two sections, first as one and then as last. The key below
    // [General] spells out its whole path and so belongs to Objects0, not to a group named
    // General.
    QTest::newRow("sections repeated and nested")
        << QByteArray("[Objects0]\n0x2000\\name=one\n[Objects0\\0x2001]\nname=two\n[Objects0]\n0x2000\\name=last\n"
                      "[General]\nObjects0\\0x2002\\name=root\n[%General]\nx=1\n");
    QTest::newRow("special values") << QByteArray("[MiscSettings]\na=@Invalid()\nb=@String(s)\nc=@@d\n"
                                                  "e=@ByteArray(\\xff\\0)\nf=@x, @y\ng=@@a,b\n");
    // %25 stands for a percent sign and %U20AC for a character given by four hex digits; bad%zz
    // and end% are malformed or cut short and still have to give the same key in both readers.
    QTest::newRow("keys escaped") << QByteArray("[GeneralSettings]\nper%25cent=1\n%U20AC=2\nbad%zz=3\nend%=4\n"
                                                "tab\t = 5\n");
    QTest::newRow("lines without a key") << QByteArray("[GeneralSettings]\njust text\nkey=1\n");
}

void tst_ObjectDataBaseTextFormIni::readerReadsHandWrittenFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hand.ini"));
    writeFile(path, bytes);
    // No expected values are written down here: a row passes when both readers agree on keys,
    // values and types.
    QCOMPARE(readWithReader(bytes), readWithQSettings(path));
    // Windows-1252 text reads the same way.
    QCOMPARE(readWithReader(bytes, "windows-1252"), readWithQSettings(path, "windows-1252"));
}

void tst_ObjectDataBaseTextFormIni::charactersBeyondTheBasicPlane()
{
    // QSettings encodes each half of such a character on its own and so
    // drops it; our writer keeps the character, and QSettings reads it.
    const QString text = QString::fromUtf8("sensor \xf0\x9f\x8c\xa1 ok");
    const Keys keys{{QStringLiteral("Objects0/0x2000/name"), text}};
    const QByteArray ours = writeWithWriter(keys);
    // The four bytes are U+1F321, which a QString holds as the two halves D83C and DF21. They have
    // to stand in the file as plain UTF-8 and not as two escapes.
    QVERIFY(ours.contains("sensor \xf0\x9f\x8c\xa1 ok"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("astral.ini"));
    writeFile(path, ours);
    QCOMPARE(readWithQSettings(path), keys);
    QCOMPARE(readWithReader(ours), keys);
}

void tst_ObjectDataBaseTextFormIni::richProjectThroughBothStores()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
    // The comma has to be written inside quotes; without them QSettings would read a list of two
    // values instead of one string.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("selected_baudrates"), QStringLiteral("125,250")));
    // One value joins several hazards: a leading @, a semicolon, quotes, an equals sign and a
    // trailing backslash, which unescaped would continue the line.
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("Comment"), QStringLiteral("@first; \"second\" = third\\")));
    // Sub-objects are collected for both lines and added in one call, after the objects they
    // belong to exist.
    QList<ObjectDataBase::SubEntry> entries;
    for (quint8 line : {quint8(0), quint8(2)}) {
        // Indices whose texts sort apart from their numbers (0x1a00 before
        // 0x2000, 0x10 after 0x1).
        for (quint16 index : {quint16(0x1000), quint16(0x1A00), quint16(0x2000), quint16(0x2001), quint16(0x6000)}) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QString::fromUtf8("Obj\xc3\xa9t %1, \"%2\"").arg(index, 0, 16).arg(line);
            object.description = QStringLiteral(" padded ");
            object.objecttype = 9;
            if (index == 0x2001)
                object.metadata.insert(QStringLiteral("unit"), QString::fromUtf8("\xc2\xb5m"));
            QVERIFY(db.addIndex(line, index, object));
            // Sub-index 16 is written as 0x10, which sorts as text between 0x1 and 0x2, so the
            // rows can't simply be written in numeric order.
            for (quint8 sub : {quint8(0), quint8(1), quint8(2), quint8(16), quint8(255)}) {
                ObjectDataBase::SubEntry entry;
                entry.line = line;
                entry.index = index;
                entry.subIndex = sub;
                entry.data.name = QStringLiteral("Sub %1; x=y").arg(sub);
                entry.data.datatype = CAN::UNSIGNED32;
                entry.data.accesstype = QStringLiteral("rw");
                entry.data.defaultvalue = QStringLiteral("$NODEID+0x%1").arg(sub, 0, 16);
                entry.data.varname = QStringLiteral("v[%1]").arg(sub);
                if (sub == 16)
                    entry.data.metadata.insert(QStringLiteral("k"), QStringLiteral("v,w"));
                entries << entry;
            }
        }
    }
    QVERIFY(db.addSubIndices(entries));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rich.qvxt"));
    QVERIFY2(db.saveDataBase(path), qPrintable(db.getLastErrorString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ours = file.readAll();

    // QSettings reads our file as our reader does, and writes the same
    // keys back to the same bytes.
    const Keys keys = readWithQSettings(path);
    // A spot check of the key spelling, with lower-case hex and sub-index 255 as 0xff. It also
    // makes sure that the comparisons below don't run on an empty map.
    QVERIFY(keys.contains(QStringLiteral("SubObjects2/0x1a00/0xff/defaultvalue")));
    QCOMPARE(readWithReader(ours), keys);
    // This also leaves again.ini in the directory, which the copy below needs.
    QCOMPARE(writeWithQSettings(dir.filePath(QStringLiteral("again.ini")), keys), ours);

    // A file QSettings wrote reads back into the same project.
    const QString copy = dir.filePath(QStringLiteral("copy.qvxt"));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("again.ini")), copy));
    ObjectDataBase fromQSettings;
    QVERIFY2(fromQSettings.openDataBase(copy, true), qPrintable(fromQSettings.getLastErrorString()));
    for (quint8 line : {quint8(0), quint8(2)}) {
        // The range 0 to 0xFFFF covers each possible 16-bit index, so a missing object and an
        // extra one both fail here, before the contents are compared.
        QCOMPARE(fromQSettings.getIndices(line, 0, 0xFFFF), db.getIndices(line, 0, 0xFFFF));
        for (quint16 index : db.getIndices(line, 0, 0xFFFF)) {
            ObjectDataBase::INDEX_DATA_T a, b;
            QVERIFY(db.getIndexData(line, index, a));
            QVERIFY(fromQSettings.getIndexData(line, index, b));
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.description, a.description);
            QCOMPARE(b.metadata, a.metadata);
            QCOMPARE(fromQSettings.getSubIndices(line, index, 0), db.getSubIndices(line, index, 0));
            for (quint8 sub : db.getSubIndices(line, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T x, y;
                QVERIFY(db.getSubIndexData(line, index, sub, x));
                QVERIFY(fromQSettings.getSubIndexData(line, index, sub, y));
                // contentCompare() gives just a yes or no, so the message names the row, with the
                // index in hex and the sub-index in decimal. The name and metadata are compared
                // again below, where a failure shows both values.
                QVERIFY2(x.contentCompare(y), qPrintable(QStringLiteral("%1 %2").arg(index, 0, 16).arg(sub)));
                QCOMPARE(y.name, x.name);
                QCOMPARE(y.metadata, x.metadata);
            }
        }
    }
    QCOMPARE(fromQSettings.getMiscSettingsValue(QStringLiteral("Comment")),
             QStringLiteral("@first; \"second\" = third\\"));
    QCOMPARE(fromQSettings.getGeneralSettingsValue(QStringLiteral("selected_baudrates")), QStringLiteral("125,250"));
}

void tst_ObjectDataBaseTextFormIni::objectRowsInTheOrderOfQSettings_data()
{
    // The objects and, for each, its sub-objects in the order they are
    // added; with a table without unique keys that holds one row twice.
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("subs");
    QTest::addColumn<bool>("twice");

    // Even with ascending numbers the file order differs from the order of adding: as texts the
    // sub-indices run 0x0, 0x1, 0x10, 0x2, 0xff.
    QTest::newRow("added in key order") << QList<int>{0x1000, 0x1A00, 0x2000} << QList<int>{0, 1, 2, 0x10, 0xFF}
                                        << false;
    QTest::newRow("added out of order") << QList<int>{0x2001, 0x2000, 0x1A00} << QList<int>{0x10, 2, 0, 0xFF, 1}
                                        << false;
    // Texts of different lengths sort unlike their numbers: the expected order is 0x10, 0x100,
    // 0x1f, 0x2, 0x2000, 0x5. 0x10 stands before 0x100 because the slash after it sorts before a
    // digit.
    QTest::newRow("indices of different lengths")
        << QList<int>{0x2000, 0x5, 0x1F, 0x100, 0x2, 0x10} << QList<int>{2, 0x10, 1} << false;
    QTest::newRow("a row twice") << QList<int>{0x2000, 0x1000} << QList<int>{0x10, 2, 1} << true;
    QTest::newRow("a row twice, indices of different lengths")
        << QList<int>{0x2000, 0x5, 0x10} << QList<int>{0x10, 2, 1} << true;
}

void tst_ObjectDataBaseTextFormIni::objectRowsInTheOrderOfQSettings()
{
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, subs);
    QFETCH(bool, twice);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QList<ObjectDataBase::SubEntry> entries;
    for (int index : indices) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(index, 0, 16);
        object.objecttype = 9;
        QVERIFY(db.addIndex(0, quint16(index), object));
        for (int sub : subs) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = quint16(index);
            entry.subIndex = quint8(sub);
            entry.data.name = QStringLiteral("Sub %1").arg(sub);
            entry.data.datatype = CAN::UNSIGNED8;
            entry.data.accesstype = QStringLiteral("rw");
            // Index and sub-index go in as decimal numbers, so 0x2000 with sub-index 0x10 gives
            // v8192_16. The name differs for each row, which lets the check below tell which row a
            // value came from.
            entry.data.varname = QStringLiteral("v%1_%2").arg(index).arg(sub);
            entries << entry;
        }
    }
    QVERIFY(db.addSubIndices(entries));
    // The key of the row added first, which is the one doubled below; for the row "a row twice" it
    // is SubObjects0/0x2000/0x10/varname.
    const QString twiceKey =
        QStringLiteral("SubObjects0/0x%1/0x%2/varname").arg(indices.first(), 0, 16).arg(subs.first(), 0, 16);
    if (twice) {
        // The table as an older schema made it, without unique keys; the
        // first row is added again at the end with another name.
        QVERIFY(db.executeSql(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'SubObjects0'")));
        QVERIFY(!db.mSqlResult.isEmpty());
        // The last character of the result text is cut off, because the rest is run as a statement
        // further down.
        QString schema = db.mSqlResult.first().chopped(1);
        const QString unique = QStringLiteral(", UNIQUE(objectindex, subindex)");
        // If the constraint were spelled differently, remove() would change nothing and the second
        // copy of the row would be refused later; this check stops at the cause.
        QVERIFY(schema.contains(unique));
        schema.remove(unique);
        // The rename has to come first, since the saved statement creates a table under the old
        // name. The rows wait in Kept until they are copied back.
        QVERIFY(db.executeSql(QStringLiteral("ALTER TABLE SubObjects0 RENAME TO Kept")));
        QVERIFY(db.executeSql(schema));
        // Copying in rowid order into the empty table numbers the rows from 1 again, so rowid 1
        // below is still the row added first.
        QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects0 SELECT * FROM Kept ORDER BY rowid")));
        QVERIFY(db.executeSql(QStringLiteral("DROP TABLE Kept")));
        // The copy takes the next free rowid: two objects with three sub-objects give six rows,
        // and the copy becomes the seventh.
        QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects0 SELECT * FROM SubObjects0 WHERE rowid = 1")));
        // Both copies have the same index and sub-index, so the rowid is what tells them apart.
        // The changed name shows which of the two the saved file keeps.
        QVERIFY(db.executeSql(
            QStringLiteral("UPDATE SubObjects0 SET varname = 'later' WHERE rowid = (SELECT max(rowid) FROM SubObjects0)")));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.qvxt"));
    QVERIFY2(db.saveDataBase(path), qPrintable(db.getLastErrorString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ours = file.readAll();

    // Every row once, and the file in the order QSettings writes its keys.
    const Keys keys = readWithQSettings(path);
    // Each sub-object has one varname key, so counting those counts the rows. A key written twice
    // would merge in the map, so the count reveals missing rows, while the byte comparison at the
    // end reveals doubled ones.
    int rows = 0;
    for (const QString &key : keys.keys())
        rows += key.startsWith(QLatin1String("SubObjects0/")) && key.endsWith(QLatin1String("/varname")) ? 1 : 0;
    // The doubled row doesn't add to the expected number: two objects with three sub-objects give
    // 6, although the table holds 7 rows.
    QCOMPARE(rows, indices.size() * subs.size());
    QCOMPARE(keys.value(twiceKey).toString(),
             twice ? QStringLiteral("later") : QStringLiteral("v%1_%2").arg(indices.first()).arg(subs.first()));
    QCOMPARE(writeWithQSettings(dir.filePath(QStringLiteral("again.ini")), keys), ours);
}

void tst_ObjectDataBaseTextFormIni::rowsOutOfOrderAndSplit()
{
    // A hand-edited file: a row's keys out of order, a key given twice
    // (the later value counts, as QSettings reads it), a row split over two
    // sections and an object whose keys are spread out.
    const QByteArray bytes("[SubObjects0]\n0x2000\\0x1\\name=Speed\n0x2000\\0x1\\accesstype=ro\n"
                           "0x2000\\0x1\\defaultvalue=1\n0x2000\\0x2\\defaultvalue=7\n"
                           "0x2000\\0x1\\defaultvalue=2\n[Objects0]\n0x2000\\name=Drive\n0x2001\\name=Other\n"
                           "0x2000\\objecttype=9\n[SubObjects0]\n0x2000\\0x2\\name=Torque\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.qvxt"));
    // In the file a single backslash separates the parts of a key, so 0x2000\0x1\name is the name
    // of sub-index 1 of object 0x2000.
    writeFile(path, bytes);
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(path, true), qPrintable(db.getLastErrorString()));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Drive"));
    // The object type stands after the name of 0x2001, so the reader has to return to the object
    // it had already left.
    QCOMPARE(object.objecttype, 9);
    QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("Other"));
    ObjectDataBase::SUBINDEX_DATA_T speed;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, speed));
    QCOMPARE(speed.name, QStringLiteral("Speed"));
    QCOMPARE(speed.accesstype, QStringLiteral("ro"));
    // The second defaultvalue comes after a key of sub-index 2, and it still has to replace the
    // earlier 1.
    QCOMPARE(speed.defaultvalue, QStringLiteral("2"));
    ObjectDataBase::SUBINDEX_DATA_T torque;
    QVERIFY(db.getSubIndexData(0, 0x2000, 2, torque));
    QCOMPARE(torque.name, QStringLiteral("Torque"));
    // The value comes from the first [SubObjects0] section and the name from the second; the later
    // section must add to the row and not replace it.
    QCOMPARE(torque.defaultvalue, QStringLiteral("7"));
}

// The keys of one group may stand in its own sections, in sections of its
// sub-groups and in root sections, in any order: they are read in the order
// of the file, later values over earlier ones. Settings copies name their
// table's group.
void tst_ObjectDataBaseTextFormIni::groupSpreadOverRootAndSections()
{
    const QByteArray bytes("[General]\nObjects0\\0x2000\\name=fromRoot\nMiscSettings\\Tool=root\n"
                           "[Objects0\\0x2000]\nname=fromSub\nobjecttype=7\n"
                           "[DescriptionSettings2]\nitem=VendorName\nvalue=Copy\n"
                           "[DescriptionSettings]\nVendorName=Acme\n"
                           "[General]\nObjects0\\0x2001\\name=rootTwo\n"
                           "[Objects0]\n0x2000\\name=last\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spread.qvxt"));
    writeFile(path, bytes);
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(path, true), qPrintable(db.getLastErrorString()));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.getIndexData(0, 0x2000, object));
    // The name is given three times, as fromRoot, fromSub and last, in three kinds of section; the
    // one latest in the file counts.
    QCOMPARE(object.name, QStringLiteral("last"));
    // Given just once, in the sub-group's section, the object type has to survive the later
    // [Objects0] section that sets the name again.
    QCOMPARE(object.objecttype, 7);
    QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("rootTwo"));
    QCOMPARE(db.getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Acme"));
    // The key item belongs to [DescriptionSettings2] and must not turn up as a setting of that
    // name, although the section's name begins with DescriptionSettings.
    QVERIFY(!db.existDescriptionSettingsValue(QStringLiteral("item")));
    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("Tool")), QStringLiteral("root"));
}

// The main function made here creates a QCoreApplication without a GUI, so the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_ObjectDataBaseTextFormIni)
#include "tst_objectdatabase_textformini.moc"
