#ifndef CSVIMPORTER_H
#define CSVIMPORTER_H

// Importer of CSV and ICSV object lists: a header line naming the columns,
// then one data line per object or sub-object, plus copy lines ("c", ...)
// and delete lines ("d", ...) that are collected for the caller, who
// carries them out after the import. A field may be quoted as RFC 4180 has
// it (in double quotes, a quote inside doubled), and a quoted field may
// span lines; lines that are blank or begin with "#" are no rows.

#include "basedataimporter.h"
#include "importedobject.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QStringList>

class CsvImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    explicit CsvImporter(QObject *parent = nullptr);

    QString getLastError() override;
    // The rows of the last run that could not be taken, one text each
    // ("Line 4: ..." with the line number in the file and the reason). A
    // run that took no row reports them with its error; otherwise they are
    // also written to the debug output.
    QStringList getWarnings() const;
    QList<ImportedObject::VariableNames::Fallback> nameFallbacks() const override;

public slots:
    void doImport() override;
    // Replace the caller's list by a copy of the importer's list; true when
    // it holds at least one entry.
    bool getDeleteList(QList<BaseDataImporter::SubAddress> &deleteListRef);
    bool getCopyList(QList<BaseDataImporter::SubAddress> &copyListRef);

private:
    // The fields of one data line, read by the header's columns.
    struct LineFields;

    // The rows by their kind, each given its fields; true when taken.
    bool handleImportLine(const QStringList &fields);
    // Holds the variable names that the rows of the file give.
    void holdGivenNames(const QString &text);
    LineFields readLineFields(const QStringList &fields, quint16 index) const;
    // Sub-index 0 with its object, and any other sub-index (its object and
    // sub-index 0 made when they are missing).
    void importObjectLine(const LineFields &entry);
    void importSubLine(const LineFields &entry);
    bool handleCopyLine(const QStringList &fields);
    bool handleDeleteLine(const QStringList &fields);

    void readHeader(const QString &line);
    // Notes that the row at the current line cannot be taken; false.
    bool reject(const QString &reason);
    // Column of a header key (its first occurrence), -1 when absent.
    int column(const QString &key) const;

    QStringList mHeaderKeys;
    QChar mSeparator = QLatin1Char(',');
    quint16 mArrayDataType = 0;
    QList<SubAddress> mDeleteList;
    QList<SubAddress> mCopyList;
    QStringList mRejectedRows;
    // The variable names of each line the run writes into, read from the
    // line when the run first writes there.
    QHash<quint8, ImportedObject::VariableNames> mVariableNames;
    ImportedObject::VariableNames &variableNames(quint8 line);
    int mLineNumber = 0;
};

#endif // CSVIMPORTER_H
