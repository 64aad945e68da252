// Generic object column setters: columns of an object or sub-index set
// from texts, as the text form of a project holds them. Table, key and
// column arrive as texts and are accepted only when they name a per-line
// object table, a number and a column of that table.

#include "objectdatabase.h"
#include "sqlitehandle.h"
#include "tablekeys.h"

#include <QDebug>
#include <QSqlDriver>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>

namespace {

const char kObjectSignature[] = "void ObjectDataBase::setObjectIndexSqlValue(QString, QString, QString, QVariant)";
const char kSubSignature[] =
    "void ObjectDataBase::setSubindexSqlValue(QString, QString, QString, QString, QVariant)";

// Line number of a table named base followed by decimal digits (a line,
// so at most 255).
bool lineOfTable(const QString &table, QLatin1String base, quint8 &line)
{
    if (!table.startsWith(base))
        return false;
    const QStringRef digits = table.midRef(base.size());
    if (digits.isEmpty() || digits.size() > 3)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const uint n = digits.toUInt();
    if (n > 255)
        return false;
    line = quint8(n);
    return true;
}

// Whether a table name that lineOfTable read is in the form lineTable
// gives it: its number has no leading zero.
bool isLineTableForm(const QString &table, const char *base)
{
    const int digits = table.size() - int(qstrlen(base));
    return digits == 1 || (digits > 1 && table.at(table.size() - digits) != QLatin1Char('0'));
}

// An index or sub-index text: hexadecimal after "0x", decimal otherwise.
// A number beyond max names no entry (it would be cut to another one).
bool keyOfText(const QString &text, qint64 max, uint &key)
{
    // The usual key, decimal or "0x" and hexadecimal digits without blanks
    // or sign, is read here at once; it reads as below.
    const int size = text.size();
    const QChar *c = text.constData();
    const bool hex = size > 2 && c[0] == QLatin1Char('0') && (c[1] == QLatin1Char('x') || c[1] == QLatin1Char('X'));
    const int from = hex ? 2 : 0;
    if (size > from && size - from <= 7) {
        uint n = 0;
        int i = from;
        for (; i < size; ++i) {
            const ushort u = c[i].unicode();
            uint digit = 0;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (hex && u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (hex && u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            else
                break;
            n = n * (hex ? 16 : 10) + digit;
        }
        if (i == size) {
            if (!TableKeys::inRange(n, max))
                return false;
            key = n;
            return true;
        }
    }
    const QString t = text.trimmed();
    bool ok = false;
    uint n = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.midRef(2).toUInt(&ok, 16);
    else
        n = t.toUInt(&ok, 10);
    if (!ok || !TableKeys::inRange(n, max))
        return false;
    key = n;
    return true;
}

bool hasSurrogate(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

void ObjectDataBase::setObjectIndexSqlValue(QString table, QString index, QString column, QVariant value)
{
    setObjectIndexSqlValues(table, index, {{column, value}});
}

void ObjectDataBase::setSubindexSqlValue(QString table, QString index, QString sub, QString column,
                                         QVariant value)
{
    setSubindexSqlValues(table, index, sub, {{column, value}});
}

void ObjectDataBase::setObjectIndexSqlValues(QString table, QString index, const ColumnValues &values)
{
    setObjectIndexSqlCells(table, index, genericCells(values, false));
}

void ObjectDataBase::setSubindexSqlValues(QString table, QString index, QString sub, const ColumnValues &values)
{
    setSubindexSqlCells(table, index, sub, genericCells(values, true));
}

bool ObjectDataBase::runInTransaction(const std::function<void()> &work)
{
    StatementLock lock(this);
    const bool begun = mDatabase.transaction();
    ++mRawStatementDepth;
    work();
    // No raw statement outlives the work (a commit or close comes next).
    if (--mRawStatementDepth == 0)
        finalizeRawStatements();
    return !begun || mDatabase.commit();
}

void ObjectDataBase::finalizeRawStatements() const
{
    StatementLock lock(this);
    for (sqlite3_stmt *statement : qAsConst(mRawGenericStatements))
        sqlite3_finalize(statement);
    mRawGenericStatements.clear();
    mRawIntegerColumns.clear();
}

bool ObjectDataBase::runRaw(const GenericShape &shape, const QString &statement, int valueCount,
                            const std::function<int(sqlite3_stmt *, int, int)> &bind, const char *signature,
                            bool &rawAvailable)
{
    rawAvailable = false;
    if (mRawStatementDepth == 0)
        return false;
    sqlite3 *const db = sqliteHandle(mDatabase);
    if (!db)
        return false;
    rawAvailable = true;

    sqlite3_stmt *prepared = mRawGenericStatements.value(shape);
    if (!prepared) {
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), text.size(), &prepared, nullptr) != SQLITE_OK) {
            mLastStatementError = QString::fromUtf8(sqlite3_errmsg(db));
            qDebug().noquote() << signature << statement << mLastStatementError;
            sqlite3_finalize(prepared);
            return false;
        }
        if (mRawGenericStatements.size() > 256)
            finalizeRawStatements();
        mRawGenericStatements.insert(shape, prepared);
    }

    int rc = sqlite3_bind_parameter_count(prepared) == valueCount ? SQLITE_OK : SQLITE_RANGE;
    for (int i = 0; i < valueCount && rc == SQLITE_OK; ++i)
        rc = bind(prepared, i + 1, i);
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(prepared);
    const bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!done) {
        mLastStatementError = QString::fromUtf8(sqlite3_errmsg(db));
        qDebug().noquote() << signature << statement << mLastStatementError;
    }
    // Every parameter is bound again before the next step.
    sqlite3_reset(prepared);
    return done;
}

