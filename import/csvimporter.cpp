#include "csvimporter.h"

#include "cohelper.h"
#include "edsparser.h"
#include "importedobject.h"
#include "objectdatabase.h"

#include <QDebug>

namespace {

// The columns the importer reads; the others (refuseread, refusewrite of
// the older list form, ...) are ignored.
const QStringList &knownKeys()
{
    static const QStringList keys = {
        QStringLiteral("index"), QStringLiteral("sub"), QStringLiteral("datatype"), QStringLiteral("access"),
        QStringLiteral("varname"), QStringLiteral("nvstorage"), QStringLiteral("edsname"), QStringLiteral("value"),
        QStringLiteral("description"), QStringLiteral("objectcode"), QStringLiteral("size"),
        QStringLiteral("mapable"), QStringLiteral("implementation"), QStringLiteral("hasdefault"),
        QStringLiteral("defaultineds"), QStringLiteral("line"), QStringLiteral("lowlimit"),
        QStringLiteral("uplimit"), QStringLiteral("haslimit")};
    return keys;
}

// Splits one line at the separator, for the header, whose fields never run
// over its line. A field that begins with a double quote runs to its
// closing quote, separators included, and a doubled quote inside it stands
// for one quote; text after the closing quote up to the next separator
// still belongs to the field. A quote anywhere else is an ordinary
// character. False when a quoted field is not closed on the line.
bool splitFields(const QString &line, QChar separator, QStringList &fields)
{
    fields.clear();
    const QChar quote = QLatin1Char('"');
    const int size = line.size();
    int at = 0;
    for (;;) {
        QString field;
        if (at < size && line.at(at) == quote) {
            ++at;
            for (;;) {
                if (at >= size)
                    return false;
                const QChar c = line.at(at++);
                if (c != quote) {
                    field += c;
                } else if (at < size && line.at(at) == quote) {
                    field += quote;
                    ++at;
                } else {
                    break;
                }
            }
        }
        const int end = line.indexOf(separator, at);
        field += line.midRef(at, end < 0 ? -1 : end - at);
        fields << field;
        if (end < 0)
            return true;
        at = end + 1;
    }
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The end of the physical line that starts at at: the position of its CR
// or LF, or the end of the text.
int lineEndFrom(const QString &text, int at)
{
    const int size = text.size();
    while (at < size && !isLineEnd(text.at(at)))
        ++at;
    return at;
}

// Steps over the line end at at (CR LF, CR or LF), if there is one.
int afterLineEnd(const QString &text, int at)
{
    if (at < text.size() && text.at(at) == QLatin1Char('\r'))
        ++at;
    if (at < text.size() && text.at(at) == QLatin1Char('\n'))
        ++at;
    return at;
}

// The number of lines after the one whose line end is at from.
int linesAfter(const QString &text, int from)
{
    int lines = 0;
    for (int at = afterLineEnd(text, from); at < text.size(); at = afterLineEnd(text, lineEndFrom(text, at)))
        ++lines;
    return lines;
}

// Reads the row that begins at at, as RFC 4180 has it: fields split at the
// separator as splitFields splits them, except that a quoted field may hold
// line breaks, which it keeps as they stand. The row ends at the first line
// end outside quotes; at is moved past it, and breaks counts the line ends
// inside the row's quoted fields. False when a quoted field is still open
// at the end of the text: the rest of the text belongs to it.
bool readRow(const QString &text, int &at, QChar separator, QStringList &fields, int &breaks)
{
    fields.clear();
    breaks = 0;
    const QChar quote = QLatin1Char('"');
    const int size = text.size();
    for (;;) {
        QString field;
        if (at < size && text.at(at) == quote) {
            ++at;
            for (;;) {
                if (at >= size)
                    return false;
                const QChar c = text.at(at++);
                if (c == quote) {
                    if (at < size && text.at(at) == quote) {
                        field += quote;
                        ++at;
                        continue;
                    }
                    break;
                }
                // CR LF counts once, at its LF.
                const bool crBeforeLf = c == QLatin1Char('\r') && at < size && text.at(at) == QLatin1Char('\n');
                if (isLineEnd(c) && !crBeforeLf)
                    ++breaks;
                field += c;
            }
        }
        int end = at;
        while (end < size && text.at(end) != separator && !isLineEnd(text.at(end)))
            ++end;
        field += text.midRef(at, end - at);
        fields << field;
        if (end < size && text.at(end) == separator) {
            at = end + 1;
            continue;
        }
        at = afterLineEnd(text, end);
        return true;
    }
}

bool isPdoMappingObject(quint16 index)
{
    return (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

// The code of the "U8S" type text; 0 (no data type) when the helper layer
// does not know it, and then no data type counts as U8S.
quint16 u8sDataType()
{
    static const quint16 code = COHelper::mapDataTypeString(QStringLiteral("U8S"));
    return code;
}

} // namespace

CsvImporter::CsvImporter(QObject *parent) : BaseDataImporter()
{
    Q_UNUSED(parent)
}

QString CsvImporter::getLastError()
{
    return QString();
}

QStringList CsvImporter::getWarnings() const
{
    return mRejectedRows;
}

QList<ImportedObject::VariableNames::Fallback> CsvImporter::nameFallbacks() const
{
    const auto it = mVariableNames.constFind(mActiveLine);
    return (it == mVariableNames.constEnd() ? QList<ImportedObject::VariableNames::Fallback>() : it->fallbacks())
        + BaseDataImporter::nameFallbacks();
}

bool CsvImporter::reject(const QString &reason)
{
    mRejectedRows << tr("Line %1: %2").arg(mLineNumber).arg(reason);
    return false;
}

bool CsvImporter::getDeleteList(QList<BaseDataImporter::SubAddress> &deleteListRef)
{
    deleteListRef = mDeleteList;
    return !deleteListRef.isEmpty();
}

bool CsvImporter::getCopyList(QList<BaseDataImporter::SubAddress> &copyListRef)
{
    copyListRef = mCopyList;
    return !copyListRef.isEmpty();
}

void CsvImporter::doImport()
{
    beginRun();
    mDeleteList.clear();
    mCopyList.clear();
    mRejectedRows.clear();
    mVariableNames.clear();
    mLineNumber = 0;

    QString text;
    QString error;
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
    } else if (!EdsParser::readTextFile(mImportFile, text, error)) {
        reportError(error);
    } else {
        // The names the file gives are held before any is derived, so that
        // a name given in a later row stays with it and the derived one of
        // an earlier row moves: the first pass only holds them.
        holdGivenNames(text);
        int counted = 0;
        int taken = 0;
        int at = 0;
        while (at < text.size()) {
            ++mLineNumber;
            const int lineEnd = lineEndFrom(text, at);
            const QStringRef line = text.midRef(at, lineEnd - at);
            // A line that is blank (such as the lists' own separator lines
            // of one blank) or a comment is no row.
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
                at = afterLineEnd(text, lineEnd);
                continue;
            }
            if (counted == 0) {
                readHeader(line.toString());
                at = afterLineEnd(text, lineEnd);
                ++counted;
                continue;
            }
            const int rowLine = mLineNumber;
            QStringList fields;
            int breaks = 0;
            const bool closed = readRow(text, at, mSeparator, fields, breaks);
            ++counted;
            if (!closed) {
                // Whatever follows belongs to the open field: nothing of it
                // is read as rows.
                const int rest = linesAfter(text, lineEnd);
                if (rest == 0)
                    reject(tr("a quoted field is not closed before the end of the file; the row was not taken."));
                else
                    reject(tr("a quoted field is not closed before the end of the file, so the row and the %1 "
                              "line(s) after it were not taken.")
                               .arg(rest));
                break;
            }
            bool took = false;
            if (line.startsWith(QLatin1Char('d')))
                took = handleDeleteLine(fields);
            else if (line.startsWith(QLatin1Char('c')))
                took = handleCopyLine(fields);
            else
                took = handleImportLine(fields);
            if (took)
                ++taken;
            mLineNumber = rowLine + breaks;
        }
        if (counted == 0 || column(QStringLiteral("index")) < 0) {
            reportError(tr("\"%1\" is not an object list: it has no header line with an \"index\" column.")
                            .arg(mImportFile));
        } else if (taken == 0) {
            // A list that yields nothing is no successful import, whatever
            // the reason; the rows say why they were not taken.
            QStringList text{tr("Nothing was imported from \"%1\": it holds no row that could be taken.")
                                 .arg(mImportFile)};
            reportError((text + mRejectedRows).join(QLatin1Char('\n')));
        } else {
            for (const QString &row : qAsConst(mRejectedRows))
                qWarning().noquote() << row;
        }
    }

    endRun();
}

void CsvImporter::readHeader(const QString &line)
{
    if (line.contains(QLatin1Char(',')))
        mSeparator = QLatin1Char(',');
    else if (line.contains(QLatin1Char(';')))
        mSeparator = QLatin1Char(';');
    if (!splitFields(line.toLower(), mSeparator, mHeaderKeys)) {
        reject(tr("a quoted header field is not closed; the header is read without quotes."));
        mHeaderKeys = line.toLower().split(mSeparator);
    }
}

int CsvImporter::column(const QString &key) const
{
    return mHeaderKeys.indexOf(key);
}

bool CsvImporter::handleDeleteLine(const QStringList &fields)
{
    if (fields.size() == 2) {
        const quint16 index = quint16(parseCNumber(fields.at(1)));
        if (index == 0)
            return reject(tr("the delete row names no object (index 0); it was not taken."));
        mDeleteList.append(SubAddress{index, 0, true});
        return true;
    }
    if (fields.size() == 3) {
        const quint16 index = quint16(parseCNumber(fields.at(1)));
        bool ok = false;
        const quint8 sub = quint8(parseCNumber(fields.at(2), &ok));
        if (index == 0)
            return reject(tr("the delete row names no object (index 0); it was not taken."));
        if (!ok)
            return reject(tr("the sub-index \"%1\" of the delete row is no number; it was not taken.")
                              .arg(fields.at(2)));
        mDeleteList.append(SubAddress{index, sub, false});
        return true;
    }
    return reject(tr("a delete row has 2 or 3 fields, this one %1; it was not taken.").arg(fields.size()));
}

bool CsvImporter::handleCopyLine(const QStringList &fields)
{
    if (fields.size() == 3) {
        const quint16 first = quint16(parseCNumber(fields.at(1)));
        const quint16 second = quint16(parseCNumber(fields.at(2)));
        if (first == 0 || second == 0)
            return reject(tr("the copy row names no object (index 0); it was not taken."));
        mCopyList.append(SubAddress{first, 0, true});
        mCopyList.append(SubAddress{second, 0, true});
        return true;
    }
    if (fields.size() == 4) {
        const quint16 index = quint16(parseCNumber(fields.at(1)));
        const quint8 firstSub = quint8(parseCNumber(fields.at(2)));
        const quint8 secondSub = quint8(parseCNumber(fields.at(3)));
        if (index == 0)
            return reject(tr("the copy row names no object (index 0); it was not taken."));
        if (firstSub == secondSub)
            return reject(tr("the copy row names the same sub-index twice; it was not taken."));
        mCopyList.append(SubAddress{index, firstSub, false});
        mCopyList.append(SubAddress{index, secondSub, false});
        return true;
    }
    return reject(tr("a copy row has 3 or 4 fields, this one %1; it was not taken.").arg(fields.size()));
}

struct CsvImporter::LineFields
{
    quint8 line = 0;
    quint16 index = 0;
    quint8 sub = 0;
    QString name;
    quint16 dataType = 0;
    QString access;
    QString varname;
    QString nvstorage;
    QString value;
    QString description;
    QString objectCode;
    quint16 size = 0;
    PDOMapping mapping;
    bool virtualObject = false;
    bool hasDefault = true;
    quint8 defaultInEds = 1;
    QString lowLimit;
    QString upLimit;
    bool limitFlag = false;

