/*
 * Runs the object list job and forms its fields. doJob loads the objects and sub-indices of the
 * line into sorted maps, walks both in step and hands each object to the virtual methods of the
 * derived class, which build their rows with Row. Row writes directly into the output buffer: a
 * project text is first tried in one pass that tests and copies together, and only when that
 * refuses is it expanded or quoted. Default values take their form from parseKind, used by both
 * renderValue and Row::value, which must agree.
 */
#include "objectlistwriter.h"

#include "cohelper.h"
#include "ctext.h"
#include "helper.h"
#include "plaintext.h"

#include <cmath>

ObjectListWriter::ObjectListWriter(const QString &label, const QString &suffix, bool blankAfterObject)
    : DescriptionWriter(label, QStringLiteral("%1/%2") + suffix)
    , mSuffix(suffix)
    , mBlankAfterObject(blankAfterObject)
{
}

QString ObjectListWriter::indexText(quint16 index)
{
    return CText::hex0x(index, 4);
}

QString ObjectListWriter::subText(quint8 sub)
{
    return CText::hex0x(sub, 2);
}

QString ObjectListWriter::implementationName(quint8 implementation)
{
    switch (implementation) {
    case 0:
        return QStringLiteral("ManagedVariable");
    case 1:
        return QStringLiteral("ManagedConst");
    case 2:
        return QStringLiteral("Variable");
    case 3:
        return QStringLiteral("VirtualObject");
    default:
        return QString();
    }
}

namespace {

enum class Parse { Integer, Real32, Real64, Text };

// BOOLEAN is written as the project holds it; every other integer type as
// the number the one reading of value texts gives, in decimal.
Parse parseKind(quint16 dataType)
{
    if (dataType == CAN::REAL32)
        return Parse::Real32;
    if (dataType == CAN::REAL64)
        return Parse::Real64;
    if (dataType != CAN::BOOLEAN && COHelper::isIntegerType(dataType))
        return Parse::Integer;
    return Parse::Text;
}

// General notation with the fewest significant digits that read back to
// the same number.
template <typename Real>
QString shortestReal(Real value, int maxDigits)
{
    // Tries 1, 2, 3 and more digits until the text reads back as the same number. A float 0.1 ends
    // at "0.1", and 100 becomes "1e+02" because one digit is enough. The last step needs no test,
    // since 9 significant digits identify any float and 17 any double.
    for (int digits = 1; digits < maxDigits; ++digits) {
        const QString text = QString::number(double(value), 'g', digits);
        bool ok = false;
        const Real back = std::is_same<Real, float>::value ? Real(text.toFloat(&ok)) : Real(text.toDouble(&ok));
        if (ok && back == value)
            return text;
    }
    return QString::number(double(value), 'g', maxDigits);
}

} // namespace

QString ObjectListWriter::renderValue(quint16 dataType, const QString &value)
{
    bool ok = false;
    switch (parseKind(dataType)) {
    case Parse::Integer: {
        // The number the model check accepts and the generated files hold,
        // which our object list importer reads back as the same number; a
        // text that reading refuses is written as it stands.
        const COHelper::IntegerValue number = COHelper::readInteger(dataType, value);
        return number.isOk() ? number.toDecimal() : value;
    }
    case Parse::Real32: {
        const float number = value.toFloat(&ok);
        // Infinity and NaN are written as stored; a NaN equals nothing, so the search for the
        // shortest text could not succeed.
        return ok && std::isfinite(number) ? shortestReal(number, 9) : value;
    }
    case Parse::Real64: {
        const double number = value.toDouble(&ok);
        return ok && std::isfinite(number) ? shortestReal(number, 17) : value;
    }
    case Parse::Text:
        break;
    }
    return value;
}

ObjectListWriter::Row::Row(ObjectListWriter &writer)
    : mOut(writer.text())
{
}

bool ObjectListWriter::Row::needsQuotes(const QString &field)
{
    return holdsLineBreak(field, true);
}

void ObjectListWriter::Row::quoted(const QString &field)
{
    mOut << '"';
    int from = 0;
    // Copies up to and including each quote and then adds a second one: a"b is written as "a""b".
    // The step of the loop searches on from the position the body has just set.
    for (int at = field.indexOf(QLatin1Char('"')); at >= 0; at = field.indexOf(QLatin1Char('"'), from)) {
        mOut << field.mid(from, at + 1 - from) << '"';
        from = at + 1;
    }
    mOut << field.mid(from) << '"';
}

void ObjectListWriter::Row::put(const QString &field)
{
    // A refused append has written nothing, so the whole field can still follow. It also refuses
    // characters beyond ASCII, which by themselves need no quotes, hence the second test.
    if (PlainText::CsvSpecials::append(mOut, field))
        return;
    if (needsQuotes(field))
        quoted(field);
    else
        mOut << field;
}

void ObjectListWriter::Row::putJoined(const QString &first, const QString &second)
{
    if (PlainText::CsvSpecials::appendJoined(mOut, first, second))
        return;
    // The two parts form one field, so if either needs quotes they are quoted together, blank
    // included.
    if (needsQuotes(first) || needsQuotes(second))
        quoted(first + QLatin1Char(' ') + second);
    else
        mOut << first << ' ' << second;
}