ObjectDataBase::GenericCells ObjectDataBase::genericCells(const ColumnValues &values, bool isSubIndex)
{
    // Columns that the table does not have are no cells.
    GenericCells cells;
    const QStringList &names = genericColumns(isSubIndex);
    for (const auto &entry : values) {
        const int column = names.indexOf(entry.first);
        if (column < 0)
            continue;
        GenericCell cell;
        cell.column = column;
        cell.value = entry.second;
        cells.append(cell);
    }
    return cells;
}

bool ObjectDataBase::setObjectIndexSqlCells(QString table, QString index, const GenericCells &cells)
{
    if (mWriteLocked)
        return false;
    quint8 line = 0;
    uint objectIndex = 0;
    if (!lineOfTable(table, QLatin1String("Objects"), line) || !keyOfText(index, TableKeys::kMaxObjectIndex, objectIndex))
        return true;
    forgetCachedIndices(line);
    return setGenericCells(isLineTableForm(table, "Objects") ? table : lineTable("Objects", line), line, {int(objectIndex)}, cells, false);
}

bool ObjectDataBase::setSubindexSqlCells(QString table, QString index, QString sub, const GenericCells &cells)
{
    if (mWriteLocked)
        return false;
    quint8 line = 0;
    uint objectIndex = 0;
    uint subIndex = 0;
    if (!lineOfTable(table, QLatin1String("SubObjects"), line) || !keyOfText(index, TableKeys::kMaxObjectIndex, objectIndex)
        || !keyOfText(sub, TableKeys::kMaxSubIndex, subIndex))
        return true;
    const bool written =
        setGenericCells(isLineTableForm(table, "SubObjects") ? table : lineTable("SubObjects", line), line, {int(objectIndex), int(subIndex)}, cells, true);
    // A generator reading through the caches must see the new values.
    forgetCachedSubs(line, quint16(objectIndex), int(subIndex));
    return written;
}

