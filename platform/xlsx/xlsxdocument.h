#ifndef XLSXDOCUMENT_H
#define XLSXDOCUMENT_H

// Reader of XLSX workbooks: the sheet list, the used range of a sheet and
// the values of its cells, nothing else (no styles, no writing).
//
// load() reads the package once, part by part with a streaming XML reader:
// the package relationships, the workbook with its relationships, the
// shared strings and every worksheet. Cells are kept compactly (a number,
// a flag or the index of a text) in a hash by position, so cellAt takes
// constant time. A file that is not a zip, a missing or broken part, or a
// part larger than MaxPartSize makes load() false, with the reason in
// lastError().

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class QuaZip;

namespace Xlsx {

// A rectangle of cells, rows and columns counted from 1; invalid (all 0)
// for a sheet without cells.
class CellRange
{
public:
    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
        : mFirstRow(firstRow), mFirstColumn(firstColumn), mLastRow(lastRow), mLastColumn(lastColumn)
    {
    }

    bool isValid() const { return mFirstRow > 0 && mFirstColumn > 0; }
    int firstRow() const { return mFirstRow; }
    int firstColumn() const { return mFirstColumn; }
    int lastRow() const { return mLastRow; }
    int lastColumn() const { return mLastColumn; }
    int rowCount() const { return isValid() ? mLastRow - mFirstRow + 1 : 0; }
    int columnCount() const { return isValid() ? mLastColumn - mFirstColumn + 1 : 0; }

private:
    int mFirstRow = 0;
    int mFirstColumn = 0;
    int mLastRow = 0;
    int mLastColumn = 0;
};

// The value of one cell: a text (QString), a number (double) or a flag
// (bool). Formula cells give their cached result.
class Cell
{
public:
    explicit Cell(const QVariant &value) : mValue(value) {}

    QVariant value() const { return mValue; }
    // The value as shown; the same as value() (no number formats are read).
    QVariant readValue() const { return mValue; }

private:
    QVariant mValue;
};

class Document
{
public:
    explicit Document(const QString &fileName);

    // Reads the workbook; true when every part could be read. The first
    // sheet becomes the current one.
    bool load();
    QString lastError() const { return mLastError; }

    // Names of the sheets in workbook order.
    QStringList sheetNames() const;
    // Makes the sheet of that name (exact, case-sensitive) the current one.
    bool selectSheet(const QString &name);

    // Used range of the current sheet, from the cells that hold a value.
    CellRange dimension() const;
    // The cell of the current sheet at (row, column), both counted from 1;
    // none for a position without a value.
    std::optional<Cell> cellAt(int row, int column) const;

    // Package entries above this uncompressed size are refused.
    static constexpr qint64 MaxPartSize = 256LL * 1024 * 1024;
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

private:
    // One stored cell: a number, a flag or an index into mTexts.
    struct Entry
    {
        double number = 0;
        quint32 text = 0;
        quint8 kind = 0; // Kind
    };
    enum Kind : quint8 { Number = 1, Boolean = 2, Text = 3 };

    struct Sheet
    {
        QString name;
        QString part;
        QHash<quint64, Entry> cells;
        CellRange range;
    };

    static quint64 key(int row, int column) { return quint64(row) * MaxColumns + quint64(column - 1); }

    QString mFileName;
    QString mLastError;
    // Shared strings first, then inline and formula texts of the sheets.
    QVector<QString> mTexts;
    QVector<Sheet> mSheets;
    int mCurrent = -1;

    // Reading steps of load(); each sets mLastError when it fails.
    bool readPart(QuaZip &zip, const QString &part, QByteArray &data);
    struct Relationship
    {
        QString id;
        QString type;
        QString target; // part name inside the package
    };
    bool readRelationships(QuaZip &zip, const QString &part, QVector<Relationship> &out);
    bool readWorkbook(const QByteArray &data, const QString &part, QVector<QPair<QString, QString>> &sheets);
    bool readSharedStrings(const QByteArray &data);
    bool readSheet(const QByteArray &data, Sheet &sheet);
    bool fail(const QString &part, const QString &reason);
};

} // namespace Xlsx

#endif // XLSXDOCUMENT_H
