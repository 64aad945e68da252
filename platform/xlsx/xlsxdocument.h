#ifndef XLSXDOCUMENT_H
#define XLSXDOCUMENT_H

// Reader of XLSX workbooks: the sheet list, the used range of a sheet and
// the values of its cells, nothing else (no styles, no writing).
//
// load() reads the package once, part by part with a streaming XML reader
// fed straight from the inflating zip entry: the package relationships,
// the workbook with its relationships, the shared strings and every
// worksheet part. A part that several sheets name is read once and its
// cells are shared by those sheets. Cells are kept compactly (a number, a
// flag or the index of a text) in a hash by position, so cellAt takes
// constant time. A file that is not a zip, a missing or broken part, or
// parts whose inflated bytes exceed MaxPartSize, alone or together, make
// load() false, with the reason, which names the file, in lastError().

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class QuaZip;
class QXmlStreamReader;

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

    // Package entries above this uncompressed size are refused, and so is
    // a workbook whose parts read take more than this together: the bound
    // of every import file, which the package file itself is held to too.
    static constexpr qint64 MaxPartSize = 64LL * 1024 * 1024;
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

    // The cells of one worksheet part.
    struct SheetData
    {
        QHash<quint64, Entry> cells;
        CellRange range;
    };

    struct Sheet
    {
        QString name;
        QString part;
        int data = -1; // index into mSheetData
    };

    static quint64 key(int row, int column) { return quint64(row) * MaxColumns + quint64(column - 1); }

    QString mFileName;
    QString mLastError;
    // Shared strings first (mSharedCount of them), then inline and formula
    // texts of the sheets.
    QVector<QString> mTexts;
    int mSharedCount = 0;
    QVector<SheetData> mSheetData;
    QVector<Sheet> mSheets;
    int mCurrent = -1;
    // Inflated bytes that the parts still to be read of this load may take.
    qint64 mBytesLeft = 0;

    // Reading steps of load(); each sets mLastError when it fails.
    // readPart streams one part through parse, which returns false only
    // for a failure it has reported itself; XML errors, read errors and
    // the size limits are reported by readPart.
    bool readPart(QuaZip &zip, const QString &part, const std::function<bool(QXmlStreamReader &)> &parse);
    struct Relationship
    {
        QString id;
        QString type;
        QString target; // part name inside the package
    };
    bool readRelationships(QuaZip &zip, const QString &part, QVector<Relationship> &out);
    bool readWorkbook(QXmlStreamReader &xml, const QString &part, QVector<QPair<QString, QString>> &sheets);
    void readSharedStrings(QXmlStreamReader &xml);
    bool readSheet(QXmlStreamReader &xml, const QString &part, SheetData &sheet);
    bool fail(const QString &part, const QString &reason);
};

} // namespace Xlsx

#endif // XLSXDOCUMENT_H
