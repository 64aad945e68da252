#ifndef CSVGENERATOR_H
#define CSVGENERATOR_H

#include "objectlistwriter.h"

// Writes the object dictionary of one CANopen line as the older CSV object
// list: one header line and one row per sub-index; the object's name and
// code travel in the rows of its sub-indices.
class CSVGenerator : public ObjectListWriter
{
    Q_OBJECT

public:
    CSVGenerator();

    bool documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                          const ObjectDataBase::SUBINDEX_DATA_T &sub) override;

protected:
    QString headerText() const override;
    bool documentIndex(quint16, const ObjectDataBase::INDEX_DATA_T &, const ObjectDataBase::SUBINDEX_DATA_T *) override
    {
        return false;
    }
};

#endif // CSVGENERATOR_H
