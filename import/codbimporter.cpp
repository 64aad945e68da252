#include "codbimporter.h"

#include "cohelper.h"
#include "edsparser.h"
#include "objectdatabase.h"

#include "regularfile.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QRegularExpression>

// Outside every namespace, as the resource initialiser requires.
static int registerCodbResources()
{
    Q_INIT_RESOURCE(codb);
    return 1;
}

namespace {

// Field i of an entry line; a field beyond the end reads as empty.
QString field(const QStringList &fields, int i)
{
    return fields.value(i);
}

quint32 hexField(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

// The list of an allowed-access field "d[rw,ro]"; a one-letter qualifier
// (m, d, n) gives an empty text.
QString allowedAccess(const QString &text)
{
    return text.size() > 3 ? text.mid(2, text.size() - 3) : QString();
}

// The numbers of a limit field, in order: "0x..." hexadecimal, else runs of
// decimal digits; a "-" right before a number (and not after a digit or a
// letter, as in a range "1-127") is its sign.
struct LimitNumbers
{
    bool hasHex = false;
    bool hasDecimal = false;
    qint64 firstHex = 0;
    qint64 lastHex = 0;
    qint64 firstDecimal = 0;
    qint64 lastDecimal = 0;
};

LimitNumbers limitNumbers(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("(?:(?<![0-9A-Za-z])(-))?(?:0[xX]([0-9A-Fa-f]+)|([0-9]+))"));
    LimitNumbers found;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool hex = m.capturedLength(2) > 0;
        bool ok = false;
        qint64 value = hex ? m.captured(2).toLongLong(&ok, 16) : m.captured(3).toLongLong(&ok, 10);
        if (!ok)
            value = 0;
        if (m.capturedLength(1) > 0)
            value = -value;
        if (hex) {
            if (!found.hasHex)
                found.firstHex = value;
            found.lastHex = value;
            found.hasHex = true;
        } else {
            if (!found.hasDecimal)
                found.firstDecimal = value;
            found.lastDecimal = value;
            found.hasDecimal = true;
        }
    }
    return found;
}

// Highest node-id: a limit "...+NODEID" is the limit of the highest node.
constexpr qint64 HighestNodeId = 127;

} // namespace

CODBImporter::CODBImporter() : BaseDataImporter()
{
    initResources();
}

void CODBImporter::initResources()
{
    static const int registered = registerCodbResources();
    Q_UNUSED(registered)
}

QString CODBImporter::getLastError()
{
    return QString();
}

void CODBImporter::setMultipleObjectsFlag(bool flag)
{
    multipleObjectsFlag = flag;
}

bool CODBImporter::inRange(quint16 index) const
{
    return index >= mIndexRangeStart && index <= mIndexRangeEnd;
}

void CODBImporter::doImport()
{
    beginRun();
    if (mDatabase) {
        QString text;
        QString error;
        if (!EdsParser::readTextFile(mImportFile, text, error)) {
            reportError(error);
        } else if (!withinProjectBound(text, error)) {
            reportError(error);
        } else {
            const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
            for (QStringRef line : lines) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                    continue;
                if (line.startsWith(QLatin1Char('$'))) {
                    // Copies are wanted only when the caller asks for them.
                    if (multipleObjectsFlag)
                        handleAssignmentLine(line.toString());
                    continue;
                }
                handleImportLine(line.toString());
            }
        }
    }
    qDebug() << Q_FUNC_INFO << "Import completeted";
    endRun();
}

