#ifndef PROJECTFILESTATE_H
#define PROJECTFILESTATE_H

// What a program knows of a project file it opened or wrote: its size, its
// modification time and a hash of its bytes. A save compares it with the
// file it is about to replace, so that it never writes over what another
// program saved in between.

#include <QByteArray>
#include <QString>

#include <memory>

struct XXH3_state_s;

// The hash of a project file's bytes (XXH3, 128 bits). It only tells
// whether a file is the one this program read or wrote before (in memory,
// and in the user's own list of checked images, see CheckedImages), so it
// guards against accidents, not against an attacker.
class ProjectFileHash
{
public:
    ProjectFileHash();
    ~ProjectFileHash();
    ProjectFileHash(const ProjectFileHash &) = delete;
    ProjectFileHash &operator=(const ProjectFileHash &) = delete;

    void addData(const char *data, qint64 size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // The hash of the bytes added so far (16 bytes).
    QByteArray result() const;

    static QByteArray hash(const QByteArray &data);

private:
    struct StateDeleter
    {
        void operator()(XXH3_state_s *state) const;
    };
    std::unique_ptr<XXH3_state_s, StateDeleter> mState;
};

struct ProjectFileState
{
    // The file described; empty when nothing is known.
    QString path;
    // -1: there was no file at the path.
    qint64 size = -1;
    // Modification time in nanoseconds since the epoch.
    qint64 modifiedNs = 0;
    // Empty when the bytes were not hashed (or there was no file).
    QByteArray hash;
    // Where path was a symbolic link: the file it led to (absolute, every
    // link resolved), which is the file described; empty otherwise.
    QString linkTarget;

    bool isKnown() const { return !path.isEmpty(); }
    // Whether other has the same size, modification time and bytes; the
    // bytes are compared when both states hold a hash.
    bool sameFile(const ProjectFileState &other) const;
    // Whether name is the path described (both made absolute and clean).
    bool describes(const QString &name) const;

    // The file at path as it is now, read whole (or, without withHash, only
    // its size and time); size -1 when there is none.
    static ProjectFileState of(const QString &path, bool withHash = true);
    // The open file fd (read from its start) named path; size -1 for fd -1.
    static ProjectFileState ofDescriptor(int fd, const QString &path, bool withHash = true);
    // The open file fd named path, whose size bytes the caller has read
    // and hashed; a descriptor of -1 (a file in the program's resources)
    // gives no time.
    static ProjectFileState ofReadFile(int fd, const QString &path, qint64 size, const QByteArray &hash);

    // The regular file that the symbolic link path leads to, when it is the
    // open file fd (or, for fd -1, any regular file); empty when path is no
    // link or leads elsewhere.
    static QString linkedFile(const QString &path, int fd = -1);
};

#endif // PROJECTFILESTATE_H
