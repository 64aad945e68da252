/*
 * Loads the workbook, finds the sheet and its header row, and turns each data row with a numeric
 * PGN into calls on the group functions of the base class. doImport() drives the run:
 * importWorkbook() opens the sheet, findColumns() fills mColumns, and the row steps then fetch
 * their cells through text() and number(). These two depend on mWorkbook and mColumns, so they can
 * be used only while a run is in progress and after the columns have been found.
 */
#include "j1939xlsximporter.h"

#include "xlsxdocument.h"

#include <QDebug>


J1939XLSXImporter::J1939XLSXImporter()
{
    // Each key lists the header names accepted for one column. A header cell has to equal one of
    // them exactly, including case.
    mColumnMap.insert({QStringLiteral("PGN")}, Pgn);
    mColumnMap.insert({QStringLiteral("PG Label"), QStringLiteral("Parameter Group Label")}, PgLabel);
    mColumnMap.insert({QStringLiteral("PG Acronym"), QStringLiteral("Acronym")}, PgAcronym);
    mColumnMap.insert({QStringLiteral("Transmission Rate")}, TransmissionRate);
    mColumnMap.insert({QStringLiteral("Default Priority")}, DefaultPriority);
    mColumnMap.insert({QStringLiteral("PG Description"), QStringLiteral("PGN Description")}, PgDescription);
    mColumnMap.insert({QStringLiteral("SPN")}, Spn);
    mColumnMap.insert({QStringLiteral("SP Label"), QStringLiteral("SPN Name")}, SpLabel);
    mColumnMap.insert({QStringLiteral("SP Length"), QStringLiteral("SPN Length")}, SpLength);
    mColumnMap.insert({QStringLiteral("SP Position in PG"), QStringLiteral("SPN Position in PGN")}, SpPosition);
}

QString J1939XLSXImporter::getLastError()
{
    return QString();
}

QString J1939XLSXImporter::text(unsigned row, Column column) const
{
    const auto cell = mWorkbook->cellAt(int(row), int(mColumns[column]));
    return cell ? cell->value().toString() : QString();
}

unsigned J1939XLSXImporter::number(unsigned row, Column column) const
{
    // A missing cell and a cell whose value is not a number both give 0, so callers cannot tell
    // them from a real 0.
    const auto cell = mWorkbook->cellAt(int(row), int(mColumns[column]));
    return cell ? cell->value().toUInt() : 0;
}

bool J1939XLSXImporter::findColumns()
{
    const Xlsx::CellRange range = mWorkbook->dimension();
    mHeaderRow = 0;
    // Columns count from 1, so 0 means not found; clearing them keeps positions of an earlier run
    // from passing as found.
    for (unsigned &column : mColumns)
        column = 0;
    for (int row = 1; row <= range.lastRow() && mHeaderRow == 0; ++row) {
        const auto cell = mWorkbook->cellAt(row, 1);
        if (cell && cell->readValue().toString() == QLatin1String("Revised"))
            mHeaderRow = unsigned(row);
    }
    if (mHeaderRow > 0) {
        // The right-most of two matching header cells wins.
        for (int column = 1; column <= range.lastColumn(); ++column) {
            const auto cell = mWorkbook->cellAt(int(mHeaderRow), column);
            const QString name = cell ? cell->readValue().toString() : QString();
            for (auto it = mColumnMap.constBegin(); it != mColumnMap.constEnd(); ++it) {
                // With "SPN Name" in column 5, mColumns[SpLabel] becomes 5. An absent header cell
                // gives an empty name, which is in none of the lists.
                if (it.key().contains(name))
                    mColumns[it.value()] = unsigned(column);
            }
        }
    }

    bool requiredMissing = false;
    QStringList missing;
    for (auto it = mColumnMap.constBegin(); it != mColumnMap.constEnd(); ++it) {
        if (mColumns[it.value()] != 0)
            continue;
        // Adds all accepted names of the column, so the message shows either spelling the user may
        // look for.
        missing << it.key();
        // The description only serves to recognise groups described elsewhere, so the import can
        // do without it. Without a header row every column is still 0 and the import stops here.
        if (it.value() != PgDescription)
            requiredMissing = true;
    }
    if (requiredMissing)
        reportError(QStringLiteral("Error in parsing XLSX file. The following columns could not be found: \n")
                    + missing.join(QLatin1String(", ")));
    return !requiredMissing;
}

void J1939XLSXImporter::doImport()
{
    beginRun();
    resetGroups();
    if (checkDatabase()) {
        // The workbook lives for the length of the run.
        Xlsx::Document workbook(mImportFile);
        mWorkbook = &workbook;
        importWorkbook();
        // The workbook is destroyed at the end of this block; the pointer must not outlive it.
        mWorkbook = nullptr;
    }
    endRun();
}

void J1939XLSXImporter::importWorkbook()
{
    // The name is tested first, so load() is not tried without a file name.
    if (mImportFile.isEmpty() || !mWorkbook->load()) {
        qDebug() << Q_FUNC_INFO << mImportFile << mWorkbook->lastError();
        // The reason names the file and, where it lies there, the part.
        reportError(QStringLiteral("Error in parsing XLSX file.\nThe file cannot be read as a workbook.\n%1")
                        .arg(mImportFile.isEmpty() ? QStringLiteral("No file name given.") : mWorkbook->lastError()));
        return;
    }
    if (!mWorkbook->selectSheet(QStringLiteral("SPs & PGs"))
        && !mWorkbook->selectSheet(QStringLiteral("SPNs & PGNs"))) {
        reportError(QStringLiteral("Error in parsing XLSX file.\nSPs & PGs table does not exist in file"));
        return;
    }
    if (!findColumns())
        return;

    const int lastRow = mWorkbook->dimension().lastRow();
    for (int row = int(mHeaderRow) + 1; row <= lastRow; ++row) {
        const auto cell = mWorkbook->cellAt(row, int(mColumns[Pgn]));
        bool ok = false;
        // ok separates a real PGN 0 from a cell that holds no number; rows of the latter kind are
        // skipped whole.
        const unsigned pgn = cell ? cell->value().toUInt(&ok) : 0;
        if (!ok)
            continue;
        // The row that opens a group also carries an SPN, so the group has to be begun before
        // addNewSpn() runs for the same row.
        if (pgn != mPreviousPgn)
            addNewPgn(pgn, unsigned(row));
        addNewSpn(pgn, unsigned(row));
    }
    finishGroups();
}

void J1939XLSXImporter::addNewPgn(unsigned pgn, unsigned row)
{
    // A group described elsewhere is left out together with its SPN rows.
    if (text(row, PgDescription).contains(QLatin1String("See document"), Qt::CaseInsensitive)) {
        // addNewSpn() does not look at the description, so beginGroup() must still be told of this
        // PGN, with null in place of a record.
        beginGroup(pgn, nullptr);
        return;
    }
    const ObjectDataBase::PGN record = groupRecord(pgn, text(row, PgAcronym), text(row, PgLabel),
                                                   text(row, TransmissionRate), number(row, DefaultPriority));
    // The record is local to this call, so its address is valid only until beginGroup() returns.
    beginGroup(pgn, &record);
}

void J1939XLSXImporter::addNewSpn(unsigned pgn, unsigned row)
{
    addGroupSpn(pgn, text(row, SpLabel), text(row, SpLength), text(row, SpPosition), number(row, Spn));
}
