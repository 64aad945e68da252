// Workbook reader: cell kinds, positions and the used range taken from the
// cells, sheets found through the relationships, and packages that cannot
// be read.

#include "xlsxdocument.h"
#include "xlsxfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

// AddressSanitizer's shadow memory and quarantine raise the peak memory of
// the program; gcc says it is there by __SANITIZE_ADDRESS__, clang by
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZVX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has its own #if, because a compiler without __has_feature could not parse the
// call even behind a defined() in the same condition.
#define ZVX_ADDRESS_SANITIZER 1
#endif
#endif

using XlsxFixture::Row;
using XlsxFixture::Workbook;

namespace {

// Leaves the worksheet element open: whoever uses it adds the sheet data and the closing tag.
const char kSheetHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// Every cell of the current sheet in the used range as "A1=<kind>:<text>".
QStringList dump(const Xlsx::Document &doc)
{
    // The range comes first, so a sheet without cells still gives one line to compare. The type
    // name of each value is part of the text, so a number read as a string does not pass for the
    // number.
    QStringList out;
    const Xlsx::CellRange range = doc.dimension();
    out << QStringLiteral("range %1,%2-%3,%4")
               .arg(range.firstRow())
               .arg(range.firstColumn())
               .arg(range.lastRow())
               .arg(range.lastColumn());
    // Both loops start at 1 and not at the first row and column of the range, so a cell above or
    // left of the reported range would show up as an extra entry. For an empty sheet the last row
    // is 0 and nothing is visited.
    for (int r = 1; r <= range.lastRow(); ++r) {
        for (int c = 1; c <= range.lastColumn(); ++c) {
            const auto cell = doc.cellAt(r, c);
            if (!cell)
                continue;
            const QVariant v = cell->value();
            out << QStringLiteral("%1%2=%3:%4")
                       .arg(XlsxFixture::columnName(c))
                       .arg(r)
                       .arg(QLatin1String(v.typeName()), v.toString());
        }
    }
    return out;
}

// Writes the package with the part `large` made of head, `count` times
// chunk and tail, streamed into the zip entry at the fastest compression,
// so the test never holds it whole.
bool writeWithLargePart(const QString &path, const QMap<QString, QByteArray> &parts, const QString &large,
                        const QByteArray &head, const QByteArray &chunk, int count, const QByteArray &tail)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // The large part is taken out of the copy, or its name would be written into the zip twice.
    QMap<QString, QByteArray> small = parts;
    small.remove(large);
    for (auto it = small.constBegin(); it != small.constEnd(); ++it) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key())) || file.write(it.value()) != it.value().size())
            return false;
        // The archive is written one entry after another, so this one has to be closed before the
        // next is opened.
        file.close();
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(large), nullptr, 0, Z_DEFLATED, 1))
        return false;
    // A short write clears ok, which ends the loop and skips the tail, while both closes below
    // still run.
    bool ok = file.write(head) == head.size();
    for (int i = 0; ok && i < count; ++i)
        ok = file.write(chunk) == chunk.size();
    ok = ok && file.write(tail) == tail.size();
    file.close();
    zip.close();
    // Closing the entry and the archive still writes data, so their error states are asked for
    // only after the closes.
    return ok && file.getZipError() == UNZ_OK && zip.getZipError() == UNZ_OK;
}

// A comment of 64 KiB: bulk that the reader passes over in small pieces.
QByteArray paddingComment()
{
    // The 7 bytes taken off are the opening mark of 4 and the closing mark of 3, which makes the
    // comment exactly 65536 bytes. The sizes computed in the tests below rest on this.
    return "<!--" + QByteArray(65536 - 7, 'p') + "-->";
}

} // namespace

class tst_XlsxDocument : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void generatedWorkbook_data();
    void generatedWorkbook();
    void sheetsThroughRelationships();
    void brokenPackages_data();
    void brokenPackages();
    void sheetsSharingOnePart();
    void partsTogetherOverLimit();
    void boundedPackage_data();
    void boundedPackage();
    void sharedIndexAgainstTable();

