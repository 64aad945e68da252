// Profile database (CODB) import into the staging line: the fields of
// object and sub-index lines, limits, index range, copy lines, and the
// compiled-in CiA 301 and 302 profiles as the start-up import reads them.

#include "codbimporter.h"
#include "cohelper.h"
#include "importrunner.h"
#include "objectdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;
using Fields = QMap<QString, QString>;

// Lets a column of expected fields travel through the test table as a QVariant. The alias is
// needed here because the comma in the map type would split the macro argument in two.
Q_DECLARE_METATYPE(Fields)

namespace {

// The node line that the tests in this file import into and read back from. It is the highest
// value a quint8 holds. init() has to add the node before an import can write to it.
constexpr quint8 Line = 255;

// One entry line; fields not given are empty.
QString entry(const QMap<int, QString> &fields)
{
    // Keys are column numbers from 0 to 22; a larger one would write past the end of the vector.
    // The width of 23 is the same that resourceLinesAreComplete demands of the shipped profiles.
    QVector<QString> list(23);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        list[it.key()] = it.value();
    // Joining keeps the empty columns, so {0: "2000", 5: "VAR"} becomes "2000", five colons, "VAR"
    // and 17 more colons. Nothing is escaped: a value with a colon in it would shift the columns
    // behind it.
    return QStringList(list.toList()).join(QLatin1Char(':'));
}

// Column 1, the sub-index, stays empty, and that is what makes this an object line rather than a
// sub-index line. Without a type argument column 7 is empty as well.
QString objectLine(const QString &index, const QString &code, const QString &type = QString())
{
    return entry({{0, index}, {2, QStringLiteral("Object ") + index}, {3, QStringLiteral("mandatory")}, {5, code},
                  {7, type}});
}

// The fields of a sub-object that the table rows compare.
Fields fieldsOf(const Sub &s)
{
    // Numbers are turned into decimal text so that a table row can compare any field as a string.
    // The keys must match those in the rows: a mistyped key yields an empty actual value, which
    // would go unnoticed where the expected value is empty too.
    return {{QStringLiteral("name"), s.name},
            {QStringLiteral("type"), QString::number(s.datatype)},
            {QStringLiteral("access"), s.accesstype},
            {QStringLiteral("allowed"), s.allowedaccesstypes},
            {QStringLiteral("default"), s.defaultvalue},
            {QStringLiteral("low"), s.lowlimit},
            {QStringLiteral("high"), s.uplimit},
            {QStringLiteral("limited"), QString::number(s.limitineds)},
            {QStringLiteral("mapping"), QString::number(s.pdomapping.toUInt())},
            {QStringLiteral("implementation"), QString::number(s.implementation)},
            {QStringLiteral("varname"), s.varname},
            {QStringLiteral("size"), QString::number(s.size)},
            {QStringLiteral("writedefault"), QString::number(s.writedefaulttoeds)}};
}

} // namespace

// QtTest runs all rows on one object of this class. The database is made anew for each row by
// init(), while the temporary directory and the file counter live on, so the counter keeps one run
// from overwriting the file of another.
class tst_CODBImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryLines_data();
    void entryLines();
    void objectRows();
    void indexRange();
    void copyLines_data();
    void copyLines();
    void copiesWithinProjectBound_data();
    void copiesWithinProjectBound();
    void unreadableFile();
    void startUpReference_data();
    void startUpReference();
    void referenceCopies();
    void resourceLinesAreComplete();

