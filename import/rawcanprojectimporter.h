#ifndef RAWCANPROJECTIMPORTER_H
#define RAWCANPROJECTIMPORTER_H

// Importer of the raw CAN messages of one line of another project file
// (".qvxp" or its ".bak" backup) into the staging line 255 of the target
// database: every CAN identifier of the source line that is stored with the
// direction filter (0x55 or 0x77; any other filter takes none), with its
// data elements and their implementation kinds, under that same direction.
// A message the staging line already has is replaced. Nothing else comes
// over. The source is read through a working copy and never changed; the
// target's write protection is left as it is.

#include "basedataimporter.h"

class RawCanProjectImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    RawCanProjectImporter();

    QString getLastError() override;

    static constexpr quint8 TargetLine = 255;

public slots:
    void doImport() override;

private:
    QString mLastError;
};

#endif // RAWCANPROJECTIMPORTER_H
