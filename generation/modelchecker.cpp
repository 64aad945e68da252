#include "modelchecker.h"

#include "cohelper.h"
#include "ctext.h"
#include "modelchecker_numbers.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <limits>

const QString ModelChecker::ErrorPrefix = QStringLiteral("<strong>Error: </strong>");
const QString ModelChecker::ProjectErrorPrefix =
    QStringLiteral("<strong><font color='red'>Error: </font></strong>");
const QString ModelChecker::WarningPrefix = QStringLiteral("Warning: ");
const QString ModelChecker::StrongWarningPrefix = QStringLiteral("<strong>Warning: </strong>");
const QString ModelChecker::HintPrefix = QStringLiteral("<strong>Hint: </strong>");
const QString ModelChecker::InfoPrefix = QStringLiteral("Info: ");
const QString ModelChecker::CorrectedPrefix = QStringLiteral("<i>Corrected: Object 0x%1</i>: ");

ModelChecker::ModelChecker(QObject *parent)
    : QObject(parent)
{
}

ModelChecker::~ModelChecker() = default;

ModelChecker::FindingKind ModelChecker::findingKind(const QString &finding)
{
    // A few stack errors keep their first sentence inside the red span or
    // begin with a line break.
    const QString text = finding.startsWith(QLatin1Char('\n')) ? finding.mid(1) : finding;
    if (text.startsWith(ErrorPrefix) || text.startsWith(QLatin1String("<strong><font color='red'>Error")))
        return Error;
    if (text.startsWith(WarningPrefix) || text.startsWith(QLatin1String("<strong>Warning")))
        return Warning;
    if (text.startsWith(HintPrefix))
        return Hint;
    if (text.startsWith(InfoPrefix))
        return Info;
    if (text.startsWith(QLatin1String("<i>Corrected: Object 0x")))
        return Corrected;
    return Continuation;
}

QString ModelChecker::objectIndexText(quint16 index)
{
    return CText::hex(index, 4);
}

QString ModelChecker::subIndexText(quint8 subIndex)
{
    return CText::hex(subIndex, 2);
}

void ModelChecker::report(const QString &finding)
{
    emit newError(finding);
}

void ModelChecker::reportError(const QString &finding)
{
    reportError(finding, errorCount);
}

void ModelChecker::reportError(const QString &finding, quint32 &count)
{
    ++count;
    emit newError(finding);
}

bool ModelChecker::getLimitsByBits(quint8 bits, bool isUnsigned, qint64 &minimum, qint64 &maximum)
{
    // Widths outside 1..63 are clamped so the shifts stay defined.
    const int width = qBound(1, int(bits), 63);
    // Unsigned arithmetic: 2^63 does not fit a signed 64-bit number.
    const quint64 range = quint64(1) << width;
    if (isUnsigned) {
        minimum = 0;
        maximum = qint64(range - 1);
    } else {
        minimum = -qint64(range / 2);
        maximum = qint64(range / 2 - 1);
    }
    return true;
}

namespace {

// A value of a default or limit of a type without integers (REAL32,
// REAL64) as a signed 64-bit number: decimal, else C notation, else 0.
qint64 textAsNumber(const QString &text)
{
    qint64 number = 0;
    if (checknumbers::plainDecimal(text, number))
        return number;
    bool ok = false;
    number = text.toLongLong(&ok, 10);
    if (ok)
        return number;
    return checknumbers::cSigned(text.trimmed());
}

// The range the floating-point types are checked against.
void realRange(CAN::CANopenDataType type, qint64 &minimum, qint64 &maximum)
{
    minimum = type == CAN::REAL32 ? -2147483648LL : 0;
    maximum = std::numeric_limits<qint64>::max();
}

} // namespace

COHelper::IntegerValue ModelChecker::readCheckedValue(quint16 type, const QString &text, bool formula,
                                                      bool *isFormula)
{
    // An empty value is written as 0; a node-id formula contributes its
    // offset, to which the stack adds the node-id.
    // A formula holds the "$" of its marker.
    QString offset;
    const bool split = formula && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char('$'); })
        && COHelper::splitNodeIdFormula(text, &offset);
    if (isFormula)
        *isFormula = split;
    const QString &number = split ? offset : text;
    COHelper::IntegerValue value = COHelper::readInteger(type, number);
    // Only a text that is no number can be blank.
    if (value.status == COHelper::IntegerValue::NoNumber
        && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isSpace(); })) {
        static const QString zero = QStringLiteral("0");
        value = COHelper::readInteger(type, zero);
    }
    return value;
}

