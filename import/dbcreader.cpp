#include "dbcreader.h"

#include "basedataimporter.h"
#include "cnames.h"

#include <QCoreApplication>

const QString DbcLineReader::IndependentSignalsMessage = QStringLiteral("VECTOR__INDEPENDENT_SIG_MSG");

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The kinds of BA_ lines that an importer keeps, by attribute name (quotes
// included, as the token stands).
struct SignalAttribute
{
    const char *name;
    DbcLineReader::Kind kind;
};

const SignalAttribute kSignalAttributes[] = {
    {"\"tavrin_implementation_type\"", DbcLineReader::ImplementationType},
    {"\"tavrin_variable_name\"", DbcLineReader::VariableName},
    {"\"tavrin_bitsize\"", DbcLineReader::BitSize},
    {"\"SPN\"", DbcLineReader::SpnNumber},
    {"\"GenSigStartValue\"", DbcLineReader::StartValue},
    {"\"SigType\"", DbcLineReader::SignalType},
};

// A real number of a scaling or range token; 0 when it does not convert.
double toReal(const QStringRef &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// An unsigned decimal number of digits only (no sign, blank or prefix)
// that fits the given maximum.
bool toDecimal(const QStringRef &text, quint32 maximum, quint32 &value)
{
    value = 0;
    if (text.isEmpty())
        return false;
    quint64 number = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < '0' || u > '9')
            return false;
        number = number * 10 + (u - '0');
        if (number > maximum)
            return false;
    }
    value = quint32(number);
    return true;
}

} // namespace

DbcLineReader::DbcLineReader(const QString &text) : mText(text)
{
    mTokens.reserve(16);
}

bool DbcLineReader::readPhysicalLine(QStringRef &line)
{
    const int size = mText.size();
    if (mPos >= size)
        return false;
    const QChar *data = mText.constData();
    int end = mPos;
    while (end < size && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
        ++end;
    line = mText.midRef(mPos, end - mPos);
    // \n, \r\n and a lone \r end a line.
    if (end < size) {
        const bool carriageReturn = data[end] == QLatin1Char('\r');
        ++end;
        if (carriageReturn && end < size && data[end] == QLatin1Char('\n'))
            ++end;
    }
    mPos = end;
    ++mLineNumber;
    return true;
}

bool DbcLineReader::quoteOpen(const QStringRef &text, bool open)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (open && c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('"'))
            open = !open;
    }
    return open;
}

void DbcLineReader::split(const QStringRef &text)
{
    mTokens.clear();
    const QChar *data = text.unicode();
    const int size = text.size();
    const QString *string = text.string();
    const int offset = text.position();
    int i = 0;
    while (i < size) {
        while (i < size && isBlank(data[i]))
            ++i;
        if (i >= size)
            break;
        const int start = i;
        bool quoted = false;
        while (i < size && (quoted || !isBlank(data[i]))) {
            const QChar c = data[i];
            if (quoted && c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"')) {
                // A quoted text that touches the word in front of it
                // ("CM_ SG_ 771 carx\"text\";") is a token of its own, as
                // for the other DBC readers.
                if (!quoted && i > start)
                    break;
                quoted = !quoted;
            }
            ++i;
        }
        mTokens.append(QStringRef(string, offset + start, qMin(i, size) - start));
    }
    // The ";" that ends a statement belongs to no token.
    if (!mTokens.isEmpty()) {
        QStringRef &last = mTokens.last();
        if (last == QLatin1String(";"))
            mTokens.removeLast();
        else if (last.endsWith(QLatin1Char(';')))
            last.chop(1);
    }
}

bool DbcLineReader::next(Statement &statement)
{
    QStringRef line;
    while (readPhysicalLine(line)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        statement = Statement();
        statement.line = mLineNumber;
        QStringRef trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            statement.kind = Blank;
            return true;
        }

        // A comment whose quoted text does not close on its line goes on to
        // the line where it closes; what lies between is comment text.
        if (trimmed.startsWith(QLatin1String("CM_")) && quoteOpen(trimmed, false)) {
            const int resumePos = mPos;
            const int resumeLine = mLineNumber;
            // The text keeps the white space in front of each line break;
            // only the indentation of the CM_ line goes.
            int indentation = 0;
            while (line.at(indentation).isSpace())
                ++indentation;
            mJoined = line.mid(indentation).toString();
            bool closed = false;
            QStringRef more;
            while (readPhysicalLine(more)) {
                mJoined += QLatin1Char('\n');
                mJoined += more;
                if (!quoteOpen(more, true)) {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                // Never closed: only the first line is lost, the rest is read.
                mPos = resumePos;
                mLineNumber = resumeLine;
                statement.kind = Skipped;
                statement.skippedKind = trimmed.startsWith(QLatin1String("CM_ SG_")) ? SignalComment : MessageComment;
                return true;
            }
            trimmed = QStringRef(&mJoined);
        }

        split(trimmed);
        if (classify(statement))
            return true;
    }
    return false;
}

