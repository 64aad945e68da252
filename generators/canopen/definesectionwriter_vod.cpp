#include "definesectionwriter.h"

// The virtual object dictionary section of gen_define.h. It writes nothing
// yet; the job calls it in its place.

bool DefineSectionWriter::generateVODDefines()
{
    return true;
}
