#include "dbcimporter.h"

#include "cohelper.h"
#include "edsparser.h"
#include "j1939fillentry.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr quint8 kTransmit = 0x55;
// The identifier of the pseudo-message that holds the signals of no message.
constexpr quint32 kIndependentSignalsId = 0xC0000000u;
// SigType "StringDelimiter": a text of variable length.
constexpr quint32 kSigTypeStringDelimiter = 8;
constexpr quint32 kMaxGroupEntries = 256;
// Bit 31 of an identifier marks an extended frame in DBC files.
constexpr quint32 kDbcExtendedMark = 0x80000000u;

// The name that attribute and comment lines give a signal: without the
// multiplexer mark that follows it after a blank.
QString bareSignalName(const QString &name)
{
    const int blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

// A PGN as the notes name it: 0x and at least four hexadecimal digits.
QString pgnText(quint32 pgn)
{
    return QStringLiteral("0x") + QString::number(pgn, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Whether the data type gives an SPN its width; the others take it from
// their bit size.
bool hasFixedWidth(quint16 datatype)
{
    return COHelper::getDataLengthBits(CAN::CANopenDataType(datatype)) != 0;
}

quint32 toDecimal(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

DBCImporter::DBCImporter() = default;

QString DBCImporter::getLastError()
{
    return QString();
}

QString DBCImporter::proposeVarname(quint32 pgn, const QString &name)
{
    return BaseDataImporter::proposeVarname(pgn, name, CNames::Style::Letters);
}

bool DBCImporter::isCanIdentifier(quint32 id)
{
    return (id & ~kDbcExtendedMark) <= 0x1FFFFFFFu;
}

bool DBCImporter::readFile(QString &error)
{
    QString text;
    if (!EdsParser::readTextFile(mImportFile, text, error))
        return false;

    DbcLineReader reader(text);
    DbcLineReader::Statement s;
    Block block;
    bool open = false;
    // Signals of a message that is not imported are dropped without a note.
    bool dropping = false;
    auto close = [&]() {
        if (open)
            mBlocks.append(block);
        open = false;
        dropping = false;
    };

    while (reader.next(s)) {
        switch (s.kind) {
        case DbcLineReader::Blank:
            close();
            break;
        case DbcLineReader::Message:
            close();
            if (s.name == DbcLineReader::IndependentSignalsMessage) {
                dropping = true;
                break;
            }
            if (!isCanIdentifier(s.id)) {
                mNotes.add(DbcImportNotes::InvalidIdentifiers, s.name);
                dropping = true;
                break;
            }
            block = Block();
            block.id = s.id;
            block.name = s.name;
            open = true;
            break;
        case DbcLineReader::Signal:
            if (open)
                block.signalLines.append(s.signal);
            else if (!dropping)
                mNotes.add(DbcImportNotes::SignalsOutside, QString::number(s.line));
            break;
        case DbcLineReader::Skipped:
            mNotes.add(DbcImportNotes::SkippedLines, QString::number(s.line));
            if (s.skippedKind == DbcLineReader::Message) {
                close();
                dropping = true;
            }
            break;
        default:
            keepAttribute(s);
            break;
        }
    }
    close();

    if (mBlocks.isEmpty()) {
        error = tr("\"%1\" holds no message (no readable BO_ line): nothing was imported.").arg(mImportFile);
        return false;
    }
    return true;
}

void DBCImporter::keepAttribute(const DbcLineReader::Statement &s)
{
    // What the lines say of a message that is not imported goes nowhere:
    // bits 8 to 25 of an identifier wider than 29 bits could name the group
    // of another message.
    if (s.id == kIndependentSignalsId || !isCanIdentifier(s.id))
        return;
    if (s.kind == DbcLineReader::CycleTime) {
        quint32 value = 0;
        DbcLineReader::toCNumber(QStringRef(&s.value), value);
        mCycleTimes.insert(s.id, value);
        return;
    }
    if (s.kind == DbcLineReader::MessageComment) {
        mMessageComments.insert(s.id, s.value);
        return;
    }

    SignalAttributes &a = mAttributes[SignalKey(s.id, s.name)];
    switch (s.kind) {
    case DbcLineReader::ImplementationType: {
        // 0, or no digit at all, is managed by the stack; any other digit an
        // application variable.
        const QChar first = s.value.isEmpty() ? QChar() : s.value.at(0);
        a.hasImplementation = true;
        a.implementation = (first >= QLatin1Char('1') && first <= QLatin1Char('9')) ? 2 : 0;
        break;
    }
    case DbcLineReader::VariableName:
        a.hasVariableName = true;
        a.variableName = s.value;
        break;
    case DbcLineReader::BitSize:
        a.bitSize = toDecimal(s.value);
        break;
    case DbcLineReader::SpnNumber: {
        // A 0 does not replace a number given before.
        const quint32 value = toDecimal(s.value);
        if (value != 0 || !a.hasSpn) {
            a.spn = value;
            a.hasSpn = true;
        }
        break;
    }
    case DbcLineReader::StartValue: {
        bool ok = false;
        s.value.toDouble(&ok);
        if (ok)
            a.startValue = s.value;
        break;
    }
    case DbcLineReader::SignalType:
        a.sigType = toDecimal(s.value);
        break;
    case DbcLineReader::SignalComment:
        a.comment = s.value;
        break;
    default:
        break;
    }
}

quint32 DBCImporter::takeSpnNumber(quint32 pgn, quint32 from, bool own)
{
    QSet<quint32> &taken = mSpnNumbers[pgn];
    quint32 number = from;
    while (taken.contains(number) || (mClaimedNumbers.contains(number) && !(own && number == from)))
        ++number;
    taken.insert(number);
    return number;
}

ObjectDataBase::SPN DBCImporter::dummySPN(quint32 pgn, quint16 bits, quint32 pos)
{
    ObjectDataBase::SPN dummy;
    dummy.pos = quint8(pos);
    dummy.name = J1939FillEntry::DbcName;
    dummy.desc = J1939FillEntry::DbcDescription;
    dummy.datatype = getDataTypeFromBitLength(bits, false);
    dummy.pgnnumber = pgn;
    dummy.direction = kTransmit;
    dummy.spnnumber = takeSpnNumber(pgn, 0, false);
    dummy.implementation = 0;
    // A gap that no fixed-width data type holds (55 bits, or more than 64)
    // keeps its width as bit size, so that the signals after it stay at
    // their bits.
    if (!hasFixedWidth(dummy.datatype))
        dummy.bitsize = bits;
    return dummy;
}

void DBCImporter::addBlock(const Block &block)
{
    const quint32 pgn = pgnOf(block.id);
    mGroups.append(ObjectDataBase::PGNWithSPNs());
    ObjectDataBase::PGNWithSPNs &group = mGroups.last();
    group.number = pgn;
    group.data.name = block.name;
    group.data.desc = mMessageComments.value(block.id);
    group.data.priority = priorityOf(block.id);
    group.data.cycletime_ms = quint16(qMin<quint32>(mCycleTimes.value(block.id), 0xFFFF));
    group.data.direction = kTransmit;

    QVector<DbcSignal> lines = block.signalLines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DbcSignal &a, const DbcSignal &b) { return a.startBit < b.startBit; });
    // The numbers the file gives the signals are theirs: dummy SPNs and
    // signals without one do not take them.
    mClaimedNumbers.clear();
    for (const DbcSignal &line : qAsConst(lines)) {
        const SignalAttributes a = mAttributes.value(SignalKey(block.id, bareSignalName(line.name)));
        if (a.hasSpn && a.spn != 0)
            mClaimedNumbers.insert(a.spn);
    }

    quint64 position = 0;
    quint32 entries = 0;
    bool cut = false;
    for (const DbcSignal &line : qAsConst(lines)) {
        if (line.startBit > position) {
            if (entries >= kMaxGroupEntries) {
                cut = true;
                break;
            }
            const quint16 gap = quint16(qMin<quint64>(line.startBit - position, 0xFFFF));
            group.spns.append(dummySPN(pgn, gap, entries++));
            position = line.startBit;
        } else if (line.startBit < position) {
            mNotes.add(DbcImportNotes::Overlaps, block.name);
        }
        if (entries >= kMaxGroupEntries) {
            cut = true;
            break;
        }
        const SignalAttributes a = mAttributes.value(SignalKey(block.id, bareSignalName(line.name)));
        ObjectDataBase::SPN spn;
        spn.pos = quint8(entries++);
        spn.name = line.name;
        spn.desc = a.comment;
        spn.defaultvalue = a.startValue;
        spn.datatype = a.sigType == kSigTypeStringDelimiter ? CAN::VIS_STRING_ASTERIKS
                                                             : getDataTypeFromBitLength(line.bitLength, line.isSigned);
        if (spn.datatype == CAN::NO_DATATYPE)
            mNotes.add(DbcImportNotes::UntypedSignals,
                       tr("%1.%2 (%3 bits)").arg(block.name, line.name).arg(line.bitLength));
        else if (line.isSigned && line.bitLength > 0 && spn.datatype != CAN::VIS_STRING_ASTERIKS
                 && !COHelper::isSignedType(spn.datatype))
            mNotes.add(DbcImportNotes::UnsignedSignals,
                       tr("%1.%2 (%3 bits)").arg(block.name, line.name).arg(line.bitLength));
        spn.pgnnumber = pgn;
        spn.direction = kTransmit;
        const bool numbered = a.hasSpn && a.spn != 0;
        spn.spnnumber = takeSpnNumber(pgn, numbered ? a.spn : 0, numbered);
        spn.implementation = a.hasImplementation ? a.implementation : 2;
        spn.varname = a.hasVariableName ? a.variableName : proposeVarname(pgn, line.name);
        spn.bitsize = quint16(a.bitSize);
        // A width that no fixed-width data type has is kept as the SPN's bit
        // size, as for a dummy SPN; so is the width of a signed signal held
        // in a wider signed type (12 bits in an INTEGER16), and the room a
        // text of variable length has in the message, which the generated
        // variable needs as its length.
        if (spn.bitsize == 0 && COHelper::getDataLengthBits(spn.datatype) != line.bitLength)
            spn.bitsize = line.bitLength;
        group.spns.append(spn);
        position = qMax<quint64>(position, quint64(line.startBit) + line.bitLength);
        if (line.bigEndian)
            mNotes.add(DbcImportNotes::BigEndian, block.name);
    }
    if (cut)
        mNotes.add(DbcImportNotes::GroupsCut, block.name);
}

void DBCImporter::doImport()
{
    beginRun();
    qDebug() << Q_FUNC_INFO << "Importing " << mImportFile;

    QString error;
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
    } else if (!readFile(error)) {
        // Messages refused for their identifiers are named beside the
        // reason that nothing was imported.
        reportError(mNotes.report(mImportFile, error));
    } else {
        mSpnNumbers = mDatabase->getSPNNumbersByPGN(mActiveLine, kTransmit);
        // A group is the last message that brings it; the earlier ones are
        // not built at all, so they take no SPN number or variable name.
        QHash<quint32, int> last;
        for (int i = 0; i < mBlocks.size(); ++i)
            last.insert(pgnOf(mBlocks.at(i).id), i);
        for (int i = 0; i < mBlocks.size(); ++i) {
            const quint32 pgn = pgnOf(mBlocks.at(i).id);
            if (last.value(pgn) == i)
                addBlock(mBlocks.at(i));
            else
                mNotes.add(DbcImportNotes::SeveralMessages, pgnText(pgn));
        }
        // Each group counts every SPN it has now, those it had included.
        for (ObjectDataBase::PGNWithSPNs &group : mGroups)
            group.data.mappingcount = quint16(qMin(mSpnNumbers.value(group.number).size(), 0xFFFF));
        const bool stored = mDatabase->addPGNsWithSPNs(mActiveLine, mGroups);
        const QString failure =
            stored ? QString() : tr("Not every parameter group of \"%1\" could be stored in the project.").arg(mImportFile);
        const QString problems = mNotes.report(mImportFile, failure);
        if (!problems.isEmpty())
            reportError(problems);
    }

    qDebug() << Q_FUNC_INFO << "Import completeted";
    endRun();
}
