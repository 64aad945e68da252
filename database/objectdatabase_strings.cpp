// String pool: names, descriptions and denotations are stored once in the
// table Strings and referenced by id from the rows that own them. Two hashes
// keep the texts read or written so far, so repeated texts cost no statement.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>

#include <iterator>
#include <memory>

namespace {

// Every column that holds a string id, per line, in the order the clean-up
// reads them. Signals is a table of the whole project.
struct StringColumn
{
    const char *table; // base name of a per-line table, or a global table
    const char *column;
    bool perLine;
};

const StringColumn kStringColumns[] = {
    {"Objects", "name", true},       {"Objects", "description", true},
    {"Objects", "device_class", true}, {"SubObjects", "name", true},
    {"SubObjects", "denotation", true}, {"SubObjects", "description", true},
    {"Signals", "name", false},      {"PGNs", "name", true},
    {"PGNs", "desc", true},          {"CANIDs", "name", true},
    {"CANIDs", "desc", true},        {"SPNs", "name", true},
    {"SPNs", "desc", true},          {"DataElements", "name", true},
    {"DataElements", "desc", true},
};

// A text stored in the pool is never NULL: a null string is stored as the
// empty text, so that it can be found again by its value.
QString poolText(const QString &text)
{
    return text.isNull() ? QString::fromLatin1("") : text;
}

// A read that failed only because an older or partial file lacks the table
// or column refers to nothing; any other failure leaves the references
// unknown.
bool isMissingTableOrColumn(const QString &text)
{
    return text.contains(QLatin1String("no such table")) || text.contains(QLatin1String("no such column"));
}

} // namespace

bool ObjectDataBase::isStringIdColumn(const QString &table, const QString &column)
{
    for (const StringColumn &c : kStringColumns) {
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) != 0)
            continue;
        const QLatin1String base(c.table);
        if (!c.perLine) {
            if (table.compare(base, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        // A per-line table: the base name followed by the line number.
        if (table.size() > base.size() && table.startsWith(base, Qt::CaseInsensitive)) {
            bool number = false;
            table.midRef(base.size()).toUInt(&number, 10);
            if (number)
                return true;
        }
    }
    return false;
}

bool ObjectDataBase::runCounted(Query &q, const QString &statement, const QVariantList &values,
                                const char *signature) const
{
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    return q.run(statement, values, signature);
}

bool ObjectDataBase::execCounted(Query &q, const char *signature) const
{
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    return q.exec(signature);
}

quint64 ObjectDataBase::objectStatementCount() const
{
    return mObjectStatements.load(std::memory_order_relaxed);
}

QString ObjectDataBase::getString(int id) const
{
    {
        QMutexLocker lock(&mCacheMutex);
        const auto it = mStrings.constFind(quint32(id));
        if (it != mStrings.constEnd())
            return it.value();
    }
    Query q(this);
    if (runCounted(q, QStringLiteral("SELECT string FROM Strings WHERE id = ?"), {id}, Q_FUNC_INFO)
        && q->next()) {
        const QString text = q->value(0).toString();
        QMutexLocker lock(&mCacheMutex);
        mStrings.insert(quint32(id), text);
        return text;
    }
    return QString::fromLatin1("");
}

int ObjectDataBase::getStringId(QString text)
{
    text = poolText(text);
    {
        QMutexLocker lock(&mCacheMutex);
        const auto it = mStringIds.constFind(text);
        if (it != mStringIds.constEnd())
            return int(it.value());
    }
    // Under the statement lock no other thread adds a text between the
    // lookup and the insert.
    Query q(this);
    bool complete = false;
    {
        QMutexLocker lock(&mCacheMutex);
        const auto it = mStringIds.constFind(text);
        if (it != mStringIds.constEnd())
            return int(it.value());
        complete = mStringPoolComplete;
    }
    if (!complete) {
        // The whole pool is read once; from then on a text that the hash
        // does not know is not in the table.
        cacheStrings();
        QMutexLocker lock(&mCacheMutex);
        const auto it = mStringIds.constFind(text);
        if (it != mStringIds.constEnd())
            return int(it.value());
        complete = mStringPoolComplete;
    }
    if (!runCounted(q, QStringLiteral("INSERT INTO Strings (id, string) VALUES (NULL, ?)"), {text}, Q_FUNC_INFO))
        return -1;
    bool ok = false;
    const int id = q->lastInsertId().toInt(&ok);
    if (!ok)
        return -1;
    QMutexLocker lock(&mCacheMutex);
    mStringIds.insert(text, quint32(id));
    mStrings.insert(quint32(id), text);
    mStringPoolComplete = complete;
    return id;
}

void ObjectDataBase::clearStringCaches()
{
    QMutexLocker lock(&mCacheMutex);
    mStrings.clear();
    mStringIds.clear();
    mStringPoolComplete = false;
}

void ObjectDataBase::cacheStrings()
{
    QHash<quint32, QString> strings;
    QHash<QString, quint32> ids;
    bool complete = false;
    {
        // The pool is read straight from the connection, each cell
        // converted as the driver converts it.
        StatementLock lock(this);
        sqlite3 *const handle = sqliteHandle(mDatabase);
        sqlite3_stmt *statement = nullptr;
        mObjectStatements.fetch_add(1, std::memory_order_relaxed);
        if (handle && sqlite3_prepare_v2(handle, "SELECT id, string FROM Strings", -1, &statement, nullptr) == SQLITE_OK) {
            const ConnectionMutex held(handle);
            // As for a query: the pool is complete when its statement ran;
            // a later failure ends the rows.
            int rc = sqlite3_step(statement);
            complete = rc == SQLITE_ROW || rc == SQLITE_DONE;
            for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
                const quint32 id = quint32(unsignedCell(statement, 0));
                const QString text = textCell(statement, 1);
                strings.insert(id, text);
                // A text stored more than once keeps the id of its last row.
                ids.insert(text, id);
            }
            if (rc != SQLITE_DONE)
                qDebug() << Q_FUNC_INFO << QString::fromUtf8(sqlite3_errmsg(handle));
        } else if (handle) {
            qDebug() << Q_FUNC_INFO << QString::fromUtf8(sqlite3_errmsg(handle));
        }
        sqlite3_finalize(statement);
    }
    QMutexLocker lock(&mCacheMutex);
    mStrings.swap(strings);
    mStringIds.swap(ids);
    mStringPoolComplete = complete;
}

