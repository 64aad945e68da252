#include "settingspagecycle.h"

#include "basemainform.h"

namespace SettingsPage {

void changeLine(BaseMainForm *page, const ObjectDataBase *database, quint8 &currentLine,
                quint8 newLine, qint32 refreshKind)
{
    if (lineExists(database, currentLine))
        page->saveData();
    currentLine = newLine;
    page->updateData(notice(refreshKind, newLine));
}

} // namespace SettingsPage
