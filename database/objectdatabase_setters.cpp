// Generic object column setters: one column of an object or sub-index set
// from texts, as the text form of a project holds them. Table, key and
// column arrive as texts and are accepted only when they name a per-line
// object table, a number and a column of that table.

#include "objectdatabase.h"

#include <QDebug>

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

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

void ObjectDataBase::setObjectIndexSqlValue(QString table, QString index, QString column, QVariant value)
{
    if (mWriteLocked || !value.isValid())
        return;
    quint8 line = 0;
    uint objectIndex = 0;
    if (!lineOfTable(table, QLatin1String("Objects"), line) || !isObjectsColumn(column)
        || !keyOfText(index, 0xFFFF, objectIndex))
        return;
    setGenericColumn(lineTable("Objects", line), line, {int(objectIndex)}, column, value, false);
}

void ObjectDataBase::setSubindexSqlValue(QString table, QString index, QString sub, QString column,
                                         QVariant value)
{
    if (mWriteLocked || !value.isValid())
        return;
    quint8 line = 0;
    uint objectIndex = 0;
    uint subIndex = 0;
    if (!lineOfTable(table, QLatin1String("SubObjects"), line) || !isSubObjectsColumn(column)
        || !keyOfText(index, 0xFFFF, objectIndex) || !keyOfText(sub, 0xFF, subIndex))
        return;
    setGenericColumn(lineTable("SubObjects", line), line, {int(objectIndex), int(subIndex)}, column, value,
                     true);
    // A generator reading through the caches must see the new value.
    forgetCachedSubs(line, quint16(objectIndex), int(subIndex));
}

void ObjectDataBase::setGenericColumn(const QString &table, quint8 line, const QVariantList &keyValues,
                                      const QString &column, const QVariant &value, bool isSubIndex)
{
    const char *signature = isSubIndex ? kSubSignature : kObjectSignature;
    const QString where = isSubIndex ? QStringLiteral("objectindex = ? AND subindex = ?")
                                     : QStringLiteral("objectindex = ?");
    const quint16 objectIndex = quint16(keyValues.at(0).toUInt());

    // The whole lookup, insert and update hold the statement lock, so no
    // other thread's write lands between them.
    Query q(this);
    if (!runCounted(q, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, where), keyValues, signature))
        return;
    const bool exists = q->next();
    q->finish();

    QString text;
    if (column == QLatin1String("metadata")) {
        QMap<QString, QString> map;
        decodeMetaData(value, map);
        // Only a decoded, non-empty map is stored, and only in an existing
        // row: "0" or damaged bytes carry no metadata.
        if (map.isEmpty())
            return;
        if (isSubIndex)
            saveSubIndexMetaData(line, objectIndex, quint8(keyValues.at(1).toUInt()), map);
        else
            saveIndexMetaData(line, objectIndex, map);
        return;
    }
    if (column == QLatin1String("name") || column == QLatin1String("description")) {
        const int id = getStringId(value.toString());
        if (id < 0)
            return; // the pool failed: a row must not refer to no text
        text = QString::number(id);
    } else {
        text = value.toString().simplified();
    }
    if (isSubIndex && text.isEmpty())
        return;

    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, quotedName(column), where);
    QVariantList updateValues = keyValues;
    updateValues.prepend(text);

    if (exists) {
        runCounted(q, update, updateValues, signature);
        return;
    }

    const QString insert = isSubIndex
        ? QStringLiteral("INSERT INTO %1 (objectindex, subindex, datatype, accesstype, implementation) "
                         "VALUES (?, ?, 0, 0, 0)")
              .arg(table)
        : QStringLiteral("INSERT INTO %1 (objectindex, name, datatype, objecttype, description, category, "
                         "device_class, fwsupported, metadata) VALUES (?, 0, 0, 0, 0, 0, 0, 0, 0)")
              .arg(table);
    if (!runCounted(q, insert, keyValues, signature))
        return;
    // The row was just made; a failing update here is not reported again.
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    if (q->prepare(update)) {
        for (const QVariant &v : qAsConst(updateValues))
            q->addBindValue(v);
        q->exec();
    }
}
