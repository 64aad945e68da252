/*
 * Answers qthelp URLs with file data from the help engine and passes other schemes, or a null
 * engine, to QTextBrowser.
 */
#include "helpbrowser.h"

#include <QHelpEngine>

HelpBrowser::HelpBrowser(QHelpEngine* helpEngine, QWidget* parent)
    : QTextBrowser(parent)
    , mHelpEngine(helpEngine)
{
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() == QLatin1String("qthelp") && mHelpEngine)
        return QVariant(mHelpEngine->fileData(name));
    return QTextBrowser::loadResource(type, name);
}
