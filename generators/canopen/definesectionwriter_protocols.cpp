#include "definesectionwriter.h"

// The J1939, raw CAN, ISO-TP and UDS and multi-line COB sections of
// gen_define.h. They write nothing yet; the job calls them in their places.

bool DefineSectionWriter::generateJ1939Defines()
{
    return true;
}

bool DefineSectionWriter::generateCANRAWDefines()
{
    return true;
}

bool DefineSectionWriter::generateISOTP_UDS_Defines()
{
    return true;
}

bool DefineSectionWriter::generateMultiCOBs()
{
    return true;
}
