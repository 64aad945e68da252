// Comparison of two copies of a project, table by table, for the test
// whether the working copy differs from the saved project file.
//
// Every table of the file takes part: each row is read as one byte string
// of all its columns in a fixed order, and the rows are sorted, so that the
// row order a VACUUM or an edit leaves behind does not count. String-id
// columns are compared by their texts: the two pools may number the same
// text differently and hold texts that nothing uses any more. Left out is
// what a save writes or drops itself: the misc settings (saving program,
// schema version), the icon path of each line (a path on the computer it
// was saved on) and the scratch lines 254 and 255 (object clipboard,
// import staging).

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

bool isScratchLine(int line)
{
    return line == 254 || line == 255;
}

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Whether a table takes part in the comparison.
bool isComparedTable(const QString &table)
{
    if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return false;
    // Written by every save; the pool is compared through its references.
    if (table.compare(QLatin1String("MiscSettings"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression perLine(QStringLiteral("^[A-Za-z]+([0-9]+)$"));
    const QRegularExpressionMatch match = perLine.match(table);
    return !match.hasMatch() || !isScratchLine(match.captured(1).toInt());
}

// The column a save does not keep as the project has it.
bool isComparedColumn(const QString &table, const QString &column)
{
    return !(table.compare(QLatin1String("Nodes"), Qt::CaseInsensitive) == 0
             && column.compare(QLatin1String("iconpath"), Qt::CaseInsensitive) == 0);
}

// Rows of the scratch lines in the tables of the whole project, which a
// save removes with the lines.
QString scratchRowFilter(const QString &table)
{
    if (table.compare(QLatin1String("Nodes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" WHERE nodeId NOT IN (254, 255)");
    if (table.compare(QLatin1String("Connections"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" WHERE prodnode NOT IN (254, 255) AND connode NOT IN (254, 255)");
    return QString();
}

// A string-id column as its text; an id without text is no text.
QString stringText(const QString &id)
{
    return QStringLiteral("(SELECT string FROM Strings WHERE id = %1)").arg(id);
}

// The rows of a statement, each as one byte string of its columns, sorted.
// A column is its storage class and value, text and blobs with their
// length, so that the columns cannot run into each other and 1 and '1'
// stay apart. NULL, the empty text, an empty blob and the number 0 are one
// value: readers take a NULL as empty or 0, and some writers store one
// where another left NULL. The rows are read through the connection's own
// handle: a project of thousands of objects has a few hundred thousand
// cells, which this reads without making an object of each.
bool sortedRows(sqlite3 *db, const QByteArray &statement, std::vector<std::string> &rows)
{
    rows.clear();
    sqlite3_stmt *prepared = nullptr;
    if (!db || sqlite3_prepare_v2(db, statement.constData(), statement.size(), &prepared, nullptr) != SQLITE_OK) {
        if (db)
            qDebug().noquote() << Q_FUNC_INFO << statement << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(prepared);
        return false;
    }
    const int columns = sqlite3_column_count(prepared);
    int rc = SQLITE_OK;
    std::string row;
    while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(prepared, i)) {
            case SQLITE_INTEGER:
                if (const sqlite3_int64 value = sqlite3_column_int64(prepared, i)) {
                    row += 'i';
                    row += std::to_string(value);
                }
                break;
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(prepared, i);
                if (value != 0.0) {
                    row += 'f';
                    row.append(reinterpret_cast<const char *>(&value), sizeof value);
                }
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool text = sqlite3_column_type(prepared, i) == SQLITE_TEXT;
                const char *data = text ? reinterpret_cast<const char *>(sqlite3_column_text(prepared, i))
                                        : static_cast<const char *>(sqlite3_column_blob(prepared, i));
                const int size = sqlite3_column_bytes(prepared, i);
                if (size > 0) {
                    row += text ? 't' : 'b';
                    row += std::to_string(size);
                    row += ':';
                    row.append(data, size_t(size));
                }
                break;
            }
            default:
                break;
            }
            row += ',';
        }
        rows.push_back(row);
    }
    if (rc != SQLITE_DONE)
        qDebug().noquote() << Q_FUNC_INFO << statement << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(prepared);
    std::sort(rows.begin(), rows.end());
    return rc == SQLITE_DONE;
}

} // namespace

bool ObjectDataBase::sameProjectTables(const ObjectDataBase &other) const
{
    auto tables = [](const ObjectDataBase &db, bool &ok) {
        QStringList names;
        Query q(&db);
        q->setForwardOnly(true);
        q->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        ok = q.exec(Q_FUNC_INFO);
        while (ok && q->next()) {
            const QString name = q->value(0).toString();
            if (isComparedTable(name))
                names.append(name);
        }
        return names;
    };
    auto columns = [](const ObjectDataBase &db, const QString &table) {
        QStringList names;
        Query q(&db);
        if (q.run(QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(table)), Q_FUNC_INFO)) {
            while (q->next())
                names.append(q->value(1).toString());
        }
        names.sort();
        return names;
    };
    auto select = [](const ObjectDataBase &db, Query &q, const QString &statement) {
        q->setForwardOnly(true);
        q->prepare(statement);
        return q.exec(Q_FUNC_INFO);
    };

    // The rows are read through the connection handles, under the statement
    // lock of each copy.
    StatementLock mineLock(this);
    StatementLock theirLock(&other);
    std::vector<std::string> mineRows;
    std::vector<std::string> theirRows;

    bool ok = false;
    const QStringList mine = tables(*this, ok);
    if (!ok)
        return false;
    const QStringList theirs = tables(other, ok);
    if (!ok)
        return false;
    const QSet<QString> mineSet(mine.cbegin(), mine.cend());
    const QSet<QString> theirSet(theirs.cbegin(), theirs.cend());
    QStringList all = mine + theirs;
    all.sort();
    all.removeDuplicates();

    for (const QString &table : qAsConst(all)) {
        // A table only one side has is no difference while it is empty.
        if (!mineSet.contains(table) || !theirSet.contains(table)) {
            const ObjectDataBase &holder = mineSet.contains(table) ? *this : other;
            Query q(&holder);
            if (!select(holder, q,
                        QStringLiteral("SELECT count(*) FROM %1%2")
                            .arg(quotedName(table), scratchRowFilter(table)))
                || !q->next() || q->value(0).toLongLong() != 0) {
                qDebug() << "differences at" << table << "(a table of one copy only)";
                return false;
            }
            continue;
        }

        const QStringList names = columns(*this, table);
        if (names.isEmpty() || names != columns(other, table)) {
            qDebug() << "differences at" << table << "(columns)";
            return false;
        }
        QStringList compared;
        QStringList values;
        for (const QString &column : names) {
            if (!isComparedColumn(table, column))
                continue;
            compared.append(column);
            const QString name = QStringLiteral("t.") + quotedName(column);
            values.append(isStringIdColumn(table, column) ? stringText(name) : name);
        }
        const QByteArray statement = QStringLiteral("SELECT %1 FROM %2 AS t%3")
                                         .arg(values.join(QStringLiteral(", ")), quotedName(table),
                                              scratchRowFilter(table))
                                         .toUtf8();
        if (!sortedRows(sqliteHandle(mDatabase), statement, mineRows)
            || !sortedRows(sqliteHandle(other.mDatabase), statement, theirRows))
            return false;
        if (mineRows != theirRows) {
            const auto at = std::mismatch(mineRows.cbegin(), mineRows.cend(), theirRows.cbegin(),
                                          theirRows.cend());
            auto shown = [](const std::vector<std::string> &rows, std::vector<std::string>::const_iterator it) {
                return it == rows.cend() ? QString() : QString::fromUtf8(it->data(), int(it->size()));
            };
            qDebug() << "differences at" << table << compared << shown(mineRows, at.first)
                     << shown(theirRows, at.second);
            return false;
        }
    }
    return true;
}
