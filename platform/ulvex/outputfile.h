#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <QByteArray>
#include <QFile>
#include <QString>

// A file written into a folder as a whole: the text goes to a new file
// beside the target, and commit() puts it under the target's name only when
// it is complete, so a failed write leaves the previous file as it was.
//
// Only a regular file is ever replaced. A target name that stands for a
// symbolic link, a FIFO, a device, a socket or a folder is refused by open()
// (and again by commit(), should the name have changed meanwhile), and
// nothing behind such a name is read or written: the new file takes the
// name's place in the folder itself, never the place of what a link points
// to. Links in the path of the folder are followed as usual.
//
// The new file is named ".<target>.zvx<process id>-<8 hex digits>.tmp"
// (the target's part shortened where the name would get too long), and
// the writing program holds a lock on it until it has its target's name.
// A program killed while it writes leaves that file behind; removeLeftovers
// removes such files of programs that no longer run.
//
// fileName() is the target; errorString() gives the reason of a failed
// open() or commit().
class OutputFile : public QFile
{
public:
    // What commit does with a file already at the target's name.
    enum Existing { ReplaceExisting, KeepExisting };

    explicit OutputFile(const QString &target, QObject *parent = nullptr);
    ~OutputFile() override;

    // Opens the new file for writing; mode must contain WriteOnly and
    // neither ReadOnly nor Append.
    bool open(OpenMode mode) override;
    // Writes out what is buffered, syncs and closes the new file, which
    // then waits complete for commit() to give it the target's name. False,
    // with the new file removed, when a write or the close failed. A writer
    // that checks the target before the rename calls it first, so that
    // between its check and the rename nothing is left but the rename.
    bool finishWriting();
    // Finishes the new file where finishWriting was not called, and gives
    // it the target's name. False, with the new file removed, when a write,
    // the close or the rename failed, or the target no longer is a regular
    // file. With KeepExisting a file that has the name meanwhile stays, and
    // the result is false.
    bool commit(Existing existing = ReplaceExisting);
    // Closes and removes the new file; the target stays as it is.
    void cancelWriting();
    // The target, also while the new file is open.
    QString fileName() const override;

    // Why name in folder may not be replaced by a new file: empty when it
    // does not exist or is a regular file, otherwise the reason ("it is a
    // symbolic link; only a regular file is replaced"). Links in folder are
    // followed.
    static QString refusalOf(const QString &path);

    // What openExisting found at a name.
    enum Found {
        Regular,       // a regular file, opened
        Missing,       // nothing of that name
        NoRegularFile, // a link, FIFO, device, socket or folder: not opened
        NotOpened      // a file that could not be opened or read
    };
    // Opens the existing file at path once, for reading or for a lock: a
    // symbolic link of that name is not followed and a FIFO is not waited on
    // (O_NOFOLLOW, O_NONBLOCK), and what was opened must be a regular file
    // (fstat). The descriptor, blocking again, or -1 with found telling why
    // and reason giving it as refusalOf does (or the system's text).
    static int openExisting(const QString &path, Found *found, QString *reason);
    // Reads the whole existing regular file at path through one descriptor
    // of openExisting, at most maxSize bytes. False when it was not found as
    // a regular file, not read, or goes on past maxSize bytes (found
    // NotOpened, reason telling which).
    static bool readExisting(const QString &path, qint64 maxSize, QByteArray &content, Found *found,
                             QString *reason);

    // Whether name is one of the new files' names.
    static bool isTemporaryName(const QByteArray &name);
    // Removes the new files that killed programs left in folder: regular
    // files whose name is a new file's name exactly, made by a process that
    // no longer runs and no longer locked. Links and other kinds of file
    // are never followed or removed. The number of files removed.
    static int removeLeftovers(const QString &folder);

    // Called with the path before each open of openExisting; lets a test
    // change what stands at a name just before it is read.
    using OpenHook = void (*)(const QString &path);
    static void setOpenHook(OpenHook hook);

    // The points of finishing and committing a new file, in order.
    enum CommitStep { Synced, Closed, Renamed };
    // Called with the target after each of them; lets a test see what
    // happens between a writer's own steps.
    using CommitHook = void (*)(CommitStep step, const QString &target);
    static void setCommitHook(CommitHook hook);

private:
    void release();

    QString mTarget;
    int mFolder = -1;
    // A second descriptor of the new file that holds its lock until the
    // file has the target's name.
    int mLock = -1;
    QByteArray mName;
    QByteArray mTemporary;
};

// A scratch file beside a target, for a writer that fills a file through a
// descriptor and then reads back what was written (a library that writes a
// whole file at a time). It has a new file's name, is created new
// (O_EXCL, O_NOFOLLOW), opened for reading and writing, and locked as
// long as it is open, so that removeLeftovers of another program leaves
// it, even one that cannot see this process. Everything goes through the
// one descriptor: whatever is put at the name meanwhile is neither read
// nor written, and changed() tells that the name no longer is the file.
class ScratchFile
{
public:
    explicit ScratchFile(const QString &target);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Creates the file; false with reason set when it cannot be made.
    bool create(QString *reason);
    // The descriptor while the file is open, else -1.
    int descriptor() const { return mFd; }
    // The file's path, empty before create().
    const QString &path() const { return mPath; }
    // Empty while the name still stands for this file; otherwise why it
    // does not ("it is a symbolic link; only a regular file is replaced",
    // "it was removed", ...).
    QString changed() const;
    // The whole content, read through the descriptor from its start; false
    // with reason set when a read failed.
    bool readAll(QByteArray &content, QString *reason) const;
    // Removes the name while it still stands for this file (something put
    // in its place stays) and closes the file.
    void remove();

private:
    QString mTarget;
    QString mPath;
    QByteArray mName;
    int mFolder = -1;
    int mFd = -1;
};

#endif // OUTPUTFILE_H
