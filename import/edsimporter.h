#ifndef EDSIMPORTER_H
#define EDSIMPORTER_H

// Importer of EDS and DCF files (CiA 306). EdsParser reads the object and
// sub-object sections; the importer writes them into the target line and
// reads the rest itself: the file, device and comment information, default
// PDO objects for the PDO counts the file announces, and ";;" comment
// blocks inside object sections, which become descriptions.

#include "basedataimporter.h"
#include "canopenrecords.h"
#include "edsparser.h"
#include "objectdatabase.h"

#include <QList>
#include <QPointer>

class EDSImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    EDSImporter();

    QString getLastError() override;

    // Reads the device information of the import file into the description
    // settings of the line the database has selected; may be called without
    // a run, in the caller's thread.
    void importFileDeviceInfo();

    void createDefaultRpdo(quint8 line, quint16 index);
    void createDefaultTpdo(quint8 line, quint16 index);
    void createDefaultMapping(quint8 line, quint16 index);

    // In DCF mode a sub-object's default value is the file's parameter
    // value.
    bool dcfMode = false;

    // PDO counts above this are cut: each kind of PDO object has 512
    // indices.
    static constexpr int MaxPdoCount = 512;

public slots:
    void doImport() override;
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    bool inRange(quint16 index) const;
    // Writes the device information found in the file's text; true when
    // the text has a [DeviceInfo] section.
    bool writeDeviceInfo(const QString &text);
    void createDefaultPdoObjects();
    void attachComments(const QString &text);

    QPointer<EdsParser> parser;
    QList<ObjectDataBase::SubEntry> pendingSubEntries;
};

#endif // EDSIMPORTER_H
