#ifndef QVXPIMPORTER_H
#define QVXPIMPORTER_H

// Importer of one line of another project file (".qvxp" or its ".bak"
// backup) into the staging line 255 of the target database: the objects
// whose index lies in the index range, with their sub-objects, and the
// parameter groups whose number lies in the range and whose direction is
// the direction filter (0x55 or 0x77; any other filter takes no group).
// Nothing else comes over: no settings, no raw CAN identifiers. The source
// is read through a working copy and never changed; the target's write
// protection is left as it is.

#include "basedataimporter.h"

class QVXPImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    QVXPImporter();

    QString getLastError() override;

    // The staging line that every project-file import writes.
    static constexpr quint8 TargetLine = 255;

public slots:
    void doImport() override;
};

#endif // QVXPIMPORTER_H
