#include "projecttransformer.h"

#include "csvimporter.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace {

const QString MetaGroup = QStringLiteral("Group_obj");
const QString MetaName = QStringLiteral("Name_sub");

// Names of INI files in the configuration family end in lower-case "ini";
// no dot is needed before it.
bool namesIniFile(const QString &value)
{
    return value.endsWith(QLatin1String("ini"));
}

// A group counts only when it holds at least one key.
bool hasGroup(QSettings &settings, const QString &group)
{
    return settings.childGroups().contains(group);
}

// The keys of a group with their values as text, in the reader's order.
QList<QPair<QString, QString>> groupEntries(QSettings &settings, const QString &group)
{
    QList<QPair<QString, QString>> entries;
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys)
        entries.append({key, settings.value(key).toString()});
    settings.endGroup();
    return entries;
}

// The largest INI file of the configuration family that is read.
constexpr qint64 kMaxIniFileSize = qint64(64) << 20;

// An INI file of the configuration family, read from a private copy: the
// file is opened once, without waiting, and only a regular file is read, at
// most kMaxIniFileSize bytes, so a FIFO put at its name meanwhile is never
// waited on. A file that cannot be read gives no groups, and reason() the
// reading layer's reason.
class IniFile
{
public:
    explicit IniFile(const QString &path)
    {
        QFile file;
        QByteArray bytes;
        if (!mCopy.open())
            mReason = mCopy.errorString();
        else if (RegularFile::open(path, kMaxIniFileSize, file, mReason)
                 && RegularFile::readAll(file, path, kMaxIniFileSize, bytes, mReason))
            mCopy.write(bytes);
        mCopy.flush();
        mSettings = std::make_unique<QSettings>(mCopy.fileName(), QSettings::IniFormat);
    }
    QSettings &settings() { return *mSettings; }
    // Empty when the file was read.
    const QString &reason() const { return mReason; }

private:
    QTemporaryFile mCopy;
    std::unique_ptr<QSettings> mSettings;
    QString mReason;
};

} // namespace

ProjectTransformer::ProjectTransformer(QObject *parent)
    : QObject(parent)
{
}

ProjectTransformer::~ProjectTransformer() = default;

void ProjectTransformer::setMasterproject(const QString &path)
{
    masterProject = path;
}

void ProjectTransformer::setConfigFile(const QString &path)
{
    configFile = path;
}

void ProjectTransformer::setOutputfile(const QString &path)
{
    outputFile = path;
}

QString ProjectTransformer::getLastResultText() const
{
    switch (lastResult) {
    case NoError:
        return tr("No error");
    case MasterFileNotFound:
        // The same code ends a run whose CSV file is missing; the text says
        // which file it was.
        if (!missingCsvFiles.isEmpty())
            return tr("CSV file not found: %1. Nothing was saved.")
                .arg(missingCsvFiles.join(QLatin1String(", ")));
        return tr("Master file not found.");
    case MasterFileNotSet:
        return tr("Master file not set.");
    case ConfigFileNotFound:
        if (!configFileReason.isEmpty())
            return tr("Config file not read: %1").arg(configFileReason);
        return tr("Config file not found.");
    case ConfigFileNotSet:
        return tr("Config file not set.");
    case ConfigFileMalformed:
        return tr("Config file malformated.");
    case OutputFileNotSet:
        return tr("Output file not set.");
    case MasterDatabaseError:
        return tr("Master database error.");
    case OutputDatabaseError:
        return tr("Output database error.");
    case IniFileMalformed:
        return tr("INI file malformated");
    case FilesNotUsed:
        return tr("Transformation ended, but these files were not used: %1")
            .arg(unusedFiles.join(QLatin1String(", ")));
    default:
        return QString();
    }
}

void ProjectTransformer::clearIndexSubMetaData()
{
    subIndexMetaData.clear();
    subIndexByName.clear();
}

