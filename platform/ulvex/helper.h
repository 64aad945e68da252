#ifndef HELPER_H
#define HELPER_H

// General text and file helpers shared by the generators, the writers, the
// editors and the EnergyBus assistant. Every operation is static and
// reentrant.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Helper
{
public:
    // The programs keep one object for their lifetime; it only passes its
    // argument to initSettings.
    explicit Helper(quint8 settings = 0);

    // Kept for the programs' start-up sequence; there is nothing to set up.
    static void initSettings(quint8 settings);

    // Expands the formulas of a text stored for object `index`, sub-index
    // `subIndex`:
    // - "$NODEID" (any letter case), optionally followed by terms such as
    //   "+0x180" or "- 2" (numbers in decimal or with "0x"), becomes the sum
    //   as "0x" and lower-case hexadecimal digits. This layer knows no line,
    //   so the node-id is taken as 0: "$NODEID+0x180" gives "0x180", the
    //   same reading the generators give such a formula. A formula whose
    //   value would leave 0..0xFFFFFFFF is left as written.
    // - "$s" becomes `subIndex` in decimal (a device or entry number).
    // - "$z" becomes `subIndex` - 1 in decimal, the zero-based C array
    //   index of that number (0 for the number 0).
    // A text without a formula comes back unchanged. `index` is not used by
    // any formula.
    static QString substituteVariables(const QString& text, quint16 index, quint8 subIndex);

    // The C initialiser of one UTF8_STRING element: the string literal of
    // the text's UTF-8 bytes (cStringLiteral).
    static QString UTF8String2ArrayString(const QString& text);

    // A double-quoted C string literal that holds exactly the given bytes:
    // '"' and '\' escaped, every '?' written "\?" (so that no trigraph such
    // as "??/" or "??!" forms under C89, C99 or C11), and every byte outside
    // printable ASCII as a three-digit octal escape (so the literal is plain
    // ASCII, and a digit after the escape cannot join it). Every string
    // literal of the generated C is written by this one function.
    static QString cStringLiteral(const QByteArray& bytes);

    // The text encoded in UTF-8.
    static QByteArray UTF8String2ByteArray(const QString& text);

    // Rewrites the file so that every line ends with `lineEnding`, which must
    // be "\r\n", "\n" or "\r"; CR LF, LF and CR endings of the file are all
    // recognised, and a last line without an ending stays without one. The
    // new content is written to a temporary file beside the target and
    // renamed over it, so a failure leaves the file as it was. A missing file
    // is not an error (true, nothing written); an unknown ending, a name
    // that is no regular file (a symbolic link, FIFO, device or folder, whose
    // target stays untouched), a file that cannot be read or a failed write
    // gives false.
    static bool modifyLineEnding(QString filePath, QString lineEnding);
};

#endif // HELPER_H
