#ifndef REGULARFILE_H
#define REGULARFILE_H

// Reading files that a user, a project or another program names: only a
// regular file (or a link to one) is opened, so a FIFO never blocks the
// reader and a device such as /dev/zero is never read without end. The
// name is opened once as a path only (which opens nothing behind it), that
// descriptor is checked (fstat), and only then is the file opened for
// reading through it, so a name changed between any earlier test and the
// open cannot make the reader wait, open a device or read something else.
// A read is bounded by the bytes read, not by the size the file reports.

#include <QFile>
#include <QString>

namespace RegularFile {

// The largest project file, or project text form, that is read: a larger
// one is refused before it is copied or read.
constexpr qint64 kMaxProjectFileSize = qint64(1) << 30;

// Whether path names a regular file; a link is followed, a link to a FIFO,
// a device or a folder gives false. The file is not opened.
bool isRegular(const QString &path);

// Whether open follows a symbolic link at the name itself (links in the
// folders of the path are followed either way).
enum Links { FollowLinks, RefuseLinks };

// Opens the regular file at path for reading into file. A FIFO, device,
// socket or folder (also behind a link) is refused without waiting, as is a
// file larger than maxSize bytes, and with RefuseLinks a symbolic link at
// the name. error gets the reason of a refusal (which names the path for a
// file that is no regular file), or the system's text.
bool open(const QString &path, qint64 maxSize, QFile &file, QString &error, Links links = FollowLinks);

// Whether path names a regular file of at most maxSize bytes, found as
// open finds it (the name is opened as a path only, nothing behind it);
// error gets the reason open would give. The file is not read.
bool check(const QString &path, qint64 maxSize, QString &error);

// Reads the rest of file (named path) into bytes, at most maxSize bytes:
// one that goes on past them is refused with error naming path, and
// bytes is left empty, as on a read error; pastBound (when given) tells
// the two apart.
bool readAll(QIODevice &file, const QString &path, qint64 maxSize, QByteArray &bytes, QString &error,
             bool *pastBound = nullptr);

// Reads the rest of file into bytes, at most maxSize bytes; more tells
// whether the file goes on past them (what lies beyond is not kept). False,
// with bytes empty and error the system's text, on a read error.
bool readPart(QIODevice &file, qint64 maxSize, QByteArray &bytes, bool &more, QString &error);

// Called by open and check with the path right before the name is opened; lets a
// test change what the name stands for at that point.
using OpenHook = void (*)(const QString &path);
void setOpenHook(OpenHook hook);

} // namespace RegularFile

#endif // REGULARFILE_H
