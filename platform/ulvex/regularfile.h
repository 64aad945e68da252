#ifndef REGULARFILE_H
#define REGULARFILE_H

// Reading files that a user, a project or another program names: only a
// regular file (or a link to one) is opened, so a FIFO never blocks the
// reader and a device such as /dev/zero is never read without end. The
// name is opened once, without waiting, and what was opened is checked
// (fstat) and read through that one descriptor, so a name changed between
// any earlier test and the open cannot make the reader wait or read
// something else.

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
// file larger than maxSize bytes. error gets the reason of a refusal (which
// names the path for a file that is no regular file), or the system's text.
bool open(const QString &path, qint64 maxSize, QFile &file, QString &error);

// Called by open with the path right before the name is opened; lets a
// test change what the name stands for at that point.
using OpenHook = void (*)(const QString &path);
void setOpenHook(OpenHook hook);

} // namespace RegularFile

#endif // REGULARFILE_H
