// Object-list import (CSV and ICSV): header forms and separators, the rules
// of object and sub-object lines, copy and delete lists, skipped lines and
// the files that are refused.

#include "csvimporter.h"
#include "importrunner.h"
#include "objectdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using SubAddress = BaseDataImporter::SubAddress;
using AddressList = QList<SubAddress>;

namespace {

// Has 18 columns, and a row with fewer fields may be refused, so the rows below keep their
// trailing empty fields. There are no blanks after the commas because keys are not trimmed, and no
// line break at the end so that a test can choose its own.
const char *const icsvHeader = "index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,"
                               "value,description,size,implementation,haslimit,lowlimit,uplimit,nvstorage";

} // namespace

class tst_CsvImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void headerForms_data();
    void headerForms();
    void lineRules();
    void encodings_data();
    void encodings();
    void copyAndDeleteLists_data();
    void copyAndDeleteLists();
    void skippedLines_data();
    void skippedLines();
    void quotedFieldsAndNamedRows();
    void quotedLineBreakPlantsNoRow();
    void reimportKeepsObject();
    void lineColumn();
    void refusedFiles_data();
    void refusedFiles();

private:
    // The bytes go out unchanged, since line ends and encodings are part of what is tested. A
    // write failure ends the whole program: a truncated list could otherwise look like one that
    // the importer refused.
    QString write(const QByteArray &content)
    {
        const QString path = tmp.filePath(QStringLiteral("list%1.csv").arg(++fileCount));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The caller owns the importer, so it can ask for warnings and for the copy and delete lists
    // after the run. This overload takes a path, the one below the content itself.
    ImportRun import(const QString &path, CsvImporter &importer)
    {
        importer.setDatabase(db);
        importer.setActiveLine(0);
        importer.setImportFileName(path);
        return runImport(importer);
    }
    // For tests that need only the result of the run: the importer and its warnings are gone on
    // return.
    ImportRun import(const QByteArray &content)
    {
        CsvImporter importer;
        return import(write(content), importer);
    }
    // Every sub-object of a line, one text each.
    QStringList dump(quint8 line = 0)
    {
        QStringList out;
        // The result is ordered by index and then by sub-index, not by the order of the rows in
        // the file. The expected lists have to be written in that order.
        for (quint16 index : db->getIndices(line, 0, 0xFFFF)) {
            for (quint8 sub : db->getSubIndices(line, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T s;
                db->getSubIndexData(line, index, sub, s);
                // In the result, i is the implementation, li and ds tell whether limits and
                // default are in the EDS, and w is the separate write flag. The text is filled in
                // step by step, so a name containing something like %5 would itself be taken for a
                // placeholder by a later step.
                out << QStringLiteral("%1/%2 n=%3 t=%4 a=%5 d=%6 m=%7 i=%8 v=%9 l=%10/%11 li=%12 ds=%13 w=%14 nv=%15 desc=%16")
                           .arg(index, 4, 16, QLatin1Char('0'))
                           .arg(sub)
                           .arg(s.name)
                           .arg(s.datatype)
                           .arg(s.accesstype, s.defaultvalue)
                           .arg(s.pdomapping.toUInt())
                           .arg(s.implementation)
                           .arg(s.varname, s.lowlimit, s.uplimit)
                           .arg(int(s.limitineds))
                           .arg(int(s.defaultineds))
                           .arg(s.writedefaulttoeds)
                           .arg(s.nvstorage)
                           .arg(s.description);
            }
        }
        return out;
    }
    // A missing object gets a name that stands out in a failed comparison. Its other fields keep
    // their defaults, so a check on an empty description passes for an absent object as well.
    ObjectDataBase::INDEX_DATA_T object(quint16 index, quint8 line = 0)
    {
        ObjectDataBase::INDEX_DATA_T o;
        if (!db->getIndexData(line, index, o))
            o.name = QStringLiteral("(missing)");
        return o;
    }

    ObjectDataBase *db = nullptr;
    QTemporaryDir tmp;
    int fileCount = 0;
};

void tst_CsvImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

// QtTest calls this even when a check has failed, so the database is released in that case as
// well.
void tst_CsvImporter::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_CsvImporter::headerForms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("objectDescription");

    // The open placeholder is the storage flag: the ICSV rows have a column for it and get 1, the
    // older CSV has none and gets 0. The description at the end stays empty because the text of a
    // row for sub-index 0 goes to the object.
    const QString speed = "2000/0 n=Speed t=6 a=rw d=100 m=1 i=2 v=speed l=0/1000 li=1 ds=1 w=1 nv=%1 desc=";
    // The comment line comes before the header, so the header is not simply the first line of the
    // file.
    QTest::newRow("ICSV with its comment line")
        << QByteArray("# This is an importable ICSV file for the demo project.\n") + icsvHeader
               + "\n0x2000,0,VARIABLE,UNSIGNED16,Speed,speed,rw,yes,1,1,100,Motor speed,0,ManagedVariable,yes,0,1000,yes\n"
        << QStringList{speed.arg(1)} << "Motor speed";
    // The same table with the other separator, which is recognised without any setting. The
    // expected result is identical to that of the commas.
    QTest::newRow("ICSV with semicolons, CRLF")
        << (QByteArray(icsvHeader).replace(',', ';')
            + "\r\n0x2000;0;VARIABLE;UNSIGNED16;Speed;speed;rw;yes;1;1;100;Motor speed;0;ManagedVariable;yes;0;1000;yes\r\n")
        << QStringList{speed.arg(1)} << "Motor speed";
    // The columns have another order and mixed-case keys, yet the same sub-object must result, so
    // columns are found by key and without regard to case. The implementation is given as the
    // number 2 here, not as a word.
    QTest::newRow("older CSV")
        << QByteArray("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,refuseRead,"
                      "refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable\n"
                      "0x2000,0,Speed,UNSIGNED16,rw,100,speed,0,1000,1,yes,0,0,1,,0,VARIABLE,yes\n")
        << QStringList{speed.arg(0)} << "";
    // What the older CSV writer puts in: yes/no flags, "NONE" for no variable.
    QTest::newRow("older CSV as written")
        << QByteArray("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,refuseRead,"
                      "refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable\n"
                      "0x2000,0,Speed,UNSIGNED16,rw,100,NONE,0,1000,no,yes,no,no,1,,0,VARIABLE,yes\n")
        << QStringList{"2000/0 n=Speed t=6 a=rw d=100 m=1 i=0 v= l=0/1000 li=1 ds=0 w=1 nv=0 desc="} << "";
    // Keys are not trimmed: after "index" no key is found.
    QTest::newRow("blanks after the commas")
        << QByteArray("index, sub, datatype, edsname, value\n0x2000, 1, UNSIGNED16, Speed, 5\n")
        << QStringList{"2000/0 n=Object_2000 t=5 a=ro d= m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc="} << "";
    // Without further keys the remaining values are ignored, even the 1 that looks like a
    // sub-index. The object gets defaults: sub-index 0, type 5, read-only, limits 0 to 255. The
    // row still needs its five fields to be accepted at all.
    QTest::newRow("one single key")
        << QByteArray("index\n0x600A,1,2,3,4\n")
        << QStringList{"600a/0 n=Object_600a t=5 a=ro d= m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc="} << "";
    // Columns read only when they are not the first one.
    QTest::newRow("mapable first")
        << QByteArray("mapable,index,sub,datatype,edsname\nyes,0x2000,0,UNSIGNED8,Flag\n")
        << QStringList{"2000/0 n=Flag t=5 a=ro d= m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc="} << "";
}

