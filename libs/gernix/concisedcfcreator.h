#ifndef CONCISEDCFCREATOR_H
#define CONCISEDCFCREATOR_H

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QSettings;

// Gathers the objects of one EDS or DCF file for a concise DCF: merges the
// indices of the mandatory, optional and manufacturer object lists into one
// sorted list and locates the section of each listed object.
class ConciseDcfCreator : public QObject
{
    Q_OBJECT

public:
    explicit ConciseDcfCreator(const QString& path);
    ~ConciseDcfCreator() override;

    // Reads and locates the objects. The concise DCF itself is not built
    // yet, so the result is always false.
    bool collectObjects();
    // Appends the indices listed in section to indices.
    bool readObjectList(QVector<quint16>& indices, const QString& section);

private:
    QString mPath;
    std::unique_ptr<QSettings> mSettings;
};

#endif // CONCISEDCFCREATOR_H
