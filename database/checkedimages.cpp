#include "checkedimages.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The first line of the list; a file without it is no list of ours.
const QByteArray kHeader = QByteArrayLiteral("checked project images 1");

struct Entry
{
    qint64 length;
    QByteArray hash;
};

// The entries of the list file; empty when it is missing, unreadable or
// not a list. Lines that do not read as an entry are left out.
QList<Entry> readList()
{
    QList<Entry> entries;
    // A list of the largest size takes well under this bound. Only a
    // regular file is read: a FIFO or device put in its place is passed over
    // without waiting, as a list that is missing.
    constexpr qint64 kMaxListSize = 16 * 1024;
    const QString path = CheckedImages::listPath();
    QFile file;
    QString error;
    QByteArray content;
    if (!RegularFile::open(path, kMaxListSize, file, error, RegularFile::RefuseLinks)
        || !RegularFile::readAll(file, path, kMaxListSize, content, error))
        return entries;
    const QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return entries;
    for (int i = 1; i < lines.size() && entries.size() < CheckedImages::kMaxEntries; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() != 2)
            continue;
        bool ok = false;
        const qint64 length = fields.at(0).toLongLong(&ok);
        const QByteArray hash = QByteArray::fromHex(fields.at(1));
        if (ok && length >= 0 && !hash.isEmpty() && hash.toHex() == fields.at(1))
            entries.append({length, hash});
    }
    return entries;
}

} // namespace

namespace CheckedImages {

QString listPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/checked-images");
}

bool contains(qint64 length, const QByteArray &hash)
{
    if (hash.isEmpty())
        return false;
    const QList<Entry> entries = readList();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const Entry &entry) { return entry.length == length && entry.hash == hash; });
}

void record(qint64 length, const QByteArray &hash)
{
    if (hash.isEmpty() || length < 0)
        return;
    QList<Entry> entries = readList();
    // The image comes first; an older line of it goes.
    if (!entries.isEmpty() && entries.first().length == length && entries.first().hash == hash)
        return;
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).length == length && entries.at(i).hash == hash)
            entries.removeAt(i);
    }
    entries.prepend({length, hash});
    while (entries.size() > kMaxEntries)
        entries.removeLast();

    const QString path = listPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QByteArray content = kHeader + '\n';
    for (const Entry &entry : qAsConst(entries))
        content += QByteArray::number(entry.length) + ' ' + entry.hash.toHex() + '\n';
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        file.commit();
}

} // namespace CheckedImages
