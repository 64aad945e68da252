#ifndef PROJECTTRANSFORMER_H
#define PROJECTTRANSFORMER_H

// Builds a new project file from a master project and a family of INI
// files: a configuration file naming include files (object files, index
// files and sub-index selections), info files and CSV object lists. The
// run is synchronous; objects that cannot be taken over as described are
// reported one by one through newError while the run goes on.
//
// Relative paths are resolved explicitly against the configuration file's
// folder (the configuration path itself against the current directory);
// the process's current directory is never changed. Both databases of a
// run, with their working copies, are destroyed when the run ends.

#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QSettings;

class ProjectTransformer : public QObject
{
    Q_OBJECT

public:
    enum TransformationResult {
        NoError = 0,
        MasterFileNotFound = 1,
        MasterFileNotSet = 2,
        ConfigFileNotFound = 3,
        ConfigFileNotSet = 4,
        ConfigFileMalformed = 5,
        OutputFileNotSet = 6,
        MasterDatabaseError = 7,
        OutputDatabaseError = 8,
        IniFileMalformed = 9,
        // Every step succeeded and the project was saved, but files named
        // by the configuration could not be read or contributed nothing.
        FilesNotUsed = 10
    };

    explicit ProjectTransformer(QObject *parent = nullptr);
    ~ProjectTransformer() override;

    void setMasterproject(const QString &path);
    void setConfigFile(const QString &path);
    void setOutputfile(const QString &path);

    // Runs the whole transformation in the calling thread; the result is
    // also kept for getLastResultText.
    int startTransformation();
    QString getLastResultText() const;

    void clearIndexSubMetaData();

signals:
    void newError(QString message);

private:
    // (target sub-index, master sub-index)
    using SubSelection = QList<QPair<quint8, quint8>>;

    int runSteps();
    QString resolve(const QString &path) const;
    int readMasterProject(QSettings &config);
    void parseIndexSubMetaData();
    int handleConfigfileImports(QSettings &config);
    bool parseIncludedIniFile(const QString &path);
    bool getSubListToUse(QSettings &include, SubSelection &selection);
    int parseSubIndicesFromIniFile(QSettings &file, SubSelection &selection);
    static void mergeSelection(SubSelection &selection, const SubSelection &more);
    bool findSubMeta(const QString &name, quint8 &sub);
    void parseObjectsFromIniFile(const QString &path, SubSelection selection);
    bool isReadableFile(const QString &path);
    void noteUnusedFile(const QString &path, const QString &reason);
    bool wasRead(const QString &path, const QString &reason);
    int handleInfoFileImports(QSettings &config);
    void parseInfoFile(const QString &path);
    void handleFileInfoGroup(QSettings &info);
    void handleDeviceInfoGroup(QSettings &info);
    void addToDescriptionSettings(const QString &item, const QString &value);
    int handleCsvFileImports(QSettings &config);
    void handleCSVFile(const QString &path);

    QString masterProject;
    QString configFile;
    QString outputFile;
    QString configFolder;
    QPointer<ObjectDataBase> masterDatabase;
    QPointer<ObjectDataBase> outputDatabase;
    QList<ObjectDataBase::INDEX_SUB_METADATA_T> subIndexMetaData;
    // The first sub-index of the cache for each "Name_sub" value.
    QHash<QString, quint8> subIndexByName;
    // Files of the run that could not be read or contributed nothing.
    QStringList unusedFiles;
    // CSV files named by the configuration that are missing or no regular
    // file; the result text names them.
    QStringList missingCsvFiles;
    // Why the configuration file could not be read (the reading layer's
    // text); empty when it was read or not found.
    QString configFileReason;
    qint32 lastResult = 0;
};

#endif // PROJECTTRANSFORMER_H
