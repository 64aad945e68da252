#ifndef SERVICETEMPLATE_H
#define SERVICETEMPLATE_H

#include "baseobjectmask.h"
#include "prompt.h"

#include <QCoreApplication>

// Opens a template database for a service mask. The template file itself
// never changes: the database works on a copy of it, removed when it goes.
// When it does not open the user is told and false comes back; the service
// then creates nothing.
inline bool openServiceTemplate(ObjectDataBase &templates, const QString &file)
{
    const QString path = BaseObjectMask::templatePath(file);
    if (templates.openDataBase(path, true))
        return true;
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = QCoreApplication::translate("BaseObjectMask", "The template database %1 cannot be opened.").arg(path);
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
    return false;
}

#endif // SERVICETEMPLATE_H