ObjectListWriter::Row &ObjectListWriter::Row::text(const QString &field)
{
    separate();
    put(field);
    return *this;
}

// A name without "$" holds no variable: it is written in the same pass that
// tests it.
ObjectListWriter::Row &ObjectListWriter::Row::name(const QString &field, quint16 index, quint8 sub)
{
    separate();
    // The comma is already written, so the fallback uses put and not text, which would add
    // another. It is also reached by names without a variable, such as one holding a comma.
    if (!PlainText::CsvSpecialsOrVariable::append(mOut, field))
        put(Helper::substituteVariables(field, index, sub));
    return *this;
}

ObjectListWriter::Row &ObjectListWriter::Row::joinedNames(const QString &object, const QString &field, quint16 index,
                                                          quint8 sub)
{
    separate();
    if (!PlainText::CsvSpecialsOrVariable::appendJoined(mOut, object, field))
        putJoined(Helper::substituteVariables(object, index, 0), Helper::substituteVariables(field, index, sub));
    return *this;
}

ObjectListWriter::Row &ObjectListWriter::Row::hex0x(quint32 value, int width)
{
    separate();
    mOut << '0' << 'x';
    mOut.hex(value, width);
    return *this;
}

ObjectListWriter::Row &ObjectListWriter::Row::number(quint64 value)
{
    separate();
    mOut.number(value);
    return *this;
}

ObjectListWriter::Row &ObjectListWriter::Row::empty(int count)
{
    // An empty field is nothing but its separator: after five fields, empty(6) writes six commas
    // and the next field adds its own. As the first field of a row it writes nothing but is still
    // counted.
    for (int i = 0; i < count; ++i)
        separate();
    return *this;
}

ObjectListWriter::Row &ObjectListWriter::Row::value(quint16 dataType, const QString &value)
{
    // Integers, the most frequent values, are formatted in the buffer; the
    // rest as renderValue forms them.
    if (parseKind(dataType) == Parse::Integer) {
        const COHelper::IntegerValue number = COHelper::readInteger(dataType, value);
        // This must come before separate, because text writes the comma itself.
        if (!number.isOk())
            return text(value);
        separate();
        // Signed output is kept for negative numbers, so that a large unsigned value is not turned
        // negative.
        if (number.negative)
            mOut.number(number.toSigned());
        else
            mOut.number(number.toUnsigned());
        return *this;
    }
    return text(renderValue(dataType, value));
}

void ObjectListWriter::Row::end()
{
    // The field count is not reset, so a Row serves for one line only.
    mOut << '\n';
}

void ObjectListWriter::writeBlankLine()
{
    write(QLatin1String(" \n"));
}

void ObjectListWriter::doJob()
{
    JobScope scope(this);
    selectDescriptionLine();
    if (!database || !openOutputFile(perLineFileName(mSuffix)))
        return;
    write(headerText());

    const quint8 line = activeLine;
    // The records the run holds for the line, shared and only read (a
    // write would copy them); read here only without them.
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> objectRecords;
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> subRecords;
    if (database->hasIndexCache(line))
        objectRecords = database->cachedIndices(line);
    else
        database->getLineIndexData(line, objectRecords);
    if (database->hasCompleteSubCache(line))
        subRecords = database->cachedSubs(line);
    else
        database->getLineSubIndexData(line, 0, subRecords);
    // The walk goes through const references because lowerBound on a non-const QMap detaches,
    // which would copy the shared records.
    const QMap<quint16, ObjectDataBase::INDEX_DATA_T> &objects = objectRecords;
    const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs = subRecords;

    quint32 previous = 0;
    for (auto object = objects.lowerBound(0x1000); object != objects.constEnd(); ++object) {
        if (abortSeen())
            break;
        const quint16 index = object.key();
        // The two tests are independent. After 0x1018 an object at 0x2100 gets one blank line
        // before it, while one at 0x6040 gets two, as it passes both borders at once.
        if (previous < 0x2000 && index >= 0x2000)
            writeBlankLine();
        if (previous < 0x6000 && index >= 0x6000)
            writeBlankLine();
        // Sub-index keys are (index << 8) | sub: one object's form one range.
        auto sub = subs.lowerBound(quint32(index) << 8);
        // The lower bound may also land on a later sub-index or on the next object. For 0x1018
        // only the key 0x101800 is sub-index 0.
        const bool hasSub0 = sub != subs.constEnd() && sub.key() == quint32(index) << 8;
        // The iterator is not moved, so sub-index 0 is passed here and then gets its own call in
        // the loop below. The results of both calls are ignored.
        documentIndex(index, object.value(), hasSub0 ? &sub.value() : nullptr);
        for (; sub != subs.constEnd() && (sub.key() >> 8) == index; ++sub)
            documentSubIndex(index, quint8(sub.key() & 0xFF), object.value(), sub.value());
        if (mBlankAfterObject)
            writeBlankLine();
        previous = index;
    }
    // Also reached after an abort, so the file is finished with the objects written so far.
    finishOutputFile();
}
