#include "edsimporter.h"

#include "cohelper.h"

#include <QDebug>
#include <QHash>

namespace {

using Sections = QHash<QString, QHash<QString, QString>>;

// The sections of an INI text: names and keys in lower case (CiA 306
// matches them without regard to case), values as written, trimmed, a
// later key of the same name winning. Lines that begin with ";" are
// comments.
Sections readSections(const QString &text)
{
    Sections sections;
    QHash<QString, QString> *current = nullptr;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef &raw : lines) {
        const QStringRef line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString().toLower();
            current = &sections[name];
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current)
            continue;
        current->insert(line.left(eq).trimmed().toString().toLower(), line.mid(eq + 1).trimmed().toString());
    }
    return sections;
}

QString normalizedText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool isHexDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// The object (and sub-object) that a section header names: "[2000]",
// "[2000sub3]", any letter case. False for every other section.
bool sectionAddress(const QString &header, quint16 &index, bool &hasSub, quint8 &sub)
{
    const int close = header.indexOf(QLatin1Char(']'));
    const QString name = header.mid(1, close < 0 ? -1 : close - 1).trimmed().toLower();
    const int subAt = name.indexOf(QLatin1String("sub"));
    const QString indexText = subAt < 0 ? name : name.left(subAt);
    bool ok = false;
    const qint64 indexValue = BaseDataImporter::parseCNumber(QStringLiteral("0x") + indexText, &ok);
    if (!isHexDigits(indexText) || !ok || indexValue > 0xFFFF)
        return false;
    index = quint16(indexValue);
    hasSub = subAt >= 0;
    sub = 0;
    if (hasSub) {
        const QString subText = name.mid(subAt + 3);
        const qint64 subValue = BaseDataImporter::parseCNumber(QStringLiteral("0x") + subText, &ok);
        if (!isHexDigits(subText) || !ok || subValue > 0xFF)
            return false;
        sub = quint8(subValue);
    }
    return true;
}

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

    // The parser reports nothing from a file that is broken anywhere, so a
    // failed file leaves the line as it was.
    QString text;
    QString error;
    if (!parser->LoadEds(mImportFile)) {
        reportError(parser->getLastError());
    } else if (!EdsParser::readTextFile(mImportFile, text, error)) {
        db->addSubIndices(pendingSubEntries);
        reportError(error);
    } else {
        db->addSubIndices(pendingSubEntries);
        db->setDescriptionSettingsLine(mActiveLine);
        if (writeDeviceInfo(text))
            createDefaultPdoObjects();
        attachComments(text);
    }

    db->setBlockUpdates(false);
    endRun();
}

void EDSImporter::newIndex(const CANopen::CANopenIndex &index)
{
    if (!mDatabase || !inRange(index.index))
        return;
    ObjectDataBase *db = mDatabase.data();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = index.parameterName;
    object.objecttype = index.objectCode;
    object.datatype = index.dataType;
    db->addIndex(mActiveLine, index.index, object);

    if (index.objectCode != CANopen::ARRAY || index.compactSubObj == 0)
        return;
    // Compact form: the object section describes its elements 1..n.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("Highest subindex supported");
    sub.datatype = CAN::UNSIGNED8;
    sub.accesstype = QStringLiteral("ro");
    sub.pdomapping = PDOMapping(PDOMapping::NOT_MAPPABLE);
    sub.defaultvalue = tr("%1").arg(index.compactSubObj);
    db->addSubIndex(mActiveLine, index.index, 0, sub);

    // The elements have no default value of their own in the file.
    sub.defaultvalue.clear();
    sub.writedefaulttoeds = 0;
    sub.datatype = index.dataType;
    sub.accesstype = COHelper::normalizeAccessType(index.accessType);
    sub.pdomapping = PDOMapping(index.pdoMapping);
    // 16 bits, so a count of 255 ends after sub-index 255.
    for (quint16 i = 1; i <= index.compactSubObj; ++i) {
        sub.name = index.parameterName + tr(" %1").arg(i);
        db->addSubIndex(mActiveLine, index.index, quint8(i), sub);
    }
}

