#ifndef CANOPENRECORDS_H
#define CANOPENRECORDS_H

// The two records with which EdsParser hands the entries of an EDS or DCF
// file to its users: one CANopen::CANopenIndex per object and one
// CANopenSubindex per sub-object. Both are plain values; texts are the
// file's texts as written (trimmed), so $NODEID formulas and access type
// spellings reach the caller unchanged.

#include "cantypes.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace CANopen {

struct CANopenIndex
{
    quint16 index = 0;
    // VAR, ARRAY or RECORD. DOMAIN, DEFTYPE and NULL objects are reported as
    // VAR, DEFSTRUCT objects as RECORD.
    ObjectCode objectCode = VAR;
    // The object's DataType entry; 0 (no data type) when the section has
    // none, as arrays and records usually do.
    quint16 dataType = 0;
    QString parameterName;
    // CompactSubObj: the number of sub-objects 1..n of an array or record
    // in compact form, 0 when the object is not compact.
    quint8 compactSubObj = 0;
    // AccessType and PDOMapping of the object section (they describe the
    // elements of a compact array); empty and false when absent.
    QString accessType;
    bool pdoMapping = false;
    // DefaultValue of the object section: the default of every element of
    // a compact form that its [xxxxValue] section does not set.
    QString defaultValue;
    bool defaultValueGiven = false;
    // LowLimit and HighLimit of the object section of a compact form (they
    // bound each of its elements), as for a sub-object: limitsGiven when
    // either entry is present, the other side then the data type's range.
    QString lowLimit;
    QString highLimit;
    bool limitsGiven = false;
    // Entries of the [xxxxName] and [xxxxValue] sections of an object in
    // compact form, by element sub-index (1..compactSubObj).
    QMap<quint8, QString> compactNames;
    QMap<quint8, QString> compactValues;
};

} // namespace CANopen

struct CANopenSubindex
{
    quint16 index = 0;
    quint8 subIndex = 0;
    quint16 dataType = 0;
    QString accessType;
    QString parameterName;
    QString defaultValue;
    // ParameterValue of a DCF; empty in an EDS.
    QString parameterValue;
    QString denotation;
    QString lowLimit;
    QString highLimit;
    // A DefaultValue entry is present.
    bool defaultValueGiven = false;
    // A LowLimit or a HighLimit entry is present; when the file gives only
    // one of them, the other is the range limit of the data type.
    bool limitsGiven = false;
    // ObjFlags bit 1 ("refuse read on scan") and bit 0 ("refuse write on
    // download").
    bool refuseRead = false;
    bool refuseWrite = false;
    bool pdoMapping = false;
};

Q_DECLARE_METATYPE(CANopen::CANopenIndex)
Q_DECLARE_METATYPE(CANopenSubindex)

#endif // CANOPENRECORDS_H