private:
    // Writes the lines with CRLF ends, the last one included, and imports the file. The default
    // range begins at 0x1000, so a line whose index reads as 0 is dropped rather than stored.
    ImportRun import(const QStringList &lines, bool copies = false, quint32 first = 0x1000, quint32 last = 0xBFFF)
    {
        const QString path = tmp.filePath(QStringLiteral("profile%1.codb").arg(++files));
        QFile file(path);
        // The QtTest check macros return without a value, so they cannot stand in a helper that
        // returns a result. A failure here is only a warning, and the import still runs on the
        // path.
        if (!file.open(QIODevice::WriteOnly))
            qWarning("cannot write %s", qPrintable(path));
        file.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
        file.close();
        return importFile(path, copies, first, last);
    }
    // A new importer for each run, so no setting carries over from an earlier one. All settings
    // are made before runImport starts it.
    ImportRun importFile(const QString &path, bool copies = false, quint32 first = 0x1000, quint32 last = 0xBFFF)
    {
        CODBImporter importer;
        importer.setDatabase(db);
        importer.setActiveLine(Line);
        importer.setIndexRange(first, last);
        importer.setImportFileName(path);
        importer.setMultipleObjectsFlag(copies);
        ImportRun run = runImport(importer);
        // Exactly one progress value, 100, is expected whether the import succeeds or is refused,
        // because callers learn the end of a run from it.
        if (run.progressValues != QList<int>{100})
            qWarning("run did not end with one progress 100");
        return run;
    }
    // If the sub-object is not there, this warns and returns a default record, whose values may
    // happen to equal the expected ones. Tests that depend on its existence should check that
    // first, as entryLines does.
    Sub sub(quint16 index, quint8 subIndex)
    {
        Sub record;
        if (!db->getSubIndexData(Line, index, subIndex, record))
            qWarning("no sub-object %04x/%d", index, subIndex);
        return record;
    }
    Index object(quint16 index)
    {
        Index record;
        if (!db->getIndexData(Line, index, record))
            qWarning("no object %04x", index);
        return record;
    }
    // A failing QVERIFY in here leaves only this helper; the calling test goes on with its next
    // statement.
    void resetStaging()
    {
        // As the start-up import: the staging line is made anew.
        db->delNode(Line);
        QVERIFY(db->addNode(Line, ObjectDataBase::NODE_DATA_T()));
    }

    ObjectDataBase *db = nullptr;
    QTemporaryDir tmp;
    int files = 0;
};

// QtTest calls this before each data row as well as before each plain test, so a row starts with
// an empty staging line and cannot see the objects of the row before.
void tst_CODBImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(Line, ObjectDataBase::NODE_DATA_T()));
}

