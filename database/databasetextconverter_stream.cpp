// Streaming the object tables of the text form: the rows are read through
// SQLite itself in the order of their keys' texts and written as UTF-8
// bytes, in large blocks, without a detour through QVariant and UTF-16.

#include "databasetextconverter.h"
#include "databasetextconverter_p.h"

#include "sqlitehandle.h"
#include "tablekeys.h"

#include <QDebug>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <sqlite3.h>

using namespace TextFormShared;

namespace {

// The same for size bytes of UTF-8.
bool blankText(const char *text, int size)
{
    if (size <= 0)
        return false;
    bool beyondAscii = false;
    for (int i = 0; i < size; ++i) {
        const uchar c = uchar(text[i]);
        if (c >= 0x80)
            beyondAscii = true;
        else if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return !beyondAscii || isBlank(QString::fromUtf8(text, size));
}

// A column of the current row as the Qt driver gives it.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                       sqlite3_column_bytes16(statement, column) / int(sizeof(QChar)));
    }
}

// The text of a section while it is written: one growable block of bytes
// that goes to the writer in large chunks.
class TextBlock
{
public:
    // The most bytes that appendShort reads beyond its own.
    static constexpr int kShort = 32;

    const char *data() const { return mData; }
    int size() const { return mSize; }
    void truncate(int size) { mSize = size; }
    // Space for count more bytes at the end; commit keeps those written.
    char *room(int count)
    {
        if (mSize + count > mCapacity)
            grow(count);
        return mData + mSize;
    }
    void commit(int count) { mSize += count; }
    void reserve(int capacity)
    {
        if (capacity > mCapacity)
            grow(capacity - mSize);
    }
    void append(const char *bytes, int count)
    {
        std::memcpy(room(count), bytes, size_t(count));
        mSize += count;
    }
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    void append(char c)
    {
        *room(1) = c;
        ++mSize;
    }
    // The same for bytes that can be read kShort bytes far: a short run
    // is copied in one move of a fixed size.
    void appendShort(const char *bytes, int count)
    {
        char *to = room(std::max(count, kShort));
        if (count <= kShort)
            std::memcpy(to, bytes, kShort);
        else
            std::memcpy(to, bytes, size_t(count));
        mSize += count;
    }

private:
    Q_NEVER_INLINE void grow(int count)
    {
        const int capacity = std::max(2 * mCapacity, mSize + count + (1 << 16));
        std::unique_ptr<char[]> bytes(new char[size_t(capacity)]);
        if (mSize > 0)
            std::memcpy(bytes.get(), mData, size_t(mSize));
        mBytes = std::move(bytes);
        mData = mBytes.get();
        mCapacity = capacity;
    }

    std::unique_ptr<char[]> mBytes;
    char *mData = nullptr;
    int mSize = 0;
    int mCapacity = 0;
};

// Number of digits of a key as QString::number(value, 16) writes it.
int hexLength(quint64 value)
{
    int length = 1;
    while (value >>= 4)
        ++length;
    return length;
}

// Writes "0x" and the hex digits of value at out; returns the end.
char *putHexKey(char *out, quint64 value)
{
    const int length = hexLength(value);
    *out++ = '0';
    *out++ = 'x';
    for (int i = length - 1; i >= 0; --i) {
        out[i] = "0123456789abcdef"[value % 16];
        value /= 16;
    }
    return out + length;
}

// Writes value as QString::number writes it at out; returns the end.
char *putDecimal(char *out, qint64 value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *--p = '-';
    std::memcpy(out, p, size_t(end - p));
    return out + (end - p);
}

// Whether the key text of a comes before that of b ("0x1" < "0x10" <
// "0x2"): the longer one's leading digits decide, a shorter one that is
// their beginning comes first.
bool hexTextLess(quint64 a, quint64 b)
{
    const int lengthA = hexLength(a);
    const int lengthB = hexLength(b);
    if (lengthA == lengthB)
        return a < b;
    if (lengthA < lengthB)
        return a <= (b >> (4 * (lengthB - lengthA)));
    return (a >> (4 * (lengthA - lengthB))) < b;
}

