#include "xddimporter.h"

#include "cohelper.h"
#include "importedobject.h"
#include "objectdatabase.h"
#include "pdomapping.h"
#include "edsparser.h"

#include <QDebug>
#include <QXmlStreamReader>


namespace {

// An attribute's text; a missing attribute reads as empty, like an empty
// one.
QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// A hexadecimal number with or without "0x"; 0 when the text does not
// convert.
quint64 hexNumber(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    return ok ? value : 0;
}

// The object code of an "objectType" text, in the way EDS files are read:
// ARRAY stays, RECORD and DEFSTRUCT (6) are records, every other code
// (DOMAIN 2, DEFTYPE 5, a text that is no number) is a variable.
qint32 objectCode(const QString &text)
{
    bool ok = false;
    const uint code = text.trimmed().toUInt(&ok, 10);
    if (!ok)
        return CANopen::VAR;
    switch (code) {
    case 8:
        return CANopen::ARRAY;
    case 6:
    case 9:
        return CANopen::RECORD;
    default:
        return CANopen::VAR;
    }
}

// Access type of a writable sub-object: SDO access, refined by the PDO
// direction for read-write entries.
QString accessType(const QString &usdo, const QString &pdo)
{
    if (usdo == QLatin1String("wo"))
        return usdo;
    if (usdo != QLatin1String("rw"))
        return QStringLiteral("ro");
    if (pdo == QLatin1String("t"))
        return QStringLiteral("rwr");
    if (pdo == QLatin1String("r"))
        return QStringLiteral("rww");
    return usdo;
}

} // namespace

XDDImporter::XDDImporter() : BaseDataImporter()
{
}

QString XDDImporter::getLastError()
{
    return QString();
}

void XDDImporter::doImport()
{
    beginRun();
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
        endRun();
        return;
    }
    ObjectDataBase *db = mDatabase.data();
    db->setBlockUpdates(true);
    // The product name belongs to the line the objects go to.
    db->setDescriptionSettingsLine(mActiveLine);

    // The file is read whole before any element is taken, bounded as every
    // import file is: a larger one, or one with a single element larger
    // than that, is refused with nothing kept; a FIFO or device put at the
    // name is refused, never waited on.
    QByteArray bytes;
    QString reason;
    if (!EdsParser::readFileBytes(mImportFile, bytes, reason)) {
        reportError(reason);
    } else {
        QXmlStreamReader xml(bytes);
        quint16 index = 0;
        bool objectSeen = false;
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringRef name = xml.name();
            if (name == QLatin1String("productName")) {
                const QString product = xml.readElementText();
                if (!xml.hasError())
                    db->setDescriptionSettingsValue(QStringLiteral("ProductName"), product);
            } else if (name == QLatin1String("CANopenFDDataObject")) {
                index = parseObject(xml);
                objectSeen = true;
            } else if (name == QLatin1String("CANopenFDDataElement")) {
                // Elements without an object before them, or after an
                // object that was skipped, belong to nothing.
                if (index != 0)
                    parseSubObject(xml, index);
            }
        }
        if (!objectSeen) {
            qDebug() << Q_FUNC_INFO << "no cia 1311";
            reportError(tr("%1 has is not in CiA 1311 XDD format.").arg(mImportFile));
        }
        if (xml.hasError())
            reportError(xml.errorString());
    }

    db->setBlockUpdates(false);
    endRun();
}

quint16 XDDImporter::parseObject(QXmlStreamReader &xml)
{
    const QString indexText = attribute(xml, "index");
    if (indexText.isEmpty())
        return 0;
    // Index 0 names no object; it is skipped with its elements.
    const quint16 index = quint16(hexNumber(indexText));
    if (index == 0)
        return 0;

    ObjectDataBase::INDEX_DATA_T object;
    object.name = attribute(xml, "name");
    object.objecttype = objectCode(attribute(xml, "objectType"));
    const QString dataType = attribute(xml, "dataType");
    object.datatype = dataType.isEmpty() ? quint16(CAN::UNSIGNED8) : quint16(hexNumber(dataType));
    mDatabase->addIndex(mActiveLine, index, object);
    return index;
}

quint8 XDDImporter::parseSubObject(QXmlStreamReader &xml, quint16 index)
{
    const QString subText = attribute(xml, "subIndex");
    if (subText.isEmpty())
        return 0;
    const quint8 subIndex = quint8(hexNumber(subText));

    const QString dataType = attribute(xml, "dataType");
    QString usdo = attribute(xml, "accessUSDO");
    if (usdo.isEmpty())
        usdo = QStringLiteral("ro");
    QString pdo = attribute(xml, "accessPDO");
    if (pdo.isEmpty())
        pdo = QStringLiteral("no");
    const bool writable = attribute(xml, "modification") != QLatin1String("false");
    const QString lowLimit = attribute(xml, "lowLimit");
    const QString highLimit = attribute(xml, "highLimit");

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = attribute(xml, "name");
    sub.datatype = dataType.isEmpty() ? quint16(CAN::UNSIGNED8) : quint16(hexNumber(dataType));
    sub.defaultvalue = attribute(xml, "defaultValue");
    sub.defaultineds = !sub.defaultvalue.isEmpty();
    sub.writedefaulttoeds = sub.defaultvalue.isEmpty() ? 0 : 1;
    sub.implementation = 0;
    if (writable) {
        sub.pdomapping = PDOMapping::fromXDDString(pdo);
        sub.accesstype = accessType(usdo, pdo);
    } else {
        sub.accesstype = QStringLiteral("const");
        sub.pdomapping = PDOMapping(PDOMapping::NOT_MAPPABLE);
    }

    // A limit given on one side only bounds that side; the other keeps
    // the data type's range.
    QString low;
    QString high;
    COHelper::getDefaultLimits(sub.datatype, low, high);
    sub.limitineds = !lowLimit.isEmpty() || !highLimit.isEmpty();
    sub.lowlimit = lowLimit.isEmpty() ? low : lowLimit;
    sub.uplimit = highLimit.isEmpty() ? high : highLimit;
    if (!writable)
        sub.implementation = 1;
    // A writable string takes the kind the check allows it, with a name
    // unique on the device, as an EDS import gives it.
    ImportedObject::takeStringKind(index, subIndex, sub, &lineNames(), mDatabase->getIndexName(mActiveLine, index));

    mDatabase->addSubIndex(mActiveLine, index, subIndex, sub);
    return subIndex;
}
