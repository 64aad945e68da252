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
#include "projectfilewriter.h"
#include "sqlitehandle.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <sqlite3.h>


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

// How the text form normalises a column's values, by its declared type
// (SQLite reports the types as the schema wrote them, in any case).
using ColumnKind = TextFormColumnKind;

ColumnKind columnKind(const QString &declaredType)
{
    if (declaredType.contains(QLatin1String("integer"), Qt::CaseInsensitive))
        return ColumnKind::Integer;
    if (declaredType.contains(QLatin1String("text"), Qt::CaseInsensitive))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

// A text that is not empty and holds white space only (as
// QString::simplified() removes it).
bool isBlank(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The same for size bytes of UTF-8.
bool blankText(const char *text, int size)
{
    if (size <= 0)
        return false;
    bool beyondAscii = false;
    for (int i = 0; i < size; ++i) {
        const uchar c = uchar(text[i]);
        if (c >= 0x80)
            beyondAscii = true;
        else if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return !beyondAscii || isBlank(QString::fromUtf8(text, size));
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

// A column of the current row as the Qt driver gives it.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                       sqlite3_column_bytes16(statement, column) / int(sizeof(QChar)));
    }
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

// The text of a section while it is written: one growable block of bytes
// that goes to the writer in large chunks.
class TextBlock
{
public:
    // The most bytes that appendShort reads beyond its own.
    static constexpr int kShort = 32;

    const char *data() const { return mData; }
    int size() const { return mSize; }
    void truncate(int size) { mSize = size; }
    // Space for count more bytes at the end; commit keeps those written.
    char *room(int count)
    {
        if (mSize + count > mCapacity)
            grow(count);
        return mData + mSize;
    }
    void commit(int count) { mSize += count; }
    void reserve(int capacity)
    {
        if (capacity > mCapacity)
            grow(capacity - mSize);
    }
    void append(const char *bytes, int count)
    {
        std::memcpy(room(count), bytes, size_t(count));
        mSize += count;
    }
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    void append(char c)
    {
        *room(1) = c;
        ++mSize;
    }
    // The same for bytes that can be read kShort bytes far: a short run
    // is copied in one move of a fixed size.
    void appendShort(const char *bytes, int count)
    {
        char *to = room(std::max(count, kShort));
        if (count <= kShort)
            std::memcpy(to, bytes, kShort);
        else
            std::memcpy(to, bytes, size_t(count));
        mSize += count;
    }

private:
    Q_NEVER_INLINE void grow(int count)
    {
        const int capacity = std::max(2 * mCapacity, mSize + count + (1 << 16));
        std::unique_ptr<char[]> bytes(new char[size_t(capacity)]);
        if (mSize > 0)
            std::memcpy(bytes.get(), mData, size_t(mSize));
        mBytes = std::move(bytes);
        mData = mBytes.get();
        mCapacity = capacity;
    }

    std::unique_ptr<char[]> mBytes;
    char *mData = nullptr;
    int mSize = 0;
    int mCapacity = 0;
};

// Number of digits of a key as QString::number(value, 16) writes it.
int hexLength(quint64 value)
{
    int length = 1;
    while (value >>= 4)
        ++length;
    return length;
}

// Writes "0x" and the hex digits of value at out; returns the end.
char *putHexKey(char *out, quint64 value)
{
    const int length = hexLength(value);
    *out++ = '0';
    *out++ = 'x';
    for (int i = length - 1; i >= 0; --i) {
        out[i] = "0123456789abcdef"[value % 16];
        value /= 16;
    }
    return out + length;
}

// Writes value as QString::number writes it at out; returns the end.
char *putDecimal(char *out, qint64 value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *--p = '-';
    std::memcpy(out, p, size_t(end - p));
    return out + (end - p);
}

// Whether the key text of a comes before that of b ("0x1" < "0x10" <
// "0x2"): the longer one's leading digits decide, a shorter one that is
// their beginning comes first.
bool hexTextLess(quint64 a, quint64 b)
{
    const int lengthA = hexLength(a);
    const int lengthB = hexLength(b);
    if (lengthA == lengthB)
        return a < b;
    if (lengthA < lengthB)
        return a <= (b >> (4 * (lengthB - lengthA)));
    return (a >> (4 * (lengthA - lengthB))) < b;
}

// What one pass over the keys of an object table, in the order of their
// numbers, tells about them.
struct KeyOrder
{
    bool read = false; // the pass went through every row
    bool odd = false; // a key is no integer of 32 bits
    bool sameLength = true; // every object index has as many hex digits
    bool rowidOrder = true; // the rows' own order is the order of their keys
};

KeyOrder keyOrder(sqlite3 *db, const QString &table, bool subObjects)
{
    KeyOrder order;
    const QString keys = subObjects ? QStringLiteral("objectindex, subindex, rowid") : QStringLiteral("objectindex, rowid");
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(keys, quoted(table)).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return order;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    const int keyCount = subObjects ? 2 : 1;
    // Integers come in the order of their numbers: the first and the last
    // object index are the smallest and the largest.
    sqlite3_int64 firstIndex = -1;
    sqlite3_int64 lastIndex = -1;
    sqlite3_int64 lastRowid = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < keyCount; ++i) {
            sqlite3_value *value = sqlite3_column_value(statement, i);
            const sqlite3_int64 key = sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value) : -1;
            if (key < 0 || key > 0xFFFFFFFFLL) {
                order.odd = true;
                order.read = true;
                return order;
            }
            if (i == 0)
                lastIndex = key;
        }
        const sqlite3_int64 rowid = sqlite3_column_int64(statement, keyCount);
        if (firstIndex < 0)
            firstIndex = lastIndex;
        else if (rowid <= lastRowid)
            order.rowidOrder = false;
        lastRowid = rowid;
    }
    order.read = rc == SQLITE_DONE;
    order.sameLength = hexLength(quint64(firstIndex)) == hexLength(quint64(lastIndex));
    return order;
}

} // namespace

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

