#ifndef XDDIMPORTER_H
#define XDDIMPORTER_H

// Importer of CANopen FD device descriptions in the XML format of CiA 1311
// (XDD). The file is read once as a stream; the product name, every object
// element and every sub-object element are taken, each object and
// sub-object written as soon as its element is read. Everything else in
// the file is passed over. The index range is not used: every object of
// the file is taken.

#include "basedataimporter.h"

class QXmlStreamReader;

class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

    QString getLastError() override;

    // Read the attributes of the current element (a CANopenFDDataObject or
    // a CANopenFDDataElement) and write what they describe; the reader is
    // left where it stands. Both return 0 for an element that is skipped
    // (no index or sub-index).
    quint16 parseObject(QXmlStreamReader &xml);
    quint8 parseSubObject(QXmlStreamReader &xml, quint16 index);

public slots:
    void doImport() override;
};

#endif // XDDIMPORTER_H