namespace {

// The value of an id cell as a Qt query reads it with toUInt(): an integer
// directly, anything else (rare: NULL, or a file written by hand) through
// the value the Qt driver gives.
quint32 idCell(sqlite3_stmt *statement, int column)
{
    return quint32(unsignedCell(statement, column));
}

} // namespace

bool ObjectDataBase::readIdColumn(const QString &statement, const std::function<void(quint32)> &take,
                                  QString &error) const
{
    error.clear();
    // Straight from the connection's SQLite handle: the clean-up reads every
    // row of the largest tables, one id each.
    sqlite3 *const handle = sqliteHandle(mDatabase);
    if (!handle) {
        error = QStringLiteral("no SQLite connection");
        return false;
    }
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    int rc = sqlite3_prepare_v2(handle, text.constData(), text.size(), &prepared, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(prepared, sqlite3_finalize);
    if (rc == SQLITE_OK) {
        const int columns = sqlite3_column_count(prepared);
        while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column)
                take(idCell(prepared, column));
        }
    }
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return true;
    error = QString::fromUtf8(sqlite3_errmsg(handle));
    qDebug().noquote() << "ObjectDataBase::cleanUpStrings" << statement << error;
    return false;
}

void ObjectDataBase::cleanUpStrings()
{
    StatementLock lock(this);
    QList<quint32> allIds;
    QString error;
    if (!readIdColumn(QStringLiteral("SELECT id FROM Strings"), [&allIds](quint32 id) { allIds.append(id); },
                      error)) {
        cacheStrings();
        return;
    }

    QSet<quint32> referenced;
    bool referencesKnown = true;
    const QList<quint8> lines = getNodes();
    const auto take = [&referenced](quint32 id) { referenced.insert(id); };
    for (const quint8 line : lines) {
        // The columns of one table are read in one pass over it; where
        // that fails because an older or partial file lacks one of them,
        // each column on its own.
        for (int first = 0; first < int(std::size(kStringColumns));) {
            const StringColumn &c = kStringColumns[first];
            int end = first + 1;
            QStringList columns{QLatin1String(c.column)};
            while (end < int(std::size(kStringColumns)) && qstrcmp(kStringColumns[end].table, c.table) == 0)
                columns << QLatin1String(kStringColumns[end++].column);
            const QString table = c.perLine ? lineTable(c.table, line) : QString::fromLatin1(c.table);
            const auto read = [&](const QStringList &names) {
                return readIdColumn(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table),
                                    take, error);
            };
            if (!read(columns) && columns.size() > 1 && isMissingTableOrColumn(error)) {
                for (const QString &column : qAsConst(columns)) {
                    // A read that failed only because the table or column
                    // is missing refers to nothing.
                    if (!read({column}) && !isMissingTableOrColumn(error))
                        referencesKnown = false;
                }
            } else if (!error.isEmpty() && !isMissingTableOrColumn(error)) {
                referencesKnown = false;
            }
            error.clear();
            first = end;
        }
    }

    // Deleting while a read failed for another reason would drop texts that
    // are still in use.
    if (referencesKnown) {
        Query del(this);
        del->prepare(QStringLiteral("DELETE FROM Strings WHERE id = ?"));
        for (const quint32 id : qAsConst(allIds)) {
            if (referenced.contains(id))
                continue;
            del->bindValue(0, id);
            execCounted(del, Q_FUNC_INFO);
        }
    } else {
        qDebug() << Q_FUNC_INFO << "a string reference could not be read; no string removed";
    }

    cacheStrings();
}

bool ObjectDataBase::createTableStrings(QSqlQuery &query)
{
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    const QString statement =
        QStringLiteral("CREATE TABLE IF NOT EXISTS Strings (id integer primary key, string text)");
    const bool ok = queryExec(&query, statement);
    if (!ok)
        logFailure(Q_FUNC_INFO, query);
    return ok;
}
