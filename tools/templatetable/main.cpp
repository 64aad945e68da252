// Build-time helper: writes a template database (one CANopen line, 0) from
// a table with one line per object and one per sub-index.
//   zvx_templatetable <table.txt> <output file>
//
// The first line that is neither empty nor a comment ("#") names the
// columns, separated by "|"; every further line holds one field per column.
// A field in double quotes is taken as written (blanks included), any other
// field is trimmed. An object line leaves "sub" empty; a sub-index line
// gives its number and belongs to an object line of the same index. Columns
// that a line's kind does not use stay empty. An empty "lowlimit" or
// "uplimit" takes the limit of the data type. The table is refused as a
// whole (nothing written) for an unknown column, a duplicate address, a
// value that does not fit its column, or a sub-index without its object.

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include "cohelper.h"
#include "objectdatabase.h"

namespace {

// The list is built on the first call and then shared by reference. readRow() also uses it the
// other way round, to refuse these columns on a sub-index line.
const QStringList &objectColumns()
{
    static const QStringList columns = {QStringLiteral("objecttype"), QStringLiteral("device_class"),
                                        QStringLiteral("fwsupported")};
    return columns;
}

const QStringList &subColumns()
{
    static const QStringList columns = {
        QStringLiteral("accesstype"),  QStringLiteral("defaultvalue"), QStringLiteral("pdomapping"),
        QStringLiteral("implementation"), QStringLiteral("varname"),  QStringLiteral("lowlimit"),
        QStringLiteral("uplimit"),     QStringLiteral("size"),         QStringLiteral("wizardsource"),
        QStringLiteral("changedbyuser")};
    return columns;
}

// Columns both kinds of line use.
const QStringList &sharedColumns()
{
    static const QStringList columns = {QStringLiteral("index"), QStringLiteral("sub"), QStringLiteral("name"),
                                        QStringLiteral("datatype")};
    return columns;
}

// One cell of the table after trimming and removal of its quotes.
struct Field
{
    QString text;
    bool quoted = false;
};

// The bars are split first and quotes are looked at within each piece, so a field cannot contain a
// bar. Empty pieces are kept: a line ending in a bar has one more, empty field, which counts in
// readRow().
QList<Field> splitFields(const QString &line)
{
    QList<Field> fields;
    for (const QString &raw : line.split(QLatin1Char('|'))) {
        const QString trimmed = raw.trimmed();
        Field field;
        // The length test keeps a single quote character from serving as both opening and closing
        // quote. A field of two quotes alone becomes an empty text.
        if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"'))) {
            // The outer trim has already gone, so blanks inside the quotes survive: a quoted x
            // with a blank on either side has 5 characters and yields the middle 3.
            field.text = trimmed.mid(1, trimmed.size() - 2);
            field.quoted = true;
        } else {
            field.text = trimmed;
        }
        fields.append(field);
    }
    return fields;
}

// Turns the table into two maps, one of objects and one of sub-indices. read() takes the column
// line first and hands the later lines to readRow(), which works through mRow. Nothing is reset
// between calls, so use one reader per table. After a failed read() the maps may hold the rows
// accepted so far; use them only when it returned true.
class TableReader
{
public:
    bool read(const QString &path);
    QString error() const { return mError; }
    const QMap<quint16, ObjectDataBase::INDEX_DATA_T> &objects() const { return mObjects; }
    const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs() const { return mSubs; }

private:
    // The constant false lets a check store its message and leave in one statement.
    bool fail(const QString &text)
    {
        mError = QStringLiteral("line %1: %2").arg(mLineNumber).arg(text);
        return false;
    }
    bool readHeader(const QList<Field> &fields);
    bool readRow(const QList<Field> &fields);
    bool number(const QString &column, quint32 max, quint32 &value, bool allowEmpty = false);
    // A column that the header does not name reads as empty, the same as an empty field, so
    // optional columns can be left out of the table altogether.
    QString value(const QString &column) const { return mRow.value(column).text; }

    // In header order; field i of a row belongs to column i. Empty means that the column line has
    // not been read yet.
    QStringList mColumns;
    // The row being read, by column name; value() and number() look here, so it must be filled
    // before they are called.
    QMap<QString, Field> mRow;
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> mObjects;
    // The key is the index shifted left by 8 bits plus the sub-index: 0x1018 sub-index 2 is
    // 0x101802.
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> mSubs;
    QString mError;
    int mLineNumber = 0;
};

// Stops at the first refused line, whose message stays in mError. A file that cannot be opened
// gives the system's message without a line number.
bool TableReader::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        mError = file.errorString();
        return false;
    }
    QTextStream in(&file);
    // Set before the first line is read, so that names outside ASCII do not depend on the locale
    // of the build machine.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor shows it.
        ++mLineNumber;
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QList<Field> fields = splitFields(line);
        // A successful readHeader() leaves at least the four required columns, so this branch is
        // taken for one line of the file.
        if (mColumns.isEmpty()) {
            if (!readHeader(fields))
                return false;
        } else if (!readRow(fields)) {
            return false;
        }
    }
    if (mColumns.isEmpty())
        return fail(QStringLiteral("no column line"));
    return true;
}

