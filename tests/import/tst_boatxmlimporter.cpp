// XML parameter-group databases: groups and fields, numbers with automatic
// base, reserved fields, the clean-up of incomplete groups and malformed
// files.

#include "boatxmlimporter.h"
#include "edsparser.h"
#include "importrunner.h"
#include "j1939dump.h"
#include "objectdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray field(const QByteArray &name, const QByteArray &bits)
{
    // Order is 1 in every field, yet the "Widths" row expects positions 0 to 4: the position comes
    // from the sequence of the elements.
    return "<Field><Order>1</Order><Name>" + name + "</Name><BitLength>" + bits + "</BitLength></Field>";
}

// Takes the number as text so that rows can pass "0x100" or "019". The description comes back as
// the name of the stored group, not as its desc. Nothing is escaped, so fields may hold any raw
// XML.
QByteArray group(const QByteArray &pgn, const QByteArray &description, const QByteArray &fields)
{
    return "<PGNInfo><PGN>" + pgn + "</PGN><Id>x</Id><Description>" + description + "</Description><Complete>true"
           "</Complete><Fields>" + fields + "</Fields></PGNInfo>";
}

QByteArray document(const QByteArray &groups)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PGNDefinitions Version=\"0.1\"><PGNs>" + groups
           + "</PGNs></PGNDefinitions>\n";
}

} // namespace

class tst_BoatXMLImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groups_data();
    void groups();
    void malformedKeepsEarlierGroups();
    void refusedFile();
    void boundedRead_data();
    void boundedRead();
    void tooManyFields();

private:
    // Uses a new importer and a new file name (db1.bxml, db2.bxml and so on) for each call, but
    // the same project, so a second import within one test adds to the first.
    ImportRun import(const QByteArray &content)
    {
        BoatXMLImporter importer;
        return importContent(importer, db, tmp.filePath(QStringLiteral("db%1.bxml").arg(++fileCount)), content);
    }

    QTemporaryDir tmp;
    int fileCount = 0;
    // Owned by the test object, and set only between init() and cleanup().
    ObjectDataBase *db = nullptr;
};

void tst_BoatXMLImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    // A group of the line from before the import, without SPNs: it stays.
    ObjectDataBase::PGN before;
    before.name = QStringLiteral("before");
    before.direction = 0x55;
    QVERIFY(db->addPGN(0, 7, before));
}

