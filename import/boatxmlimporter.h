#ifndef BOATXMLIMPORTER_H
#define BOATXMLIMPORTER_H

// Importer of XML parameter-group databases: every PGNInfo element becomes
// a transmit parameter group named after its Description, every Field of
// it one SPN (numbered from 1, positioned in field order) whose data type
// follows from its BitLength. Groups written by the run that end without
// SPNs or with an SPN of no data type are removed again at the end.

#include "basedataimporter.h"

#include <QSet>

class QXmlStreamReader;

class BoatXMLImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    BoatXMLImporter();

    QString getLastError() override;

public slots:
    void doImport() override;

private:
    // The header of a group; returns its number, 0 when none was written.
    quint32 parsePgn(QXmlStreamReader &xml);
    void parseField(QXmlStreamReader &xml, quint32 pgn);
    void removeIncompleteGroups();

    quint32 nextSpnNumber = 0;
    QSet<quint32> mWrittenGroups;
};

#endif // BOATXMLIMPORTER_H
