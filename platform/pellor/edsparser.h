#ifndef EDSPARSER_H
#define EDSPARSER_H

// Reader of the object dictionary of an EDS or DCF file (CiA 306).
//
// LoadEds reads the file once, in one pass, and checks the whole of it
// before it reports any object, so a file that is broken anywhere reports
// nothing at all: the result is false and getLastError names the file, the
// place and the fault. A file is broken when it cannot be read as text, when
// it is cut off (a section header or a key line cut at the end), or when an
// object or sub-object section lacks or misstates an entry that shapes the
// object dictionary. A file is refused too where a default, value or limit
// of a number type has more characters (as decoded) than any number of that
// type, or where the entries that compact forms copy to each of their
// elements would, counted once per element, make more text than
// MaxFileSize, or where its objects would make a project larger than the
// largest project file a save writes (estimated from above by
// ProjectRowBytes and ProjectTextFactor; the first object past that size
// is named). Sloppy but complete files are read,
// with a warning for each point (getWarnings): a SubNumber larger than the
// sub-object sections present, object list entries beyond SupportedObjects,
// listed objects without a section of their own.
//
// A good file is reported in an order that does not depend on the order of
// its sections: objects by ascending index, each object (newIndex) followed
// by its sub-objects (newSubIndex) by ascending sub-index. A variable is
// reported as the object plus one sub-object with sub-index 0 that carries
// the entries of the object's section. An array or record in compact form
// (CompactSubObj) is reported as the object only; its record carries the
// count, the object's default value and the entries of its [xxxxName] and
// [xxxxValue] sections.
//
// The other sections of the file ([FileInfo], [DeviceInfo], [Comments],
// ...) and the ";;" comment blocks inside object and sub-object sections are
// kept for the caller after LoadEds.
//
// Both signals are emitted in the calling thread, inside LoadEds.

#include "canopenrecords.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class EdsParser : public QObject
{
    Q_OBJECT

public:
    explicit EdsParser(QObject *parent = nullptr);

    // Reads the file and reports its objects; false, with nothing reported,
    // when the file cannot be read or is not a well-formed EDS or DCF.
    bool LoadEds(const QString &fileName);

    // Reads only the sections of the file, for sectionEntries, without
    // building or reporting objects; false, with getLastError set, when the
    // file cannot be read as text or is cut off.
    bool LoadSections(const QString &fileName);

    // The reason of the last failure of LoadEds; empty after a success.
    QString getLastError() const;
    // What LoadEds accepted but found wrong with the file, one text each.
    QStringList getWarnings() const;

    // The entries of a section that is no object or sub-object section, as
    // read by the last LoadEds or LoadSections: section name and keys in
    // lower case (CiA 306 matches them without regard to case), values as
    // written, trimmed; a later key of the same name wins.
    using SectionEntries = QHash<QString, QString>;
    bool hasSection(const QString &name) const;
    SectionEntries sectionEntries(const QString &name) const;

    // A block of ";;" comment lines inside the section of an object
    // (hasSub false) or a sub-object: the texts after the ";;" of its
    // lines, joined by line feeds (none after the last line).
    struct CommentBlock
    {
        quint16 index = 0;
        bool hasSub = false;
        quint8 subIndex = 0;
        QString text;
    };
    QVector<CommentBlock> getCommentBlocks() const;

    // The text of a device description or object list file, as LoadEds
    // reads it: UTF-8 when the bytes are valid UTF-8, else Windows-1252; a
    // byte-order mark and NUL or DOS end-of-file padding after the text are
    // dropped; a file that starts with a UTF-16 byte-order mark is read as
    // UTF-16. False, with a readable reason in error, when the file cannot
    // be opened, is larger than MaxFileSize or holds a NUL byte inside the
    // text (a binary file).
    static bool readTextFile(const QString &fileName, QString &text, QString &error);

    // The most characters a default, value or limit of a number type may
    // have in a file that LoadEds takes (a number with its prefix, sign,
    // blanks and a node-id formula); 0 for a type that is no number.
    static int longestNumberText(quint16 dataType);

    // The bytes of an import file, undecoded, read as readTextFile reads
    // them: a regular file opened once, never waited on, refused when it is
    // larger than MaxFileSize or goes on past it while it is read. False,
    // with bytes empty and the reason in error (the file named), otherwise.
    static bool readFileBytes(const QString &fileName, QByteArray &bytes, QString &error);

    // Files above this size are refused before they are read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // The estimate of what a file puts into a project, which LoadEds keeps
    // below the largest project file a save writes: each row (an object, a
    // sub-object, an element of a compact form) counts ProjectRowBytes
    // besides its texts, and each byte of the file's texts, and of the
    // texts a compact form copies to its elements, ProjectTextFactor bytes.
    // Both are above what the larger form of a saved project, the text
    // form, takes: a row of it writes every column under a key of its own,
    // and a text grows by its escapes and by a variable name derived from it.
    static constexpr qint64 ProjectRowBytes = 1024;
    static constexpr qint64 ProjectTextFactor = 5;

signals:
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    bool read(const QString &fileName, bool buildRecords);

    QString lastError;
    QStringList warnings;
    QHash<QString, SectionEntries> otherSections;
    QVector<CommentBlock> commentBlocks;
};

#endif // EDSPARSER_H
