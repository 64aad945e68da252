#ifndef SCREENSHOT_H
#define SCREENSHOT_H

// Saves a picture of a widget as <name>.png in $ZVX_SCREENSHOT_DIR when
// that variable is set (tools/screenshots.sh sets it); otherwise nothing.

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZVX_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

#endif // SCREENSHOT_H
