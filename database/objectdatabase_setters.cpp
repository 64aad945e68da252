// Generic object column setters: columns of an object or sub-index set
// from texts, as the text form of a project holds them. Table, key and
// column arrive as texts and are accepted only when they name a per-line
// object table, a number and a column of that table.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlDriver>
#include <QVarLengthArray>

#include <sqlite3.h>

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

// An index or sub-index text: hexadecimal after "0x", decimal otherwise.
// A number beyond max names no entry (it would be cut to another one).
bool keyOfText(const QString &text, uint max, uint &key)
{
    const QString t = text.trimmed();
    bool ok = false;
    uint n = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.midRef(2).toUInt(&ok, 16);
    else
        n = t.toUInt(&ok, 10);
    if (!ok || n > max)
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
    if (mWriteLocked)
        return;
    quint8 line = 0;
    uint objectIndex = 0;
    if (!lineOfTable(table, QLatin1String("Objects"), line) || !keyOfText(index, 0xFFFF, objectIndex))
        return;
    setGenericColumns(lineTable("Objects", line), line, {int(objectIndex)}, values, false);
}

void ObjectDataBase::setSubindexSqlValues(QString table, QString index, QString sub, const ColumnValues &values)
{
    if (mWriteLocked)
        return;
    quint8 line = 0;
    uint objectIndex = 0;
    uint subIndex = 0;
    if (!lineOfTable(table, QLatin1String("SubObjects"), line) || !keyOfText(index, 0xFFFF, objectIndex)
        || !keyOfText(sub, 0xFF, subIndex))
        return;
    setGenericColumns(lineTable("SubObjects", line), line, {int(objectIndex), int(subIndex)}, values, true);
    // A generator reading through the caches must see the new values.
    forgetCachedSubs(line, quint16(objectIndex), int(subIndex));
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
}

