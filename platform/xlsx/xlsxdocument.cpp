#include "xlsxdocument.h"

#include "edsparser.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QDir>
#include <QXmlStreamReader>

namespace Xlsx {

static_assert(Document::MaxPartSize == EdsParser::MaxFileSize, "a workbook is bounded as every import file");

namespace {

// The folder of a part name ("xl/workbook.xml" -> "xl/").
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The relationships part of a part ("xl/workbook.xml" ->
// "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels").
QString relationshipsOf(const QString &part)
{
    return folderOf(part) + QLatin1String("_rels/") + part.mid(folderOf(part).size()) + QLatin1String(".rels");
}

// A relationship target relative to its source part, as a part name.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folderOf(sourcePart) + target);
}

bool typeIs(const QString &type, const char *suffix)
{
    return type.endsWith(QLatin1Char('/') + QLatin1String(suffix));
}

// A cell reference such as "AB12"; false for anything else or a position
// outside the sheet limits.
bool parseReference(const QStringRef &ref, int &row, int &column)
{
    int i = 0;
    column = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        const ushort u = ref.at(i).toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return false;
        column = column * 26 + (u - 'A' + 1);
        if (column > Document::MaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && row >= 1 && row <= Document::MaxRows;
}

// The text of a string item (shared <si> or inline <is>): every <t> of it,
// rich-text runs joined, phonetic runs left out. The reader stands on the
// item's start element and ends on its end element.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// An open zip entry as a sequential device for the XML reader, which takes
// it in small blocks, so a part is never held whole. It hands out at most
// `allowed` bytes: the first byte beyond ends the part with "exceeded".
class PartDevice : public QIODevice
{
public:
    PartDevice(QuaZipFile &file, qint64 allowed) : mFile(file), mAllowed(allowed) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    qint64 bytesTaken() const { return mTaken; }
    bool exceeded() const { return mExceeded; }
    bool readFailed() const { return mReadFailed; }

    // Reads what the XML reader left, so that the entry's check sum is
    // tested at its close; false when the rest is too large or unreadable.
    bool drain()
    {
        char buffer[65536];
        qint64 n = 0;
        while ((n = read(buffer, sizeof buffer)) > 0) {
        }
        return !mExceeded && !mReadFailed;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (mExceeded || mReadFailed)
            return -1;
        const qint64 n = mFile.read(data, qMin(maxSize, mAllowed - mTaken + 1));
        if (n < 0) {
            mReadFailed = true;
            return -1;
        }
        mTaken += n;
        if (mTaken > mAllowed) {
            mExceeded = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile &mFile;
    qint64 mAllowed;
    qint64 mTaken = 0;
    bool mExceeded = false;
    bool mReadFailed = false;
};

} // namespace

Document::Document(const QString &fileName) : mFileName(fileName)
{
}

bool Document::fail(const QString &part, const QString &reason)
{
    const QString file = QDir::toNativeSeparators(mFileName);
    mLastError = part.isEmpty() ? QStringLiteral("%1: %2").arg(file, reason)
                                : QStringLiteral("%1: %2: %3").arg(file, part, reason);
    mSheets.clear();
    mSheetData.clear();
    mTexts.clear();
    mSharedCount = 0;
    mCurrent = -1;
    return false;
}

bool Document::load()
{
    mSheets.clear();
    mSheetData.clear();
    mTexts.clear();
    mSharedCount = 0;
    mCurrent = -1;
    mLastError.clear();
    mBytesLeft = MaxPartSize;

    // The package is read whole, bounded as every import file is: a regular
    // file opened once (a FIFO or device put at the name is refused, never
    // waited on), refused when it is larger than the bound or grows past it
    // while it is read. The reason names the file.
    QByteArray bytes;
    QString reason;
    if (!EdsParser::readFileBytes(mFileName, bytes, reason)) {
        fail(QString(), QString());
        mLastError = reason;
        return false;
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QuaZip zip(&file);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QString(), QStringLiteral("not a zip archive"));

    // The package names its main part; a package without the relationships
    // part is taken to keep the workbook at its usual place.
    QVector<Relationship> packageRels;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (zip.setCurrentFile(QStringLiteral("_rels/.rels"), QuaZip::csInsensitive)) {
        if (!readRelationships(zip, QString(), packageRels))
            return false;
        for (const Relationship &r : qAsConst(packageRels)) {
            if (typeIs(r.type, "officeDocument")) {
                workbookPart = r.target;
                break;
            }
        }
    }

    QVector<QPair<QString, QString>> sheetIds; // name, relationship id
    if (!readPart(zip, workbookPart,
                  [&](QXmlStreamReader &xml) { return readWorkbook(xml, workbookPart, sheetIds); }))
        return false;

    QVector<Relationship> workbookRels;
    if (!readRelationships(zip, workbookPart, workbookRels))
        return false;

    for (const Relationship &r : qAsConst(workbookRels)) {
        if (typeIs(r.type, "sharedStrings")) {
            if (!readPart(zip, r.target, [this](QXmlStreamReader &xml) {
                    readSharedStrings(xml);
                    return true;
                }))
                return false;
            break;
        }
    }
    mSharedCount = mTexts.size();

    // Part names are looked up without regard to case, so they are told
    // apart the same way.
    QHash<QString, int> readParts;
    for (const auto &entry : qAsConst(sheetIds)) {
        Sheet sheet;
        sheet.name = entry.first;
        for (const Relationship &r : qAsConst(workbookRels)) {
            if (r.id == entry.second)
                sheet.part = r.target;
        }
        if (sheet.part.isEmpty())
            return fail(workbookPart, QStringLiteral("sheet \"%1\" has no part").arg(sheet.name));
        const QString key = sheet.part.toLower();
        const auto known = readParts.constFind(key);
        if (known != readParts.constEnd()) {
            sheet.data = known.value();
        } else {
            SheetData data;
            if (!readPart(zip, sheet.part,
                          [&](QXmlStreamReader &xml) { return readSheet(xml, sheet.part, data); }))
                return false;
            sheet.data = mSheetData.size();
            mSheetData.append(std::move(data));
            readParts.insert(key, sheet.data);
        }
        mSheets.append(std::move(sheet));
    }
    zip.close();

    mCurrent = mSheets.isEmpty() ? -1 : 0;
    return true;
}

bool Document::readPart(QuaZip &zip, const QString &part, const std::function<bool(QXmlStreamReader &)> &parse)
{
    if (!zip.setCurrentFile(part, QuaZip::csInsensitive))
        return fail(part, QStringLiteral("part is missing"));
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return fail(part, QStringLiteral("part cannot be opened"));
    // One part alone beyond the limit, or the parts read so far with it.
    const auto tooLarge = [&](bool alone) {
        return alone ? fail(part, QStringLiteral("part is larger than %1 bytes").arg(MaxPartSize))
                     : fail(part, QStringLiteral("the parts of the workbook are larger than %1 bytes together")
                                      .arg(MaxPartSize));
    };
    // The stored size may lie: the bytes read are counted as well.
    if (file.usize() > mBytesLeft)
        return tooLarge(file.usize() > MaxPartSize);

    PartDevice device(file, mBytesLeft);
    QXmlStreamReader xml(&device);
    const bool parsed = parse(xml);
    const bool complete = parsed ? device.drain() : true;
    if (device.exceeded())
        return tooLarge(mBytesLeft == MaxPartSize);
    mBytesLeft -= device.bytesTaken();
    if (!complete || device.readFailed())
        return fail(part, QStringLiteral("part cannot be read"));
    file.close();
    if (file.getZipError() != UNZ_OK)
        return fail(part, QStringLiteral("part is damaged (zip error %1)").arg(file.getZipError()));
    if (!parsed)
        return false;
    if (xml.hasError())
        return fail(part, xml.errorString());
    return true;
}

bool Document::readRelationships(QuaZip &zip, const QString &part, QVector<Relationship> &out)
{
    return readPart(zip, relationshipsOf(part), [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            out.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                        resolveTarget(part, a.value(QLatin1String("Target")).toString())});
        }
        return true;
    });
}

bool Document::readWorkbook(QXmlStreamReader &xml, const QString &part, QVector<QPair<QString, QString>> &sheets)
{
    bool root = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            if (xml.name() != QLatin1String("workbook"))
                return fail(part, QStringLiteral("not a workbook"));
            root = true;
        }
        if (xml.name() != QLatin1String("sheet"))
            continue;
        QString id;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                id = a.value().toString();
        }
        sheets.append({xml.attributes().value(QLatin1String("name")).toString(), id});
    }
    if (!root && !xml.hasError())
        return fail(part, QStringLiteral("not a workbook"));
    return true;
}