private:
    // Holds the files of all tests and is removed with the test object.
    QTemporaryDir tmp;
    int count = 0;
    // Each call counts up and gives a new name, book1.xlsx and then book2.xlsx, so no data row
    // meets the file of another. A test therefore calls it once and keeps the result.
    QString path() { return tmp.filePath(QStringLiteral("book%1.xlsx").arg(++count)); }
};

void tst_XlsxDocument::cells_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QStringList>("expected");

    // A formula cell gives its stored result and not the formula: E2 is 2, F2 is ax. An error cell
    // gives its code as text. Columns B to G make the range 2 to 7.
    QTest::newRow("numbers, booleans, formula results")
        << QByteArray("<sheetData><row r=\"2\"><c r=\"B2\"><v>61444</v></c><c r=\"C2\"><v>0.5</v></c>"
                      "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\"><f>1+1</f><v>2</v></c>"
                      "<c r=\"F2\" t=\"str\"><f>A1&amp;\"x\"</f><v>ax</v></c><c r=\"G2\" t=\"e\"><v>#N/A</v></c>"
                      "</row></sheetData>")
        << QStringList{"range 2,2-2,7", "B2=double:61444", "C2=double:0.5", "D2=bool:true", "E2=double:2",
                       "F2=QString:ax", "G2=QString:#N/A"};
    // The runs "Eng" and "ine " join into one text that keeps its last space, and the phonetic
    // text x stays out. B1 has only a style and gives no cell, while C1 holds an empty text and
    // counts as one, so the range reaches column 3.
    QTest::newRow("inline strings with runs, empty cells left out")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Eng</t></r>"
                      "<r><t xml:space=\"preserve\">ine </t></r><rPh><t>x</t></rPh></is></c>"
                      "<c r=\"B1\" s=\"3\"/><c r=\"C1\" t=\"inlineStr\"><is><t/></is></c></row></sheetData>")
        << QStringList{"range 1,1-1,3", "A1=QString:Engine ", "C1=QString:"};
    // The first row is row 1 and its cells are A1 and B1. In the second, the reference C5 moves
    // the position to row 5, so the next cell is D5. The third row follows row 5, not row 2, and
    // begins again at column A, which gives A6.
    QTest::newRow("positions left out follow the previous one")
        << QByteArray("<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C5\"><v>3</v></c>"
                      "<c><v>4</v></c></row><row><c><v>5</v></c></row></sheetData>")
        << QStringList{"range 1,1-6,4", "A1=double:1", "B1=double:2", "C5=double:3", "D5=double:4",
                       "A6=double:5"};
    // The element claims A1:B2, but the only cell is AB40: AB is column 26 + 2 = 28.
    QTest::newRow("dimension element ignored")
        << QByteArray("<dimension ref=\"A1:B2\"/><sheetData><row r=\"40\"><c r=\"AB40\"><v>7</v></c></row>"
                      "</sheetData>")
        << QStringList{"range 40,28-40,28", "AB40=double:7"};
    // Without cells the range is all zeros, not a range of one cell.
    QTest::newRow("no cells") << QByteArray("<sheetData/>") << QStringList{"range 0,0-0,0"};
}

void tst_XlsxDocument::cells()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QStringList, expected);

    Workbook book;
    // The empty sheet is there for the parts around it, the workbook, its relationships and so on.
    // Its own part is then replaced by the XML of the data row.
    book.addSheet(QStringLiteral("S"), {});
    auto parts = book.parts();
    parts.insert(QStringLiteral("xl/worksheets/data1.xml"), kSheetHead + sheetData + "</worksheet>");
    const QString file = path();
    QVERIFY(Workbook::writeParts(file, parts));

    Xlsx::Document doc(file);
    QVERIFY2(doc.load(), qPrintable(doc.lastError()));
    QCOMPARE(dump(doc), expected);
    // Rows and columns count from 1. A position outside the sheet gives no cell, so it can be
    // asked for without a check beforehand.
    QVERIFY(!doc.cellAt(0, 1));
    QVERIFY(!doc.cellAt(1, 0));
    QVERIFY(!doc.cellAt(Xlsx::Document::MaxRows + 1, 1));
}

