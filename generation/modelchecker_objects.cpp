#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "cnames.h"
#include "cohelper.h"
#include "datatypetable.h"
#include "helper.h"
#include "objectdatabase.h"
#include "signalwidth.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <memory>

// Checks of one object and its sub-objects on the checked line.

namespace {

// Whether a default value of a floating-point type reads as a number, as
// the generated object dictionary reads it. An empty value reads as 0.
bool defaultIsNumber(quint16 type, QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    if (type == CAN::REAL32 || type == CAN::REAL64) {
        text.toDouble(&ok);
        return ok;
    }
    return COHelper::readInteger(type, text).isOk();
}

// The advice for a data type whose values the generated object dictionary
// cannot hold: the type the table proposes, of the same sign, and where it
// does not hold every value of the refused type, the range it holds.
QString insteadAdvice(const DataTypeTable::Row &row)
{
    const DataTypeTable::Row *instead = DataTypeTable::find(row.instead);
    if (!instead)
        return QString();
    const QString name = QLatin1String(instead->name);
    const bool holdsAll = row.kind == DataTypeTable::Kind::Text
        || (row.isInteger() && instead->isInteger() && instead->isSigned() == row.isSigned()
            && instead->bits >= row.bits);
    if (holdsAll)
        return ModelChecker::tr("Use %1 instead.").arg(name);
    QString low;
    QString high;
    COHelper::getDefaultLimits(instead->code, low, high);
    return ModelChecker::tr("Use %1 instead where the values lie between %2 and %3.").arg(name, low, high);
}

// Whether the text holds the character.
bool holds(const QString &text, char c)
{
    return std::any_of(text.cbegin(), text.cend(), [c](QChar t) { return t == QLatin1Char(c); });
}

// ro, const, rw, rwr, rww or wo.
bool isValidAccessType(const QString &access)
{
    const QChar *a = access.constData();
    switch (access.size()) {
    case 2:
        return (a[0] == QLatin1Char('r') && (a[1] == QLatin1Char('o') || a[1] == QLatin1Char('w')))
            || (a[0] == QLatin1Char('w') && a[1] == QLatin1Char('o'));
    case 3:
        return a[0] == QLatin1Char('r') && a[1] == QLatin1Char('w')
            && (a[2] == QLatin1Char('r') || a[2] == QLatin1Char('w'));
    case 5:
        return access == QLatin1String("const");
    default:
        return false;
    }
}

// "Object 0x<index>-0x<sub-index>: ", the numbers as objectIndexText and
// subIndexText write them: every finding of a sub-object begins with it.
constexpr int kSubObjectWhereSize = 20;
void subObjectWhere(quint16 index, quint8 subIndex, QChar (&out)[kSubObjectWhereSize])
{
    static const char digits[] = "0123456789abcdef";
    static const char head[] = "Object 0x";
    QChar *at = out;
    for (const char *c = head; *c; ++c)
        *at++ = QLatin1Char(*c);
    for (int shift = 12; shift >= 0; shift -= 4)
        *at++ = QLatin1Char(digits[(index >> shift) & 0xF]);
    *at++ = QLatin1Char('-');
    *at++ = QLatin1Char('0');
    *at++ = QLatin1Char('x');
    *at++ = QLatin1Char(digits[subIndex >> 4]);
    *at++ = QLatin1Char(digits[subIndex & 0xF]);
    *at++ = QLatin1Char(':');
    *at++ = QLatin1Char(' ');
}

// The record of a sub-object as the line's cache holds it, looked at in
// place in the shared copy *cache; null where the cache does not hold it.
const ObjectDataBase::SUBINDEX_DATA_T *cachedRecord(const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &cache,
                                                    quint16 index, quint8 subIndex)
{
    const auto it = cache.constFind(quint32(index) << 8 | subIndex);
    return it == cache.constEnd() ? nullptr : &it.value();
}

// The default value goes into the EDS/XDD file when it is always written or
// written because the sub-object has one.
bool defaultReachesEds(const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    return sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds);
}

} // namespace

QList<quint8> ModelChecker::objectSubs(quint16 index) const
{
    if (!checkedLineSubsRead)
        return db->getSubIndices(line, index, 0);
    return checkedLineSubs.value(index);
}

bool ModelChecker::objectData(quint16 index, ObjectDataBase::INDEX_DATA_T &object) const
{
    if (!checkedLineObjectsRead)
        return db->getIndexData(line, index, object);
    const auto it = checkedLineObjects.constFind(index);
    if (it == checkedLineObjects.constEnd())
        return false;
    object = it.value();
    return true;
}