void tst_CsvImporter::headerForms()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(QString, objectDescription);
    const ImportRun run = import(content);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(dump(), expected);
    // In the single-key row the object is 0x600A, so this asks for one that does not exist and
    // compares its empty default.
    QCOMPARE(object(0x2000).description, objectDescription);
}

void tst_CsvImporter::lineRules()
{
    // Element 1 and 2 leave the data type empty and inherit UNSIGNED32 from their object, hence
    // t=7 and the upper limit 4294967295. Column hasdefault becomes ds and defaultineds becomes w,
    // independently of each other: Element 2 has 0 and 2. "yes" maps to 1 and "tpdo" to 4.
    const QByteArray content = QByteArray(icsvHeader) + "\n"
        "0x2100,0,ARRAY,UNSIGNED32,Table,,ro,no,1,1,2,Table text,0,,no,,,\n"
        "0x2100,1,VARIABLE,,Element 1,,rw,yes,1,0,7,First,0,,no,,,\n"
        "0x2100,2,VARIABLE,,Element 2,,rw,tpdo,0,2,8,,0,VirtualObject,no,,,\n"
        "0x2200,0,VARIABLE,DOMAIN,,,rw,no,1,1,,,0,,no,,,\n"
        "0x2300,3,VARIABLE,DOMAIN,Blob,blob,rw,no,1,1,,,0,,no,,,\n"
        "0x600A,0,VARIABLE,UNSIGNED8,,,const,no,1,1,5,,0,,no,,,\n"
        "0x1600,0,RECORD,UNSIGNED8,Mapping,map,rw,no,1,1,2,,0,,no,,,\n"
        "0x2400,0,VARIABLE,INTEGER8,Limited,,RW,no,1,1,-1,,4,,yes,-5,,\n";
    QCOMPARE(import(content).errors, QStringList());
    // A DOMAIN always gets a made-up variable name, the decimal index followed by the sub-index:
    // 0x2200 is 8704 and gives v_87040, and even the given "blob" is replaced by v_89603. The
    // const object gets implementation 1 with its column empty. For 0x2400 the access "RW" is
    // lowered, and the empty upper limit becomes 127 from INTEGER8 while the given -5 stays.
    QCOMPARE(dump(), (QStringList{
        "1600/0 n=Mapping t=5 a=rw d=2 m=0 i=0 v=map l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2100/0 n=Table t=5 a=ro d=2 m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2100/1 n=Element 1 t=7 a=rw d=7 m=1 i=0 v= l=0/4294967295 li=0 ds=1 w=0 nv=0 desc=First",
        "2100/2 n=Element 2 t=7 a=rw d=8 m=4 i=3 v= l=0/4294967295 li=0 ds=0 w=2 nv=0 desc=",
        "2200/0 n=Object_2200 t=15 a=rw d= m=0 i=2 v=v_87040 l=0/0 li=0 ds=1 w=1 nv=0 desc=",
        "2300/0 n=Highest Subindex supported t=5 a=ro d= m=0 i=1 v= l=0/0 li=0 ds=1 w=1 nv=0 desc=",
        "2300/3 n=Blob t=15 a=rw d= m=0 i=2 v=v_89603 l=0/0 li=0 ds=1 w=1 nv=0 desc=",
        "2400/0 n=Limited t=2 a=rw d=-1 m=0 i=0 v= l=-5/127 li=1 ds=1 w=1 nv=0 desc=",
        "600a/0 n=Object_600a t=5 a=const d=5 m=0 i=1 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
    }));
    // The row for sub-index 0 of an array serves two records: its type UNSIGNED32, code and
    // description go to the object, while the sub-object itself is stored with type 5, the type of
    // a count.
    const ObjectDataBase::INDEX_DATA_T table = object(0x2100);
    QCOMPARE(table.name, QStringLiteral("Table"));
    QCOMPARE(table.datatype, quint16(7));
    QCOMPARE(table.objecttype, 8);
    QCOMPARE(table.description, QStringLiteral("Table text"));
    // A sub-object line for an object no line created gets the object row.
    QCOMPARE(object(0x2300).name, QStringLiteral("Object_2300"));
    // The only row of this object is for sub-index 3, so the object is created as a record,
    // together with a sub-index 0 that no row listed.
    QCOMPARE(object(0x2300).objecttype, 9);
    QCOMPARE(object(0x2400).datatype, quint16(2));
}

