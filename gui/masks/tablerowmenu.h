// The add/delete menu of the masks whose table rows carry spin boxes: the
// menu opens over the table or over a spin box of a row, and then acts on
// the row under the pointer.
#pragma once

#include "prompt.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>

namespace TableRowMenu {

// Shows the menu with the two actions; `source` is the widget that asked for
// it (the table or one of its spin boxes), `point` in its coordinates. The
// chosen action runs its slot itself.
inline void show(QWidget *owner, QTableWidget *table, QObject *source, const QPoint &point,
                 QAction *addAction, QAction *deleteAction)
{
    QPoint global;
    if (source == table) {
        global = table->viewport()->mapToGlobal(point);
    } else if (auto *box = qobject_cast<QSpinBox *>(source); box && box->parentWidget() == table->viewport()) {
        table->selectRow(table->rowAt(box->mapToParent(point).y()));
        global = box->mapToGlobal(point);
    } else {
        return;
    }
    QMenu menu(owner);
    menu.addAction(addAction);
    menu.addAction(deleteAction);
    Prompt::current().exec(&menu, global);
}

} // namespace TableRowMenu
