// Writing the text form: the settings tables, the lines and the object
// tables of the project's connection, normalised as they are read, into one
// INI file that takes the place of the previous file once it is complete.
// The object tables are streamed (databasetextconverter_stream.cpp); the
// tables they cannot stream are gathered and sorted here.

#include "databasetextconverter.h"
#include "databasetextconverter_p.h"

#include "projectfilewriter.h"
#include "sqlitehandle.h"
#include "tablekeys.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

#include <algorithm>
#include <memory>

#include <sqlite3.h>

using namespace TextFormShared;

namespace {

// Tables whose name contains one of these words are not part of the text
// form (J1939, raw CAN, links and locks, signals, groups, EnergyBus and the
// string pool, whose texts are written in place of their ids).
const char *const kSkippedTableWords[] = {
    "CANIDs",     "Connections",    "DataElements", "EnergyBusSettings", "Groups",
    "J1939Settings", "LockedMappings", "LockedPDOs", "PGNs",          "SPNs",
    "SignalGroups", "Signals",      "Strings",      "VirtualNodes"};

// A stored key as the text form writes it: "0x" and its hexadecimal digits,
// a "-" before them for a negative one. False for a value that is no
// integer: a text, a real number or bytes would be written as some other
// number made of them.
bool storedKey(const QVariant &value, QString &key)
{
    if (value.type() != QVariant::LongLong && value.type() != QVariant::Int)
        return false;
    key = keyText(value.toLongLong());
    return true;
}

// A cell of the current row of a statement as the Qt driver gives it.
QVariant rawCell(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    }
}

// A stored value as SQL writes it, to name a row: a text in quotes, bytes
// in hexadecimal, shortened beyond a few dozen characters.
QString storedValueText(const QVariant &value)
{
    QString text;
    if (value.type() == QVariant::ByteArray)
        text = QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().left(16).toHex().toUpper()));
    else if (value.type() == QVariant::String)
        text = QLatin1Char('\'') + value.toString().left(32) + QLatin1Char('\'');
    else
        text = value.toString();
    return text;
}

