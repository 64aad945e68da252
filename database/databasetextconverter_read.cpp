// Reading the text form: a file is checked to be a project text form and
// fills a new project through the operations of ObjectDataBase, which check
// the names that come from the file against the schema and bind every
// value, in one transaction.

#include "databasetextconverter.h"
#include "databasetextconverter_p.h"

#include "objectdatabase.h"
#include "regularfile.h"
#include "tablekeys.h"

#include <QDebug>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <limits>
#include <utility>
#include <cstring>

using namespace TextFormShared;

namespace {

// The text of a value read from the store. An unquoted value with commas
// reads as a list; it is one text of the project.
QString valueText(const QVariant &value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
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
    return ok && TableKeys::inRange(line, TableKeys::kMaxLine);
}

} // namespace

void DatabaseTextConverter::setTextInputfile(QString path)
{
    mInputPath = path;
    mInputProblem.clear();
    mInputError.clear();
    mInputState = ProjectFileState();
    QByteArray codec("UTF-8");
    QFile file;
    QByteArray bytes;
    // Only a regular file is opened, so a FIFO or device never blocks the
    // open, and it is read through that one descriptor. A text form is held
    // whole in memory: one larger than a project file may be is not read at
    // all, and the read stops one byte past that bound, whatever size the
    // file reports.
    mInputReadable = RegularFile::open(path, std::numeric_limits<qint64>::max(), file, mInputError);
    if (mInputReadable) {
        // Its time is taken before the text is read: should the file change
        // in between, a save is refused rather than written over the change.
        mInputState = ProjectFileState::ofReadFile(file.handle(), path, file.size(), QByteArray());
        bool pastBound = false;
        if (mInputState.size > RegularFile::kMaxProjectFileSize) {
            mInputProblem = tr("the file has %1 bytes, more than the %2 bytes a project may have")
                                .arg(mInputState.size)
                                .arg(RegularFile::kMaxProjectFileSize);
        } else if (!RegularFile::readAll(file, path, RegularFile::kMaxProjectFileSize, bytes, mInputError,
                                         &pastBound)) {
            if (pastBound) {
                mInputState.size = RegularFile::kMaxProjectFileSize + 1;
                mInputProblem = tr("the file has more than the %1 bytes a project may have")
                                    .arg(RegularFile::kMaxProjectFileSize);
            } else {
                mInputReadable = false;
            }
        } else {
            mInputState.size = bytes.size();
            mInputProblem = inspectTextBytes(bytes, codec);
        }
    }
    file.close();
    mOutputPath.clear();
    mHasInput = true;
    mReader.setData(mInputReadable && mInputProblem.isEmpty() ? bytes : QByteArray(),
                    QTextCodec::codecForName(codec));
}

QString DatabaseTextConverter::unreadableInput() const
{
    QString reason = mInputError;
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return tr("The text file %1 does not exist or cannot be read: %2").arg(mInputPath, reason);
}

