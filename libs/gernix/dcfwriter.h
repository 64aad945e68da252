#ifndef DCFWRITER_H
#define DCFWRITER_H

#include "gernix_global.h"

#include <cantypes.h>

#include <QList>
#include <QObject>
#include <QString>

class QSettings;
class QVariant;

// Edits an existing EDS or DCF file (CiA 306 INI text) in place. Opening
// removes every stored parameter value and denotation; writeFile writes the
// changes back. Section names are written as four lowercase hexadecimal
// digits ("1a00") and "<index>sub<sub-index>" ("1a00suba"); existing
// sections are found in any case. Without an open file the operations
// change nothing and return false.
class GERNIX_EXPORT DCFWriter : public QObject
{
    Q_OBJECT

public:
    explicit DCFWriter(QObject* parent = nullptr);

    // False when no file exists at path or it is not INI text.
    bool setDCFFile(const QString& path);
    // False when no file is open or it could not be written; see lastError.
    bool writeFile();
    QString lastError() const;

    bool existIndex(quint16 index);
    bool existSub(quint16 index, quint8 subIndex);
    void updateOtherSettings(QString section, QString key, QString value);

    void updateDeviceCommisioning(quint16 baudrate, quint8 netNumber, const QString& networkName,
                                  quint8 nodeId, const QString& nodeName);
    bool addIndex(quint16 index, CAN::CANopenDataType dataType, CANopen::ObjectCode objectCode,
                  QString name, quint8 subNumber);
    bool addNVArray(quint16 index, CAN::CANopenDataType dataType, QString name, quint8 subNumber);
    bool addNVSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name,
                  QString accessType, QString value);
    bool addSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name,
                QString accessType, bool pdoMapping, QString value);

    bool setParameterValue(quint16 index, quint8 subIndex, QString value, QString denotation);
    bool setDenotation(quint16 index, quint8 subIndex, QString denotation);
    bool delIndex(quint16 index);
    bool delSub(quint16 index, quint8 subIndex);
    void updateOptionalObjects(QList<quint16> indices);

private:
    // The file's spelling of the section that holds the values of
    // (index, subIndex); empty when the file has none.
    QString findValueSection(quint16 index, quint8 subIndex) const;
    // The file's spelling of a section, compared without regard to case;
    // name itself for a new section.
    QString resolveSection(const QString& name) const;
    // Sets section/key, keeping the file's spelling of both.
    void put(const QString& section, const QString& key, const QVariant& value);

    QSettings* mSettings = nullptr;
    QString mLastError;
};

#endif // DCFWRITER_H