// Whether table is base followed by a line number.
bool isLineTable(const QString &table, const char *base)
{
    const QLatin1String prefix(base);
    if (!table.startsWith(prefix) || table.size() == prefix.size())
        return false;
    for (int i = prefix.size(); i < table.size(); ++i) {
        if (table.at(i) < QLatin1Char('0') || table.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Every character that QString::simplified() removes; none of them is a
// quote or has a meaning in a GLOB pattern.
QString whiteSpaceCharacters()
{
    static const QString characters = [] {
        QString s;
        for (uint u = 1; u <= 0xFFFF; ++u) {
            const QChar c(static_cast<ushort>(u));
            if (!c.isSurrogate() && c.isSpace())
                s.append(c);
        }
        return s;
    }();
    return characters;
}

// A value read from the project as a normalised project holds it: NULL or
// an empty text in an integer column is 0, NULL or white space only in a
// text column the empty text.
QVariant normalised(const QVariant &value, ColumnKind kind)
{
    if (kind == ColumnKind::Integer
        && (value.isNull() || (value.type() == QVariant::String && value.toString().isEmpty())))
        return QVariant(qlonglong(0));
    if (kind == ColumnKind::Text && (value.isNull() || (value.type() == QVariant::String && isBlank(value.toString()))))
        return QVariant(QString(QLatin1String("")));
    return value;
}

// Whether a text column keeps a value of white space only when the source
// is normalised: the texts of the string pool do.
bool keepsBlanks(const QString &table, const QString &column)
{
    return table == QLatin1String("Strings") && column == QLatin1String("string");
}

} // namespace

void DatabaseTextConverter::setExpectedOutputFile(const ProjectFileState &state)
{
    mExpectedOutput = state;
}

bool DatabaseTextConverter::outputFileChanged() const
{
    return mOutputChanged;
}

ProjectFileState DatabaseTextConverter::writtenOutputFile() const
{
    return mWrittenOutput;
}

bool DatabaseTextConverter::convertSqlToText()
{
    mLastError.clear();
    mOutputChanged = false;
    if (mOutputPath.isEmpty()) {
        mLastError = tr("No text file to write to.");
        return false;
    }

    QStringList tables;
    {
        QSqlQuery q(mSqlDatabase);
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            while (q.next())
                tables << q.value(0).toString();
        }
    }
    // The source is normalised as fixAllDefaultValues does it. The object
    // tables are normalised while they are written: their rows are read
    // anyway, and a table that needs nothing is spared the pass.
    for (const QString &table : qAsConst(tables)) {
        if (!isObjectTable(table))
            fixDefaultValues(table);
    }
    loadStrings();
    // Sections follow one another in the order of their names.
    std::sort(tables.begin(), tables.end());

    // The text goes straight into the replacement of the file, which
    // takes the file's place (the previous one kept as "<path>.bak") only
    // once it is complete.
    ProjectFileWriter target(mOutputPath);
    target.expectTarget(mExpectedOutput);
    if (mOutputLockWaitMs >= 0)
        target.setLockWait(mOutputLockWaitMs);
    if (!target.open()) {
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, target.errorString());
        return false;
    }
    TextFormIni::Writer writer([&target](const QByteArray &bytes) { return target.write(bytes); }, mCodec);
    mWriter = &writer;
    mGathered.clear();
    mReadError.clear();

    for (const QString &table : qAsConst(tables)) {
        bool skipped = false;
        for (const char *word : kSkippedTableWords) {
            if (table.contains(QLatin1String(word))) {
                skipped = true;
                break;
            }
        }
        if (skipped)
            continue;
        if (table == QLatin1String("DescriptionSettings"))
            handleDescriptionSettings(table);
        else if (table == QLatin1String("GeneralSettings"))
            handleGeneralSettings(table);
        else if (table == QLatin1String("MiscSettings"))
            handleMiscSettings(table);
        else if (isLineTable(table, "GeneralSettings") || isLineTable(table, "DescriptionSettings"))
            writeSettingsTable(table); // a line's copy, in the form of the table itself
        else if (isLineTable(table, "UDSSettings"))
            handleUDSSettings(table);
        else if (table.contains(QLatin1String("Objects")) && !table.contains(QLatin1String("Sub")))
            handleObjects(table);
        else if (table.contains(QLatin1String("SubObjects")))
            handleSubObjects(table);
        else if (table.contains(QLatin1String("Nodes")))
            handleNodes(table);
        else {
            qDebug().noquote() << "bool DatabaseTextConverter::convertSqlToText()"
                               << "unhandled table" << table;
            printTable(table);
        }
    }
    writeGatheredSections(QString());
    writer.flush();
    mWriter = nullptr;

    mStrings.clear();
    mEscapedStrings.clear();
    mStringsLoaded = false;

    // A table whose rows could not all be read would leave them out of the
    // text: the previous file stays in place.
    if (!mReadError.isEmpty()) {
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, mReadError);
        return false;
    }
    if (writer.failed() || !target.commit()) {
        mOutputChanged = target.targetChanged();
        mLastError = mOutputChanged
            ? target.errorString()
            : tr("The text file %1 could not be written: %2").arg(mOutputPath, target.errorString());
        return false;
    }
    mWrittenOutput = target.written();
    return true;
}

bool DatabaseTextConverter::isObjectTable(const QString &table)
{
    for (const char *word : kSkippedTableWords) {
        if (table.contains(QLatin1String(word)))
            return false;
    }
    return table != QLatin1String("DescriptionSettings") && table != QLatin1String("GeneralSettings")
        && table != QLatin1String("MiscSettings") && table.contains(QLatin1String("Objects"))
        && (!table.contains(QLatin1String("Sub")) || table.contains(QLatin1String("SubObjects")));
}