void tst_XlsxDocument::generatedWorkbook_data()
{
    QTest::addColumn<bool>("inlineStrings");
    // Both ways of storing text must lead to the same dump, so the test has a single expected
    // list.
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void tst_XlsxDocument::generatedWorkbook()
{
    QFETCH(bool, inlineStrings);
    Workbook book;
    book.inlineStrings = inlineStrings;
    // The label holds characters that XML has to escape, PGN occurs twice, and the invalid
    // QVariant leaves B2 without a cell. The text 1.1 looks like a number but must stay a string.
    book.addSheet(QStringLiteral("Table"),
                  {Row{QStringLiteral("PGN"), QStringLiteral("<Label> & \"more\""), QStringLiteral("PGN")},
                   Row{61444, QVariant(), QStringLiteral("1.1")}});
    const QString file = path();
    QVERIFY(book.write(file));

    Xlsx::Document doc(file);
    QVERIFY2(doc.load(), qPrintable(doc.lastError()));
    QCOMPARE(dump(doc), (QStringList{"range 1,1-2,3", "A1=QString:PGN", "B1=QString:<Label> & \"more\"",
                                     "C1=QString:PGN", "A2=double:61444", "C2=QString:1.1"}));
    QCOMPARE(doc.cellAt(2, 1)->value().toUInt(), 61444u);
    QCOMPARE(doc.cellAt(1, 2)->readValue(), doc.cellAt(1, 2)->value());
}

void tst_XlsxDocument::sheetsThroughRelationships()
{
    Workbook book;
    book.addSheet(QStringLiteral("First"), {Row{QStringLiteral("one")}});
    book.addSheet(QStringLiteral("SPs & PGs"), {Row{QStringLiteral("two"), 2}});
    const QString file = path();
    QVERIFY(book.write(file));

    Xlsx::Document doc(file);
    QVERIFY(doc.load());
    QCOMPARE(doc.sheetNames(), (QStringList{"First", "SPs & PGs"}));
    // The first sheet is current after the load.
    QCOMPARE(doc.cellAt(1, 1)->value().toString(), QStringLiteral("one"));
    // The name is stored escaped in the XML and is asked for here in its plain form.
    QVERIFY(doc.selectSheet(QStringLiteral("SPs & PGs")));
    QCOMPARE(doc.cellAt(1, 1)->value().toString(), QStringLiteral("two"));
    QCOMPARE(doc.dimension().lastColumn(), 2);
    // Names are matched with their case. A selection that fails leaves the current sheet as it
    // was, which the next line shows.
    QVERIFY(!doc.selectSheet(QStringLiteral("sps & pgs")));
    QCOMPARE(doc.cellAt(1, 1)->value().toString(), QStringLiteral("two"));
}

void tst_XlsxDocument::brokenPackages_data()
{
    // The word before the colon says what is done to the package, and the rest names the part it
    // is done to. Rows without a colon have their own branch in brokenPackages().
    QTest::addColumn<QString>("change");
    QTest::newRow("not a zip") << "notzip";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("no workbook part") << "drop:xl/workbook.xml";
    QTest::newRow("no sheet part") << "drop:xl/worksheets/data1.xml";
    QTest::newRow("no workbook relationships") << "drop:xl/_rels/workbook.xml.rels";
    QTest::newRow("cut sheet XML") << "cut:xl/worksheets/data1.xml";
    QTest::newRow("cut shared strings") << "cut:xl/sharedStrings.xml";
    QTest::newRow("shared string index out of range") << "badindex";
    QTest::newRow("bad cell reference") << "badref";
    QTest::newRow("workbook part of another kind") << "notworkbook";
}

void tst_XlsxDocument::brokenPackages()
{
    QFETCH(QString, change);
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), {Row{QStringLiteral("Revised"), QStringLiteral("PGN")}, Row{1, 2}});
    auto parts = book.parts();
    const QString file = path();
    // Empty for a change without a colon; only the drop and cut branches use it.
    const QString part = change.section(QLatin1Char(':'), 1);
    if (change == QLatin1String("notzip") || change == QLatin1String("empty")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // For the empty file nothing is written: opening it has already created it with 0 bytes.
        // The other case is readable XML that is no zip archive.
        if (change == QLatin1String("notzip"))
            out.write(parts.value(QStringLiteral("xl/workbook.xml")));
        out.close();
    } else {
        if (change.startsWith(QLatin1String("drop:"))) {
            // The name must match a part of the fixture, or the row would test an unchanged
            // package.
            QVERIFY(parts.remove(part) == 1);
        } else if (change.startsWith(QLatin1String("cut:"))) {
            QVERIFY(parts.contains(part));
            // Without its last third the part ends before its closing tags: of 300 bytes, 200
            // stay.
            parts[part].chop(parts[part].size() / 3);
        } else if (change == QLatin1String("badindex") || change == QLatin1String("badref")) {
            QByteArray &sheet = parts[QStringLiteral("xl/worksheets/data1.xml")];
            // A replace that finds nothing changes nothing, so this copy is compared afterwards to
            // show that the pattern was there. Index 9 lies beyond the two texts of the sheet, and
            // B0 names a row 0, while rows begin at 1.
            const QByteArray before = sheet;
            if (change == QLatin1String("badindex"))
                sheet.replace("t=\"s\"><v>0</v>", "t=\"s\"><v>9</v>");
            else
                sheet.replace("r=\"B2\"", "r=\"B0\"");
            QVERIFY(sheet != before);
        } else if (change == QLatin1String("notworkbook")) {
            parts[QStringLiteral("xl/workbook.xml")] = "<?xml version=\"1.0\"?><worksheet/>";
        }
        QVERIFY(Workbook::writeParts(file, parts));
    }

    Xlsx::Document doc(file);
    QVERIFY(!doc.load());
    // A load that fails leaves a message and an empty document: no names, no sheet to select, no
    // valid range and no cells, even where the fault lies in a part other than the sheet's.
    QVERIFY(!doc.lastError().isEmpty());
    QVERIFY(doc.sheetNames().isEmpty());
    QVERIFY(!doc.selectSheet(QStringLiteral("SPs & PGs")));
    QVERIFY(!doc.dimension().isValid());
    QVERIFY(!doc.cellAt(1, 1));
}