bool DbcLineReader::classify(Statement &statement)
{
    const QStringRef first = mTokens.at(0);
    const int count = mTokens.size();

    // NS_ lists the symbols of the file, one per indented line; its colon
    // may stand apart ("NS_ :") or touch it ("NS_:").
    if (first == QLatin1String("NS_") || first == QLatin1String("NS_:")) {
        mInSymbolList = true;
        return false;
    }
    if (mInSymbolList) {
        if (count == 1)
            return false;
        mInSymbolList = false;
    }

    auto skip = [&statement](Kind kind) {
        statement.kind = Skipped;
        statement.skippedKind = kind;
        return true;
    };

    if (first == QLatin1String("BO_")) {
        if (count < 3 || !toCNumber(mTokens.at(1), statement.id))
            return skip(Message);
        QStringRef name = mTokens.at(2);
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        if (name.isEmpty())
            return skip(Message);
        statement.name = name.toString();
        statement.kind = Message;
        return true;
    }

    if (first == QLatin1String("SG_"))
        return readSignal(statement) || skip(Signal);

    if (first == QLatin1String("BA_")) {
        if (count < 3)
            return skip(Blank);
        const QStringRef attribute = mTokens.at(1);
        const QStringRef owner = mTokens.at(2);
        if (attribute == QLatin1String("\"GenMsgCycleTime\"") && owner == QLatin1String("BO_")) {
            if (count < 5 || !toCNumber(mTokens.at(3), statement.id))
                return skip(CycleTime);
            statement.value = mTokens.at(4).toString();
            statement.kind = CycleTime;
            return true;
        }
        if (owner != QLatin1String("SG_"))
            return false;
        for (const SignalAttribute &known : kSignalAttributes) {
            if (attribute != QLatin1String(known.name))
                continue;
            if (count < 6 || !toCNumber(mTokens.at(3), statement.id))
                return skip(known.kind);
            statement.name = mTokens.at(4).toString();
            statement.value = known.kind == VariableName ? unquote(mTokens.at(5)) : mTokens.at(5).toString();
            statement.kind = known.kind;
            return true;
        }
        return false;
    }

    if (first == QLatin1String("CM_")) {
        if (count < 2)
            return skip(Blank);
        const QStringRef object = mTokens.at(1);
        if (object == QLatin1String("SG_")) {
            if (count < 5 || !toCNumber(mTokens.at(2), statement.id))
                return skip(SignalComment);
            statement.name = mTokens.at(3).toString();
            statement.value = unquote(mTokens.at(4));
            statement.kind = SignalComment;
            return true;
        }
        if (object == QLatin1String("BO_")) {
            if (count < 4 || !toCNumber(mTokens.at(2), statement.id))
                return skip(MessageComment);
            statement.value = unquote(mTokens.at(3));
            statement.kind = MessageComment;
            return true;
        }
        return false;
    }

    return false;
}