namespace {

// A value as it is bound: NULL for a null text (as the Qt driver binds
// it), UTF-8 bytes (plain bytes of the caller or text converted), a text
// holding a lone surrogate (which SQLite converts its own way, so it goes
// as UTF-16 as the driver gives it, with a leading mark guarded as
// utf16Bound does), or a blob. A text keeps its own form for the driver,
// which guards it in turn: decoding its UTF-8 bytes again would drop a
// leading U+FEFF.
struct BoundValue
{
    enum Kind { Null, Utf8, Utf16, Blob, Integer } kind = Null;
    int column = -1;
    const char *data = nullptr;
    int size = 0;
    qint64 number = 0; // of an Integer
    QByteArray bytes;
    QString text;
    QString utf16; // the text as bound as UTF-16

    void setText(const QString &value)
    {
        if (value.isNull()) {
            kind = Null;
        } else if (hasSurrogate(value)) {
            kind = Utf16;
            text = value;
            utf16 = utf16Bound(value);
        } else {
            kind = Utf8;
            text = value;
            bytes = value.toUtf8();
            data = bytes.constData();
            size = bytes.size();
        }
    }
    void setBlob(const QByteArray &value)
    {
        kind = Blob;
        bytes = value;
        data = bytes.constData();
        size = bytes.size();
    }
    int bind(sqlite3_stmt *statement, int at) const
    {
        switch (kind) {
        case Null:
            return sqlite3_bind_null(statement, at);
        case Utf16:
            return sqlite3_bind_text16(statement, at, utf16.utf16(), int(utf16.size() * sizeof(QChar)), SQLITE_STATIC);
        case Blob:
            return sqlite3_bind_blob(statement, at, data, size, SQLITE_STATIC);
        case Integer:
            return sqlite3_bind_int64(statement, at, number);
        default:
            return sqlite3_bind_text(statement, at, data, size, SQLITE_STATIC);
        }
    }
    // The value as the Qt driver is given it.
    QVariant variant() const
    {
        switch (kind) {
        case Null:
            return QVariant(QVariant::String);
        case Utf16:
            return text;
        case Blob:
            return bytes;
        case Integer:
            return QString::number(number);
        default:
            return text.isNull() ? QString::fromUtf8(data, size) : text;
        }
    }
};

// The number of bytes that are a decimal integer as SQLite writes one
// (an optional "-", no leading zero, no "-0"), short enough for 64 bits;
// false for any other bytes.
bool canonicalInteger(const char *bytes, int size, qint64 &number)
{
    const bool negative = size > 0 && bytes[0] == '-';
    const int digits = size - int(negative);
    if (digits < 1 || digits > 18 || (bytes[negative] == '0' && (digits > 1 || negative)))
        return false;
    qint64 value = 0;
    for (int i = int(negative); i < size; ++i) {
        const char c = bytes[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    number = negative ? -value : value;
    return true;
}

// The columns of table (a bit per place in names) whose declared type
// gives them integer affinity: SQLite stores a text there that is a
// decimal integer as that integer, so binding the integer stores the same
// value without the conversion.
quint64 integerColumns(sqlite3 *db, const QString &table, const QStringList &names)
{
    quint64 mask = 0;
    if (!db)
        return mask;
    const QByteArray tableName = table.toUtf8();
    for (int column = 0; column < names.size() && column < 64; ++column) {
        const char *declared = nullptr;
        if (sqlite3_table_column_metadata(db, nullptr, tableName.constData(), names.at(column).toUtf8().constData(),
                                          &declared, nullptr, nullptr, nullptr, nullptr)
                == SQLITE_OK
            && declared && QByteArray(declared).toUpper().contains("INT"))
            mask |= quint64(1) << column;
    }
    return mask;
}

} // namespace

bool ObjectDataBase::setGenericCells(const QString &table, quint8 line, const QVariantList &keyValues,
                                     const GenericCells &cells, bool isSubIndex)
{
    const char *signature = isSubIndex ? kSubSignature : kObjectSignature;
    const quint16 objectIndex = quint16(keyValues.at(0).toUInt());
    const QStringList &names = genericColumns(isSubIndex);
    // Held throughout: the statement texts kept below are shared.
    StatementLock lock(this);

    // Each column as its single setter would write it; a column given
    // twice keeps its last value.
    struct Places
    {
        int metadata;
        int name;
        int description;
        // The values of a sub-object: string defaults keep every character
        // (TABs, runs of blanks), as the description files they come from
        // and go to hold them.
        int defaultValue;
        int currentValue;
    };
    static const auto placesOf = [](bool sub) {
        const QStringList &columns = genericColumns(sub);
        return Places{int(columns.indexOf(QStringLiteral("metadata"))), int(columns.indexOf(QStringLiteral("name"))),
                      int(columns.indexOf(QStringLiteral("description"))),
                      sub ? int(columns.indexOf(QStringLiteral("defaultvalue"))) : -1,
                      sub ? int(columns.indexOf(QStringLiteral("currentvalue"))) : -1};
    };
    static const Places objectPlaces = placesOf(false);
    static const Places subPlaces = placesOf(true);
    const Places &places = isSubIndex ? subPlaces : objectPlaces;

    // Inside a transaction's raw statements, a number for a column of
    // integer affinity is bound as that number (the table's columns are
    // looked up once per transaction).
    quint64 integers = 0;
    if (mRawStatementDepth > 0) {
        auto known = mRawIntegerColumns.constFind(table);
        if (known == mRawIntegerColumns.constEnd())
            known = mRawIntegerColumns.insert(table, integerColumns(sqliteHandle(mDatabase), table, names));
        integers = known.value();
    }
    QVarLengthArray<BoundValue, 32> bound(names.size());
    // Where each column was given last: key columns move the row in that
    // order.
    QVarLengthArray<int, 32> lastGiven(names.size());
    quint64 present = 0;
    QMap<QString, QString> metadata;
    bool hasMetadata = false;
    for (int i = 0; i < cells.size(); ++i) {
        const GenericCell &cell = cells.at(i);
        if (cell.column < 0 || cell.column >= names.size() || (!cell.plain && !cell.value.isValid()))
            continue;
        if (cell.column == places.metadata) {
            // Only a decoded, non-empty map is stored, and only in a row
            // that exists or that another column creates: "0" or damaged
            // bytes carry no metadata.
            QMap<QString, QString> map;
            decodeMetaData(cell.plain ? QVariant(QString::fromLatin1(cell.plain, cell.size)) : cell.value, map);
            if (!map.isEmpty()) {
                metadata = map;
                hasMetadata = true;
            }
            continue;
        }
        BoundValue &value = bound[cell.column];
        if (cell.column == places.name || cell.column == places.description) {
            const int id = getStringId(cell.plain ? QString::fromLatin1(cell.plain, cell.size) : cell.value.toString());
            if (id < 0)
                return false; // the pool failed: a row must not refer to no text
            if (integers & (quint64(1) << cell.column)) {
                value.kind = BoundValue::Integer;
                value.number = id;
            } else {
                value.setText(QString::number(id));
            }
        } else if (cell.plain) {
            if (isSubIndex && cell.size == 0)
                continue;
            // An empty value reads as the null text.
            value.kind = cell.size == 0 ? BoundValue::Null : BoundValue::Utf8;
            value.data = cell.plain;
            value.size = cell.size;
            if ((integers & (quint64(1) << cell.column)) && canonicalInteger(cell.plain, cell.size, value.number))
                value.kind = BoundValue::Integer;
        } else {
            const bool keepText = cell.column == places.defaultValue || cell.column == places.currentValue;
            const QString text = keepText ? cell.value.toString() : cell.value.toString().simplified();
            if (isSubIndex && text.isEmpty())
                continue;
            if (refuseUnkeptText({text}))
                return false;
            value.setText(text);
        }
        present |= quint64(1) << cell.column;
        lastGiven[cell.column] = i;
    }

    // A key column moves the row: that update comes after the others.
    static const QStringList subKeys{QStringLiteral("objectindex"), QStringLiteral("subindex")};
    static const QStringList objectKeys{QStringLiteral("objectindex")};
    const QStringList &keys = isSubIndex ? subKeys : objectKeys;
    QList<int> keyUpdates;
    for (int key = 0; key < keys.size(); ++key) {
        if (present & (quint64(1) << key)) {
            keyUpdates << key;
            present &= ~(quint64(1) << key);
        }
    }
    std::sort(keyUpdates.begin(), keyUpdates.end(),
              [&lastGiven](int a, int b) { return lastGiven[a] < lastGiven[b]; });

    if (present == 0 && keyUpdates.isEmpty()) {
        if (!hasMetadata)
            return true;
        if (isSubIndex)
            return saveSubIndexMetaData(line, objectIndex, quint8(keyValues.at(1).toUInt()), metadata);
        return saveIndexMetaData(line, objectIndex, metadata);
    }
    if (hasMetadata) {
        present |= quint64(1) << places.metadata;
        bound[places.metadata].setBlob(encodeMetaData(metadata));
    }

    // The statement of each table and set of columns is made once; the
    // columns follow in table order.
    QVarLengthArray<int, 32> order;
    for (int column = 0; column < names.size(); ++column) {
        if (present & (quint64(1) << column))
            order.append(column);
    }
    const GenericShape shape(table, present);
    auto kept = mGenericStatements.constFind(shape);
    if (kept == mGenericStatements.constEnd()) {
        if (mGenericStatements.size() > 256)
            mGenericStatements.clear();
        QStringList columns;
        for (const int column : order)
            columns << names.at(column);
        kept = mGenericStatements.insert(shape, genericUpsert(table, keys, columns, isSubIndex));
    }
    const int keyCount = keyValues.size();
    bool rawAvailable = false;
    const bool rawDone = runRaw(
        shape, kept.value(), keyCount + order.size(),
        [&](sqlite3_stmt *statement, int at, int i) {
            if (i < keyCount)
                return sqlite3_bind_int64(statement, at, keyValues.at(i).toLongLong());
            return bound[order[i - keyCount]].bind(statement, at);
        },
        signature, rawAvailable);
    if (rawAvailable && (!rawDone || keyUpdates.isEmpty()))
        return rawDone;
    Query q(this);
    if (!rawAvailable) {
        QVariantList values = keyValues;
        for (const int column : order)
            values << bound[column].variant();
        if (!runCounted(q, kept.value(), values, signature))
            return false;
        if (keyUpdates.isEmpty())
            return true;
    }
    QStringList where;
    for (const QString &key : keys)
        where << key + QStringLiteral(" = ?");
    for (const int key : qAsConst(keyUpdates)) {
        QVariantList moved{bound[key].variant()};
        moved << keyValues;
        if (!runCounted(q,
                        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                            .arg(table, quotedName(keys.at(key)), where.join(QStringLiteral(" AND "))),
                        moved, signature))
            return false;
    }
    return true;
}

QString ObjectDataBase::genericUpsert(const QString &table, const QStringList &keys, const QStringList &columns,
                                      bool isSubIndex)
{
    // A new row gets the keys, these columns and the values a new row
    // starts with for the required columns; an existing row only these
    // columns.
    static const QStringList subStart{QStringLiteral("datatype"), QStringLiteral("accesstype"),
                                      QStringLiteral("implementation")};
    static const QStringList objectStart{QStringLiteral("name"),        QStringLiteral("datatype"),
                                         QStringLiteral("objecttype"),  QStringLiteral("description"),
                                         QStringLiteral("category"),    QStringLiteral("device_class"),
                                         QStringLiteral("fwsupported"), QStringLiteral("metadata")};
    QStringList inserted = keys;
    QStringList marks;
    for (int i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    for (const QString &column : isSubIndex ? subStart : objectStart) {
        if (!columns.contains(column)) {
            inserted << column;
            marks << QStringLiteral("0");
        }
    }
    QStringList updates;
    for (int i = 0; i < columns.size(); ++i) {
        inserted << quotedName(columns.at(i));
        marks << QStringLiteral("?");
        updates << QStringLiteral("%1 = excluded.%1").arg(quotedName(columns.at(i)));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) DO %5")
        .arg(table, inserted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
             updates.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", ")));
}
