#ifndef DESCRIPTIONWRITER_H
#define DESCRIPTIONWRITER_H

#include "abstractgenerator.h"
#include "linesubrecords.h"
#include "objectdatabase.h"
#include "outputbuffer.h"

#include <QPointer>
#include "outputfile.h"
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// The common frame of the description and documentation writers: the
// label, the writability test of the single-line file name, the start and
// abort operations, and the output file of one job, opened and committed
// through the base's helpers: it is written to a temporary file beside the
// target and renamed over it only when every write succeeded, so a failed
// job leaves the previous file as it was; a file that cannot be opened or
// written is reported through the error flag and text with its reason.
class DescriptionWriter : public AbstractGenerator
{
    Q_OBJECT

public:
    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The data-type code written into a device description, as the data
    // type table gives it: the system's own bit-field codes become the
    // standard unsigned type the object dictionary holds them as, the J1939
    // text codes VISIBLE_STRING; every other code stays.
    static quint16 descriptionDataType(quint16 dataType);

    // A text made safe as part of a file name: path separators, "..", ":"
    // and every character not allowed in file names become "_".
    static QString fileNamePart(const QString &text);

    // The pieces of a text between its line breaks (CR LF, CR or LF).
    static QStringList lineBreakPieces(const QString &text);
    // The text with each line break (CR LF, CR or LF) written as one blank.
    static QString blankedLineBreaks(const QString &text);
    // Whether text holds a line break (LF or CR), with csvSpecial also a
    // comma or a quotation mark: the characters a CSV field is quoted for.
    static bool holdsLineBreak(const QString &text, bool csvSpecial = false);

    // How hints name an item: "Object 0x1018" for the object itself (sub
    // below 0), "Object 0x1018 sub-index 0x05" for a sub-index.
    static QString itemName(quint16 index, int sub);

    // The per-user setting "implinfo" of group "General" is 1: the HTML
    // pages and the DBC file then carry the implementation details.
    static bool implementationInfoWanted();

    // The number of the line's kind (general setting "line<line>type"):
    // 1 CANopen, 2 J1939, 4 raw CAN, 5 CANopen and J1939.
    int lineType() const;

protected:
    // label: the writer's object name; pattern: the single-line file name
    // with %1 the output folder and %2 the project name.
    DescriptionWriter(const QString &label, const QString &pattern);

    // "%1/%2<suffix>" or, in a multi-line project, "%1/%2_<line><suffix>".
    QString perLineFileName(const QString &suffix) const;
    // The line the file names carry: the active line in a multi-line
    // project, else DescriptionFileNames::NoLine.
    int fileNameLine() const;

    // Selects the description settings of the active line.
    void selectDescriptionLine();

    // Creates and opens the output file; false (error set) when it cannot.
    // The text of the file is gathered in one byte buffer, reserved from
    // the size of the file the previous run wrote up to one block.
    bool openOutputFile(const QString &path);
    // Appends text in UTF-8 to the file's buffer; a full block goes to the
    // file.
    void write(const QString &text);
    void write(QLatin1String text);
    // The file's buffer, for writers that append their rows piece by piece.
    OutputBuffer &text() { return mText; }
    // Hands the rest of the buffer to the file and replaces the target by
    // the written file; false (error set, previous file kept) when any
    // write failed or streamOk is false.
    bool finishOutputFile(bool streamOk = true);

    // The text for a line-based file, where a value cannot span lines:
    // each line break is written as a blank, noted once per item (named
    // by where) as a hint.
    QString singleLine(const QString &text, const QString &where);
    // The same for a text of an object (sub below 0) or sub-index, named as
    // itemName names it; the name is formed only for a text that needs it.
    QString singleLine(const QString &text, quint16 index, int sub);

    // singleLine of a text of an object or sub-index appended to out: a text
    // without a line break is written as it stands, with no copy.
    void appendSingleLine(OutputBuffer &out, const QString &text, quint16 index, int sub);
    // The same for a name, its variables expanded as
    // Helper::substituteVariables does (sub below 0: the object's name,
    // expanded for sub-index 0).
    void appendSingleLineName(OutputBuffer &out, const QString &name, quint16 index, int sub);

    // Tested between the objects of a job: true when an abort was
    // requested, which is noted once in the developer diagnostics.
    bool abortSeen();

    const QString &label() const { return mLabel; }

    // The line's sub-object records for the job (see LineSubRecords);
    // releaseSubRecords drops them.
    void takeSubRecords(quint8 line);
    void releaseSubRecords();
    // The record of one sub-object: from the records taken, else read from
    // the project; null when there is none. Valid until the next call.
    const ObjectDataBase::SUBINDEX_DATA_T *subRecord(quint8 line, quint16 index, quint8 sub);
    // Whether the records of the line are read in place: a record that
    // subRecord or forEachSubRecord gives then stays valid until the
    // records are released.
    bool subRecordsInPlace(quint8 line) const
    {
        return mSubRecords && mSubRecords->line() == line && mSubRecords->cached();
    }
    // The record of one object: from the run's cache of the line's objects
    // when it has one (read in place), else read from the project; null when
    // there is none. Valid until the next call.
    const ObjectDataBase::INDEX_DATA_T *objectRecord(quint8 line, quint16 index);
    // The record a missing sub-object counts with: every field at its default.
    static const ObjectDataBase::SUBINDEX_DATA_T &noSubRecord();
    // Calls visit(sub, record) for each sub-index of the object, in
    // ascending order, record as subRecord gives it. Over the records taken
    // from a complete cache this is one walk over the object's records in
    // place, with no list and no search per sub-index.
    template <typename Visit>
    void forEachSubRecord(quint8 line, quint16 index, Visit visit)
    {
        if (subRecordsInPlace(line)) {
            const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records = mSubRecords->records();
            for (auto it = records.lowerBound(quint32(index) << 8); it != records.constEnd() && (it.key() >> 8) == index;
                 ++it)
                visit(quint8(it.key() & 0xFF), &it.value());
            return;
        }
        if (!database)
            return;
        for (quint8 sub : database->getSubIndices(line, index, 0))
            visit(sub, subRecord(line, index, sub));
    }

    QPointer<OutputFile> outputFile;

private:
    QString mLabel;
    QString mPattern;
    OutputBuffer mText;
    bool mAbortNoted = false;
    QSet<QString> mLineBreakNoted;
    std::unique_ptr<LineSubRecords> mSubRecords;
    ObjectDataBase::SUBINDEX_DATA_T mReadRecord;
    // The cache of the line's objects, shared and only read, taken with the
    // sub-object records.
    bool mObjectsCached = false;
    quint8 mObjectsLine = 0;
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> mObjectRecords;
    ObjectDataBase::INDEX_DATA_T mReadObject;
};

#endif // DESCRIPTIONWRITER_H
