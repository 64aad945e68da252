/*
 * Reads a DBC file into messages, signals and cycle times and reports what it noticed on the way.
 * doImport calls readFile, which takes one statement after another from DbcLineReader and sorts
 * them into mIds, mNames, mSignals and mCycleTimes, with remarks in mNotes. A signal is filed
 * under the message read last, so the order of the statements matters. getSignals then gives out
 * the records of one message by start bit.
 */
#include "basedbcimporter.h"

#include "edsparser.h"
#include "objectdatabase.h"

#include <QDebug>

#include <algorithm>

BASEDBCImporter::BASEDBCImporter() = default;

QString BASEDBCImporter::getLastError()
{
    return QString();
}

quint32 BASEDBCImporter::getDataType(const QString &token, quint32 &startBit, quint16 &bitLength)
{
    return DbcLineReader::dataTypeOfPosition(token, startBit, bitLength);
}

bool sortByStartPos(const BASEDBCImporter::SIGNAL_LINE_T &a, const BASEDBCImporter::SIGNAL_LINE_T &b)
{
    return a.startBit < b.startBit;
}

QList<BASEDBCImporter::SIGNAL_LINE_T> BASEDBCImporter::getSignals(quint32 id) const
{
    // constFind leaves mSignals unchanged for an unknown id, which gives an empty list.
    const auto it = mSignals.constFind(id);
    if (it == mSignals.constEnd())
        return {};
    QList<SIGNAL_LINE_T> records;
    records.reserve(it->records.size());
    for (const SIGNAL_LINE_T &record : it->records)
        records.append(record);
    // Stable, so signals with the same start bit keep their file order: starts 8, 0, 8 become 0,
    // 8, 8 with the two eights in the order read.
    std::stable_sort(records.begin(), records.end(), sortByStartPos);
    return records;
}

void BASEDBCImporter::MessageSignals::store(const SIGNAL_LINE_T &record, int line)
{
    constexpr int kIndexFrom = 32;
    int known = -1;
    // byName is either empty or complete. Below 32 records the names are compared one by one; the
    // 32nd record enters all of them, and later ones are added singly.
    if (!byName.isEmpty()) {
        known = byName.value(record.name, -1);
    } else {
        for (int i = 0; i < records.size() && known < 0; ++i) {
            if (records.at(i).name == record.name)
                known = i;
        }
    }
    if (known >= 0) {
        lines[known].append(line);
        return;
    }
    records.append(record);
    lines.append(QList<int>{line});
    if (!byName.isEmpty()) {
        byName.insert(record.name, records.size() - 1);
    } else if (records.size() >= kIndexFrom) {
        for (int i = 0; i < records.size(); ++i)
            byName.insert(records.at(i).name, i);
    }
}

void BASEDBCImporter::noteRepeatedSignals()
{
    // Going through mIds gives the notes in the order in which the messages first appear, each
    // message once.
    for (quint32 id : qAsConst(mIds)) {
        const auto it = mSignals.constFind(id);
        if (it == mSignals.constEnd())
            continue;
        for (int i = 0; i < it->records.size(); ++i) {
            const QList<int> &lines = it->lines.at(i);
            if (lines.size() < 2)
                continue;
            QStringList numbers;
            for (int line : lines)
                numbers << QString::number(line);
            mNotes.add(DbcImportNotes::RepeatedSignals, tr("%1.%2 (lines %3)")
                                                            .arg(mNames.value(id), it->records.at(i).name,
                                                                 numbers.join(QLatin1String(", "))));
        }
    }
}

bool BASEDBCImporter::readFile(QString &error)
{
    QString text;
    if (!EdsParser::readTextFile(mImportFile, text, error))
        return false;

    DbcLineReader reader(text);
    DbcLineReader::Statement s;
    // The message that the following signals belong to; none before the
    // first message and after a message that is not read.
    quint32 current = 0;
    bool haveCurrent = false;
    bool beforeMessages = true;
    int messages = 0;
    while (reader.next(s)) {
        switch (s.kind) {
        case DbcLineReader::Message:
            beforeMessages = false;
            // The signals after this special message belong to no real one: they are dropped, and
            // it does not count as a message.
            haveCurrent = s.name != DbcLineReader::IndependentSignalsMessage;
            current = s.id;
            if (!haveCurrent)
                break;
            ++messages;
            // A repeated id keeps its first name and its place in mIds; its further signals join
            // those already stored.
            if (!mNames.contains(s.id)) {
                mIds.append(s.id);
                mNames.insert(s.id, s.name);
            }
            break;
        case DbcLineReader::Signal: {
            if (beforeMessages)
                mNotes.add(DbcImportNotes::SignalsOutside, QString::number(s.line));
            if (!haveCurrent)
                break;
            mSignals[current].store(s.signal, s.line);
            if (s.signal.bigEndian)
                mNotes.add(DbcImportNotes::BigEndian, mNames.value(current, QString::number(current)));
            break;
        }
        case DbcLineReader::CycleTime: {
            quint32 value = 0;
            DbcLineReader::toCNumber(QStringRef(&s.value), value);
            // Kept by id, whether or not that message has been read yet.
            mCycleTimes.insert(s.id, value);
            break;
        }
        case DbcLineReader::Skipped:
            mNotes.add(DbcImportNotes::SkippedLines, QString::number(s.line));
            if (s.skippedKind == DbcLineReader::Message) {
                beforeMessages = false;
                // Without this, the signals below an unreadable message would be stored with the
                // message before it.
                haveCurrent = false;
            }
            break;
        default:
            break;
        }
    }
    // Only after the last statement are the line lists complete.
    noteRepeatedSignals();
    if (messages == 0) {
        error = tr("\"%1\" holds no message (no readable BO_ line): nothing was imported.").arg(mImportFile);
        return false;
    }
    return true;
}

void BASEDBCImporter::doImport()
{
    beginRun();
    qDebug() << Q_FUNC_INFO << "Importing " << mImportFile;
    QString error;
    // At most one text is reported. The notes of a successful read also go out through
    // importError, so that signal alone does not mean failure.
    if (!mDatabase)
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
    else if (!readFile(error))
        reportError(error);
    else if (!mNotes.isEmpty())
        reportError(mNotes.text(mImportFile));
    qDebug() << Q_FUNC_INFO << "Import completeted";
    // Reached on each path, as it ends the thread and emits the progress that callers wait for.
    endRun();
}