void DatabaseTextConverter::setTextInputfile(QString path)
{
    mInputPath = path;
    mInputProblem.clear();
    QByteArray codec("UTF-8");
    QFile file(path);
    QByteArray bytes;
    mInputReadable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (mInputReadable) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            mInputReadable = false;
        else
            mInputProblem = inspectTextBytes(bytes, codec);
    }
    file.close();
    mOutputPath.clear();
    mHasInput = true;
    mReader.setData(mInputReadable && mInputProblem.isEmpty() ? bytes : QByteArray(),
                    QTextCodec::codecForName(codec));
}

QString DatabaseTextConverter::inspectTextBytes(const QByteArray &bytes, QByteArray &codec)
{
    codec = "UTF-8";
    if (bytes.isEmpty())
        return tr("the file is empty");
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return tr("the file is UTF-16 text; a text form is UTF-8 or Windows-1252");
    if (bytes.startsWith(QByteArray("SQLite format 3\0", 16)))
        return tr("the file is an SQLite project file, not a text form");
    bool ascii = true;
    const uchar *d = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    // Block by block without a branch per byte (the compiler can take many
    // bytes at once): a control character other than \t \n \v \f \r, and
    // any byte from 0x80 on.
    constexpr int block = 4096;
    for (int from = 0; from < size; from += block) {
        const int to = qMin(size, from + block);
        uchar control = 0;
        uchar high = 0;
        for (int i = from; i < to; ++i) {
            const uchar u = d[i];
            control |= uchar(u < 0x20) & uchar(u < '\t' || u > '\r');
            high |= u;
        }
        if (control)
            return tr("the file is not a text file");
        if (high & 0x80)
            ascii = false;
    }
    if (ascii)
        return QString();
    // Text that is not valid UTF-8 was written by an editor in the Windows
    // code page.
    // Decoded chunk by chunk (the state carries a character cut at a
    // chunk's end), so that no text of the whole file is made.
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    constexpr int chunk = 1 << 16;
    for (int from = 0; from < size && state.invalidChars == 0; from += chunk)
        utf8->toUnicode(bytes.constData() + from, qMin(chunk, size - from), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        codec = "windows-1252";
    return QString();
}

bool DatabaseTextConverter::inputIsProjectText(QString *reason) const
{
    QString problem;
    if (!mHasInput || mInputPath.isEmpty())
        problem = tr("no text file to read");
    else if (!mInputReadable)
        problem = tr("the file does not exist or cannot be read");
    else if (!mInputProblem.isEmpty())
        problem = mInputProblem;
    else if (mReader.formatError())
        problem = tr("the file is not in the INI form of a text form");
    else {
        int line = 0;
        const QStringList groups = mReader.groups();
        const bool known = std::any_of(groups.cbegin(), groups.cend(), [&line](const QString &group) {
            return group == QLatin1String("DescriptionSettings") || group == QLatin1String("GeneralSettings")
                || group == QLatin1String("MiscSettings") || group == QLatin1String("Nodes")
                || lineOfGroup(group, QStringLiteral("Objects"), line)
                || lineOfGroup(group, QStringLiteral("SubObjects"), line);
        });
        if (!known)
            problem = tr("the file holds none of the groups of a project text form");
    }
    if (reason)
        *reason = problem;
    return problem.isEmpty();
}

QString DatabaseTextConverter::lastError() const
{
    return mLastError;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

QString DatabaseTextConverter::inputSetting(const QString &group, const QString &item) const
{
    QString value;
    forEachKey(group, [&](const QString &key, const QVariant &found) {
        if (key == item)
            value = valueText(found);
    });
    return value;
}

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

bool DatabaseTextConverter::streamObjectTable(const QString &table, bool subObjects)
{
    // When every key is an integer of 32 bits, the rows are written in the
    // order of their keys' texts ("0x1000" before "0x1a00" before "0x2000")
    // as they are read; otherwise the section is gathered and sorted. The
    // rows are read through SQLite itself and written as UTF-8 bytes
    // without a detour through QVariant and UTF-16.
    sqlite3 *db = sqliteHandle(mSqlDatabase);
    if (!db) {
        fixDefaultValues(table);
        return false;
    }
    const KeyOrder keys = keyOrder(db, table, subObjects);
    if (keys.odd) {
        fixDefaultValues(table);
        return false;
    }
    // Object indices of one length sort by their numbers as by their
    // texts: the rows are read in their own order when that is the keys'
    // order, else along the table's index of the keys. Within an object
    // the sub-indices of different lengths are put in the order of their
    // texts as they are written. Only object indices of different lengths
    // are sorted by their texts in the statement.
    QString order;
    if (!keys.read || !keys.sameLength)
        order = subObjects ? QStringLiteral("printf('0x%x', objectindex), printf('0x%x', subindex), rowid")
                           : QStringLiteral("printf('0x%x', objectindex), rowid");
    else if (keys.rowidOrder)
        order = QStringLiteral("rowid");
    else
        order = subObjects ? QStringLiteral("objectindex, subindex, rowid") : QStringLiteral("objectindex, rowid");
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quoted(table), order).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        mReadError = table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        fixDefaultValues(table);
        return true;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    const int columnCount = sqlite3_column_count(statement);
    int indexColumn = -1;
    int subColumn = -1;
    // The columns written, sorted by name as their keys are.
    QList<QPair<QString, int>> columns;
    QVector<ColumnKind> kinds(columnCount, ColumnKind::Other);
    // The columns not written whose cells may still need normalising.
    QVector<int> notWritten;
    for (int i = 0; i < columnCount; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        kinds[i] = columnKind(QString::fromUtf8(sqlite3_column_decltype(statement, i)));
        if (indexColumn < 0 && name == QLatin1String("objectindex"))
            indexColumn = i;
        else if (subObjects && subColumn < 0 && name == QLatin1String("subindex"))
            subColumn = i;
        else if (!subObjects || !isOneOf(name, kSkippedSubColumns))
            columns.append({name, i});
        else if (kinds.at(i) != ColumnKind::Other)
            notWritten.append(i);
    }
    if (indexColumn < 0 || (subObjects && subColumn < 0)) {
        finalizer.reset();
        fixDefaultValues(table);
        return true;
    }
    std::sort(columns.begin(), columns.end());

    enum class Written { String, Metadata, Value };
    struct Column
    {
        QByteArray key; // escaped, with "=" after it, then room to read
        int keySize;
        int at;
        ColumnKind kind;
        Written written;
    };
    QVector<Column> written;
    for (const auto &column : qAsConst(columns)) {
        const QString &name = column.first;
        Written how = Written::Value;
        if (name == QLatin1String("name") || name == QLatin1String("description")
            || (!subObjects && name == QLatin1String("device_class")))
            how = Written::String;
        else if (name == kMetadata)
            how = Written::Metadata;
        const QByteArray key = TextFormIni::escapedKey(name) + '=';
        written.append({key + QByteArray(TextBlock::kShort, '\0'), key.size(), column.second, kinds.at(column.second), how});
    }

    // A cell of the current row, read once: its type and its number or
    // text. The row's values are read as they stand in the statement; only
    // this thread uses the connection while the text is written.
    struct Cell
    {
        int type;
        qint64 number = 0;
        const char *text = nullptr;
        int size = 0;
    };
    auto readCell = [statement](int at) {
        Cell cell;
        sqlite3_value *value = sqlite3_column_value(statement, at);
        cell.type = sqlite3_value_type(value);
        if (cell.type == SQLITE_INTEGER) {
            cell.number = sqlite3_value_int64(value);
        } else if (cell.type == SQLITE_TEXT) {
            cell.text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cell.size = sqlite3_value_bytes(value);
        }
        return cell;
    };
    // Whether a cell of the table (written or not) needs normalising.
    bool needsFix = false;
    auto cellNeedsFix = [](const Cell &cell, ColumnKind kind) {
        if (kind == ColumnKind::Other || cell.type == SQLITE_NULL)
            return kind != ColumnKind::Other;
        if (cell.type != SQLITE_TEXT)
            return false;
        return kind == ColumnKind::Integer ? cell.size == 0 : blankText(cell.text, cell.size);
    };

    QByteArray noMetadata;
    TextFormIni::appendEscapedValue(QByteArray("0"), mCodec, noMetadata);
    // A metadata blob in the file's notation; "0" when it holds nothing.
    auto metadataText = [&](const QByteArray &bytes) {
        const bool keep = subObjects ? !bytes.isEmpty() : holdsMetaData(bytes);
        if (!keep)
            return noMetadata;
        QByteArray text;
        TextFormIni::appendEscapedValue(bytes, mCodec, text);
        return text;
    };
    // Most tables hold one number in place of every blob.
    bool metadataNumberKnown = false;
    qint64 metadataNumber = 0;
    QByteArray metadataNumberText;
    QByteArray escaped;

    // A value as a normalised project holds it: an integer column without
    // a value holds 0, a text column of white space only the empty text.
    auto appendValue = [&](TextBlock &out, const Column &column, const Cell &cell) {
        const int at = column.at;
        const int type = cell.type;
        if (column.kind == ColumnKind::Integer && (type == SQLITE_NULL || (type == SQLITE_TEXT && cell.size == 0))) {
            if (column.written == Written::String)
                out.append(escapedString(0));
            else
                out.append('0');
        } else if (column.written == Written::String) {
            out.append(escapedString(type == SQLITE_INTEGER ? int(cell.number)
                                                            : columnValue(statement, at).toInt()));
        } else if (column.written == Written::Metadata) {
            if (type == SQLITE_NULL) {
                out.append(noMetadata);
            } else if (type == SQLITE_INTEGER) {
                if (!metadataNumberKnown || cell.number != metadataNumber) {
                    metadataNumberText = metadataText(columnValue(statement, at).toByteArray());
                    metadataNumber = cell.number;
                    metadataNumberKnown = true;
                }
                out.append(metadataNumberText);
            } else {
                out.append(metadataText(columnValue(statement, at).toByteArray()));
            }
        } else if (type == SQLITE_INTEGER) {
            char *number = out.room(24);
            out.commit(int(putDecimal(number, cell.number) - number));
        } else if (type == SQLITE_NULL) {
            // The empty text.
        } else if (cell.text && column.kind == ColumnKind::Text && blankText(cell.text, cell.size)) {
            // The empty text.
        } else {
            const TextFormIni::ValueForm form =
                cell.text ? TextFormIni::asciiValueForm(cell.text, cell.size) : TextFormIni::ValueForm::Escaped;
            if (form != TextFormIni::ValueForm::Escaped) {
                const bool quotes = form == TextFormIni::ValueForm::Quoted;
                char *p = out.room(cell.size + 2);
                if (quotes)
                    *p++ = '"';
                std::memcpy(p, cell.text, size_t(cell.size));
                if (quotes)
                    p[cell.size] = '"';
                out.commit(cell.size + (quotes ? 2 : 0));
            } else {
                escaped.clear();
                if (!cell.text || !TextFormIni::appendEscapedAsciiValue(cell.text, cell.size, escaped)) {
                    QString value = columnValue(statement, at).toString();
                    if (column.kind == ColumnKind::Text && type == SQLITE_TEXT && isBlank(value))
                        value.clear();
                    TextFormIni::appendEscapedValue(value, mCodec, escaped);
                }
                out.append(escaped);
            }
        }
    };

    // The lines of the section, handed to the writer in large blocks
    // between two objects.
    constexpr int kBlockSize = 1 << 20;
    TextBlock block;
    block.reserve(2 * kBlockSize);
    // The rows of the current object: sub-index and where its lines begin.
    struct SubRow
    {
        quint64 sub;
        int begin;
    };
    QVector<SubRow> subRows;
    std::vector<char> reordered;
    // Puts the rows of the object just read in the order of their
    // sub-indices' texts.
    auto finishObject = [&] {
        const auto textLess = [](const SubRow &a, const SubRow &b) { return hexTextLess(a.sub, b.sub); };
        if (subRows.size() < 2 || std::is_sorted(subRows.cbegin(), subRows.cend(), textLess)) {
            subRows.clear();
            return;
        }
        const int begin = subRows.first().begin;
        const int end = block.size();
        QVector<QPair<SubRow, int>> rows; // with the end of its lines
        for (int i = 0; i < subRows.size(); ++i)
            rows.append({subRows.at(i), i + 1 < subRows.size() ? subRows.at(i + 1).begin : end});
        std::sort(rows.begin(), rows.end(),
                  [&textLess](const QPair<SubRow, int> &a, const QPair<SubRow, int> &b) {
                      return textLess(a.first, b.first);
                  });
        reordered.assign(block.data() + begin, block.data() + end);
        block.truncate(begin);
        for (const auto &row : qAsConst(rows))
            block.append(reordered.data() + (row.first.begin - begin), row.second - row.first.begin);
        subRows.clear();
    };

    qint64 lastIndex = -1;
    qint64 lastSub = -1;
    bool first = true;
    char prefix[2 * TextBlock::kShort] = {};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const Cell indexCell = readCell(indexColumn);
        const Cell subCell = subObjects ? readCell(subColumn) : Cell{SQLITE_INTEGER};
        if (!needsFix)
            needsFix = cellNeedsFix(indexCell, kinds.at(indexColumn))
                || (subObjects && cellNeedsFix(subCell, kinds.at(subColumn)));
        for (int i = 0; i < notWritten.size() && !needsFix; ++i) {
            const int at = notWritten.at(i);
            needsFix = cellNeedsFix(readCell(at), kinds.at(at));
        }
        // A key that is no integer comes only where the keys could not be
        // checked first; it is written as the number SQLite makes of it.
        const qint64 index =
            indexCell.type == SQLITE_INTEGER ? indexCell.number : sqlite3_column_int64(statement, indexColumn);
        const qint64 sub = !subObjects ? 0
            : subCell.type == SQLITE_INTEGER ? subCell.number
                                             : sqlite3_column_int64(statement, subColumn);
        if (first) {
            mWriter->beginSection(table);
            first = false;
        } else if (index != lastIndex) {
            finishObject();
            if (block.size() >= kBlockSize) {
                mWriter->addRaw(block.data(), block.size());
                block.truncate(0);
            }
        } else if (sub == lastSub) {
            // A second row with the same keys replaces the lines of the
            // first, as the later value of a key does.
            block.truncate(subRows.last().begin);
            subRows.removeLast();
        }
        subRows.append({quint64(sub), block.size()});
        lastIndex = index;
        lastSub = sub;
        // Keys as escaped: "0x2000\0x1\" for "0x2000/0x1/".
        char *prefixEnd = putHexKey(prefix, quint64(index));
        *prefixEnd++ = '\\';
        if (subObjects) {
            prefixEnd = putHexKey(prefixEnd, quint64(sub));
            *prefixEnd++ = '\\';
        }
        const int prefixLength = int(prefixEnd - prefix);
        for (const Column &column : qAsConst(written)) {
            const Cell cell = readCell(column.at);
            if (!needsFix)
                needsFix = cellNeedsFix(cell, column.kind);
            block.appendShort(prefix, prefixLength);
            block.appendShort(column.key.constData(), column.keySize);
            appendValue(block, column, cell);
            block.append('\n');
        }
    }
    if (!first) {
        finishObject();
        mWriter->addRaw(block.data(), block.size());
    }
    if (rc != SQLITE_DONE) {
        mReadError = table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        qDebug().noquote() << "bool DatabaseTextConverter::streamObjectTable(const QString &, bool)" << mReadError;
    }
    finalizer.reset();
    if (needsFix || rc != SQLITE_DONE)
        fixDefaultValues(table);
    return true;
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
        const QString name = quoted(column.first);
        // SQLite reports the declared types of the schema in upper case
        // ("INTEGER", "TEXT"), whatever case created them.
        QString condition;
        QString empty;
        if (column.second.contains(QLatin1String("integer"), Qt::CaseInsensitive)) {
            condition = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
            empty = QStringLiteral("0");
        } else if (column.second.contains(QLatin1String("text"), Qt::CaseInsensitive)) {
            condition = blankCondition.arg(name);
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
    QSqlQuery q(mSqlDatabase);
    q.setForwardOnly(true);
    mStringsLoaded = q.exec(QStringLiteral("SELECT id, string FROM Strings"));
    if (!mStringsLoaded)
        return;
    const QHash<QString, ColumnKind> kinds = columnKinds(QStringLiteral("Strings"));
    const ColumnKind idKind = kinds.value(QStringLiteral("id"), ColumnKind::Other);
    const ColumnKind textKind = kinds.value(QStringLiteral("string"), ColumnKind::Other);
    while (q.next()) {
        const int id = normalised(q.value(0), idKind).toInt();
        // The first row of an id counts, as a lookup by id finds it.
        if (!mStrings.contains(id))
            mStrings.insert(id, normalised(q.value(1), textKind).toString());
    }
}

const QByteArray &DatabaseTextConverter::escapedString(int id)
{
    auto it = mEscapedStrings.constFind(id);
    if (it == mEscapedStrings.constEnd()) {
        // Most texts are ASCII: their UTF-8 bytes need no codec.
        const QString text = getString(id);
        const QByteArray utf8 = text.toUtf8();
        QByteArray bytes;
        if (!TextFormIni::appendEscapedAsciiValue(utf8.constData(), utf8.size(), bytes))
            TextFormIni::appendEscapedValue(text, mCodec, bytes);
        it = mEscapedStrings.insert(id, bytes);
    }
    return it.value();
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
    while (q.next()) {
        const QString prefix = cell(key).toString() + QLatin1Char('/');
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
    while (q.next()) {
        const QString prefix = hexKey(cell(key).toUInt()) + QLatin1Char('/');
        for (int i = 0; i < record.count(); ++i) {
            if (i == key)
                continue;
            const QString column = record.fieldName(i);
            const QVariant value = cell(i);
            if (column == QLatin1String("name") || column == QLatin1String("description")
                || column == QLatin1String("device_class")) {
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
        if (!isOneOf(record.fieldName(i), kSkippedSubColumns))
            written << i;
    }
    while (q.next()) {
        const QString prefix = hexKey(cell(indexColumn).toUInt()) + QLatin1Char('/')
            + hexKey(cell(subColumn).toUInt()) + QLatin1Char('/');
        for (int i : qAsConst(written)) {
            const QString column = record.fieldName(i);
            const QVariant value = cell(i);
            if (column == QLatin1String("name") || column == QLatin1String("description")) {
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
        {QStringLiteral("UDSSettings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "UDS settings")},
        {QStringLiteral("GeneralSettings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "per-line settings")},
        {QStringLiteral("DescriptionSettings"), QT_TRANSLATE_NOOP("DatabaseTextConverter", "per-line settings")},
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

} // namespace

QStringList DatabaseTextConverter::dataNotKept(const QSqlDatabase &source, const QSqlDatabase &reference)
{
    static const QRegularExpression perLine(QStringLiteral("^(\\D+?)(\\d+)$"));
    QStringList kinds;
    for (const QString &table : tableNames(source)) {
        QString base = table;
        const QRegularExpressionMatch match = perLine.match(table);
        if (match.hasMatch()) {
            // The scratch lines are no part of the device.
            const int line = match.captured(2).toInt();
            if (line == 254 || line == 255)
                continue;
            base = match.captured(1);
        } else if (base == QLatin1String("GeneralSettings") || base == QLatin1String("DescriptionSettings")) {
            continue; // carried
        }
        const QString kind = notKeptName(base);
        if (kind.isEmpty() || kinds.contains(kind))
            continue;
        if (tableRows(source, table) != tableRows(reference, table))
            kinds << kind;
    }
    return kinds;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

template <typename Visit>
void DatabaseTextConverter::forEachKey(const QString &group, Visit visit) const
{
    const QString prefix = group + QLatin1Char('/');
    for (const TextFormIni::Reader::Section &section : mReader.sections()) {
        if (!section.hasKeys)
            continue;
        if (section.prefix.isEmpty()) {
            mReader.readSection(section, [&](const QString &key, const QVariant &value) {
                if (key.startsWith(prefix))
                    visit(key.mid(prefix.size()), value);
            });
        } else if (TextFormIni::Reader::groupOf(section.prefix) == group) {
            mReader.readSection(section, [&](const QString &key, const QVariant &value) {
                visit(key.mid(prefix.size()), value);
            });
        }
    }
}

bool DatabaseTextConverter::convertTextToSql()
{
    mLastError.clear();
    if (!mHasInput || !mObjectDataBase) {
        mLastError = tr("No text file to read or no project to fill.");
        return false;
    }
    if (!mInputReadable) {
        mLastError = tr("The text file %1 does not exist or cannot be read.").arg(mInputPath);
        return false;
    }
    QString problem;
    if (!inputIsProjectText(&problem)) {
        mLastError = tr("The file %1 is not a project text form: %2.").arg(mInputPath, problem);
        return false;
    }

    const QStringList groups = mReader.groups();
    bool ok = true;
    // One transaction for the whole file.
    mObjectDataBase->runInTransaction([&] {
        importNodes();
        for (const QString &group : groups) {
            if (!mObjectDataBase) {
                ok = false;
                return;
            }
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
    });
    return ok && mObjectDataBase;
}

bool DatabaseTextConverter::importNodes()
{
    if (!mHasInput || !mObjectDataBase)
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Each line's direct keys; a line with only deeper keys is still made.
    QMap<QString, QMap<QString, QVariant>> lines;
    forEachKey(QStringLiteral("Nodes"), [&lines](const QString &key, const QVariant &value) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return;
        QMap<QString, QVariant> &keys = lines[key.left(slash)];
        const QString column = key.mid(slash + 1);
        if (!column.isEmpty() && !column.contains(QLatin1Char('/')))
            keys.insert(column, value);
    });
    for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
        const QString &node = it.key();
        if (!digits.match(node).hasMatch())
            continue;
        bool ok = false;
        const int line = node.toInt(&ok);
        if (!ok || line > 255 || !mObjectDataBase)
            continue;
        mObjectDataBase->addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        for (auto key = it.value().constBegin(); key != it.value().constEnd(); ++key) {
            // The setter accepts only columns of Nodes.
            if (key.key() != QLatin1String("nodeId") && mObjectDataBase)
                mObjectDataBase->setNodeSqlValue(node, key.key(), valueText(key.value()));
        }
    }
    return true;
}

void DatabaseTextConverter::importSettingsGroup(const QString &group,
                                                bool (ObjectDataBase::*setter)(const QString &, const QString &))
{
    if (!mHasInput || !mObjectDataBase)
        return;
    // Every key below the group: an item with a "/" in its name is a
    // nested key of the file.
    QMap<QString, QVariant> keys;
    forEachKey(group, [&keys](const QString &key, const QVariant &value) {
        if (!key.isEmpty())
            keys.insert(key, value);
    });
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (!mObjectDataBase)
            break;
        (mObjectDataBase.data()->*setter)(it.key(), valueText(it.value()));
    }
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

namespace {

// The rows of one object table as its text form lines arrive: keys
// "<object>/<column>" or "<object>/<sub>/<column>" below the group. The
// lines of one row come together in a file in key order; each row is
// written with one statement when its lines are complete. A row given in
// several places is written once per place, later values over earlier
// ones.
class TableRows
{
public:
    TableRows(ObjectDataBase *database, const QString &table, bool subObjects)
        : mDatabase(database)
        , mTable(table)
        , mSubObjects(subObjects)
        , mColumns(ObjectDataBase::genericColumns(subObjects))
    {
        // The columns by rank: the order of their names, which is the
        // order of a row's keys in the file.
        QVector<int> byName;
        for (int i = 0; i < mColumns.size(); ++i) {
            byName.append(i);
            mLatin1.append(mColumns.at(i).toLatin1());
        }
        std::stable_sort(byName.begin(), byName.end(),
                         [this](int a, int b) { return mColumns.at(a) < mColumns.at(b); });
        mRank.resize(mColumns.size());
        for (int rank = 0; rank < byName.size(); ++rank)
            mRank[byName.at(rank)] = rank;
        mByRank = byName;
        mMetadata = mColumns.indexOf(kMetadata);
        mName = mColumns.indexOf(QStringLiteral("name"));
        mDescription = mColumns.indexOf(QStringLiteral("description"));
        mDeviceClass = subObjects ? -1 : mColumns.indexOf(QStringLiteral("device_class"));
    }

    // A line as it stands in a section of the group itself: key and value
    // as byte ranges of data.
    void addRaw(const QByteArray &data, int keyFrom, int keyTo, int valueFrom, int valueTo, QTextCodec *codec)
    {
        const char *d = data.constData();
        // Levels: "\" (or "/") separates them; a key with "%" escapes is
        // read as text.
        int first = -1;
        int second = -1;
        int extra = -1;
        for (int i = keyFrom; i < keyTo; ++i) {
            const char c = d[i];
            if (c == '%') {
                addText(TextFormIni::unescapedKey(data, keyFrom, keyTo),
                        TextFormIni::unescapedValue(data, valueFrom, valueTo, codec));
                return;
            }
            if (c == '\\' || c == '/') {
                if (first < 0)
                    first = i;
                else if (second < 0)
                    second = i;
                else if (extra < 0)
                    extra = i;
            }
        }
        const int rowEnd = mSubObjects ? second : first;
        if (first <= keyFrom || (mSubObjects && second <= first + 1))
            return;
        // The column: not empty and one level only.
        if (rowEnd + 1 >= keyTo || (mSubObjects ? extra >= 0 : second >= 0))
            return;
        if (!sameRowBytes(d + keyFrom, rowEnd - keyFrom)) {
            QString row = QString::fromLatin1(d + keyFrom, rowEnd - keyFrom);
            row.replace(QLatin1Char('\\'), QLatin1Char('/'));
            startRow(row);
            mRowBytes = QByteArray(d + keyFrom, rowEnd - keyFrom);
        }
        const int column = columnOf(d + rowEnd + 1, keyTo - rowEnd - 1);
        if (column < 0)
            return;
        ObjectDataBase::GenericCell cell;
        cell.column = column;
        if (TextFormIni::isPlainValue(d, valueFrom, valueTo)) {
            cell.plain = d + valueFrom;
            cell.size = valueTo - valueFrom;
        } else {
            cell.value = cellValue(column, TextFormIni::unescapedValue(data, valueFrom, valueTo, codec));
        }
        addCell(cell);
    }

    // A line as text: its key below the group.
    void addText(const QString &key, const QVariant &value)
    {
        const int first = key.indexOf(QLatin1Char('/'));
        if (first <= 0)
            return;
        int rowEnd = first;
        if (mSubObjects) {
            rowEnd = key.indexOf(QLatin1Char('/'), first + 1);
            if (rowEnd <= first + 1)
                return;
        }
        const QString column = key.mid(rowEnd + 1);
        if (column.isEmpty() || column.contains(QLatin1Char('/')))
            return;
        if (key.leftRef(rowEnd) != mRow)
            startRow(key.left(rowEnd));
        mRowBytes.clear();
        mRowBytesValid = false;
        const int at = mColumns.indexOf(column);
        if (at < 0 || isKey(at))
            return;
        ObjectDataBase::GenericCell cell;
        cell.column = at;
        cell.value = cellValue(at, value);
        addCell(cell);
    }

    // Writes the row read last.
    void finish() { store(); }

private:
    bool isKey(int column) const { return column == 0 || (mSubObjects && column == 1); }

    bool sameRowBytes(const char *bytes, int size) const
    {
        return mRowBytesValid && mRowBytes.size() == size && std::memcmp(mRowBytes.constData(), bytes, size) == 0;
    }

    void startRow(const QString &row)
    {
        mRowBytesValid = true;
        if (row == mRow)
            return;
        store();
        mRow = row;
    }

    // The column named by bytes; -1 for a key column or one the table does
    // not have. The next line of a row usually names the next column by
    // rank, so the search starts there.
    int columnOf(const char *bytes, int size)
    {
        const int count = mByRank.size();
        for (int step = 0; step < count; ++step) {
            const int rank = (mNextRank + step) % count;
            const QByteArray &name = mLatin1.at(mByRank.at(rank));
            if (name.size() == size && std::memcmp(name.constData(), bytes, size) == 0) {
                mNextRank = (rank + 1) % count;
                const int column = mByRank.at(rank);
                return isKey(column) ? -1 : column;
            }
        }
        return -1;
    }

    // A value read as the project holds it: a comma list as one text; the
    // metadata as it was read.
    QVariant cellValue(int column, const QVariant &value) const
    {
        return column == mMetadata ? value : QVariant(valueText(value));
    }

    void addCell(const ObjectDataBase::GenericCell &cell)
    {
        if (!mCells.isEmpty() && mRank.at(mCells.last().column) >= mRank.at(cell.column))
            mSorted = false;
        mCells.append(cell);
    }

    QString cellText(const ObjectDataBase::GenericCell &cell) const
    {
        return cell.plain ? QString::fromLatin1(cell.plain, cell.size) : cell.value.toString();
    }

    void store()
    {
        if (mRow.isEmpty() || !mDatabase) {
            mCells.clear();
            mSorted = true;
            return;
        }
        if (!mSorted) {
            // In the order of the keys, the last value of each.
            std::stable_sort(mCells.begin(), mCells.end(),
                             [this](const ObjectDataBase::GenericCell &a, const ObjectDataBase::GenericCell &b) {
                                 return mRank.at(a.column) < mRank.at(b.column);
                             });
            ObjectDataBase::GenericCells unique;
            for (int i = 0; i < mCells.size(); ++i) {
                if (i + 1 < mCells.size() && mCells.at(i + 1).column == mCells.at(i).column)
                    continue; // a later value of the key follows
                unique.append(mCells.at(i));
            }
            mCells = unique;
        }
        if (mSubObjects) {
            const int slash = mRow.indexOf(QLatin1Char('/'));
            mDatabase->setSubindexSqlCells(mTable, mRow.left(slash), mRow.mid(slash + 1), mCells);
        } else {
            // Texts enter the pool in the order of the keys; the device
            // class is stored as its text's id.
            for (int i = 0; i < mCells.size(); ++i) {
                ObjectDataBase::GenericCell &cell = mCells[i];
                if (cell.column == mDeviceClass) {
                    const int id = mDatabase->getStringId(cellText(cell));
                    if (id < 0) {
                        mCells.remove(i--);
                        continue;
                    }
                    cell.plain = nullptr;
                    cell.value = QString::number(id);
                } else if (cell.column == mName || cell.column == mDescription) {
                    mDatabase->getStringId(cellText(cell));
                }
            }
            if (mDatabase)
                mDatabase->setObjectIndexSqlCells(mTable, mRow, mCells);
        }
        mCells.clear();
        mSorted = true;
    }

    QPointer<ObjectDataBase> mDatabase;
    const QString mTable;
    const bool mSubObjects;
    const QStringList &mColumns;
    QVector<QByteArray> mLatin1;
    QVector<int> mRank;
    QVector<int> mByRank;
    int mNextRank = 0;
    int mMetadata = -1;
    int mName = -1;
    int mDescription = -1;
    int mDeviceClass = -1;
    // The row being read: its key as text, and as the bytes of the line
    // that started it.
    QString mRow;
    QByteArray mRowBytes;
    bool mRowBytesValid = false;
    ObjectDataBase::GenericCells mCells;
    bool mSorted = true;
};

} // namespace

void DatabaseTextConverter::importObjectTable(const QString &group, bool subObjects)
{
    int line = 0;
    if (!mHasInput || !mObjectDataBase
        || !lineOfGroup(group, subObjects ? QStringLiteral("SubObjects") : QStringLiteral("Objects"), line))
        return;
    // A group of a line the file does not have has no table to go to.
    if (line > 255 || !mObjectDataBase->getNodes().contains(quint8(line)))
        return;
    const QString table = (subObjects ? QStringLiteral("SubObjects%1") : QStringLiteral("Objects%1")).arg(line);
    TableRows rows(mObjectDataBase, table, subObjects);
    const QString prefix = group + QLatin1Char('/');
    for (const TextFormIni::Reader::Section &section : mReader.sections()) {
        if (!section.hasKeys)
            continue;
        if (section.prefix == prefix) {
            // The section of the group itself, as the text form is written.
            mReader.readRawSection(section, [&](int keyFrom, int keyTo, int valueFrom, int valueTo) {
                rows.addRaw(mReader.data(), keyFrom, keyTo, valueFrom, valueTo, mReader.codec());
            });
        } else if (section.prefix.isEmpty()) {
            mReader.readSection(section, [&](const QString &key, const QVariant &value) {
                if (key.startsWith(prefix))
                    rows.addText(key.mid(prefix.size()), value);
            });
        } else if (TextFormIni::Reader::groupOf(section.prefix) == group) {
            mReader.readSection(section, [&](const QString &key, const QVariant &value) {
                rows.addText(key.mid(prefix.size()), value);
            });
        }
    }
    rows.finish();
}

void DatabaseTextConverter::importObjects(QString group)
{
    importObjectTable(group, false);
}

void DatabaseTextConverter::importSubObjects(QString group)
{
    importObjectTable(group, true);
}