// What one pass over the keys of an object table, in the order of their
// numbers, tells about them.
struct KeyOrder
{
    bool read = false; // the pass went through every row
    bool odd = false; // a key is no integer in its range
    bool sameLength = true; // every object index has as many hex digits
    bool rowidOrder = true; // the rows' own order is the order of their keys
};

KeyOrder keyOrder(sqlite3 *db, const QString &table, bool subObjects)
{
    KeyOrder order;
    const QString keys = subObjects ? QStringLiteral("objectindex, subindex, rowid") : QStringLiteral("objectindex, rowid");
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(keys, quoted(table)).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return order;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    const int keyCount = subObjects ? 2 : 1;
    // Integers come in the order of their numbers: the first and the last
    // object index are the smallest and the largest.
    sqlite3_int64 firstIndex = -1;
    sqlite3_int64 lastIndex = -1;
    sqlite3_int64 lastRowid = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < keyCount; ++i) {
            sqlite3_value *value = sqlite3_column_value(statement, i);
            const sqlite3_int64 key = sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value) : -1;
            if (!TableKeys::inRange(key, i == 0 ? TableKeys::kMaxObjectIndex : TableKeys::kMaxSubIndex)) {
                order.odd = true;
                order.read = true;
                return order;
            }
            if (i == 0)
                lastIndex = key;
        }
        const sqlite3_int64 rowid = sqlite3_column_int64(statement, keyCount);
        if (firstIndex < 0)
            firstIndex = lastIndex;
        else if (rowid <= lastRowid)
            order.rowidOrder = false;
        lastRowid = rowid;
    }
    order.read = rc == SQLITE_DONE;
    order.sameLength = hexLength(quint64(firstIndex)) == hexLength(quint64(lastIndex));
    return order;
}

// Object indices of one length sort by their numbers as by their texts: the
// rows are read in their own order when that is the keys' order, else along
// the table's index of the keys. Within an object the sub-indices of
// different lengths are put in the order of their texts as they are
// written. Only object indices of different lengths are sorted by their
// texts in the statement.
QString rowOrder(const KeyOrder &keys, bool subObjects)
{
    if (!keys.read || !keys.sameLength)
        return subObjects ? QStringLiteral("printf('0x%x', objectindex), printf('0x%x', subindex), rowid")
                          : QStringLiteral("printf('0x%x', objectindex), rowid");
    if (keys.rowidOrder)
        return QStringLiteral("rowid");
    return subObjects ? QStringLiteral("objectindex, subindex, rowid") : QStringLiteral("objectindex, rowid");
}

// The lines of a section are handed to the writer in blocks of about this
// size, between two objects.
constexpr int kBlockSize = 1 << 20;

} // namespace

// Writes the rows of an object table, as its statement gives them, as the
// lines of its section: one line per written column, the key of each line
// made of the row's keys and the column's name.
class DatabaseTextConverter::ObjectTableStream
{
public:
    ObjectTableStream(DatabaseTextConverter &converter, sqlite3_stmt *statement, bool subObjects)
        : mConverter(converter)
        , mStatement(statement)
        , mSubObjects(subObjects)
    {
    }

    // Finds the key columns and the columns written; false when a key
    // column is missing.
    bool readColumns();
    // Writes every row under the section table; the result of the last
    // step (SQLITE_DONE when all rows were read).
    int writeRows(const QString &table);
    // Whether a cell of the table (written or not) needs normalising.
    bool needsFix() const { return mNeedsFix; }
    // The columns with a cell that needs it (the others are left alone),
    // each with whether one of them is a text of white space only.
    QHash<QString, bool> columnsToFix() const
    {
        QHash<QString, bool> columns;
        for (int i = 0; i < mFix.size(); ++i) {
            if (mFix.at(i))
                columns.insert(QString::fromUtf8(sqlite3_column_name(mStatement, i)), mFix.at(i) & kFixBlank);
        }
        return columns;
    }

private:
    enum class Written { String, Metadata, Value };
    struct Column
    {
        QString name;
        QByteArray key; // escaped, with "=" after it, then room to read
        int keySize;
        int at;
        ColumnKind kind;
        Written written;
    };
    // A cell of the current row, read once: its type and its number or
    // text. The row's values are read as they stand in the statement; only
    // this thread uses the connection while the text is written.
    struct Cell
    {
        int type;
        qint64 number = 0;
        const char *text = nullptr;
        int size = 0;
    };
    // A row of the current object: its sub-index and where its lines begin.
    struct SubRow
    {
        quint64 sub;
        int begin;
    };

