#ifndef MULTIPROGENERATORBASE_H
#define MULTIPROGENERATORBASE_H

#include <memory>

#include <QList>
#include <QString>

#include "objdictgenerator.h"

// Writes the one stack source of a device whose lines mix protocols:
// gen_mp.c (object dictionary, PGN and CAN-ID tables, start-up of every
// stack) or, when raw CAN is the only protocol, gen_rawcan.c; on the way
// it writes or removes gen_user.h.
//
// The object dictionary sections come from the dictionary generator it
// derives from, the J1939 sections from the PGN generator it owns; both
// append to the one open output file. One implementation serves both stack
// generations: DictBase and Pgn are the classic or the V4 classes, and the
// texts that differ are taken from the dialect of the dictionary base.
template <class DictBase, class Pgn>
class MultiProGeneratorBase : public DictBase
{
public:
    MultiProGeneratorBase();
    ~MultiProGeneratorBase() override;

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;
    void doJob() override;

protected:
    bool prepareOutputFile() override;
    void generateCANRawConfigurations();
    void generateMPInit();

private:
    // The names in which the two stack generations' start-up texts differ
    // (beyond those the dictionary base already knows).
    enum class MpName { ProtType, ProtocolType, LineVar, LineType, MultiLineCount, CoreHeader };
    QLatin1String mpName(MpName which) const;
    QString watchdog() const;
    QString protBit(const char *protocol) const;

    // Where the CANopen services of a line are written.
    enum class CoForm { Line, Combined, Single };

    QString setting(const char *key) const;
    int settingDecimal(const char *key) const;
    int lineType(quint8 line) const;
    bool udsEnabled() const;
    bool canFdEnabled() const;
    bool newInitStructures() const;
    bool cia510() const;
    bool isoTp() const;
    // The device's lines 0 to 239.
    QList<quint8> lines() const;
    // The line the single-line shape starts: the project's one real line.
    quint8 singleLine() const;
    // Lines 0 to 31 that get a line function (types 1, 2, 4, 5).
    QList<quint8> functionLines() const;
    // The flags the file name and the head depend on.
    void deriveFlags();
    QString outputPath() const;
    // Where the line's rows start in od_assign, its rows there and its
    // description rows, from the dictionary's row plan.
    void lineCounts(quint8 line, quint16 &offset, quint16 &objects, quint16 &subs);

    QString head(bool noStdlib);
    QString indicationsAndCounts();
    QString rawTables();
    QString rawStartSingle() const;
    void rawLineFunction(QString &t, quint8 line);
    void canopenServices(QString &t, CoForm form, quint8 line);
    // The groups of services, in their order, and what they share.
    static QString coIndent(CoForm form);
    static QString coCall(CoForm form, const char *name, const QString &args = QString());
    void coCheck(QString &t, CoForm form) const;
    void coSdoInit(QString &t, CoForm form, quint8 line);
    void coMonitoringInit(QString &t, CoForm form, quint8 line);
    void coPdoInit(QString &t, CoForm form, quint8 line);
    void coNmtInit(QString &t, CoForm form, quint8 line);
    void j1939LineFunction(QString &t, quint8 line);
    void combinedLineFunction(QString &t, quint8 line);
    QString bothStartSingle();
    QString j1939StartSingle();
    void lineHead(QString &t, quint8 line, bool closeWithTab);
    QString initStructures();
    // The parts of the start-up section, in its order.
    QString entryHead() const;
    QString singleLineStart();
    QString entryCalls() const;
    QString commonFunction();
    QString lineFunctions();
    QString commonStart(bool multi) const;
    QString udsLines(quint8 line, bool multi) const;
    void pdoRoutingFinish(QString &t);

    // Adds the hints of the PGN generator that are not yet this generator's,
    // so that they reach the run's output with its own (the PGN generator
    // is no generator of the run).
    void takeMemberHints();

    std::unique_ptr<Pgn> mPgn;
    int mMemberHintsTaken = 0;
    bool mCanopen = false;
    bool mJ1939 = false;
    bool mRawCan = false;
    bool mRawCanOnly = false;
};

#endif // MULTIPROGENERATORBASE_H