    // The limits of the line, or the data type's own where it gives none.
    void applyLimits(ObjectDataBase::SUBINDEX_DATA_T &record) const
    {
        QString defaultLow;
        QString defaultHigh;
        COHelper::getDefaultLimits(record.datatype, defaultLow, defaultHigh);
        record.lowlimit = lowLimit.isEmpty() ? defaultLow : lowLimit;
        record.uplimit = upLimit.isEmpty() ? defaultHigh : upLimit;
        if (size != 0)
            record.size = size;
    }

    bool isConstant(quint16 type) const
    {
        return (u8sDataType() != 0 && type == u8sDataType()) || access == QLatin1String("const");
    }
};

void CsvImporter::holdGivenNames(const QString &text)
{
    const QChar separator = mSeparator;
    QStringList header;
    bool headerRead = false;
    int at = 0;
    while (at < text.size()) {
        const int lineEnd = lineEndFrom(text, at);
        const QStringRef line = text.midRef(at, lineEnd - at);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            at = afterLineEnd(text, lineEnd);
            continue;
        }
        if (!headerRead) {
            QChar sep = separator;
            if (line.contains(QLatin1Char(',')))
                sep = QLatin1Char(',');
            else if (line.contains(QLatin1Char(';')))
                sep = QLatin1Char(';');
            if (!splitFields(line.toString().toLower(), sep, header))
                header = line.toString().toLower().split(sep);
            mHeaderKeys = header;
            mSeparator = sep;
            headerRead = true;
            at = afterLineEnd(text, lineEnd);
            continue;
        }
        QStringList fields;
        int breaks = 0;
        if (!readRow(text, at, mSeparator, fields, breaks))
            break;
        const int indexColumn = column(QStringLiteral("index"));
        if (line.startsWith(QLatin1Char('d')) || line.startsWith(QLatin1Char('c')) || indexColumn < 0
            || fields.size() < 5)
            continue;
        bool complete = true;
        for (const QString &key : knownKeys())
            complete = complete && column(key) < fields.size();
        bool ok = false;
        const quint16 index = quint16(parseCNumber(fields.at(indexColumn), &ok));
        if (!complete || !ok)
            continue;
        const LineFields entry = readLineFields(fields, index);
        // A DOMAIN is named by its number whatever the file says.
        if (!entry.varname.isEmpty() && entry.dataType != CAN::DOMAIN)
            variableNames(entry.line).hold(entry.varname, index, entry.sub);
    }
    mHeaderKeys.clear();
    mSeparator = separator;
}