void ModelChecker::checkIndex(quint16 index, bool &corrected)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!objectData(index, object))
        return; // a missing object has a name and no sub-index: nothing to find
    const QList<quint8> subs = objectSubs(index);
    // The object's index as the findings write it, made for the first one.
    QString idxText;
    const auto idx = [&]() -> const QString & {
        if (idxText.isNull())
            idxText = objectIndexText(index);
        return idxText;
    };

    if (object.objecttype == CANopen::VAR) {
        if (object.name.isEmpty())
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The object does not have a name. (Required for EDS)").arg(idx()));
        if (subs.size() >= 2)
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The object is a VARIABLE but has multiple subindices.").arg(idx()));
    } else if (subs.isEmpty()) {
        // Nothing else of the object as a whole is checked then.
        reportError(ErrorPrefix + tr("Object 0x%1: This array does not contain any sub-indices").arg(idx()));
    } else {
        const quint8 highest = subs.last();
        // Sub-index 0 in place where the line's cache holds it (nothing is
        // written before the corrections are stored).
        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> cache = db->cachedSubs(line);
        const ObjectDataBase::SUBINDEX_DATA_T *cached = cachedRecord(cache, index, 0);
        const quint8 sub0Value = quint8(
            checknumbers::cUnsigned(cached ? cached->defaultvalue : db->getSubIndexValue(line, index, 0)));
        if (highest != sub0Value && !noAutoCorrection && checkSub0Required(line, index)) {
            report(CorrectedPrefix.arg(idx())
                   + tr("The value of subindex 0 does not fit to the highest subindex."));
            corrected = true;
            sub0Correction(index).value = QString::number(highest);
        }

        // Read where the cache does not hold it; a missing one keeps the
        // record defaults.
        std::unique_ptr<ObjectDataBase::SUBINDEX_DATA_T> read;
        if (!cached)
            read = std::make_unique<ObjectDataBase::SUBINDEX_DATA_T>();
        const bool found = cached || db->getSubIndexData(line, index, 0, *read);
        const ObjectDataBase::SUBINDEX_DATA_T &sub0 = cached ? *cached : *read;
        if (found) {
            if (!sub0.defaultineds && checkSub0Required(line, index))
                reportError(ErrorPrefix
                            + tr("Object 0x%1-0:The 'default value' flag must be set for this subindex.")
                                  .arg(idx()));
            if (sub0.implementation != 1 && sub0.implementation != 3 && checkSub0Required(line, index)
                && !noAutoCorrection && sub0.accesstype == QLatin1String("const")) {
                report(QStringLiteral("<i>Corrected: Object 0x%1-0</i>:").arg(idx())
                       + tr("'Managed Const' is used as implementation type for this subindex."));
                Sub0Correction &correction = sub0Correction(index);
                correction.managedConst = true;
                correction.record = sub0;
                correction.recordWrites = db->writeCount();
                correction.hasRecord = true;
                corrected = true;
            }
        }
        // A missing sub-index 0 counts with its record defaults, which pass.
        if (!defaultReachesEds(sub0))
            report(WarningPrefix
                   + tr("Object 0x%1-0:The defaultvalue of this subindex should be written into the "
                        "EDS/XDD file.")
                         .arg(idx()));
        if (object.name.isEmpty())
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The object does not have a name. (Required for EDS)").arg(idx()));
    }

    // The object's define name is written into gen_indices.h as the
    // indices header makes it: a macro name, which cannot begin with a
    // digit and cannot be a name that C or the other headers hold.
    const QString define = object.metadata.value(QStringLiteral("objectdefine"));
    if (!define.isEmpty()) {
        const QString macro = CNames::objectDefineName(define);
        const CNames::Finding finding = CNames::checkIdentifier(macro);
        if (macro.at(0) >= QLatin1Char('0') && macro.at(0) <= QLatin1Char('9'))
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The define name '%2' begins with a digit and is no C name.")
                              .arg(idx(), define.toHtmlEscaped()));
        else if (finding.verdict != CNames::Verdict::Fine)
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The define name '%2' is written as %3.")
                              .arg(idx(), define.toHtmlEscaped(), cNameReason(finding)));
    }

    if (!queueCorrections)
        storeSub0Corrections();
    // The records of the sub-objects, one after the other in the line's
    // cache, are walked there in key order (the checks write nothing).
    const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> cache = db->cachedSubs(line);
    auto record = cache.lowerBound(quint32(index) << 8);
    for (quint8 sub : subs) {
        const quint32 key = quint32(index) << 8 | sub;
        while (record != cache.constEnd() && record.key() < key)
            ++record;
        const bool cached = record != cache.constEnd() && record.key() == key;
        checkSub(index, sub, CANopen::ObjectCode(object.objecttype), cached ? &record.value() : nullptr);
    }
}

