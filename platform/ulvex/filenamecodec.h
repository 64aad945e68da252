#ifndef FILENAMECODEC_H
#define FILENAMECODEC_H

// File names are bytes to the system, and a name need not be valid UTF-8
// (a folder copied from an older system in Latin-1, say). Qt turns names,
// command-line arguments and other local 8-bit text into QString through
// the codec for the locale; its UTF-8 codec replaces every invalid byte by
// U+FFFD, so such a name can be neither found nor written again.
//
// The codec installed here reads UTF-8 as usual but keeps each byte that is
// not part of a valid UTF-8 sequence as one character of its own (a lone
// low surrogate U+DC80 to U+DCFF), and writes those characters back as the
// same bytes. QFile::decodeName and QFile::encodeName (and every path Qt
// hands to the system) then give back exactly the bytes that were read.
#include <QByteArray>
#include <QString>

namespace FileNameCodec {

// Makes this codec the codec for the locale when the locale's own codec is
// UTF-8 (which Qt also uses for the C locale); a locale with another
// encoding keeps its codec. Call it at the start of main, before file names
// or arguments are decoded. Calling it again changes nothing.
void install();

// The same conversion for any bytes, whatever codec is installed: text in
// which every byte of bytes is kept, and the bytes of such a text again
// (toBytes(fromBytes(b)) == b for all b). For contents that must pass
// through unchanged, such as text of the user's in a file that is
// regenerated.
QString fromBytes(const QByteArray &bytes);
QByteArray toBytes(const QString &text);

} // namespace FileNameCodec

#endif // FILENAMECODEC_H