bool CODBImporter::withinProjectBound(const QString &text, QString &error) const
{
    // What the lines put into a project, estimated from above as the EDS
    // read estimates it: each entry line a row, each copy line the rows of
    // its source object as it stands then; the file's texts and the texts
    // that the copies repeat at ProjectTextFactor times their bytes. A file
    // beyond the largest project file a save writes is refused before any
    // line is taken, at the first line past that size.
    struct Made
    {
        qint64 rows = 0;
        qint64 bytes = 0;
    };
    QHash<quint16, Made> objects;
    qint64 rows = 0;
    qint64 copied = 0;
    const qint64 textBytes = text.toUtf8().size();
    static const QRegularExpression assignment(QStringLiteral("^\\$([0-9A-Fa-f]{4})=([0-9A-Fa-f]{4})"));
    int number = 0;
    for (QStringRef line : text.splitRef(QLatin1Char('\n'))) {
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        quint16 index = 0;
        if (line.startsWith(QLatin1Char('$'))) {
            if (!multipleObjectsFlag)
                continue;
            const QRegularExpressionMatch m = assignment.match(line);
            if (!m.hasMatch())
                continue;
            index = quint16(m.capturedRef(1).toUInt(nullptr, 16));
            const Made source = objects.value(quint16(m.capturedRef(2).toUInt(nullptr, 16)));
            rows += source.rows;
            copied += source.bytes;
            objects[index] = source;
        } else {
            index = quint16(line.left(4).toUInt(nullptr, 16));
            Made &made = objects[index];
            made.rows += 1;
            made.bytes += line.toUtf8().size();
            rows += 1;
        }
        const qint64 total = rows * EdsParser::ProjectRowBytes + EdsParser::ProjectTextFactor * (textBytes + copied);
        if (total > RegularFile::kMaxProjectFileSize) {
            error = tr("%1, line %2: with object 0x%3 the file would make about %4 bytes of project (%5 rows up to "
                       "here), more than the %6 bytes of the largest project file saved.")
                        .arg(QDir::toNativeSeparators(mImportFile))
                        .arg(number)
                        .arg(index, 4, 16, QLatin1Char('0'))
                        .arg(total)
                        .arg(rows)
                        .arg(RegularFile::kMaxProjectFileSize);
            return false;
        }
    }
    return true;
}

bool CODBImporter::handleAssignmentLine(const QString &line)
{
    static const QRegularExpression assignment(QStringLiteral("^\\$([0-9A-Fa-f]{4})=([0-9A-Fa-f]{4})"));
    const QRegularExpressionMatch m = assignment.match(line);
    if (!m.hasMatch())
        return false;
    const quint16 target = quint16(m.captured(1).toUInt(nullptr, 16));
    const quint16 source = quint16(m.captured(2).toUInt(nullptr, 16));
    return mDatabase->copyIndex(mActiveLine, source, mActiveLine, target);
}

bool CODBImporter::handleImportLine(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(':'));
    const quint16 index = quint16(hexField(field(fields, 0)));
    if (line.indexOf(QLatin1String("::")) == 4)
        return importIndex(index, fields);
    return importSubIndex(index, quint8(hexField(field(fields, 1))), fields);
}

bool CODBImporter::importIndex(quint16 index, const QStringList &fields)
{
    if (!inRange(index))
        return false;
    const QString code = field(fields, 5);
    if (code == QLatin1String("VAR"))
        return importVariable(index, field(fields, 2), field(fields, 3), fields);
    if (code != QLatin1String("ARRAY") && code != QLatin1String("RECORD"))
        return false;
    ObjectDataBase::INDEX_DATA_T object;
    object.name = field(fields, 2);
    object.objecttype = code == QLatin1String("ARRAY") ? CANopen::ARRAY : CANopen::RECORD;
    return mDatabase->addIndex(mActiveLine, index, object);
}

namespace {

// What DOMAIN and VISIBLE_STRING entries need: a DOMAIN is an application
// variable, a string a managed constant with at least one character.
void applyDataTypeRules(ObjectDataBase::SUBINDEX_DATA_T &sub, quint16 index, quint8 subIndex,
                        ImportedObject::VariableNames &names)
{
    if (sub.datatype == CAN::DOMAIN) {
        sub.implementation = 2;
        // Registered: no other name of the line is given twice.
        sub.varname = names.numbered(index, subIndex);
    } else if (sub.datatype == CAN::VISIBLE_STRING) {
        sub.implementation = 1;
        if (sub.defaultvalue.isEmpty()) {
            sub.defaultvalue = QStringLiteral(" ");
            sub.size = 1;
        }
    }
}

QString accessField(const QString &text)
{
    // An empty or unknown access text gives "ro".
    return COHelper::normalizeAccessType(text);
}

} // namespace