void ModelChecker::checkVariableName(QStringView where, const QString &name, unsigned writtenBy)
{
    const CNames::Finding finding = CNames::checkAddressable(name, writtenBy);
    if (finding.verdict == CNames::Verdict::NoExpression)
        reportError(ErrorPrefix % where
                    % tr("The variable name '%1' is no addressable C expression (an identifier with optional "
                         ".member, ->member or [integer constant] parts, or & of such).")
                          .arg(name.toHtmlEscaped()));
    else if (finding.verdict != CNames::Verdict::Fine)
        reportError(ErrorPrefix % where
                    % tr("The variable name '%1' holds %2.").arg(name.toHtmlEscaped(), cNameReason(finding)));
}

QString ModelChecker::cNameReason(const CNames::Finding &finding)
{
    const QString word = finding.word.toHtmlEscaped();
    switch (finding.verdict) {
    case CNames::Verdict::Keyword:
        return tr("'%1', a keyword of C or of a C compiler").arg(word);
    case CNames::Verdict::Reserved:
        return tr("'%1', an identifier reserved for the C implementation (an underscore at its start)").arg(word);
    case CNames::Verdict::Taken:
        return tr("'%1', a name that the generated files or the protocol stack already declare").arg(word);
    case CNames::Verdict::NoExpression:
    case CNames::Verdict::Fine:
        break;
    }
    return tr("'%1', which is no C identifier").arg(word);
}

void ModelChecker::checkSignalValue(const QString &where, quint16 type, const QString &value, quint16 bitSize)
{
    if (!COHelper::isIntegerType(type))
        return;
    const COHelper::IntegerValue number = readCheckedValue(type, value, false);
    if (number.status == COHelper::IntegerValue::NoNumber) {
        reportError(ErrorPrefix + where
                    + tr("The default value '%1' is no number of the data type %2.")
                          .arg(value.toHtmlEscaped(), COHelper::index2DataTypeString(type)));
    } else if (number.status == COHelper::IntegerValue::OutOfRange) {
        reportError(ErrorPrefix + where
                    + tr("The default value '%1' does not fit to the data type %2.")
                          .arg(value.toHtmlEscaped(), COHelper::index2DataTypeString(type)));
    } else if (number.isOk() && SignalWidth::isNarrowedSigned(type, bitSize)) {
        // The signal sends its own bits only: -2^(n-1) to 2^(n-1) - 1.
        const qint64 high = (qint64(1) << (bitSize - 1)) - 1;
        const qint64 v = number.toSigned();
        if (v < -high - 1 || v > high)
            reportError(ErrorPrefix + where
                        + tr("The default value '%1' does not fit the %2 bits of the signed signal (%3 to %4).")
                              .arg(value.toHtmlEscaped())
                              .arg(bitSize)
                              .arg(-high - 1)
                              .arg(high));
    }
}

ModelChecker::Sub0Correction &ModelChecker::sub0Correction(quint16 index)
{
    if (queuedSub0Corrections.isEmpty() || queuedSub0Corrections.last().index != index) {
        Sub0Correction correction;
        correction.index = index;
        queuedSub0Corrections.append(correction);
    }
    return queuedSub0Corrections.last();
}

void ModelChecker::applyQueuedCorrection(quint16 index, ObjectDataBase::SUBINDEX_DATA_T &sub0) const
{
    // The object pass checks the sub-objects right after their object, so
    // a queued correction of the object is the last one queued.
    if (queuedSub0Corrections.isEmpty() || queuedSub0Corrections.last().index != index)
        return;
    const Sub0Correction &correction = queuedSub0Corrections.last();
    if (!correction.value.isNull())
        sub0.defaultvalue = correction.value;
    if (correction.managedConst)
        sub0.implementation = 1;
}

