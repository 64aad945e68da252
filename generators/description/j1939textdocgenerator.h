#ifndef J1939TEXTDOCGENERATOR_H
#define J1939TEXTDOCGENERATOR_H

#include "descriptionwriter.h"

// Writes the parameter groups of one J1939 line as tab-separated text, the
// transmit groups first: per group a line with its number, name,
// direction, cycle time, priority and inhibit time, an optional description
// line and one line per SPN. The PGN/SPN text importer reads it back.
class J1939TextDocGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    J1939TextDocGenerator();

    bool prepareOutputFile();
    void documentPGN(quint8 line, quint8 direction, quint32 pgn);
    QString documentSPN(quint8 line, quint8 direction, quint32 pgn, quint32 spn);

public slots:
    void doJob() override;
};

#endif // J1939TEXTDOCGENERATOR_H