void DatabaseTextConverter::addKey(const QString &group, const QString &key, const QVariant &value)
{
    // An empty key is no key of the store.
    if (key.isEmpty())
        return;
    // Levels are separated by one "/", none at either end.
    const QStringList levels = (group + QLatin1Char('/') + key).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString full = levels.join(QLatin1Char('/'));
    const int slash = full.indexOf(QLatin1Char('/'));
    if (slash < 0)
        mGathered[QString()].insert(full, value);
    else
        mGathered[full.left(slash)].insert(full.mid(slash + 1), value);
}

void DatabaseTextConverter::writeGatheredSections(const QString &before)
{
    if (!mWriter)
        return;
    for (auto it = mGathered.begin(); it != mGathered.end();) {
        if (!before.isNull() && !(it.key() < before))
            break;
        if (!it.value().isEmpty()) {
            mWriter->beginSection(it.key());
            for (auto key = it.value().constBegin(); key != it.value().constEnd(); ++key)
                mWriter->add(key.key(), key.value());
        }
        it = mGathered.erase(it);
    }
}

void DatabaseTextConverter::fixAllDefaultValues()
{
    QStringList tables;
    {
        QSqlQuery q(mSqlDatabase);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            return;
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString &table : qAsConst(tables))
        fixDefaultValues(table);
}

void DatabaseTextConverter::fixDefaultValues(const QString &table)
{
    fixDefaultValues(table, QHash<QString, bool>());
}

void DatabaseTextConverter::fixDefaultValues(const QString &table, const QHash<QString, bool> &only)
{
    {
        // Most tables of a project hold no row: they need nothing.
        QSqlQuery any(mSqlDatabase);
        any.setForwardOnly(true);
        if (any.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(table))) && !any.next())
            return;
    }
    // A text of white space only starts with one of its characters: the
    // cheap test, first, spares the others the rest. The characters stand
    // in the statement itself (the driver binds a placeholder once for each
    // place it stands).
    static const QString blankCondition = QStringLiteral("(%1 IS NULL OR (%1 GLOB '[") + whiteSpaceCharacters()
        + QStringLiteral("]*' AND typeof(%1) = 'text' AND trim(%1, '") + whiteSpaceCharacters()
        + QStringLiteral("') = ''))");
    // One pass over the table sets every column that needs it; each column
    // is changed as if it were updated on its own.
    QStringList assignments;
    QStringList conditions;
    QStringList singles;
    const QList<QPair<QString, QString>> columns = tableColumns(table);
    for (const auto &column : qAsConst(columns)) {
        const auto given = only.constFind(column.first);
        if (!only.isEmpty() && given == only.constEnd())
            continue;
        // A column known to hold no text of white space only needs the
        // cheap test alone.
        const bool blanks = only.isEmpty() || given.value();
        const QString name = quoted(column.first);
        // SQLite reports the declared types of the schema in upper case
        // ("INTEGER", "TEXT"), whatever case created them.
        QString condition;
        QString empty;
        if (column.second.contains(QLatin1String("integer"), Qt::CaseInsensitive)) {
            condition = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
            empty = QStringLiteral("0");
        } else if (column.second.contains(QLatin1String("text"), Qt::CaseInsensitive)) {
            // The pool's texts are the names and descriptions themselves: a
            // description of blank lines stays as it was written, only a
            // NULL becomes the empty text.
            condition = keepsBlanks(table, column.first) || !blanks ? QStringLiteral("(%1 IS NULL)").arg(name)
                                                                     : blankCondition.arg(name);
            empty = QStringLiteral("''");
        } else {
            continue;
        }
        assignments << QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END").arg(name, condition, empty);
        conditions << condition;
        singles << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(quoted(table), name, empty, condition);
    }
    if (assignments.isEmpty())
        return;
    QSqlQuery q(mSqlDatabase);
    if (q.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(quoted(table), assignments.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" OR ")))))
        return;
    // A row that a constraint refuses stops the whole pass: then each
    // column is set on its own, so the others still are.
    for (const QString &single : qAsConst(singles)) {
        QSqlQuery one(mSqlDatabase);
        one.exec(single);
    }
}