void ModelChecker::storeSub0Corrections()
{
    if (queuedSub0Corrections.isEmpty())
        return;
    const QList<Sub0Correction> corrections = queuedSub0Corrections;
    queuedSub0Corrections.clear();
    // In the order found, each object's value before its implementation
    // type: the record stored again holds the corrected value.
    // A record read before any write of the project is still current when
    // the first correction of its object is stored: the writes before it
    // were those of other objects.
    const quint64 writes = db->writeCount();
    db->runInTransaction([this, &corrections, writes] {
        QSet<quint16> written;
        for (const Sub0Correction &correction : corrections) {
            const bool first = !written.contains(correction.index);
            written.insert(correction.index);
            if (!correction.value.isNull())
                db->setSubIndexValue(line, correction.index, 0, correction.value);
            if (!correction.managedConst)
                continue;
            ObjectDataBase::SUBINDEX_DATA_T fresh;
            if (first && correction.hasRecord && correction.recordWrites == writes) {
                fresh = correction.record;
                if (!correction.value.isNull())
                    fresh.defaultvalue = correction.value;
            } else if (!db->getSubIndexData(line, correction.index, 0, fresh)) {
                continue;
            }
            fresh.implementation = 1;
            db->addSubIndex(line, correction.index, 0, fresh);
        }
    });
}

const COHelper::IntegerValue &ModelChecker::readLimit(ReadLimit &last, quint16 type, const QString &text)
{
    // The records of a line share the storage of equal texts, which
    // compares at once.
    const bool same = last.read && last.type == type
        && ((last.text.constData() == text.constData() && last.text.size() == text.size()) || last.text == text);
    if (!same) {
        last.value = readCheckedValue(type, text, false);
        last.type = type;
        last.text = text;
        last.read = true;
    }
    return last.value;
}

