#ifndef MANUALHANDLER_H
#define MANUALHANDLER_H

#include "gernix_global.h"

#include <QMap>
#include <QObject>
#include <QString>

class QMenu;

// Builds a "Manuals" menu with one entry per PDF file of a folder and opens
// the chosen file with the desktop's PDF viewer.
class GERNIX_EXPORT ManualHandler : public QObject
{
    Q_OBJECT

public:
    // Menu texts of the known manuals, by file base name.
    static QMap<QString, QString> mFileNameToDisplayName;

    explicit ManualHandler(QObject* parent = nullptr);

    void setManualsPath(const QString& folder);
    // Rebuilds the menu; null when the folder holds no PDF file. The menu is
    // not owned by the handler.
    QMenu* getManualsMenu();

private slots:
    void actionTriggered();

private:
    QString mManualsPath;
    QMenu* mMenu;
};

#endif // MANUALHANDLER_H