    Cell readCell(int at) const
    {
        Cell cell;
        sqlite3_value *value = sqlite3_column_value(mStatement, at);
        cell.type = sqlite3_value_type(value);
        if (cell.type == SQLITE_INTEGER) {
            cell.number = sqlite3_value_int64(value);
        } else if (cell.type == SQLITE_TEXT) {
            cell.text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cell.size = sqlite3_value_bytes(value);
        }
        return cell;
    }

    // Whether a key cell stands for the number it is written as.
    static bool numberKey(const Cell &cell)
    {
        return cell.type == SQLITE_INTEGER || cell.type == SQLITE_NULL
            || (cell.type == SQLITE_TEXT && cell.size == 0);
    }

    static bool cellNeedsFix(const Cell &cell, ColumnKind kind)
    {
        if (kind == ColumnKind::Other || cell.type == SQLITE_NULL)
            return kind != ColumnKind::Other;
        if (cell.type != SQLITE_TEXT)
            return false;
        return kind == ColumnKind::Integer ? cell.size == 0 : blankText(cell.text, cell.size);
    }

    // Notes whether the keys, which are not written as values, need
    // normalising.
    void checkKeyCells(const Cell &indexCell, const Cell &subCell);
    // Starts the lines of a row: the section before the first, the block
    // handed on between two objects, the lines of an earlier row with the
    // same keys dropped.
    void beginRow(const QString &table, qint64 index, qint64 sub);
    // The row's lines, one per written column.
    void appendRow(qint64 index, qint64 sub);
    void appendValue(const Column &column, const Cell &cell);
    void appendMetadata(const Column &column, const Cell &cell);
    void appendText(const Column &column, const Cell &cell);
    // Notes that the cell of column in the current row holds bytes that
    // are no text.
    Q_NEVER_INLINE void refuseNonText(const Column &column, bool blob);
    QByteArray metadataText(const QByteArray &bytes) const;
    // Puts the rows of the object just read in the order of their
    // sub-indices' texts.
    void finishObject();

    DatabaseTextConverter &mConverter;
    sqlite3_stmt *const mStatement;
    const bool mSubObjects;
    QString mTable;
    // Whether the pool holds a text that is no text.
    bool mPoolHasNonText = false;
    int mIndexColumn = -1;
    int mSubColumn = -1;
    QVector<ColumnKind> mKinds;
    QVector<Column> mWritten;
    bool mNeedsFix = false;
    // Per column of the statement: whether a cell of it needs normalising,
    // being NULL or empty (kFixEmpty) or a text of white space only
    // (kFixBlank).
    static constexpr uchar kFixEmpty = 1;
    static constexpr uchar kFixBlank = 2;
    QVector<uchar> mFix;
    void noteFix(int at, const Cell &cell, ColumnKind kind)
    {
        mNeedsFix = true;
        mFix[at] |= kind == ColumnKind::Text && cell.type == SQLITE_TEXT ? kFixBlank : kFixEmpty;
    }

    // The text of a metadata blob that holds nothing. Most tables hold one
    // number in place of every blob: its text is kept.
    QByteArray mNoMetadata;
    bool mMetadataNumberKnown = false;
    qint64 mMetadataNumber = 0;
    QByteArray mMetadataNumberText;
    QByteArray mEscaped;

    TextBlock mBlock;
    QVector<SubRow> mSubRows;
    std::vector<char> mReordered;
    qint64 mLastIndex = -1;
    qint64 mLastSub = -1;
    bool mFirst = true;
    char mPrefix[2 * TextBlock::kShort] = {};
};

