#ifndef EDSIMPORTER_H
#define EDSIMPORTER_H

// Importer of EDS and DCF files (CiA 306). EdsParser reads the file once;
// the importer collects its objects and sub-objects and writes them into
// the target line in one batch, then stores the file, device and comment
// information of the same reading, creates default PDO objects for the PDO
// counts the file announces (those inside the index range), and turns ";;" comment blocks inside object
// sections into descriptions.

#include "basedataimporter.h"
#include "canopenrecords.h"
#include "edsparser.h"
#include "importedobject.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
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
    // run, and what the run filled in (an identity number of 0x1018 taken
    // from [DeviceInfo]); also written to the debug output.
    QStringList getWarnings() const;
    QList<ImportedObject::VariableNames::Fallback> nameFallbacks() const override;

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
    // The limits a sub-object takes from the LowLimit and HighLimit entries
    // of its section (given: either is present); a side without a bound
    // keeps the data type's range.
    void setLimits(ObjectDataBase::SUBINDEX_DATA_T &sub, bool given, const QString &low, const QString &high);
    // Vendor-ID, product code or revision number (0x1018 sub-index 1 to 3)
    // that the file gives no value: the number its [DeviceInfo] states, when
    // it states one; noted. A text that is no number of the sub-index's type,
    // or longer than the reader takes for one, is noted and not taken.
    void takeIdentityFromDeviceInfo(quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub);
    // The same numbers for sub-indices 1 to 3 that the file has not at all
    // (or has no object 0x1018 for): each number other than 0 creates its
    // sub-index, noted alike, with the object and its sub-index 0 where the
    // line has none; a sub-index 0 that counts fewer entries is raised.
    // Written at once. Where 0x1018 is no record (a variable or an array),
    // nothing is made and each number not taken is noted; so is each text
    // that is no UNSIGNED32 number.
    void addIdentityFromDeviceInfo();
    void queueSub(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T sub);
    // Writes the device information of the sections the parser read; true
    // when the file has a [DeviceInfo] section.
    bool writeDeviceInfo(const EdsParser &sections);
    // The PDO objects the counts of [DeviceInfo] announce and the file
    // lacks, each only where its index lies inside the run's range.
    void createDefaultPdoObjects();
    // Takes the comment blocks of the file, so that the records of this
    // run get their descriptions as they are queued.
    void takeComments(const QVector<EdsParser::CommentBlock> &blocks);
    // The blocks for sections that this run did not write, in their order.
    QVector<EdsParser::CommentBlock> laterComments() const;
    // Attaches comment blocks to objects and sub-objects stored in the line.
    void attachComments(const QVector<EdsParser::CommentBlock> &blocks);
    // Writes the queued records as one batch and forgets them.
    void writePending();

    QPointer<EdsParser> parser;
    // The records not yet written: the current object always stays until
    // the next one comes, as its sub-objects may still change it.
    QList<ObjectDataBase::SubEntry> pendingSubEntries;
    QList<ObjectDataBase::IndexEntry> pendingObjects;
    // The comment blocks of the file and the description each address of
    // this run gets from them (sub-index keys (index << 8) | sub); which of
    // their addresses this run wrote.
    QVector<EdsParser::CommentBlock> comments;
    QHash<quint16, QString> objectComments;
    QHash<quint32, QString> subComments;
    QSet<quint16> commentedObjectsQueued;
    QSet<quint32> commentedSubsQueued;
    // The arrays and records of the file whose sub-index 0 has a section of
    // its own: their object's block describes the object alone, as the
    // writer gives each of them a block of its own.
    QSet<quint16> sub0Sections;
    // The object the parser reported last, whose sub-objects follow.
    quint16 reportedIndex = 0;
    CANopen::ObjectCode reportedCode = CANopen::VAR;
    QString reportedName;
    // The variable names of the target line and those this run derives.
    ImportedObject::VariableNames variableNames;
    bool commentsTaken = false;
    // Range limits of each data type met, computed once.
    QHash<quint16, QPair<QString, QString>> typeLimits;
    QStringList warnings;
    QStringList identityNotes;
    // The objects of the file inside the index range.
    int objectsTaken = 0;
    // Whether the file has object 0x1018, and which of its sub-indices.
    bool identityObjectRead = false;
    CANopen::ObjectCode identityObjectCode = CANopen::VAR;
    QSet<quint8> identitySubsRead;
};

#endif // EDSIMPORTER_H
