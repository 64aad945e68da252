/*
 * Searches the widgets below a given area for a text and leads the user from hit to hit. A new
 * text collects matching labels, check boxes, push buttons, group boxes and tables, drops those
 * that cannot be brought on screen and shows the first; the same text again moves on to the next.
 * Showing a hit colours it and opens the tab and toolbox pages around it. The hit list, the next
 * position and the last text live on between clicks, and the marked table items are remembered so
 * that the next search or closing can unmark them.
 */
#include "searchsettingdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// Marks ordinary widgets; tables get HitColour on single items instead.
const QString HitStyle = QStringLiteral("background-color: rgb(255, 222, 166);");
const QColor HitColour(255, 140, 50);

// Ignores case. An empty search text would match everything, so on_btnSearchNext_clicked turns
// blank input away first.
bool matches(const QString &text, const QString &searched)
{
    return text.indexOf(searched, 0, Qt::CaseInsensitive) >= 0;
}

// Cells that were never filled have no item, so null counts as no match.
bool itemToolTipMatches(const QTableWidgetItem *item, const QString &text)
{
    return item && matches(item->data(Qt::ToolTipRole).toString(), text);
}

} // namespace

SearchSettingDialog::SearchSettingDialog(QWidget *area, QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SearchSettingDialog"));
    resize(410, 102);
    setWindowIcon(QIcon(QStringLiteral(":/icon/icon/search_icon.png")));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    lblSearchString = new QLabel(this);
    lblSearchString->setObjectName(QStringLiteral("lblSearchString"));
    edtSearchText = new QLineEdit(this);
    edtSearchText->setObjectName(QStringLiteral("edtSearchText"));
    horizontalLayout->addWidget(lblSearchString);
    horizontalLayout->addWidget(edtSearchText);
    verticalLayout->addLayout(horizontalLayout);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    verticalLayout->addWidget(lblInfo);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnSearchNext = new QPushButton(this);
    btnSearchNext->setObjectName(QStringLiteral("btnSearchNext"));
    horizontalLayout_2->addWidget(btnSearchNext);
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    setWindowTitle(tr("Search configuration"));
    lblSearchString->setText(tr("Search:"));
    lblInfo->setText(QString());
    btnSearchNext->setText(tr("Search next"));
    // Connects on_btnSearchNext_clicked through the object name "btnSearchNext", so it has to come
    // after the button has been created and named.
    QMetaObject::connectSlotsByName(this);

    searchArea = area;
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

SearchSettingDialog::~SearchSettingDialog() = default;

// Forgetting the last text forces a new search from the first hit, even when the same text is
// asked for twice.
void SearchSettingDialog::searchDirectly(QString text)
{
    lastSearchText.clear();
    edtSearchText->setText(text);
    on_btnSearchNext_clicked();
}

// Takes the colour off the hits but keeps them in the list, since a repeated search goes on
// through it. Entries whose widget has been destroyed are null and are removed on the way.
void SearchSettingDialog::clearHighlights()
{
    for (auto it = foundWidgets.begin(); it != foundWidgets.end();) {
        if (*it) {
            (*it)->setStyleSheet(QString());
            ++it;
        } else {
            it = foundWidgets.erase(it);
        }
    }
}

// Old marks go first, so they also vanish when the input is blank.
void SearchSettingDialog::on_btnSearchNext_clicked()
{
    clearHighlights();
    resetTableItems();
    const QString text = edtSearchText->text();
    if (text.simplified().isEmpty()) {
        lblInfo->setText(tr("Nothing to search for"));
        return;
    }
    // An exact comparison: "Abc" after "abc" starts a new search, although both find the same
    // widgets.
    if (text == lastSearchText) {
        goToNextWidget();
        return;
    }
    // Must be set before the first hit is shown, because handleTableWidget looks for this text and
    // not for the input field.
    lastSearchText = text;
    searchChildWidget(searchArea, text);
    // Done before the hits are counted, so "1 of 3" speaks only of widgets that can be shown.
    cleanUpFoundWidget();
    // A new search starts at its first hit.
    nextHitIndex = 0;
    goToNextWidget();
}

void SearchSettingDialog::searchChildWidget(QWidget *area, const QString &text)
{
    if (!area)
        return;
    foundWidgets.clear();
    // Keeps a widget from being listed twice and counted as two hits.
    auto add = [this](QWidget *widget) {
        if (!foundWidgets.contains(widget))
            foundWidgets.append(widget);
    };
    // isHidden tells only whether the widget itself was hidden, so a label on a background tab
    // still counts as a candidate; isVisible would lose it.
    for (QLabel *label : area->findChildren<QLabel *>()) {
        if ((matches(label->text(), text) || matches(label->toolTip(), text)) && !label->isHidden())
            add(label);
    }
    for (QCheckBox *box : area->findChildren<QCheckBox *>()) {
        if ((matches(box->text(), text) || matches(box->toolTip(), text)) && !box->isHidden())
            add(box);
    }
    for (QPushButton *button : area->findChildren<QPushButton *>()) {
        if ((matches(button->text(), text) || matches(button->toolTip(), text)) && !button->isHidden())
            add(button);
    }
    for (QGroupBox *group : area->findChildren<QGroupBox *>()) {
        if ((matches(group->title(), text) || matches(group->toolTip(), text)) && !group->isHidden())
            add(group);
    }
    for (QTableWidget *table : area->findChildren<QTableWidget *>()) {
        // A table is one hit however many cells match. Cell texts, cell tooltips and row headers
        // are tried in turn, each only while nothing has been found.
        bool hit = !table->findItems(text, Qt::MatchContains | Qt::MatchWrap).isEmpty();
        for (int row = 0; !hit && row < table->rowCount(); ++row) {
            for (int column = 0; !hit && column < table->columnCount(); ++column)
                hit = itemToolTipMatches(table->item(row, column), text);
        }
        // Row headers count only if the user can see them; column headers are not searched.
        if (!hit && !table->verticalHeader()->isHidden()) {
            for (int row = 0; !hit && row < table->rowCount(); ++row) {
                const QTableWidgetItem *header = table->verticalHeaderItem(row);
                hit = header
                    && (matches(header->data(Qt::DisplayRole).toString(), text)
                        || itemToolTipMatches(header, text));
            }
        }
        if (hit)
            add(table);
    }
}

// The index advances only when an entry stays, because removeAt moves the next one into the same
// place.
void SearchSettingDialog::cleanUpFoundWidget()
{
    for (int i = 0; i < foundWidgets.size();) {
        if (!foundWidgets.at(i) || !checkCouldWidgetShown(foundWidgets.at(i)))
            foundWidgets.removeAt(i);
        else
            ++i;
    }
}

// Decides whether opening pages could bring the widget on screen. It needs a visible ancestor that
// is not a window, and each tab widget or toolbox above must hold it on one of its pages.
bool SearchSettingDialog::checkCouldWidgetShown(QWidget *widget)
{
    bool anyVisible = false;
    bool containersHold = true;
    bool anyAncestor = false;
    for (QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        anyAncestor = true;
        if (ancestor->isWindow())
            continue;
        // One visible ancestor is enough: the page of a background tab is hidden, but the tab
        // widget around it is not.
        anyVisible = anyVisible || ancestor->isVisible();
        if (auto *tabs = qobject_cast<QTabWidget *>(ancestor))
            containersHold = containersHold && checkCorrespondingTabWidget(tabs, widget);
        if (auto *toolBox = qobject_cast<QToolBox *>(ancestor))
            containersHold = containersHold && checkCorrespondingToolbox(toolBox, widget);
    }
    return anyAncestor && anyVisible && containersHold;
}

// Only looks, without changing the current page. The widget may lie at any depth below the page.
bool SearchSettingDialog::checkCorrespondingToolbox(QToolBox *toolBox, QWidget *widget)
{
    for (int i = 0; i < toolBox->count(); ++i) {
        if (toolBox->widget(i)->isAncestorOf(widget))
            return true;
    }
    return false;
}

bool SearchSettingDialog::checkCorrespondingTabWidget(QTabWidget *tabWidget, QWidget *widget)
{
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->widget(i)->isAncestorOf(widget))
            return true;
    }
    return false;
}