int ProjectTransformer::startTransformation()
{
    unusedFiles.clear();
    missingCsvFiles.clear();
    configFileReason.clear();
    lastResult = runSteps();
    if (lastResult == NoError && !unusedFiles.isEmpty())
        lastResult = FilesNotUsed;
    // The cache and both databases (with their working copies) belong to
    // this run only.
    clearIndexSubMetaData();
    delete masterDatabase.data();
    delete outputDatabase.data();
    return lastResult;
}

QString ProjectTransformer::resolve(const QString &path) const
{
    return QDir::cleanPath(QDir(configFolder).absoluteFilePath(path));
}

// Whether the file at path was read (reason, the reading layer's, is
// empty); one that was not is noted with that reason.
bool ProjectTransformer::wasRead(const QString &path, const QString &reason)
{
    if (reason.isEmpty())
        return true;
    noteUnusedFile(path, reason);
    return false;
}

void ProjectTransformer::noteUnusedFile(const QString &path, const QString &reason)
{
    const QString name = QDir::toNativeSeparators(path);
    if (!unusedFiles.contains(name))
        unusedFiles.append(name);
    emit newError(QStringLiteral("File not used: %1 (%2)").arg(name, reason));
}

// Only a regular file is read: the INI reader would wait for ever on a FIFO
// and read a device without end.
bool ProjectTransformer::isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        noteUnusedFile(path, QStringLiteral("it does not exist"));
        return false;
    }
    if (!RegularFile::isRegular(path)) {
        noteUnusedFile(path, info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is no regular file"));
        return false;
    }
    if (!info.isReadable()) {
        noteUnusedFile(path, QStringLiteral("it cannot be read"));
        return false;
    }
    return true;
}

int ProjectTransformer::runSteps()
{
    if (configFile.isEmpty())
        return ConfigFileNotSet;
    if (outputFile.isEmpty())
        return OutputFileNotSet;
    // The configuration path is taken against the current directory; every
    // other relative path against the configuration file's folder.
    const QFileInfo configInfo(configFile);
    if (!configInfo.isFile())
        return ConfigFileNotFound;
    configFolder = configInfo.absolutePath();

    IniFile configIni(configInfo.absoluteFilePath());
    if (!configIni.reason().isEmpty()) {
        configFileReason = configIni.reason();
        return ConfigFileNotFound;
    }
    QSettings &config = configIni.settings();
    int result = readMasterProject(config);
    if (result != NoError)
        return result;
    parseIndexSubMetaData();
    if ((result = handleConfigfileImports(config)) != NoError)
        return result;
    if ((result = handleInfoFileImports(config)) != NoError)
        return result;
    if ((result = handleCsvFileImports(config)) != NoError)
        return result;
    if (!outputDatabase->saveDataBase(resolve(outputFile)))
        return OutputDatabaseError;
    return NoError;
}

int ProjectTransformer::readMasterProject(QSettings &config)
{
    if (masterProject.isEmpty()) {
        config.beginGroup(QStringLiteral("Project"));
        const bool hasKey = config.contains(QStringLiteral("masterproject"));
        const QString value = config.value(QStringLiteral("masterproject")).toString();
        config.endGroup();
        if (!hasKey)
            return MasterFileNotSet;
        const QString path = resolve(value);
        if (value.isEmpty() || !QFileInfo(path).isFile())
            return MasterFileNotFound;
        masterProject = path;
    }

    masterDatabase = new ObjectDataBase;
    if (!masterDatabase->openDataBase(resolve(masterProject), false))
        return MasterDatabaseError;
    outputDatabase = new ObjectDataBase;
    if (!outputDatabase->createNewDataBase())
        return MasterDatabaseError;
    outputDatabase->copyGeneralSettingsFromDatabase(masterDatabase);
    return NoError;
}

void ProjectTransformer::parseIndexSubMetaData()
{
    subIndexMetaData.clear();
    subIndexByName.clear();
    masterDatabase->getAllSubIndicesWithMetaData(0, subIndexMetaData);
}

