#include "dbcimporter.h"

#include "edsparser.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr quint8 kTransmit = 0x55;
// The identifier of the pseudo-message that holds the signals of no message.
constexpr quint32 kIndependentSignalsId = 0xC0000000u;
// SigType "StringDelimiter": a text of variable length.
constexpr quint32 kSigTypeStringDelimiter = 8;
constexpr quint32 kMaxGroupEntries = 256;

// The name that attribute and comment lines give a signal: without the
// multiplexer mark that follows it after a blank.
QString bareSignalName(const QString &name)
{
    const int blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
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
    return uniqueVarname(pgn, dbcVariableName(name));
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
    if (s.id == kIndependentSignalsId)
        return;
    const quint32 pgn = pgnOf(s.id);
    if (s.kind == DbcLineReader::CycleTime) {
        quint32 value = 0;
        DbcLineReader::toCNumber(QStringRef(&s.value), value);
        mCycleTimes.insert(pgn, value);
        return;
    }
    if (s.kind == DbcLineReader::MessageComment) {
        mMessageComments.insert(pgn, s.value);
        return;
    }

    SignalAttributes &a = mAttributes[SignalKey(pgn, s.name)];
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

quint32 DBCImporter::takeSpnNumber(quint32 pgn, quint32 from)
{
    QSet<quint32> &taken = mSpnNumbers[pgn];
    quint32 number = from;
    while (taken.contains(number))
        ++number;
    taken.insert(number);
    return number;
}

ObjectDataBase::SPN DBCImporter::dummySPN(quint32 pgn, quint16 bits, quint32 pos)
{
    ObjectDataBase::SPN dummy;
    dummy.pos = quint8(pos);
    dummy.name = QStringLiteral("Dummy");
    dummy.desc = QStringLiteral("Dummy Entry");
    dummy.datatype = getDataTypeFromBitLength(bits, false);
    dummy.pgnnumber = pgn;
    dummy.direction = kTransmit;
    dummy.spnnumber = takeSpnNumber(pgn, 0);
    dummy.implementation = 0;
    return dummy;
}

void DBCImporter::addBlock(const Block &block)
{
    const quint32 pgn = pgnOf(block.id);
    int index = mGroupIndex.value(pgn, -1);
    if (index < 0) {
        index = mGroups.size();
        mGroupIndex.insert(pgn, index);
        mGroups.append(ObjectDataBase::PGNWithSPNs());
        mGroups.last().number = pgn;
    }
    ObjectDataBase::PGNWithSPNs &group = mGroups[index];
    // A later message of the same group renames it.
    group.data.name = block.name;
    group.data.desc = mMessageComments.value(pgn);
    group.data.priority = priorityOf(block.id);
    group.data.cycletime_ms = quint16(qMin<quint32>(mCycleTimes.value(pgn), 0xFFFF));
    group.data.direction = kTransmit;

    QVector<DbcSignal> lines = block.signalLines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DbcSignal &a, const DbcSignal &b) { return a.startBit < b.startBit; });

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
        const SignalAttributes a = mAttributes.value(SignalKey(pgn, bareSignalName(line.name)));
        ObjectDataBase::SPN spn;
        spn.pos = quint8(entries++);
        spn.name = line.name;
        spn.desc = a.comment;
        spn.defaultvalue = a.startValue;
        spn.datatype = a.sigType == kSigTypeStringDelimiter ? CAN::VIS_STRING_ASTERIKS
                                                             : getDataTypeFromBitLength(line.bitLength, false);
        spn.pgnnumber = pgn;
        spn.direction = kTransmit;
        spn.spnnumber = takeSpnNumber(pgn, a.hasSpn ? a.spn : 0);
        spn.implementation = a.hasImplementation ? a.implementation : 2;
        spn.varname = a.hasVariableName ? a.variableName : proposeVarname(pgn, line.name);
        spn.bitsize = quint16(a.bitSize);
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
        reportError(error);
    } else {
        mSpnNumbers = mDatabase->getSPNNumbersByPGN(mActiveLine, kTransmit);
        for (const Block &block : qAsConst(mBlocks))
            addBlock(block);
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
