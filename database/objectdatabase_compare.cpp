// Comparison of two copies of a project, table by table, for the test
// whether the working copy differs from the saved project file.
//
// Every table of the file takes part, read with all its columns in a fixed
// order and its rows sorted by all of them, so that the row order a VACUUM
// or an edit leaves behind does not count. String-id columns are compared
// by their texts: the two pools may number the same text differently and
// hold texts that nothing uses any more. Left out is what a save writes or
// drops itself: the misc settings (saving program, schema version), the
// icon path of each line (a path on the computer it was saved on) and the
// scratch lines 254 and 255 (object clipboard, import staging).

#include "objectdatabase.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>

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

// A NULL is read as an empty text or as 0, and some writers store one where
// another left NULL: it equals those. Otherwise the stored values decide.
bool isEmptyValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.type() == QVariant::String)
        return value.toString().isEmpty();
    if (value.type() == QVariant::LongLong || value.type() == QVariant::Int)
        return value.toLongLong() == 0;
    return false;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return isEmptyValue(a) && isEmptyValue(b);
    return a == b;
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
        QStringList values;
        for (const QString &column : names) {
            if (!isComparedColumn(table, column))
                continue;
            const QString name = QStringLiteral("t.") + quotedName(column);
            values.append(isStringIdColumn(table, column)
                              ? QStringLiteral("(SELECT string FROM Strings WHERE id = %1)").arg(name)
                              : name);
        }
        QStringList order;
        for (int i = 1; i <= values.size(); ++i)
            order.append(QString::number(i));
        const QString statement = QStringLiteral("SELECT %1 FROM %2 AS t%3 ORDER BY %4")
                                      .arg(values.join(QStringLiteral(", ")), quotedName(table),
                                           scratchRowFilter(table), order.join(QStringLiteral(", ")));

        Query a(this);
        Query b(&other);
        if (!select(*this, a, statement) || !select(other, b, statement))
            return false;
        for (;;) {
            const bool moreA = a->next();
            const bool moreB = b->next();
            if (moreA != moreB) {
                qDebug() << "differences at" << table << "(number of rows)";
                return false;
            }
            if (!moreA)
                break;
            for (int i = 0; i < values.size(); ++i) {
                const QVariant x = a->value(i);
                const QVariant y = b->value(i);
                if (!sameValue(x, y)) {
                    qDebug() << "differences at" << table << values.at(i) << x << y;
                    return false;
                }
            }
        }
    }
    return true;
}
