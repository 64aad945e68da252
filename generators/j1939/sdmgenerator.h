#ifndef SDMGENERATOR_H
#define SDMGENERATOR_H

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include "abstractgenerator.h"
#include "objectdatabase.h"

class QFileDevice;
class OutputFile;
class QTextStream;

// Writes gen_sdg.c for devices with J1939 safety support: the variables of
// the safety PGNs' SPNs, the receive records with their configuration, the
// functions through which the stack's safety data handling (SDG) finds the
// safety PGNs and packs or unpacks their safety messages (SDM), and the
// fixed loop-counter blocks.
//
// The section writers are public: another generator can hand over its own
// open file with setOutputFile after prepareLines.
class SDMGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    SDMGenerator();
    ~SDMGenerator() override;

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The writers append to the given open file from now on.
    void setOutputFile(QFileDevice *file);

    // Decides single or multi-line, builds the line list and empties the
    // declared names.
    void prepareLines();
    // The lines that get records and functions, ascending.
    QList<quint8> lineList() const { return mLines; }

    // Opens the generator's own gen_sdg.c and writes its head with the
    // fixed prototype block; false when it cannot be opened.
    bool prepareOutputFile();
    // The head of the file.
    QString head() const;
    void addManyCommentLines();
    void addSDGProcessVariables();
    void addSDGDefintions();
    void addVariableSDGFunctions();
    bool addFixedFileParts();
    // At most one definition line for the variable the record names.
    void declareVariable(ObjectDataBase::SPN spn);

    // The statements that pack the SPNs of a safety transmit PGN into the
    // eight-byte message, with the fill, the return value and the end of
    // the case; always true.
    bool prepareTransmitSDMBuffer(QTextStream &out, quint8 line, quint32 pgn);
    // The statements that unpack a safety receive PGN; true when no SPN was
    // refused.
    bool prepareReceiveSDMBuffer(QTextStream &out, quint8 line, quint32 pgn);

    // One of the fixed blocks ("sdgproto.data", "sdg.data" and their "_ml"
    // forms); empty when it is missing.
    static QString fixedBlock(const QString &name);

public slots:
    void doJob() override;

private:
    void write(const QString &text);
    // The safety PGNs of a line and direction, ascending, with their records.
    QList<ObjectDataBase::PGN> safetyPGNs(quint8 line, quint8 direction) const;
    quint16 safetyReceiveCount(quint8 line) const;
    // The head of every function: the line parameter when multi-line.
    QString lineParameter(const char *indent) const;
    // The line-count macro of the configuration header.
    QString lineCountMacro() const;
    bool writeSDMBuffer(QTextStream &out, quint8 line, quint32 pgn, bool transmit);

    QPointer<QFileDevice> mOutputFile;
    QPointer<OutputFile> mOwnFile;
    QList<quint8> mLines;
    // Names defined in the current job (plain names and array base names).
    QSet<QString> declaredVariables;
    QHash<QString, quint32> mArrayLengths;
};

#endif // SDMGENERATOR_H