bool ModelChecker::checkValues(CAN::CANopenDataType type, const QList<QVariant> &values)
{
    for (const QVariant &value : values) {
        if (!checkValue(type, value.toString()))
            return false;
    }
    return true;
}

bool ModelChecker::checkValue(CAN::CANopenDataType type, const QString &value)
{
    if (COHelper::isIntegerType(type))
        return readCheckedValue(type, value, true).isOk();
    qint64 minimum = 0;
    qint64 maximum = 0;
    realRange(type, minimum, maximum);
    const qint64 number = textAsNumber(value);
    return number >= minimum && number <= maximum;
}

namespace {

// The first hexadecimal number of a text, after any node-ID terms before
// it, with bit 31 set; the text unchanged when it has no such number.
QString disableFirstNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("((\\$nodeid)\\s*\\+\\s*)*(0x[0-9A-Fa-f]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    const QString whole = match.captured(0);
    const QString prefix = match.captured(2).isEmpty() ? QString() : match.captured(2) + QLatin1Char('+');
    const QString number = match.captured(3);

    bool ok = false;
    const quint32 value = number.toUInt(&ok, 0); // too large for 32 bits: 0
    const QString disabled = (value & 0x80000000u)
        ? number
        : QStringLiteral("0x%1").arg(value | 0x80000000u, 8, 16, QLatin1Char('0'));
    return whole == number ? disabled : prefix + disabled;
}

} // namespace

QString ModelChecker::disableCob(QString cobId)
{
    // A node-id formula, in either order and any spelling: its number is
    // disabled as a number alone is, and the formula keeps its node-id term
    // in the order the text gives ("$NODEID+0x180" gives
    // "$NODEID+0x80000180", "0x180 + $nodeid" gives "0x80000180+$nodeid"),
    // with the marker as written. A number whose bit 31 is already set, or
    // that has no hexadecimal form, leaves the whole text unchanged, so that
    // nothing is corrected.
    QString offset;
    bool offsetFirst = false;
    if (COHelper::splitNodeIdFormula(cobId, &offset, &offsetFirst)) {
        const QString disabled = disableFirstNumber(offset);
        if (disabled == offset)
            return cobId;
        const QString trimmed = cobId.trimmed();
        return offsetFirst ? disabled + QLatin1Char('+') + trimmed.right(7)
                           : trimmed.left(7) + QLatin1Char('+') + disabled;
    }
    // Any other text: the first hexadecimal number in it, after any
    // node-ID terms.
    return disableFirstNumber(cobId);
}

QList<quint8> ModelChecker::deviceNodeIds() const
{
    QList<quint8> nodeIds;
    if (!db)
        return nodeIds;
    const QString function =
        db->getGeneralSettingsValue(QStringLiteral("co_node_id_fct")).split(QLatin1Char(',')).value(line).trimmed();
    const COHelper::IntegerValue given =
        COHelper::readInteger(CAN::UNSIGNED8, db->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), line));
    if (function.isEmpty() && given.isOk() && given.bits >= 1 && given.bits <= 127)
        return {quint8(given.bits)};
    for (quint8 nodeId = 1; nodeId <= 127; ++nodeId)
        nodeIds.append(nodeId);
    return nodeIds;
}

ModelChecker::NodeIdDefaults ModelChecker::nodeIdDefaults(quint16 type, const COHelper::IntegerValue &offset,
                                                          const QList<quint8> &nodeIds,
                                                          const COHelper::IntegerValue *low,
                                                          const COHelper::IntegerValue *up)
{
    NodeIdDefaults result;
    enum Fit { Fits, OutOfType, OutOfLimits };
    const auto fit = [&](quint8 nodeId) {
        // The sum as the one reading reads a number of the type, so that
        // its range is the type's.
        COHelper::IntegerValue held;
        if (offset.negative)
            held = COHelper::readInteger(type, QString::number(offset.toSigned() + nodeId));
        else if (offset.bits <= std::numeric_limits<quint64>::max() - nodeId)
            held = COHelper::readInteger(type, QString::number(offset.toUnsigned() + nodeId));
        if (!held.isOk())
            return OutOfType;
        if (low && up && low->isOk() && up->isOk() && (held.compare(*low) < 0 || held.compare(*up) > 0))
            return OutOfLimits;
        return Fits;
    };
    if (nodeIds.isEmpty())
        return result;
    // The type's range and the limits are each one span of numbers, and the
    // sums grow with the node-ID: when the sums of the lowest and of the
    // highest node-ID fit, every sum between them fits too. Only a default
    // that fails for some node-ID is read for each of them.
    const auto span = std::minmax_element(nodeIds.cbegin(), nodeIds.cend());
    if (fit(*span.first) == Fits && fit(*span.second) == Fits)
        return result;
    for (const quint8 nodeId : nodeIds) {
        const Fit held = fit(nodeId);
        if (held == OutOfType)
            result.outOfType.append(nodeId);
        else if (held == OutOfLimits)
            result.outOfLimits.append(nodeId);
    }
    return result;
}