// Eight sheets on one sheet part of nearly 64 MiB (the names differ in case):
// the part is read once, its cells serve every sheet, and the load stays
// far below the eightfold size in memory.
void tst_XlsxDocument::sheetsSharingOnePart()
{
    Workbook book;
    // The sheets need no rows of their own, since all of them will point to the one part filled
    // below.
    for (int i = 0; i < 8; ++i)
        book.addSheet(QStringLiteral("S%1").arg(i), {});
    auto parts = book.parts();
    QByteArray &rels = parts[QStringLiteral("xl/_rels/workbook.xml.rels")];
    // Odd numbers are pointed to data1.xml and even ones to DATA1.xml. The search minds the case,
    // so a target already changed is not matched by a later round. The parts data2.xml to
    // data8.xml stay in the package, but no relationship leads to them.
    for (int i = 1; i <= 8; ++i)
        rels.replace(QStringLiteral("worksheets/data%1.xml").arg(i).toUtf8(),
                     i % 2 ? "worksheets/data1.xml" : "worksheets/DATA1.xml");
    // Row r holds the number r in column A and the text n followed by r in column B, so row 7 has
    // 7 and n7. The checks below pick single cells by this rule.
    QByteArray cells;
    for (int r = 1; r <= 1000; ++r)
        cells += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"inlineStr\"><is><t>n%1</t>"
                                "</is></c></row>")
                     .arg(r)
                     .toUtf8();
    const QString file = path();
    // The padding is 1000 times 65536, or 65536000 bytes. With the cells this stays below the
    // limit of 67108864, but counting the part once for each sheet would go far beyond it.
    QVERIFY(writeWithLargePart(file, parts, QStringLiteral("xl/worksheets/data1.xml"),
                               kSheetHead + QByteArray("<sheetData>") + cells, paddingComment(), 1000,
                               "</sheetData></worksheet>"));

    Xlsx::Document doc(file);
    QVERIFY2(doc.load(), qPrintable(doc.lastError()));
    // Taken right after the load. The value is a peak over the life of the process, so memory used
    // by tests that ran earlier counts as well.
    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_SELF, &usage), 0);
    QCOMPARE(doc.sheetNames().size(), 8);
    for (const QString &name : doc.sheetNames()) {
        QVERIFY(doc.selectSheet(name));
        QCOMPARE(doc.dimension().lastRow(), 1000);
        QCOMPARE(doc.cellAt(1000, 1)->value().toInt(), 1000);
        QCOMPARE(doc.cellAt(7, 2)->value().toString(), QStringLiteral("n7"));
    }