// QtTest calls this even after a failed check, which leaves the test function early, so the
// project is deleted here and not at the end of each test.
void tst_BoatXMLImporter::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_BoatXMLImporter::groups_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QStringList>("expected");
    // PGN 7 from init() opens every expected list; a row that expects only this line says that the
    // import stored nothing.
    const QString kept = QStringLiteral("PGN 7 TX \"before\" prio=0 cycle=0 inhibit=0 desc=\"\"");

    QTest::newRow("24-bit field")
        << group("59392", "ISO Acknowledgement", field("Group Function", "24"))
        << QStringList{kept, "PGN 59392 TX \"ISO Acknowledgement\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"Group Function\" type=22 bits=24 impl=2 var=groupfunction slot=52"};
    // Widths of 8, 16, 32 and 64 bits give slots 53 to 56, while other widths, such as the 4 bits
    // here, give 52. The reserved field gets impl=0 and no variable name but still uses up SPN 5
    // and position 4. Both 0x100 and 0x4 are read as hexadecimal, giving 256 and 4.
    QTest::newRow("slots by width, reserved, positions in field order")
        << group("0x100", "Widths",
                 field("A", "8") + field("B", "16") + field("C", "32") + field("D", "64") + field("RESERVED", "0x4"))
        << QStringList{kept, "PGN 256 TX \"Widths\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"A\" type=5 bits=8 impl=2 var=a slot=53",
                       "  1: SPN 2 \"B\" type=6 bits=16 impl=2 var=b slot=54",
                       "  2: SPN 3 \"C\" type=7 bits=32 impl=2 var=c slot=55",
                       "  3: SPN 4 \"D\" type=27 bits=64 impl=2 var=d slot=56",
                       "  4: SPN 5 \"RESERVED\" type=102 bits=4 impl=0 var= slot=52"};
    // The name stays empty because "Late" comes after RepeatingFields, but the fields that follow
    // are still read.
    QTest::newRow("description after repeating fields")
        << QByteArray("<PGNInfo><PGN>65280</PGN><RepeatingFields>2</RepeatingFields><Description>Late"
                      "</Description><Fields>") + field("A", "8") + "</Fields></PGNInfo>"
        << QStringList{kept, "PGN 65280 TX \"\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"A\" type=5 bits=8 impl=2 var=a slot=53"};
    // The leading 0 selects octal, where 9 is no digit, so the number cannot be converted and the
    // group is dropped with its field.
    QTest::newRow("octal with a 9: group skipped") << group("019", "Octal", field("A", "8")) << QStringList{kept};
    // No data type has 17 bits. One such field removes the whole group, including A and B, which
    // are fine by themselves; the next row shows that 9 bits do have a type.
    QTest::newRow("17-bit field: group removed")
        << group("65281", "Seventeen", field("A", "8") + field("B", "16") + field("C", "17")) << QStringList{kept};
    QTest::newRow("9-bit field: UNSIGNED9")
        << group("65281", "Nine", field("A", "8") + field("B", "16") + field("C", "9"))
        << QStringList{kept, "PGN 65281 TX \"Nine\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"A\" type=5 bits=8 impl=2 var=a slot=53",
                       "  1: SPN 2 \"B\" type=6 bits=16 impl=2 var=b slot=54",
                       "  2: SPN 3 \"C\" type=106 bits=9 impl=2 var=c slot=52"};
    QTest::newRow("no field: group removed") << group("65282", "Empty", "") << QStringList{kept};
    // The second group starts again at SPN 1, so X replaces A, while B and C of the first group
    // remain. The name becomes that of the second.
    QTest::newRow("two PGNInfo with one PGN")
        << group("65283", "First", field("A", "8") + field("B", "8") + field("C", "8"))
               + group("65283", "Second", field("X", "16"))
        << QStringList{kept, "PGN 65283 TX \"Second\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"X\" type=6 bits=16 impl=2 var=x slot=54",
                       "  1: SPN 2 \"B\" type=5 bits=8 impl=2 var=b slot=53",
                       "  2: SPN 3 \"C\" type=5 bits=8 impl=2 var=c slot=53"};
    // S disappears without leaving a gap: B follows A directly as SPN 2 at position 1.
    QTest::newRow("Signed before BitLength writes nothing")
        << group("65284", "Signed",
                 field("A", "8") + "<Field><Name>S</Name><Signed>true</Signed><BitLength>8</BitLength></Field>"
                     + field("B", "8"))
        << QStringList{kept, "PGN 65284 TX \"Signed\" prio=0 cycle=0 inhibit=0 desc=\"\"",
                       "  0: SPN 1 \"A\" type=5 bits=8 impl=2 var=a slot=53",
                       "  1: SPN 2 \"B\" type=5 bits=8 impl=2 var=b slot=53"};
}

void tst_BoatXMLImporter::groups()
{
    QFETCH(QByteArray, groups);
    QFETCH(QStringList, expected);
    const ImportRun run = import(document(groups));
    QCOMPARE(run.progressValues, QList<int>{100});
    // Skipped groups, removed groups and dropped fields are all silent; no row expects an error.
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), expected);
}

void tst_BoatXMLImporter::malformedKeepsEarlierGroups()
{
    // An element inside PGN, where only text may stand, is a reader error. It falls between two
    // sound groups to show that the import keeps 65280, finished before it, and never reaches
    // 65282.
    const QByteArray content = document(group("65280", "Good", field("A", "8"))
                                        + "<PGNInfo><PGN>65281<Sub/></PGN></PGNInfo>"
                                        + group("65282", "After", field("B", "8")));
    const ImportRun run = import(content);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QLatin1String("Expected character data")), qPrintable(run.errors.first()));
    QCOMPARE(db->getPGNs(0, 0x55, false), (QList<quint32>{7, 65280}));
    QCOMPARE(db->getSPNs(0, 65280, 0x55), QList<quint32>{1});

    // A file cut in the middle.
    const ImportRun cut = import(content.left(content.indexOf("<PGNInfo><PGN>65281")) + "<PGNInfo><PGN>65285");
    // The cut file begins with the same sound group, so 65280 is imported again into the same
    // project and must still be listed once. 65285, whose PGN element never ends, leaves nothing
    // behind.
    QCOMPARE(cut.errors.size(), 1);
    QCOMPARE(db->getPGNs(0, 0x55, false), (QList<quint32>{7, 65280}));
}

