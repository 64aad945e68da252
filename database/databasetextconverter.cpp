// Text form of a project: writes the settings tables, the lines and the
// object dictionaries of a project database into an INI file and fills a new
// project from such a file.
//
// The writer reads the project's connection directly; table and column names
// come from the database itself and are quoted. The reader writes only
// through the operations of ObjectDataBase, which check the names that come
// from the file against the schema and bind every value.
//
// This file holds the converter's stores, what reader and writers share, and
// what the text form does not keep. Writing is in
// databasetextconverter_write.cpp (object tables streamed by
// databasetextconverter_stream.cpp), reading in databasetextconverter_read.cpp.

#include "databasetextconverter.h"
#include "databasetextconverter_p.h"

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

namespace {

// Version of the metadata blob stream.
constexpr int kMetaDataStreamVersion = 17;

} // namespace

namespace TextFormShared {

const QString kMetadata = QStringLiteral("metadata");

bool isPooledColumn(const QString &name, bool subObjects)
{
    return name == QLatin1String("name") || name == QLatin1String("description")
        || name == QLatin1String(subObjects ? "denotation" : "device_class");
}

QString quoted(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool holdsMetaData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QDataStream in(bytes);
    in.setVersion(kMetaDataStreamVersion);
    QMap<QString, QString> map;
    in >> map;
    return in.status() == QDataStream::Ok && !map.isEmpty();
}

ColumnKind columnKind(const QString &declaredType)
{
    if (declaredType.contains(QLatin1String("integer"), Qt::CaseInsensitive))
        return ColumnKind::Integer;
    if (declaredType.contains(QLatin1String("text"), Qt::CaseInsensitive))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

QString noServiceId()
{
    return QCoreApplication::translate("DatabaseTextConverter", "a UDS service id is a byte, 0x0 to 0xff");
}

bool isUtf8Text(const char *bytes, int size)
{
    // Well-formed UTF-8: no stray continuation byte, no cut or overlong
    // sequence, no surrogate and nothing beyond U+10FFFF. A reader makes
    // U+FFFD of anything else, so that its bytes would not come back.
    const uchar *d = reinterpret_cast<const uchar *>(bytes);
    int i = 0;
    while (i < size) {
        const uchar c = d[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint code = 0;
        uint lowest = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
            lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
            lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((d[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d[i + k] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QString keyText(qint64 key)
{
    // The magnitude in unsigned arithmetic: the lowest number has no
    // positive counterpart.
    const qulonglong magnitude = key < 0 ? 0 - qulonglong(key) : qulonglong(key);
    return QString::fromLatin1(key < 0 ? "-0x%1" : "0x%1").arg(magnitude, 0, 16);
}

QString objectRow(const QString &table, qint64 index, qint64 sub, bool subObjects)
{
    if (!subObjects)
        return DatabaseTextConverter::tr("%1, the row of the object index %2").arg(table, keyText(index));
    return DatabaseTextConverter::tr("%1, the row of the object index %2 and the sub-index %3")
        .arg(table, keyText(index), keyText(sub));
}

QString noText(const QString &row, const QString &column, bool blob)
{
    return blob ? DatabaseTextConverter::tr("%1: its %2 holds bytes, not a text").arg(row, column)
                : DatabaseTextConverter::tr("%1: its %2 holds bytes that are no UTF-8 text").arg(row, column);
}

} // namespace TextFormShared

using namespace TextFormShared;

DatabaseTextConverter::DatabaseTextConverter(QObject *parent)
    : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter() = default;

void DatabaseTextConverter::setSqlDatabaseFile(QSqlDatabase database)
{
    mSqlDatabase = database;
    mStrings.clear();
    mStringsLoaded = false;
}

void DatabaseTextConverter::setObjectDatabase(ObjectDataBase *database)
{
    mObjectDataBase = database;
}

void DatabaseTextConverter::setTextOutputFile(QString path)
{
    mOutputPath = path;
    mCodec = QTextCodec::codecForName("UTF-8");
}

QString DatabaseTextConverter::lastError() const
{
    return mLastError;
}

namespace {

// What the user calls the data of each table that the text form does not
// read back, by the table's name without its line number.
QString notKeptName(const QString &base)
{
    static const QHash<QString, const char *> names = {
        {QStringLiteral("PGNs"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "parameter groups")},
        {QStringLiteral("SPNs"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "SPNs")},
        {QStringLiteral("CANIDs"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "CAN identifiers")},
        {QStringLiteral("DataElements"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "CAN data elements")},
        {QStringLiteral("Connections"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "PDO connections")},
        {QStringLiteral("LockedMappings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "PDO locks")},
        {QStringLiteral("LockedPDOs"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "PDO locks")},
        {QStringLiteral("VirtualNodes"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "virtual nodes")},
        {QStringLiteral("Signals"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "signals")},
        {QStringLiteral("SignalGroups"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "signal groups")},
        {QStringLiteral("Groups"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "node groups")},
        {QStringLiteral("J1939Settings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "J1939 settings")},
        {QStringLiteral("EnergyBusSettings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "EnergyBus settings")},
    };
    const char *name = names.value(base, nullptr);
    return name ? DatabaseTextConverter::tr(name) : QString();
}

// Every row of a table as one text, sorted; empty when the table is missing.
QStringList tableRows(const QSqlDatabase &database, const QString &table)
{
    QStringList rows;
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return rows;
    const int columns = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns; ++i) {
            const QVariant value = q.value(i);
            cells << (value.isNull() ? QStringLiteral("\x01") : value.toString());
        }
        rows << cells.join(QChar(0x1f));
    }
    rows.sort();
    return rows;
}

QStringList tableNames(const QSqlDatabase &database)
{
    QStringList tables;
    QSqlQuery q(database);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        while (q.next())
            tables << q.value(0).toString();
    }
    return tables;
}

// The table's name without its line number; empty for a scratch line's
// table, which is no part of the device.
QString notKeptBase(const QString &table)
{
    static const QRegularExpression perLine(QStringLiteral("^(\\D+?)(\\d+)$"));
    const QRegularExpressionMatch match = perLine.match(table);
    if (!match.hasMatch())
        return table;
    const int line = match.captured(2).toInt();
    if (line == 254 || line == 255)
        return QString();
    return match.captured(1);
}

} // namespace

DatabaseTextConverter::NotKeptRows DatabaseTextConverter::notKeptRows(const QSqlDatabase &database)
{
    NotKeptRows rows;
    for (const QString &table : tableNames(database)) {
        const QString base = notKeptBase(table);
        if (!base.isEmpty() && !notKeptName(base).isEmpty())
            rows.insert(table, tableRows(database, table));
    }
    return rows;
}

QStringList DatabaseTextConverter::dataNotKept(const QSqlDatabase &source, const NotKeptRows &reference)
{
    QStringList kinds;
    for (const QString &table : tableNames(source)) {
        const QString base = notKeptBase(table);
        if (base.isEmpty())
            continue;
        const QString kind = notKeptName(base);
        if (kind.isEmpty() || kinds.contains(kind))
            continue;
        if (tableRows(source, table) != reference.value(table))
            kinds << kind;
    }
    return kinds;
}