// Runs after a failed check too, which is why the database is released here and not at the end of
// the tests. The pointer is cleared so that it does not dangle until the next init().
void tst_CODBImporter::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_CODBImporter::entryLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<Fields>("expected"); // the fields that matter for the row

    // Gives the sub-index lines below a parent with a known object code. Without it the importer
    // would make a placeholder object for them, a case that objectRows covers.
    const QString rec = objectLine(QStringLiteral("2000"), QStringLiteral("RECORD"));
    // Fills index, sub-index, name, type, access, both limits and a default of 3, then sets one
    // more column if asked. Column 0 is always the index, so extraAt can use 0 to mean that there
    // is no extra field; a column set above would be overwritten.
    const auto subLine = [](const QString &sub, const QString &type, const QString &low, const QString &high,
                            const QString &extraField = QString(), int extraAt = 0) {
        QMap<int, QString> f{{0, QStringLiteral("2000")}, {1, sub}, {2, QStringLiteral("Value")}, {7, type},
                             {9, QStringLiteral("rw")}, {15, low}, {17, high}, {19, QStringLiteral("3")}};
        if (extraAt)
            f[extraAt] = extraField;
        return entry(f);
    };
    const QString u16 = QStringLiteral("UNSIGNED16");

    // 0x0080 is 128 and 0x05 is 5. The limits are stored as given even though the low one is the
    // larger, and they do not set the limited flag.
    QTest::newRow("hex low, hex high") << QStringList{rec, subLine("1", u16, "0x0080", "0x05")} << 0x2000 << 1
                                       << Fields{{"low", "128"}, {"high", "5"}, {"limited", "0"}};
    QTest::newRow("decimal high") << QStringList{rec, subLine("1", u16, "0", "1000")} << 0x2000 << 1
                                  << Fields{{"low", "0"}, {"high", "1000"}};
    QTest::newRow("negative") << QStringList{rec, subLine("1", "INTEGER8", "-5", "-1")} << 0x2000 << 1
                              << Fields{{"low", "-5"}, {"high", "-1"}, {"type", "2"}};
    // NODEID counts as 127 in an upper limit: 0x580 is 1408, and 1408 + 127 gives 1535. The low
    // limit 0x581 is simply 1409.
    QTest::newRow("node-id") << QStringList{rec, subLine("1", "UNSIGNED32", "0x581", "0x580+NODEID")} << 0x2000 << 1
                             << Fields{{"low", "1409"}, {"high", "1535"}};
    // The same text stands in both columns: the low limit takes the number before the dash and the
    // high limit the one after it. The dash is not read as a sign here, unlike the leading one in
    // the negative row.
    QTest::newRow("range text") << QStringList{rec, subLine("1", u16, "1-127", "1-127")} << 0x2000 << 1
                                << Fields{{"low", "1"}, {"high", "127"}};
    // The text holds 0x10, which is 16, and the decimal 200. The high limit becomes 200, not the
    // hexadecimal number that comes first.
    QTest::newRow("larger of hex and decimal") << QStringList{rec, subLine("1", u16, "2", "0x10 or 200")} << 0x2000
                                               << 1 << Fields{{"low", "2"}, {"high", "200"}};
    // The letter in the low column discards both limits: the 7 in the high column is ignored and
    // UNSIGNED16 supplies 0 to 65535.
    QTest::newRow("d keeps the type's range") << QStringList{rec, subLine("1", u16, "d", "7")} << 0x2000 << 1
                                              << Fields{{"low", "0"}, {"high", "65535"}};
    QTest::newRow("n keeps the type's range") << QStringList{rec, subLine("1", "INTEGER8", "n", "")} << 0x2000 << 1
                                              << Fields{{"low", "-128"}, {"high", "127"}};
    // The limits fall back one by one: the given 10 stays, and only the empty upper limit is
    // filled from the type.
    QTest::newRow("no upper number") << QStringList{rec, subLine("1", u16, "10", "")} << 0x2000 << 1
                                     << Fields{{"low", "10"}, {"high", "65535"}};
    // Only the text between the brackets is kept as the list of allowed types. The access type
    // itself still comes from column 9.
    QTest::newRow("allowed list") << QStringList{rec, subLine("1", u16, "", "", "d[rw,ro]", 10)} << 0x2000 << 1
                                  << Fields{{"allowed", "rw,ro"}, {"access", "rw"}};
    QTest::newRow("allowed m") << QStringList{rec, subLine("1", u16, "", "", "m", 10)} << 0x2000 << 1
                               << Fields{{"allowed", ""}};
    QTest::newRow("allowed empty") << QStringList{rec, subLine("1", u16, "", "")} << 0x2000 << 1
                                   << Fields{{"allowed", ""}, {"writedefault", "1"}};
    QTest::newRow("mapping y") << QStringList{rec, subLine("1", u16, "", "", "y", 21)} << 0x2000 << 1
                               << Fields{{"mapping", "1"}};
    // On a sub-index line the mapping flag must be exactly "y"; blanks around it leave the object
    // unmapped. A VAR object line accepts the same text, as its first row below shows.
    QTest::newRow("mapping y with blanks") << QStringList{rec, subLine("1", u16, "", "", " y ", 21)} << 0x2000 << 1
                                           << Fields{{"mapping", "0"}};
    // Column 22 is enough for a mapping even when column 21, the plain flag, is empty.
    QTest::newRow("mapping by qualifier") << QStringList{rec, subLine("1", u16, "", "", "d", 22)} << 0x2000 << 1
                                          << Fields{{"mapping", "1"}};
    // An empty access column becomes "ro". With no default given at sub-index 1 the write flag is
    // 0, whereas the rows with the default 3 get 1.
    QTest::newRow("empty access") << QStringList{rec, entry({{0, "2000"}, {1, "1"}, {7, "UNSIGNED8"}})} << 0x2000 << 1
                                  << Fields{{"access", "ro"}, {"writedefault", "0"}, {"default", ""}};
    // An empty default of a string type is replaced by one blank, which also gives the size 1. The
    // write flag stays 0 at sub-index 1; the next row shows that sub-index 0 gets 1 in the same
    // situation.
    QTest::newRow("string without default")
        << QStringList{rec, entry({{0, "2000"}, {1, "1"}, {7, "VISIBLE_STRING"}, {9, "ro"}})} << 0x2000 << 1
        << Fields{{"default", " "}, {"size", "1"}, {"implementation", "1"}, {"writedefault", "0"}, {"type", "9"}};
    QTest::newRow("string sub-index 0 without default")
        << QStringList{rec, entry({{0, "2000"}, {1, "0"}, {7, "VISIBLE_STRING"}, {9, "ro"}})} << 0x2000 << 0
        << Fields{{"default", " "}, {"implementation", "1"}, {"writedefault", "1"}};
    // The variable name is made from the decimal index followed by the sub-index: 0x2000 is 8192,
    // so sub-index 1 gives v_81921.
    QTest::newRow("domain") << QStringList{rec, entry({{0, "2000"}, {1, "1"}, {7, "DOMAIN"}, {9, "rw"}})} << 0x2000
                            << 1 << Fields{{"varname", "v_81921"}, {"implementation", "2"}, {"type", "15"}};

    // The limits 1 and 2 are filled in on purpose. A VAR object line does not take them over, so
    // the first row below expects the range of the type instead, 0 to 65535.
    const auto var = [](const QString &mapping, const QString &allowed, const QString &type,
                        const QString &value = QStringLiteral("5")) {
        return entry({{0, "3000"}, {2, "Var"}, {3, "optional"}, {5, "VAR"}, {7, type}, {9, "rw"}, {10, allowed},
                      {15, "1"}, {17, "2"}, {19, value}, {21, mapping}});
    };
    // An empty column 10 on a VAR object line yields the full list of access types, while on a
    // sub-index line it yields an empty text. The object line also creates sub-index 0, which
    // carries the object's name.
    QTest::newRow("VAR y with blanks") << QStringList{var(" y ", "", u16)} << 0x3000 << 0
                                       << Fields{{"mapping", "1"}, {"allowed", "const,ro,rw,wo,rww,rwr"},
                                                 {"low", "0"}, {"high", "65535"}, {"name", "Var"}, {"default", "5"}};
    QTest::newRow("VAR allowed m") << QStringList{var("n", "m", u16)} << 0x3000 << 0
                                   << Fields{{"mapping", "0"}, {"allowed", ""}};
    // 0x3000 is 12288, and with sub-index 0 appended the variable name becomes v_122880.
    QTest::newRow("VAR domain") << QStringList{var("", "", "DOMAIN", "")} << 0x3000 << 0
                                << Fields{{"varname", "v_122880"}, {"implementation", "2"}};
    QTest::newRow("VAR string") << QStringList{var("", "", "VISIBLE_STRING", "")} << 0x3000 << 0
                                << Fields{{"default", " "}, {"size", "1"}, {"implementation", "1"}};
}

