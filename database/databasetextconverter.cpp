// Text form of a project: writes the settings tables, the lines and the
// object dictionaries of a project database into an INI file and fills a new
// project from such a file.
//
// The writer reads the project's connection directly; table and column names
// come from the database itself and are quoted. The reader writes only
// through the operations of ObjectDataBase, which check the names that come
// from the file against the schema and bind every value.

#include "databasetextconverter.h"

#include "objectdatabase.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

namespace {

// Tables whose name contains one of these words are not part of the text
// form (J1939, raw CAN, links and locks, signals, groups, EnergyBus and the
// string pool, whose texts are written in place of their ids).
const char *const kSkippedTableWords[] = {
    "CANIDs",     "Connections",    "DataElements", "EnergyBusSettings", "Groups",
    "J1939Settings", "LockedMappings", "LockedPDOs", "PGNs",          "SPNs",
    "SignalGroups", "Signals",      "Strings",      "VirtualNodes"};

// Sub-index columns that the text form does not carry.
const char *const kSkippedSubColumns[] = {"objectindex", "subindex",  "cyclicread", "changedbyuser",
                                          "dcfcomponent", "wizardsource", "signalid", "denotation"};

// Version of the metadata blob stream.
constexpr int kMetaDataStreamVersion = 17;

const QString kMetadata = QStringLiteral("metadata");

template <size_t N>
bool isOneOf(const QString &name, const char *const (&names)[N])
{
    for (const char *n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

QString quoted(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString hexKey(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// Whether a metadata blob decodes into a map with at least one entry.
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

// The text of a value read from the store. An unquoted value with commas
// reads as a list; it is one text of the project.
QString valueText(const QVariant &value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Every character that QString::simplified() removes, for SQLite's trim().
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

// Line number of a group named base followed by decimal digits.
bool lineOfGroup(const QString &group, const QString &base, int &line)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!group.startsWith(base))
        return false;
    const QString number = group.mid(base.size());
    if (!digits.match(number).hasMatch())
        return false;
    bool ok = false;
    line = number.toInt(&ok);
    return ok && line >= 0 && line <= 255;
}

// Keys of a group in store order, with metadata last: it is stored only in
// a row that one of the other keys has created.
QStringList keysMetadataLast(const QStringList &keys)
{
    QStringList ordered = keys;
    if (ordered.removeAll(kMetadata) > 0)
        ordered.append(kMetadata);
    return ordered;
}

} // namespace

DatabaseTextConverter::DatabaseTextConverter(QObject *parent)
    : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter()
{
    // The stores write out pending changes when destroyed; only then may
    // their temporary files go.
    const QList<QSettings *> stores = findChildren<QSettings *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(stores);
    removeTemporaryFiles();
}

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
    const QFileInfo info(path);
    const QString pattern = info.absolutePath() + QStringLiteral("/.") + info.fileName();

    // A fresh, empty file beside the target: nothing of an earlier file is
    // merged in, and the earlier file stays until the new one is complete.
    QTemporaryFile temporary(pattern + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (temporary.open()) {
        mOutputTempPath = temporary.fileName();
        temporary.close();
    } else {
        // The folder cannot take a file; the store's write reports it.
        mOutputTempPath = pattern + QStringLiteral(".partial");
    }
    mTemporaryFiles.append(mOutputTempPath);

    auto *store = new QSettings(mOutputTempPath, QSettings::IniFormat, this);
    store->setIniCodec("UTF-8");
    mSettings = store;
}

void DatabaseTextConverter::setTextInputfile(QString path)
{
    mInputPath = path;
    QFile file(path);
    mInputReadable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    file.close();
    mOutputPath.clear();
    mOutputTempPath.clear();

    auto *store = new QSettings(path, QSettings::IniFormat, this);
    store->setIniCodec("UTF-8");
    mSettings = store;
}

QString DatabaseTextConverter::lastError() const
{
    return mLastError;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool DatabaseTextConverter::convertSqlToText()
{
    mLastError.clear();
    if (!mSettings || mOutputTempPath.isEmpty()) {
        mLastError = tr("No text file to write to.");
        return false;
    }

    fixAllDefaultValues();
    loadStrings();

    QStringList tables;
    {
        QSqlQuery q(mSqlDatabase);
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            while (q.next())
                tables << q.value(0).toString();
        }
    }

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

    mStrings.clear();
    mStringsLoaded = false;

    mSettings->sync();
    if (mSettings->status() != QSettings::NoError) {
        mLastError = tr("The text file %1 could not be written.").arg(mOutputPath);
        removeTemporaryFiles();
        return false;
    }
    const bool committed = commitOutputFile();
    removeTemporaryFiles();
    return committed;
}

bool DatabaseTextConverter::commitOutputFile()
{
    QFile written(mOutputTempPath);
    if (!written.open(QIODevice::ReadOnly)) {
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, written.errorString());
        return false;
    }
    QSaveFile target(mOutputPath);
    if (!target.open(QIODevice::WriteOnly)) {
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, target.errorString());
        return false;
    }
    while (!written.atEnd()) {
        const QByteArray chunk = written.read(1 << 20);
        if (chunk.isEmpty() && written.error() != QFileDevice::NoError)
            break;
        if (target.write(chunk) != chunk.size())
            break;
    }
    if (written.error() != QFileDevice::NoError) {
        target.cancelWriting();
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, written.errorString());
        return false;
    }
    if (!target.commit()) {
        mLastError = tr("The text file %1 could not be written: %2").arg(mOutputPath, target.errorString());
        return false;
    }
    return true;
}

