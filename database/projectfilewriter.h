#ifndef PROJECTFILEWRITER_H
#define PROJECTFILEWRITER_H

// Replaces a project file so that at every instant its path holds either the
// previous file or the new one, whole:
//  1. the new content is written to a temporary file beside the target;
//  2. the previous file is kept as "<path>.bak" by a hard link to it (or,
//     where the file system has none, by a synced copy), without removing
//     the target;
//  3. the temporary file is synced and closed, and the target, locked, is
//     checked last just before the new file is renamed over it.
// A failure before the rename leaves the target as it was. Only a regular
// file is replaced: a target name that is a link, a FIFO or a device is
// refused with its reason, and nothing behind it is read or written.
// Temporary files that killed saves left in the folder are removed first.
//
// The target is locked for the last steps: another save waits for it, and
// one that does not get it within its wait (a save that stalls elsewhere)
// is refused, never run beside it. A save over the file a program opened is
// told what the file was then (expectTarget): the locked target is compared
// with that state, and the save is refused when another program changed or
// replaced the file meanwhile. A save whose file would be larger than an
// open reads is refused before anything is replaced. A project opened
// through a symbolic link is saved to the file the link led to at the open,
// as long as the link still leads there; the link itself stays.

#include "outputfile.h"
#include "projectfilestate.h"

#include <QString>

#include <memory>

class ProjectFileWriter
{
public:
    // The points between the steps of a save, in order.
    // Written: synced and closed; Checked: the last look at the target,
    // after which only the rename follows.
    enum Step { Opened = 1, Written = 2, BackupKept = 3, Checked = 4, Committed = 5 };
    // Called after each step of every save with the target's path; lets a
    // test stop a save at each step.
    using StepHook = void (*)(Step step, const QString &path);
    static void setStepHook(StepHook hook);
    // The largest file a save puts in place: by default the largest an
    // open reads (RegularFile::kMaxProjectFileSize); a test sets a small
    // one, 0 the default again.
    static void setMaxSize(qint64 bytes);
    // How long a save waits at most for another save's lock of the target
    // before it is refused, by default.
    static constexpr int DefaultLockWaitMs = 10000;
    // Whether another program holds a lock of the file at path now, so that
    // a save could not take its own. No file, or one that is no regular
    // file or cannot be locked, is held by none. The look takes the lock
    // for an instant and lets it go.
    static bool isLockedElsewhere(const QString &path);

    explicit ProjectFileWriter(const QString &path);
    ~ProjectFileWriter();
    ProjectFileWriter(const ProjectFileWriter &) = delete;
    ProjectFileWriter &operator=(const ProjectFileWriter &) = delete;

    // Creates the temporary file; false (errorString set) when it cannot.
    // Called after expectTarget.
    bool open();
    // Appends to the temporary file; false at the first failed write.
    // Beyond the largest size nothing more is written, and commit refuses.
    bool write(const QByteArray &data);
    // Keeps the backup and puts the new file in place; false (the target
    // unchanged) when anything failed.
    bool commit();

    // The target must still be the file state describes when the new file
    // takes its place; commit refuses otherwise.
    void expectTarget(const ProjectFileState &state);
    // How long commit waits for another save's lock (at least one try;
    // DefaultLockWaitMs unless set). A program whose thread must not stop
    // for long tries once and waits in its own way.
    void setLockWait(int milliseconds);
    // Whether commit refused because of another program: the target was not
    // the expected file, or another save held it (errorString says so).
    bool targetChanged() const;
    // The file that commit put in place: what was written, with its time.
    ProjectFileState written() const;

    // The reason of the last failure, with the system's own text.
    QString errorString() const;

private:
    void step(Step step) const;
    void fail(const QString &reason);
    // Keeps the locked previous file (descriptor previous, -1 for none).
    bool keepBackup(int previous);
    void refuseChangedTarget();
    // Refuses for another program's sake; text takes the saved name.
    void refuseForOther(const QString &text);
    // Whether the saved name still leads to the file that is replaced.
    bool linkStillLeadsToTarget() const;

    // The name the save was asked for, and the file it replaces: the same,
    // but for a project opened through a link.
    QString mPath;
    QString mTarget;
    std::unique_ptr<OutputFile> mFile;
    bool mFailed = false;
    QString mError;
    ProjectFileState mExpected;
    int mLockWaitMs = DefaultLockWaitMs;
    bool mTargetChanged = false;
    ProjectFileHash mHash;
    qint64 mWrittenBytes = 0;
    ProjectFileState mWritten;
};

#endif // PROJECTFILEWRITER_H