bool DatabaseTextConverter::ObjectTableStream::readColumns()
{
    const int columnCount = sqlite3_column_count(mStatement);
    // The columns written, sorted by name as their keys are.
    QList<QPair<QString, int>> columns;
    mKinds = QVector<ColumnKind>(columnCount, ColumnKind::Other);
    mFix = QVector<uchar>(columnCount, 0);
    for (int i = 0; i < columnCount; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(mStatement, i));
        mKinds[i] = columnKind(QString::fromUtf8(sqlite3_column_decltype(mStatement, i)));
        if (mIndexColumn < 0 && name == QLatin1String("objectindex"))
            mIndexColumn = i;
        else if (mSubObjects && mSubColumn < 0 && name == QLatin1String("subindex"))
            mSubColumn = i;
        else
            columns.append({name, i});
    }
    if (mIndexColumn < 0 || (mSubObjects && mSubColumn < 0))
        return false;
    std::sort(columns.begin(), columns.end());

    for (const auto &column : qAsConst(columns)) {
        const QString &name = column.first;
        Written how = Written::Value;
        if (isPooledColumn(name, mSubObjects))
            how = Written::String;
        else if (name == kMetadata)
            how = Written::Metadata;
        const QByteArray key = TextFormIni::escapedKey(name) + '=';
        mWritten.append({name, key + QByteArray(TextBlock::kShort, '\0'), key.size(), column.second,
                         mKinds.at(column.second), how});
    }
    return true;
}

int DatabaseTextConverter::ObjectTableStream::writeRows(const QString &table)
{
    mTable = table;
    mPoolHasNonText = !mConverter.mNonTextStrings.isEmpty();
    TextFormIni::appendEscapedValue(QByteArray("0"), mConverter.mCodec, mNoMetadata);
    mBlock.reserve(2 * kBlockSize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(mStatement)) == SQLITE_ROW) {
        const Cell indexCell = readCell(mIndexColumn);
        const Cell subCell = mSubObjects ? readCell(mSubColumn) : Cell{SQLITE_INTEGER};
        checkKeyCells(indexCell, subCell);
        // A key that is no integer comes only where the keys could not be
        // checked first. One that is empty is the 0 the normalisation makes
        // of it; any other would be written as some number made of it, so
        // the text form is not written.
        if (!numberKey(indexCell) || (mSubObjects && !numberKey(subCell))) {
            mConverter.noteUnwritable(
                DatabaseTextConverter::tr("%1: a key of a row is no integer").arg(table));
            continue;
        }
        const qint64 index =
            indexCell.type == SQLITE_INTEGER ? indexCell.number : sqlite3_column_int64(mStatement, mIndexColumn);
        const qint64 sub = !mSubObjects ? 0
            : subCell.type == SQLITE_INTEGER ? subCell.number
                                             : sqlite3_column_int64(mStatement, mSubColumn);
        beginRow(table, index, sub);
        appendRow(index, sub);
    }
    if (!mFirst) {
        finishObject();
        mConverter.mWriter->addRaw(mBlock.data(), mBlock.size());
    }
    return rc;
}

// The parts of writeRows that run for every row and cell are forced inline:
// the compiler keeps a member function of this class apart otherwise, and a
// call per cell is a measurable share of the whole write.
Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::checkKeyCells(const Cell &indexCell, const Cell &subCell)
{
    if (Q_UNLIKELY(cellNeedsFix(indexCell, mKinds.at(mIndexColumn))))
        noteFix(mIndexColumn, indexCell, mKinds.at(mIndexColumn));
    if (mSubObjects && Q_UNLIKELY(cellNeedsFix(subCell, mKinds.at(mSubColumn))))
        noteFix(mSubColumn, subCell, mKinds.at(mSubColumn));
}

Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::beginRow(const QString &table, qint64 index, qint64 sub)
{
    if (mFirst) {
        mConverter.mWriter->beginSection(table);
        mFirst = false;
    } else if (index != mLastIndex) {
        finishObject();
        if (mBlock.size() >= kBlockSize) {
            mConverter.mWriter->addRaw(mBlock.data(), mBlock.size());
            mBlock.truncate(0);
        }
    } else if (sub == mLastSub) {
        // A second row with the same keys replaces the lines of the
        // first, as the later value of a key does.
        mBlock.truncate(mSubRows.last().begin);
        mSubRows.removeLast();
    }
    mSubRows.append({quint64(sub), mBlock.size()});
    mLastIndex = index;
    mLastSub = sub;
}

Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::appendRow(qint64 index, qint64 sub)
{
    // Keys as escaped: "0x2000\0x1\" for "0x2000/0x1/".
    char *prefixEnd = putHexKey(mPrefix, quint64(index));
    *prefixEnd++ = '\\';
    if (mSubObjects) {
        prefixEnd = putHexKey(prefixEnd, quint64(sub));
        *prefixEnd++ = '\\';
    }
    const int prefixLength = int(prefixEnd - mPrefix);
    for (const Column &column : qAsConst(mWritten)) {
        const Cell cell = readCell(column.at);
        if (Q_UNLIKELY(cellNeedsFix(cell, column.kind)))
            noteFix(column.at, cell, column.kind);
        // Bytes where a text or number belongs would be written as some
        // other text.
        if (Q_UNLIKELY(cell.type == SQLITE_BLOB) && column.kind != ColumnKind::Other)
            refuseNonText(column, true);
        mBlock.appendShort(mPrefix, prefixLength);
        mBlock.appendShort(column.key.constData(), column.keySize);
        appendValue(column, cell);
        mBlock.append('\n');
    }
}