void tst_CODBImporter::entryLines()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(Fields, expected);

    const ImportRun run = import(lines);
    QCOMPARE(run.errors, QStringList());
    // Checked before reading, because sub() would otherwise hand back a default record and a row
    // that expects default values could pass without an import.
    QVERIFY(db->existSubIndex(Line, quint16(index), quint8(subIndex)));
    const Fields actual = fieldsOf(sub(quint16(index), quint8(subIndex)));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(actual.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"").arg(it.key(), actual.value(it.key()),
                                                                              it.value())));
}

// What object lines write, and what sub-index lines change of their object.
void tst_CODBImporter::objectRows()
{
    // One file holds the different kinds of object next to each other, so a rule that leaked from
    // one object into the next would show up. The default range lets 0x1003 in along with the
    // higher indexes.
    const ImportRun run = import({
        entry({{0, "2000"}, {2, "Counters"}, {3, "optional"}, {5, "ARRAY"}, {7, "UNSIGNED32"}}),
        entry({{0, "2000"}, {1, "0"}, {2, "Count"}, {7, "UNSIGNED8"}, {9, "ro"}, {19, "2"}}),
        entry({{0, "2000"}, {1, "1"}, {2, "Counter 1"}, {7, "UNSIGNED32"}, {9, "rw"}}),
        entry({{0, "1003"}, {2, "Errors"}, {5, "ARRAY"}}),
        entry({{0, "1003"}, {1, "0"}, {2, "Count"}, {7, "UNSIGNED8"}, {9, "rw"}}),
        entry({{0, "2100"}, {2, "Mixed case"}, {5, "Array"}}),
        entry({{0, "2100"}, {1, "0"}, {2, "Count"}, {7, "UNSIGNED8"}, {9, "ro"}}),
        entry({{0, "2100"}, {1, "1"}, {2, "Element"}, {7, "UNSIGNED16"}, {9, "rw"}}),
        entry({{0, "2200"}, {1, "1"}, {2, "Without object line"}, {7, "UNSIGNED8"}}),
        entry({{0, "2300"}, {2, "Variable"}, {3, "mandatory"}, {5, "VAR"}, {7, "INTEGER16"}, {9, "rw"}}),
        entry({{0, "2400"}, {2, "Unknown code"}, {5, "DEFTYPE"}}),
        QStringLiteral("# 2500::Comment:::VAR"),
        QStringLiteral(" # 2600 not a comment"),
    });
    QCOMPARE(run.errors, QStringList());

    Index array = object(0x2000);
    QCOMPARE(array.name, QStringLiteral("Counters"));
    QCOMPARE(array.objecttype, 8);
    QCOMPARE(int(array.datatype), 7); // from its sub-index 1
    // "optional" is stored as category 1; the "mandatory" of object 0x2300 further down as 0.
    QCOMPARE(array.category, 1);
    QCOMPARE(int(sub(0x2000, 0).implementation), 1);
    QCOMPARE(int(sub(0x1003, 0).implementation), 0); // communication area

    // Unknown code: a placeholder record, without array rules.
    for (quint16 index : {quint16(0x2100), quint16(0x2200)}) {
        // 0x2100 has the code "Array", which is not recognised because case counts, and 0x2200 has
        // no object line at all. Both objects arise from their sub-index lines, so the name "Mixed
        // case" is lost. The data type stays 5 although sub-index 1 of 0x2100 is UNSIGNED16,
        // unlike in a real array.
        const Index placeholder = object(index);
        QCOMPARE(placeholder.name, QStringLiteral("Object_%1").arg(index, 4, 16, QLatin1Char('0')));
        QCOMPARE(placeholder.objecttype, 9);
        QCOMPARE(int(placeholder.datatype), 5);
    }
    QCOMPARE(int(sub(0x2100, 0).implementation), 0);
    QCOMPARE(db->getSubIndices(Line, 0x2100, 0), (QList<quint8>{0, 1}));

    // A VAR needs only its object line: the object and its sub-index 0 are both created from it.
    const Index variable = object(0x2300);
    QCOMPARE(variable.objecttype, 7);
    QCOMPARE(variable.category, 0);
    QCOMPARE(int(variable.datatype), 3);
    QCOMPARE(sub(0x2300, 0).name, QStringLiteral("Variable"));

    // An unknown code creates nothing by itself; a placeholder appears only once a sub-index line
    // follows, and 0x2400 has none.
    QVERIFY(!db->existIndex(Line, 0x2400));
    QVERIFY(!db->existIndex(Line, 0x2500));
    // The line with a blank first is an entry line; its index reads as 0,
    // outside the range.
    QCOMPARE(db->getIndices(Line, 0, 0x1FFF), QList<quint16>{0x1003});
}

