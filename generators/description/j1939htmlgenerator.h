#ifndef J1939HTMLGENERATOR_H
#define J1939HTMLGENERATOR_H

#include "descriptionwriter.h"
#include "htmlpage.h"

// Writes the parameter groups of one J1939 line as an HTML page: a table of
// contents of the transmit and then the receive groups, and one section per
// group with a table per SPN. Every model text is escaped.
class J1939HTMLGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    J1939HTMLGenerator();

    quint8 startGeneration() override;

    bool prepareOutputFile();
    QString createTOC(quint8 direction, quint32 pgn);
    QString describePGN(quint8 direction, quint32 pgn);
    QString describeSPN(quint8 direction, quint32 pgn, quint32 spn);

public slots:
    void doJob() override;

private:
    bool mImplementationInfo = false;
    HtmlPage::ShadedRows mRows;
};

#endif // J1939HTMLGENERATOR_H
