/*
 * Gives the description writers their shared frame: job start and abort, one text buffer per
 * output file, the commit, and the lookup of object records. A writer calls openOutputFile, then
 * write or the append methods on text(), then finishOutputFile, which flushes the buffer, commits
 * and drops the file. Record lookups use what takeSubRecords took for a line until
 * releaseSubRecords, and otherwise read the project into one reused member record. Texts for
 * line-based files pass through singleLine, which blanks line breaks and leaves one hint per item.
 */
#include "descriptionwriter.h"

#include "cohelper.h"
#include "datatypetable.h"
#include "ctext.h"
#include "descriptionfilenames.h"
#include "helper.h"
#include "objectdatabase.h"
#include "plaintext.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>


DescriptionWriter::DescriptionWriter(const QString &label, const QString &pattern)
    : mLabel(label)
    , mPattern(pattern)
{
}

bool DescriptionWriter::checkWritability()
{
    // Both values go in through one arg call, so a "%2" within the folder name stays text; with
    // two chained calls the project name would replace it.
    return isTargetWritable(QString(mPattern).arg(outputDirectory, projectName));
}

quint8 DescriptionWriter::startGeneration()
{
    return startJobThread(mLabel);
}

quint8 DescriptionWriter::abortGeneration()
{
    return requestAbort();
}

quint16 DescriptionWriter::descriptionDataType(quint16 dataType)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    return row ? row->descriptionType : dataType;
}

QString DescriptionWriter::fileNamePart(const QString &text)
{
    // One pass: each ".." (from the left, not overlapping) and each
    // character that a file name may not hold becomes one "_".
    QString part;
    part.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // The partner dot is skipped, so pairs do not overlap: "a..b" becomes "a_b", and "..."
        // becomes "_." because its last dot has no partner. A single dot, as in "v1.2", stays.
        if (u == '.' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('.')) {
            part += QLatin1Char('_');
            ++i;
        } else if (u < 0x20 || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<'
                   || u == '>' || u == '|') {
            part += QLatin1Char('_');
        } else {
            part += text.at(i);
        }
    }
    return part;
}

QStringList DescriptionWriter::lineBreakPieces(const QString &text)
{
    QStringList pieces;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        pieces << text.mid(from, i - from);
        // Without this step the LF of a CR LF would end a further, empty piece. "a", CR LF, "b"
        // gives two pieces, not three.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    // The rest after the last break is a piece even when it is empty, so the list has at least one
    // entry: an empty text gives one empty piece.
    pieces << text.mid(from);
    return pieces;
}

QString DescriptionWriter::blankedLineBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += QLatin1Char(' ');
            // CR LF becomes one blank, but two separate breaks, such as LF LF, become two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString DescriptionWriter::itemName(quint16 index, int sub)
{
    const QString object = CText::hex0x(index, 4);
    if (sub < 0)
        return tr("Object %1").arg(object);
    return tr("Object %1 sub-index %2").arg(object, CText::hex0x(quint32(sub), 2));
}

bool DescriptionWriter::holdsLineBreak(const QString &text, bool csvSpecial)
{
    return csvSpecial ? PlainText::CsvSpecials::holds(text) : PlainText::LineBreaks::holds(text);
}

QString DescriptionWriter::singleLine(const QString &text, const QString &where)
{
    if (!holdsLineBreak(text))
        return text;
    // The set is keyed by the item's name and is not cleared between files, so several texts of
    // one sub-index with breaks give a single hint. The blanking below does not depend on it.
    if (!mLineBreakNoted.contains(where)) {
        mLineBreakNoted.insert(where);
        addHint(tr("%1: a text holds a line break, which is written as a blank.").arg(where));
    }
    return blankedLineBreaks(text);
}

QString DescriptionWriter::singleLine(const QString &text, quint16 index, int sub)
{
    if (!holdsLineBreak(text))
        return text;
    return singleLine(text, itemName(index, sub));
}

void DescriptionWriter::appendSingleLine(OutputBuffer &out, const QString &text, quint16 index, int sub)
{
    // The fallback writes the whole text, so this relies on append adding nothing to out when it
    // returns false.
    if (!PlainText::LineBreaks::append(out, text))
        out << singleLine(text, index, sub);
}

// Variables are expanded before line breaks are looked for, so a break that comes in with a
// variable's value is blanked too.
void DescriptionWriter::appendSingleLineName(OutputBuffer &out, const QString &name, quint16 index, int sub)
{
    // A name without "$" holds no variable.
    if (!PlainText::LineBreaksOrVariable::append(out, name))
        out << singleLine(Helper::substituteVariables(name, index, sub < 0 ? quint8(0) : quint8(sub)), index, sub);
}

