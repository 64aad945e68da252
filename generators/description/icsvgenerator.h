#ifndef ICSVGENERATOR_H
#define ICSVGENERATOR_H

#include "objectlistwriter.h"

// Writes the object dictionary of one CANopen line as the importable ICSV
// object list: four header lines, then per object an object row (arrays
// and records), its sub-index rows and a line holding one blank.
class ICSVGenerator : public ObjectListWriter
{
    Q_OBJECT

public:
    ICSVGenerator();

    void setIncludeDescription(bool include) { mIncludeDescription = include; }

    bool documentIndex(quint16 index, const ObjectDataBase::INDEX_DATA_T &object,
                       const ObjectDataBase::SUBINDEX_DATA_T *sub0) override;
    bool documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                          const ObjectDataBase::SUBINDEX_DATA_T &sub) override;

protected:
    QString headerText() const override;

private:
    bool mIncludeDescription = true;
};

#endif // ICSVGENERATOR_H
