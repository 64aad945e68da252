#ifndef J1939XLSXIMPORTER_H
#define J1939XLSXIMPORTER_H

// Importer of the SAE J1939 Digital Annex workbook: the sheet "SPs & PGs"
// (or "SPNs & PGNs"), whose header row is the first one with "Revised" in
// column 1; the columns are found by their names, either of two sets. The
// rows become parameter groups and SPNs as in the text form.

#include "j1939importer.h"

#include <QMap>
#include <QStringList>

namespace Xlsx {
class Document;
}

class J1939XLSXImporter : public J1939Importer
{
    Q_OBJECT

public:
    J1939XLSXImporter();

    QString getLastError() override;

public slots:
    void doImport() override;

protected:
    // The PGN row step and the SPN row step for one data row.
    void addNewPgn(unsigned pgn, unsigned row);
    void addNewSpn(unsigned pgn, unsigned row);

private:
    enum Column { Pgn, PgLabel, PgAcronym, TransmissionRate, DefaultPriority, PgDescription, Spn, SpLabel,
                  SpLength, SpPosition, ColumnCount };

    void importWorkbook();
    bool findColumns();
    // The text of a cell of the row in that column; empty when there is
    // no cell.
    QString text(unsigned row, Column column) const;
    unsigned number(unsigned row, Column column) const;

    Xlsx::Document *mWorkbook = nullptr;
    unsigned mHeaderRow = 0;
    // Accepted header names -> column; ordered by the name lists.
    QMap<QStringList, Column> mColumnMap;
    unsigned mColumns[ColumnCount] = {};
};

#endif // J1939XLSXIMPORTER_H