void DatabaseTextConverter::removeTemporaryFiles()
{
    for (const QString &path : qAsConst(mTemporaryFiles))
        QFile::remove(path);
    mTemporaryFiles.clear();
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

    const QString whiteSpace = whiteSpaceCharacters();
    for (const QString &table : qAsConst(tables)) {
        const QList<QPair<QString, QString>> columns = tableColumns(table);
        for (const auto &column : qAsConst(columns)) {
            const QString name = quoted(column.first);
            QSqlQuery q(mSqlDatabase);
            // SQLite reports the declared types of the schema in upper case
            // ("INTEGER", "TEXT"), whatever case created them.
            if (column.second.contains(QLatin1String("integer"), Qt::CaseInsensitive)) {
                q.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL OR %2 = ''").arg(quoted(table), name));
            } else if (column.second.contains(QLatin1String("text"), Qt::CaseInsensitive)) {
                q.prepare(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL "
                                         "OR (%2 <> '' AND typeof(%2) = 'text' AND trim(%2, ?) = '')")
                              .arg(quoted(table), name));
                q.addBindValue(whiteSpace);
                q.exec();
            }
        }
    }
}

void DatabaseTextConverter::loadStrings()
{
    mStrings.clear();
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    mStringsLoaded = q.exec(QStringLiteral("SELECT id, string FROM Strings"));
    if (!mStringsLoaded)
        return;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // The first row of an id counts, as a lookup by id finds it.
        if (!mStrings.contains(id))
            mStrings.insert(id, q.value(1).toString());
    }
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

