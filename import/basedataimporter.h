#ifndef BASEDATAIMPORTER_H
#define BASEDATAIMPORTER_H

// Base of every importer: one importer reads one file into one line of a
// project database, on a worker thread of its own.
//
// Run protocol: create the importer, set database, line, index range and
// file, connect progress (and importError), call startImport, then either
// wait or go back to the event loop and act on progress(100). progress is
// emitted exactly once per run, always with 100, also after a failure; a
// readable failure is emitted through importError(QString) just before it.
// Both signals come from the worker thread: a caller that blocks in wait
// and wants the error text connects importError with Qt::DirectConnection.

#include "cantypes.h"
#include "cnames.h"
#include "importedobject.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

class ObjectDataBase;
class QThread;

class BaseDataImporter : public QObject
{
    Q_OBJECT

public:
    // One entry of the copy and delete lists of an object list.
    struct SubAddress
    {
        quint16 index = 0;
        quint8 subIndex = 0;   // 0 when the entry means the whole object
        bool wholeObject = false;

        bool operator==(const SubAddress &o) const
        {
            return index == o.index && subIndex == o.subIndex && wholeObject == o.wholeObject;
        }
    };

    BaseDataImporter();
    ~BaseDataImporter() override;

    bool setDatabase(ObjectDataBase *database);
    bool setActiveLine(quint8 line);
    // False, with the stored path cleared, when the file is missing or
    // cannot be read.
    bool setImportFileName(const QString &path);
    bool setIndexRange(quint32 start, quint32 end);

    // Starts doImport on the worker thread; false while a run is going on.
    bool startImport();
    // Records an abort request while running; returns the running flag.
    bool abortImport();
    // True when no run is going on on the worker thread (also before the
    // first start).
    bool isFinished() const;
    // Blocks until the worker thread has ended; true at once before the
    // first start.
    bool wait();

    // Data type of a signal of the given bit length. A signed signal of 1
    // to 64 bits gets the smallest of INTEGER8, INTEGER16, INTEGER32 and
    // INTEGER64 that holds it (a 12-bit one INTEGER16); where that type is
    // wider, the signal keeps its length as bit size. An unsigned one gets
    // the data type table's type of its width (0 where it has none); a
    // signal of 0 bits a text, one of more than 64 an octet string, whatever
    // its sign (no signed type holds it).
    static CAN::CANopenDataType getDataTypeFromBitLength(quint16 bitLength, bool isSigned);

    // A variable name made from the name (CNames::derive in the style),
    // unique on the active line and among the names this importer proposed:
    // a name that the line or this importer already holds gets "_" and the
    // number in hexadecimal appended, then "_" and a count from 2
    // (ImportedObject::VariableNames::propose).
    QString proposeVarname(quint32 number, const QString &name,
                           CNames::Style style = CNames::Style::Compact);

    virtual QString getLastError() = 0;

    // The variable names this importer's last run derived on its active
    // line that are not the ones meant (VariableNames::Fallback), for the
    // caller that copies the objects on to say them. Read after the run.
    virtual QList<ImportedObject::VariableNames::Fallback> nameFallbacks() const;

    // An integer in C notation: optional sign, "0x" hexadecimal, a leading
    // 0 octal, else decimal; blanks around it are ignored. ok tells whether
    // the text was such a number (the value is then 0 when it was not).
    static qint64 parseCNumber(const QString &text, bool *ok = nullptr);

    // Line of the source project (project-file import) and direction of the
    // groups or identifiers to take (0x55 transmit, 0x77 receive, 0 all).
    quint8 sourceLine = 0;
    quint8 directionFilter = 0;

signals:
    void progress(quint8 progress);
    void importError(uint line, ushort index, uchar sub);
    void importError(QString errorString);

public slots:
    virtual void doImport() = 0;

protected:
    // Steps every run shares: start (running flag, write protection off)
    // and end (running flag off, thread quit, progress 100).
    void beginRun();
    void endRun();
    // Emits the readable failure of a run.
    void reportError(const QString &text);
    // False, with the failure reported, when no database is set.
    bool checkDatabase();
    // The variable names of the active line and those this importer gave,
    // taken from the device at the first call of each run.
    ImportedObject::VariableNames &lineNames();
    // The lines of the import file (UTF-8 when valid, else Windows-1252;
    // CR LF, CR and LF line ends). False, with the failure reported, when
    // no database is set or the file cannot be read.
    bool readImportLines(QStringList &lines);

    // Parameter groups keep at most this many SPNs (their position is a
    // byte); an importer notes each group it had to cut and reports them
    // together at the end of its run.
    static constexpr int MaxSpnsPerGroup = 256;
    void noteTruncatedGroup(quint32 pgn);
    void reportTruncatedGroups();

    QPointer<ObjectDataBase> mDatabase;
    quint8 mActiveLine = 0;
    bool mRunning = false;
    bool mAbortRequested = false;
    QString mImportFile;
    quint32 mIndexRangeStart = 0x1000;
    quint32 mIndexRangeEnd = 0xBFFF;

private:
    QPointer<QThread> mThread;
    // The names of the device and those proposed, taken at the first
    // proposal; cleared when a run begins.
    ImportedObject::VariableNames mProposedNames;
    bool mLineNamesTaken = false;
    quint32 mProposals = 0;
    QList<quint32> mTruncatedGroups;
};

Q_DECLARE_METATYPE(BaseDataImporter::SubAddress)

#endif // BASEDATAIMPORTER_H
