/*
 * Edits the sections of an INI file through one QSettings object that setDCFFile() has to open
 * first. The editing methods build a section name from index and sub-index and pass their entries
 * to put(), which reuses the spelling already in the file. Lookups list the groups at the current
 * level, so every method that opens a group closes it again before another lookup runs.
 * writeFile() forces the changes out and reports failure, but QSettings may also write pending
 * changes by itself from the event loop or on destruction, so leaving writeFile() out does not
 * discard edits.
 */
#include "dcfwriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

QString objectSection(quint16 index)
{
    // Padded to four digits: 0x1A00 gives "1a00", 5 gives "0005".
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString subSection(quint16 index, quint8 subIndex)
{
    // The sub-index is hexadecimal and not padded, so sub-index 16 of 0x1A00 gives "1a00sub10".
    return objectSection(index) + QStringLiteral("sub") + QString::number(subIndex, 16);
}

QString dataTypeText(CAN::CANopenDataType dataType)
{
    // Lowercase hexadecimal without padding: a type with the value 7 becomes "0x7".
    return QStringLiteral("0x") + QString::number(quint16(dataType), 16);
}

} // namespace

DCFWriter::DCFWriter(QObject* parent)
    : QObject(parent)
{
}

// A failed call leaves a file opened earlier in use. A missing file gives false without setting
// lastError(), while an unreadable one sets it.
bool DCFWriter::setDCFFile(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    auto* settings = new QSettings(path, QSettings::IniFormat, this);
    settings->setIniCodec("UTF-8");
    // A file that is not INI text would be rewritten as INI: leave it alone.
    if (settings->status() != QSettings::NoError) {
        delete settings;
        mLastError = tr("%1 is not a readable EDS or DCF file.").arg(path);
        return false;
    }
    mSettings = settings;
    const QStringList keys = mSettings->allKeys();
    // allKeys() returns full "section/key" paths as a separate list, so entries can be removed
    // while looping. The test looks for the words anywhere in the path, in any case.
    for (const QString& key : keys) {
        if (key.contains(QLatin1String("parametervalue"), Qt::CaseInsensitive)
            || key.contains(QLatin1String("denotation"), Qt::CaseInsensitive))
            mSettings->remove(key);
    }
    return true;
}

bool DCFWriter::writeFile()
{
    if (!mSettings) {
        mLastError = tr("No EDS or DCF file is open.");
        return false;
    }
    // sync() writes pending changes and also takes in changes that others have made to the file
    // meanwhile.
    mSettings->sync();
    if (mSettings->status() != QSettings::NoError) {
        mLastError = tr("%1 could not be written.").arg(mSettings->fileName());
        return false;
    }
    return true;
}

QString DCFWriter::lastError() const
{
    return mLastError;
}

bool DCFWriter::existIndex(quint16 index)
{
    // Sees top-level sections only, which requires that no group is open at this moment.
    return mSettings && mSettings->childGroups().contains(objectSection(index), Qt::CaseInsensitive);
}

bool DCFWriter::existSub(quint16 index, quint8 subIndex)
{
    return mSettings
           && mSettings->childGroups().contains(subSection(index, subIndex), Qt::CaseInsensitive);
}

// Writes the entry without checking section or key, creating whichever is absent; without an open
// file the call has no effect and no error is reported.
void DCFWriter::updateOtherSettings(QString section, QString key, QString value)
{
    if (mSettings)
        put(section, key, value);
}

void DCFWriter::updateDeviceCommisioning(quint16 baudrate, quint8 netNumber,
                                         const QString& networkName, quint8 nodeId,
                                         const QString& nodeName)
{
    if (!mSettings)
        return;
    const QString section = QStringLiteral("DeviceComissioning");
    // Numbers go into the file in decimal, unlike the data types and object indices.
    put(section, QStringLiteral("Baudrate"), int(baudrate));
    put(section, QStringLiteral("NodeID"), int(nodeId));
    put(section, QStringLiteral("NetNumber"), int(netNumber));
    put(section, QStringLiteral("NetworkName"), networkName);
    put(section, QStringLiteral("NodeName"), nodeName);
}