bool CsvImporter::handleImportLine(const QStringList &fields)
{
    const int indexColumn = column(QStringLiteral("index"));
    // Without an index column no row can be taken; the file as a whole is
    // refused for that.
    if (indexColumn < 0)
        return false;
    if (fields.size() < 5)
        return reject(tr("the row has %1 fields, an object row at least 5; it was not taken.").arg(fields.size()));
    // A line too short for one of the header's columns is skipped whole.
    for (const QString &key : knownKeys()) {
        if (column(key) >= fields.size())
            return reject(tr("the row has %1 fields, the header %2; it lacks the column \"%3\" and was not taken.")
                              .arg(fields.size())
                              .arg(mHeaderKeys.size())
                              .arg(key));
    }
    bool ok = false;
    const quint16 index = quint16(parseCNumber(fields.at(indexColumn), &ok));
    if (!ok)
        return reject(tr("the index \"%1\" is no number; the row was not taken.").arg(fields.at(indexColumn)));

    const LineFields entry = readLineFields(fields, index);
    if (entry.objectCode == QLatin1String("ARRAY"))
        mArrayDataType = entry.dataType;
    if (entry.sub == 0)
        importObjectLine(entry);
    else
        importSubLine(entry);
    return true;
}

CsvImporter::LineFields CsvImporter::readLineFields(const QStringList &fields, quint16 index) const
{
    auto has = [this](const char *key) { return column(QLatin1String(key)) >= 0; };
    // Columns that are only read when they are not the first header column.
    auto hasLater = [this](const char *key) { return column(QLatin1String(key)) > 0; };
    auto field = [this, &fields](const char *key) {
        const int c = column(QLatin1String(key));
        return c < 0 ? QString() : fields.at(c);
    };
    // A number in C notation, or the "yes"/"no" of the older CSV list.
    const auto flag = [&](const char *key) {
        const QString text = field(key).trimmed().toLower();
        if (text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("no"))
            return false;
        return parseCNumber(text) != 0;
    };

    LineFields entry;
    entry.index = index;
    entry.sub = quint8(parseCNumber(field("sub")));
    entry.dataType = has("datatype") ? COHelper::mapDataTypeString(field("datatype").toLower().trimmed()) : 0;
    entry.access = has("access") ? COHelper::normalizeAccessType(field("access").toLower().trimmed())
                                 : QStringLiteral("ro");
    // The older CSV list writes "NONE" for a sub-object without variable.
    entry.varname = field("varname");
    if (entry.varname == QLatin1String("NONE"))
        entry.varname.clear();
    entry.nvstorage = field("nvstorage");
    const QString edsname = field("edsname");
    entry.value = field("value");
    entry.description = field("description");
    entry.objectCode = has("objectcode") ? field("objectcode") : QStringLiteral("VARIABLE");
    entry.size = quint16(parseCNumber(field("size")));
    entry.mapping = hasLater("mapable") ? PDOMapping::fromCSVString(field("mapable").toLower().trimmed())
                                        : PDOMapping();
    entry.virtualObject = field("implementation").toLower() == QLatin1String("virtualobject");
    entry.hasDefault = hasLater("hasdefault") ? flag("hasdefault") : true;
    entry.defaultInEds = hasLater("defaultineds") ? quint8(parseCNumber(field("defaultineds"))) : 1;
    entry.line = has("line") ? quint8(field("line").toUInt(nullptr, 10)) : mActiveLine;
    entry.lowLimit = field("lowlimit");
    entry.upLimit = field("uplimit");
    entry.limitFlag = has("lowlimit") || has("uplimit");
    if (hasLater("haslimit"))
        entry.limitFlag = field("haslimit") == QLatin1String("yes");

    entry.name = edsname;
    if (entry.name.isEmpty())
        entry.name = entry.varname;
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("Object_%1").arg(index, 4, 16, QLatin1Char('0'));
    return entry;
}

