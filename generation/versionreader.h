#ifndef VERSIONREADER_H
#define VERSIONREADER_H

#include <QObject>
#include <QString>

// Reads the tool version that the installed protocol stack requires (and the
// version it states of itself) from one of its feature description files.
class VersionReader : public QObject
{
    Q_OBJECT

public:
    explicit VersionReader(QObject *parent = nullptr);

    // Stores the path when a file exists there; otherwise keeps the old one.
    bool setFeatureFile(QString path);
    // The text of the first required_tool_version element, untrimmed; "0.0"
    // when the file cannot be read or parsed or has no such element.
    QString getReqiuredToolVersion();
    // The same for the first element named version.
    QString getCurrentVersion();

private:
    QString firstElementText(const QString &tag) const;

    QString mFeatureFile;
};

#endif // VERSIONREADER_H
