#include "edsimporter.h"

#include "cohelper.h"
#include "importedobject.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>

#include <utility>

namespace {

// A sub-object of a default PDO object: every one of them is written with
// its default value not written to the EDS, limited by its data type's
// range unless a high limit is given.
ObjectDataBase::SUBINDEX_DATA_T defaultSub(const QString &name, quint16 dataType, const QString &access,
                                           const QString &defaultValue)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = dataType;
    sub.accesstype = access;
    sub.defaultvalue = defaultValue;
    sub.writedefaulttoeds = 0;
    QString low;
    COHelper::getDefaultLimits(dataType, low, sub.uplimit);
    sub.lowlimit = QStringLiteral("0");
    return sub;
}

// Sub-index 0 of a default PDO object: its count is its default, current
// value and high limit.
ObjectDataBase::SUBINDEX_DATA_T countSub(const QString &access, const QString &count)
{
    ObjectDataBase::SUBINDEX_DATA_T sub = defaultSub(QStringLiteral("Number of Entries"), CAN::UNSIGNED8, access, count);
    sub.currentvalue = count;
    sub.uplimit = count;
    return sub;
}

// The codes from 0x0064 up are the file's device-profile types, while the
// project uses them for data types of its own (bit fields, J1939 texts).
constexpr quint16 kFirstProfileType = 0x0064;

// A data type code of the file as the project holds it: a standard code as
// it stands; a device-profile code as no data type of the project, the code
// kept in the metadata from which the EDS writer writes it back as it came.
quint16 projectDataType(quint16 fileCode, QMap<QString, QString> *metadata)
{
    if (fileCode < kFirstProfileType)
        return fileCode;
    if (metadata)
        metadata->insert(QStringLiteral("eds_datatype"), QStringLiteral("0x%1").arg(fileCode, 4, 16, QLatin1Char('0')));
    return CAN::NO_DATATYPE;
}

// Why an identity number of [DeviceInfo] (key=value) cannot be the default
// of a sub-index of 0x1018 with the given data type, for the note of sub;
// empty when it can. A text that is no number, or longer than the EDS
// reader takes for a value of the type, would be written back as a default
// that no reader takes.
QString identityNumberProblem(quint8 sub, const QString &key, const QString &value, quint16 dataType)
{
    const int longest = EdsParser::longestNumberText(dataType);
    if (longest == 0)
        return QString();
    bool number = false;
    BaseDataImporter::parseCNumber(value, &number);
    if (!number)
        return EDSImporter::tr("Object 0x1018 sub-index %1 does not take %2=%3 of [DeviceInfo]: it is no number.")
            .arg(sub)
            .arg(key, value.left(40));
    if (value.size() > longest)
        return EDSImporter::tr("Object 0x1018 sub-index %1 does not take %2=%3 of [DeviceInfo]: it has %4 "
                               "characters, more than a value of %5 can have (at most %6).")
            .arg(sub)
            .arg(key, value.left(40))
            .arg(value.size())
            .arg(COHelper::index2DataTypeString(dataType))
            .arg(longest);
    return QString();
}

} // namespace

EDSImporter::EDSImporter() : BaseDataImporter()
{
    parser = new EdsParser(this);
}

QString EDSImporter::getLastError()
{
    return QString();
}

bool EDSImporter::inRange(quint16 index) const
{
    return index >= mIndexRangeStart && index <= mIndexRangeEnd;
}

