#ifndef J1939IMPORTER_H
#define J1939IMPORTER_H

// Importer of the SAE J1939 Digital Annex exported as text: one table row
// per record, fields separated by the section sign, a record completed
// from the following lines while it has fewer than 30 fields. Each record
// names a parameter group (written as a transmit group) and one of its
// SPNs; gaps between SPNs are filled with "dummy" SPNs numbered from 10000.
//
// The group and SPN steps, the filler rule and the three text parsers are
// shared with the workbook form (J1939XLSXImporter).
//
// Speed: the SPN numbers of a group are read once, when the group first
// starts, and counted in memory; the SPNs are written together at the end
// of the run through ObjectDataBase::addSPNs.

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

class J1939Importer : public BaseDataImporter
{
    Q_OBJECT

public:
    J1939Importer();

    QString getLastError() override;

    // SP length in bits ("2 bits", "1 byte", "Variable - up to 200
    // bytes"); variable is set to true only for a variable length. A
    // number too large for 64 bits gives a length far beyond any payload.
    static qint64 getSPNLengthBits(const QString &text, bool &variable);
    // SP start as a bit offset from 0 ("1.1" 0, "3.5" 20, "4-5" 24); an
    // empty or unreadable text gives -8 (UnknownPosition): the SPN then
    // follows the previous one. Worked out in 64 bits, so a large byte
    // number gives an offset beyond the payload rather than an overflow.
    static qint64 getSPNStartPosBits(const QString &text);
    // Cycle and inhibit time in ms from a transmission rate text; sets only
    // what the text gives; false when it gives nothing.
    static bool getCycleTimeAndInhibitTime(quint16 &cycleTime, quint16 &inhibitTime, const QString &rate);

    static constexpr qint64 UnknownPosition = -8;
    // The largest payload of a parameter group (1785 bytes, the transport
    // protocol's limit) in bits: an SPN that starts at or beyond it, or is
    // longer, is left out and reported.
    static constexpr qint64 MaxPayloadBits = 1785 * 8;

public slots:
    void doImport() override;
    // The SPN step for one record of parameter group pgn.
    void handleSPNData(uint pgn, const QStringList &itemsRef);

protected:
    // Run state of the group steps.
    void resetGroups();
    // Ends the current group and starts pgn. record is written as the
    // group's PGN row; without one the group is skipped with its SPNs.
    void beginGroup(quint32 pgn, const ObjectDataBase::PGN *record);
    // One SPN of the current group: name (empty: no SPN), length and
    // position texts and the SPN number.
    void addGroupSpn(quint32 pgn, const QString &name, const QString &lengthText, const QString &positionText,
                     quint32 spnNumber);
    // Ends the last group, writes the SPNs and reports cut groups.
    void finishGroups();
    // The PGN row of a group from its texts.
    static ObjectDataBase::PGN groupRecord(quint32 pgn, const QString &acronym, const QString &label,
                                           const QString &rate, quint32 priority);

    quint32 mPreviousPgn = 0xFFFFFFFF;
    quint16 mBitPosition = 0;
    quint16 mNextFillerNumber = 10000;

private:
    void closeGroup();
    // SPN numbers of a transmit group: read from the line when the group
    // first starts in this run, then kept up to date in memory.
    QSet<quint32> &groupSpns(quint32 pgn);
    void storeSpn(const ObjectDataBase::SPN &spn);

    QHash<quint32, QSet<quint32>> mGroupSpns;
    QList<ObjectDataBase::SPN> mPendingSpns;
    QStringList mRefusedSpns; // SPNs outside the payload, reported at the end
    bool mGroupWritten = false; // the current group's PGN row was written in this run
    bool mGroupSkipped = false;
};

#endif // J1939IMPORTER_H