void CsvImporter::importObjectLine(const LineFields &entry)
{
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = entry.line;
    const quint16 index = entry.index;
    quint16 dataType = entry.dataType;
    quint8 defaultInEds = entry.defaultInEds;
    ObjectDataBase::SUBINDEX_DATA_T record;

    if (!db->existIndex(line, index)) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = entry.name;
        object.datatype = dataType;
        object.objecttype = COHelper::string2objectCode(entry.objectCode);
        object.description = entry.description;
        db->addIndex(line, index, object);
    }
    record.name = entry.name;
    if (!entry.varname.isEmpty()) {
        record.implementation = 2;
        record.varname = entry.varname;
        variableNames(line).hold(entry.varname, index, entry.sub);
    }
    // The stored object decides, so an existing object keeps its kind.
    ObjectDataBase::INDEX_DATA_T stored;
    db->getIndexData(line, index, stored);
    if (stored.objecttype == CANopen::ARRAY || stored.objecttype == CANopen::RECORD) {
        record.defaultineds = true;
        record.writedefaulttoeds = 1;
        dataType = CAN::UNSIGNED8;
        defaultInEds = 1;
        if (isPdoMappingObject(index) && entry.access == QLatin1String("rw"))
            record.implementation = 0;
    } else {
        record.defaultineds = entry.hasDefault;
        if (dataType == 0)
            dataType = CAN::UNSIGNED8;
    }
    record.datatype = dataType;
    record.accesstype = entry.access;
    record.pdomapping = entry.mapping;
    entry.applyLimits(record);
    record.limitineds = entry.limitFlag;
    record.defaultvalue = entry.value;
    if (entry.isConstant(dataType))
        record.implementation = 1;
    if (entry.virtualObject) {
        record.implementation = 3;
    } else if (dataType == CAN::DOMAIN) {
        record.implementation = 2;
        record.varname = variableNames(line).numbered(index, 0);
    }
    if (entry.nvstorage == QLatin1String("yes"))
        record.nvstorage = 1;
    record.writedefaulttoeds = defaultInEds;
    // A string cannot be a Managed Variable.
    ImportedObject::takeStringKind(index, 0, record, &variableNames(line), stored.name);
    db->addSubIndex(line, index, 0, record);
}

