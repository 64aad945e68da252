#ifndef REGULARFILE_H
#define REGULARFILE_H

// Reading files that a user or another program names: only a regular file
// (or a link to one) is opened, so a FIFO never blocks the reader and a
// device such as /dev/zero is never read without end.

#include <QFile>
#include <QString>

namespace RegularFile {

// The largest project file, or project text form, that is read: a larger
// one is refused before it is copied or read.
constexpr qint64 kMaxProjectFileSize = qint64(1) << 30;

// Whether path names a regular file; a link is followed, a link to a FIFO,
// a device or a folder gives false. The file is not opened.
bool isRegular(const QString &path);

// Opens the regular file at path for reading into file. A FIFO, device,
// socket or folder (also behind a link) is refused without waiting, as is a
// file larger than maxSize bytes. error gets the reason of a refusal.
bool open(const QString &path, qint64 maxSize, QFile &file, QString &error);

} // namespace RegularFile

#endif // REGULARFILE_H
