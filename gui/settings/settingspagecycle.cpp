#include "settingspagecycle.h"

#include "basemainform.h"

namespace SettingsPage {

void changeLine(BaseMainForm *page, quint8 &currentLine, quint8 newLine, qint32 refreshKind)
{
    page->saveData();
    currentLine = newLine;
    page->updateData(notice(refreshKind, newLine));
}

} // namespace SettingsPage
