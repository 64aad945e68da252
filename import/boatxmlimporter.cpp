/*
 * Reads an XML list of parameter groups and writes each group with its SPNs to the active line of
 * the project database. One stream reader is handed from doImport to parsePgn and parseField,
 * which advance it themselves, so the order of elements in the file decides what is taken. The
 * group number that parsePgn returns applies to the fields after it, until the next header. Groups
 * written in the run are remembered, and the incomplete ones are deleted after reading.
 */
#include "boatxmlimporter.h"

#include "edsparser.h"
#include "objectdatabase.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const quint8 kTransmit = 0x55;

// An unsigned number with automatic base ("0x" hexadecimal, a leading 0
// octal, else decimal); 0 when the text is not one.
quint32 autoBaseNumber(const QString &text)
{
    bool ok = false;
    const quint32 value = text.trimmed().toUInt(&ok, 0);
    return ok ? value : 0;
}

bool isStart(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name);
}

} // namespace

BoatXMLImporter::BoatXMLImporter()
{
}

QString BoatXMLImporter::getLastError()
{
    return QString();
}

void BoatXMLImporter::doImport()
{
    beginRun();
    // Left uncleared, groups of an earlier run would be checked again and perhaps deleted by this
    // one.
    mWrittenGroups.clear();
    nextSpnNumber = 0;

    if (!checkDatabase()) {
        endRun();
        return;
    }
    ObjectDataBase *db = mDatabase.data();
    db->setBlockUpdates(true);

    // The file is read whole before any group is taken, bounded as every
    // import file is: a larger one is refused with nothing kept; a FIFO or
    // device put at the name is refused, never waited on.
    QByteArray bytes;
    QString reason;
    if (!EdsParser::readFileBytes(mImportFile, bytes, reason)) {
        reportError(reason);
    } else {
        QXmlStreamReader xml(bytes);
        // 0 means no current group: fields are skipped until a header has been written.
        quint32 pgn = 0;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (isStart(xml, "PGNInfo"))
                pgn = parsePgn(xml);
            if (isStart(xml, "Field") && pgn != 0)
                parseField(xml, pgn);
        }
        // What was read before a fault stays.
        if (xml.hasError())
            reportError(xml.errorString());
    }

    // Runs after a read fault too, since a fault can leave a group without SPNs.
    removeIncompleteGroups();
    reportTruncatedGroups();
    db->setBlockUpdates(false);
    endRun();
}

// PGN has to come before Description or RepeatingFields, because either of these ends the loop. A
// group that reaches RepeatingFields first gets an empty name.
quint32 BoatXMLImporter::parsePgn(QXmlStreamReader &xml)
{
    quint32 number = 0;
    QString name;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (isStart(xml, "PGN")) {
            number = autoBaseNumber(xml.readElementText());
        } else if (isStart(xml, "Description")) {
            name = xml.readElementText();
            break;
        } else if (isStart(xml, "RepeatingFields")) {
            break;
        }
    }
    if (number == 0 || xml.hasError())
        return 0;

    ObjectDataBase::PGN record;
    record.name = name;
    record.number = number;
    record.direction = kTransmit;
    mDatabase->addPGN(mActiveLine, number, record);
    mWrittenGroups.insert(number);
    nextSpnNumber = 1;
    return number;
}

void BoatXMLImporter::parseField(QXmlStreamReader &xml, quint32 pgn)
{
    QString name;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (isStart(xml, "Name")) {
            name = xml.readElementText();
        } else if (isStart(xml, "Signed")) {
            // A Signed element ahead of BitLength drops the field. No number is used up, so the
            // next field takes it.
            return;
        } else if (isStart(xml, "BitLength")) {
            const quint16 width = quint16(autoBaseNumber(xml.readElementText()));
            if (xml.hasError())
                return;
            // SPNs are numbered from 1 and placed in field order.
            if (nextSpnNumber > quint32(MaxSpnsPerGroup)) {
                noteTruncatedGroup(pgn);
                return;
            }
            ObjectDataBase::SPN spn;
            spn.name = name;
            // A data type of 0 is still stored here; removeIncompleteGroups later deletes the
            // whole group for it.
            spn.datatype = getDataTypeFromBitLength(width, false);
            spn.bitsize = width;
            // Positions count from 0, numbers from 1: the third SPN has number 3 and position 2.
            spn.pos = quint8(nextSpnNumber - 1);
            spn.pgnnumber = pgn;
            spn.direction = kTransmit;
            spn.spnnumber = nextSpnNumber;
            switch (spn.datatype) {
            case CAN::UNSIGNED64: spn.slot_df = 56; break;
            case CAN::UNSIGNED32: spn.slot_df = 55; break;
            case CAN::UNSIGNED16: spn.slot_df = 54; break;
            case CAN::UNSIGNED8: spn.slot_df = 53; break;
            default: spn.slot_df = 52; break;
            }
            // Only the whole name counts, in any letter case: "RESERVED" gets no variable name,
            // "Reserved 2" does.
            if (name.toLower() == QLatin1String("reserved")) {
                spn.implementation = 0;
            } else {
                spn.implementation = 2;
                spn.varname = proposeVarname(pgn, name);
            }
            mDatabase->addSPN(mActiveLine, pgn, kTransmit, nextSpnNumber, spn);
            ++nextSpnNumber;
            return;
        }
    }
}

void BoatXMLImporter::removeIncompleteGroups()
{
    // Only groups of this run: a group of the line from before stays.
    QList<quint32> groups = mWrittenGroups.values();
    // A QSet has no defined order; sorting makes the deletions run by ascending group number.
    std::sort(groups.begin(), groups.end());
    for (const quint32 pgn : qAsConst(groups)) {
        const QList<quint32> spns = mDatabase->getSPNs(mActiveLine, pgn, kTransmit);
        // One SPN without a data type is enough to remove the group, however many others are
        // complete.
        bool remove = spns.isEmpty();
        for (const quint32 spn : spns)
            remove = remove || mDatabase->getSPNDataType(mActiveLine, pgn, spn, kTransmit) == 0;
        if (remove)
            mDatabase->delPGN(mActiveLine, pgn, kTransmit);
    }
}
