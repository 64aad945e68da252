#ifndef RAWCANDBCIMPORTER_H
#define RAWCANDBCIMPORTER_H

// Raw CAN DBC import: every message of a DBC file becomes a CAN identifier
// of line 255 (the staging line), every signal one of its data elements.
// A gap in front of a signal is filled with a padding element, so that the
// elements, in the order of their numbers, cover the data from bit 0 to the
// end of the last signal; an overlapping signal (a start below the end
// reached, as multiplexed signals have) gets no padding. Elements are
// numbered 0 to n-1 and the identifier's mapping count is n. An element's
// position is the low 8 bits of its start bit; the notes name the signals
// of long CAN FD frames that start at bit 256 or later. A signal's bit size
// is its length; a signed signal gets the smallest signed type that holds
// it (a 12-bit one INTEGER16, of bit size 12), and one wider than 64 bits,
// which no signed type holds, is an octet string named in the notes.
//
// Identifiers: the DBC's extended-frame mark (bit 31) is removed; the stored
// identifier carries the flag 0x20000000 when the mark was set or the
// identifier is 0x800 or more. The direction filter (0x55 transmit, 0x77
// receive) must be set; any other value gives an error and writes nothing.
// A message that the line has already is replaced with its elements.

#include "basedataimporter.h"
#include "basedbcimporter.h"
#include "objectdatabase.h"

#include <memory>

class RawCanDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    RawCanDBCImporter();
    ~RawCanDBCImporter() override;

    QString getLastError() override;

    // Builds the CAN identifier of one message of the reader, with its data
    // elements; doImport writes them all at once.
    void addCANIdFromSignal(quint32 id);
    // The variable name of a signal's element: the name in lower case
    // without "_" and characters no C identifier holds; one proposed before
    // gets "_" and the identifier in hexadecimal.
    QString proposeVarname(quint32 canId, const QString &name);

    // The identifier stored for a message identifier as the file writes it;
    // false when it is no CAN identifier (above 29 bits).
    static bool storedIdentifier(quint32 id, quint32 &stored);

    static constexpr quint8 StagingLine = 255;

public slots:
    void doImport() override;

private:
    std::unique_ptr<BASEDBCImporter> mReader;
    QList<ObjectDataBase::CANIDWithElements> mMessages;
    DbcImportNotes mNotes;
};

#endif // RAWCANDBCIMPORTER_H
