#ifndef CLIPROJECTHANDLER_H
#define CLIPROJECTHANDLER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class GeneratorMainHandler;
class ObjectDataBase;

// The project operations of a console run: open a project file, import one
// object file into it, apply a settings modifier file and save it. They
// work on one project database (the generation handler's own); a
// successful open points the generation handler at that database with the
// project's folder as output directory and the project's name.
//
// Every operation returns whether it succeeded; lastError() tells why one
// failed. Nothing is shown to the user: the console front end turns the
// results into its messages and exit codes.
class CliProjectHandler : public QObject
{
    Q_OBJECT

public:
    CliProjectHandler(ObjectDataBase *database, GeneratorMainHandler *handler,
                      QObject *parent = nullptr);
    ~CliProjectHandler() override;

    // Reads the project text form file into the database.
    bool openTextBasedProject(QString path);
    // Opens an SQLite project file (the database's own open).
    bool openSqlBasedProject(QString path);
    // Imports an object list (csv, with acceptIcsv also icsv) or a device
    // description (eds, dcf; any letter case) into line 0, objects 0x1000 to
    // 0xBFFF, and returns when the import has ended; false when nothing
    // could be imported or the importer reported an error.
    bool setImportFile(QString path, bool acceptIcsv = false);
    // The notes of the last import: rows it could not take, values it
    // filled in, what it found wrong but accepted in the file.
    QStringList importNotes() const;
    // What the open of the project file mended in it (see OpenNotes).
    QStringList openNotes() const;
    // Applies a settings modifier file; settings written before a failing
    // line stay written.
    bool applyDbModifier(QString path);
    // Writes the project back to the file it was opened from.
    bool saveProject();
    // The sentence naming what a save of the project to its text-form file
    // would not keep; empty for a project file of the SQLite form and for a
    // project the text form keeps whole.
    QString textFormLossNotice() const;

    QString outputDirectory() const;
    QString projectName() const;
    QString projectFilePath() const;
    QString lastError() const;

public slots:
    // Opens the project file (a relative path counts from the current
    // folder), applies the project corrections and marks the project for
    // the new init structures.
    bool openProject(QString filePath);

private:
    bool fail(const char *operation, const QString &error);

    QPointer<ObjectDataBase> mDataBase;
    QPointer<GeneratorMainHandler> mHandler;
    QString mOutputDirectory;
    QString mProjectName;
    QString mProjectFilePath;
    QString mLastError;
    QStringList mImportNotes;
};

#endif // CLIPROJECTHANDLER_H