void ModelChecker::checkNodeIdDefault(QStringView where, const ObjectDataBase::SUBINDEX_DATA_T &sub,
                                      const COHelper::IntegerValue &offset, const COHelper::IntegerValue *low,
                                      const COHelper::IntegerValue *up)
{
    const QList<quint8> nodeIds = checkedLineNodeIds.isEmpty() ? deviceNodeIds() : checkedLineNodeIds;
    NodeIdDefaults fit;
    if (checkedLineNodeIds.isEmpty()) {
        fit = nodeIdDefaults(sub.datatype, offset, nodeIds, low, up);
    } else {
        // The key holds every input of nodeIdDefaults but the line's
        // node-IDs; a limit not given has the status -1.
        const auto limitStatus = [](const COHelper::IntegerValue *limit) {
            return limit ? int(limit->status) : -1;
        };
        const NodeIdFitKey key(sub.datatype, offset.bits, offset.negative, limitStatus(low), low ? low->bits : 0,
                               low && low->negative, limitStatus(up), up ? up->bits : 0, up && up->negative);
        const auto known = checkedLineNodeIdFits.find(key);
        if (known != checkedLineNodeIdFits.end()) {
            fit = known->second;
        } else {
            fit = nodeIdDefaults(sub.datatype, offset, nodeIds, low, up);
            checkedLineNodeIdFits.emplace(key, fit);
        }
    }
    const bool lineNodeId = nodeIds.size() == 1;
    const auto whichNodeIds = [lineNodeId](const QList<quint8> &failing) {
        if (lineNodeId)
            return tr("for the node-ID %1 of the line").arg(failing.first());
        return (failing.size() == 1 ? tr("for the node-ID %1") : tr("for the node-IDs %1")).arg(nodeIdsText(failing))
            + tr(" (the line has no node-ID of its own)");
    };
    if (!fit.outOfType.isEmpty())
        reportError(ErrorPrefix % where
                    % tr("The defaultvalue %1 does not fit to the datatype %2 %3.")
                          .arg(sub.defaultvalue.toHtmlEscaped(), COHelper::index2DataTypeString(sub.datatype),
                               whichNodeIds(fit.outOfType)));
    if (!fit.outOfLimits.isEmpty())
        reportError(ErrorPrefix % where
                    % tr("The defaultvalue %1 is not in the range of the limits %2.")
                          .arg(sub.defaultvalue.toHtmlEscaped(), whichNodeIds(fit.outOfLimits)));
}

QString ModelChecker::nodeIdsText(const QList<quint8> &nodeIds)
{
    QStringList runs;
    for (int i = 0; i < nodeIds.size();) {
        int last = i;
        while (last + 1 < nodeIds.size() && nodeIds.at(last + 1) == nodeIds.at(last) + 1)
            ++last;
        runs << (last > i ? tr("%1 to %2").arg(nodeIds.at(i)).arg(nodeIds.at(last)) : QString::number(nodeIds.at(i)));
        i = last + 1;
    }
    return runs.join(QLatin1String(", "));
}

bool ModelChecker::isDynamicMapping(quint8 line, quint16 index)
{
    if (!db)
        return false;
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    return db->getSubIndexData(line, index, 0, sub0) && sub0.accesstype == QLatin1String("rw");
}

bool ModelChecker::checkSub0Required(quint8 line, quint16 index)
{
    if (index == 0x1003)
        return false;
    const bool mapping = (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
    if (!mapping)
        return true;
    if (isDynamicMapping(line, index))
        return false;
    if (!db)
        return true;
    // 254 and 255 in sub-index 0 of a mapping mark an MPDO.
    const quint8 sub0 = quint8(checknumbers::cUnsigned(db->getSubIndexValue(line, index, 0)) & 0xFF);
    return sub0 < 254;
}
