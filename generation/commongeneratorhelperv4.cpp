#include "commongeneratorhelperv4.h"

namespace {
// The names in which the V4 stack differs from the classic one; every other
// name of the generated text is shared.
const CommonGeneratorHelperBase::StackNames v4Names = {
    "CORE_COMMON_INIT_VAL_T", "CORE_REC_BUFFER_COUNTS", "CORE_TR_BUFFER_COUNTS",
    "CORE_COB_COUNTS",        "CORE_PROT_TYPE_CANOPEN", "CORE_PROT_TYPE_J1939",
    "CORE_PROT_TYPE_RAWCAN",  "CORE_PROT_TYPE_UNKNOWN", "CORE_PROT_TYPE_UDS"};
} // namespace

CommonGeneratorHelperV4::CommonGeneratorHelperV4(ObjectDataBase *database, QObject *parent)
    : QObject(parent)
    , CommonGeneratorHelperBase(database, v4Names)
{
}

CommonGeneratorHelperV4::~CommonGeneratorHelperV4() = default;
