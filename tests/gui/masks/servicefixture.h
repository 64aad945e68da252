#ifndef SERVICEFIXTURE_H
#define SERVICEFIXTURE_H

// What the tests of the service masks and the masks of single objects
// share: a mask on an empty line 0, the objects of the line written out,
// and the questions and warnings the masks put.

#include "baseobjectmask.h"
#include "odfixture.h"
#include "scriptedprompt.h"

#include <QTemporaryDir>

namespace servicefixture {

using namespace odfixture;

// A mask of type T on line 0 of a new project, driven as the segment form
// drives a service (create flag, expert) or the index editor a mask.
template<class T> struct Masked
{
    ObjectDataBase db;
    QScopedPointer<T> mask;

    explicit Masked(quint16 index = 0, bool service = true)
    {
        QVERIFY(db.createNewDataBase());
        mask.reset(new T);
        mask->setProjectDatabase(&db);
        mask->setNode(0);
        if (index)
            mask->setObjectIndex(index);
        mask->setExpertFlag(service);
        mask->setCreateServiceFlag(service);
    }
    template<typename W> W *w(const char *name) const { return mask->template findChild<W *>(name); }
    // "0x1301 0=6 1=1 ..." with every sub-index of the object.
    QString dump(quint16 index) const
    {
        QStringList parts{QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'))};
        for (const quint8 number : db.getSubIndices(0, index, 0))
            parts << QStringLiteral("%1=%2").arg(number).arg(db.getSubIndexValue(0, index, number));
        return parts.join(QLatin1Char(' '));
    }
    // Every object of the line, as dump writes it.
    QStringList objects() const
    {
        QStringList texts;
        for (const quint16 index : db.getIndices(0, 0, 0xFFFF))
            texts << dump(index);
        return texts;
    }
};

inline Prompt::Message templateWarning(const QString &path)
{
    Prompt::Message box = ScriptedPrompt::box(QMessageBox::Warning,
                                              QStringLiteral("The template database %1 cannot be opened.").arg(path),
                                              QString(), QMessageBox::Ok);
    box.title = QCoreApplication::applicationName();
    return box;
}

// The template databases come from an empty folder while it lives.
struct NoTemplates
{
    QTemporaryDir folder;
    NoTemplates() { BaseObjectMask::setTemplateFolder(folder.path()); }
    ~NoTemplates() { BaseObjectMask::setTemplateFolder(QString()); }
    QString path(const char *file) const { return folder.path() + QLatin1Char('/') + QLatin1String(file); }
};

} // namespace servicefixture

#endif // SERVICEFIXTURE_H
