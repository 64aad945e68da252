// Digital Annex workbook: sheets, header row and column names, data rows,
// the same table as text export and as workbook, and broken workbooks.

#include "../importrunner.h"
#include "../j1939dump.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "objectdatabase.h"
#include "xlsxfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using XlsxFixture::Row;
using XlsxFixture::Workbook;

namespace {

// These values index both a TableRow and the two name lists below, so all of them must keep the
// same column order. A value inserted here without a matching entry in each list would put cells
// under the wrong header.
enum Col { Pgn, PgLabel, Acronym, Rate, Priority, PgDescription, Spn, SpLabel, SpLength, SpPosition };

// Entry i is the header text for column i of Col. PGN, Transmission Rate, Default Priority and SPN
// read the same in both lists; the other six differ.
const QStringList kNamesA = {"PGN", "PG Label", "PG Acronym", "Transmission Rate", "Default Priority",
                             "PG Description", "SPN", "SP Label", "SP Length", "SP Position in PG"};
const QStringList kNamesB = {"PGN", "Parameter Group Label", "Acronym", "Transmission Rate", "Default Priority",
                             "PGN Description", "SPN", "SPN Name", "SPN Length", "SPN Position in PGN"};

// One table row in column order Pgn .. SpPosition.
using TableRow = QVector<QVariant>;

// Each row checks one rule. The row without a numeric PGN must leave no trace. Torque Mode takes
// bits 0 to 3 and Engine Speed starts at byte 4, which is bit 24, so 20 bits stay open and appear
// as dummy20. The long rate text yields cycle 1000 and inhibit 100, and the empty rate in the
// group's next row must not clear them. "Up to 200 bytes" becomes 1600 bits. One position is a
// number cell instead of text.
const QVector<TableRow> kTable = {
    {61444, "Engine Controller 1", "EEC1", "10 ms", 3, "Engine data", 899, "Torque Mode", "4 bits", "1.1"},
    {61444, "Engine Controller 1", "EEC1", "10 ms", 3, "Engine data", 190, "Engine Speed", "2 bytes", "4-5"},
    {"no number", "x", "x", "x", 1, "x", 1, "Skipped", "1 byte", "1"},
    {0, "Torque/Speed Control 1", "TSC1", "Every 1 s and on change but no faster than 100 ms", 3, "", 695,
     "Override", "2 bits", 1},
    {0, "Torque/Speed Control 1", "TSC1", "", 3, "", 696, "Variable Data", "Variable - up to 200 bytes", ""},
};

// The expected content of the line after importing kTable.
const QStringList kExpected = {
    "PGN 0 TX \"TSC1 Torque/Speed Control 1\" prio=3 cycle=1000 inhibit=100 desc=\"\"",
    "  0: SPN 695 \"Override\" type=100 bits=0 impl=2 var=override slot=0",
    "  1: SPN 696 \"Variable Data\" type=121 bits=1600 impl=2 var=variabledata slot=0",
    "PGN 61444 TX \"EEC1 Engine Controller 1\" prio=3 cycle=10 inhibit=0 desc=\"\"",
    "  0: SPN 899 \"Torque Mode\" type=102 bits=0 impl=2 var=torquemode slot=0",
    "  1: SPN 10000 \"dummy20\" type=0 bits=0 impl=2 var=dummy20 slot=0",
    "  2: SPN 190 \"Engine Speed\" type=6 bits=0 impl=2 var=enginespeed slot=0",
};

// A sheet: headerRow-1 rows of notes, the header row ("Revised" in column
// 1, the names from column 2 on in the given order), then the table.
QVector<Row> sheet(const QStringList &names, const QVector<TableRow> &table, int headerRow = 1,
                   const QVector<int> &order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
{
    // With headerRow 1 the loop adds no notes and the header is row 0 of the result, which
    // missingColumns and rightMostHeaderWins rely on when they edit rows[0].
    QVector<Row> rows;
    for (int r = 1; r < headerRow; ++r)
        rows << Row{QStringLiteral("Note %1").arg(r)};
    Row header{QStringLiteral("Revised")};
    // The header and every data row go through the same order, so each value stays under its own
    // name however the columns are shuffled.
    for (const int c : order)
        header << names.at(c);
    rows << header;
    for (const TableRow &t : table) {
        // The empty first cell lies under "Revised". Without it all values would sit one column
        // left of their names.
        Row row{QVariant()};
        for (const int c : order)
            row << t.at(c);
        rows << row;
    }
    return rows;
}

} // namespace

// QtTest runs the private slots as tests in the order declared and takes the rows for a test from
// the slot of the same name ending in _data. Tests build a workbook in memory, write it to the
// temporary directory, import it into a new database and compare a text dump of that database or
// single names from it.
class tst_J1939XLSXImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void headerSets_data();
    void headerSets();
    void sheetChoice_data();
    void sheetChoice();
    void missingColumns_data();
    void missingColumns();
    void rightMostHeaderWins();
    void seeDocumentAndLabels();
    void sameAsTextExport();
    void positionBeyondPayload();
    void brokenWorkbooks_data();
    void brokenWorkbooks();

private:
    // The counter gives each workbook its own path, so no test reads a file left by another. A
    // failed write ends the program through qFatal, because QVERIFY expands to a plain return and
    // cannot be used in a function that returns a value.
    QString write(const Workbook &book)
    {
        const QString path = tmp.filePath(QStringLiteral("da%1.xlsx").arg(++fileCount));
        if (!book.write(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Works on the base class, so the workbook importer and the text importer run with the same
    // setup. Without a target the result goes to the database of the current test;
    // sameAsTextExport passes a second one to keep both results apart.
    ImportRun import(const QString &path, BaseDataImporter &importer, ObjectDataBase *target = nullptr)
    {
        importer.setDatabase(target ? target : db);
        importer.setActiveLine(0);
        importer.setImportFileName(path);
        return runImport(importer);
    }
    ImportRun import(const Workbook &book)
    {
        J1939XLSXImporter importer;
        return import(write(book), importer);
    }

    // The directory and the files in it are removed when the test object is destroyed. It lives
    // through all tests, as does the counter, which brokenWorkbooks also advances for its own file
    // names.
    QTemporaryDir tmp;
    int fileCount = 0;
    // Owned by this class: init creates it and cleanup deletes it, so it is valid only while a
    // test runs.
    ObjectDataBase *db = nullptr;
};

// QtTest calls this before every test function and again before every data row, so no PGN from an
// earlier import can reach a later comparison.
void tst_J1939XLSXImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

// Runs after a failed test too, so the database is released even when a QCOMPARE returned early.
void tst_J1939XLSXImporter::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_J1939XLSXImporter::headerSets_data()
{
    QTest::addColumn<bool>("namesB");
    QTest::addColumn<bool>("inlineStrings");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<QVector<int>>("order");

    // The numbers are Col values. In the shuffled order, column 2 of the sheet holds entry 6, the
    // SPN, and column 3 holds entry 0, the PGN.
    const QVector<int> natural{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Position last: a required column in the last column of the range.
    const QVector<int> shuffled{6, 0, 7, 2, 1, 5, 4, 3, 8, 9};
    QTest::newRow("first names, shared strings") << false << false << 1 << natural;
    QTest::newRow("second names, shared strings") << true << false << 1 << natural;
    // Header row 3 puts two rows of notes above the header, so the importer has to search for
    // "Revised" instead of taking the first row.
    QTest::newRow("first names, inline strings, Revised in row 3") << false << true << 3 << shuffled;
    QTest::newRow("second names, inline strings, Revised in row 3") << true << true << 3 << shuffled;
}

// All rows expect the same dump: neither the set of names, the column order, the place of the
// header row nor the way strings are stored may change the result.
void tst_J1939XLSXImporter::headerSets()
{
    QFETCH(bool, namesB);
    QFETCH(bool, inlineStrings);
    QFETCH(int, headerRow);
    QFETCH(QVector<int>, order);

    Workbook book;
    book.inlineStrings = inlineStrings;
    book.addSheet(QStringLiteral("SPs & PGs"), sheet(namesB ? kNamesB : kNamesA, kTable, headerRow, order));
    const ImportRun run = import(book);
    // Exactly one progress value is expected, even for a successful import.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), kExpected);
}

// In the first row the preferred sheet comes second, so picking simply the first known name in
// workbook order would fail. In the second row the sheet "Notes" also holds a well-formed table
// and must be ignored because of its name.
void tst_J1939XLSXImporter::sheetChoice_data()
{
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<int>("used"); // index of the sheet that holds kTable
    QTest::newRow("both: SPs & PGs") << QStringList{"SPNs & PGNs", "SPs & PGs"} << 1;
    QTest::newRow("only SPNs & PGNs") << QStringList{"Notes", "SPNs & PGNs"} << 1;
}

void tst_J1939XLSXImporter::sheetChoice()
{
    QFETCH(QStringList, sheets);
    QFETCH(int, used);
    Workbook book;
    // A complete table of its own, so reading the wrong sheet raises no error but shows up as PGN
    // 65265 in the dump.
    const QVector<TableRow> other{{65265, "Cruise", "CCVS", "100 ms", 6, "", 84, "Wheel Speed", "2 bytes", "2"}};
    for (int i = 0; i < sheets.size(); ++i)
        book.addSheet(sheets.at(i), sheet(kNamesA, i == used ? kTable : other));
    const ImportRun run = import(book);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), kExpected);
}

void tst_J1939XLSXImporter::missingColumns_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("noRevised");
    QTest::addColumn<QString>("error"); // empty: the import goes on

    // The missing columns follow this text sorted by their first name. Where the two name sets
    // differ, both names are listed, as in "SP Length, SPN Length".
    const QString head = QStringLiteral("Error in parsing XLSX file. The following columns could not be found: \n");
    // The PG description is optional on its own, yet it is listed as missing as soon as a required
    // column is missing too.
    QTest::newRow("PG description alone") << QStringList{"PG Description"} << false << QString();
    QTest::newRow("PG description and SPN") << QStringList{"PG Description", "SPN"} << false
                                            << head + "PG Description, PGN Description, SPN";
    QTest::newRow("SP length") << QStringList{"SP Length"} << false << head + "SP Length, SPN Length";
    QTest::newRow("no Revised row") << QStringList() << true
                                    << head + "Default Priority, PG Acronym, Acronym, PG Description, "
                                              "PGN Description, PG Label, Parameter Group Label, PGN, SP Label, "
                                              "SPN Name, SP Length, SPN Length, SP Position in PG, "
                                              "SPN Position in PGN, SPN, Transmission Rate";
}

void tst_J1939XLSXImporter::missingColumns()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, noRevised);
    QFETCH(QString, error);

    QVector<Row> rows = sheet(kNamesA, kTable);
    // A dropped column keeps its place and its data and only loses its name, so the other columns
    // do not move.
    for (QVariant &cell : rows[0]) {
        if (dropped.contains(cell.toString()))
            cell = QStringLiteral("Something else");
    }
    // The marker is compared with its case. In lower case no header row is found, and therefore
    // all ten columns are reported as missing.
    if (noRevised)
        rows[0][0] = QStringLiteral("revised");
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), rows);
    const ImportRun run = import(book);
    QCOMPARE(run.progressValues, QList<int>{100});
    if (error.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(dumpJ1939(db), kExpected);
    } else {
        QCOMPARE(run.errors, QStringList{error});
        // A missing required column has to stop the import before any group is stored, not after
        // part of the table.
        QVERIFY(db->getPGNs(0, 0, false).isEmpty());
    }
}

