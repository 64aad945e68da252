#ifndef HOSTILEPROJECT_H
#define HOSTILEPROJECT_H

// Project files that an import must refuse or read without a trace: a
// copy of a project whose table is a recursive view without end, a copy
// in write-ahead-log mode whose last rows are only in its log, and the
// statements that damage an index or the rows behind it.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace HostileProject {

inline bool exec(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &statement : statements)
            ok = ok && q.exec(statement);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    return ok;
}

// A copy of source at path whose table is a view counting without end.
inline bool withRecursiveView(const QString &source, const QString &path, const QString &table,
                              const QString &column)
{
    return QFile::copy(source, path)
        && exec(path, {QStringLiteral("DROP TABLE %1").arg(table),
                       QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                      "SELECT i + 1 FROM n) SELECT i AS %2 FROM n")
                           .arg(table, column)});
}

// A copy of source at path in write-ahead-log mode; the statements' rows
// are only in the log beside it (path + "-wal"), as while another program
// has it open.
inline bool inLogMode(const QString &source, const QString &path, const QStringList &statements)
{
    const QString working = path + QStringLiteral(".writer");
    if (!QFile::copy(source, working))
        return false;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(working);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
            && q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (const QString &statement : statements)
            ok = ok && q.exec(statement);
        ok = ok && QFile::copy(working, path)
            && QFile::copy(working + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    QFile::remove(working);
    return ok;
}

// Statements that give the index of table on columns entries other than
// its rows, with every page of the file sound: a copy of the rows' keys is
// made (without the rows of copyWithout, unless that is empty), tableChange
// (unless empty) then changes the table, and the index's pages are swapped
// with those of an index on the copy. The copy's keys missing a row give
// index-only damage; a table changed behind its index gives damaged rows.
inline QStringList damagedIndex(const QString &table, const QString &index, const QString &columns,
                                const QString &copyWithout, const QString &tableChange)
{
    QStringList statements{
        QStringLiteral("CREATE TABLE zvx_keys(%1)").arg(columns),
        QStringLiteral("INSERT INTO zvx_keys (rowid, %1) SELECT rowid, %1 FROM %2").arg(columns, table)};
    if (!copyWithout.isEmpty())
        statements << QStringLiteral("DELETE FROM zvx_keys WHERE %1").arg(copyWithout);
    statements << QStringLiteral("CREATE INDEX zvx_keys_index ON zvx_keys(%1)").arg(columns);
    if (!tableChange.isEmpty())
        statements << tableChange;
    statements << QStringLiteral("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master "
                                 "WHERE name IN ('zvx_keys_index', '%1')")
                      .arg(index)
               << QStringLiteral("PRAGMA writable_schema = ON")
               << QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots "
                                 "WHERE roots.name <> sqlite_master.name) "
                                 "WHERE name IN ('zvx_keys_index', '%1')")
                      .arg(index)
               << QStringLiteral("PRAGMA writable_schema = RESET") << QStringLiteral("DROP INDEX zvx_keys_index")
               << QStringLiteral("DROP TABLE zvx_keys");
    return statements;
}

} // namespace HostileProject

#endif // HOSTILEPROJECT_H
