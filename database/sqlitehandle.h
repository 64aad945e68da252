#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

// The connection's own SQLite handle, for the few places that read or write
// many rows without building a Qt object per cell; null for another driver
// or a closed connection.
inline sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    if (!database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Holds a connection's own mutex for a scope: the values of a statement's
// current row (sqlite3_column_value) may then be read through the
// sqlite3_value_* calls, which take no mutex of their own.
class ConnectionMutex
{
public:
    explicit ConnectionMutex(sqlite3 *db)
        : mMutex(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(mMutex);
    }
    ~ConnectionMutex() { sqlite3_mutex_leave(mMutex); }
    ConnectionMutex(const ConnectionMutex &) = delete;
    ConnectionMutex &operator=(const ConnectionMutex &) = delete;

private:
    sqlite3_mutex *mMutex;
};

// The value the Qt driver gives for a cell of a statement's current row,
// for the readers that take the rows from the handle directly and convert
// a cell as a Qt query would.
inline QVariant driverValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default:
        return QVariant(QString(static_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                                sqlite3_column_bytes16(statement, column) / int(sizeof(QChar))));
    }
}

// A cell read as toUInt() and toLongLong() read the driver's value: an
// integer directly (nearly every cell of the number columns), anything else
// through that value.
inline uint unsignedCell(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return uint(sqlite3_column_int64(statement, column));
    case SQLITE_NULL:
        return 0;
    default:
        return driverValue(statement, column).toUInt();
    }
}

inline qlonglong integerCell(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_NULL:
        return 0;
    default:
        return driverValue(statement, column).toLongLong();
    }
}

// The text of a TEXT value as the Qt driver gives it, from its UTF-8 bytes
// (size of them, read from value): ASCII reads the same in every encoding;
// any other text is converted by SQLite to UTF-16, as for the driver. The
// bytes may be freed by that conversion: they are not read after it.
inline QString textOfValue(sqlite3_value *value, const char *bytes, int size)
{
    for (int at = 0; at < size; ++at) {
        if (uchar(bytes[at]) >= 0x80) {
            const auto *data = static_cast<const QChar *>(sqlite3_value_text16(value));
            return QString(data, sqlite3_value_bytes16(value) / int(sizeof(QChar)));
        }
    }
    return QString::fromLatin1(bytes, size);
}

// A cell read as toString() reads the driver's value; the caller holds the
// connection's mutex (see ConnectionMutex).
inline QString textCell(sqlite3_stmt *statement, int column)
{
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return textOfValue(value, reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    default:
        return driverValue(statement, column).toString();
    }
}

// The SQLite statement behind a query that has been prepared or run; null
// when there is none (a statement that could not be prepared, or another
// driver).
inline sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// SQLite reads a text bound as UTF-16 (as the Qt driver binds every text)
// as beginning with a byte-order mark when its first character is U+FEFF
// or U+FFFE: it drops that character and, for U+FFFE, reads the rest with
// its bytes swapped. A text that begins with either is bound with a mark of
// the machine's own byte order in front, which SQLite takes and drops, so
// that the text is stored with every character it has.
inline bool beginsWithByteOrderMark(const QString &text)
{
    return !text.isEmpty() && (text.at(0).unicode() == 0xFEFF || text.at(0).unicode() == 0xFFFE);
}

inline QString utf16Bound(const QString &text)
{
    return beginsWithByteOrderMark(text) ? QChar(QChar::ByteOrderMark) + text : text;
}

// A value as it is bound through the Qt driver: a text as utf16Bound gives
// it, any other value as it is.
inline QVariant boundValue(const QVariant &value)
{
    if (value.userType() != QMetaType::QString)
        return value;
    const QString &text = *static_cast<const QString *>(value.constData());
    return beginsWithByteOrderMark(text) ? QVariant(utf16Bound(text)) : value;
}

// Where a text holds U+FFFE or U+FFFF; -1 where it holds neither. SQLite
// gives both back as U+FFFD, wherever they stand, when it reads a text as
// UTF-16 (as the Qt driver reads every text): the project cannot keep such
// a text as it was given and refuses it.
inline int unkeptCharacter(const QString &text)
{
    const QChar *data = text.constData();
    for (int i = 0, size = text.size(); i < size; ++i) {
        if ((data[i].unicode() | 1) == 0xFFFF)
            return i;
    }
    return -1;
}

// Why a text that unkeptCharacter finds at position at is not stored.
inline QString unkeptTextError(const QString &text, int at)
{
    return QCoreApplication::translate("ObjectDataBase",
                                       "The text \"%1\" holds the character U+%2 at position %3, which the "
                                       "project file cannot keep: the text is not stored.")
        .arg(text.left(60), QString::number(text.at(at).unicode(), 16).toUpper())
        .arg(at + 1);
}