// When both name sets offer a label column, the one further right is used. The added header goes
// behind the last column, and since all rows are equally long, the added texts land under it.
void tst_J1939XLSXImporter::rightMostHeaderWins()
{
    QVector<Row> rows = sheet(kNamesA, kTable);
    // A second label column further right, holding other texts.
    rows[0] << QStringLiteral("Parameter Group Label");
    for (int r = 1; r < rows.size(); ++r)
        rows[r] << QStringLiteral("Right %1").arg(r);
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), rows);
    const ImportRun run = import(book);
    QCOMPARE(run.errors, QStringList());
    // The number in the text is the table row. PGN 61444 fills rows 1 and 2 and keeps the label of
    // row 1; PGN 0 starts in row 4, because row 3 has no valid number. The name is the acronym, a
    // blank and the label.
    QCOMPARE(db->getPGNName(0, 61444, 0x55), QStringLiteral("EEC1 Right 1"));
    QCOMPARE(db->getPGNName(0, 0, 0x55), QStringLiteral("TSC1 Right 4"));
}

// Three rules meet here: a group whose description refers to another document is left out with all
// its SPNs, an SPN with an empty label is left out, and a label of blanks counts as a label. The
// variable name v_fde9 is 65001 in hexadecimal.
void tst_J1939XLSXImporter::seeDocumentAndLabels()
{
    const QVector<TableRow> table = {
        {65000, "Proprietary", "PROPA", "", 6, "See Document J1939-21", 1000, "Data", "8 bytes", "1"},
        {65000, "Proprietary", "PROPA", "", 6, "See Document J1939-21", 1001, "More", "8 bytes", "1"},
        // A label of blanks is not empty and is kept untrimmed.
        {65001, "Blanks", "BL", "100 ms", 6, "", 77, "  ", "1 byte", "1"},
        {65001, "Blanks", "BL", "100 ms", 6, "", 78, "", "1 byte", "2"},
    };
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), sheet(kNamesA, table));
    const ImportRun run = import(book);
    QCOMPARE(run.errors, QStringList());
    // A label of blanks names no variable: the group's number does.
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 65001 TX \"BL Blanks\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 77 \"  \" type=5 bits=0 impl=2 var=v_fde9 slot=0",
    }));
}