#ifndef ZVX_ADDRESS_SANITIZER
    // The peak of the whole test program, in KiB.
    QVERIFY2(usage.ru_maxrss < 200 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
#endif
}

// Two sheet parts each within the part limit but beyond it together: the
// second is refused by its stored size before it is inflated.
void tst_XlsxDocument::partsTogetherOverLimit()
{
    Workbook book;
    book.addSheet(QStringLiteral("Small"), {Row{1}});
    book.addSheet(QStringLiteral("Large"), {Row{2}});
    const QByteArray head = kSheetHead + QByteArray("<sheetData>");
    const QByteArray chunk = paddingComment();
    // The limit holds 1024 chunks of 65536 bytes. One fewer, 1023, leaves room for the head and
    // the tail.
    const int count = int(Xlsx::Document::MaxPartSize / chunk.size()) - 1;
    // One byte below the limit.
    const qint64 rest = Xlsx::Document::MaxPartSize - 1 - head.size() - qint64(count) * chunk.size();
    QByteArray tail = "</sheetData></worksheet>";
    // Spaces in front of the closing tags fill the tail to exactly the rest. The part comes to
    // 67108863 bytes and passes the limit for a single part, so only the sum with the small sheet
    // can refuse it.
    tail.prepend(QByteArray(int(rest) - tail.size(), ' '));
    const QString file = path();
    // Sheet "Large" is data1.xml: parts are numbered against the sheet order.
    QVERIFY(writeWithLargePart(file, book.parts(), QStringLiteral("xl/worksheets/data1.xml"), head, chunk, count,
                               tail));

    Xlsx::Document doc(file);
    QVERIFY(!doc.load());
    QCOMPARE(doc.lastError(), QStringLiteral("%1: xl/worksheets/data1.xml: the parts of the workbook are larger than "
                                             "67108864 bytes together")
                                  .arg(QDir::toNativeSeparators(file)));
    // The small sheet, though within the limit, is not kept either.
    QVERIFY(doc.sheetNames().isEmpty());
}

void tst_XlsxDocument::boundedPackage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("file one byte over the bound")
        << "over" << "%1: the file is too large (67108865 bytes, at most 67108864).";
    // The path stands twice in this message; one arg() call fills both places, as it replaces
    // every %1.
    QTest::newRow("FIFO") << "fifo" << "Cannot open the file \"%1\": %1 is a FIFO, not a regular file.";
    QTest::newRow("sheet entry inflating past the bound")
        << "inflating" << "%1: xl/worksheets/data1.xml: part is larger than 67108864 bytes";
}

