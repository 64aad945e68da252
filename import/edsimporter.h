#ifndef EDSIMPORTER_H
#define EDSIMPORTER_H

// Importer of EDS and DCF files (CiA 306). EdsParser reads the file once;
// the importer collects its objects and sub-objects and writes them into
// the target line in one batch, then stores the file, device and comment
// information of the same reading, creates default PDO objects for the PDO
// counts the file announces, and turns ";;" comment blocks inside object
// sections into descriptions.

#include "basedataimporter.h"
#include "canopenrecords.h"
#include "edsparser.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVector>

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

    // What the parser accepted but found wrong with the file of the last
    // run (also written to the debug output).
    QStringList getWarnings() const;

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
    void queueSub(quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub);
    // Writes the device information of the sections the parser read; true
    // when the file has a [DeviceInfo] section.
    bool writeDeviceInfo(const EdsParser &sections);
    void createDefaultPdoObjects();
    // Puts comment blocks of this run's objects and sub-objects into their
    // records before they are written; returns the blocks for sections
    // that this run does not write.
    QVector<EdsParser::CommentBlock> applyComments(const QVector<EdsParser::CommentBlock> &blocks);
    // Attaches comment blocks to objects and sub-objects stored in the line.
    void attachComments(const QVector<EdsParser::CommentBlock> &blocks);

    QPointer<EdsParser> parser;
    QList<ObjectDataBase::SubEntry> pendingSubEntries;
    QList<ObjectDataBase::IndexEntry> pendingObjects;
    // Range limits of each data type met, computed once.
    QHash<quint16, QPair<QString, QString>> typeLimits;
    QStringList warnings;
};

#endif // EDSIMPORTER_H
