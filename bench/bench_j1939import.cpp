// Times the import of a generated J1939 Digital Annex, as text export and
// as workbook, into line 0 of a new project, on the importer's worker
// thread. Sizes: 2,500 and 10,000 rows (ten SPNs per group, some gaps that
// get fillers). Prints each import's time and the SQL statements run per
// row, counted by SQLite itself for every connection of the process.
// A last text export of 640,000 lines holds one record broken over all of
// them, which times the assembly of continuation lines.

#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "objectdatabase.h"
#include "xlsxfixture.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

namespace {

// Raised from whichever thread runs SQL, so it is atomic. It is never reset: run() takes the
// difference of two readings instead.
std::atomic<quint64> statements{0};

// SQLite calls this as a statement starts to run, not when it is prepared, so a prepared statement
// that is reused counts once per execution.
int countStatement(unsigned, void *, void *, void *)
{
    // Relaxed order is enough because only the total matters, and run() reads it after wait() has
    // seen the worker thread end.
    statements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Installed on every connection opened after the start of the program.
int traceConnection(sqlite3 *db, const char **, const void *)
{
    // A trace belongs to a single connection, hence the hook on each one as it opens. Any result
    // other than SQLITE_OK from here would make that open fail.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, nullptr);
    return SQLITE_OK;
}

// One SPN per row, with the data of its group repeated in each row of that group.
struct DaRow
{
    // generate() fills the members by position, and nearly all are strings, so a changed order
    // here would still compile but put values in the wrong columns.
    quint32 pgn;
    QString label, acronym, rate, priority, description, position, spn, spLabel, length;
};

// Starts a new group every ten rows; the last one is shorter if rows is no multiple of ten. 10,000
// rows give 1,000 groups, PGN 0xF000 to 0xF3E7.
QVector<DaRow> generate(int rows)
{
    QVector<DaRow> out;
    const int perGroup = 10;
    const QStringList lengths = {"1 byte", "2 bits", "2 bytes", "4 bits", "1 byte"};
    for (int g = 0; g * perGroup < rows; ++g) {
        const quint32 pgn = 0xF000 + quint32(g);
        // Next free bit of the group, counted from 0. Each group begins again at 0.
        int bit = 0;
        for (int s = 0; s < perGroup && g * perGroup + s < rows; ++s) {
            const QString length = lengths.at(s % lengths.size());
            // Reads a single digit and takes whatever does not end in "bits" as bytes, so new
            // entries in lengths must keep to that form: "2 bytes" gives 16, "4 bits" gives 4.
            const int width = length.endsWith(QLatin1String("bits")) ? length.left(1).toInt()
                                                                      : length.left(1).toInt() * 8;
            if (s % 4 == 3)
                bit += 4; // a gap, filled on import
            // Byte-sized signals start on a byte boundary. After "1 byte" and "2 bits" the next
            // free bit is 10, so the "2 bytes" signal moves to bit 16, position 3.1. The "4 bits"
            // signal after it ends the gap at bit 36, position 5.5.
            if (length.contains(QLatin1String("byte")) && bit % 8)
                bit += 8 - bit % 8;
            const QString position = QStringLiteral("%1.%2").arg(bit / 8 + 1).arg(bit % 8 + 1);
            bit += width;
            out.append({pgn, QStringLiteral("Parameter Group %1").arg(g), QStringLiteral("PG%1").arg(g),
                        QStringLiteral("Every 100 ms and on change but no faster than 10 ms"), QStringLiteral("6"),
                        QStringLiteral("Group %1 of the benchmark").arg(g), position,
                        QString::number(g * perGroup + s + 1), QStringLiteral("Signal %1 of group %2").arg(s).arg(g),
                        length});
        }
    }
    return out;
}

// The text form has no header row, so a field is known only by its place among the 30 columns. The
// description is not written. An empty table writes no bytes and returns false.
bool writeCsv(const QString &path, const QVector<DaRow> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString section(QChar(0x00A7));
    QString text;
    for (const DaRow &r : rows) {
        QStringList f;
        for (int i = 0; i < 30; ++i)
            f << QString();
        f[4] = QString::number(r.pgn);
        f[5] = r.label;
        f[6] = r.acronym;
        f[12] = r.rate;
        f[14] = r.priority;
        f[16] = r.position;
        f[17] = r.spn;
        f[18] = r.spLabel;
        f[19] = r.length;
        f[29] = QStringLiteral("J1939DA");
        text += f.join(section) + QLatin1Char('\n');
    }
    return file.write(text.toUtf8()) > 0;
}

bool writeXlsx(const QString &path, const QVector<DaRow> &rows)
{
    QVector<XlsxFixture::Row> sheet;
    // The cells of each data row below must follow the order of these eleven headings.
    sheet << XlsxFixture::Row{QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("Parameter Group Label"),
                              QStringLiteral("Acronym"), QStringLiteral("PGN Description"),
                              QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
                              QStringLiteral("SPN Position in PGN"), QStringLiteral("SPN"), QStringLiteral("SPN Name"),
                              QStringLiteral("SPN Length")};
    // PGN, priority and SPN go in as numbers, the rest as text; the "Revised" cell gets a null
    // value.
    for (const DaRow &r : rows)
        sheet << XlsxFixture::Row{QVariant(), r.pgn, r.label, r.acronym, r.description, r.rate, r.priority.toInt(),
                                  r.position, r.spn.toInt(), r.spLabel, r.length};
    XlsxFixture::Workbook book;
    book.addSheet(QStringLiteral("SPs & PGs"), sheet);
    return book.write(path);
}

// One record whose third field runs over the file's `lines` lines, one
// character on each.
bool writeBrokenCsv(const QString &path, const QVector<DaRow> &rows, int lines)
{
    const QString section(QChar(0x00A7));
    // Needs at least one row; only the first is used.
    const DaRow &r = rows.first();
    QStringList f;
    for (int i = 0; i < 30; ++i)
        f << QString();
    f[4] = QString::number(r.pgn);
    f[5] = r.label;
    f[6] = r.acronym;
    f[16] = r.position;
    f[17] = r.spn;
    f[18] = r.spLabel;
    f[19] = r.length;
    f[29] = QStringLiteral("J1939DA");
    const QString record = f.join(section);
    // Start of the third field, just past the second separator. The leading fields are empty, so
    // cut is 2 here.
    const int cut = record.indexOf(section, record.indexOf(section) + 1) + 1;
    QString text = record.left(cut);
    text.reserve(cut + 2 * lines + record.size());
    // The first and last lines carry the two halves of the record, which leaves lines - 2 for the
    // filler: 1 + 639,998 + 1 = 640,000.
    for (int i = 0; i < lines - 2; ++i)
        text += QStringLiteral("\nx");
    text += QLatin1Char('\n') + record.mid(cut) + QLatin1Char('\n');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

// Imports into a database of its own, so runs do not affect each other. rows is not checked
// against the file; it only serves as the divisor and in the printout.
bool run(const char *form, BaseDataImporter &importer, const QString &path, int rows, const char *unit = "rows")
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    importer.setDatabase(&db);
    importer.setActiveLine(0);
    importer.setImportFileName(path);
    QString error;
    // The direct connection runs the lambda in the emitting thread. No event loop runs in this
    // program, so a queued call would never arrive. error is read only after wait().
    QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                     [&error](const QString &text) { error = text; }, Qt::DirectConnection);

    // Read after the database has been created, so the statements that set it up are not counted.
    const quint64 before = statements.load();
    QElapsedTimer timer;
    timer.start();
    importer.startImport();
    importer.wait();
    const qint64 ms = timer.elapsed();
    // Taken before the queries below, which read back what was stored and would otherwise add to
    // the count.
    const quint64 count = statements.load() - before;
    if (!error.isEmpty()) {
        std::printf("%s import failed: %s\n", form, qPrintable(error));
        return false;
    }
    int spns = 0;
    const QList<quint32> pgns = db.getPGNs(0, 0x55, false);
    for (const quint32 pgn : pgns)
        spns += db.getSPNs(0, pgn, 0x55).size();
    std::printf("%-5s %6d %-5s (%7lld bytes): %5lld ms, %7llu statements (%.2f per row); %d groups, %d SPNs\n",
                form, rows, unit, static_cast<long long>(QFileInfo(path).size()), static_cast<long long>(ms),
                static_cast<unsigned long long>(count), double(count) / rows, pgns.size(), spns);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the first database is opened, since connections already open are not
    // hooked. SQLite takes the entry point as a plain void function and calls it with the real
    // arguments, hence the cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    for (const int rows : {2500, 10000}) {
        const QVector<DaRow> table = generate(rows);
        const QString csv = dir.filePath(QStringLiteral("da%1.csv").arg(rows));
        const QString xlsx = dir.filePath(QStringLiteral("da%1.xlsx").arg(rows));
        if (!writeCsv(csv, table) || !writeXlsx(xlsx, table))
            return 1;
        // New importers for each size, so no state carries over from the smaller file to the
        // larger.
        J1939Importer csvImporter;
        J1939XLSXImporter xlsxImporter;
        if (!run("CSV", csvImporter, csv, rows) || !run("XLSX", xlsxImporter, xlsx, rows))
            return 1;
    }

    const int lines = 640000;
    const QString broken = dir.filePath(QStringLiteral("broken.csv"));
    if (!writeBrokenCsv(broken, generate(1), lines))
        return 1;
    J1939Importer brokenImporter;
    // The unit is lines here, so the statements per row are in fact per line of the single broken
    // record.
    if (!run("CSV", brokenImporter, broken, lines, "lines"))
        return 1;
    return 0;
}
