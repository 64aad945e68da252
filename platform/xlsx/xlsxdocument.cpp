#include "xlsxdocument.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDir>
#include <QXmlStreamReader>

namespace Xlsx {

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

} // namespace

Document::Document(const QString &fileName) : mFileName(fileName)
{
}

bool Document::fail(const QString &part, const QString &reason)
{
    mLastError = part.isEmpty() ? reason : QStringLiteral("%1: %2").arg(part, reason);
    mSheets.clear();
    mTexts.clear();
    mCurrent = -1;
    return false;
}

bool Document::load()
{
    mSheets.clear();
    mTexts.clear();
    mCurrent = -1;
    mLastError.clear();

    QuaZip zip(mFileName);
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

    QByteArray data;
    if (!readPart(zip, workbookPart, data))
        return false;
    QVector<QPair<QString, QString>> sheetIds; // name, relationship id
    if (!readWorkbook(data, workbookPart, sheetIds))
        return false;

    QVector<Relationship> workbookRels;
    if (!readRelationships(zip, workbookPart, workbookRels))
        return false;

    for (const Relationship &r : qAsConst(workbookRels)) {
        if (typeIs(r.type, "sharedStrings")) {
            if (!readPart(zip, r.target, data) || !readSharedStrings(data))
                return false;
            break;
        }
    }

    for (const auto &entry : qAsConst(sheetIds)) {
        Sheet sheet;
        sheet.name = entry.first;
        for (const Relationship &r : qAsConst(workbookRels)) {
            if (r.id == entry.second)
                sheet.part = r.target;
        }
        if (sheet.part.isEmpty())
            return fail(workbookPart, QStringLiteral("sheet \"%1\" has no part").arg(sheet.name));
        if (!readPart(zip, sheet.part, data) || !readSheet(data, sheet))
            return false;
        mSheets.append(std::move(sheet));
    }
    zip.close();

    mCurrent = mSheets.isEmpty() ? -1 : 0;
    return true;
}

bool Document::readPart(QuaZip &zip, const QString &part, QByteArray &data)
{
    data.clear();
    if (!zip.setCurrentFile(part, QuaZip::csInsensitive))
        return fail(part, QStringLiteral("part is missing"));
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return fail(part, QStringLiteral("part cannot be opened"));
    if (file.usize() > MaxPartSize)
        return fail(part, QStringLiteral("part is larger than %1 bytes").arg(MaxPartSize));
    // The stored size may lie: the bytes read are counted as well.
    char buffer[65536];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(part, QStringLiteral("part cannot be read"));
        if (n == 0)
            break;
        if (data.size() + n > MaxPartSize)
            return fail(part, QStringLiteral("part is larger than %1 bytes").arg(MaxPartSize));
        data.append(buffer, int(n));
    }
    file.close();
    if (file.getZipError() != UNZ_OK)
        return fail(part, QStringLiteral("part is damaged (zip error %1)").arg(file.getZipError()));
    return true;
}

bool Document::readRelationships(QuaZip &zip, const QString &part, QVector<Relationship> &out)
{
    const QString relsPart = relationshipsOf(part);
    QByteArray data;
    if (!readPart(zip, relsPart, data))
        return false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        out.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                    resolveTarget(part, a.value(QLatin1String("Target")).toString())});
    }
    if (xml.hasError())
        return fail(relsPart, xml.errorString());
    return true;
}

bool Document::readWorkbook(const QByteArray &data, const QString &part,
                            QVector<QPair<QString, QString>> &sheets)
{
    QXmlStreamReader xml(data);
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
    if (xml.hasError())
        return fail(part, xml.errorString());
    if (!root)
        return fail(part, QStringLiteral("not a workbook"));
    return true;
}

bool Document::readSharedStrings(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            mTexts.append(readStringItem(xml));
    }
    if (xml.hasError())
        return fail(QStringLiteral("shared strings"), xml.errorString());
    return true;
}

bool Document::readSheet(const QByteArray &data, Sheet &sheet)
{
    const int sharedCount = mTexts.size();
    QXmlStreamReader xml(data);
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
                return fail(sheet.part, QStringLiteral("not a worksheet"));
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
                return fail(sheet.part, QStringLiteral("bad row number \"%1\"").arg(r.toString()));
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
                return fail(sheet.part, QStringLiteral("too many cells in row %1").arg(row));
        } else if (!parseReference(ref, row, column)) {
            return fail(sheet.part, QStringLiteral("bad cell reference \"%1\"").arg(ref.toString()));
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
            bool ok = false;
            const int index = valueText.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= sharedCount)
                return fail(sheet.part, QStringLiteral("cell %1 names shared string \"%2\", which does not exist")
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
        return fail(sheet.part, xml.errorString());
    if (!root)
        return fail(sheet.part, QStringLiteral("not a worksheet"));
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
    return mCurrent < 0 ? CellRange() : mSheets.at(mCurrent).range;
}

std::optional<Cell> Document::cellAt(int row, int column) const
{
    if (mCurrent < 0 || row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return std::nullopt;
    const QHash<quint64, Entry> &cells = mSheets.at(mCurrent).cells;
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
