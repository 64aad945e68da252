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

    bool documentIndex(quint8 line, quint16 index) override;
    bool documentSubIndex(quint8 line, quint16 index, quint8 subIndex) override;

protected:
    QString headerText() const override;

private:
    bool mIncludeDescription = true;
};

#endif // ICSVGENERATOR_H