// Accepts the columns in any order, matching names exactly, upper and lower case included. The
// optional ones may be missing.
bool TableReader::readHeader(const QList<Field> &fields)
{
    for (const Field &field : fields) {
        const QString &column = field.text;
        if (!sharedColumns().contains(column) && !objectColumns().contains(column) && !subColumns().contains(column))
            return fail(QStringLiteral("unknown column \"%1\"").arg(column));
        // With a repeated name, the later field would silently replace the earlier one in mRow.
        if (mColumns.contains(column))
            return fail(QStringLiteral("column \"%1\" named twice").arg(column));
        mColumns.append(column);
    }
    for (const char *required : {"index", "sub", "name", "datatype"}) {
        if (!mColumns.contains(QLatin1String(required)))
            return fail(QStringLiteral("column \"%1\" missing").arg(QLatin1String(required)));
    }
    return true;
}

// Reads a field of the current row as an unsigned number up to max. An allowed empty field returns
// true and leaves result untouched, so the caller must set its default beforehand.
bool TableReader::number(const QString &column, quint32 max, quint32 &result, bool allowEmpty)
{
    const QString text = value(column);
    if (text.isEmpty() && allowEmpty)
        return true;
    bool ok = false;
    // Base 0 lets the prefix decide: 0x10 is 16, 10 is ten and 010 is octal, thus 8. The 64-bit
    // parse lets 0x100000000 fail the range test instead of wrapping to 0.
    const qulonglong parsed = text.toULongLong(&ok, 0);
    if (!ok || parsed > max)
        return fail(QStringLiteral("%1 \"%2\" is no number up to %3").arg(column, text).arg(max));
    result = quint32(parsed);
    return true;
}

// Checks what both kinds of line share, then branches on the kind. A row enters its map as the
// last step, so a refused row leaves no entry.
bool TableReader::readRow(const QList<Field> &fields)
{
    // An exact match is needed: the loop below takes a column name for each field, and a missing
    // bar would shift the values into wrong columns.
    if (fields.size() != mColumns.size())
        return fail(QStringLiteral("%1 fields for %2 columns").arg(fields.size()).arg(mColumns.size()));
    mRow.clear();
    for (int i = 0; i < fields.size(); ++i)
        mRow.insert(mColumns.at(i), fields.at(i));

    quint32 index = 0;
    if (!number(QStringLiteral("index"), 0xFFFF, index))
        return false;
    // A 0 in this column is sub-index 0, not an object line; the field must be empty for an
    // object.
    const bool isObject = value(QStringLiteral("sub")).isEmpty();
    // The columns of the other kind must be empty here, which catches values that slipped into a
    // wrong column.
    const QStringList &unused = isObject ? subColumns() : objectColumns();
    for (const QString &column : unused) {
        if (!value(column).isEmpty())
            return fail(QStringLiteral("column \"%1\" is not used on this line").arg(column));
    }

    // Required on object lines too. A result of 0 is taken as an unknown name.
    const quint16 dataType = COHelper::mapDataTypeString(value(QStringLiteral("datatype")));
    if (dataType == 0)
        return fail(QStringLiteral("unknown data type \"%1\"").arg(value(QStringLiteral("datatype"))));

    if (isObject) {
        if (mObjects.contains(quint16(index)))
            return fail(QStringLiteral("duplicate address 0x%1").arg(index, 4, 16, QLatin1Char('0')));
        ObjectDataBase::INDEX_DATA_T object;
        object.name = value(QStringLiteral("name"));
        object.datatype = dataType;
        object.description.clear();
        // The numbers are the object codes of CiA 301. An empty code is refused, so a table with
        // object lines needs this column although the header check does not ask for it.
        const QString code = value(QStringLiteral("objecttype"));
        if (code == QLatin1String("VAR"))
            object.objecttype = 7;
        else if (code == QLatin1String("ARRAY"))
            object.objecttype = 8;
        else if (code == QLatin1String("RECORD"))
            object.objecttype = 9;
        else
            return fail(QStringLiteral("unknown object code \"%1\"").arg(code));
        object.device_class = value(QStringLiteral("device_class"));
        // Stays 0, not supported, when the field is empty or the column is absent.
        quint32 flag = 0;
        if (!number(QStringLiteral("fwsupported"), 1, flag, true))
            return false;
        object.fwsupported = flag != 0;
        mObjects.insert(quint16(index), object);
        return true;
    }

    quint32 sub = 0;
    if (!number(QStringLiteral("sub"), 0xFF, sub))
        return false;
    // The index has at most 16 bits and the sub-index 8, so the parts cannot overlap.
    const quint32 key = (index << 8) | sub;
    if (mSubs.contains(key))
        return fail(QStringLiteral("duplicate address 0x%1 sub-index %2").arg(index, 4, 16, QLatin1Char('0')).arg(sub));
    // The object line must come earlier in the file, though not directly before; other objects may
    // stand between.
    if (!mObjects.contains(quint16(index)))
        return fail(QStringLiteral("sub-index of 0x%1 before its object line").arg(index, 4, 16, QLatin1Char('0')));

    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = value(QStringLiteral("name"));
    data.datatype = dataType;
    const QString access = value(QStringLiteral("accesstype"));
    static const QStringList accessTypes = {QStringLiteral("const"), QStringLiteral("ro"), QStringLiteral("rw"),
                                            QStringLiteral("wo"),    QStringLiteral("rww"), QStringLiteral("rwr")};
    if (!access.isEmpty() && !accessTypes.contains(access))
        return fail(QStringLiteral("unknown access type \"%1\"").arg(access));
    // With an empty field the access type keeps what the new structure starts with.
    if (!access.isEmpty())
        data.accesstype = access;
    data.defaultvalue = value(QStringLiteral("defaultvalue"));
    data.varname = value(QStringLiteral("varname"));
    data.description.clear();
    // These zeros are the values for empty fields, as number() does not write to them then.
    quint32 mapping = 0, implementation = 0, size = 0, wizardSource = 0, changed = 0;
    // The chain stops at the first failure, so mError names that column. The maxima also guard the
    // conversions below: mapping is at most 4 before the cast to the enumeration, and
    // implementation fits quint8.
    if (!number(QStringLiteral("pdomapping"), 4, mapping, true)
        || !number(QStringLiteral("implementation"), 3, implementation, true)
        || !number(QStringLiteral("size"), 0xFFFFFFFFu, size, true)
        || !number(QStringLiteral("wizardsource"), 0xFFFF, wizardSource, true)
        || !number(QStringLiteral("changedbyuser"), 1, changed, true))
        return false;
    data.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(mapping));
    data.implementation = quint8(implementation);
    data.size = size;
    data.wizardsource = quint16(wizardSource);
    data.changedbyuser = changed != 0;
    QString low, high;
    // Fetched for every sub-index line; each limit is then replaced on its own, so a row may give
    // a lower limit and leave the upper one to the data type.
    COHelper::getDefaultLimits(dataType, low, high);
    data.lowlimit = value(QStringLiteral("lowlimit")).isEmpty() ? low : value(QStringLiteral("lowlimit"));
    data.uplimit = value(QStringLiteral("uplimit")).isEmpty() ? high : value(QStringLiteral("uplimit"));
    mSubs.insert(key, data);
    return true;
}

} // namespace

