#include "j1939importer.h"

#include "j1939fillentry.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

namespace {

const QChar kSectionSign(0x00A7);
const int kRecordFields = 30;
const quint8 kTransmit = 0x55;

// Positions and lengths are worked out in 64 bits with their numbers held
// within +-kBeyond, far beyond any payload, so that no product overflows.
const qint64 kBeyond = qint64(1) << 40;

// A number as read (ok false: it could not be read), held within
// +-kBeyond. Unreadable texts give 0, except decimal digits too many for 64
// bits, which give +-kBeyond.
qint64 heldNumber(const QString &text, qint64 value, bool ok)
{
    if (ok)
        return qBound(-kBeyond, value, kBeyond);
    static const QRegularExpression tooLong(QStringLiteral("^\\s*([+-]?)[0-9]{19,}\\s*$"));
    const QRegularExpressionMatch match = tooLong.match(text);
    if (!match.hasMatch())
        return 0;
    return match.captured(1) == QLatin1String("-") ? -kBeyond : kBeyond;
}

// A decimal number ("" and other texts give 0).
qint64 decimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return heldNumber(text, value, ok);
}

// Byte and bit counted from 1 to a bit offset from 0.
qint64 bitOffset(const QString &byte, const QString *bit)
{
    const qint64 b = decimal(byte);
    return bit ? (b - 1) * 8 + (decimal(*bit) - 1) : (b - 1) * 8;
}

// "B.b" or "B.b.x": byte and bit of a text that holds a dot.
qint64 dottedOffset(const QString &text)
{
    const QString bit = text.section(QLatin1Char('.'), 1, 1);
    return bitOffset(text.section(QLatin1Char('.'), 0, 0), &bit);
}

} // namespace

J1939Importer::J1939Importer()
{
}

QString J1939Importer::getLastError()
{
    return QString();
}

// ---------------------------------------------------------------------------
// Text parsers
// ---------------------------------------------------------------------------

qint64 J1939Importer::getSPNLengthBits(const QString &text, bool &variable)
{
    if (text.contains(QLatin1String("Variable"))) {
        // "up to 200 bytes", "up to 1785 bytes", "up to 1 785 bytes",
        // "up to 8 bytes".
        static const QRegularExpression count(QStringLiteral("to\\s*([0-9](?:\\s?[0-9])*)\\s*bytes"));
        const QRegularExpressionMatch match = count.match(text);
        if (!match.hasMatch())
            return 0;
        QString digits = match.captured(1);
        digits.remove(QRegularExpression(QStringLiteral("\\s")));
        variable = true;
        return decimal(digits) * 8;
    }
    const QStringList parts = text.split(QLatin1Char(' '));
    bool ok = false;
    const qint64 value = parseCNumber(parts.first(), &ok);
    const qint64 count = heldNumber(parts.first(), value, ok);
    if (parts.size() == 2 && parts.at(1).startsWith(QLatin1String("byt")))
        return count * 8;
    return count;
}

qint64 J1939Importer::getSPNStartPosBits(const QString &text)
{
    if (text.contains(QLatin1Char('-')) && text.contains(QLatin1Char('.'))) {
        const QString first = text.section(QLatin1Char('-'), 0, 0);
        return first.contains(QLatin1Char('.')) ? dottedOffset(first) : bitOffset(first, nullptr);
    }
    if (text.contains(QLatin1Char(',')))
        return getSPNStartPosBits(text.section(QLatin1Char(','), 0, 0));
    if (text.contains(QLatin1Char('.')))
        return dottedOffset(text);
    if (text.contains(QLatin1Char('-')))
        return bitOffset(text.section(QLatin1Char('-'), 0, 0), nullptr);
    static const QRegularExpression letter(QStringLiteral("[a-z]"));
    if (text.contains(letter))
        return 0;
    return bitOffset(text, nullptr);
}

