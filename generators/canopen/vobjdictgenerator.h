#ifndef VOBJDICTGENERATOR_H
#define VOBJDICTGENERATOR_H

#include <QPointer>

#include "abstractgenerator.h"
#include "objectdatabase.h"

class OutputFile;
class QTextStream;
class VirtualObjectWalk;

// Writes gen_vobjdict.c: the tables vod_description and vod_assign through
// which the stack reaches the virtual sub-objects (implementation kind 3).
// The rows come from VirtualObjectWalk, which also gives gen_define.h the
// table sizes.
class VobjDictGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    VobjDictGenerator();

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // Whether the project has anything for this file; asked before the job.
    bool areVirtualObjectsPresent();

    // "CO_DTYPE_..." of a described sub-object, padded to 18 characters.
    static QString getImplementationDataType(const ObjectDataBase::SUBINDEX_DATA_T &data);
    // The attribute expression of a description entry.
    static QString getODAttributes(const ObjectDataBase::SUBINDEX_DATA_T &data, bool compact, bool hexIndex);

public slots:
    void doJob() override;

private:
    QString outputPath() const;
    bool prepareOutputFile(QTextStream &out);
    void describeObjects(QTextStream &out, const VirtualObjectWalk &walk);
    void assignObjects(QTextStream &out, const VirtualObjectWalk &walk);

    QPointer<OutputFile> mOutputFile;
    bool mMultiLine = false;
    bool mHexIndex = false;
};

#endif // VOBJDICTGENERATOR_H