// Like the check above, but opens the page found; false leaves the toolbox as it was.
bool SearchSettingDialog::setCorrespondingToolboxActive(QToolBox *toolBox, QWidget *widget)
{
    for (int i = 0; i < toolBox->count(); ++i) {
        if (toolBox->widget(i)->isAncestorOf(widget)) {
            toolBox->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool SearchSettingDialog::setCorrespondingTabActive(QTabWidget *tabWidget, QWidget *widget)
{
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->widget(i)->isAncestorOf(widget)) {
            tabWidget->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Shows the hit at nextHitIndex and advances. After the last one it starts over: with 3 hits,
// index 3 goes back to 0 and the label says 1 of 3.
void SearchSettingDialog::goToNextWidget()
{
    if (foundWidgets.isEmpty()) {
        lblInfo->setText(tr("Nothing found"));
        return;
    }
    if (nextHitIndex >= foundWidgets.size())
        nextHitIndex = 0;
    const int number = nextHitIndex + 1;
    lblInfo->setText(tr("Showing widget %1 of %2").arg(number).arg(foundWidgets.size()));
    QWidget *hit = foundWidgets.at(nextHitIndex);
    ++nextHitIndex;
    // Uses the number saved above, since nextHitIndex already points to the following hit.
    if (!makeWidgetVisible(hit))
        lblInfo->setText(tr("Showing widget %1 of %2 failed.").arg(number).arg(foundWidgets.size()));
}

// Marks the widget and opens each page that contains it, from the innermost container outwards.
// The result is false if one of them has no page with the widget.
bool SearchSettingDialog::makeWidgetVisible(QWidget *widget)
{
    if (!widget)
        return false;
    widget->raise();
    widget->setFocus(Qt::OtherFocusReason);
    if (auto *table = qobject_cast<QTableWidget *>(widget))
        handleTableWidget(table);
    else
        widget->setStyleSheet(HitStyle);
    bool shown = true;
    for (QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(ancestor))
            shown = setCorrespondingTabActive(tabs, widget) && shown;
        else if (auto *toolBox = qobject_cast<QToolBox *>(ancestor))
            shown = setCorrespondingToolboxActive(toolBox, widget) && shown;
    }
    return shown;
}

// Collects the matching items anew and colours them. findItems covers only the texts of cells, so
// row headers and tooltips are gathered in loops of their own.
void SearchSettingDialog::handleTableWidget(QTableWidget *table)
{
    highlightedTable = table;
    highlightedItems = table->findItems(lastSearchText, Qt::MatchContains | Qt::MatchWrap);
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *header = table->verticalHeaderItem(row);
        if (header && matches(header->data(Qt::DisplayRole).toString(), lastSearchText))
            highlightedItems.append(header);
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = table->item(row, column);
            if (itemToolTipMatches(item, lastSearchText))
                highlightedItems.append(item);
        }
    }
    for (QTableWidgetItem *item : highlightedItems) {
        // An item without text, found by its tooltip, has no letters to colour, so its background
        // is tinted instead, with an alpha of 50 out of 255.
        if (!item->text().isEmpty()) {
            item->setData(Qt::ForegroundRole, QBrush(HitColour));
        } else {
            QColor translucent = HitColour;
            translucent.setAlpha(50);
            item->setData(Qt::BackgroundRole, QBrush(translucent));
        }
    }
}

void SearchSettingDialog::resetTableItems()
{
    if (highlightedItems.isEmpty() || !highlightedTable)
        return;
    for (QTableWidgetItem *item : highlightedItems) {
        // Tests the text just as handleTableWidget does to find the role that was coloured; the
        // two must change together.
        if (!item->text().isEmpty())
            item->setData(Qt::ForegroundRole, QBrush(QColor(0, 0, 0)));
        else
            item->setData(Qt::BackgroundRole, QBrush(QColor(0, 0, 0, 0)));
    }
}

// Removes the marks and empties the input, but the hits, the last text and the position stay.
// Typing the same text after reopening therefore goes on to the next hit.
void SearchSettingDialog::closeEvent(QCloseEvent *event)
{
    for (const QPointer<QWidget> &widget : foundWidgets) {
        if (widget)
            widget->setStyleSheet(QString());
    }
    resetTableItems();
    edtSearchText->clear();
    edtSearchText->setFocus(Qt::OtherFocusReason);
    lblInfo->clear();
    event->accept();
}