void EDSImporter::doImport()
{
    beginRun();
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
        endRun();
        return;
    }
    ObjectDataBase *db = mDatabase.data();
    db->setBlockUpdates(true);

    delete parser.data();
    parser = new EdsParser(this);
    connect(parser, SIGNAL(newIndex(const CANopen::CANopenIndex&)), this,
            SLOT(newIndex(const CANopen::CANopenIndex&)), Qt::DirectConnection);
    connect(parser, SIGNAL(newSubIndex(const CANopenSubindex&)), this,
            SLOT(newSubIndex(const CANopenSubindex&)), Qt::DirectConnection);
    pendingSubEntries.clear();
    pendingObjects.clear();
    warnings.clear();
    identityNotes.clear();
    objectsTaken = 0;
    identityObjectRead = false;
    identitySubsRead.clear();
    comments.clear();
    objectComments.clear();
    subComments.clear();
    commentedObjectsQueued.clear();
    commentedSubsQueued.clear();
    sub0Sections.clear();
    reportedIndex = 0;
    reportedCode = CANopen::VAR;
    reportedName.clear();
    commentsTaken = false;
    variableNames = ImportedObject::VariableNames();
    variableNames.takeDevice(*db, mActiveLine);

    // The parser reads and checks the whole file before it reports any
    // object, so a failed file leaves the line as it was. The objects are
    // written in batches as they are reported, so that the records of a
    // large file are never all held at once. The device information and the
    // comment blocks come from the same reading.
    if (!parser->LoadEds(mImportFile)) {
        reportError(parser->getLastError());
    } else {
        writePending();
        addIdentityFromDeviceInfo();
        warnings = parser->getWarnings() + identityNotes;
        // A file of data type definitions, or of objects outside the range
        // only, adds nothing to the object dictionary.
        if (objectsTaken == 0)
            warnings << tr("\"%1\" holds no object from 0x%2 to 0x%3: no object was imported.")
                            .arg(QFileInfo(mImportFile).fileName())
                            .arg(QString::number(mIndexRangeStart, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                 QString::number(mIndexRangeEnd, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        for (const QString &warning : qAsConst(warnings))
            qWarning().noquote() << warning;
        if (!commentsTaken)
            takeComments(parser->getCommentBlocks());
        const QVector<EdsParser::CommentBlock> later = laterComments();
        db->setDescriptionSettingsLine(mActiveLine);
        if (writeDeviceInfo(*parser))
            createDefaultPdoObjects();
        attachComments(later);
    }

    db->setBlockUpdates(false);
    endRun();
}

QStringList EDSImporter::getWarnings() const
{
    return warnings;
}

QList<ImportedObject::VariableNames::Fallback> EDSImporter::nameFallbacks() const
{
    return variableNames.fallbacks() + BaseDataImporter::nameFallbacks();
}

void EDSImporter::newIndex(const CANopen::CANopenIndex &index)
{
    // Its sub-objects follow; out of the range too, for the comment blocks.
    reportedIndex = index.index;
    reportedCode = index.objectCode;
    reportedName = index.parameterName;
    if (!mDatabase || !inRange(index.index))
        return;
    // The comment blocks are known once the parser reports.
    if (!commentsTaken && parser)
        takeComments(parser->getCommentBlocks());
    // The previous objects are complete: a large batch goes to the file.
    if (pendingSubEntries.size() >= 4096)
        writePending();
    ObjectDataBase::IndexEntry entry;
    entry.line = mActiveLine;
    entry.index = index.index;
    entry.data.name = index.parameterName;
    entry.data.objecttype = index.objectCode;
    entry.data.datatype = projectDataType(index.dataType, nullptr);
    ++objectsTaken;
    if (index.index == 0x1018) {
        identityObjectRead = true;
        identityObjectCode = index.objectCode;
    }
    const auto comment = objectComments.constFind(index.index);
    if (comment != objectComments.constEnd()) {
        entry.data.description = comment.value();
        commentedObjectsQueued.insert(index.index);
    }
    pendingObjects.append(entry);

    // Compact form: the object section describes its elements 1..n, an
    // array's or a record's alike (mapping records of DCFs are written so).
    if ((index.objectCode != CANopen::ARRAY && index.objectCode != CANopen::RECORD) || index.compactSubObj == 0)
        return;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("Highest subindex supported");
    sub.datatype = CAN::UNSIGNED8;
    sub.accesstype = QStringLiteral("ro");
    sub.pdomapping = PDOMapping(PDOMapping::NOT_MAPPABLE);
    sub.defaultvalue = tr("%1").arg(index.compactSubObj);
    queueSub(index.index, 0, sub);

    // An element takes its name from the [xxxxName] section and its value
    // from the [xxxxValue] section; without an entry it keeps the generated
    // name and the object's default value.
    sub.datatype = projectDataType(index.dataType, &sub.metadata);
    sub.accesstype = COHelper::normalizeAccessType(index.accessType);
    sub.pdomapping = PDOMapping(index.pdoMapping);
    sub.writedefaulttoeds = index.defaultValueGiven ? 1 : 0;
    // The limits of the object section bound every element.
    setLimits(sub, index.limitsGiven, index.lowLimit, index.highLimit);
    // 16 bits, so a count of 255 ends after sub-index 255.
    for (quint16 i = 1; i <= index.compactSubObj; ++i) {
        const quint8 element = quint8(i);
        const auto name = index.compactNames.constFind(element);
        sub.name = name != index.compactNames.constEnd() ? name.value() : index.parameterName + tr(" %1").arg(i);
        const auto value = index.compactValues.constFind(element);
        const bool hasValue = value != index.compactValues.constEnd();
        sub.currentvalue = hasValue ? value.value() : QString();
        sub.defaultvalue = dcfMode && hasValue ? value.value() : index.defaultValue;
        sub.dcfcomponent = !sub.currentvalue.isEmpty();
        sub.implementation = 0;
        sub.varname.clear();
        ImportedObject::takeStringKind(index.index, element, sub, &variableNames, index.parameterName);
        queueSub(index.index, element, sub);
    }
}

void EDSImporter::newSubIndex(const CANopenSubindex &subIndex)
{
    // The sub-index 0 of a variable is read from the object's own section;
    // that of an array or record from a section of its own.
    if (subIndex.subIndex == 0 && subIndex.index == reportedIndex && reportedCode != CANopen::VAR)
        sub0Sections.insert(subIndex.index);
    if (!mDatabase || !inRange(subIndex.index))
        return;

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.datatype = projectDataType(subIndex.dataType, &sub.metadata);
    sub.accesstype = COHelper::normalizeAccessType(subIndex.accessType);
    sub.name = subIndex.parameterName;
    sub.defaultvalue = subIndex.defaultValue;
    sub.writedefaulttoeds = subIndex.defaultValueGiven ? 1 : 0;
    sub.currentvalue = subIndex.parameterValue;
    if (dcfMode)
        sub.defaultvalue = subIndex.parameterValue;
    if (subIndex.index == 0x1018 && subIndex.subIndex >= 1 && subIndex.subIndex <= 3 && sub.defaultvalue.isEmpty())
        takeIdentityFromDeviceInfo(subIndex.subIndex, sub);
    sub.denotation = subIndex.denotation;
    sub.dcfcomponent = !sub.currentvalue.isEmpty();
    sub.refuseread = subIndex.refuseRead;
    sub.refusewrite = subIndex.refuseWrite;

    PDOMapping mapping(subIndex.pdoMapping);
    if (subIndex.pdoMapping) {
        if (sub.accesstype == QLatin1String("ro") || sub.accesstype == QLatin1String("rwr"))
            mapping.setValue(PDOMapping::TPDO_ONLY);
        else if (sub.accesstype == QLatin1String("wo") || sub.accesstype == QLatin1String("rww"))
            mapping.setValue(PDOMapping::RPDO_ONLY);
    }
    sub.pdomapping = mapping;

    setLimits(sub, subIndex.limitsGiven, subIndex.lowLimit, subIndex.highLimit);

    if (sub.datatype == CAN::DOMAIN) {
        sub.implementation = 2;
        // Registered, so that no string of the line takes the same name.
        sub.varname = variableNames.numbered(subIndex.index, subIndex.subIndex);
    }
    // A string cannot be a Managed Variable.
    ImportedObject::takeStringKind(subIndex.index, subIndex.subIndex, sub, &variableNames,
                                   subIndex.index == reportedIndex ? reportedName : QString());

    // An array takes the data type of its elements. Its object came just
    // before its sub-objects and is still waiting to be written.
    if (subIndex.subIndex == 1 && !pendingObjects.isEmpty()) {
        ObjectDataBase::IndexEntry &object = pendingObjects.last();
        if (object.index == subIndex.index && object.data.objecttype == CANopen::ARRAY)
            object.data.datatype = sub.datatype;
    }

    queueSub(subIndex.index, subIndex.subIndex, std::move(sub));
}

void EDSImporter::setLimits(ObjectDataBase::SUBINDEX_DATA_T &sub, bool given, const QString &low,
                            const QString &high)
{
    // An empty LowLimit or HighLimit entry bounds nothing: that side keeps
    // the data type's range.
    auto limits = typeLimits.constFind(sub.datatype);
    if (limits == typeLimits.constEnd()) {
        QPair<QString, QString> range;
        COHelper::getDefaultLimits(sub.datatype, range.first, range.second);
        limits = typeLimits.insert(sub.datatype, range);
    }
    const bool limited = given && !(low.isEmpty() && high.isEmpty());
    sub.lowlimit = limited && !low.isEmpty() ? low : limits->first;
    sub.uplimit = limited && !high.isEmpty() ? high : limits->second;
    sub.limitineds = limited;
}

void EDSImporter::takeIdentityFromDeviceInfo(quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    static const char *const keys[] = {"VendorNumber", "ProductNumber", "RevisionNumber"};
    if (!parser || subIndex < 1 || subIndex > 3)
        return;
    const QString key = QLatin1String(keys[subIndex - 1]);
    const QString value = parser->sectionEntries(QStringLiteral("deviceinfo")).value(key.toLower());
    if (value.isEmpty())
        return;
    const QString problem = identityNumberProblem(subIndex, key, value, sub.datatype);
    if (!problem.isEmpty()) {
        identityNotes << problem;
        return;
    }
    sub.defaultvalue = value;
    identityNotes << tr("Object 0x1018 sub-index %1 has no default value; it takes %2=%3 of [DeviceInfo].")
                         .arg(subIndex)
                         .arg(key, value);
}

void EDSImporter::addIdentityFromDeviceInfo()
{
    static const char *const keys[] = {"VendorNumber", "ProductNumber", "RevisionNumber"};
    static const char *const names[] = {"Vendor-ID", "Product code", "Revision number"};
    if (!mDatabase || !parser || !inRange(0x1018))
        return;
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = mActiveLine;
    const EdsParser::SectionEntries info = parser->sectionEntries(QStringLiteral("deviceinfo"));

    // Sub-indices are made only for a record: a variable or an array of
    // that index keeps what it holds.
    ObjectDataBase::INDEX_DATA_T stored;
    const bool present = identityObjectRead || db->getIndexData(line, 0x1018, stored);
    const int code = identityObjectRead ? int(identityObjectCode) : int(stored.objecttype);
    const bool takes = !present || code == CANopen::RECORD;

    quint8 highest = 0;
    for (quint8 sub = 1; sub <= 3; ++sub) {
        if (identitySubsRead.contains(sub))
            continue;
        const QString key = QLatin1String(keys[sub - 1]);
        const QString value = info.value(key.toLower());
        // 0 is what a description writer states for a number it has not:
        // it makes no sub-index.
        bool number = false;
        if (value.isEmpty() || (parseCNumber(value, &number) == 0 && number))
            continue;
        if (!takes) {
            identityNotes << tr("Object 0x1018 is a %1, not a RECORD; it keeps its value and does not take %2=%3 "
                                "of [DeviceInfo].")
                                 .arg(code == CANopen::ARRAY ? QStringLiteral("ARRAY") : QStringLiteral("VAR"))
                                 .arg(key, value);
            continue;
        }
        const QString problem = identityNumberProblem(sub, key, value, CAN::UNSIGNED32);
        if (!problem.isEmpty()) {
            identityNotes << problem;
            continue;
        }
        ObjectDataBase::SUBINDEX_DATA_T record;
        record.name = QLatin1String(names[sub - 1]);
        record.datatype = CAN::UNSIGNED32;
        record.accesstype = QStringLiteral("ro");
        record.defaultvalue = value;
        record.writedefaulttoeds = 1;
        COHelper::getDefaultLimits(record.datatype, record.lowlimit, record.uplimit);
        queueSub(0x1018, sub, record);
        highest = sub;
        identityNotes << tr("Object 0x1018 sub-index %1 has no default value; it takes %2=%3 of [DeviceInfo].")
                             .arg(sub)
                             .arg(key, value);
    }
    if (highest == 0)
        return;

    // The object and its entry count, where the file gives none.
    if (!identityObjectRead && !db->existIndex(line, 0x1018)) {
        ObjectDataBase::IndexEntry object;
        object.line = line;
        object.index = 0x1018;
        object.data.name = QStringLiteral("Identity Object");
        object.data.objecttype = CANopen::RECORD;
        pendingObjects.append(object);
    }
    ObjectDataBase::SUBINDEX_DATA_T count;
    const bool hasCount = db->getSubIndexData(line, 0x1018, 0, count);
    const COHelper::IntegerValue stated = COHelper::readInteger(CAN::UNSIGNED8, count.defaultvalue);
    if (!hasCount || (stated.isOk() && stated.toUnsigned() < highest)) {
        if (!hasCount) {
            count.name = QStringLiteral("Highest sub-index supported");
            count.datatype = CAN::UNSIGNED8;
            count.accesstype = QStringLiteral("ro");
            count.writedefaulttoeds = 1;
            COHelper::getDefaultLimits(count.datatype, count.lowlimit, count.uplimit);
        }
        count.defaultvalue = QString::number(highest);
        queueSub(0x1018, 0, count);
    }
    writePending();
}

void EDSImporter::queueSub(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T sub)
{
    // The record is made in the list, not copied into it.
    pendingSubEntries.append(ObjectDataBase::SubEntry());
    ObjectDataBase::SubEntry &entry = pendingSubEntries.last();
    entry.line = mActiveLine;
    entry.index = index;
    entry.subIndex = subIndex;
    entry.data = std::move(sub);
    if (index == 0x1018)
        identitySubsRead.insert(subIndex);
    const quint32 key = (quint32(index) << 8) | subIndex;
    const auto comment = subComments.constFind(key);
    if (comment != subComments.constEnd()) {
        entry.data.description = comment.value();
        commentedSubsQueued.insert(key);
    } else if (subIndex == 0 && !sub0Sections.contains(index)) {
        // Read from the object's section (a variable, a compact form): the
        // object's block describes it too.
        const auto objectComment = objectComments.constFind(index);
        if (objectComment != objectComments.constEnd()) {
            entry.data.description = objectComment.value();
            commentedSubsQueued.insert(key);
        }
    }
}

void EDSImporter::writePending()
{
    if (pendingObjects.isEmpty() && pendingSubEntries.isEmpty())
        return;
    if (!mDatabase->addIndicesAndSubIndices(pendingObjects, pendingSubEntries))
        reportError(tr("Objects of \"%1\" were not stored in the project: %2")
                        .arg(mImportFile, mDatabase->getLastErrorString()));
    pendingObjects.clear();
    pendingSubEntries.clear();
}

void EDSImporter::importFileDeviceInfo()
{
    if (!mDatabase)
        return;
    EdsParser reader;
    if (!reader.LoadSections(mImportFile)) {
        qDebug() << "EDSImporter: no device information read:" << reader.getLastError();
        return;
    }
    writeDeviceInfo(reader);
}

bool EDSImporter::writeDeviceInfo(const EdsParser &sections)
{
    ObjectDataBase *db = mDatabase.data();

    static const QList<QPair<QString, QStringList>> groups = {
        {QStringLiteral("FileInfo"),
         {QStringLiteral("FileVersion"), QStringLiteral("FileRevision"), QStringLiteral("CreatedBy"),
          QStringLiteral("ModifiedBy")}},
        {QStringLiteral("DummyUsage"),
         {QStringLiteral("Dummy0001"), QStringLiteral("Dummy0002"), QStringLiteral("Dummy0003"),
          QStringLiteral("Dummy0004"), QStringLiteral("Dummy0005"), QStringLiteral("Dummy0006"),
          QStringLiteral("Dummy0007")}},
        {QStringLiteral("DeviceInfo"),
         {QStringLiteral("VendorName"), QStringLiteral("ProductName"), QStringLiteral("OrderCode"),
          QStringLiteral("LSS_Supported"), QStringLiteral("BaudRate_10"), QStringLiteral("BaudRate_20"),
          QStringLiteral("BaudRate_50"), QStringLiteral("BaudRate_125"), QStringLiteral("BaudRate_250"),
          QStringLiteral("BaudRate_500"), QStringLiteral("BaudRate_800"), QStringLiteral("BaudRate_1000"),
          QStringLiteral("NrOfRXPDO"), QStringLiteral("NrOfTXPDO"), QStringLiteral("Granularity")}},
    };
    // A group the file lacks leaves the line's settings of that group as
    // they are; a key missing from a group the file has clears its setting.
    for (const auto &group : groups) {
        if (!sections.hasSection(group.first.toLower()))
            continue;
        const EdsParser::SectionEntries section = sections.sectionEntries(group.first.toLower());
        for (const QString &key : group.second)
            db->setDescriptionSettingsValue(key, section.value(key.toLower()));
    }

    if (sections.hasSection(QStringLiteral("comments"))) {
        const EdsParser::SectionEntries comments = sections.sectionEntries(QStringLiteral("comments"));
        // Bounded so that a stray huge count cannot stall the import.
        const qint64 lines = qBound<qint64>(0, parseCNumber(comments.value(QStringLiteral("lines"))), 0xFFFF);
        QString comment;
        for (qint64 n = 1; n <= lines; ++n)
            comment += comments.value(QStringLiteral("line%1").arg(n)) + QLatin1Char('\n');
        db->setDescriptionSettingsValue(QStringLiteral("Comment"), comment);
    }
    return sections.hasSection(QStringLiteral("deviceinfo"));
}

void EDSImporter::createDefaultPdoObjects()
{
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = mActiveLine;
    enum Kind { Rpdo, Tpdo, Mapping };
    struct Pass
    {
        quint16 first;
        const char *countKey;
        Kind kind;
    };
    static const Pass passes[] = {
        {0x1400, "NrOfRXPDO", Rpdo},
        {0x1800, "NrOfTXPDO", Tpdo},
        {0x1600, "NrOfRXPDO", Mapping},
        {0x1A00, "NrOfTXPDO", Mapping},
    };
    for (const Pass &pass : passes) {
        const int existing = db->getIndices(line, pass.first, quint16(pass.first + 0x1FF)).size();
        const qint64 count = qBound<qint64>(
            0, parseCNumber(db->getDescriptionSettingsValue(QLatin1String(pass.countKey))), MaxPdoCount);
        if (count <= existing)
            continue;
        for (quint32 i = pass.first; i < pass.first + count; ++i) {
            const quint16 index = quint16(i);
            // The range of the run holds for these objects as for the
            // file's own.
            if (!inRange(index) || db->existIndex(line, index))
                continue;
            switch (pass.kind) {
            case Rpdo:
                createDefaultRpdo(line, index);
                break;
            case Tpdo:
                createDefaultTpdo(line, index);
                break;
            case Mapping:
                createDefaultMapping(line, index);
                break;
            }
            if (pass.kind != Mapping && inRange(quint16(index + 0x200)) && !db->existIndex(line, quint16(index + 0x200)))
                createDefaultMapping(line, quint16(index + 0x200));
        }
    }
}

namespace {

// One default PDO object with its sub-objects, written as one batch.
void writeDefaultObject(ObjectDataBase *db, quint8 line, quint16 index, const QString &name,
                        const QList<QPair<quint8, ObjectDataBase::SUBINDEX_DATA_T>> &subs)
{
    ObjectDataBase::IndexEntry object;
    object.line = line;
    object.index = index;
    object.data.name = name;
    object.data.objecttype = CANopen::RECORD;
    QList<ObjectDataBase::SubEntry> entries;
    for (const auto &sub : subs) {
        ObjectDataBase::SubEntry entry;
        entry.line = line;
        entry.index = index;
        entry.subIndex = sub.first;
        entry.data = sub.second;
        entries.append(entry);
    }
    db->addIndicesAndSubIndices({object}, entries);
}

} // namespace

void EDSImporter::createDefaultRpdo(quint8 line, quint16 index)
{
    writeDefaultObject(mDatabase.data(), line, index, tr("Receive PDO parameter %1").arg(index - 0x13FF),
                       {{0, countSub(QStringLiteral("ro"), QStringLiteral("2"))},
                        {1, defaultSub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, QStringLiteral("rw"),
                                       QStringLiteral("0x80000000"))},
                        {2, defaultSub(QStringLiteral("Transmission Type"), CAN::UNSIGNED8, QStringLiteral("rw"),
                                       QStringLiteral("0xFF"))}});
}

void EDSImporter::createDefaultTpdo(quint8 line, quint16 index)
{
    const QString rw = QStringLiteral("rw");
    writeDefaultObject(mDatabase.data(), line, index, tr("Transmit PDO parameter %1").arg(index - 0x17FF),
                       {{0, countSub(QStringLiteral("ro"), QStringLiteral("5"))},
                        {1, defaultSub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, rw, QStringLiteral("0x80000000"))},
                        {2, defaultSub(QStringLiteral("Transmission Type"), CAN::UNSIGNED8, rw, QStringLiteral("0xFF"))},
                        {3, defaultSub(QStringLiteral("Inhibit Time"), CAN::UNSIGNED16, rw, QStringLiteral("0"))},
                        {5, defaultSub(QStringLiteral("Event Timer"), CAN::UNSIGNED16, rw, QStringLiteral("0"))}});
}

