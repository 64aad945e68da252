#ifndef SRDOGENERATOR_H
#define SRDOGENERATOR_H

#include <QList>
#include <QPointer>

#include "abstractgenerator.h"

class OutputFile;
class QTextStream;

// Writes gen_srdo.c: the data, mapping tables, process variables and the
// packing functions of the safety-relevant data objects (CiA 304) of the
// project, framed by the fixed C blocks compiled into the program.
class SrdoGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    SrdoGenerator();

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

public slots:
    void doJob() override;

private:
    struct MapEntry
    {
        quint8 sub = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        quint16 dataType = 0;
        QString varName;
    };

    QString outputPath() const;
    QString suffix(quint8 line) const;
    QString value(quint8 line, quint16 index, quint8 sub) const;
    // The stored value with "u" appended; "0u" for an empty value.
    QString unsignedValue(quint8 line, quint16 index, quint8 sub) const;
    QList<quint16> srdos(quint8 line) const;
    QList<quint8> mappingSubs(quint8 line, quint16 commIndex) const;
    QList<MapEntry> mapEntries(quint8 line, quint16 commIndex) const;
    bool qualifies(quint8 line, quint16 commIndex) const;
    QString cobId(quint8 line, quint16 commIndex, quint8 sub) const;

    bool prepareOutputFile(QTextStream &out);
    void addStaticModuleData(QTextStream &out);
    void addSRDOProcessVariables(QTextStream &out);
    void addSRDOData(QTextStream &out);
    bool addVariableSRDOFunctions(QTextStream &out);
    void writeSrdoDataPtrFunction(QTextStream &out);
    void writeSetDefaultValueFunction(QTextStream &out);
    void writeTransmitMappingFunction(QTextStream &out);
    void writeSaveRecDataFunction(QTextStream &out, bool plain);
    void writeTxSRDOData(QTextStream &out, quint8 line, quint16 commIndex);
    void writeRxSRDOData(QTextStream &out, quint8 line, quint16 commIndex, bool plain);
    void addFixedFileParts(QTextStream &out);
    static QString fixedBlock(const QString &name);

    QPointer<OutputFile> mOutputFile;
    QList<quint8> mLines;
    bool mMultiLine = false;
};

#endif // SRDOGENERATOR_H