void tst_CsvImporter::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    // The degree and euro signs tell the encodings apart. In Windows-1252 they are the single
    // bytes B0 and 80, which are not valid UTF-8 where they stand, so the fallback must set in.
    // The euro sign also rules out Latin-1, which has no such character at 80.
    const QString text = QString::fromUtf8("index,sub,edsname,value,datatype\n0x2000,0,Temperatur \u00b0C \u20ac,1,UNSIGNED8\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    // The mark has to be dropped before the header is read; otherwise it would stick to the first
    // key and no index column would be found.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("Windows-1252") << QTextCodec::codecForName("windows-1252")->fromUnicode(text);
}

// Lists are read as UTF-8 when they are valid UTF-8, else as Windows-1252.
void tst_CsvImporter::encodings()
{
    QFETCH(QByteArray, content);
    QCOMPARE(import(content).errors, QStringList());
    // The same name must come out of all three rows, whatever bytes went in.
    QCOMPARE(db->getIndexName(0, 0x2000), QString::fromUtf8("Temperatur \u00b0C \u20ac"));
}

void tst_CsvImporter::copyAndDeleteLists_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<AddressList>("copies");
    QTest::addColumn<AddressList>("deletes");
    // The rows that do not fit a form are named; a list of nothing but
    // such rows is a failed import.

    QTest::newRow("whole object delete") << QByteArray("d,0x2000\n") << AddressList{}
                                         << AddressList{{0x2000, 0, true}};
    // A third field makes it a single sub-object: the flag in the address is then false and the
    // sub-index counts. For a whole object the flag is true and the sub-index is 0.
    QTest::newRow("sub-object delete") << QByteArray("d,0x2000,1\n") << AddressList{}
                                       << AddressList{{0x2000, 1, false}};
    // Four ways to miss the form: index 0, a sub-index that is no number, a field too many, and no
    // address at all.
    QTest::newRow("refused deletes") << QByteArray("d,0\nd,0x2000,x\nd,1,2,3\nd\n") << AddressList{} << AddressList{};
    // A copy adds two addresses to one flat list, in the order of the row, so whoever reads the
    // list has to take its entries in pairs.
    QTest::newRow("whole object copy") << QByteArray("c,0x2100,0x2000\n")
                                       << AddressList{{0x2100, 0, true}, {0x2000, 0, true}} << AddressList{};
    // With four fields both addresses share the index, and the last two fields are sub-indexes of
    // that one object.
    QTest::newRow("sub-object copy") << QByteArray("c,0x2000,1,2\n")
                                     << AddressList{{0x2000, 1, false}, {0x2000, 2, false}} << AddressList{};
    // Refused are a sub-index copied onto itself, index 0, a lone address, and a row of five
    // fields.
    QTest::newRow("refused copies") << QByteArray("c,0x2000,1,1\nc,0,0x2000\nc,0x2000\nc,1,2,3,4\n") << AddressList{}
                                    << AddressList{};
    // Copies and deletes are gathered in separate lists. Each keeps the order of the file, but how
    // copy and delete rows were interleaved cannot be told from them.
    QTest::newRow("mixed, in file order")
        << QByteArray("d,0x3000\nc,0x2001,0x2002\nd,0x3001,0x10\nc,0x2003,0x2004\n")
        << AddressList{{0x2001, 0, true}, {0x2002, 0, true}, {0x2003, 0, true}, {0x2004, 0, true}}
        << AddressList{{0x3000, 0, true}, {0x3001, 0x10, false}};
}