void Document::readSharedStrings(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            mTexts.append(readStringItem(xml));
    }
}

bool Document::readSheet(QXmlStreamReader &xml, const QString &part, SheetData &sheet)
{
    int row = 0;
    int column = 0;
    int firstRow = MaxRows + 1, firstColumn = MaxColumns + 1, lastRow = 0, lastColumn = 0;
    bool root = false;

    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (!root) {
            if (name != QLatin1String("worksheet"))
                return fail(part, QStringLiteral("not a worksheet"));
            root = true;
            continue;
        }
        if (name == QLatin1String("row")) {
            // Rows and cells may leave out their position: they then follow
            // the previous one.
            const QStringRef r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > MaxRows)
                return fail(part, QStringLiteral("bad row number \"%1\"").arg(r.toString()));
            column = 0;
            continue;
        }
        if (name != QLatin1String("c"))
            continue;

        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringRef ref = attributes.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++column;
            if (row < 1)
                row = 1;
            if (column > MaxColumns)
                return fail(part, QStringLiteral("too many cells in row %1").arg(row));
        } else if (!parseReference(ref, row, column)) {
            return fail(part, QStringLiteral("bad cell reference \"%1\"").arg(ref.toString()));
        }
        const QString type = attributes.value(QLatin1String("t")).toString();

        QString valueText;
        bool hasValue = false;
        bool inlineText = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                valueText = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                valueText = readStringItem(xml);
                hasValue = true;
                inlineText = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            break;
        if (!hasValue)
            continue;

        Entry entry;
        if (inlineText || type == QLatin1String("inlineStr") || type == QLatin1String("str")
            || type == QLatin1String("e") || type == QLatin1String("d")) {
            entry.kind = Text;
            entry.text = quint32(mTexts.size());
            mTexts.append(valueText);
        } else if (type == QLatin1String("s")) {
            // An index into the shared-string table, never into the texts
            // that sheets read before brought along.
            bool ok = false;
            const int index = valueText.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= mSharedCount)
                return fail(part, QStringLiteral("cell %1 names shared string \"%2\", which does not exist")
                                      .arg(ref.toString(), valueText));
            entry.kind = Text;
            entry.text = quint32(index);
        } else if (type == QLatin1String("b")) {
            entry.kind = Boolean;
            entry.number = valueText.trimmed() == QLatin1String("1") ? 1 : 0;
        } else {
            bool ok = false;
            entry.number = valueText.trimmed().toDouble(&ok);
            if (ok) {
                entry.kind = Number;
            } else {
                entry.kind = Text;
                entry.text = quint32(mTexts.size());
                mTexts.append(valueText);
            }
        }
        sheet.cells.insert(key(row, column), entry);
        firstRow = qMin(firstRow, row);
        lastRow = qMax(lastRow, row);
        firstColumn = qMin(firstColumn, column);
        lastColumn = qMax(lastColumn, column);
    }
    if (xml.hasError())
        return true;
    if (!root)
        return fail(part, QStringLiteral("not a worksheet"));
    if (lastRow > 0)
        sheet.range = CellRange(firstRow, firstColumn, lastRow, lastColumn);
    return true;
}

QStringList Document::sheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : mSheets)
        names << sheet.name;
    return names;
}

bool Document::selectSheet(const QString &name)
{
    for (int i = 0; i < mSheets.size(); ++i) {
        if (mSheets.at(i).name == name) {
            mCurrent = i;
            return true;
        }
    }
    return false;
}

CellRange Document::dimension() const
{
    return mCurrent < 0 ? CellRange() : mSheetData.at(mSheets.at(mCurrent).data).range;
}

std::optional<Cell> Document::cellAt(int row, int column) const
{
    if (mCurrent < 0 || row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return std::nullopt;
    const QHash<quint64, Entry> &cells = mSheetData.at(mSheets.at(mCurrent).data).cells;
    const auto it = cells.constFind(key(row, column));
    if (it == cells.constEnd())
        return std::nullopt;
    switch (it->kind) {
    case Number:
        return Cell(QVariant(it->number));
    case Boolean:
        return Cell(QVariant(it->number != 0));
    default:
        return Cell(QVariant(mTexts.at(int(it->text))));
    }
}

} // namespace Xlsx
