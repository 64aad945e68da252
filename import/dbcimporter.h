#ifndef DBCIMPORTER_H
#define DBCIMPORTER_H

// J1939 DBC import: every message of a DBC file becomes a transmit
// parameter group of the active line, every signal an SPN of it. Gaps in
// front of a signal are filled with dummy SPNs, so that the SPNs, in the
// order of their positions, cover the data from bit 0 to the end of the last
// signal; an overlapping signal gets none. A dummy SPN keeps the gap's width
// as its bit size, so that a DBC file written from the group has every
// signal at the bit it was read from.
//
// A message block is a BO_ line with the lines that follow it up to a blank
// line or the next BO_ line. The PGN is bits 8 to 25 of the identifier (a
// PDU1 group keeps its destination byte), the priority bits 26 to 28. The
// signal attributes SPN, SigType, GenSigStartValue and the system's own
// tavrin_implementation_type, tavrin_variable_name and tavrin_bitsize, the
// message attribute GenMsgCycleTime and the comments may stand anywhere in
// the file; each belongs to the message whose identifier it names.
// Attributes and comments name a signal without its multiplexer mark.
//
// Of several messages of one parameter group (one PGN sent by several
// source addresses, or a message written twice) the last one in the file
// is the group: its name, comment, cycle time and signals; the import notes
// name such groups. A message whose identifier is wider than 29 bits (bit 31
// being the file's extended-frame mark) is not imported, nor is what its
// attribute and comment lines say; the notes name it. A signal whose width
// no J1939 data type takes is imported without a data type, its width kept
// as bit size, and named in the notes with its width. A signed signal keeps
// its sign: it gets the smallest signed type that holds it, and where that
// type is wider, its width as bit size (a 12-bit signal is an INTEGER16 of
// bit size 12); one wider than 64 bits, which no signed type holds, is an
// octet string and named in the notes.
//
// SPN numbers: a signal keeps the number its SPN attribute gives, and dummy
// SPNs and signals without a number take the lowest numbers that neither
// the group nor another signal of the message claims. A number that the
// group has already (a second signal with the same attribute value, or a
// row that was there before the run) is raised to the next free one. A
// group keeps at most 256 entries.

#include "basedataimporter.h"
#include "dbcreader.h"
#include "objectdatabase.h"

#include <QHash>
#include <QPair>
#include <QVector>

class DBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DBCImporter();

    QString getLastError() override;

    // The variable name of a signal without tavrin_variable_name: the name
    // in lower case without "_" and characters no C identifier holds; one
    // proposed before gets "_" and the PGN in hexadecimal.
    QString proposeVarname(quint32 pgn, const QString &name);

    // Parameter group and priority of a message identifier.
    static quint32 pgnOf(quint32 id) { return (id >> 8) & 0x3FFFF; }
    static quint8 priorityOf(quint32 id) { return quint8((id >> 26) & 7); }

public slots:
    void doImport() override;

private:
    // What the attribute and comment lines say of one signal.
    struct SignalAttributes
    {
        bool hasSpn = false;
        quint32 spn = 0;
        quint32 sigType = 0;
        quint32 bitSize = 0;
        bool hasImplementation = false;
        quint8 implementation = 2;
        bool hasVariableName = false;
        QString variableName;
        QString comment;
        QString startValue = QStringLiteral("0");
    };
    using SignalKey = QPair<quint32, QString>; // identifier, signal name without its mark

    struct Block
    {
        quint32 id = 0;
        QString name;
        QVector<DbcSignal> signalLines;
    };

    // Whether a message identifier as the file writes it is a CAN
    // identifier: 29 bits at most besides the extended-frame mark.
    static bool isCanIdentifier(quint32 id);

    bool readFile(QString &error);
    void keepAttribute(const DbcLineReader::Statement &statement);
    // Builds the group of one message block with its SPNs and dummy SPNs.
    void addBlock(const Block &block);
    ObjectDataBase::SPN dummySPN(quint32 pgn, quint16 bits, quint32 pos);
    // The lowest number from 'from' upward that the group does not have yet
    // and no other signal of the block claims, taken for it; 'own' when
    // 'from' is the number the signal claims itself.
    quint32 takeSpnNumber(quint32 pgn, quint32 from, bool own);

    QVector<Block> mBlocks;
    QHash<SignalKey, SignalAttributes> mAttributes;
    QHash<quint32, quint32> mCycleTimes;      // by identifier
    QHash<quint32, QString> mMessageComments; // by identifier

    // Writing: the SPN numbers each group has, those of the line read once,
    // and the numbers the signals of the block being built claim.
    QHash<quint32, QSet<quint32>> mSpnNumbers;
    QSet<quint32> mClaimedNumbers;
    QList<ObjectDataBase::PGNWithSPNs> mGroups;
    DbcImportNotes mNotes;
};

#endif // DBCIMPORTER_H