void tst_CsvImporter::copyAndDeleteLists()
{
    QFETCH(QByteArray, lines);
    QFETCH(AddressList, copies);
    QFETCH(AddressList, deletes);
    CsvImporter importer;
    const ImportRun run = import(write("index,sub,edsname,value,datatype\n" + lines), importer);
    // A row of the table that expects two empty lists stands for a file in which no line was
    // usable. That is an error, with one warning per line; the line breaks are counted to get the
    // number.
    const bool refused = copies.isEmpty() && deletes.isEmpty();
    QCOMPARE(run.errors.size(), refused ? 1 : 0);
    QCOMPARE(importer.getWarnings().size(), refused ? lines.count('\n') : 0);
    // Both lists start with a dummy entry, so the comparison shows that the getters replace the
    // content instead of appending to it, even when they return false.
    AddressList copyList{{1, 1, true}};
    AddressList deleteList{{1, 1, true}};
    QCOMPARE(importer.getCopyList(copyList), !copies.isEmpty());
    QCOMPARE(importer.getDeleteList(deleteList), !deletes.isEmpty());
    QCOMPARE(copyList, copies);
    QCOMPARE(deleteList, deletes);
    // The import only gathers copies and deletes; it does not carry them out, so the database
    // stays empty.
    QCOMPARE(dump(), QStringList());
}