bool DbcLineReader::readSignal(Statement &statement)
{
    // The colon after the name (or after the multiplexer mark) is a token of
    // its own, or touches the text in front of it or behind it:
    // "Name : 0|8@1+", "Name: 0|8@1+", "Name m0: 0|8@1+", "Name :0|8@1+".
    // It comes after at most two pieces, the name and the mark.
    const int count = mTokens.size();
    int colonToken = -1;
    int colonAt = -1;
    for (int i = 1; i < count && i <= 3 && colonToken < 0; ++i) {
        colonAt = mTokens.at(i).indexOf(QLatin1Char(':'));
        if (colonAt >= 0)
            colonToken = i;
    }
    if (colonToken < 0)
        return false;
    const QStringRef colon = mTokens.at(colonToken);
    QStringRef head[3];
    int heads = 0;
    for (int i = 1; i < colonToken; ++i)
        head[heads++] = mTokens.at(i);
    if (colonAt > 0)
        head[heads++] = colon.left(colonAt);
    if (heads == 0 || heads > 2)
        return false;
    // The fields behind the colon: position, scaling, range and unit. The
    // scaling and the range are taken by their brackets, so that blanks
    // inside them ("(0.1, 0)", "[ 0 | 255 ]") or none between them
    // ("(1,0)[0|255]") read as peers read them.
    const QString *string = colon.string();
    const QStringRef &last = mTokens.last();
    const int end = last.position() + last.size();
    int at = colon.position() + colonAt + 1;
    auto skipBlanks = [&]() {
        while (at < end && isBlank(string->at(at)))
            ++at;
    };
    auto bracketed = [&](QChar open, QChar close, QStringRef &field) {
        skipBlanks();
        if (at >= end || string->at(at) != open)
            return false;
        // Only within the statement: a line without its bracket costs no
        // more than its own length.
        int closing = at + 1;
        while (closing < end && string->at(closing) != close)
            ++closing;
        if (closing >= end)
            return false;
        field = string->midRef(at, closing + 1 - at);
        at = closing + 1;
        return true;
    };
    QStringRef field[4];
    skipBlanks();
    const int positionStart = at;
    while (at < end && !isBlank(string->at(at)) && string->at(at) != QLatin1Char('('))
        ++at;
    field[0] = string->midRef(positionStart, at - positionStart);
    if (field[0].isEmpty() || !bracketed(QLatin1Char('('), QLatin1Char(')'), field[1])
        || !bracketed(QLatin1Char('['), QLatin1Char(']'), field[2]))
        return false;
    // The unit: a quoted text (with \" inside), or what stands up to the
    // next blank.
    skipBlanks();
    const int unitStart = at;
    bool quoted = false;
    while (at < end && (quoted || !isBlank(string->at(at)))) {
        const QChar c = string->at(at);
        if (quoted && c == QLatin1Char('\\'))
            ++at;
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
        ++at;
    }
    field[3] = string->midRef(unitStart, qMin(at, end) - unitStart);
    if (field[3].isEmpty())
        return false;

    DbcSignal &signal = statement.signal;
    // A multiplexer mark (M, m3, m3M) joins the name after one blank.
    signal.name = heads == 1 ? head[0].toString() : head[0] + QLatin1Char(' ') + head[1];
    if (!parsePosition(field[0], signal))
        return false;

    const QStringRef scaling = field[1];
    const int comma = scaling.indexOf(QLatin1Char(','));
    const QStringRef range = field[2];
    const int bar = range.indexOf(QLatin1Char('|'));
    if (comma < 0 || bar < 0)
        return false;
    // The split texts lose the bracket in front and behind.
    signal.factor = toReal(scaling.left(comma).mid(1));
    QStringRef offset = scaling.mid(comma + 1);
    offset.chop(1);
    signal.offset = toReal(offset);
    signal.minimum = toReal(range.left(bar).mid(1));
    QStringRef maximum = range.mid(bar + 1);
    maximum.chop(1);
    signal.maximum = toReal(maximum);
    signal.unit = field[3].toString();
    signal.dataType = BaseDataImporter::getDataTypeFromBitLength(signal.bitLength, signal.isSigned);
    statement.name = signal.name;
    statement.kind = Signal;
    return true;
}

bool DbcLineReader::parsePosition(const QStringRef &token, DbcSignal &signal)
{
    const int bar = token.indexOf(QLatin1Char('|'));
    const int at = bar < 0 ? -1 : token.indexOf(QLatin1Char('@'), bar + 1);
    if (at < 0)
        return false;
    // A start bit or length that is no decimal number or does not fit its
    // field makes the line unreadable: it is not stored at bit 0 or with a
    // length cut to 16 bits.
    quint32 length = 0;
    if (!toDecimal(token.left(bar), 0xFFFFFFFFu, signal.startBit)
        || !toDecimal(token.mid(bar + 1, at - bar - 1), 0xFFFFu, length))
        return false;
    // The byte order is one digit, 0 (big-endian) or 1 (little-endian), and
    // the sign one character, "+" or "-", with nothing after them: other
    // readers disagree about any other spelling, so such a line is not
    // guessed at but reported.
    const QStringRef order = token.mid(at + 1);
    if (order.size() != 2 || (order.at(0) != QLatin1Char('0') && order.at(0) != QLatin1Char('1'))
        || (order.at(1) != QLatin1Char('+') && order.at(1) != QLatin1Char('-')))
        return false;
    signal.bitLength = quint16(length);
    signal.bigEndian = order.at(0) == QLatin1Char('0');
    signal.isSigned = order.at(1) == QLatin1Char('-');
    return true;
}