void tst_CODBImporter::indexRange()
{
    // Two indexes lie on the ends of the range and two just outside. Both ends belong to it. Each
    // object has a sub-index line too, since such a line could create a placeholder even where its
    // object line was skipped.
    QStringList lines;
    for (const char *index : {"1FFF", "2000", "5FFF", "6000"}) {
        lines << objectLine(QLatin1String(index), QStringLiteral("RECORD"))
              << entry({{0, index}, {1, "0"}, {7, "UNSIGNED8"}});
    }
    const ImportRun run = import(lines, false, 0x2000, 0x5FFF);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), (QList<quint16>{0x2000, 0x5FFF}));
    QVERIFY(!db->existSubIndex(Line, 0x1FFF, 0));
    QVERIFY(!db->existSubIndex(Line, 0x6000, 0));
}

void tst_CODBImporter::copyLines_data()
{
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("copyFirst");
    QTest::addColumn<bool>("copied");
    QTest::newRow("flag clear") << false << false << false;
    QTest::newRow("flag set") << true << false << true;
    // Lines are handled in file order, so a copy line that precedes its source finds nothing to
    // copy. It is passed over without an error.
    QTest::newRow("before its source") << true << true << false;
}

void tst_CODBImporter::copyLines()
{
    QFETCH(bool, copies);
    QFETCH(bool, copyFirst);
    QFETCH(bool, copied);

    // The import range ends at 0x2000, so only the source lies inside and both valid copy targets
    // lie beyond it. The third copy line has a target that is no hexadecimal number; it creates no
    // object and raises no error.
    QStringList lines{objectLine(QStringLiteral("2000"), QStringLiteral("RECORD")),
                      entry({{0, "2000"}, {1, "0"}, {2, "Count"}, {7, "UNSIGNED8"}, {19, "1"}}),
                      entry({{0, "2000"}, {1, "1"}, {2, "Value"}, {7, "UNSIGNED32"}, {9, "rw"}, {19, "9"}})};
    // A copy target outside the range comes too; text after the source is
    // ignored.
    const QStringList copyLines{QStringLiteral("$2001=2000"), QStringLiteral("$c000=2000 trailing text"),
                                QStringLiteral("$20X1=2000")};
    lines = copyFirst ? copyLines + lines : lines + copyLines;
    const ImportRun run = import(lines, copies, 0x1000, 0x2000);
    QCOMPARE(run.errors, QStringList());

    QList<quint16> expected{0x2000};
    if (copied)
        expected << 0x2001 << 0xC000;
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), expected);
    // A copy line is never read as an entry line.
    QVERIFY(!db->existSubIndex(Line, 0, 0));
    if (copied) {
        QCOMPARE(object(0x2001).name, object(0x2000).name);
        QCOMPARE(db->getSubIndices(Line, 0x2001, 0), (QList<quint8>{0, 1}));
        // The name is compared separately above; here the whole sub-object record must match the
        // source.
        QVERIFY(sub(0x2001, 1) == sub(0x2000, 1));
    }
}