bool J1939Importer::getCycleTimeAndInhibitTime(quint16 &cycleTime, quint16 &inhibitTime, const QString &rate)
{
    const QStringList words = rate.split(QLatin1Char(' '));
    QList<QPair<double, QString>> pairs;
    bool faster = false;
    for (int i = 0; i < words.size(); ++i) {
        bool ok = false;
        const double number = words.at(i).toDouble(&ok);
        if (ok && i + 1 < words.size())
            pairs.append({number, words.at(i + 1)});
        if (words.at(i).contains(QLatin1String("faster")))
            faster = true;
    }

    // Milliseconds, the fraction dropped; minutes and seconds converted;
    // what does not fit 16 bits is held at the largest value.
    const auto milliseconds = [](const QPair<double, QString> &pair) -> quint16 {
        double value = pair.first;
        if (pair.second.startsWith(QLatin1String("min")))
            value *= 60000;
        else if (pair.second.startsWith(QLatin1Char('s')))
            value *= 1000;
        value = std::trunc(value);
        if (std::isnan(value) || value <= 0)
            return 0;
        return value >= 65535 ? quint16(65535) : quint16(value);
    };

    switch (pairs.size()) {
    case 0:
        return false;
    case 1:
        (faster ? inhibitTime : cycleTime) = milliseconds(pairs.first());
        return true;
    case 2:
        cycleTime = milliseconds(pairs.at(0));
        inhibitTime = milliseconds(pairs.at(1));
        if (inhibitTime > cycleTime)
            inhibitTime = 0;
        return true;
    default: {
        QStringList collected;
        for (const auto &pair : qAsConst(pairs))
            collected << QStringLiteral("%1 %2").arg(pair.first).arg(pair.second);
        qDebug() << Q_FUNC_INFO << "UNhandled: " << collected;
        return false;
    }
    }
}

// ---------------------------------------------------------------------------
// Group and SPN steps
// ---------------------------------------------------------------------------

void J1939Importer::resetGroups()
{
    mPreviousPgn = 0xFFFFFFFF;
    mBitPosition = 0;
    mNextFillerNumber = J1939FillEntry::AnnexFirstNumber;
    mGroupSpns.clear();
    mPendingSpns.clear();
    mGroupWritten = false;
    mGroupSkipped = false;
    mRefusedSpns.clear();
}

QSet<quint32> &J1939Importer::groupSpns(quint32 pgn)
{
    auto it = mGroupSpns.find(pgn);
    if (it == mGroupSpns.end()) {
        const QList<quint32> stored = mDatabase ? mDatabase->getSPNs(mActiveLine, pgn, kTransmit) : QList<quint32>();
        it = mGroupSpns.insert(pgn, QSet<quint32>(stored.begin(), stored.end()));
    }
    return it.value();
}

void J1939Importer::closeGroup()
{
    // Only a transmit group written in this run that has no SPN at all (it
    // got none and had none before) goes.
    if (mGroupWritten && mDatabase && groupSpns(mPreviousPgn).isEmpty()) {
        mDatabase->delPGN(mActiveLine, mPreviousPgn, kTransmit);
        qDebug() << "remove PGN" << mPreviousPgn << "with 0 SPNs";
    }
    mGroupWritten = false;
}

void J1939Importer::beginGroup(quint32 pgn, const ObjectDataBase::PGN *record)
{
    closeGroup();
    mPreviousPgn = pgn;
    mBitPosition = 0;
    mNextFillerNumber = J1939FillEntry::AnnexFirstNumber;
    mGroupSkipped = record == nullptr;
    if (record && mDatabase) {
        groupSpns(pgn);
        mDatabase->addPGN(mActiveLine, pgn, *record);
        mGroupWritten = true;
    }
}

void J1939Importer::storeSpn(const ObjectDataBase::SPN &spn)
{
    groupSpns(spn.pgnnumber).insert(spn.spnnumber);
    mPendingSpns.append(spn);
}