bool DescriptionWriter::implementationInfoWanted()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QStringLiteral("implinfo"), 0).toInt() == 1;
}

int DescriptionWriter::lineType() const
{
    if (!database)
        return 0;
    // A missing or non-numeric setting gives 0, which is none of the listed kinds.
    return database->getGeneralSettingsValue(QStringLiteral("line%1type").arg(activeLine)).trimmed().toInt();
}

QString DescriptionWriter::perLineFileName(const QString &suffix) const
{
    return DescriptionFileNames::perLine(outputDirectory, projectName, fileNameLine(), suffix);
}

int DescriptionWriter::fileNameLine() const
{
    return multiLine ? int(activeLine) : DescriptionFileNames::NoLine;
}

void DescriptionWriter::selectDescriptionLine()
{
    if (database)
        database->setDescriptionSettingsLine(activeLine);
}

bool DescriptionWriter::openOutputFile(const QString &path)
{
    // Drops a file left from an earlier call; the QPointer then reads as null, and deleting null
    // does nothing.
    delete outputFile.data();
    mText.finish();
    outputFile = AbstractGenerator::openOutputFile(path);
    // Room for a file as large as the previous one, up to one block: the
    // buffer is handed to the file block by block and used again, so a
    // large file costs no large allocation.
    if (outputFile)
        mText.start(outputFile.data(), QFileInfo(path).size());
    return outputFile;
}

void DescriptionWriter::write(const QString &text)
{
    if (outputFile)
        mText << text;
}

void DescriptionWriter::write(QLatin1String text)
{
    if (outputFile)
        mText << text;
}

bool DescriptionWriter::finishOutputFile(bool streamOk)
{
    if (!outputFile)
        return false;
    // A failed write is remembered by the file and fails its commit.
    mText.finish();
    // The buffer had to be flushed first, or the last block would be missing from the committed
    // file.
    const bool written = commitOutputFile(outputFile, streamOk);
    // This clears the QPointer, so later write calls are dropped and a second finishOutputFile
    // returns false.
    delete outputFile.data();
    return written;
}

bool DescriptionWriter::abortSeen()
{
    if (!abortRequested.load())
        return false;
    if (!mAbortNoted) {
        qDebug() << "Generation aborted";
        mAbortNoted = true;
    }
    return true;
}


void DescriptionWriter::takeSubRecords(quint8 line)
{
    mSubRecords.reset(database ? new LineSubRecords(*database, line) : nullptr);
    mObjectsCached = database && database->hasIndexCache(line);
    mObjectsLine = line;
    // Filled just for a cached line. For any other line the map may still hold older records,
    // which objectRecord ignores because mObjectsCached is false.
    if (mObjectsCached)
        mObjectRecords = database->cachedIndices(line);
}

void DescriptionWriter::releaseSubRecords()
{
    mSubRecords.reset();
    mObjectsCached = false;
    mObjectRecords.clear();
}

const ObjectDataBase::INDEX_DATA_T *DescriptionWriter::objectRecord(quint8 line, quint16 index)
{
    // With the line's cache taken, an index that is not in it counts as missing and the project is
    // not asked again.
    if (mObjectsCached && mObjectsLine == line) {
        const QMap<quint16, ObjectDataBase::INDEX_DATA_T> &objects = mObjectRecords;
        const auto it = objects.constFind(index);
        return it == objects.constEnd() ? nullptr : &it.value();
    }
    // Reset first, so that no field of the object read before remains. The next uncached call
    // overwrites this record, so a caller must not keep the pointer across calls.
    mReadObject = ObjectDataBase::INDEX_DATA_T();
    if (!database || !database->getIndexData(line, index, mReadObject))
        return nullptr;
    return &mReadObject;
}

const ObjectDataBase::SUBINDEX_DATA_T *DescriptionWriter::subRecord(quint8 line, quint16 index, quint8 sub)
{
    // Records taken for another line do not serve here; such a request falls through to the
    // project read, as it does when none were taken.
    if (mSubRecords && mSubRecords->line() == line)
        return mSubRecords->find(index, sub);
    mReadRecord = ObjectDataBase::SUBINDEX_DATA_T();
    if (!database || !database->getSubIndexData(line, index, sub, mReadRecord))
        return nullptr;
    return &mReadRecord;
}

const ObjectDataBase::SUBINDEX_DATA_T &DescriptionWriter::noSubRecord()
{
    // One shared constant, built on the first call, so the reference stays valid while the program
    // runs.
    static const ObjectDataBase::SUBINDEX_DATA_T none;
    return none;
}