// The data type is not stored here; it belongs to the sub-index sections written by addSub() and
// addNVSub(). subNumber is taken as given, so the caller keeps it in step with the sub-indices
// added. On an existing section these three entries are overwritten and others stay.
bool DCFWriter::addIndex(quint16 index, CAN::CANopenDataType dataType,
                         CANopen::ObjectCode objectCode, QString name, quint8 subNumber)
{
    Q_UNUSED(dataType)
    if (!mSettings)
        return false;
    const QString section = objectSection(index);
    put(section, QStringLiteral("ParameterName"), name);
    put(section, QStringLiteral("ObjectType"), int(objectCode));
    put(section, QStringLiteral("SubNumber"), int(subNumber));
    return true;
}

// Works like addIndex() with the object type fixed at 8.
bool DCFWriter::addNVArray(quint16 index, CAN::CANopenDataType dataType, QString name,
                           quint8 subNumber)
{
    Q_UNUSED(dataType)
    if (!mSettings)
        return false;
    const QString section = objectSection(index);
    put(section, QStringLiteral("ParameterName"), name);
    put(section, QStringLiteral("ObjectType"), QStringLiteral("8"));
    put(section, QStringLiteral("SubNumber"), int(subNumber));
    return true;
}

bool DCFWriter::addNVSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType,
                         QString name, QString accessType, QString value)
{
    if (!mSettings)
        return false;
    const QString section = subSection(index, subIndex);
    put(section, QStringLiteral("ParameterName"), name);
    put(section, QStringLiteral("ObjectType"), QStringLiteral("7"));
    put(section, QStringLiteral("Denotation"), name);
    put(section, QStringLiteral("DataType"), dataTypeText(dataType));
    // The mapping flag follows from the sub-index: 0 gets "0x0", any other gets "0x1". addSub()
    // leaves this choice to the caller.
    put(section, QStringLiteral("PDOMapping"),
            subIndex != 0 ? QStringLiteral("0x1") : QStringLiteral("0x0"));
    put(section, QStringLiteral("AccessType"), accessType);
    // An empty value writes no entry, and a ParameterValue already present stays.
    if (!value.isEmpty())
        put(section, QStringLiteral("ParameterValue"), value);
    return true;
}

bool DCFWriter::addSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name,
                       QString accessType, bool pdoMapping, QString value)
{
    if (!mSettings)
        return false;
    const QString section = subSection(index, subIndex);
    put(section, QStringLiteral("ParameterName"), name);
    put(section, QStringLiteral("ObjectType"), QStringLiteral("7"));
    put(section, QStringLiteral("Denotation"), name);
    put(section, QStringLiteral("DataType"), dataTypeText(dataType));
    put(section, QStringLiteral("PDOMapping"),
            pdoMapping ? QStringLiteral("0x1") : QStringLiteral("0x0"));
    put(section, QStringLiteral("AccessType"), accessType);
    if (!value.isEmpty()) {
        // Sub-index 0 carries its value twice: "3" is stored both as DefaultValue and as
        // ParameterValue.
        if (subIndex == 0)
            put(section, QStringLiteral("DefaultValue"), value);
        put(section, QStringLiteral("ParameterValue"), value);
    }
    return true;
}

// Tries the spellings in turn. For 0x1A00 and sub-index 0 these are "1a00sub0", "1A00sub0", "1a00"
// and "1A00"; other sub-indices never fall back to the object section. The last candidate is then
// compared without regard to case, and the file's own spelling is returned.
QString DCFWriter::findValueSection(quint16 index, quint8 subIndex) const
{
    const QStringList sections = mSettings->childGroups();
    QString candidate = subSection(index, subIndex);
    if (!sections.contains(candidate)) {
        candidate = objectSection(index).toUpper() + QStringLiteral("sub")
                    + QString::number(subIndex, 16);
        if (!sections.contains(candidate) && subIndex == 0) {
            // A value for sub-index 0 of an object without sub-object
            // sections belongs to the object section.
            candidate = objectSection(index);
            if (!sections.contains(candidate))
                candidate = candidate.toUpper();
        }
    }
    // Anchoring makes the whole name match; otherwise "1a00" would also hit "1a00sub0".
    const QRegularExpression exact(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(candidate)),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& section : sections) {
        if (exact.match(section).hasMatch())
            return section;
    }
    return QString();
}

