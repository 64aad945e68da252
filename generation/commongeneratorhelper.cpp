/*
 * Supplies one constant table of type and macro names, which the constructor passes together with
 * the database to CommonGeneratorHelperBase, whose methods build the C text.
 */
#include "commongeneratorhelper.h"

namespace {
const CommonGeneratorHelperBase::StackNames classicNames = {
    "CO_COMMON_INIT_VAL_T", "CO_REC_BUFFER_COUNTS", "CO_TR_BUFFER_COUNTS", "CO_COB_COUNTS",
    "MP_PROT_TYPE_CANOPEN", "MP_PROT_TYPE_J1939",   "MP_PROT_TYPE_RAWCAN", "MP_PROT_TYPE_UNKNOWN",
    "MP_PROT_TYPE_UDS"};
} // namespace

CommonGeneratorHelper::CommonGeneratorHelper(ObjectDataBase *database, QObject *parent)
    : QObject(parent)
    , CommonGeneratorHelperBase(database, classicNames)
{
}

CommonGeneratorHelper::~CommonGeneratorHelper() = default;
