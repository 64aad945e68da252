#ifndef UNAVAILABLEEDITORFORM_H
#define UNAVAILABLEEDITORFORM_H

#include "basetreeform.h"

// Stands beside the tree for a selection whose editor the program does not
// have yet (sub-indices and segments): it says so, saves nothing and keeps
// the tab title it was handed, so that the next editor opens on the same
// tab as the one before it.
class UnavailableEditorForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit UnavailableEditorForm(QWidget *parent = nullptr);

    bool saveData() override;
    bool updateData() override;

    QString getActiveTab() const;
    void setActiveTab(const QString &title);

    // A label with the notice, for the stand-in forms and tabs.
    static QWidget *createNotice(const QString &text, QWidget *parent);

private:
    QString mTab;
};

#endif // UNAVAILABLEEDITORFORM_H