void tst_BoatXMLImporter::refusedFile()
{
    BoatXMLImporter importer;
    importer.setDatabase(db);
    QVERIFY(!importer.setImportFileName(tmp.filePath(QStringLiteral("none.bxml"))));
    // The run starts although the name was refused. It must still end with progress 100 and report
    // one error.
    const ImportRun run = runImport(importer);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(db->getPGNs(0, 0, false), QList<quint32>{7});
}

void tst_BoatXMLImporter::boundedRead_data()
{
    QTest::addColumn<QString>("kind");
    // The %1 stands for the path, which is filled in when the message is checked. An empty text
    // means that the import has to succeed.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("at the bound") << "bound" << QString();
    // The bound is 64 * 1024 * 1024 = 67108864 bytes, and a file of exactly that size is still
    // accepted.
    QTest::newRow("one byte over the bound")
        << "over" << "%1: the file is too large (67108865 bytes, at most 67108864).";
    QTest::newRow("FIFO") << "fifo" << "%1 is a FIFO, not a regular file.";
}

// A sound group stands at the start of the file: a file refused keeps
// nothing of it, and a FIFO at the name is refused without waiting for a
// writer.
void tst_BoatXMLImporter::boundedRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);

    const QString path = tmp.filePath(QStringLiteral("bounded.bxml"));
    // All rows use the same name in a folder that outlives them. A FIFO left there would make the
    // opening for writing below wait for a reader.
    QFile::remove(path);
    if (kind == QLatin1String("fifo")) {
        // A sound file when the name is given, a FIFO when it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document(group("65280", "Good", field("A", "8"))));
    } else {
        // The document padded with blanks after its end to the size, in
        // pieces, so that the test holds no file of that size.
        const QByteArray content = document(group("65280", "Good", field("A", "8")));
        // Blanks after the root element are legal XML, so the padding changes only the size and
        // the file at the bound must import without an error.
        const qint64 size = EdsParser::MaxFileSize + (kind == QLatin1String("over") ? 1 : 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(content) == content.size());
        // Pieces of 1 MiB; the qMin() below shortens the last one so that the file ends exactly at
        // the wanted size.
        const QByteArray piece(1 << 20, ' ');
        while (file.size() < size)
            QVERIFY(file.write(piece.constData(), qMin<qint64>(piece.size(), size - file.size())) > 0);
        file.close();
        QCOMPARE(QFileInfo(path).size(), size);
    }

    BoatXMLImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(0);
    // Succeeds in every row, even for the file that is too large, so the refusal has to come from
    // the run itself.
    QVERIFY(importer.setImportFileName(path));
    if (kind == QLatin1String("fifo")) {
        // mkfifo() fails when the name is taken, so the regular file has to go first.
        QVERIFY(QFile::remove(path));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    const ImportRun run = runImport(importer);
    QCOMPARE(run.progressValues, QList<int>{100});
    if (refusal.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(db->getPGNs(0, 0x55, false), (QList<quint32>{7, 65280}));
        return;
    }
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(refusal.arg(path)), qPrintable(run.errors.first()));
    // Only PGN 7 may be left: 65280 stands at the start of the refused file, and storing it would
    // mean that reading had begun before the refusal.
    QCOMPARE(db->getPGNs(0, 0, false), QList<quint32>{7});
}

void tst_BoatXMLImporter::tooManyFields()
{
    QByteArray fields;
    // Makes 258 fields of one bit, F0 to F257, two more than a group can keep.
    for (int i = 0; i < 258; ++i)
        fields += field("F" + QByteArray::number(i), "1");
    const ImportRun run = import(document(group("65290", "Many", fields)));
    QCOMPARE(run.errors,
             QStringList{"These parameter groups have more than 256 SPNs and keep only their first 256: 65290"});
    const QList<quint32> spns = db->getSPNs(0, 65290, 0x55);
    QCOMPARE(spns.size(), 256);
    // SPNs count from 1, so 256 is the last one kept and belongs to F255; F256 and F257 are
    // dropped, and the group itself stays.
    QCOMPARE(spns.last(), 256u);
}

QTEST_GUILESS_MAIN(tst_BoatXMLImporter)
#include "tst_boatxmlimporter.moc"