void DatabaseTextConverter::loadStrings()
{
    mStrings.clear();
    mNonTextStrings.clear();
    const QHash<QString, ColumnKind> kinds = columnKinds(QStringLiteral("Strings"));
    const ColumnKind idKind = kinds.value(QStringLiteral("id"), ColumnKind::Other);
    // The first row of an id counts, as a lookup by id finds it; a text of
    // blanks is kept as it stands. A text that is a blob or no UTF-8 would
    // be written as another text: the rows that use it are refused.
    const auto take = [this](int id, const QString &text, bool blob, bool utf8) {
        if (mStrings.contains(id))
            return;
        mStrings.insert(id, text);
        if (blob || !utf8)
            mNonTextStrings.insert(id, blob);
    };
    if (sqlite3 *db = sqliteHandle(mSqlDatabase)) {
        // Read through SQLite itself: the pool holds a text per name and
        // description of the project.
        const QByteArray sql("SELECT id, string FROM Strings");
        sqlite3_stmt *statement = nullptr;
        mStringsLoaded = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) == SQLITE_OK;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
        if (!mStringsLoaded)
            return;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int id = sqlite3_column_type(statement, 0) == SQLITE_INTEGER
                ? int(sqlite3_column_int64(statement, 0))
                : normalised(rawCell(statement, 0), idKind).toInt();
            const int type = sqlite3_column_type(statement, 1);
            if (type != SQLITE_TEXT) {
                const QVariant value = rawCell(statement, 1);
                take(id, value.isNull() ? QStringLiteral("") : value.toString(), type == SQLITE_BLOB, true);
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
            const int size = sqlite3_column_bytes(statement, 1);
            if (std::all_of(text, text + size, [](char c) { return uchar(c) < 0x80; })) {
                take(id, QString::fromLatin1(text, size), false, true);
                continue;
            }
            // As the Qt driver reads a text.
            const bool utf8 = isUtf8Text(text, size);
            take(id,
                 QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, 1)),
                         sqlite3_column_bytes16(statement, 1) / int(sizeof(QChar))),
                 false, utf8);
        }
        return;
    }
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    mStringsLoaded = q.exec(QStringLiteral("SELECT id, string FROM Strings"));
    if (!mStringsLoaded)
        return;
    while (q.next()) {
        const QVariant value = q.value(1);
        take(normalised(q.value(0), idKind).toInt(), value.isNull() ? QStringLiteral("") : value.toString(),
             value.type() == QVariant::ByteArray, true);
    }
}

bool DatabaseTextConverter::pooledTextWritable(int id, const QString &row, const QString &column)
{
    const auto it = mNonTextStrings.constFind(id);
    if (it == mNonTextStrings.constEnd())
        return true;
    noteUnwritable(noText(row, column, it.value()));
    return false;
}

bool DatabaseTextConverter::checkCellsAreText(const QString &table, const QStringList &keyColumns,
                                              const std::function<QString(const QVariantList &)> &rowName)
{
    sqlite3 *db = sqliteHandle(mSqlDatabase);
    if (!db)
        return true;
    const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(quoted(table)).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return true;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    const int count = sqlite3_column_count(statement);
    // The columns written as texts or numbers, and the keys.
    QVector<int> checked;
    QVector<int> keys(keyColumns.size(), -1);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        if (columnKind(QString::fromUtf8(sqlite3_column_decltype(statement, i))) != ColumnKind::Other)
            checked.append(i);
        const int key = keyColumns.indexOf(name);
        if (key >= 0 && keys.at(key) < 0)
            keys[key] = i;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (const int column : qAsConst(checked)) {
            const int type = sqlite3_column_type(statement, column);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT)
                continue;
            const bool blob = type == SQLITE_BLOB;
            if (!blob
                && isUtf8Text(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                              sqlite3_column_bytes(statement, column)))
                continue;
            QVariantList values;
            for (const int key : qAsConst(keys))
                values.append(key < 0 ? QVariant() : rawCell(statement, key));
            noteUnwritable(noText(rowName(values), QString::fromUtf8(sqlite3_column_name(statement, column)), blob));
            return false;
        }
    }
    return true;
}