void J1939Importer::addGroupSpn(quint32 pgn, const QString &name, const QString &lengthText,
                                const QString &positionText, quint32 spnNumber)
{
    if (mGroupSkipped || !mDatabase)
        return;
    const int count = groupSpns(pgn).size();
    if (name.isEmpty())
        return;

    bool variable = false;
    const qint64 lengthBits = getSPNLengthBits(lengthText, variable);
    const qint64 startBit = getSPNStartPosBits(positionText);
    // What lies outside the largest payload is no SPN of the group: the row
    // is left out and reported at the end of the run.
    if (lengthBits < 0 || lengthBits > MaxPayloadBits
        || (startBit != UnknownPosition && (startBit < 0 || startBit >= MaxPayloadBits))) {
        mRefusedSpns << tr("SPN %1 of PGN %2").arg(spnNumber).arg(pgn);
        return;
    }
    const quint16 length = quint16(lengthBits);
    const quint16 start = quint16(startBit);

    int position = count;
    // A gap before the SPN is filled; an unknown start places the SPN
    // right after the previous one.
    if (startBit != UnknownPosition && start > mBitPosition) {
        const quint16 gap = quint16(start - mBitPosition);
        if (count >= MaxSpnsPerGroup) {
            noteTruncatedGroup(pgn);
        } else {
            ObjectDataBase::SPN filler;
            filler.pos = quint8(count);
            filler.name = J1939FillEntry::annexName(gap);
            filler.varname = filler.name;
            filler.datatype = getDataTypeFromBitLength(gap, false);
            filler.pgnnumber = pgn;
            filler.direction = kTransmit;
            filler.spnnumber = mNextFillerNumber++;
            filler.implementation = 2;
            storeSpn(filler);
        }
        mBitPosition = quint16(mBitPosition + gap);
        position = count + 1;
    }
    mBitPosition = quint16(mBitPosition + length);

    if (position >= MaxSpnsPerGroup) {
        noteTruncatedGroup(pgn);
        return;
    }
    ObjectDataBase::SPN spn;
    spn.pos = quint8(position);
    spn.name = name;
    spn.datatype = variable ? quint16(CAN::VIS_STRING_ASTERIKS) : quint16(getDataTypeFromBitLength(length, false));
    spn.bitsize = variable ? length : 0;
    spn.pgnnumber = pgn;
    spn.direction = kTransmit;
    spn.spnnumber = spnNumber;
    spn.implementation = 2;
    spn.varname = proposeVarname(pgn, name);
    storeSpn(spn);
}

void J1939Importer::finishGroups()
{
    closeGroup();
    if (mDatabase)
        mDatabase->addSPNs(mActiveLine, mPendingSpns);
    mPendingSpns.clear();
    mGroupSpns.clear();
    reportTruncatedGroups();
    if (!mRefusedSpns.isEmpty())
        reportError(tr("These SPNs start or end beyond the largest payload of %1 bytes and were left out: %2")
                        .arg(MaxPayloadBits / 8)
                        .arg(mRefusedSpns.join(QLatin1String(", "))));
    mRefusedSpns.clear();
}

ObjectDataBase::PGN J1939Importer::groupRecord(quint32 pgn, const QString &acronym, const QString &label,
                                               const QString &rate, quint32 priority)
{
    ObjectDataBase::PGN record;
    record.name = acronym + QLatin1Char(' ') + label;
    record.number = pgn;
    record.priority = quint8(priority);
    getCycleTimeAndInhibitTime(record.cycletime_ms, record.inhibittime_ms, rate);
    record.direction = kTransmit;
    return record;
}

// ---------------------------------------------------------------------------
// The text export
// ---------------------------------------------------------------------------

void J1939Importer::handleSPNData(uint pgn, const QStringList &itemsRef)
{
    addGroupSpn(pgn, itemsRef.value(18).trimmed(), itemsRef.value(19), itemsRef.value(16),
                quint32(parseCNumber(itemsRef.value(17))));
}

void J1939Importer::doImport()
{
    beginRun();
    qDebug() << Q_FUNC_INFO << "Importing " << mImportFile;
    resetGroups();

    QStringList lines;
    if (readImportLines(lines)) {
        int marked = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                continue;
            int fieldCount = line.count(kSectionSign) + 1;
            if (fieldCount <= 2)
                continue;
            // A record broken over several lines is glued back together;
            // its fields are counted line by line and split once.
            QString text = line;
            while (fieldCount < kRecordFields && i + 1 < lines.size()) {
                const QString &next = lines.at(++i);
                text += next;
                fieldCount += next.count(kSectionSign);
            }
            if (fieldCount < kRecordFields)
                break;
            const QStringList fields = text.split(kSectionSign);

            if (fields.at(29) != QLatin1String("J1939DA"))
                continue;
            ++marked;
            bool ok = false;
            const quint32 pgn = fields.at(4).toUInt(&ok);
            if (!ok)
                continue;
            if (pgn != mPreviousPgn) {
                const ObjectDataBase::PGN record =
                    groupRecord(pgn, fields.at(6), fields.at(5), fields.at(12), fields.at(14).toUInt());
                beginGroup(pgn, &record);
            }
            handleSPNData(pgn, fields);
        }
        finishGroups();
        if (marked == 0)
            reportError(tr("\"%1\" is not a J1939 Digital Annex export: no record is marked \"J1939DA\".")
                            .arg(mImportFile));
    }

    qDebug() << "Import completeted";
    endRun();
}