void tst_CsvImporter::skippedLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("row"); // how the error names the row; empty: none
    const QByteArray header = "index,sub,edsname,value,datatype,access\n";
    QTest::newRow("four fields") << header + "0x2000,0,A,1\n"
                                 << "Line 2: the row has 4 fields, an object row at least 5; it was not taken.";
    // Five fields satisfy the general minimum but not this header. The message names the column
    // for which the row has no field.
    QTest::newRow("shorter than a header column")
        << header + "0x2000,0,A,1,UNSIGNED8\n"
        << "Line 2: the row has 5 fields, the header 6; it lacks the column \"access\" and was not taken.";
    QTest::newRow("index not a number") << header + "x2000,0,A,1,UNSIGNED8,rw\n"
                                        << "Line 2: the index \"x2000\" is no number; the row was not taken.";
    // The open field swallows the final line break, but nothing follows it, so the message speaks
    // of the row alone. In the next case three lines follow, the empty one included, and they are
    // counted.
    QTest::newRow("unclosed quote") << header + "0x2000,0,\"A,1,UNSIGNED8,rw\n"
                                    << "Line 2: a quoted field is not closed before the end of the file; the row "
                                       "was not taken.";
    // The rest of the file belongs to the open field: no row of it is read.
    QTest::newRow("unclosed quote before rows")
        << header + "0x2000,0,\"A,1,UNSIGNED8,rw\n0x2001,0,B,1,UNSIGNED8,rw\n\n0x2002,0,C,1,UNSIGNED8,rw"
        << "Line 2: a quoted field is not closed before the end of the file, so the row and the 3 line(s) after it "
           "were not taken.";
    // A first field beginning with c or d makes a copy or delete line.
    QTest::newRow("data line taken as copy line")
        << QByteArray("edsname,index,sub,value,datatype\ncooler,0x2000,0,1,UNSIGNED8\n")
        << "Line 2: a copy row has 3 or 4 fields, this one 5; it was not taken.";
    QTest::newRow("delete line without object") << header + "d,0\n"
                                                << "Line 2: the delete row names no object (index 0); it was not taken.";
    // Line numbers count every line of the file.
    QTest::newRow("comment and empty lines") << header + "\n#0x2000,0,A,1,UNSIGNED8,rw\n\n0x2000,0,A\n"
                                             << "Line 5: the row has 3 fields, an object row at least 5; it was not taken.";
    // No row was refused, yet nothing was imported either. This is still an error, only without
    // any row named below it.
    QTest::newRow("header only") << header << QString();
    // Lines of blanks, such as the lists' own separator lines, are no rows.
    QTest::newRow("blank lines") << header + " \n\t\r\n  \r \n" << QString();
}

// A list from which no row could be taken is a failed import; its error
// names each row and why it was not taken.
void tst_CsvImporter::skippedLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, row);
    CsvImporter importer;
    const ImportRun run = import(write(content), importer);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().startsWith(QLatin1String("Nothing was imported from")), qPrintable(run.errors.first()));
    // The first line of the error is the heading; what follows must be the same list that
    // getWarnings() returns.
    const QStringList rows = run.errors.first().split(QLatin1Char('\n')).mid(1);
    QCOMPARE(rows, row.isEmpty() ? QStringList() : QStringList{row});
    QCOMPARE(importer.getWarnings(), rows);
    QCOMPARE(dump(), QStringList());
}

