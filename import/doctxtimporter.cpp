/*
 * Reads a tab-separated text file line by line and stores its PGNs and SPNs in the project
 * database under the active line. The parser is a small state machine: a "PGN:" line sets the
 * current PGN and direction, and the description and SPN lines after it are filed under that pair.
 * A rejected "PGN:" line closes the state again, so its followers are dropped until the next valid
 * one.
 */
#include "doctxtimporter.h"

#include "cohelper.h"
#include "objectdatabase.h"

#include <QDebug>

namespace {

const QChar kTab(QLatin1Char('\t'));

} // namespace

DOCTXTImporter::DOCTXTImporter()
{
}

QString DOCTXTImporter::getLastError()
{
    return QString();
}

void DOCTXTImporter::doImport()
{
    beginRun();
    qDebug() << "Importing " << mImportFile;
    currentPgn = 0xFFFFFFFF;
    currentSpn = 0;
    currentDirection = 0;
    spnPosition = 0;

    QStringList lines;
    const bool read = readImportLines(lines);
    if (read) {
        for (const QString &line : qAsConst(lines)) {
            qDebug().noquote() << line;
            if (line.startsWith(QLatin1Char('#')) || line.isEmpty()
                || line.startsWith(QLatin1String("PGN/SPN Do")))
                continue;
            if (line.startsWith(QLatin1String("PGN:"))) {
                if (!processPGN(line)) {
                    // processPGN may fail after it has set the PGN and direction, or before it
                    // replaces those of the previous group. Without this reset, the following SPN
                    // lines would be stored under the wrong group.
                    currentPgn = 0xFFFFFFFF;
                    currentDirection = 0;
                    qDebug().noquote() << "invalid pgn: " << line;
                }
                continue;
            }
            if (currentDirection == 0)
                continue;
            if (line.startsWith(QLatin1String("\tDescription:")))
                processDescription(line);
            else if (line.startsWith(QLatin1String("\tSPN:")))
                processSPN(line);
        }
        reportTruncatedGroups();
    }
    if (mDatabase)
        mDatabase->fixFaultyPGNSPNCount();

    qDebug() << "Import completeted";
    endRun();
}

bool DOCTXTImporter::processPGN(const QString &line)
{
    const QStringList fields = line.split(kTab);
    if (fields.size() < 10)
        return false;

    // "0x<hex>/<decimal>": the decimal part is read.
    bool ok = false;
    // For "0xF004/61444" the section after the slash gives 61444; a field without a slash rejects
    // the line.
    if (!fields.at(1).contains(QLatin1Char('/')))
        return false;
    const quint32 pgn = fields.at(1).section(QLatin1Char('/'), 1, 1).toUInt(&ok);
    if (!ok)
        return false;
    currentPgn = pgn;

    if (fields.at(5) == QLatin1String("TX"))
        currentDirection = 0x55;
    else if (fields.at(5) == QLatin1String("RX"))
        currentDirection = 0x77;
    else
        return false;

    bool cycleOk = false, priorityOk = false, inhibitOk = true;
    const uint cycleTime = fields.at(7).toUInt(&cycleOk);
    const uint priority = fields.at(9).toUInt(&priorityOk);
    // The inhibit time is optional: with fewer than 12 fields it is 0 and inhibitOk keeps its
    // initial true.
    const uint inhibitTime = fields.size() >= 12 ? fields.at(11).toUInt(&inhibitOk) : 0;
    if (!cycleOk || !priorityOk || !inhibitOk)
        return false;

    ObjectDataBase::PGN record;
    record.name = fields.at(3);
    record.number = currentPgn;
    record.priority = quint8(priority);
    record.cycletime_ms = quint16(cycleTime);
    record.inhibittime_ms = quint16(inhibitTime);
    record.direction = currentDirection;
    mDatabase->addPGN(mActiveLine, currentPgn, record);
    spnPosition = 0;
    return true;
}

void DOCTXTImporter::processDescription(const QString &line)
{
    const QStringList fields = line.split(kTab);
    ObjectDataBase::PGN record;
    // The stored record is read first and written back whole, so the name, priority and times set
    // by processPGN survive.
    if (fields.size() < 3 || !mDatabase->getPGNData(mActiveLine, currentPgn, currentDirection, record))
        return;
    record.desc = fields.at(2);
    mDatabase->addPGN(mActiveLine, currentPgn, record);
}

void DOCTXTImporter::processSPN(const QString &line)
{
    const QStringList fields = line.split(kTab);
    if (fields.size() < 7)
        return;
    bool ok = false;
    // The line starts with a tab, so field 0 is empty and values sit at even indexes, not at odd
    // ones as in a "PGN:" line.
    currentSpn = fields.at(2).toUInt(&ok);
    if (!ok)
        return;
    if (spnPosition >= MaxSpnsPerGroup) {
        noteTruncatedGroup(currentPgn);
        return;
    }

    ObjectDataBase::SPN spn;
    spn.name = fields.at(4);
    spn.datatype = COHelper::mapDataTypeString(fields.at(6));
    if (fields.size() >= 9) {
        if (fields.at(7) == QLatin1String("Size:"))
            spn.bitsize = quint16(fields.at(8).toUInt());
        else if (fields.at(7) == QLatin1String("Variable:"))
            spn.varname = fields.at(8);
    }
    // "Variable:" stands at field 7 when no size is given, and at field 9 after "Size:" and its
    // value.
    if (fields.size() >= 11 && fields.at(9) == QLatin1String("Variable:"))
        spn.varname = fields.at(10);
    spn.implementation = spn.varname.isEmpty() ? 0 : 2;
    spn.pos = quint8(spnPosition);
    spn.spnnumber = currentSpn;
    spn.direction = currentDirection;
    mDatabase->addSPN(mActiveLine, currentPgn, currentDirection, currentSpn, spn);
    // Advances only after a stored SPN, so skipped lines leave no gap in the positions.
    ++spnPosition;
}
