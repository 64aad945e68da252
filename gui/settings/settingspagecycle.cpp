#include "settingspagecycle.h"

#include "basemainform.h"

#include <QCoreApplication>
#include <QEvent>

namespace SettingsPage {

void changeLine(BaseMainForm *page, quint8 &currentLine, quint8 newLine, qint32 refreshKind)
{
    page->saveData();
    currentLine = newLine;
    page->updateData(notice(refreshKind, newLine));
}

void takeQueuedNotices(BaseMainForm *page)
{
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    page->updateTimerSlot();
}

} // namespace SettingsPage