int ProjectTransformer::handleConfigfileImports(QSettings &config)
{
    if (!hasGroup(config, QStringLiteral("Includes")))
        return ConfigFileMalformed;
    int result = NoError;
    for (const auto &entry : groupEntries(config, QStringLiteral("Includes"))) {
        if (!namesIniFile(entry.second))
            return ConfigFileMalformed;
        if (!parseIncludedIniFile(resolve(entry.second)))
            result = IniFileMalformed;
    }
    return result;
}

bool ProjectTransformer::parseIncludedIniFile(const QString &path)
{
    if (!isReadableFile(path))
        return true;
    IniFile includeFile(path);
    if (!wasRead(path, includeFile.reason()))
        return true;
    QSettings &include = includeFile.settings();
    SubSelection selection;
    if (!getSubListToUse(include, selection))
        return false;
    const QString indexGroup = QStringLiteral("Includes_Obj_INI");
    if (!hasGroup(include, indexGroup)) {
        parseObjectsFromIniFile(path, selection);
        return true;
    }
    bool namesObjectFile = false;
    for (const auto &entry : groupEntries(include, indexGroup)) {
        if (!namesIniFile(entry.second))
            continue;
        namesObjectFile = true;
        if (isReadableFile(resolve(entry.second)))
            parseObjectsFromIniFile(resolve(entry.second), selection);
    }
    if (!namesObjectFile)
        noteUnusedFile(path, QStringLiteral("it names no object file"));
    return true;
}

bool ProjectTransformer::getSubListToUse(QSettings &include, SubSelection &selection)
{
    const QString filesGroup = QStringLiteral("Includes_Sub_INI");
    if (hasGroup(include, filesGroup)) {
        const auto files = groupEntries(include, filesGroup);
        for (const auto &entry : files) {
            if (!namesIniFile(entry.second))
                return false;
        }
        // A file named several times is read once; its entries are added
        // again at each place that names it.
        QHash<QString, SubSelection> read;
        for (const auto &entry : files) {
            const QString path = resolve(entry.second);
            auto known = read.constFind(path);
            if (known == read.constEnd()) {
                SubSelection entries;
                if (isReadableFile(path)) {
                    IniFile iniFile(path);
                    QSettings &file = iniFile.settings();
                    if (wasRead(path, iniFile.reason()) && parseSubIndicesFromIniFile(file, entries) == 0)
                        noteUnusedFile(path, QStringLiteral("it holds no sub-index selection"));
                }
                known = read.insert(path, entries);
            }
            mergeSelection(selection, known.value());
        }
        return true;
    }
    parseSubIndicesFromIniFile(include, selection);
    return true;
}

// Adds the entries of more to the selection. The selection keeps one entry
// per target sub-index: a later entry for a target replaces the source of
// the earlier one, so its size stays at most 256 however many entries are
// added.
void ProjectTransformer::mergeSelection(SubSelection &selection, const SubSelection &more)
{
    if (more.isEmpty())
        return;
    int position[256];
    std::fill(std::begin(position), std::end(position), -1);
    for (int i = 0; i < selection.size(); ++i)
        position[selection.at(i).first] = i;
    for (const auto &pair : more) {
        if (position[pair.first] >= 0) {
            selection[position[pair.first]].second = pair.second;
        } else {
            position[pair.first] = selection.size();
            selection.append(pair);
        }
    }
}

// Adds the selection entries of the file to the selection; the count of
// entries read, matched or not.
int ProjectTransformer::parseSubIndicesFromIniFile(QSettings &file, SubSelection &selection)
{
    const QString group = QStringLiteral("SUB_AUSWAHL");
    if (!hasGroup(file, group))
        return 0;
    const auto entries = groupEntries(file, group);
    SubSelection found;
    for (const auto &entry : entries) {
        QString number = entry.first;
        number.remove(QStringLiteral("Sub"));
        bool ok = false;
        const qint16 target = number.toShort(&ok, 10);
        quint8 source = 0;
        if (!findSubMeta(entry.second, source))
            continue;
        found.append({quint8(ok ? quint16(target) & 0xFF : 0), source});
    }
    mergeSelection(selection, found);
    return entries.size();
}