// Quoted fields keep the separator, doubled quotes and line breaks; rows
// that cannot be taken are named while the others are imported, and the
// line numbers of the notes count the lines inside quoted fields.
void tst_CsvImporter::quotedFieldsAndNamedRows()
{
    CsvImporter importer;
    const ImportRun run = import(write("index,sub,edsname,value,datatype,access,description\n"
                                       "0x2000,0,\"Out, byte\",7,UNSIGNED8,rw,\"He said \"\"hi\"\", twice\"\n"
                                       "0x2001,0,\"Two\r\nlines\",1,UNSIGNED8,rw,\"a\n\n#b\rc\"\n"
                                       "0x2002,0,Short,1,UNSIGNED8\n"
                                       " \n"
                                       "0x2003,0,Plain \"quoted\" word,3,UNSIGNED16,ro,after\n"
                                       "c,\"0x2100\",0x2000\n"
                                       "0x2004,0,\"Unclosed,1,UNSIGNED8,rw,x\n"
                                       "0x2005,0,Inside,1,UNSIGNED8,rw,x\n"),
                                 importer);
    // Two rows were refused, but others were taken, so the run counts as a success and the
    // refusals appear only as warnings.
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(importer.getWarnings(),
             (QStringList{
                 "Line 8: the row has 5 fields, the header 7; it lacks the column \"access\" and was not taken.",
                 "Line 12: a quoted field is not closed before the end of the file, so the row and the 1 line(s) "
                 "after it were not taken."}));
    // Quotes in the middle of an unquoted field are ordinary characters, so the name of 0x2003
    // keeps them. 0x2004 and 0x2005 are absent because the open quote takes in the rest of the
    // file.
    QCOMPARE(dump(), (QStringList{
        "2000/0 n=Out, byte t=5 a=rw d=7 m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2001/0 n=Two\r\nlines t=5 a=rw d=1 m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2003/0 n=Plain \"quoted\" word t=6 a=ro d=3 m=0 i=0 v= l=0/65535 li=0 ds=1 w=1 nv=0 desc=",
    }));
    QCOMPARE(object(0x2000).description, QStringLiteral("He said \"hi\", twice"));
    QCOMPARE(object(0x2001).description, QStringLiteral("a\n\n#b\rc"));
    AddressList copies;
    QVERIFY(importer.getCopyList(copies));
    // The quoted address in the copy row reads the same as the plain one next to it.
    QCOMPARE(copies, (AddressList{{0x2100, 0, true}, {0x2000, 0, true}}));
}

// A list written elsewhere whose description holds a line break inside
// quotes: the text after the break stays in the description, so no row can
// be planted through it.
void tst_CsvImporter::quotedLineBreakPlantsNoRow()
{
    CsvImporter importer;
    // The text after the break is a full row of 18 fields, so it would be accepted as object
    // 0x5109 if the file were split at line breaks before the quotes were taken into account.
    const ImportRun run = import(write(QByteArray("#\n# This is an importable ICSV file for the Pump project.\n#\n")
                                       + icsvHeader + "\r\n"
                                       "0x5108,0x00,VARIABLE,UNSIGNED8,Level,,rw,no,1,1,3,\"Fill level.\r\n"
                                       "0x5109,0x00,VARIABLE,UNSIGNED8,Forged,,rw,no,1,1,7,,1,ManagedVariable,no,0,"
                                       "255,no\r\n\",1,ManagedVariable,no,0,255,no\r\n \r\n"),
                                 importer);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(importer.getWarnings(), QStringList());
    QCOMPARE(db->getIndices(0, 0, 0xFFFF), QList<quint16>{0x5108});
    QCOMPARE(dump(), QStringList{"5108/0 n=Level t=5 a=rw d=3 m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc="});
    // The break, the whole second line and its own line end belong to the description, up to the
    // closing quote. No character is dropped or changed.
    QCOMPARE(object(0x5108).description,
             QStringLiteral("Fill level.\r\n0x5109,0x00,VARIABLE,UNSIGNED8,Forged,,rw,no,1,1,7,,1,ManagedVariable,"
                            "no,0,255,no\r\n"));
}