void EDSImporter::newSubIndex(const CANopenSubindex &subIndex)
{
    if (!mDatabase || !inRange(subIndex.index))
        return;
    ObjectDataBase *db = mDatabase.data();

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.datatype = subIndex.dataType;
    sub.accesstype = COHelper::normalizeAccessType(subIndex.accessType);
    sub.name = subIndex.parameterName;
    sub.defaultvalue = subIndex.defaultValue;
    sub.writedefaulttoeds = subIndex.defaultValueGiven ? 1 : 0;
    sub.currentvalue = subIndex.parameterValue;
    if (dcfMode)
        sub.defaultvalue = subIndex.parameterValue;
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

    // An empty LowLimit or HighLimit entry bounds nothing: that side keeps
    // the data type's range.
    QString low;
    QString high;
    COHelper::getDefaultLimits(sub.datatype, low, high);
    const bool limited = subIndex.limitsGiven && !(subIndex.lowLimit.isEmpty() && subIndex.highLimit.isEmpty());
    sub.lowlimit = limited && !subIndex.lowLimit.isEmpty() ? subIndex.lowLimit : low;
    sub.uplimit = limited && !subIndex.highLimit.isEmpty() ? subIndex.highLimit : high;
    sub.limitineds = limited;

    if (sub.datatype == CAN::DOMAIN) {
        sub.implementation = 2;
        sub.varname = QStringLiteral("v_%1%2").arg(subIndex.index).arg(subIndex.subIndex);
    }

    // An array takes the data type of its elements.
    if (subIndex.subIndex == 1) {
        ObjectDataBase::INDEX_DATA_T object;
        if (db->getIndexData(mActiveLine, subIndex.index, object) && object.objecttype == CANopen::ARRAY) {
            object.datatype = sub.datatype;
            db->addIndex(mActiveLine, subIndex.index, object);
        }
    }

    ObjectDataBase::SubEntry entry;
    entry.line = mActiveLine;
    entry.index = subIndex.index;
    entry.subIndex = subIndex.subIndex;
    entry.data = sub;
    pendingSubEntries.append(entry);
}

void EDSImporter::importFileDeviceInfo()
{
    if (!mDatabase)
        return;
    QString text;
    QString error;
    if (!EdsParser::readTextFile(mImportFile, text, error)) {
        qDebug() << "EDSImporter: no device information read:" << error;
        return;
    }
    writeDeviceInfo(text);
}

bool EDSImporter::writeDeviceInfo(const QString &text)
{
    ObjectDataBase *db = mDatabase.data();
    const Sections sections = readSections(normalizedText(text));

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
          QStringLiteral("NrOfRXPDO"), QStringLiteral("NrOfTXPDO")}},
    };
    // A group the file lacks leaves the line's settings of that group as
    // they are; a key missing from a group the file has clears its setting.
    for (const auto &group : groups) {
        const auto section = sections.constFind(group.first.toLower());
        if (section == sections.constEnd())
            continue;
        for (const QString &key : group.second)
            db->setDescriptionSettingsValue(key, section->value(key.toLower()));
    }

    const auto comments = sections.constFind(QStringLiteral("comments"));
    if (comments != sections.constEnd()) {
        // Bounded so that a stray huge count cannot stall the import.
        const qint64 lines = qBound<qint64>(0, parseCNumber(comments->value(QStringLiteral("lines"))), 0xFFFF);
        QString comment;
        for (qint64 n = 1; n <= lines; ++n)
            comment += comments->value(QStringLiteral("line%1").arg(n)) + QLatin1Char('\n');
        db->setDescriptionSettingsValue(QStringLiteral("Comment"), comment);
    }
    return sections.contains(QStringLiteral("deviceinfo"));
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
            if (db->existIndex(line, index))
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
            if (pass.kind != Mapping && !db->existIndex(line, quint16(index + 0x200)))
                createDefaultMapping(line, quint16(index + 0x200));
        }
    }
}

