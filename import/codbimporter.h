#ifndef CODBIMPORTER_H
#define CODBIMPORTER_H

// Importer of CANopen profile databases in the CODB text form: one object
// or sub-object per line, fields separated by ":". Field 0 is the index,
// field 1 the sub-index (empty on an object line); the others hold name,
// category, object code, data type, access, allowed access types, limits,
// default value and PDO mapping. "#" lines are comments; "$tttt=ssss"
// lines copy object ssss to tttt, only when the copies flag is set.
//
// The CiA 301 and 302 profiles are compiled in as ":/codb/v301.codb" and
// ":/codb/v302.codb".

#include "basedataimporter.h"

#include <QStringList>

class CODBImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CODBImporter();

    QString getLastError() override;

    // Object-copy lines are carried out only while this is set; call
    // before startImport.
    void setMultipleObjectsFlag(bool flag);

    // Registers the compiled-in profile databases under ":/codb/"; the
    // constructor calls it, a caller that lists them first may too.
    static void initResources();

public slots:
    void doImport() override;

private:
    // False, with error naming the file and the line, when the lines would
    // make a project larger than a save writes.
    bool withinProjectBound(const QString &text, QString &error) const;
    bool handleAssignmentLine(const QString &line);
    bool handleImportLine(const QString &line);
    bool importIndex(quint16 index, const QStringList &fields);
    bool importVariable(quint16 index, const QString &name, const QString &category, const QStringList &fields);
    bool importSubIndex(quint16 index, quint8 subIndex, const QStringList &fields);

    bool inRange(quint16 index) const;

    bool multipleObjectsFlag = false;
};

#endif // CODBIMPORTER_H
