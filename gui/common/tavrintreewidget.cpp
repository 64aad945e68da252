/*
 * Filters a tree by text, puts its expansion back afterwards, and turns selection changes into
 * activations while keyboard navigation is on. The overloads without a map pass mExpandedState to
 * those that take one, and these do the work. A one-character text fills the map, longer texts
 * leave it alone, and an empty text reads it back and clears it. The menu action, the stored
 * setting and mKeyboardNavigation are tied together by the action's toggled signal. The settings
 * key contains the object name, so the name has to be set before addHeaderButton is called.
 */
#include "tavrintreewidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

namespace {

// QSettings can be neither copied nor moved, so the temporary is returned directly and relies on
// C++17's guaranteed elision. Returning a named variable would not compile.
QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

} // namespace

TavrinTreeWidget::TavrinTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TavrinTreeWidget::itemSelectionHasChanged);
}

// A tree named tree1 uses the key tree1_KeyboardNav, so trees with different names keep separate
// settings.
QString TavrinTreeWidget::keyboardNavigationKey() const
{
    return QStringLiteral("%1_KeyboardNav").arg(objectName());
}

void TavrinTreeWidget::addHeaderButton()
{
    auto *button = new QPushButton(QString(), header());
    button->setObjectName(QStringLiteral("headerButton"));
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    button->setMaximumWidth(25);
    button->setFlat(true);

    // A widget holds one layout, so this method is meant to run once per tree.
    auto *layout = new QHBoxLayout(header());
    layout->addWidget(button);
    layout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *menu = new QMenu(this);
    QAction *collapse = menu->addAction(tr("Collapse all"));
    connect(collapse, &QAction::triggered, this, &TavrinTreeWidget::collapseTree);
    QAction *expand = menu->addAction(tr("Expand all"));
    connect(expand, &QAction::triggered, this, &TavrinTreeWidget::expandTree);
    QAction *navigation = menu->addAction(tr("Keyboard navigation"));
    navigation->setObjectName(QStringLiteral("keyboardNavigationAction"));
    navigation->setCheckable(true);
    navigation->setToolTip(tr("Navigate through the object browser with the keyboard."));
    connect(navigation, &QAction::toggled, this, &TavrinTreeWidget::enableKeyboardNav);
    button->setMenu(menu);

    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Env"));
    const bool stored = settings.value(keyboardNavigationKey(), false).toBool();
    settings.endGroup();
    // Comes after the connect on purpose: a stored true emits toggled, which sets
    // mKeyboardNavigation and writes the same value back. A stored false emits nothing, and the
    // member already starts as false.
    navigation->setChecked(stored);
}

void TavrinTreeWidget::setNewFilterText(const QString &text)
{
    setNewFilterText(text, mExpandedState);
}

bool TavrinTreeWidget::filterItem(QTreeWidgetItem *item, QString text, bool remember)
{
    return filterItem(item, text, remember, mExpandedState);
}

void TavrinTreeWidget::resetExpandedState(QTreeWidgetItem *item)
{
    resetExpandedState(item, mExpandedState);
}

void TavrinTreeWidget::setNewFilterText(const QString &text, QMap<QTreeWidgetItem *, bool> &expanded)
{
    if (text.isEmpty()) {
        collapseAll();
        for (int i = 0; i < topLevelItemCount(); ++i)
            resetExpandedState(topLevelItem(i), expanded);
        // Cleared only after the loop has read it, so that the next one-character text records
        // fresh states.
        expanded.clear();
        return;
    }
    // One character marks the start of typing. Going back from "ab" to "a" asks for recording
    // again, but filterItem keeps the entries it already has.
    const bool remember = text.size() == 1;
    for (int i = 0; i < topLevelItemCount(); ++i)
        filterItem(topLevelItem(i), text, remember, expanded);
}

bool TavrinTreeWidget::filterItem(QTreeWidgetItem *item, const QString &text, bool remember,
                                  QMap<QTreeWidgetItem *, bool> &expanded)
{
    // Has to come before the setExpanded calls below, or the filter's own expansion would be
    // recorded as the user's.
    if (remember && !expanded.contains(item))
        expanded.insert(item, item->isExpanded());
    const bool match = item->data(0, Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive);
    item->setHidden(!match);
    if (match)
        item->setExpanded(true);

    bool childMatch = false;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        // The recursive call stands left of the ||, so siblings after a hit are still visited and
        // shown or hidden.
        childMatch = filterItem(child, text, remember, expanded) || childMatch;
        // The recursion may just have hidden this child; a matching parent shows its direct
        // children again.
        if (match) {
            child->setHidden(false);
            child->setExpanded(true);
        }
    }
    if (childMatch) {
        item->setHidden(false);
        item->setExpanded(true);
        return true;
    }
    return match;
}

void TavrinTreeWidget::resetExpandedState(QTreeWidgetItem *item, const QMap<QTreeWidgetItem *, bool> &expanded)
{
    // An item without an entry in the map ends up collapsed.
    item->setExpanded(expanded.value(item, false));
    item->setHidden(false);
    for (int i = 0; i < item->childCount(); ++i)
        resetExpandedState(item->child(i), expanded);
}

void TavrinTreeWidget::setKeyBoardNavigation(bool on)
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Env"));
    settings.setValue(keyboardNavigationKey(), on);
    settings.endGroup();
    mKeyboardNavigation = on;
}

QTreeWidgetItem *TavrinTreeWidget::getIndexItem(quint16 index)
{
    // Index 0x1A00 is searched as "1a00": lower-case digits, no prefix and no padding. Only
    // children of top-level items are examined, and the first hit in tree order wins.
    const QString searched = QString::number(index, 16);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        for (int c = 0; c < top->childCount(); ++c) {
            if (top->child(c)->text(0).contains(searched, Qt::CaseSensitive))
                return top->child(c);
        }
    }
    return nullptr;
}

void TavrinTreeWidget::itemSelectionHasChanged()
{
    if (mKeyboardNavigation && currentItem())
        emit itemActivated(currentItem(), 0);
}

void TavrinTreeWidget::enableKeyboardNav(bool enable)
{
    setKeyBoardNavigation(enable);
}

void TavrinTreeWidget::collapseTree(bool)
{
    collapseAll();
}

void TavrinTreeWidget::expandTree(bool)
{
    expandAll();
}