void tst_CODBImporter::copiesWithinProjectBound_data()
{
    QTest::addColumn<bool>("copies");
    QTest::addColumn<int>("targets");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("copies not wanted") << false << 0xDFFF << QString();
    QTest::newRow("a few copies") << true << 8 << QString();
    QTest::newRow("copies past the bound")
        << true << 0xDFFF << "line 3658: with object 0x2d4a the file would make about";
}

// A record of 255 sub-objects copied to every index from 0x2001 on: a few
// hundred kilobytes of lines that would make a project far larger than a
// save writes. Refused, the line and object past the bound named, before
// any line is taken.
void tst_CODBImporter::copiesWithinProjectBound()
{
    QFETCH(bool, copies);
    QFETCH(int, targets);
    QFETCH(QString, refusal);
    QStringList lines{objectLine(QStringLiteral("2000"), QStringLiteral("RECORD"))};
    // Sub-indexes are written in hexadecimal, so these 255 lines run from 0 to fe.
    for (int sub = 0; sub < 255; ++sub)
        lines << entry({{0, "2000"}, {1, QString::number(sub, 16)}, {2, "V"}, {7, "UNSIGNED8"}, {9, "rw"}});
    for (int i = 1; i <= targets; ++i)
        lines << QStringLiteral("$%1=2000").arg(0x2000 + i, 4, 16, QLatin1Char('0'));
    const ImportRun run = import(lines, copies, 0x1000, 0xFFFF);
    if (refusal.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        // The bound counts only when copies are wanted: with the flag clear the same long file
        // imports its single source object.
        QCOMPARE(db->getIndices(Line, 0, 0xFFFF).size(), copies ? 1 + targets : 1);
        return;
    }
    QCOMPARE(run.errors.size(), 1);
    // import() has already advanced the counter, so this names the file it has just written.
    // Another import in between would make the path wrong.
    const QString path = tmp.filePath(QStringLiteral("profile%1.codb").arg(files));
    QVERIFY2(run.errors.first().startsWith(path + QStringLiteral(", ") + refusal), qPrintable(run.errors.first()));
    // Not even the source object is there, which shows that a refusal leaves no partial import
    // behind.
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), QList<quint16>());
}