// A package file past the bound (sparse, so the test writes no such file),
// a FIFO at the name (refused without waiting for a writer) and a small
// package whose sheet entry inflates past the bound are refused, the file
// named, with no sheet kept.
void tst_XlsxDocument::boundedPackage()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), {Row{QStringLiteral("Revised"), QStringLiteral("PGN")}, Row{1, 2}});
    const QString file = path();
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("over")) {
        QVERIFY(Workbook::writeParts(file, book.parts()));
        // The package is complete before it grows by a hole at its end, so what is refused is the
        // size of the file and not a missing part.
        QVERIFY(QFile::resize(file, Xlsx::Document::MaxPartSize + 1));
    } else {
        // One padding comment more than the bound holds: highly
        // compressible, so the package itself stays small.
        const QByteArray head = kSheetHead + QByteArray("<sheetData>");
        // 1024 comments of 65536 bytes make 67108864, the bound itself, and the head and the
        // closing tags take the part past it.
        const int count = int(Xlsx::Document::MaxPartSize / paddingComment().size());
        QVERIFY(writeWithLargePart(file, book.parts(), QStringLiteral("xl/worksheets/data1.xml"), head,
                                   paddingComment(), count, "</sheetData></worksheet>"));
        // The file has to stay far below the bound, or the check of its size would refuse it
        // before the entry is inflated.
        QVERIFY(QFileInfo(file).size() < 1024 * 1024);
    }

    Xlsx::Document doc(file);
    QVERIFY(!doc.load());
    // The whole message is compared, which shows that the intended check refused the file and not
    // some other one.
    QCOMPARE(doc.lastError(), refusal.arg(QDir::toNativeSeparators(file)));
    QVERIFY(doc.sheetNames().isEmpty());
    QVERIFY(!doc.selectSheet(QStringLiteral("SPs & PGs")));
}

// The shared-string index of a later sheet is checked against the table,
// not against the texts the sheets before it brought along.
void tst_XlsxDocument::sharedIndexAgainstTable()
{
    Workbook book;
    book.addSheet(QStringLiteral("First"), {Row{QStringLiteral("shared")}});
    book.addSheet(QStringLiteral("Second"), {Row{QStringLiteral("shared")}});
    auto parts = book.parts();
    // The first sheet (data2.xml) gets an inline text, the second an index
    // one beyond the table of one string.
    QByteArray &first = parts[QStringLiteral("xl/worksheets/data2.xml")];
    // The text is added as a second cell of the first row, so this sheet brings one text that is
    // not in the shared table.
    first.replace("</row>", "<c r=\"B1\" t=\"inlineStr\"><is><t>inline</t></is></c></row>");
    QByteArray &second = parts[QStringLiteral("xl/worksheets/data1.xml")];
    // Makes sure that the replace further down will find its pattern.
    QVERIFY(second.contains("t=\"s\"><v>0</v>"));
    const QString file = path();
    QVERIFY(Workbook::writeParts(file, parts));
    {
        // The package must load while the index is still 0. This shows that the later refusal
        // comes from the index alone and not from the added inline text. The block ends this
        // document before the file is written anew.
        Xlsx::Document doc(file);
        QVERIFY2(doc.load(), qPrintable(doc.lastError()));
        QVERIFY(doc.selectSheet(QStringLiteral("First")));
        QCOMPARE(doc.cellAt(1, 2)->value().toString(), QStringLiteral("inline"));
    }

    // The reference points into the map, so the change reaches the parts written next. Index 1
    // would be in range if the inline text of the first sheet counted, since that makes two texts;
    // the table alone has only index 0.
    second.replace("t=\"s\"><v>0</v>", "t=\"s\"><v>1</v>");
    QVERIFY(Workbook::writeParts(file, parts));
    Xlsx::Document doc(file);
    QVERIFY(!doc.load());
    // The message names the part, the cell and the index as written in the file.
    QCOMPARE(doc.lastError(), QStringLiteral("%1: xl/worksheets/data1.xml: cell A1 names shared string \"1\", which "
                                             "does not exist")
                                  .arg(QDir::toNativeSeparators(file)));
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(tst_XlsxDocument)
#include "tst_xlsxdocument.moc"