void ModelChecker::checkSub(quint16 index, quint8 subIndex, CANopen::ObjectCode objectCode,
                            const ObjectDataBase::SUBINDEX_DATA_T *cached)
{
    // The record is copied where the check reads it from the project or
    // sees it with a queued correction of sub-index 0.
    const bool corrects = subIndex == 0 && !queuedSub0Corrections.isEmpty()
        && queuedSub0Corrections.last().index == index;
    std::unique_ptr<ObjectDataBase::SUBINDEX_DATA_T> copy;
    if (!cached || corrects) {
        copy = std::make_unique<ObjectDataBase::SUBINDEX_DATA_T>();
        if (cached)
            *copy = *cached;
        else
            db->getSubIndexData(line, index, subIndex, *copy); // a missing one keeps the defaults
        if (subIndex == 0)
            applyQueuedCorrection(index, *copy);
    }
    const ObjectDataBase::SUBINDEX_DATA_T &sub = copy ? *copy : *cached;
    // The findings' texts are each formed in one allocation, the place they
    // begin with kept here.
    QChar whereText[kSubObjectWhereSize];
    subObjectWhere(index, subIndex, whereText);
    const QStringView where(whereText, kSubObjectWhereSize);
    const quint16 type = sub.datatype;
    const bool isString = type == CAN::VISIBLE_STRING || type == CAN::OCTET_STRING || type == CAN::DOMAIN;

    if (!limitCheck && sub.limitineds && index > 0x0FFF)
        report(WarningPrefix % where % limitCheckOffText);
    if ((objectCode == CANopen::ARRAY || objectCode == CANopen::RECORD) && sub.name.isEmpty())
        reportError(ErrorPrefix % where % tr("The object does not have a name. (Required for EDS)"));
    if (sub.implementation == 2) {
        if (sub.varname.isEmpty())
            reportError(ErrorPrefix % where % tr("The variable name is missing."));
        if (std::any_of(sub.varname.cbegin(), sub.varname.cend(), [](QChar c) {
                return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';');
            }))
            reportError(ErrorPrefix % where
                        % tr("The variable name contains invalid characters like spaces or commas."));
        else if (!sub.varname.isEmpty())
            checkVariableName(where, Helper::substituteVariables(sub.varname, index, subIndex),
                              checkedLineSrdoSubs.contains(quint32(index) << 8 | subIndex)
                                  ? GeneratedNames::Writer::SrdoMapping
                                  : GeneratedNames::Writer::None);
    }
    if (!isValidAccessType(sub.accesstype))
        reportError(ErrorPrefix % where
                    % tr("The access type '%1' is invalid. Use ro, rw, const, wo, rww or rwr instead.")
                          .arg(sub.accesstype.toHtmlEscaped()));
    if (sub.implementation == 1 && holds(sub.accesstype, 'w'))
        reportError(ErrorPrefix % where
                    % tr("The implementation type is Managed Const, but the access type allows write "
                         "access."));
    if (sub.implementation == 0) {
        if (type == CAN::OCTET_STRING)
            reportError(ErrorPrefix % where
                        % tr("The implementation type 'Managed Variable' is not possible for octet "
                             "strings."));
        else if (type == CAN::VISIBLE_STRING)
            reportError(ErrorPrefix % where
                        % tr("The implementation type 'Managed Variable' is not possible for visible "
                             "strings. Use 'Managed Const' or 'Variable' instead."));
        else if (type == CAN::UTF8_STRING)
            reportError(ErrorPrefix % where
                        % tr("The implementation type 'Managed Variable' is not possible for UTF8 "
                             "strings. Use 'Managed Const' or 'Variable' instead."));
    }
    if (!isString && type != CAN::UTF8_STRING && COHelper::isIntegerType(type)) {
        // Each value as every generated file reads it: a value out of its
        // type's range, or a limit that is no number, is refused rather
        // than written cut or as 0.
        bool formula = false;
        const COHelper::IntegerValue value = readCheckedValue(type, sub.defaultvalue, true, &formula);
        // The limits count only where they are written.
        const COHelper::IntegerValue low =
            sub.limitineds ? readLimit(lastLowLimit, type, sub.lowlimit) : COHelper::IntegerValue();
        const COHelper::IntegerValue up =
            sub.limitineds ? readLimit(lastUpLimit, type, sub.uplimit) : COHelper::IntegerValue();
        if (value.status == COHelper::IntegerValue::OutOfRange || (sub.limitineds && (!low.isOk() || !up.isOk())))
            reportError(ErrorPrefix % where
                        % tr("The values of the limits or defaultvalue does to fit to the datatype."));
        if (value.status == COHelper::IntegerValue::NoNumber)
            reportError(ErrorPrefix % where
                        % tr("The default value '%1' is no number of the data type.")
                              .arg(sub.defaultvalue.toHtmlEscaped()));
        if (value.isOk() && formula) {
            // The device holds the offset plus its node-ID.
            checkNodeIdDefault(where, sub, value, sub.limitineds ? &low : nullptr, sub.limitineds ? &up : nullptr);
        } else if (sub.limitineds && value.isOk() && low.isOk() && up.isOk()
                   && (value.compare(low) < 0 || value.compare(up) > 0)) {
            // An empty default goes into the generated files as 0: the user
            // learns that the value is missing, not that a typed one is wrong.
            if (sub.defaultvalue.trimmed().isEmpty())
                reportError(ErrorPrefix % where
                            % tr("The defaultvalue is missing. It is written as 0, which is not in the range of "
                                 "the limits."));
            else
                reportError(ErrorPrefix % where % tr("The defaultvalue is not in the range of the limits."));
        }
    } else if (!isString && type != CAN::UTF8_STRING) {
        const CAN::CANopenDataType dataType = CAN::CANopenDataType(type);
        if (!checkValue(dataType, sub.defaultvalue)
            || (sub.limitineds && (!checkValue(dataType, sub.lowlimit) || !checkValue(dataType, sub.uplimit))))
            reportError(ErrorPrefix % where
                        % tr("The values of the limits or defaultvalue does to fit to the datatype."));
        // A default the generated file cannot read as a number would go
        // into it as 0.
        if (COHelper::getDataLengthBits(type) > 0 && !defaultIsNumber(type, sub.defaultvalue))
            reportError(ErrorPrefix % where
                        % tr("The default value '%1' is no number of the data type.")
                              .arg(sub.defaultvalue.toHtmlEscaped()));
    }
    // The stack reaches the value behind an object description row only
    // through its table of value arrays: a sub-object of a type that none
    // of them holds (INTEGER24, INTEGER40 to INTEGER64, UNSIGNED56, REAL64,
    // ...) could be neither read nor written. Of the types it holds, only
    // some have their limits generated; the limits of the others are not
    // checked.
    const DataTypeTable::Verdict verdict = DataTypeTable::objectDictionaryVerdict(type);
    if (verdict == DataTypeTable::Verdict::NoType)
        reportError(ErrorPrefix % where % tr("Unknown or unsupported datatype."));
    if (const DataTypeTable::Row *row = DataTypeTable::find(type)) {
        if (verdict == DataTypeTable::Verdict::NotGenerated)
            reportError(ErrorPrefix % where
                        % tr("The data type %1 is not supported by the generated object dictionary: the "
                             "stack has no %1 values. %2")
                              .arg(COHelper::index2DataTypeString(type), insteadAdvice(*row)));
        else if (limitCheck && sub.limitineds && index > 0x0FFF && !row->limitsGenerated)
            report(WarningPrefix % where
                   % tr("Limit Check is activated, but the stack checks no limits of %1 values: the limits of "
                        "this sub-object are not checked.")
                         .arg(COHelper::index2DataTypeString(type)));
    }
}