// Feeds one table to both importers and expects equal dumps, so a change to the parsing of rates,
// lengths or positions in one of them has to be matched in the other.
void tst_J1939XLSXImporter::sameAsTextExport()
{
    QVector<TableRow> table = kTable;
    table.removeAt(2); // the text form has no number check of its own
    table << TableRow{65265, "Cruise Control", "CCVS", "100 ms", 6, "", 84, "Wheel Speed", "2 bytes", "2"}
          << TableRow{65265, "Cruise Control", "CCVS", "100 ms", 6, "", 70, "Brake", "2 bits", "4.3"}
          << TableRow{61444, "Engine Controller 1", "EEC1", "10 ms", 3, "", 512, "Demand", "1 byte", "3"}
          << TableRow{65266, "Fuel", "LFE", "100 ms", 6, "", 183, "", "2 bytes", "1"};

    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), sheet(kNamesB, table));
    J1939XLSXImporter xlsx;
    const ImportRun xlsxRun = import(write(book), xlsx);
    QCOMPARE(xlsxRun.errors, QStringList());

    QStringList lines;
    for (const TableRow &t : table) {
        QStringList f;
        // A text line has 30 fields, and those not set below stay empty. The PG description has no
        // field here, which does no harm because the dump shows an empty desc even for "Engine
        // data".
        for (int i = 0; i < 30; ++i)
            f << QString();
        f[4] = t.at(Pgn).toString();
        f[5] = t.at(PgLabel).toString();
        f[6] = t.at(Acronym).toString();
        f[12] = t.at(Rate).toString();
        f[14] = t.at(Priority).toString();
        f[16] = t.at(SpPosition).toString();
        f[17] = t.at(Spn).toString();
        f[18] = t.at(SpLabel).toString();
        f[19] = t.at(SpLength).toString();
        f[29] = QStringLiteral("J1939DA");
        // The fields are separated by the section sign, so commas and blanks inside a cell need no
        // quoting.
        lines << f.join(QChar(0x00A7));
    }
    const QString csvPath = tmp.filePath(QStringLiteral("same.csv"));
    QFile csvFile(csvPath);
    QVERIFY(csvFile.open(QIODevice::WriteOnly));
    csvFile.write(lines.join(QLatin1Char('\n')).toUtf8());
    // Closing writes out buffered data; the importer opens the file by its path and could
    // otherwise see only part of it.
    csvFile.close();
    // A second database, since db already holds the workbook result that is compared below.
    ObjectDataBase csvDb;
    QVERIFY(csvDb.createNewDataBase());
    J1939Importer csv;
    const ImportRun csvRun = import(csvPath, csv, &csvDb);
    QCOMPARE(csvRun.errors, QStringList());

    const QStringList fromXlsx = dumpJ1939(db);
    // The fixed count keeps two equally empty dumps from passing. PGN 0 gives 3 lines; 61444 gives
    // 5, with a 12 bit filler before SPN 512; 65265 gives 5, with fillers of 8 and 2 bits; 65266
    // gives none, as its only SPN has no label.
    QCOMPARE(fromXlsx.size(), 13);
    QCOMPARE(dumpJ1939(&csvDb), fromXlsx);
}