// Returns 2 for a wrong call, 1 for a failed step and 0 on success. The whole table is read before
// a database is created, so a refused table leaves an existing output file as it was.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(ZVX_EDITION));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZVX_VERSION));
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, hence 3 for two paths.
    if (args.size() != 3) {
        err << "usage: zvx_templatetable <table.txt> <output file>\n";
        return 2;
    }
    TableReader table;
    if (!table.read(args.at(1))) {
        err << args.at(1) << ": " << table.error() << "\n";
        return 1;
    }

    ObjectDataBase database;
    if (!database.createNewDataBase()) {
        err << "cannot create the database: " << database.getLastErrorString() << "\n";
        return 1;
    }
    database.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    // Objects go in ascending index order (QMap keys), so the row order of
    // the object table is the index order.
    QList<ObjectDataBase::IndexEntry> objects;
    for (auto it = table.objects().cbegin(); it != table.objects().cend(); ++it)
        objects.append({0, it.key(), it.value()});
    QList<ObjectDataBase::SubEntry> subs;
    // Splits the key again: 0x101802 gives index 0x1018 and sub-index 2. With the index in the
    // high bits, the entries come sorted by index and then by sub-index.
    for (auto it = table.subs().cbegin(); it != table.subs().cend(); ++it)
        subs.append({0, quint16(it.key() >> 8), quint8(it.key() & 0xFF), it.value()});
    if (!database.addIndicesAndSubIndices(objects, subs)) {
        err << "cannot write the objects: " << database.getLastErrorString() << "\n";
        return 1;
    }

    // A save under a name ending in ".data" clears the changed-by-user
    // marks, as template databases usually keep none; this one carries
    // them, so it is written under another name and then renamed.
    const QString written = args.at(2) + QStringLiteral(".part");
    // Clears a leftover of an interrupted run before the save.
    QFile::remove(written);
    if (!database.saveDataBase(written)) {
        err << "cannot write " << written << ": " << database.getLastErrorString() << "\n";
        return 1;
    }
    QFile::remove(written + QStringLiteral(".bak"));
    // QFile::rename() does not overwrite, so the old output must go first. It is removed only
    // after the save succeeded; if the rename then fails, the new database remains under the
    // ".part" name.
    QFile::remove(args.at(2));
    if (!QFile::rename(written, args.at(2))) {
        err << "cannot rename " << written << " to " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
