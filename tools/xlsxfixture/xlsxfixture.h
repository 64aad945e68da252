/*
 * Turns rows of QVariant values into a minimal XLSX package and saves it as a zip file. Sheets are
 * collected first, then parts() renders them into a map from part name to XML bytes, and
 * writeParts() stores that map as zip entries. write() chains the two steps; a caller who wants a
 * changed or incomplete package takes the map, edits it and passes it to writeParts() instead.
 * Cell references come from columnName(), and text placed in the XML goes through escaped().
 */
#ifndef XLSXFIXTURE_H
#define XLSXFIXTURE_H

// Builds XLSX workbooks from rows of values: the parts are made as XML
// texts (so a test can change or drop one) and zipped with QuaZip.
//
// A cell value is a QString (a shared string, or an inline string when the
// workbook uses inline strings), a number (int, uint or double), a bool,
// or an invalid QVariant for no cell.

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

namespace XlsxFixture {

using Row = QVector<QVariant>;

// "A", "B", ... "Z", "AA", ... for a column counted from 1.
inline QString columnName(int column)
{
    // Letters come out last first, so each is prepended. There is no zero digit, hence the column
    // - 1 in both steps: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", so "AB"; 26 gives "Z"
    // and stops. Zero or a negative column gives an empty name.
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

inline QString escaped(const QString &text)
{
    // Replaces <, >, & and the double quote, so the result fits both element text and the
    // double-quoted name attribute of a sheet.
    return text.toHtmlEscaped();
}

class Workbook
{
public:
    // Read when parts() runs, not when a sheet is added, so it applies to every sheet of the
    // workbook.
    bool inlineStrings = false;

    // Sheets keep the order of the calls. A repeated name adds another sheet and replaces nothing.
    void addSheet(const QString &name, const QVector<Row> &rows)
    {
        mSheets.append({name, rows});
    }

    // Every part of the package by part name.
    QMap<QString, QByteArray> parts() const
    {
        QMap<QString, QByteArray> p;
        // The string table is common to all sheets: shared holds the texts in index order, and
        // sharedIndex finds the index of a text already stored.
        QStringList shared;
        QMap<QString, int> sharedIndex;
        QString types = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
        QString workbook = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
        QString rels = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        for (int s = 0; s < mSheets.size(); ++s) {
            // Sheet parts are numbered against the sheet order, so that the
            // reader has to follow the relationships.
            const QString part = QStringLiteral("xl/worksheets/data%1.xml").arg(mSheets.size() - s);
            // Ids start at rId3 for the first sheet, which keeps them clear of rId1, used below
            // for the shared strings.
            const QString id = QStringLiteral("rId%1").arg(s + 3);
            workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                            .arg(escaped(mSheets.at(s).first))
                            .arg(s + 1)
                            .arg(id);
            // Relationship targets are relative to the folder of the workbook part, so mid(3)
            // drops the leading "xl/". The content type override below needs the full part name
            // with a leading slash.
            rels += QStringLiteral("<Relationship Id=\"%1\" "
                                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                                   "Target=\"%2\"/>")
                        .arg(id, part.mid(3));
            types += QStringLiteral("<Override PartName=\"/%1\" "
                                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                         .arg(part);
            // The dimension is A1 whatever the rows hold; the real extent shows only in the row
            // and cell references.
            QString sheet = QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<dimension ref=\"A1\"/><sheetData>");
            const QVector<Row> &rows = mSheets.at(s).second;
            for (int r = 0; r < rows.size(); ++r) {
                sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
                for (int c = 0; c < rows.at(r).size(); ++c) {
                    const QVariant &v = rows.at(r).at(c);
                    // A skipped cell still uses up its column: a first row of "a", an invalid
                    // value and 5 writes A1 and C1. An empty row still gets its row element.
                    if (!v.isValid())
                        continue;
                    const QString ref = columnName(c + 1) + QString::number(r + 1);
                    if (v.type() == QVariant::String) {
                        const QString text = v.toString();
                        if (inlineStrings) {
                            sheet += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                                         .arg(ref, escaped(text));
                        } else {
                            // The size before the append is the index of the new text, so the
                            // insert has to come first. The texts x, y, x get the indexes 0, 1, 0.
                            if (!sharedIndex.contains(text)) {
                                sharedIndex.insert(text, shared.size());
                                shared << text;
                            }
                            sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(sharedIndex.value(text));
                        }
                    } else if (v.type() == QVariant::Bool) {
                        // Tested ahead of the numeric branch, which would otherwise write true as
                        // a plain number 1 without the boolean cell type.
                        sheet += QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(v.toBool() ? 1 : 0);
                    } else {
                        // Seventeen significant digits let any finite double be read back
                        // unchanged; 0.1 is written as 0.10000000000000001.
                        sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
                    }
                }
                sheet += QStringLiteral("</row>");
            }
            sheet += QStringLiteral("</sheetData></worksheet>");
            p.insert(part, sheet.toUtf8());
        }
        workbook += QStringLiteral("</sheets></workbook>");
        // With inline strings, or with no text cells at all, the table is empty and its part,
        // relationship and content type are all left out together.
        if (!shared.isEmpty()) {
            rels += QStringLiteral("<Relationship Id=\"rId1\" "
                                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                                   "Target=\"sharedStrings.xml\"/>");
            types += QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" "
                                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
            QString sst = QStringLiteral(
                              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" "
                              "uniqueCount=\"%1\">")
                              .arg(shared.size());
            // Written in list order, because a cell refers to its text by position. The preserve
            // attribute keeps leading and trailing spaces.
            for (const QString &text : qAsConst(shared))
                sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(text));
            sst += QStringLiteral("</sst>");
            p.insert(QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8());
        }
        rels += QStringLiteral("</Relationships>");
        types += QStringLiteral("</Types>");
        p.insert(QStringLiteral("[Content_Types].xml"), types.toUtf8());
        p.insert(QStringLiteral("xl/workbook.xml"), workbook.toUtf8());
        p.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
        p.insert(QStringLiteral("_rels/.rels"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" "
                            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                            "Target=\"xl/workbook.xml\"/></Relationships>"));
        return p;
    }

    bool write(const QString &path) const { return writeParts(path, parts()); }

private:
    QVector<QPair<QString, QVector<Row>>> mSheets;

public:
    // Static and independent of mSheets, so it writes whatever parts it is given without checking
    // that they form a complete package. A false return can leave an incomplete file at the path.
    static bool writeParts(const QString &path, const QMap<QString, QByteArray> &parts)
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        // QMap iterates in key order, so entries are sorted by part name; among the names from
        // parts(), [Content_Types].xml comes first.
        for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key())))
                return false;
            if (file.write(it.value()) != it.value().size())
                return false;
            file.close();
            // Closing finishes the entry and can itself fail, so the error is read only after
            // close().
            if (file.getZipError() != UNZ_OK)
                return false;
        }
        // The zip directory is written on close, so success is known only afterwards.
        zip.close();
        return zip.getZipError() == UNZ_OK;
    }
};

} // namespace XlsxFixture

#endif // XLSXFIXTURE_H