ProjectFileState DatabaseTextConverter::inputFileState(bool withHash) const
{
    ProjectFileState state = mInputState;
    if (withHash && mInputReadable && mInputProblem.isEmpty())
        state.hash = ProjectFileHash::hash(mReader.data());
    return state;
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
        const QStringList &groups = mReader.groups();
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

QString DatabaseTextConverter::inputSetting(const QString &group, const QString &item) const
{
    QString value;
    forEachKey(group, [&](const QString &key, const QVariant &found) {
        if (key == item)
            value = valueText(found);
    });
    return value;
}

template <typename Visit>
void DatabaseTextConverter::forEachKey(const QString &group, Visit visit) const
{
    const QString prefix = group + QLatin1Char('/');
    for (int index : mReader.sectionsOf(group)) {
        const TextFormIni::Reader::Section &section = mReader.sections().at(index);
        if (section.prefix.isEmpty()) {
            for (const TextFormIni::Reader::RootKey &key : mReader.rootKeysOf(index, group))
                visit(key.first.mid(prefix.size()), key.second);
        } else {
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
        mLastError = unreadableInput();
        return false;
    }
    QString problem;
    if (!inputIsProjectText(&problem)) {
        mLastError = tr("The file %1 is not a project text form: %2.").arg(mInputPath, problem);
        return false;
    }

    const QStringList &groups = mReader.groups();
    bool ok = true;
    // Every group whose name holds a settings table's name (the per-line
    // copies "DescriptionSettings1", ... too) stands for that table's own
    // group, which gives the same items each time: it is read once.
    bool descriptionRead = false;
    bool generalRead = false;
    bool miscRead = false;
    mRefusedItem.clear();
    mRefusedReason.clear();
    // One transaction for the whole file.
    mObjectDataBase->runInTransaction([&] {
        importNodes();
        for (const QString &group : groups) {
            if (!mObjectDataBase) {
                ok = false;
                return;
            }
            // A value the project refused ends the reading: the project
            // must not go on without it as if the file were read whole.
            if (!mRefusedItem.isEmpty())
                return;
            int line = 0;
            if (group == QLatin1String("DescriptionSettings")) {
                if (!std::exchange(descriptionRead, true))
                    importDescriptionSettings();
            } else if (group == QLatin1String("GeneralSettings")) {
                if (!std::exchange(generalRead, true))
                    importGeneralSettings();
            } else if (group == QLatin1String("MiscSettings")) {
                if (!std::exchange(miscRead, true))
                    importMiscSettings();
            } else if (lineOfGroup(group, QStringLiteral("DescriptionSettings"), line)) {
                importSettingsCopy(group, QStringLiteral("DescriptionSettings"));
            } else if (lineOfGroup(group, QStringLiteral("GeneralSettings"), line)) {
                importSettingsCopy(group, QStringLiteral("GeneralSettings"));
            } else if (lineOfGroup(group, QStringLiteral("UDSSettings"), line)) {
                importUDSSettings(group);
            } else if (lineOfGroup(group, QStringLiteral("SubObjects"), line)) {
                importSubObjects(group);
            } else if (lineOfGroup(group, QStringLiteral("Objects"), line)) {
                importObjects(group);
            } else {
                // One text, not three: a damaged file may hold any number
                // of such groups.
                qDebug("bool DatabaseTextConverter::convertTextToSql() unhandled group %s", qUtf8Printable(group));
            }
        }
    });
    if (!mRefusedItem.isEmpty()) {
        mLastError = mRefusedReason.isEmpty()
            ? tr("The text file %1 could not be read: the project does not take the value of %2.")
                  .arg(mInputPath, mRefusedItem)
            : tr("The text file %1 could not be read: the project does not take the value of %2 (%3).")
                  .arg(mInputPath, mRefusedItem, mRefusedReason);
        return false;
    }
    return ok && mObjectDataBase;
}

void DatabaseTextConverter::noteRefused(const QString &item)
{
    noteRefused(item, mObjectDataBase ? mObjectDataBase->lastStatementError() : QString());
}

void DatabaseTextConverter::noteRefused(const QString &item, const QString &reason)
{
    if (!mRefusedItem.isEmpty())
        return;
    mRefusedItem = item;
    mRefusedReason = reason;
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
        if (!ok || !TableKeys::inRange(line, TableKeys::kMaxLine) || !mObjectDataBase)
            continue;
        if (!mObjectDataBase->addNode(quint8(line), ObjectDataBase::NODE_DATA_T())) {
            noteRefused(QStringLiteral("[Nodes] %1").arg(node));
            return false;
        }
        for (auto key = it.value().constBegin(); key != it.value().constEnd(); ++key) {
            // The setter accepts only columns of Nodes.
            if (key.key() != QLatin1String("nodeId") && mObjectDataBase
                && !mObjectDataBase->setNodeSqlValue(node, key.key(), valueText(key.value()))) {
                noteRefused(QStringLiteral("[Nodes] %1/%2").arg(node, key.key()));
                return false;
            }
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
        if (!(mObjectDataBase.data()->*setter)(it.key(), valueText(it.value()))) {
            noteRefused(QStringLiteral("[%1] %2").arg(group, it.key()));
            return;
        }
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

// The columns of an object table as the lines of a row name them. Their
// rank is the order of their names, which is the order of a row's keys in
// the file.
class RowColumns
{
public:
    explicit RowColumns(bool subObjects)
        : mSubObjects(subObjects)
        , mColumns(ObjectDataBase::genericColumns(subObjects))
    {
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
        metadata = mColumns.indexOf(kMetadata);
        name = mColumns.indexOf(QStringLiteral("name"));
        description = mColumns.indexOf(QStringLiteral("description"));
        pooledId = mColumns.indexOf(QLatin1String(subObjects ? "denotation" : "device_class"));
    }

    bool isKey(int column) const { return column == 0 || (mSubObjects && column == 1); }
    int rank(int column) const { return mRank.at(column); }
    // The column of a name as text; -1 when the table has none.
    int indexOf(const QString &column) const { return mColumns.indexOf(column); }

    // The column named by bytes; -1 for a key column or one the table does
    // not have. The next line of a row usually names the next column by
    // rank, so the search starts there.
    int columnOf(const char *bytes, int size)
    {
        const int count = mByRank.size();
        for (int step = 0; step < count; ++step) {
            const int rank = (mNextRank + step) % count;
            const QByteArray &column = mLatin1.at(mByRank.at(rank));
            if (column.size() == size && std::memcmp(column.constData(), bytes, size) == 0) {
                mNextRank = (rank + 1) % count;
                const int at = mByRank.at(rank);
                return isKey(at) ? -1 : at;
            }
        }
        return -1;
    }

    // The columns that are read or stored apart from the others.
    int metadata = -1;
    int name = -1;
    int description = -1;
    // The text column the setters store as a number: the file holds its
    // text, the row the text's id in the pool.
    int pooledId = -1;

private:
    const bool mSubObjects;
    const QStringList &mColumns;
    QVector<QByteArray> mLatin1;
    QVector<int> mRank;
    QVector<int> mByRank;
    int mNextRank = 0;
};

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
        , mColumns(subObjects)
    {
    }

    // A line as it stands in a section of the group itself: key and value
    // as byte ranges of data.
    void addRaw(const QByteArray &data, int keyFrom, int keyTo, int valueFrom, int valueTo, QTextCodec *codec);
    // A line as text: its key below the group.
    void addText(const QString &key, const QVariant &value);
    // Writes the row read last.
    void finish() { store(); }
    // The key of the first row the project refused (the rows after it are
    // not written); empty while every row was taken.
    const QString &refusedRow() const { return mRefusedRow; }

private:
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

    // A value read as the project holds it: a comma list as one text; the
    // metadata as it was read.
    QVariant cellValue(int column, const QVariant &value) const
    {
        return column == mColumns.metadata ? value : QVariant(valueText(value));
    }

    void addCell(const ObjectDataBase::GenericCell &cell)
    {
        if (!mCells.isEmpty() && mColumns.rank(mCells.last().column) >= mColumns.rank(cell.column))
            mSorted = false;
        mCells.append(cell);
    }

    QString cellText(const ObjectDataBase::GenericCell &cell) const
    {
        return cell.plain ? QString::fromLatin1(cell.plain, cell.size) : cell.value.toString();
    }

    // Writes the row read so far, if any, and starts an empty one.
    void store();
    // Puts the cells in the order of their keys, the last value of each.
    void sortCells();
    // Puts the row's texts into the pool; the pooled id column becomes its
    // text's id. False when the pool refused a text.
    bool poolTexts();

    QPointer<ObjectDataBase> mDatabase;
    const QString mTable;
    const bool mSubObjects;
    RowColumns mColumns;
    // The row being read: its key as text, and as the bytes of the line
    // that started it.
    QString mRow;
    QByteArray mRowBytes;
    bool mRowBytesValid = false;
    ObjectDataBase::GenericCells mCells;
    bool mSorted = true;
    QString mRefusedRow;
};

inline void TableRows::addRaw(const QByteArray &data, int keyFrom, int keyTo, int valueFrom, int valueTo,
                              QTextCodec *codec)
{
    const char *d = data.constData();
    // The usual line: the row of the line before, a level separator and a
    // column without escapes or further levels. Only the column's bytes
    // are looked at; any other line takes the whole key's reading below.
    int rowEnd = -1;
    const int rowSize = mRowBytes.size();
    if (mRowBytesValid && keyTo - keyFrom > rowSize + 1
        && (d[keyFrom + rowSize] == '\\' || d[keyFrom + rowSize] == '/')
        && std::memcmp(mRowBytes.constData(), d + keyFrom, rowSize) == 0) {
        rowEnd = keyFrom + rowSize;
        for (int i = rowEnd + 1; i < keyTo; ++i) {
            const char c = d[i];
            if (c == '%' || c == '\\' || c == '/') {
                rowEnd = -1;
                break;
            }
        }
    }
    if (rowEnd < 0) {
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
        rowEnd = mSubObjects ? second : first;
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
    }
    const int column = mColumns.columnOf(d + rowEnd + 1, keyTo - rowEnd - 1);
    if (column < 0)
        return;
    ObjectDataBase::GenericCell cell;
    cell.column = column;
    int quotedFrom = valueFrom;
    int quotedTo = valueTo;
    if (TextFormIni::isPlainValue(d, valueFrom, valueTo)) {
        cell.plain = d + valueFrom;
        cell.size = valueTo - valueFrom;
    } else if (column != mColumns.metadata && TextFormIni::isQuotedPlainValue(d, quotedFrom, quotedTo)) {
        // A text in quotes (a list of access types) reads as the bytes
        // between them.
        cell.plain = d + quotedFrom;
        cell.size = quotedTo - quotedFrom;
    } else {
        cell.value = cellValue(column, TextFormIni::unescapedValue(data, valueFrom, valueTo, codec));
    }
    addCell(cell);
}

inline void TableRows::addText(const QString &key, const QVariant &value)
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
    if (at < 0 || mColumns.isKey(at))
        return;
    ObjectDataBase::GenericCell cell;
    cell.column = at;
    cell.value = cellValue(at, value);
    addCell(cell);
}

inline void TableRows::store()
{
    if (mRow.isEmpty() || !mDatabase || !mRefusedRow.isEmpty()) {
        mCells.clear();
        mSorted = true;
        return;
    }
    if (!mSorted)
        sortCells();
    bool stored = poolTexts();
    if (stored && mSubObjects) {
        const int slash = mRow.indexOf(QLatin1Char('/'));
        stored = mDatabase->setSubindexSqlCells(mTable, mRow.left(slash), mRow.mid(slash + 1), mCells);
    } else if (stored) {
        stored = mDatabase->setObjectIndexSqlCells(mTable, mRow, mCells);
    }
    if (!stored)
        mRefusedRow = mRow;
    mCells.clear();
    mSorted = true;
}

inline void TableRows::sortCells()
{
    std::stable_sort(mCells.begin(), mCells.end(),
                     [this](const ObjectDataBase::GenericCell &a, const ObjectDataBase::GenericCell &b) {
                         return mColumns.rank(a.column) < mColumns.rank(b.column);
                     });
    ObjectDataBase::GenericCells unique;
    for (int i = 0; i < mCells.size(); ++i) {
        if (i + 1 < mCells.size() && mCells.at(i + 1).column == mCells.at(i).column)
            continue; // a later value of the key follows
        unique.append(mCells.at(i));
    }
    mCells = unique;
}

inline bool TableRows::poolTexts()
{
    // Texts enter the pool in the order of the keys; the setter of a
    // sub-index row pools its name and description itself.
    for (int i = 0; i < mCells.size(); ++i) {
        ObjectDataBase::GenericCell &cell = mCells[i];
        if (cell.column == mColumns.pooledId) {
            const int id = mDatabase->getStringId(cellText(cell));
            if (id < 0)
                return false;
            cell.plain = nullptr;
            cell.value = QString::number(id);
        } else if (!mSubObjects && (cell.column == mColumns.name || cell.column == mColumns.description)) {
            if (mDatabase->getStringId(cellText(cell)) < 0)
                return false;
        }
    }
    return true;
}

} // namespace

void DatabaseTextConverter::importObjectTable(const QString &group, bool subObjects)
{
    int line = 0;
    if (!mHasInput || !mObjectDataBase
        || !lineOfGroup(group, subObjects ? QStringLiteral("SubObjects") : QStringLiteral("Objects"), line))
        return;
    // A group of a line the file does not have has no table to go to.
    if (!TableKeys::inRange(line, TableKeys::kMaxLine) || !mObjectDataBase->getNodes().contains(quint8(line)))
        return;
    const QString table = (subObjects ? QStringLiteral("SubObjects%1") : QStringLiteral("Objects%1")).arg(line);
    TableRows rows(mObjectDataBase, table, subObjects);
    const QString prefix = group + QLatin1Char('/');
    for (int index : mReader.sectionsOf(group)) {
        const TextFormIni::Reader::Section &section = mReader.sections().at(index);
        if (section.prefix == prefix) {
            // The section of the group itself, as the text form is written.
            mReader.readRawSection(section, [&](int keyFrom, int keyTo, int valueFrom, int valueTo) {
                rows.addRaw(mReader.data(), keyFrom, keyTo, valueFrom, valueTo, mReader.codec());
            });
        } else if (section.prefix.isEmpty()) {
            for (const TextFormIni::Reader::RootKey &key : mReader.rootKeysOf(index, group))
                rows.addText(key.first.mid(prefix.size()), key.second);
        } else {
            mReader.readSection(section, [&](const QString &key, const QVariant &value) {
                rows.addText(key.mid(prefix.size()), value);
            });
        }
    }
    rows.finish();
    if (!rows.refusedRow().isEmpty())
        noteRefused(QStringLiteral("[%1] %2").arg(group, rows.refusedRow()));
}

void DatabaseTextConverter::importObjects(QString group)
{
    importObjectTable(group, false);
}

void DatabaseTextConverter::importSubObjects(QString group)
{
    importObjectTable(group, true);
}

namespace {

// A service id as a sub-group name: "0x" and hexadecimal digits (a "-"
// before them as a negative id is written, which only 0 can have and
// stay a service id); false for any other name or a number beyond a byte.
bool sidOfGroup(const QString &name, qlonglong &sid)
{
    static const QRegularExpression form(QStringLiteral("^(-?)0x([0-9A-Fa-f]+)$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qulonglong magnitude = match.captured(2).toULongLong(&ok, 16);
    if (!ok || magnitude > qulonglong(TableKeys::kMaxServiceId) || (!match.capturedRef(1).isEmpty() && magnitude != 0))
        return false;
    sid = qlonglong(magnitude);
    return true;
}

// The same for the decimal id of the older form's "sid" key.
bool sidOfDecimal(const QString &text, qlonglong &sid)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int value = text.toInt();
    if (!TableKeys::inRange(value, TableKeys::kMaxServiceId))
        return false;
    sid = value;
    return true;
}

} // namespace

void DatabaseTextConverter::importUDSSettings(const QString &group)
{
    int line = 0;
    if (!mHasInput || !mObjectDataBase || !lineOfGroup(group, QStringLiteral("UDSSettings"), line))
        return;
    // A group of a line the file does not have has no table to go to.
    if (!TableKeys::inRange(line, TableKeys::kMaxLine) || !mObjectDataBase->getNodes().contains(quint8(line)))
        return;
    QMap<qlonglong, ObjectDataBase::UDSService> services;
    // An older text form held only the table's last row, its columns as
    // keys of the group itself.
    QMap<QString, QString> lastRow;
    // A key whose id is no service id is refused, never wrapped or left
    // out, so that no later save loses it without a word.
    QString refusedKey;
    forEachKey(group, [&](const QString &key, const QVariant &value) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            lastRow.insert(key, valueText(value));
            return;
        }
        const QString column = key.mid(slash + 1);
        if (column != QLatin1String("active") && column != QLatin1String("sessions")
            && column != QLatin1String("userlevels"))
            return;
        qlonglong sid = 0;
        if (!sidOfGroup(key.left(slash), sid)) {
            if (refusedKey.isEmpty())
                refusedKey = key;
            return;
        }
        ObjectDataBase::UDSService &service = services[sid];
        service.sid = sid;
        if (column == QLatin1String("active"))
            service.active = valueText(value).toLongLong() != 0;
        else if (column == QLatin1String("sessions"))
            service.sessions = valueText(value);
        else
            service.userlevels = valueText(value);
    });
    if (refusedKey.isEmpty() && services.isEmpty() && lastRow.contains(QStringLiteral("sid"))) {
        qlonglong sid = 0;
        if (!sidOfDecimal(lastRow.value(QStringLiteral("sid")), sid))
            refusedKey = QStringLiteral("sid");
    }
    if (!refusedKey.isEmpty()) {
        noteRefused(QStringLiteral("[%1] %2").arg(group, refusedKey), TextFormShared::noServiceId());
        return;
    }
    bool stored = true;
    if (!services.isEmpty()) {
        // The file's services are the line's services: none that line
        // creation put there stays beside them.
        stored = mObjectDataBase->setUDSServices(quint8(line), services.values(), true);
    } else if (lastRow.contains(QStringLiteral("sid"))) {
        ObjectDataBase::UDSService service;
        sidOfDecimal(lastRow.value(QStringLiteral("sid")), service.sid);
        service.active = lastRow.value(QStringLiteral("active")).toLongLong() != 0;
        service.sessions = lastRow.value(QStringLiteral("sessions"));
        service.userlevels = lastRow.value(QStringLiteral("userlevels"));
        stored = mObjectDataBase->setUDSServices(quint8(line), {service}, false);
    }
    if (!stored)
        noteRefused(QStringLiteral("[%1]").arg(group));
}

void DatabaseTextConverter::importSettingsCopy(const QString &group, const QString &base)
{
    int line = 0;
    if (!mHasInput || !mObjectDataBase || !lineOfGroup(group, base, line))
        return;
    QMap<QString, QVariant> keys;
    forEachKey(group, [&keys](const QString &key, const QVariant &value) {
        if (!key.isEmpty())
            keys.insert(key, value);
    });
    QList<QPair<QString, QString>> items;
    if (keys.size() == 2 && keys.contains(QStringLiteral("item")) && keys.contains(QStringLiteral("value"))) {
        // An older text form held only the table's last row, its columns
        // as the keys.
        items.append({valueText(keys.value(QStringLiteral("item"))), valueText(keys.value(QStringLiteral("value")))});
    } else {
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            items.append({it.key(), valueText(it.value())});
    }
    if (!mObjectDataBase->setLineSettingsCopy(base, quint8(line), items))
        noteRefused(QStringLiteral("[%1]").arg(group));
}
