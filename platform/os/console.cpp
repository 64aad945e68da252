#include "zvxos.h"

namespace zvxos {

bool attachParentConsole()
{
    return false;
}

} // namespace zvxos
