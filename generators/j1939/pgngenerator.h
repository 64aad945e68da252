#ifndef PGNGENERATOR_H
#define PGNGENERATOR_H

#include <QMap>
#include <QPointer>
#include <QString>

#include "abstractgenerator.h"
#include "objectdatabase.h"

class QFileDevice;
class OutputFile;

// Writes gen_pgn.c, the configuration source of the classic embedded J1939
// stack: the managed signal variables, the mapping tables of every PGN and
// raw CAN identifier, the transmit and receive PGN tables, the address-claim
// (NAME) record and the J1939 configuration of each line, and the stack
// initialisation function j1939StackInit.
//
// Before the job starts, declareIdentify adds the address-claim PGN 60928
// with its ten NAME SPNs to every line that needs it; it stays in the
// project afterwards.
//
// The section writers are public: the multi-protocol generators hand over
// their own open file with setOutputFile and call them directly.
class PGNGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    PGNGenerator();
    ~PGNGenerator() override;

    // The stack generation the file is written for. Both share every
    // writer; where their texts differ, the writers choose by it.
    enum class Dialect { Classic, V4 };
    Dialect dialect() const { return mDialect; }

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The writers append to the given open file from now on; it stays with
    // its owner, who also closes it.
    void setOutputFile(QFileDevice *file);

    // Sets the safety-support flag when the J1939 setting safetysupport is
    // above 0: the tables of this file then leave out PGNs marked safe.
    void initialze();
    // Adds the address-claim PGN with its ten NAME SPNs to every line that
    // needs it; always true.
    bool declareIdentify(bool unused = true);

    // Head of the generator's own gen_pgn.c; false when it cannot be opened.
    bool prepareOutputFile(bool multiLine);
    // Section writers, in the order of the job; the argument is the
    // multi-line decision.
    bool defineManagedVariables(bool multiLine);
    bool declareMappings(bool multiLine);
    bool defineTransmitPGNs(bool multiLine);
    bool defineReceivePGNs(bool multiLine);
    bool defineIdentify(bool multiLine);
    // True when at least one line got a configuration record.
    bool defineJ1939Config(bool multiLine);
    bool generateStackInit(bool multiLine);

    // Address text of a managed SPN's element ("&mv_u8[3]"); empty for a
    // data type the stack keeps in no array. A data type of 0 is looked up.
    QString getSPNAddres(quint8 line, quint32 pgn, quint32 spn, quint8 direction,
                         CAN::CANopenDataType dataType);
    // The three CAN FD trailer lines of one PGN.
    QString getFDTrailerData(ObjectDataBase::PGN pgn) const;
    // The comment after a managed element: " /* line-group:number */" with
    // the multi-line flag set, else " /* group:number */". The key is
    // line << 56 | group << 24 | number.
    QString indexStrFromKey(quint64 key) const;

    // Highest line number any writer visits.
    static constexpr quint8 MaxLine = 32;

public slots:
    void doJob() override;

protected:
    explicit PGNGenerator(Dialect dialect);
    bool isV4() const { return mDialect == Dialect::V4; }

private:
    // Which kind of signal a managed element belongs to.
    enum class SignalKind : quint8 { Spn, DataElement };
    // A managed element: line, direction, kind, group (PGN or CAN
    // identifier) and number (SPN or element number).
    struct SlotKey
    {
        quint8 line;
        quint8 direction;
        SignalKind kind;
        quint32 group;
        quint32 number;
        bool operator<(const SlotKey &o) const;
    };
    // The names in which the texts of the two stack generations differ
    // (the line count is the one the configuration header of the stack
    // generation defines).
    enum class StackName { Const, HandleWatchdog, CommonStackInit, MultiLineCount };
    QLatin1String stackName(StackName which) const;

    QString outputPath() const;
    void write(const QString &text);
    int lineType(quint8 line) const;
    bool isJ1939Line(quint8 line) const;
    // The project's lines 0 to MaxLine, ascending (the walk stops at the
    // first line above it).
    QList<quint8> visitedLines() const;
    // The PGNs of a line that the tables of this file hold: without the
    // safe ones while the safety-support flag is set, without 60928.
    QList<quint32> tablePGNs(quint8 line, quint8 direction) const;
    QString signalAddress(SignalKind kind, quint8 line, quint32 group, quint32 number, quint8 direction,
                          quint16 dataType) const;
    // The mapping row's replacement for a managed signal without array.
    static QString noArrayError(const char *groupKind, quint8 line, quint32 group, quint32 number);
    // The same for a signal kept in an application variable that has no
    // variable name: its row carries a null address behind the #error.
    static QString noVariableError(const char *groupKind, quint8 line, quint32 group, quint32 number);
    // The transmit or the receive tables of every line.
    bool writePgnTables(quint8 direction, bool multiLine);
    // One row of a transmit or receive PGN table.
    QString pgnRow(quint8 line, quint32 pgn, quint8 direction, const QString &mappingPrefix, bool canFd) const;
    // The start address text of a line's configuration record.
    QString startAddress(quint8 line, bool multiLine) const;

    const Dialect mDialect = Dialect::Classic;
    QPointer<QFileDevice> mOutputFile;
    QPointer<OutputFile> mOwnFile;
    QMap<SlotKey, quint16> mSlots;
    bool mSafetySupport = false;
};

#endif // PGNGENERATOR_H