void EDSImporter::createDefaultRpdo(quint8 line, quint16 index)
{
    ObjectDataBase *db = mDatabase.data();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = tr("Receive PDO parameter %1").arg(index - 0x13FF);
    object.objecttype = CANopen::RECORD;
    db->addIndex(line, index, object);
    db->addSubIndex(line, index, 0, countSub(QStringLiteral("ro"), QStringLiteral("2")));
    db->addSubIndex(line, index, 1, defaultSub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, QStringLiteral("rw"),
                                               QStringLiteral("0x80000000")));
    db->addSubIndex(line, index, 2, defaultSub(QStringLiteral("Transmission Type"), CAN::UNSIGNED8,
                                               QStringLiteral("rw"), QStringLiteral("0xFF")));
}

void EDSImporter::createDefaultTpdo(quint8 line, quint16 index)
{
    ObjectDataBase *db = mDatabase.data();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = tr("Transmit PDO parameter %1").arg(index - 0x17FF);
    object.objecttype = CANopen::RECORD;
    db->addIndex(line, index, object);
    const QString rw = QStringLiteral("rw");
    db->addSubIndex(line, index, 0, countSub(QStringLiteral("ro"), QStringLiteral("5")));
    db->addSubIndex(line, index, 1, defaultSub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, rw, QStringLiteral("0x80000000")));
    db->addSubIndex(line, index, 2, defaultSub(QStringLiteral("Transmission Type"), CAN::UNSIGNED8, rw, QStringLiteral("0xFF")));
    db->addSubIndex(line, index, 3, defaultSub(QStringLiteral("Inhibit Time"), CAN::UNSIGNED16, rw, QStringLiteral("0")));
    db->addSubIndex(line, index, 5, defaultSub(QStringLiteral("Event Timer"), CAN::UNSIGNED16, rw, QStringLiteral("0")));
}

void EDSImporter::createDefaultMapping(quint8 line, quint16 index)
{
    ObjectDataBase *db = mDatabase.data();
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Mapping Parameter");
    object.objecttype = CANopen::RECORD;
    db->addIndex(line, index, object);
    ObjectDataBase::SUBINDEX_DATA_T count = countSub(QStringLiteral("rw"), QStringLiteral("8"));
    count.limitineds = true;
    db->addSubIndex(line, index, 0, count);
    for (quint8 sub = 1; sub <= 8; ++sub)
        db->addSubIndex(line, index, sub, defaultSub(tr("Mappping Entry %1").arg(sub), CAN::UNSIGNED32,
                                                     QStringLiteral("rw"), QStringLiteral("0x00000000")));
}

void EDSImporter::attachComments(const QString &text)
{
    ObjectDataBase *db = mDatabase.data();
    const quint8 line = mActiveLine;
    const QStringList lines = normalizedText(text).split(QLatin1Char('\n'));

    const auto attach = [&](const QString &header, const QString &comment) {
        quint16 index = 0;
        bool hasSub = false;
        quint8 sub = 0;
        if (comment.isEmpty() || !sectionAddress(header, index, hasSub, sub))
            return;
        // Sub-index FF stands for the object itself.
        if (hasSub && sub != 0xFF) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (db->getSubIndexData(line, index, sub, record)) {
                record.description = comment;
                db->addSubIndex(line, index, sub, record);
            }
            return;
        }
        ObjectDataBase::INDEX_DATA_T object;
        if (!db->getIndexData(line, index, object))
            return;
        object.description = comment;
        db->addIndex(line, index, object);
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (db->getSubIndexData(line, index, 0, record)) {
            record.description = comment;
            db->addSubIndex(line, index, 0, record);
        }
    };

    QString header;
    QString comment;
    bool seen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString current = lines.at(i);
        const QString trimmed = current.trimmed();
        const bool last = i == lines.size() - 1;
        if (trimmed.startsWith(QLatin1String(";;"))) {
            // The text after ";;" as written, with its line end.
            const int at = current.indexOf(QLatin1String(";;"));
            comment += current.mid(at + 2);
            if (!last)
                comment += QLatin1Char('\n');
            seen = true;
        }
        const bool isHeader = trimmed.startsWith(QLatin1Char('['));
        if (!isHeader && !last)
            continue;
        if (seen)
            attach(header, comment);
        header = trimmed;
        comment.clear();
        seen = false;
    }
}
