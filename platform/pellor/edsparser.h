#ifndef EDSPARSER_H
#define EDSPARSER_H

// Reader of the object dictionary of an EDS or DCF file (CiA 306).
//
// LoadEds reads and checks the whole file first and only then reports its
// objects, so a file that is broken anywhere reports nothing at all: the
// result is false and getLastError names the file, the place and the fault.
// A good file is reported in an order that does not depend on the order of
// its sections: objects by ascending index, each object (newIndex) followed
// by its sub-objects (newSubIndex) by ascending sub-index. A variable is
// reported as the object plus one sub-object with sub-index 0 that carries
// the entries of the object's section. A compact array (CompactSubObj) is
// reported as the object only; its record carries the count.
//
// Both signals are emitted in the calling thread, inside LoadEds.

#include "canopenrecords.h"

#include <QObject>
#include <QString>

class EdsParser : public QObject
{
    Q_OBJECT

public:
    explicit EdsParser(QObject *parent = nullptr);

    // Reads the file and reports its objects; false, with nothing reported,
    // when the file cannot be read or is not a well-formed EDS or DCF.
    bool LoadEds(const QString &fileName);

    // The reason of the last failure of LoadEds; empty after a success.
    QString getLastError() const;

    // The text of a device description or object list file, as LoadEds
    // reads it: UTF-8 when the bytes are valid UTF-8, else Windows-1252; a
    // byte-order mark and NUL or DOS end-of-file padding after the text are
    // dropped; a file that starts with a UTF-16 byte-order mark is read as
    // UTF-16. False, with a readable reason in error, when the file cannot
    // be opened, is larger than MaxFileSize or holds a NUL byte inside the
    // text (a binary file).
    static bool readTextFile(const QString &fileName, QString &text, QString &error);

    // Files above this size are refused before they are read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

signals:
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    QString lastError;
};

#endif // EDSPARSER_H
