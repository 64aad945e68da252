#ifndef CHECKEDIMAGES_H
#define CHECKEDIMAGES_H

// The project file images that passed SQLite's full integrity check, known
// by their byte length and their ProjectFileHash. The check reads every
// page, index and row of a file, which costs more than the rest of an open;
// a file whose bytes were checked before (by the save that wrote them, or
// by an earlier open) need not be checked again. A file changed in any
// byte has another hash and is checked as any other.
//
// The list is a small file of the user's own (in the cache folder, newest
// entry first, at most kMaxEntries), replaced whole at every change. A list
// that cannot be read or written is taken as empty: the check then runs.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace CheckedImages {

constexpr int kMaxEntries = 32;

// Whether an image of length bytes with hash passed the full check before.
bool contains(qint64 length, const QByteArray &hash);
// Notes that the image of length bytes with hash passed the full check.
void record(qint64 length, const QByteArray &hash);
// The file that holds the list.
QString listPath();

} // namespace CheckedImages

#endif // CHECKEDIMAGES_H
