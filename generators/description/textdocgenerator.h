#ifndef TEXTDOCGENERATOR_H
#define TEXTDOCGENERATOR_H

#include "descriptionwriter.h"

// Writes the object dictionary of one CANopen line as plain text for
// people: a title, then per object from 0x1000 its name, data type, object
// code and description, each followed by its sub-objects.
class TextDocGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    TextDocGenerator();

    bool checkWritability() override;

    // The file of the active line. A line that also carries J1939 keeps the
    // J1939 text documentation under the usual name, so this one is named
    // "<project>_od_doc.txt" ("<project>_<line>_od.txt" per line).
    QString outputFileName(bool perLine) const;

    bool prepareOutputFile();
    bool documentIndex(quint8 line, quint16 index);
    // One sub-index (record null: one that cannot be read, which is left
    // out).
    bool documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T *record);

public slots:
    void doJob() override;
};

#endif // TEXTDOCGENERATOR_H