QString DatabaseTextConverter::getString(int id) const
{
    if (mStringsLoaded)
        return mStrings.value(id, QStringLiteral(""));
    QSqlQuery q(mSqlDatabase);
    q.prepare(QStringLiteral("SELECT string FROM Strings WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QStringLiteral("");
}

QList<QPair<QString, QString>> DatabaseTextConverter::tableColumns(const QString &table) const
{
    QList<QPair<QString, QString>> columns;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec())
        return columns;
    while (q.next())
        columns.append({q.value(0).toString(), q.value(1).toString()});
    return columns;
}

QHash<QString, TextFormColumnKind> DatabaseTextConverter::columnKinds(const QString &table) const
{
    QHash<QString, ColumnKind> kinds;
    for (const auto &column : tableColumns(table))
        kinds.insert(column.first, columnKind(column.second));
    return kinds;
}

QVector<TextFormColumnKind> DatabaseTextConverter::columnKinds(const QString &table, const QSqlRecord &record) const
{
    const QHash<QString, ColumnKind> byName = columnKinds(table);
    QVector<ColumnKind> kinds;
    for (int i = 0; i < record.count(); ++i)
        kinds.append(byName.value(record.fieldName(i), ColumnKind::Other));
    return kinds;
}

void DatabaseTextConverter::writeSettingsTable(const QString &table)
{
    if (!mWriter)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT item, value FROM %1").arg(quoted(table))))
        return;
    if (!checkCellsAreText(table, {QStringLiteral("item")}, [&table](const QVariantList &keys) {
            return tr("%1, the item %2").arg(table, storedValueText(keys.value(0)));
        }))
        return;
    const QHash<QString, ColumnKind> kinds = columnKinds(table);
    const ColumnKind itemKind = kinds.value(QStringLiteral("item"), ColumnKind::Other);
    const ColumnKind valueKind = kinds.value(QStringLiteral("value"), ColumnKind::Other);
    while (q.next())
        addKey(table, normalised(q.value(0), itemKind).toString(), normalised(q.value(1), valueKind).toString());
}

void DatabaseTextConverter::handleDescriptionSettings(const QString &table)
{
    writeSettingsTable(table);
}

void DatabaseTextConverter::handleGeneralSettings(const QString &table)
{
    writeSettingsTable(table);
}

void DatabaseTextConverter::handleMiscSettings(const QString &table)
{
    writeSettingsTable(table);
}

void DatabaseTextConverter::handleNodes(const QString &table)
{
    if (!mWriter)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    const QVector<ColumnKind> kinds = columnKinds(table, record);
    auto cell = [&q, &kinds](int i) { return normalised(q.value(i), kinds.at(i)); };
    const int key = record.indexOf(QStringLiteral("nodeId"));
    if (key < 0)
        return;
    const auto lineRow = [&table](const QVariant &line) {
        return tr("%1, the row of the line %2").arg(table, storedValueText(line));
    };
    if (!checkCellsAreText(table, {QStringLiteral("nodeId")},
                           [&lineRow](const QVariantList &keys) { return lineRow(keys.value(0)); }))
        return;
    while (q.next()) {
        // A line the reader does not take would be lost from the file.
        const QVariant line = cell(key);
        if ((line.type() != QVariant::LongLong && line.type() != QVariant::Int)
            || !TableKeys::inRange(line.toLongLong(), TableKeys::kMaxLine)) {
            noteUnwritable(tr("%1: a line is an integer from 0 to %2").arg(lineRow(line)).arg(TableKeys::kMaxLine));
            continue;
        }
        const QString prefix = line.toString() + QLatin1Char('/');
        for (int i = 0; i < record.count(); ++i) {
            if (i != key)
                addKey(table, prefix + record.fieldName(i), cell(i).toString());
        }
    }
}

void DatabaseTextConverter::handleObjects(const QString &table)
{
    if (!mWriter)
        return;
    writeGatheredSections(table);
    if (streamObjectTable(table, false))
        return;
    // Keys that do not sort in the statement: the section is gathered and
    // sorted instead.
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table)))) {
        mReadError = table + QStringLiteral(": ") + q.lastError().text();
        return;
    }
    const QSqlRecord record = q.record();
    const QVector<ColumnKind> kinds = columnKinds(table, record);
    auto cell = [&q, &kinds](int i) { return normalised(q.value(i), kinds.at(i)); };
    const int key = record.indexOf(QStringLiteral("objectindex"));
    if (key < 0)
        return;
    if (!checkCellsAreText(table, {QStringLiteral("objectindex")}, [&table](const QVariantList &keys) {
            return tr("%1, the row of the object index %2").arg(table, storedValueText(keys.value(0)));
        }))
        return;
    while (q.next()) {
        QString index;
        if (!storedKey(cell(key), index)) {
            noteUnwritable(tr("%1, the row of the object index %2: an object index is an integer")
                               .arg(table, storedValueText(cell(key))));
            continue;
        }
        if (!TableKeys::inRange(cell(key).toLongLong(), TableKeys::kMaxObjectIndex)) {
            noteUnwritable(tr("%1: an object index is 0x0 to 0x%2")
                               .arg(objectRow(table, cell(key).toLongLong(), 0, false))
                               .arg(TableKeys::kMaxObjectIndex, 0, 16));
            continue;
        }
        const QString prefix = index + QLatin1Char('/');
        const QString row = objectRow(table, cell(key).toLongLong(), 0, false);
        for (int i = 0; i < record.count(); ++i) {
            if (i == key)
                continue;
            const QString column = record.fieldName(i);
            const QVariant value = cell(i);
            if (isPooledColumn(column, false)) {
                pooledTextWritable(value.toInt(), row, column);
                addKey(table, prefix + column, getString(value.toInt()));
            } else if (column == kMetadata) {
                const QByteArray bytes = value.toByteArray();
                addKey(table, prefix + column, holdsMetaData(bytes) ? bytes : QByteArray("0"));
            } else {
                addKey(table, prefix + column, value.toString());
            }
        }
    }
}

