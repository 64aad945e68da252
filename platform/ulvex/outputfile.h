#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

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
// fileName() is the target; errorString() gives the reason of a failed
// open() or commit().
class OutputFile : public QFile
{
public:
    explicit OutputFile(const QString &target, QObject *parent = nullptr);
    ~OutputFile() override;

    // Opens the new file for writing; mode must contain WriteOnly and
    // neither ReadOnly nor Append.
    bool open(OpenMode mode) override;
    // Writes out what is buffered, closes the new file and gives it the
    // target's name. False, with the new file removed, when a write, the
    // close or the rename failed, or the target no longer is a regular file.
    bool commit();
    // Closes and removes the new file; the target stays as it is.
    void cancelWriting();
    // The target, also while the new file is open.
    QString fileName() const override;

    // Why name in folder may not be replaced by a new file: empty when it
    // does not exist or is a regular file, otherwise the reason ("it is a
    // symbolic link; only a regular file is replaced"). Links in folder are
    // followed.
    static QString refusalOf(const QString &path);

private:
    void release();

    QString mTarget;
    int mFolder = -1;
    QByteArray mName;
    QByteArray mTemporary;
};

#endif // OUTPUTFILE_H