bool ProjectTransformer::findSubMeta(const QString &name, quint8 &sub)
{
    // A sub-index with metadata but without a name entry reads as the empty
    // name, so an empty name picks the first of those. Sub-indices without
    // any metadata entry take no part.
    if (subIndexMetaData.isEmpty())
        parseIndexSubMetaData();
    // The cache is looked through once; each name keeps the first
    // sub-index that carries it.
    if (subIndexByName.isEmpty()) {
        for (const ObjectDataBase::INDEX_SUB_METADATA_T &entry : qAsConst(subIndexMetaData)) {
            if (entry.metadata.isEmpty())
                continue;
            const QString entryName = entry.metadata.value(MetaName);
            if (!subIndexByName.contains(entryName))
                subIndexByName.insert(entryName, entry.subindex);
        }
    }
    const auto found = subIndexByName.constFind(name);
    if (found == subIndexByName.constEnd())
        return false;
    sub = found.value();
    return true;
}

void ProjectTransformer::parseObjectsFromIniFile(const QString &path, SubSelection selection)
{
    IniFile iniFile(path);
    if (!wasRead(path, iniFile.reason()))
        return;
    QSettings &file = iniFile.settings();
    const QStringList groups = file.childGroups();
    bool listsObject = false;
    for (const QString &group : groups) {
        if (group.contains(QLatin1String("SUB_AUSWAHL")))
            continue;
        file.beginGroup(group);
        const QStringList keys = file.childKeys();
        file.endGroup();
        for (const QString &key : keys) {
            bool ok = false;
            const quint16 index = key.toUShort(&ok, 0);
            if (!ok || index == 0)
                continue;
            listsObject = true;
            ObjectDataBase::INDEX_DATA_T master;
            masterDatabase->getIndexData(0, index, master);
            if (master.metadata.value(MetaGroup) != group) {
                emit newError(QStringLiteral("Faulty object description 0x%1").arg(index, 0, 16));
                continue;
            }
            if (selection.isEmpty()) {
                outputDatabase->copyIndexFromDatabase(masterDatabase, 0, index, 0, index, true);
                continue;
            }
            outputDatabase->copyIndexFromDatabase(masterDatabase, 0, index, 0, index, false);
            SubSelection pairs = selection;
            pairs.append({0, 0});
            for (const auto &pair : qAsConst(pairs)) {
                if (!outputDatabase->copySubIndexFromDatabase(masterDatabase, 0, index, pair.second, 0, index,
                                                              pair.first))
                    emit newError(QStringLiteral("Cannot copy 0x%1:%2 to 0x%3:%4")
                                      .arg(index, 0, 16)
                                      .arg(pair.second)
                                      .arg(index, 0, 16)
                                      .arg(pair.first));
            }
            // Sub-index 0 counts the highest sub-index present; an object
            // left without any sub-index has no count to set.
            const QList<quint8> subs = outputDatabase->getSubIndices(0, index, 0);
            if (!subs.isEmpty())
                outputDatabase->setSubIndexValue(0, index, 0,
                                                 QString::number(*std::max_element(subs.begin(), subs.end())));
        }
    }
    if (!listsObject)
        noteUnusedFile(path, QStringLiteral("it lists no object"));
}

int ProjectTransformer::handleInfoFileImports(QSettings &config)
{
    const QString group = QStringLiteral("Info");
    if (!hasGroup(config, group))
        return NoError;
    for (const auto &entry : groupEntries(config, group)) {
        if (!namesIniFile(entry.second))
            return ConfigFileMalformed;
        parseInfoFile(resolve(entry.second));
    }
    return NoError;
}

void ProjectTransformer::parseInfoFile(const QString &path)
{
    if (!isReadableFile(path))
        return;
    IniFile infoFile(path);
    if (!wasRead(path, infoFile.reason()))
        return;
    QSettings &info = infoFile.settings();
    const bool fileInfo = hasGroup(info, QStringLiteral("FileInfo"));
    const bool deviceInfo = hasGroup(info, QStringLiteral("DeviceInfo"));
    if (fileInfo)
        handleFileInfoGroup(info);
    if (deviceInfo)
        handleDeviceInfoGroup(info);
    if (!fileInfo && !deviceInfo)
        noteUnusedFile(path, QStringLiteral("it holds neither FileInfo nor DeviceInfo"));
}

