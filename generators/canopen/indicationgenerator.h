#ifndef INDICATIONGENERATOR_H
#define INDICATIONGENERATOR_H

#include <QPointer>

#include "abstractgenerator.h"

class OutputFile;

// Writes gen_indication.h: one prototype per indication function that the
// project's general settings name, or a note that there is none.
class indicationgenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    indicationgenerator();

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // True when any function key holds a value (untrimmed).
    bool staticIndisAvailable() const;

public slots:
    void doJob() override;

private:
    QString outputPath() const;
    bool prepareOutputFile();

    QPointer<OutputFile> mOutputFile;
};

#endif // INDICATIONGENERATOR_H