// Converted to bits, this position would no longer fit an int. The SPN must be reported and left
// out while the rest of the table is imported as usual, so an error in the list does not mean an
// empty database.
void tst_J1939XLSXImporter::positionBeyondPayload()
{
    // A position held as a number cell, as large as a signed int holds.
    QVector<TableRow> table = kTable;
    table << TableRow{61444, "Engine Controller 1", "EEC1", "10 ms", 3, "", 512, "Demand", "1 byte", 2147483647};
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), sheet(kNamesA, table));
    const ImportRun run = import(book);
    QCOMPARE(run.errors, QStringList{"These SPNs start or end beyond the largest payload of 1785 bytes and were "
                                     "left out: SPN 512 of PGN 61444"});
    QCOMPARE(dumpJ1939(db), kExpected);
}

// The change column selects the damage done in brokenWorkbooks. The last row is a readable
// workbook that merely lacks a sheet of a known name, hence its different message.
void tst_J1939XLSXImporter::brokenWorkbooks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");
    const QString unreadable = QStringLiteral("Error in parsing XLSX file.\nThe file cannot be read as a workbook.");
    QTest::newRow("not a zip") << "notzip" << unreadable;
    QTest::newRow("missing file") << "missing" << unreadable;
    QTest::newRow("no sheet part") << "drop" << unreadable;
    QTest::newRow("cut sheet XML") << "cut" << unreadable;
    QTest::newRow("file over the bound") << "over" << unreadable;
    QTest::newRow("no table sheet") << "othersheet"
                                    << "Error in parsing XLSX file.\nSPs & PGs table does not exist in file";
}

