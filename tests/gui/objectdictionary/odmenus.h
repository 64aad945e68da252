#ifndef ODMENUS_H
#define ODMENUS_H

// Context menus of the object dictionary page as the tests read and use
// them through the scripted prompt.

#include "prompt.h"
#include "screenshot.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <functional>

namespace odfixture {

// The entries of a menu, a separator as "-", a disabled entry in brackets.
inline QStringList menuEntries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << (action->isEnabled() ? action->text() : QStringLiteral("[%1]").arg(action->text()));
    }
    return texts;
}

// Chooses the entry of that text as the user would (a disabled one cannot
// be chosen); QMenu::exec triggers it. With a screenshot name the menu is
// also shown and pictured first.
inline std::function<QAction *(QMenu *)> chooseEntry(const QString &text, const QString &screenshot = QString())
{
    return [text, screenshot](QMenu *menu) -> QAction * {
        if (!screenshot.isEmpty()) {
            menu->popup(QPoint(40, 40));
            saveScreenshot(menu, screenshot);
            menu->hide();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() != text)
                continue;
            if (!action->isEnabled())
                return nullptr;
            action->trigger();
            return action;
        }
        QTest::qFail(qPrintable(QStringLiteral("no entry \"%1\" in %2").arg(text, menuEntries(menu).join('|'))),
                     __FILE__, __LINE__);
        return nullptr;
    };
}

// The question "Clear segment (delete all objects)" asks.
inline Prompt::Message clearSegmentQuestion(const QString &segment)
{
    Prompt::Message box;
    box.text = QStringLiteral("Do you really want to delete all objects of the %1?").arg(segment);
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Cancel;
    return box;
}

} // namespace odfixture

#endif // ODMENUS_H
