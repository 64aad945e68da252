#ifndef HTMLGENERATOR_H
#define HTMLGENERATOR_H

#include "descriptionwriter.h"
#include "htmlpage.h"

// Writes the object dictionary of one CANopen line as an HTML page: the
// generation information and comment of the line's device description, a
// table of contents with one link per object and one section per object
// with a table per sub-object. Every model text is escaped.
class HTMLGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    HTMLGenerator();

    bool checkWritability() override;
    quint8 startGeneration() override;

    // "<project>.html" ("<project>_<line>.html" per line); on a line that
    // also carries J1939, whose page has that name, "<project>_od.html"
    // ("<project>_<line>_od.html").
    QString outputFileName(bool perLine) const;

    bool prepareOutputFile();
    // The object's line of the table of contents, appended to the page.
    void createTOC(quint16 index);
    // The object's tables, appended to the page.
    void describeIndex(quint16 index);

public slots:
    void doJob() override;

private:
    QString generationInformation() const;
    QString commentTable() const;
    // The table of one sub-index (record null: one that cannot be read).
    void describeSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T *record);
    // A name of the project, its variables expanded for the sub-index, escaped.
    static void appendName(OutputBuffer &out, const QString &name, quint16 index, quint8 sub);

    bool mImplementationInfo = false;
    bool mManufacturerBreakPending = true;
    bool mProfileBreakPending = true;
    HtmlPage::ShadedRows mRows;
};

#endif // HTMLGENERATOR_H