void tst_CODBImporter::unreadableFile()
{
    const QString path = tmp.filePath(QStringLiteral("gone.codb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1000::X:::VAR::UNSIGNED8\n");
    file.close();
    CODBImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(Line);
    QVERIFY(importer.setImportFileName(path));
    // The name is accepted while the file exists, and the file is removed only then. The failure
    // thus arises when the run opens the file, and it must still end with one progress signal and
    // one error.
    QVERIFY(QFile::remove(path));
    const ImportRun run = runImport(importer);
    QCOMPARE(run.progressCount, 1);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.errors.first().contains(QLatin1String("gone.codb")));
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), QList<quint16>());
}

void tst_CODBImporter::startUpReference_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("CiA 301") << ":/codb/v301.codb";
    QTest::newRow("CiA 302") << ":/codb/v302.codb";
}

// As the main window runs it at start-up: the staging line made anew, the
// profile without copies over 0x1000 to 0x1FFF, the end learnt from
// progress, connected after the start.
void tst_CODBImporter::startUpReference()
{
    QFETCH(QString, resource);
    // Something of an earlier import that must not survive.
    Index old;
    QVERIFY(db->addIndex(Line, 0x2000, old));
    resetStaging();

    CODBImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(Line);
    importer.setIndexRange(0x1000, 0x1FFF);
    QVERIFY(importer.setImportFileName(resource));
    QVERIFY(importer.startImport());
    // The end must still reach a receiver that connects only after startImport() has returned. If
    // it came earlier, the wait below would time out after ten seconds.
    QSignalSpy ended(&importer, &BaseDataImporter::progress);
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toInt(), 100);
    // The database is read only once wait() has returned as well, not on the strength of the
    // progress signal alone.
    QVERIFY(importer.wait());

    QVERIFY(!db->existIndex(Line, 0x2000));
    QCOMPARE(object(0x1000).objecttype, 7);
    QCOMPARE(int(object(0x1000).datatype), int(CAN::UNSIGNED32));
    QCOMPARE(int(sub(0x1000, 0).datatype), int(CAN::UNSIGNED32));
    QCOMPARE(object(0x1000).category, 0);
    QCOMPARE(int(object(0x1001).datatype), int(CAN::UNSIGNED8));
    QCOMPARE(sub(0x1001, 0).accesstype, QStringLiteral("ro"));

    const Index identity = object(0x1018);
    QCOMPARE(identity.objecttype, 9);
    QCOMPARE(identity.name, QStringLiteral("Identity object"));
    QCOMPARE(db->getSubIndices(Line, 0x1018, 0), (QList<quint8>{0, 1, 2, 3, 4}));
    QCOMPARE(int(sub(0x1018, 0).datatype), int(CAN::UNSIGNED8));
    // The default of sub-index 0 equals the highest sub-index listed above.
    QCOMPARE(sub(0x1018, 0).defaultvalue, QStringLiteral("4"));
    for (quint8 s = 1; s <= 4; ++s)
        QCOMPARE(int(sub(0x1018, s).datatype), int(CAN::UNSIGNED32));
    QCOMPARE(sub(0x1018, 1).name, QStringLiteral("Vendor-ID"));

    QCOMPARE(sub(0x1014, 0).defaultvalue, QStringLiteral("$NODEID+0x80"));
    QCOMPARE(sub(0x1400, 1).defaultvalue, QStringLiteral("$NODEID+0x200"));
    QCOMPARE(sub(0x1800, 1).defaultvalue, QStringLiteral("$NODEID+0x180"));
    // 1535 is 0x580 + 127, the same sum as in the node-id row of entryLines_data.
    QCOMPARE(sub(0x1200, 2).uplimit, QStringLiteral("1535"));
    QCOMPARE(int(object(0x1600).objecttype), 9);
    QCOMPARE(db->getSubIndices(Line, 0x1A00, 0).size(), 9);
    // Without copies only PDO 1 is there.
    QCOMPARE(db->getIndices(Line, 0x1400, 0x1BFF), (QList<quint16>{0x1400, 0x1600, 0x1800, 0x1A00}));

    // The flag is the expected value of the checks below, so one test covers both profiles: these
    // objects must exist after importing the second and must be absent after the first.
    const bool v302 = resource.endsWith(QLatin1String("v302.codb"));
    QCOMPARE(db->existIndex(Line, 0x102A), v302);
    QCOMPARE(db->existIndex(Line, 0x1F80), v302);
    QCOMPARE(db->existIndex(Line, 0x1F81), v302);
    QCOMPARE(db->existIndex(Line, 0x1F50), v302);
    QCOMPARE(db->existIndex(Line, 0x1F22), v302);
    if (v302) {
        QCOMPARE(object(0x1F81).objecttype, 8);
        QCOMPARE(int(object(0x1F81).datatype), int(CAN::UNSIGNED32));
        QCOMPARE(int(sub(0x1F50, 1).implementation), 2);
    }
}