bool CODBImporter::importVariable(quint16 index, const QString &name, const QString &category,
                                  const QStringList &fields)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = COHelper::mapDataTypeString(field(fields, 7));
    sub.accesstype = accessField(field(fields, 9));
    if (!field(fields, 10).isEmpty())
        sub.allowedaccesstypes = allowedAccess(field(fields, 10));
    sub.defaultvalue = field(fields, 19);
    const QString mapping = field(fields, 21).trimmed();
    const bool mappable =
        mapping == QLatin1String("y") || (mapping.isEmpty() && field(fields, 22) == QLatin1String("d"));
    sub.pdomapping = PDOMapping(mappable ? PDOMapping::MAPPABLE : PDOMapping::NOT_MAPPABLE);
    COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
    applyDataTypeRules(sub, index, 0, lineNames());

    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = CANopen::VAR;
    object.category = COHelper::convertCategory(category);
    object.datatype = sub.datatype;
    const bool written = mDatabase->addIndex(mActiveLine, index, object);
    return mDatabase->addSubIndex(mActiveLine, index, 0, sub) && written;
}

bool CODBImporter::importSubIndex(quint16 index, quint8 subIndex, const QStringList &fields)
{
    if (!inRange(index))
        return false;
    ObjectDataBase *db = mDatabase.data();

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = field(fields, 2);
    sub.datatype = COHelper::mapDataTypeString(field(fields, 7));
    sub.accesstype = accessField(field(fields, 9));
    sub.allowedaccesstypes = allowedAccess(field(fields, 10));
    const QString mapping = field(fields, 21);
    const bool mappable =
        mapping == QLatin1String("y") || (mapping.isEmpty() && field(fields, 22) == QLatin1String("d"));
    sub.pdomapping = PDOMapping(mappable ? PDOMapping::MAPPABLE : PDOMapping::NOT_MAPPABLE);
    sub.defaultvalue = field(fields, 19);
    sub.writedefaulttoeds = (!sub.defaultvalue.isEmpty() || subIndex == 0) ? 1 : 0;
    sub.defaultineds = true;

    // Limits: a field that is empty, "d" or "n" leaves the data type's
    // range; otherwise the numbers in the fields bound it, and a side
    // without a number keeps the type's limit there.
    QString low;
    QString high;
    COHelper::getDefaultLimits(sub.datatype, low, high);
    const QString lowField = field(fields, 15);
    if (lowField.isEmpty() || lowField == QLatin1String("d") || lowField == QLatin1String("n")) {
        sub.lowlimit = low;
        sub.uplimit = high;
    } else {
        const LimitNumbers lower = limitNumbers(lowField);
        if (lower.hasHex)
            sub.lowlimit = QString::number(lower.firstHex);
        else if (lower.hasDecimal)
            sub.lowlimit = QString::number(lower.firstDecimal);
        else
            sub.lowlimit = low;

        const QString highField = field(fields, 17);
        const LimitNumbers upper = limitNumbers(highField);
        if (upper.hasHex || upper.hasDecimal) {
            qint64 value = upper.hasHex ? upper.lastHex : upper.lastDecimal;
            if (upper.hasHex && upper.hasDecimal)
                value = qMax(upper.lastHex, upper.lastDecimal);
            if (highField.contains(QLatin1String("NODEID")))
                value += HighestNodeId;
            sub.uplimit = QString::number(value);
        } else {
            sub.uplimit = high;
        }
    }

    // A sub-object never stays without its object: a missing object row
    // (an object line with an unknown code, or none) is made a record.
    ObjectDataBase::INDEX_DATA_T object;
    if (db->getIndexData(mActiveLine, index, object)) {
        if (subIndex == 1 && object.objecttype == CANopen::ARRAY) {
            object.datatype = sub.datatype;
            db->addIndex(mActiveLine, index, object);
        }
        if (subIndex == 0 && index > 0x1FFF
            && (object.objecttype == CANopen::ARRAY || object.objecttype == CANopen::RECORD))
            sub.implementation = 1;
    } else {
        ObjectDataBase::INDEX_DATA_T placeholder;
        placeholder.name = QStringLiteral("Object_%1").arg(index, 4, 16, QLatin1Char('0'));
        placeholder.objecttype = CANopen::RECORD;
        db->addIndex(mActiveLine, index, placeholder);
    }

    applyDataTypeRules(sub, index, subIndex, lineNames());
    return db->addSubIndex(mActiveLine, index, subIndex, sub);
}