void DatabaseTextConverter::handleSubObjects(const QString &table)
{
    if (!mWriter)
        return;
    writeGatheredSections(table);
    if (streamObjectTable(table, true))
        return;
    // Keys that do not sort in the statement: the section is gathered and
    // sorted instead.
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table)))) {
        mReadError = table + QStringLiteral(": ") + q.lastError().text();
        return;
    }
    const QSqlRecord record = q.record();
    const QVector<ColumnKind> kinds = columnKinds(table, record);
    auto cell = [&q, &kinds](int i) { return normalised(q.value(i), kinds.at(i)); };
    const int indexColumn = record.indexOf(QStringLiteral("objectindex"));
    const int subColumn = record.indexOf(QStringLiteral("subindex"));
    if (indexColumn < 0 || subColumn < 0)
        return;
    QList<int> written;
    for (int i = 0; i < record.count(); ++i) {
        if (i != indexColumn && i != subColumn)
            written << i;
    }
    if (!checkCellsAreText(table, {QStringLiteral("objectindex"), QStringLiteral("subindex")},
                           [&table](const QVariantList &keys) {
                               return tr("%1, the row of the object index %2 and the sub-index %3")
                                   .arg(table, storedValueText(keys.value(0)), storedValueText(keys.value(1)));
                           }))
        return;
    while (q.next()) {
        QString index;
        QString sub;
        if (!storedKey(cell(indexColumn), index)) {
            noteUnwritable(tr("%1, the row of the object index %2: an object index is an integer")
                               .arg(table, storedValueText(cell(indexColumn))));
            continue;
        }
        if (!storedKey(cell(subColumn), sub)) {
            noteUnwritable(tr("%1, the row of the object index %2 and the sub-index %3: a sub-index is an integer")
                               .arg(table, index, storedValueText(cell(subColumn))));
            continue;
        }
        const qint64 indexNumber = cell(indexColumn).toLongLong();
        const qint64 subNumber = cell(subColumn).toLongLong();
        const QString row = objectRow(table, indexNumber, subNumber, true);
        if (!TableKeys::inRange(indexNumber, TableKeys::kMaxObjectIndex)) {
            noteUnwritable(tr("%1: an object index is 0x0 to 0x%2").arg(row).arg(TableKeys::kMaxObjectIndex, 0, 16));
            continue;
        }
        if (!TableKeys::inRange(subNumber, TableKeys::kMaxSubIndex)) {
            noteUnwritable(tr("%1: a sub-index is 0x0 to 0x%2").arg(row).arg(TableKeys::kMaxSubIndex, 0, 16));
            continue;
        }
        const QString prefix = index + QLatin1Char('/') + sub + QLatin1Char('/');
        for (int i : qAsConst(written)) {
            const QString column = record.fieldName(i);
            const QVariant value = cell(i);
            if (isPooledColumn(column, true)) {
                pooledTextWritable(value.toInt(), row, column);
                addKey(table, prefix + column, getString(value.toInt()));
            } else if (column == kMetadata) {
                const QByteArray bytes = value.toByteArray();
                addKey(table, prefix + column, bytes.isEmpty() ? QByteArray("0") : bytes);
            } else {
                addKey(table, prefix + column, value.toString());
            }
        }
    }
}

