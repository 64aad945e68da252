#ifndef DOCTXTIMPORTER_H
#define DOCTXTIMPORTER_H

// Importer of the PGN/SPN text documentation of a J1939 line: tab-separated
// label/value lines, one "PGN:" line per parameter group followed by an
// optional description line and one line per SPN (both starting with a
// tab). Directions come from the file ("TX" transmit, "RX" receive); SPNs
// get the positions 0, 1, 2 ... of their order in the block.

#include "basedataimporter.h"

class DOCTXTImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DOCTXTImporter();

    QString getLastError() override;

public slots:
    void doImport() override;

private:
    // True when the line opens a valid block.
    bool processPGN(const QString &line);
    void processDescription(const QString &line);
    void processSPN(const QString &line);

    quint32 currentPgn = 0xFFFFFFFF;
    quint32 currentSpn = 0;
    quint8 currentDirection = 0; // 0: no valid block open
    int spnPosition = 0;
};

#endif // DOCTXTIMPORTER_H