void tst_CsvImporter::reimportKeepsObject()
{
    const QByteArray header = QByteArray(icsvHeader) + "\n";
    QCOMPARE(import(header + "0x2000,0,RECORD,,Motor,,ro,no,1,1,1,Old text,0,,no,,,\n"
                             "0x2000,1,VARIABLE,UNSIGNED16,Speed,speed,rw,yes,1,1,5,,0,,no,,,\n"
                             "0x2000,2,VARIABLE,UNSIGNED16,Torque,,rw,yes,1,1,6,,0,,no,,,\n")
                 .errors,
             QStringList());
    // The second list gives the existing object another name, type, code and text, and contains
    // nothing for sub-index 2.
    QCOMPARE(import(header + "0x2000,0,VARIABLE,UNSIGNED32,Renamed,,ro,no,1,1,2,New text,0,,no,,,\n"
                             "0x2000,1,VARIABLE,UNSIGNED8,Level,,rw,,1,1,,,0,,no,,,\n")
                 .errors,
             QStringList());
    // The object record is left as the first import made it; the new name reaches only the
    // sub-object 0.
    const ObjectDataBase::INDEX_DATA_T motor = object(0x2000);
    QCOMPARE(motor.name, QStringLiteral("Motor"));
    QCOMPARE(motor.objecttype, 9);
    QCOMPARE(motor.description, QStringLiteral("Old text"));
    // Sub-objects the file lists are replaced whole, the others stay.
    QCOMPARE(dump(), (QStringList{
        "2000/0 n=Renamed t=5 a=ro d=2 m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2000/1 n=Level t=5 a=rw d= m=0 i=0 v= l=0/255 li=0 ds=1 w=1 nv=0 desc=",
        "2000/2 n=Torque t=6 a=rw d=6 m=1 i=0 v= l=0/65535 li=0 ds=1 w=1 nv=0 desc=",
    }));
}

void tst_CsvImporter::lineColumn()
{
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db->addNode(3, node));
    CsvImporter importer;
    importer.setActiveLine(0);
    QCOMPARE(import(write("index,sub,edsname,value,datatype,line\n"
                          "0x2000,0,On three,1,UNSIGNED8,3\n"
                          "0x2001,0,On zero,1,UNSIGNED8,x\n"),
                    importer)
                 .errors,
             QStringList());
    QCOMPARE(db->getIndices(3, 0, 0xFFFF), QList<quint16>{0x2000});
    QCOMPARE(db->getIndices(0, 0, 0xFFFF), QList<quint16>{0x2001});
}

void tst_CsvImporter::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("message");
    // The length is passed because the text contains a zero byte, where the constructor would
    // otherwise stop. The 21 bytes end at the last 0, before the final line break.
    QTest::newRow("binary") << QByteArray("index,sub\n\x00\x01\x02,0,0,0,0\n", 21) << true << "not a text file";
    QTest::newRow("no index column") << QByteArray("sub,edsname,value,datatype,access\n0,A,1,5,rw\n") << true
                                     << "no header line with an \"index\" column";
    QTest::newRow("empty file") << QByteArray("\n\n") << true << "no header line";
    // Empty content is the sign for refusedFiles to use a path that does not exist; the row above
    // therefore contains line breaks rather than nothing.
    QTest::newRow("missing file") << QByteArray() << true << "Cannot open";
    QTest::newRow("no database") << QByteArray("index,sub,a,b,c\n0x2000,0,1,2,3\n") << false << "No project database";
}

void tst_CsvImporter::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, withDatabase);
    QFETCH(QString, message);
    CsvImporter importer;
    if (withDatabase)
        importer.setDatabase(db);
    // A missing file is already turned down when the name is set. The run is started all the same
    // and has to report the error itself.
    QVERIFY(importer.setImportFileName(content.isEmpty() ? QStringLiteral("/no/such.csv") : write(content))
            == !content.isEmpty());
    const ImportRun run = runImport(importer);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(message), qPrintable(run.errors.first()));
    // A refused run ends with the same single 100 as a successful one, so a caller waiting for it
    // is not left hanging; only the error tells the two apart.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(dump(), QStringList());
}

// Supplies main() with an application object for the runs. The moc include stands after the class
// because that class is declared in this source file.
QTEST_MAIN(tst_CsvImporter)
#include "tst_csvimporter.moc"