void ProjectTransformer::handleFileInfoGroup(QSettings &info)
{
    for (const auto &entry : groupEntries(info, QStringLiteral("FileInfo")))
        addToDescriptionSettings(entry.first, entry.second);
}

void ProjectTransformer::handleDeviceInfoGroup(QSettings &info)
{
    for (const auto &entry : groupEntries(info, QStringLiteral("DeviceInfo"))) {
        if (entry.first == QLatin1String("VendorNumber"))
            outputDatabase->setSubIndexValue(0, 0x1018, 1, entry.second);
        else if (entry.first == QLatin1String("ProductNumber"))
            outputDatabase->setSubIndexValue(0, 0x1018, 2, entry.second);
        else if (entry.first == QLatin1String("RevisionNumber"))
            outputDatabase->setSubIndexValue(0, 0x1018, 3, entry.second);
        else
            addToDescriptionSettings(entry.first, entry.second);
    }
}

void ProjectTransformer::addToDescriptionSettings(const QString &item, const QString &value)
{
    outputDatabase->setDescriptionSettingsValue(item, value);
}

int ProjectTransformer::handleCsvFileImports(QSettings &config)
{
    const QString group = QStringLiteral("Project");
    if (!hasGroup(config, group))
        return NoError;
    int result = NoError;
    for (const auto &entry : groupEntries(config, group)) {
        if (!entry.first.startsWith(QLatin1String("csv")))
            continue;
        const QString path = resolve(entry.second);
        if (entry.second.isEmpty() || !RegularFile::isRegular(path)) {
            emit newError(QStringLiteral("CSV file not found: %1").arg(entry.second));
            const QString name = entry.second.isEmpty() ? QStringLiteral("%1 (empty)").arg(entry.first)
                                                        : QDir::toNativeSeparators(path);
            if (!missingCsvFiles.contains(name))
                missingCsvFiles.append(name);
            result = MasterFileNotFound;
            continue;
        }
        handleCSVFile(path);
    }
    return result;
}

void ProjectTransformer::handleCSVFile(const QString &path)
{
    auto importer = std::make_unique<CsvImporter>();
    importer->setDatabase(outputDatabase);
    importer->setActiveLine(0);
    importer->setIndexRange(0x1000, 0xBFFF);
    importer->setImportFileName(path);
    // The importer reports from its worker thread while this one waits.
    QStringList errors;
    connect(importer.get(), QOverload<QString>::of(&BaseDataImporter::importError), this,
            [&errors](const QString &error) { errors.append(error); }, Qt::DirectConnection);
    if (importer->startImport())
        importer->wait();
    else
        errors.append(QStringLiteral("the import did not start"));
    if (!errors.isEmpty())
        noteUnusedFile(path, errors.first());

    // Copies first, two entries at a time, then the deletes.
    QList<BaseDataImporter::SubAddress> copies;
    importer->getCopyList(copies);
    if (!copies.isEmpty() && copies.size() % 2 == 0) {
        for (int i = 0; i + 1 < copies.size(); i += 2) {
            const BaseDataImporter::SubAddress &first = copies.at(i);
            const BaseDataImporter::SubAddress &second = copies.at(i + 1);
            if (first.wholeObject && second.wholeObject)
                outputDatabase->copyIndex(0, second.index, 0, first.index);
            else
                outputDatabase->copySubIndex(0, second.index, second.subIndex, first.subIndex);
        }
    }
    QList<BaseDataImporter::SubAddress> deletes;
    importer->getDeleteList(deletes);
    for (const BaseDataImporter::SubAddress &entry : qAsConst(deletes)) {
        if (entry.wholeObject)
            outputDatabase->delIndex(0, entry.index, false);
        else
            outputDatabase->delSubIndex(0, entry.index, entry.subIndex, false);
    }
}