bool DCFWriter::setParameterValue(quint16 index, quint8 subIndex, QString value,
                                  QString denotation)
{
    if (!mSettings)
        return false;
    const QString section = findValueSection(index, subIndex);
    // A section that the file lacks is not created and still yields true; false means solely that
    // no file is open.
    if (section.isEmpty())
        return true;
    // Empty arguments mean "leave as it is", so this method cannot clear a stored value or
    // denotation.
    if (!value.isEmpty())
        put(section, QStringLiteral("ParameterValue"), value);
    if (!denotation.isEmpty())
        put(section, QStringLiteral("Denotation"), denotation);
    return true;
}

bool DCFWriter::setDenotation(quint16 index, quint8 subIndex, QString denotation)
{
    // The empty value keeps the stored ParameterValue untouched.
    return setParameterValue(index, subIndex, QString(), denotation);
}

// Removes the object section with its entries, in both spellings. Sections of sub-indices are
// separate groups and need delSub(); the object lists keep the index until updateOptionalObjects()
// is given a new list. The result is true even if nothing was there to remove.
bool DCFWriter::delIndex(quint16 index)
{
    if (!mSettings)
        return false;
    const QString section = objectSection(index);
    mSettings->remove(section);
    mSettings->remove(section.toUpper());
    return true;
}

bool DCFWriter::delSub(quint16 index, quint8 subIndex)
{
    if (!mSettings)
        return false;
    const QString section = subSection(index, subIndex);
    // Three spellings are covered, for example "1a00suba", "1A00SUBA" and "1A00suba".
    mSettings->remove(section);
    mSettings->remove(section.toUpper());
    mSettings->remove(objectSection(index).toUpper() + QStringLiteral("sub")
                      + QString::number(subIndex, 16));
    return true;
}

void DCFWriter::updateOptionalObjects(QList<quint16> indices)
{
    if (!mSettings)
        return;
    mSettings->beginGroup(resolveSection(QStringLiteral("OptionalObjects")));
    const quint16 oldCount = quint16(mSettings->value(QStringLiteral("SupportedObjects")).toInt());
    // Old numbered entries go first; otherwise a shorter new list would leave the surplus ones
    // behind the new count.
    for (int i = 1; i <= oldCount; ++i)
        mSettings->remove(QString::number(i));
    mSettings->endGroup();

    // Works on the method's own copy. The list 0x1800, 0x1600, 0x1800 becomes 1=0x1600, 2=0x1800
    // with SupportedObjects=2; unique() needs the sorting because it drops only neighbouring
    // duplicates.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const QString section = QStringLiteral("OptionalObjects");
    for (int i = 0; i < indices.size(); ++i)
        put(section, QString::number(i + 1),
            QStringLiteral("0x%1").arg(indices.at(i), 4, 16, QLatin1Char('0')));
    put(section, QStringLiteral("SupportedObjects"), int(indices.size()));
}

// Must be called with no group open, since childGroups() lists the groups below the current one.
// Callers use the result as the argument of beginGroup(), so it is evaluated in time.
QString DCFWriter::resolveSection(const QString& name) const
{
    const QStringList groups = mSettings->childGroups();
    for (const QString& group : groups) {
        if (group.compare(name, Qt::CaseInsensitive) == 0)
            return group;
    }
    return name;
}

void DCFWriter::put(const QString& section, const QString& key, const QVariant& value)
{
    // Section and key names of the file format are case-insensitive: an
    // existing spelling is kept rather than a second entry added beside it.
    mSettings->beginGroup(resolveSection(section));
    // With "parametername" in the file, a write to "ParameterName" changes that entry; without a
    // match the given spelling creates a new one.
    QString name = key;
    const QStringList keys = mSettings->childKeys();
    for (const QString& existing : keys) {
        if (existing.compare(key, Qt::CaseInsensitive) == 0) {
            name = existing;
            break;
        }
    }
    mSettings->setValue(name, value);
    mSettings->endGroup();
}