ImportedObject::VariableNames &CsvImporter::variableNames(quint8 line)
{
    auto it = mVariableNames.find(line);
    if (it == mVariableNames.end()) {
        it = mVariableNames.insert(line, ImportedObject::VariableNames());
        it->takeDevice(*mDatabase, line);
    }
    return it.value();
}

void CsvImporter::importSubLine(const LineFields &entry)
{
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = entry.line;
    const quint16 index = entry.index;
    quint16 dataType = entry.dataType;

    if (!db->existSubIndex(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T highest;
        highest.name = QStringLiteral("Highest Subindex supported");
        highest.datatype = CAN::UNSIGNED8;
        highest.accesstype = QStringLiteral("ro");
        highest.implementation = 1;
        db->addSubIndex(line, index, 0, highest);
    }
    // A sub-object never stays without its object: a missing object row is
    // created as a record (or an array, when the line says so).
    if (!db->existIndex(line, index)) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object_%1").arg(index, 4, 16, QLatin1Char('0'));
        const CANopen::ObjectCode code = COHelper::string2objectCode(entry.objectCode);
        object.objecttype = code == CANopen::ARRAY ? CANopen::ARRAY : CANopen::RECORD;
        if (code == CANopen::ARRAY && dataType != 0)
            object.datatype = dataType;
        db->addIndex(line, index, object);
    }

    ObjectDataBase::SUBINDEX_DATA_T record;
    record.name = entry.name;
    record.description = entry.description;
    if (!entry.varname.isEmpty()) {
        record.implementation = 2;
        record.varname = entry.varname;
        variableNames(line).hold(entry.varname, index, entry.sub);
    }
    if (dataType == 0)
        dataType = mArrayDataType;
    record.datatype = dataType;
    record.accesstype = entry.access;
    record.pdomapping = entry.mapping;
    record.defaultvalue = entry.value;
    record.defaultineds = entry.hasDefault;
    record.writedefaulttoeds = entry.defaultInEds;
    record.limitineds = entry.limitFlag;
    entry.applyLimits(record);
    if (entry.isConstant(dataType))
        record.implementation = 1;
    if (dataType == CAN::DOMAIN) {
        record.implementation = 2;
        record.varname = variableNames(line).numbered(index, entry.sub);
    }
    if (entry.virtualObject)
        record.implementation = 3;
    if (entry.nvstorage == QLatin1String("yes"))
        record.nvstorage = 1;
    ImportedObject::takeStringKind(index, entry.sub, record, &variableNames(line), db->getIndexName(line, index));
    db->addSubIndex(line, index, entry.sub, record);
}
