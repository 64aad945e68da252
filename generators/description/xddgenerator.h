#ifndef XDDGENERATOR_H
#define XDDGENERATOR_H

#include "descriptionwriter.h"

#include <QString>

class QXmlStreamWriter;

// Writes the CiA 1311 device description (XDD) of a CAN FD device for one
// CANopen line: a device profile and a communication network profile whose
// object list holds every object from 0x1000 to 0xBFFF with its
// sub-objects.
class XDDGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    XDDGenerator();
    ~XDDGenerator() override;

    bool checkWritability() override;

    // "<vendor>_<project>.xdd" in the output folder, "<vendor>_<project>_<line>.xdd"
    // in a multi-line project; the vendor part is the vendor ID of 0x1018 as
    // eight lower-case hexadecimal digits.
    QString outputFileName(bool perLine) const;

    bool prepareOutputFile();
    void writeDeviceProfile();
    void writeCommunicationProfile();
    void writeApplicationLayers();
    void describeDataObject(quint8 line, quint16 index) const;
    void describeDataElement(quint8 line, quint16 index, quint8 subIndex) const;
    void writeTransportLayers() {}

public slots:
    void doJob() override;

private:
    void writeProfileHeader(const QString &identification, const QString &classId);
    void writeProfileBodyAttributes(const QString &type);
    QString dataTypeText(quint16 dataType) const;

    QXmlStreamWriter *mXml = nullptr;
    QString mFileName;
};

#endif // XDDGENERATOR_H
