#ifndef BASEDBCIMPORTER_H
#define BASEDBCIMPORTER_H

// The DBC text reader: reads the messages of a DBC file with their
// identifiers, names, cycle times and signals into tables in memory. It
// writes nothing into the project; the raw CAN DBC importer runs it and
// builds its CAN identifiers from the tables.
//
// Identifiers are kept as the file writes them (an extended frame keeps its
// bit 31). A signal belongs to the last message named before it; signals
// before any message are not kept, and the notes name their lines. The
// pseudo-message that holds the signals of no message is not read, nor are
// its signals. Of signal lines that repeat a name within one message the
// first is kept; the notes name the message, the signal and the lines.

#include "basedataimporter.h"
#include "dbcreader.h"

#include <QHash>
#include <QList>
#include <QVector>

class BASEDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    using SIGNAL_LINE_T = DbcSignal;

    BASEDBCImporter();

    QString getLastError() override;

    // Reads the import file into the tables on the calling thread; false,
    // with a readable reason, when it cannot be read or holds no message.
    bool readFile(QString &error);
    // What the read could not take as written.
    const DbcImportNotes &notes() const { return mNotes; }

    // Message identifiers in the order of their first BO_ line.
    QList<quint32> getCanIDs() const { return mIds; }
    // The signals of a message by ascending start bit; signals of equal
    // start bit in the order of the file.
    QList<SIGNAL_LINE_T> getSignals(quint32 id) const;
    // The name of the first BO_ line of the identifier; empty for none.
    QString getName(quint32 id) const { return mNames.value(id); }
    // GenMsgCycleTime of the message; 0 for none.
    quint32 getCycleTime(quint32 id) const { return mCycleTimes.value(id); }

    // Start bit, bit length and data type of a position token of an SG_ line.
    static quint32 getDataType(const QString &token, quint32 &startBit, quint16 &bitLength);

public slots:
    void doImport() override;

private:
    // One message's signals in file order; a later line of a name the
    // message has already is not stored, only its line number is kept
    // beside the first one's. Names are looked up one by one while a
    // message has few signals, through an index beyond that.
    struct MessageSignals
    {
        void store(const SIGNAL_LINE_T &record, int line);

        QVector<SIGNAL_LINE_T> records;
        QVector<QList<int>> lines; // per record: its line, then those of the repeats
        QHash<QString, int> byName;
    };
    // Names the signal lines that repeat a name of their message.
    void noteRepeatedSignals();

    QList<quint32> mIds;
    QHash<quint32, MessageSignals> mSignals;
    QHash<quint32, quint32> mCycleTimes;
    QHash<quint32, QString> mNames;
    DbcImportNotes mNotes;
};

// True when a's start bit is below b's.
bool sortByStartPos(const BASEDBCImporter::SIGNAL_LINE_T &a, const BASEDBCImporter::SIGNAL_LINE_T &b);

#endif // BASEDBCIMPORTER_H