void EDSImporter::createDefaultMapping(quint8 line, quint16 index)
{
    ObjectDataBase::SUBINDEX_DATA_T count = countSub(QStringLiteral("rw"), QStringLiteral("8"));
    count.limitineds = true;
    QList<QPair<quint8, ObjectDataBase::SUBINDEX_DATA_T>> subs = {{0, count}};
    for (quint8 sub = 1; sub <= 8; ++sub)
        subs.append({sub, defaultSub(tr("Mappping Entry %1").arg(sub), CAN::UNSIGNED32, QStringLiteral("rw"),
                                     QStringLiteral("0x00000000"))});
    writeDefaultObject(mDatabase.data(), line, index, QStringLiteral("Mapping Parameter"), subs);
}

void EDSImporter::takeComments(const QVector<EdsParser::CommentBlock> &blocks)
{
    commentsTaken = true;
    comments = blocks;
    // In the order of the blocks, so that a later block for the same
    // record wins. Sub-index FF stands for the object itself, whose block
    // also describes its sub-index 0 where that has no section of its own
    // (queueSub); a block of sub-index 0's own section comes first.
    for (const EdsParser::CommentBlock &block : qAsConst(comments)) {
        if (block.hasSub && block.subIndex != 0xFF)
            subComments.insert((quint32(block.index) << 8) | block.subIndex, block.text);
        else
            objectComments.insert(block.index, block.text);
    }
}

