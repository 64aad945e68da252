#ifndef TAVRINTREEWIDGET_H
#define TAVRINTREEWIDGET_H

#include <QMap>
#include <QTreeWidget>

// The tree of the object browsers: a text filter over column 0 that keeps
// the ancestors of every hit and restores the user's expansion when it is
// cleared, a header button with Collapse all, Expand all and Keyboard
// navigation, and keyboard navigation itself (each selection change
// activates the current item, so the editor beside the tree follows).
class TavrinTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TavrinTreeWidget(QWidget *parent = nullptr);

    void addHeaderButton();
    void setNewFilterText(const QString &text);
    bool filterItem(QTreeWidgetItem *item, QString text, bool remember);
    void resetExpandedState(QTreeWidgetItem *item);
    // The same with an expansion map kept by the caller (a page that
    // remembers the states before filtering itself).
    void setNewFilterText(const QString &text, QMap<QTreeWidgetItem *, bool> &expanded);
    static bool filterItem(QTreeWidgetItem *item, const QString &text, bool remember,
                           QMap<QTreeWidgetItem *, bool> &expanded);
    static void resetExpandedState(QTreeWidgetItem *item, const QMap<QTreeWidgetItem *, bool> &expanded);
    void setKeyBoardNavigation(bool on);
    QTreeWidgetItem *getIndexItem(quint16 index);

public slots:
    void itemSelectionHasChanged();
    void enableKeyboardNav(bool enable);
    void collapseTree(bool);
    void expandTree(bool);

private:
    QString keyboardNavigationKey() const;

    QMap<QTreeWidgetItem *, bool> mExpandedState;
    bool mKeyboardNavigation = false;
};

#endif // TAVRINTREEWIDGET_H