void tst_CODBImporter::referenceCopies()
{
    const ImportRun run = importFile(QStringLiteral(":/codb/v302.codb"), true, 0x1000, 0x1FFF);
    QCOMPARE(run.errors, QStringList());
    for (quint16 base : {quint16(0x1400), quint16(0x1600), quint16(0x1800), quint16(0x1A00)}) {
        for (quint16 pdo = 1; pdo <= 3; ++pdo) {
            // Adding two quint16 values gives an int, hence the cast back. With base 0x1400 the
            // loop checks 0x1401 to 0x1403; that 0x1404 does not exist is checked after the loops.
            const quint16 index = quint16(base + pdo);
            QVERIFY(db->objectEqual(db, Line, Line, index, base));
            QCOMPARE(object(index).name, object(base).name);
            const QList<quint8> subs = db->getSubIndices(Line, base, 0);
            QCOMPARE(db->getSubIndices(Line, index, 0), subs);
            for (quint8 s : subs)
                QVERIFY(sub(index, s) == sub(base, s));
        }
    }
    QVERIFY(!db->existIndex(Line, 0x1404));
}

// Every entry line of the shipped profiles names a data type the system
// knows, and every object line a known object code.
void tst_CODBImporter::resourceLinesAreComplete()
{
    // The resource paths are opened directly here, without an importer at work, so the profiles
    // have to be registered first.
    CODBImporter::initResources();
    for (const char *name : {":/codb/v301.codb", ":/codb/v302.codb"}) {
        QFile file{QString::fromLatin1(name)};
        // Text mode turns CRLF into a plain line feed, so removing that one character below leaves
        // nothing behind in the last field.
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), name);
        // Counts the lines that were really checked. Without the minimum at the end, an empty or
        // truncated profile would pass, because the loop would have nothing to complain about.
        int entries = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromLatin1(file.readLine()).remove(QLatin1Char('\n'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('$')))
                continue;
            ++entries;
            const QStringList fields = line.split(QLatin1Char(':'));
            QVERIFY2(fields.size() == 23, qPrintable(line));
            QVERIFY2(COHelper::mapDataTypeString(fields.at(7)) != 0, qPrintable(line));
            QVERIFY2(!fields.at(2).isEmpty(), qPrintable(line));
            // The first double colon right after a four-digit index means an empty sub-index
            // column, hence an object line: "1018::" matches, while "1018:1:" has a sub-index
            // there. Object lines need a known code, sub-index lines an access type.
            if (line.indexOf(QLatin1String("::")) == 4)
                QVERIFY2(QStringList({"VAR", "ARRAY", "RECORD"}).contains(fields.at(5)), qPrintable(line));
            else
                QVERIFY2(!fields.at(9).isEmpty(), qPrintable(line));
        }
        QVERIFY(entries > 100);
    }
}

// Supplies main() with an application object, which the signal spy needs for its event loop. The
// moc include has to follow because the test class is declared in this source file.
QTEST_MAIN(tst_CODBImporter)
#include "tst_codbimporter.moc"