bool ObjectDataBase::runRaw(const QString &shape, const QString &statement, const QVariantList &values,
                            const char *signature, bool &rawAvailable)
{
    rawAvailable = false;
    if (mRawStatementDepth == 0 || !mDatabase.driver())
        return false;
    const QVariant handle = mDatabase.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *const db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db)
        return false;
    rawAvailable = true;

    sqlite3_stmt *prepared = mRawGenericStatements.value(shape);
    if (!prepared) {
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), text.size(), &prepared, nullptr) != SQLITE_OK) {
            qDebug().noquote() << signature << statement << QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(prepared);
            return false;
        }
        if (mRawGenericStatements.size() > 256)
            finalizeRawStatements();
        mRawGenericStatements.insert(shape, prepared);
    }

    // Bound as the Qt driver binds each kind of value, so that a row holds
    // exactly what the driver would have stored. The values outlive the
    // step, so nothing is copied.
    int rc = sqlite3_bind_parameter_count(prepared) == values.size() ? SQLITE_OK : SQLITE_RANGE;
    QVarLengthArray<QByteArray, 16> utf8(values.size());
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant &value = values.at(i);
        const int at = i + 1;
        if (value.isNull()) {
            rc = sqlite3_bind_null(prepared, at);
            continue;
        }
        switch (value.userType()) {
        case QMetaType::QByteArray: {
            const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
            rc = sqlite3_bind_blob(prepared, at, bytes->constData(), bytes->size(), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(prepared, at, value.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(prepared, at, value.toLongLong());
            break;
        case QMetaType::QString: {
            const QString *text = static_cast<const QString *>(value.constData());
            if (hasSurrogate(*text)) {
                // SQLite converts a lone surrogate its own way: the text
                // goes as the driver gives it.
                rc = sqlite3_bind_text16(prepared, at, text->utf16(), int(text->size() * sizeof(QChar)),
                                         SQLITE_STATIC);
            } else {
                // The same characters; SQLite stores UTF-8, so it need not
                // convert them.
                utf8[i] = text->toUtf8();
                rc = sqlite3_bind_text(prepared, at, utf8[i].constData(), utf8[i].size(), SQLITE_STATIC);
            }
            break;
        }
        default: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(prepared, at, text.utf16(), int(text.size() * sizeof(QChar)),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
    }
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(prepared);
    const bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!done)
        qDebug().noquote() << signature << statement << QString::fromUtf8(sqlite3_errmsg(db));
    // Every parameter is bound again before the next step.
    sqlite3_reset(prepared);
    return done;
}

void ObjectDataBase::setGenericColumns(const QString &table, quint8 line, const QVariantList &keyValues,
                                       const ColumnValues &values, bool isSubIndex)
{
    const char *signature = isSubIndex ? kSubSignature : kObjectSignature;
    const quint16 objectIndex = quint16(keyValues.at(0).toUInt());
    // Held throughout: the statement texts kept below are shared.
    StatementLock lock(this);

    // Each column as its single setter would write it; a column given
    // twice keeps its last value.
    QStringList columns;
    QVariantList texts;
    QMap<QString, QString> metadata;
    bool hasMetadata = false;
    for (const auto &entry : values) {
        const QString &column = entry.first;
        const QVariant &value = entry.second;
        if (!value.isValid() || !(isSubIndex ? isSubObjectsColumn(column) : isObjectsColumn(column)))
            continue;
        if (column == QLatin1String("metadata")) {
            // Only a decoded, non-empty map is stored, and only in a row
            // that exists or that another column creates: "0" or damaged
            // bytes carry no metadata.
            QMap<QString, QString> map;
            decodeMetaData(value, map);
            if (!map.isEmpty()) {
                metadata = map;
                hasMetadata = true;
            }
            continue;
        }
        QString text;
        if (column == QLatin1String("name") || column == QLatin1String("description")) {
            const int id = getStringId(value.toString());
            if (id < 0)
                continue; // the pool failed: a row must not refer to no text
            text = QString::number(id);
        } else {
            text = value.toString().simplified();
        }
        if (isSubIndex && text.isEmpty())
            continue;
        const int at = columns.indexOf(column);
        if (at >= 0) {
            columns.removeAt(at);
            texts.removeAt(at);
        }
        columns << column;
        texts << text;
    }

    // A key column moves the row: that update comes after the others.
    static const QStringList subKeys{QStringLiteral("objectindex"), QStringLiteral("subindex")};
    static const QStringList objectKeys{QStringLiteral("objectindex")};
    const QStringList &keys = isSubIndex ? subKeys : objectKeys;
    QStringList keyUpdates;
    QVariantList keyTexts;
    for (int i = columns.size() - 1; i >= 0; --i) {
        if (keys.contains(columns.at(i))) {
            keyUpdates.prepend(columns.takeAt(i));
            keyTexts.prepend(texts.takeAt(i));
        }
    }

    if (columns.isEmpty() && keyUpdates.isEmpty()) {
        if (hasMetadata) {
            if (isSubIndex)
                saveSubIndexMetaData(line, objectIndex, quint8(keyValues.at(1).toUInt()), metadata);
            else
                saveIndexMetaData(line, objectIndex, metadata);
        }
        return;
    }
    if (hasMetadata) {
        columns << QStringLiteral("metadata");
        texts << encodeMetaData(metadata);
    }

    // The statement of each table and column list is made once.
    const QString shape = table + QLatin1Char('\x1f') + columns.join(QLatin1Char('\x1f'));
    auto kept = mGenericStatements.constFind(shape);
    if (kept == mGenericStatements.constEnd()) {
        if (mGenericStatements.size() > 256)
            mGenericStatements.clear();
        kept = mGenericStatements.insert(shape, genericUpsert(table, keys, columns, isSubIndex));
    }
    QVariantList bound = keyValues;
    bound << texts;
    bool rawAvailable = false;
    const bool rawDone = runRaw(shape, kept.value(), bound, signature, rawAvailable);
    if (rawAvailable && (!rawDone || keyUpdates.isEmpty()))
        return;
    Query q(this);
    if (!rawAvailable && (!runCounted(q, kept.value(), bound, signature) || keyUpdates.isEmpty()))
        return;
    QStringList where;
    for (const QString &key : keys)
        where << key + QStringLiteral(" = ?");
    for (int i = 0; i < keyUpdates.size(); ++i) {
        QVariantList moved{keyTexts.at(i)};
        moved << keyValues;
        if (!runCounted(q,
                        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                            .arg(table, quotedName(keyUpdates.at(i)), where.join(QStringLiteral(" AND "))),
                        moved, signature))
            return;
    }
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