// A value as a normalised project holds it: an integer column without a
// value holds 0, a text column of white space only the empty text.
Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::appendValue(const Column &column, const Cell &cell)
{
    const int type = cell.type;
    if (column.kind == ColumnKind::Integer && (type == SQLITE_NULL || (type == SQLITE_TEXT && cell.size == 0))) {
        if (column.written == Written::String)
            mBlock.append(mConverter.escapedString(0));
        else
            mBlock.append('0');
    } else if (column.written == Written::String) {
        const int id = type == SQLITE_INTEGER ? int(cell.number) : columnValue(mStatement, column.at).toInt();
        if (Q_UNLIKELY(mPoolHasNonText) && mConverter.mNonTextStrings.contains(id))
            refuseNonText(column, mConverter.mNonTextStrings.value(id));
        mBlock.append(mConverter.escapedString(id));
    } else if (column.written == Written::Metadata) {
        appendMetadata(column, cell);
    } else if (type == SQLITE_INTEGER) {
        char *number = mBlock.room(24);
        mBlock.commit(int(putDecimal(number, cell.number) - number));
    } else if (type == SQLITE_NULL) {
        // The empty text.
    } else if (cell.text && column.kind == ColumnKind::Text && blankText(cell.text, cell.size)) {
        // The empty text.
    } else {
        appendText(column, cell);
    }
}

Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::appendMetadata(const Column &column, const Cell &cell)
{
    if (cell.type == SQLITE_NULL) {
        mBlock.append(mNoMetadata);
    } else if (cell.type == SQLITE_INTEGER) {
        if (!mMetadataNumberKnown || cell.number != mMetadataNumber) {
            mMetadataNumberText = metadataText(columnValue(mStatement, column.at).toByteArray());
            mMetadataNumber = cell.number;
            mMetadataNumberKnown = true;
        }
        mBlock.append(mMetadataNumberText);
    } else {
        mBlock.append(metadataText(columnValue(mStatement, column.at).toByteArray()));
    }
}

// A metadata blob in the file's notation; "0" when it holds nothing.
QByteArray DatabaseTextConverter::ObjectTableStream::metadataText(const QByteArray &bytes) const
{
    const bool keep = mSubObjects ? !bytes.isEmpty() : holdsMetaData(bytes);
    if (!keep)
        return mNoMetadata;
    QByteArray text;
    TextFormIni::appendEscapedValue(bytes, mConverter.mCodec, text);
    return text;
}

// A text value: as it stands, in quotes where the file needs them, or
// escaped.
Q_ALWAYS_INLINE void DatabaseTextConverter::ObjectTableStream::appendText(const Column &column, const Cell &cell)
{
    const TextFormIni::ValueForm form =
        cell.text ? TextFormIni::asciiValueForm(cell.text, cell.size) : TextFormIni::ValueForm::Escaped;
    if (form != TextFormIni::ValueForm::Escaped) {
        const bool quotes = form == TextFormIni::ValueForm::Quoted;
        char *p = mBlock.room(cell.size + 2);
        if (quotes)
            *p++ = '"';
        std::memcpy(p, cell.text, size_t(cell.size));
        if (quotes)
            p[cell.size] = '"';
        mBlock.commit(cell.size + (quotes ? 2 : 0));
    } else {
        mEscaped.clear();
        if (!cell.text || !TextFormIni::appendEscapedAsciiValue(cell.text, cell.size, mEscaped)) {
            if (cell.text && !isUtf8Text(cell.text, cell.size))
                refuseNonText(column, false);
            QString value = columnValue(mStatement, column.at).toString();
            if (column.kind == ColumnKind::Text && cell.type == SQLITE_TEXT && isBlank(value))
                value.clear();
            TextFormIni::appendEscapedValue(value, mConverter.mCodec, mEscaped);
        }
        mBlock.append(mEscaped);
    }
}

