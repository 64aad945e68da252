/*
 * Lists a folder's PDF files as menu actions that carry their absolute path as data, and opens
 * that path when an action is triggered. The folder has to be set before the menu is asked for;
 * getManualsMenu scans it again on each call and reuses the same menu object.
 */
#include "manualhandler.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#ifndef ZVX_MANUAL_NUMBER
#define ZVX_MANUAL_NUMBER "00100"
#endif

namespace {
QString manualName(const char* prefix, const char* suffix)
{
    return QLatin1String(prefix) + QStringLiteral(ZVX_MANUAL_NUMBER) + QLatin1String(suffix);
}
} // namespace

// The keys must equal the file names without ".pdf", for example manual_00100_de with the default
// number.
QMap<QString, QString> ManualHandler::mFileNameToDisplayName = {
    {manualName("erweiterung_", "_de"), QStringLiteral("Erweiterungshandbuch - Script (de)")},
    {manualName("manual_", "_de"), QStringLiteral("Handbuch (de)")},
    {manualName("manual_", "_en"), QStringLiteral("Manual (en)")},
    {manualName("vendor_erweiterung_", "_de"), QStringLiteral("Erweiterungshandbuch - Vendor (de)")},
    {manualName("vendor_erweiterung_", "_en"), QStringLiteral("Extension Manual - Vendor (en)")},
};

ManualHandler::ManualHandler(QObject* parent)
    : QObject(parent)
    , mMenu(new QMenu(tr("Manuals")))
{
}

void ManualHandler::setManualsPath(const QString& folder)
{
    mManualsPath = folder;
}

QMenu* ManualHandler::getManualsMenu()
{
    // clear() deletes the actions the menu owns; ours are parented to it.
    mMenu->clear();
    const QFileInfoList files =
        QDir(mManualsPath, QStringLiteral("*.pdf"), QDir::Name | QDir::IgnoreCase, QDir::Files)
            .entryInfoList();
    for (const QFileInfo& file : files) {
        // Cuts only at the last dot, so a.b.pdf gives a.b.
        const QString base = file.completeBaseName();
        // A name missing from the map serves as its own menu text.
        auto* action = new QAction(mFileNameToDisplayName.value(base, base), mMenu);
        action->setData(file.absoluteFilePath());
        connect(action, &QAction::triggered, this, &ManualHandler::actionTriggered);
        mMenu->addAction(action);
    }
    return mMenu->actions().isEmpty() ? nullptr : mMenu;
}

void ManualHandler::actionTriggered()
{
    // sender() is null when the slot is called directly and not through a signal.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(action->data().toString()));
}