QVector<EdsParser::CommentBlock> EDSImporter::laterComments() const
{
    QVector<EdsParser::CommentBlock> later;
    for (const EdsParser::CommentBlock &block : comments) {
        if (block.hasSub && block.subIndex != 0xFF) {
            if (!commentedSubsQueued.contains((quint32(block.index) << 8) | block.subIndex))
                later.append(block);
            continue;
        }
        if (!commentedObjectsQueued.contains(block.index)) {
            later.append(block);
            continue;
        }
        if (!commentedSubsQueued.contains(quint32(block.index) << 8) && !sub0Sections.contains(block.index)
            && !subComments.contains(quint32(block.index) << 8)) {
            // Its sub-index 0 may stand in the line already.
            EdsParser::CommentBlock sub = block;
            sub.hasSub = true;
            sub.subIndex = 0;
            later.append(sub);
        }
    }
    return later;
}

void EDSImporter::attachComments(const QVector<EdsParser::CommentBlock> &blocks)
{
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = mActiveLine;
    for (const EdsParser::CommentBlock &block : blocks) {
        if (block.hasSub && block.subIndex != 0xFF) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (db->getSubIndexData(line, block.index, block.subIndex, record)) {
                record.description = block.text;
                db->addSubIndex(line, block.index, block.subIndex, record);
            }
            continue;
        }
        ObjectDataBase::INDEX_DATA_T object;
        if (!db->getIndexData(line, block.index, object))
            continue;
        object.description = block.text;
        db->addIndex(line, block.index, object);
        if (sub0Sections.contains(block.index) || subComments.contains(quint32(block.index) << 8))
            continue;
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (db->getSubIndexData(line, block.index, 0, record)) {
            record.description = block.text;
            db->addSubIndex(line, block.index, 0, record);
        }
    }
}