quint32 DbcLineReader::dataTypeOfPosition(const QString &token, quint32 &startBit, quint16 &bitLength)
{
    DbcSignal signal;
    if (!parsePosition(QStringRef(&token), signal)) {
        startBit = 0;
        bitLength = 0;
        return 0;
    }
    startBit = signal.startBit;
    bitLength = signal.bitLength;
    return BaseDataImporter::getDataTypeFromBitLength(signal.bitLength, signal.isSigned);
}

QString DbcLineReader::unquote(const QStringRef &token)
{
    if (token.size() < 2 || !token.startsWith(QLatin1Char('"')) || !token.endsWith(QLatin1Char('"')))
        return token.toString();
    QString text;
    text.reserve(token.size() - 2);
    const int end = token.size() - 1;
    for (int i = 1; i < end; ++i) {
        const QChar c = token.at(i);
        if (c == QLatin1Char('\\') && i + 1 < end
            && (token.at(i + 1) == QLatin1Char('"') || token.at(i + 1) == QLatin1Char('\\'))) {
            text += token.at(++i);
            continue;
        }
        text += c;
    }
    return text;
}

bool DbcLineReader::toCNumber(const QStringRef &text, quint32 &value)
{
    value = 0;
    if (text.isEmpty() || !text.at(0).isDigit())
        return false;
    bool ok = false;
    // Plain decimal numbers, by far the most common, without a copy.
    if (text.at(0) != QLatin1Char('0')) {
        const uint decimal = text.toUInt(&ok, 10);
        if (ok) {
            value = decimal;
            return true;
        }
    }
    const qint64 number = BaseDataImporter::parseCNumber(text.toString(), &ok);
    if (!ok || number < 0 || number > 0xFFFFFFFFLL)
        return false;
    value = quint32(number);
    return true;
}

// ---------------------------------------------------------------------------
// Notes of a run
// ---------------------------------------------------------------------------

void DbcImportNotes::add(Kind kind, const QString &item)
{
    Items &items = mItems[kind];
    if (items.seen.contains(item))
        return;
    items.seen.insert(item);
    if (items.named.size() < 10)
        items.named.append(item);
}

bool DbcImportNotes::isEmpty() const
{
    for (const Items &items : mItems) {
        if (!items.seen.isEmpty())
            return false;
    }
    return true;
}

QString DbcImportNotes::text(const QString &fileName) const
{
    // Each text names its items in %2; those with %1 count them first.
    static const char *const kTexts[KindCount] = {
        QT_TRANSLATE_NOOP("DbcImportNotes", "%1 line(s) could not be read and were skipped: lines %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 signal line(s) outside a message block were not imported: lines %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 message(s) have no valid CAN identifier and were not imported: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "Signals that overlap an earlier signal were imported without padding in %1 "
                          "message(s): %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 message(s) need more than 256 entries; only the first 256 were imported: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "Big-endian signals were imported with their start bits as written in %1 "
                          "message(s): %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "These parameter groups come from more than one message; the last one is kept: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 signal(s) have a width that no J1939 data type takes and were imported "
                          "without a data type: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 signal(s) start at bit 256 or later, beyond what an element's position holds "
                          "(0 to 255); they and the paddings in front of them were stored with the start bit "
                          "modulo 256, so their positions repeat those of other elements: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 signal name(s) repeat within their message; the first line of each was imported "
                          "and the later ones were not: %2."),
        QT_TRANSLATE_NOOP("DbcImportNotes",
                          "%1 signal(s) are signed but wider than any signed data type (64 bits); they were "
                          "imported as octet strings, without their sign: %2."),
    };
    QStringList lines;
    lines << QCoreApplication::translate("DbcImportNotes", "Not everything in \"%1\" could be imported as written:")
                 .arg(fileName);
    for (int kind = 0; kind < KindCount; ++kind) {
        const Items &items = mItems[kind];
        if (items.seen.isEmpty())
            continue;
        QString named = items.named.join(QLatin1String(", "));
        if (items.seen.size() > items.named.size())
            named += QCoreApplication::translate("DbcImportNotes", " and %1 more")
                         .arg(items.seen.size() - items.named.size());
        QString text = QCoreApplication::translate("DbcImportNotes", kTexts[kind]);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(items.seen.size());
        lines << text.arg(named);
    }
    return lines.join(QLatin1Char('\n'));
}

QString DbcImportNotes::report(const QString &fileName, const QString &failure) const
{
    QStringList parts;
    if (!failure.isEmpty())
        parts << failure;
    if (!isEmpty())
        parts << text(fileName);
    return parts.join(QLatin1Char('\n'));
}

QString dbcVariableName(const QString &name)
{
    return CNames::derive(name, CNames::Style::Letters);
}