void tst_J1939XLSXImporter::brokenWorkbooks()
{
    QFETCH(QString, change);
    QFETCH(QString, error);

    Workbook book;
    book.addSheet(change == QLatin1String("othersheet") ? QStringLiteral("SPs and PGs") : QStringLiteral("SPs & PGs"),
                  sheet(kNamesA, kTable));
    // Taking the parts of the workbook before they are packed lets the test remove or shorten a
    // single one and still write a proper zip file.
    auto parts = book.parts();
    const QString sheetPart = QStringLiteral("xl/worksheets/data1.xml");
    const QString path = tmp.filePath(QStringLiteral("broken%1.xlsx").arg(++fileCount));
    // Plain sheet XML under an .xlsx name: the content is real, but the container is not a zip.
    // For "missing" neither branch runs and the path names no file.
    if (change == QLatin1String("notzip")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(parts.value(sheetPart));
    } else if (change != QLatin1String("missing")) {
        if (change == QLatin1String("drop"))
            parts.remove(sheetPart);
        else if (change == QLatin1String("cut"))
            parts[sheetPart].chop(200);
        QVERIFY(Workbook::writeParts(path, parts));
        // Sparse, so the test writes no file of that size.
        if (change == QLatin1String("over"))
            QVERIFY(QFile::resize(path, 64 * 1024 * 1024 + 1));
    }
    // The path is handed over directly, because the helper that takes a Workbook would write an
    // intact file.
    J1939XLSXImporter importer;
    const ImportRun run = import(path, importer);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    if (!error.contains(QLatin1String("table does not exist"))) {
        // The reason follows, the file named (a missing one is refused
        // when it is given, so no name comes to the run).
        QVERIFY2(run.errors.first().startsWith(error + QLatin1Char('\n')), qPrintable(run.errors.first()));
        QVERIFY2(run.errors.first().contains(change == QLatin1String("missing") ? QStringLiteral("No file name given.")
                                                                                 : path),
                 qPrintable(run.errors.first()));
        // 64 MiB are 67108864 bytes. The file is one byte longer, which pins the bound as
        // inclusive.
        if (change == QLatin1String("over"))
            QVERIFY(run.errors.first().endsWith(QLatin1String(": the file is too large (67108865 bytes, at most "
                                                              "67108864).")));
    } else {
        QCOMPARE(run.errors, QStringList{error});
    }
    // Holds for every kind of damage: a rejected workbook leaves no PGN behind.
    QVERIFY(db->getPGNs(0, 0, false).isEmpty());
}

// The generated main sets up a core application without a GUI, so the test also runs without a
// display.
QTEST_GUILESS_MAIN(tst_J1939XLSXImporter)
#include "tst_j1939xlsximporter.moc"