void DatabaseTextConverter::writeSettingsTable(const QString &table)
{
    if (!mSettings)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT item, value FROM %1").arg(quoted(table))))
        return;
    mSettings->beginGroup(table);
    while (q.next())
        mSettings->setValue(q.value(0).toString(), q.value(1).toString());
    mSettings->endGroup();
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
    if (!mSettings)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    const int key = record.indexOf(QStringLiteral("nodeId"));
    if (key < 0)
        return;
    mSettings->beginGroup(table);
    while (q.next()) {
        const QString prefix = q.value(key).toString() + QLatin1Char('/');
        for (int i = 0; i < record.count(); ++i) {
            if (i != key)
                mSettings->setValue(prefix + record.fieldName(i), q.value(i).toString());
        }
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::handleObjects(const QString &table)
{
    if (!mSettings)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    const int key = record.indexOf(QStringLiteral("objectindex"));
    if (key < 0)
        return;
    mSettings->beginGroup(table);
    while (q.next()) {
        const QString prefix = hexKey(q.value(key).toUInt()) + QLatin1Char('/');
        for (int i = 0; i < record.count(); ++i) {
            if (i == key)
                continue;
            const QString column = record.fieldName(i);
            const QVariant value = q.value(i);
            if (column == QLatin1String("name") || column == QLatin1String("description")
                || column == QLatin1String("device_class")) {
                mSettings->setValue(prefix + column, getString(value.toInt()));
            } else if (column == kMetadata) {
                const QByteArray bytes = value.toByteArray();
                mSettings->setValue(prefix + column, holdsMetaData(bytes) ? bytes : QByteArray("0"));
            } else {
                mSettings->setValue(prefix + column, value.toString());
            }
        }
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::handleSubObjects(const QString &table)
{
    if (!mSettings)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    const int indexColumn = record.indexOf(QStringLiteral("objectindex"));
    const int subColumn = record.indexOf(QStringLiteral("subindex"));
    if (indexColumn < 0 || subColumn < 0)
        return;
    QList<int> written;
    for (int i = 0; i < record.count(); ++i) {
        if (!isOneOf(record.fieldName(i), kSkippedSubColumns))
            written << i;
    }
    mSettings->beginGroup(table);
    while (q.next()) {
        const QString prefix = hexKey(q.value(indexColumn).toUInt()) + QLatin1Char('/')
            + hexKey(q.value(subColumn).toUInt()) + QLatin1Char('/');
        for (int i : qAsConst(written)) {
            const QString column = record.fieldName(i);
            const QVariant value = q.value(i);
            if (column == QLatin1String("name") || column == QLatin1String("description")) {
                mSettings->setValue(prefix + column, getString(value.toInt()));
            } else if (column == kMetadata) {
                const QByteArray bytes = value.toByteArray();
                mSettings->setValue(prefix + column, bytes.isEmpty() ? QByteArray("0") : bytes);
            } else {
                mSettings->setValue(prefix + column, value.toString());
            }
        }
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::printTable(const QString &table)
{
    if (!mSettings)
        return;
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
        return;
    const QSqlRecord record = q.record();
    mSettings->beginGroup(table);
    // Each row overwrites the one before: the group keeps the last row.
    while (q.next()) {
        for (int i = 0; i < record.count(); ++i)
            mSettings->setValue(record.fieldName(i), q.value(i).toString());
    }
    mSettings->endGroup();
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

bool DatabaseTextConverter::convertTextToSql()
{
    mLastError.clear();
    if (!mSettings || !mObjectDataBase) {
        mLastError = tr("No text file to read or no project to fill.");
        return false;
    }
    if (!mInputReadable) {
        mLastError = tr("The text file %1 does not exist or cannot be read.").arg(mInputPath);
        return false;
    }
    if (mSettings->status() != QSettings::NoError) {
        mLastError = tr("The text file %1 cannot be read.").arg(mInputPath);
        return false;
    }

    const QStringList groups = mSettings->childGroups();
    importNodes();

    for (const QString &group : groups) {
        if (!mObjectDataBase)
            return false;
        int line = 0;
        if (group.contains(QLatin1String("DescriptionSettings")))
            importDescriptionSettings();
        else if (group.contains(QLatin1String("GeneralSettings")))
            importGeneralSettings();
        else if (group.contains(QLatin1String("MiscSettings")))
            importMiscSettings();
        else if (lineOfGroup(group, QStringLiteral("SubObjects"), line))
            importSubObjects(group);
        else if (lineOfGroup(group, QStringLiteral("Objects"), line))
            importObjects(group);
        else
            qDebug().noquote() << "bool DatabaseTextConverter::convertTextToSql()"
                               << "unhandled group" << group;
    }
    return true;
}

bool DatabaseTextConverter::importNodes()
{
    if (!mSettings || !mObjectDataBase)
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    mSettings->beginGroup(QStringLiteral("Nodes"));
    const QStringList lines = mSettings->childGroups();
    for (const QString &node : lines) {
        if (!digits.match(node).hasMatch())
            continue;
        bool ok = false;
        const int line = node.toInt(&ok);
        if (!ok || line > 255 || !mObjectDataBase)
            continue;
        mObjectDataBase->addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        mSettings->beginGroup(node);
        const QStringList keys = mSettings->childKeys();
        for (const QString &key : keys) {
            // The setter accepts only columns of Nodes.
            if (key != QLatin1String("nodeId") && mObjectDataBase)
                mObjectDataBase->setNodeSqlValue(node, key, valueText(mSettings->value(key)));
        }
        mSettings->endGroup();
    }
    mSettings->endGroup();
    return true;
}

void DatabaseTextConverter::importSettingsGroup(const QString &group,
                                                bool (ObjectDataBase::*setter)(const QString &, const QString &))
{
    if (!mSettings || !mObjectDataBase)
        return;
    mSettings->beginGroup(group);
    // allKeys: an item with a "/" in its name is a nested key of the store.
    const QStringList keys = mSettings->allKeys();
    for (const QString &key : keys) {
        if (!mObjectDataBase)
            break;
        (mObjectDataBase.data()->*setter)(key, valueText(mSettings->value(key)));
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importDescriptionSettings()
{
    if (!mObjectDataBase)
        return;
    // Items are stored under their names as written (line suffix included).
    mObjectDataBase->setDescriptionSettingsLine(0);
    importSettingsGroup(QStringLiteral("DescriptionSettings"), &ObjectDataBase::setDescriptionSettingsValue);
}

void DatabaseTextConverter::importGeneralSettings()
{
    importSettingsGroup(QStringLiteral("GeneralSettings"), &ObjectDataBase::setGeneralSettingsValue);
}

void DatabaseTextConverter::importMiscSettings()
{
    importSettingsGroup(QStringLiteral("MiscSettings"), &ObjectDataBase::setMiscSettingsValue);
}

void DatabaseTextConverter::importObjects(QString group)
{
    int line = 0;
    if (!mSettings || !mObjectDataBase || !lineOfGroup(group, QStringLiteral("Objects"), line))
        return;
    const QString table = QStringLiteral("Objects%1").arg(line);
    mSettings->beginGroup(group);
    const QStringList objects = mSettings->childGroups();
    for (const QString &object : objects) {
        mSettings->beginGroup(object);
        const QStringList keys = keysMetadataLast(mSettings->childKeys());
        for (const QString &key : keys) {
            if (!mObjectDataBase)
                break;
            if (key == QLatin1String("objectindex"))
                continue;
            const QVariant value = mSettings->value(key);
            if (key == kMetadata) {
                mObjectDataBase->setObjectIndexSqlValue(table, object, key, value);
            } else if (key == QLatin1String("device_class")) {
                const int id = mObjectDataBase->getStringId(valueText(value));
                if (id >= 0)
                    mObjectDataBase->setObjectIndexSqlValue(table, object, key, QString::number(id));
            } else {
                mObjectDataBase->setObjectIndexSqlValue(table, object, key, valueText(value));
            }
        }
        mSettings->endGroup();
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importSubObjects(QString group)
{
    int line = 0;
    if (!mSettings || !mObjectDataBase || !lineOfGroup(group, QStringLiteral("SubObjects"), line))
        return;
    const QString table = QStringLiteral("SubObjects%1").arg(line);
    mSettings->beginGroup(group);
    const QStringList objects = mSettings->childGroups();
    for (const QString &object : objects) {
        mSettings->beginGroup(object);
        const QStringList subs = mSettings->childGroups();
        for (const QString &sub : subs) {
            mSettings->beginGroup(sub);
            const QStringList keys = keysMetadataLast(mSettings->childKeys());
            for (const QString &key : keys) {
                if (!mObjectDataBase)
                    break;
                if (key == QLatin1String("objectindex") || key == QLatin1String("subindex"))
                    continue;
                const QVariant value = mSettings->value(key);
                mObjectDataBase->setSubindexSqlValue(table, object, sub, key,
                                                     key == kMetadata ? value : QVariant(valueText(value)));
            }
            mSettings->endGroup();
        }
        mSettings->endGroup();
    }
    mSettings->endGroup();
}