void DatabaseTextConverter::printTable(const QString &table)
{
    if (!mWriter)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    const QVector<ColumnKind> kinds = columnKinds(table, record);
    auto cell = [&q, &kinds](int i) { return normalised(q.value(i), kinds.at(i)); };
    // Each row overwrites the one before: the group keeps the last row.
    while (q.next()) {
        for (int i = 0; i < record.count(); ++i)
            addKey(table, record.fieldName(i), cell(i).toString());
    }
}

void DatabaseTextConverter::handleUDSSettings(const QString &table)
{
    if (!mWriter)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT sid, active, sessions, userlevels FROM %1").arg(quoted(table)))) {
        noteUnwritable(table + QStringLiteral(": ") + q.lastError().text());
        return;
    }
    const QHash<QString, ColumnKind> kinds = columnKinds(table);
    auto cell = [&q, &kinds](int i, const char *column) {
        return normalised(q.value(i), kinds.value(QLatin1String(column), ColumnKind::Other));
    };
    if (!checkCellsAreText(table, {QStringLiteral("sid")}, [&table](const QVariantList &keys) {
            QString sid;
            if (!storedKey(keys.value(0), sid))
                sid = storedValueText(keys.value(0));
            return tr("%1, the row of the service id %2").arg(table, sid);
        }))
        return;
    while (q.next()) {
        // A service id or an active flag that is no integer would be
        // written as some number made of it, another service than the
        // project has, and an id beyond a byte is one that the reader
        // refuses: the save is refused with the row named.
        QString sid;
        if (!storedKey(cell(0, "sid"), sid)) {
            noteUnwritable(tr("%1, the row of the service id %2: a UDS service id is an integer")
                               .arg(table, storedValueText(cell(0, "sid"))));
            continue;
        }
        if (!TableKeys::inRange(cell(0, "sid").toLongLong(), TableKeys::kMaxServiceId)) {
            noteUnwritable(tr("%1, the row of the service id %2: %3").arg(table, sid, noServiceId()));
            continue;
        }
        const QVariant active = cell(1, "active");
        if (active.type() != QVariant::LongLong && active.type() != QVariant::Int) {
            noteUnwritable(tr("%1, the row of the service id %2: its active flag %3 is no integer")
                               .arg(table, sid, storedValueText(active)));
            continue;
        }
        addKey(table, sid + QStringLiteral("/active"), active.toString());
        addKey(table, sid + QStringLiteral("/sessions"), cell(2, "sessions").toString());
        addKey(table, sid + QStringLiteral("/userlevels"), cell(3, "userlevels").toString());
    }
}

void DatabaseTextConverter::noteUnwritable(const QString &reason)
{
    if (mReadError.isEmpty())
        mReadError = reason;
}
