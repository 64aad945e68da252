#include "versionreader.h"

#include "featureset.h"
#include "regularfile.h"

#include <QDomDocument>
#include <QFile>

VersionReader::VersionReader(QObject *parent)
    : QObject(parent)
{
}

bool VersionReader::setFeatureFile(QString path)
{
    if (!QFile::exists(path))
        return false;
    mFeatureFile = path;
    return true;
}

QString VersionReader::getReqiuredToolVersion()
{
    return firstElementText(QStringLiteral("required_tool_version"));
}

QString VersionReader::getCurrentVersion()
{
    return firstElementText(QStringLiteral("version"));
}

QString VersionReader::firstElementText(const QString &tag) const
{
    QString result = QStringLiteral("0.0");
    // Only a regular file is read, never a FIFO waited on.
    QFile file;
    QString reason;
    if (mFeatureFile.isEmpty() || !RegularFile::open(mFeatureFile, kMaxFeatureFileSize, file, reason))
        return result;
    QDomDocument document;
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed)
        return result;
    const QDomNodeList elements = document.elementsByTagName(tag);
    if (!elements.isEmpty()) {
        // The character data of the first child when that is text; an
        // element without text has the empty value.
        const QDomNode first = elements.at(0).firstChild();
        result = first.isText() ? first.toText().data() : QString(QLatin1String(""));
    }
    return result;
}
