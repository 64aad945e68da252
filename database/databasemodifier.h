#ifndef DATABASEMODIFIER_H
#define DATABASEMODIFIER_H

// Settings modifier files: small text files that set general and J1939
// settings of an open project, one "table:item:value" line per setting.
// Empty lines and lines starting with "#" are skipped, and so is every line
// that does not give exactly three fields or names another table. The file
// is decoded as the importers decode theirs: UTF-8, else Windows-1252.

#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

class DatabaseModifier : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseModifier(ObjectDataBase *database);
    ~DatabaseModifier() override;

    // Accepts an existing, readable regular file of more than 10 bytes; a
    // refused path leaves the one stored before. The file is not opened
    // here: applyModifierFile reads it, once.
    bool setModifierFile(QString path);
    // Writes the file's settings into the project. True when at least one
    // setting was written and none was refused; the first refused line stops
    // the run and becomes the last error.
    bool applyModifierFile();
    // The line whose setting was refused last.
    QString getLastError() const;
    // Why the file itself was refused or could not be read, naming it;
    // empty when it was not.
    QString fileError() const;

private:
    QPointer<ObjectDataBase> mObjectDataBase;
    QString mModifierFile;
    QString mLastError;
    QString mFileError;
};

#endif // DATABASEMODIFIER_H
