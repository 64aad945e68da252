// Object metadata store: the key/value map of an object or sub-index is kept
// as one blob in the metadata column of Objects<N> and SubObjects<N>.

#include "objectdatabase.h"

#include <QDataStream>

namespace {
// Stream version of the blob: the Qt 5.6 format, fixed so that files stay
// readable whatever Qt version writes them.
constexpr int kMetaDataStreamVersion = 17;
} // namespace

QByteArray ObjectDataBase::encodeMetaData(const QMap<QString, QString> &map)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out.setVersion(kMetaDataStreamVersion);
    out << map;
    return blob;
}

void ObjectDataBase::decodeMetaData(const QVariant &blob, QMap<QString, QString> &map)
{
    if (blob.isNull())
        return;
    const QByteArray bytes = blob.toByteArray();
    if (bytes.isEmpty())
        return;
    // Most rows hold the empty map (a zero count) or no map at all: both
    // read as an empty map without a stream.
    if (bytes.size() < 4 || (bytes.size() == 4 && bytes == QByteArray(4, '\0'))) {
        map.clear();
        return;
    }
    QDataStream in(bytes);
    in.setVersion(kMetaDataStreamVersion);
    QMap<QString, QString> decoded;
    in >> decoded;
    // A value that is no map (the 0 a new row holds, or damaged bytes)
    // reads as an empty map.
    if (in.status() != QDataStream::Ok)
        decoded.clear();
    map = decoded;
}

bool ObjectDataBase::saveMetaData(const QString &statement, QVariantList values,
                                  const QMap<QString, QString> &metadata, const char *signature)
{
    values.prepend(encodeMetaData(metadata));
    Query q(this);
    return runCounted(q, statement, values, signature);
}

bool ObjectDataBase::saveIndexMetaData(quint8 line, quint16 index, QMap<QString, QString> metadata)
{
    // An absent row is not created: the update changes nothing.
    forgetCachedIndices(line);
    return saveMetaData(
        QStringLiteral("UPDATE %1 SET metadata = ? WHERE objectindex = ?").arg(lineTable("Objects", line)),
        {int(index)}, metadata, Q_FUNC_INFO);
}

bool ObjectDataBase::saveSubIndexMetaData(quint8 line, quint16 index, quint8 sub,
                                          QMap<QString, QString> metadata)
{
    return saveMetaData(QStringLiteral("UPDATE %1 SET metadata = ? WHERE objectindex = ? AND subindex = ?")
                            .arg(lineTable("SubObjects", line)),
                        {int(index), int(sub)}, metadata, Q_FUNC_INFO);
}