void DatabaseTextConverter::ObjectTableStream::refuseNonText(const Column &column, bool blob)
{
    mConverter.noteUnwritable(noText(objectRow(mTable, mLastIndex, mLastSub, mSubObjects), column.name, blob));
}

void DatabaseTextConverter::ObjectTableStream::finishObject()
{
    const auto textLess = [](const SubRow &a, const SubRow &b) { return hexTextLess(a.sub, b.sub); };
    if (mSubRows.size() < 2 || std::is_sorted(mSubRows.cbegin(), mSubRows.cend(), textLess)) {
        mSubRows.clear();
        return;
    }
    const int begin = mSubRows.first().begin;
    const int end = mBlock.size();
    QVector<QPair<SubRow, int>> rows; // with the end of its lines
    for (int i = 0; i < mSubRows.size(); ++i)
        rows.append({mSubRows.at(i), i + 1 < mSubRows.size() ? mSubRows.at(i + 1).begin : end});
    std::sort(rows.begin(), rows.end(),
              [&textLess](const QPair<SubRow, int> &a, const QPair<SubRow, int> &b) {
                  return textLess(a.first, b.first);
              });
    mReordered.assign(mBlock.data() + begin, mBlock.data() + end);
    mBlock.truncate(begin);
    for (const auto &row : qAsConst(rows))
        mBlock.append(mReordered.data() + (row.first.begin - begin), row.second - row.first.begin);
    mSubRows.clear();
}

bool DatabaseTextConverter::streamObjectTable(const QString &table, bool subObjects)
{
    // When every key is an integer of 32 bits, the rows are written in the
    // order of their keys' texts ("0x1000" before "0x1a00" before "0x2000")
    // as they are read; otherwise the section is gathered and sorted. The
    // rows are read through SQLite itself and written as UTF-8 bytes
    // without a detour through QVariant and UTF-16.
    sqlite3 *db = sqliteHandle(mSqlDatabase);
    if (!db) {
        fixDefaultValues(table);
        return false;
    }
    const KeyOrder keys = keyOrder(db, table, subObjects);
    if (keys.odd) {
        fixDefaultValues(table);
        return false;
    }
    const QByteArray sql =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quoted(table), rowOrder(keys, subObjects)).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        mReadError = table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        fixDefaultValues(table);
        return true;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    ObjectTableStream stream(*this, statement, subObjects);
    if (!stream.readColumns()) {
        finalizer.reset();
        fixDefaultValues(table);
        return true;
    }
    const int rc = stream.writeRows(table);
    if (rc != SQLITE_DONE) {
        mReadError = table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        qDebug().noquote() << "bool DatabaseTextConverter::streamObjectTable(const QString &, bool)" << mReadError;
    }
    const QHash<QString, bool> toFix = stream.needsFix() ? stream.columnsToFix() : QHash<QString, bool>();
    finalizer.reset();
    if (rc != SQLITE_DONE)
        fixDefaultValues(table);
    else if (!toFix.isEmpty())
        fixDefaultValues(table, toFix);
    return true;
}

const QByteArray &DatabaseTextConverter::escapedString(int id)
{
    auto it = mEscapedStrings.constFind(id);
    if (it == mEscapedStrings.constEnd()) {
        // Most texts are ASCII: their UTF-8 bytes need no codec.
        const QString text = getString(id);
        const QByteArray utf8 = text.toUtf8();
        QByteArray bytes;
        if (!TextFormIni::appendEscapedAsciiValue(utf8.constData(), utf8.size(), bytes))
            TextFormIni::appendEscapedValue(text, mCodec, bytes);
        it = mEscapedStrings.insert(id, bytes);
    }
    return it.value();
}
