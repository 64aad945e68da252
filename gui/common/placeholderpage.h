#ifndef PLACEHOLDERPAGE_H
#define PLACEHOLDERPAGE_H

#include "basemainform.h"

// Stands in the tool box for a page that the program does not have yet: it
// carries the page's object name and title and says that it is missing.
class PlaceholderPage : public BaseMainForm
{
    Q_OBJECT

public:
    PlaceholderPage(const QString &name, QWidget *parent);

public slots:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 line);
};

#endif // PLACEHOLDERPAGE_H
