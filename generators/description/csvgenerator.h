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

    bool documentSubIndex(quint8 line, quint16 index, quint8 subIndex) override;

protected:
    QString headerText() const override;
    bool documentIndex(quint8, quint16) override { return false; }
};

#endif // CSVGENERATOR_H
