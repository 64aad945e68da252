/*
 * Scans a model row by row for a text, collects the hits in foundIndices and shows them through
 * the view's selection. The scan runs in the calling thread and processes events as it goes, so
 * slots can run in the middle of it; searchRunning makes the two search entry points return early
 * during that time. lastSearchText tells whether the stored hits are the full result for a text
 * and can be used again without a scan.
 */
#include "tableviewsearch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {

const int progressDelayMs = 200;
const int rowsBetweenEvents = 1000;
const char loopSignature[] = "void TableViewSearch::searchThroughRows(QString, qint32, quint8, bool)";

} // namespace

TableViewSearch::TableViewSearch(QTableView *tableView, QObject *parent)
    : QObject(parent)
{
    if (tableView)
        view = tableView;
}

void TableViewSearch::startProgressTimer()
{
    // During a scan this timer can fire only because the loop processes events. If the scan has
    // ended by then, checkShowProgressBar finds searchRunning cleared and shows nothing, so short
    // searches don't flash a progress bar.
    QTimer::singleShot(progressDelayMs, this, &TableViewSearch::checkShowProgressBar);
}

void TableViewSearch::searchAllOccurrence(const QString &text)
{
    if (searchRunning || !view)
        return;
    if (text.isEmpty()) {
        emit searchResult(NotFound);
        return;
    }
    // The same text shows the stored hits again without reading the model. resetSearch, or a
    // single search that has to scan, clears the remembered text and so forces a new scan here.
    if (text == lastSearchText) {
        handleFoundIndices();
        return;
    }
    currentRow = 0;
    lastSearchText = text;
    lastFoundRow = -1;
    foundIndices.clear();
    startProgressTimer();
    searchThroughRows(text, 0, 1, true);
    handleFoundIndices();
}

void TableViewSearch::searchSingleOccurrence(const QString &text)
{
    if (searchRunning || !view)
        return;
    if (text.isEmpty()) {
        emit searchResult(NotFound);
        return;
    }
    QItemSelectionModel *selection = view->selectionModel();
    // The scan starts below the first selected index: with row 4 selected it begins at row 5,
    // without a selection at row 0.
    currentRow = selection && selection->hasSelection() && !selection->selectedIndexes().isEmpty()
                     ? selection->selectedIndexes().first().row() + 1
                     : 0;
    if (text == lastSearchText && !foundIndices.isEmpty() && jumpToNextIndex())
        return;
    lastFoundRow = -1;
    foundIndices.clear();
    // A single search stores at most one hit. Clearing the text keeps a later searchAllOccurrence
    // from taking that for the complete list.
    lastSearchText = QString();
    startProgressTimer();
    searchThroughRows(text, currentRow, 1, false);
    handleFoundIndex();
}

void TableViewSearch::searchThroughRows(const QString &text, qint32 startRow, quint8 step, bool findAll)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return;
    searchRunning = true;
    const int rowCount = model->rowCount(QModelIndex());
    qDebug() << loopSignature << (findAll ? "true" : "false") << QTime::currentTime() << startRow << rowCount;

    if (rowCount < startRow)
        startRow = 0;
    // A step of 0 could never reach the end of the table.
    if (rowCount >= 0 && step > 0) {
        // The scan runs to the end, wraps to row 0 and stops on reaching startRow again. With 3
        // rows, start 2 and step 1 it visits 2, 3, 0 and 1; row 3 yields an invalid index and is
        // skipped. This also covers a start equal to rowCount, which occurs when the last row is
        // selected.
        int row = startRow;
        bool wrapped = false;
        for (;;) {
            if (row % rowsBetweenEvents == 0)
                QCoreApplication::processEvents();
            if (row >= startRow && wrapped)
                break;
            if (lastFoundRow > 0 && !findAll && (row > lastFoundRow || wrapped))
                break;
            const QModelIndex index = model->index(row, 0, QModelIndex());
            if (index.isValid()
                && model->data(index, SearchRole).toString().contains(text, Qt::CaseInsensitive)) {
                lastFoundRow = index.row();
                foundIndices.append(index);
                if (!findAll)
                    break;
            }
            row += step;
            if (row > rowCount) {
                row = 0;
                wrapped = true;
            }
        }
    }
    searchRunning = false;
    qDebug() << loopSignature << QTime::currentTime();
}

void TableViewSearch::handleFoundIndices()
{
    emit stopAutoscroll();
    // Sent before the view check, so the progress bar is hidden even if the view was destroyed
    // while events were processed.
    emit showProgressbar(false, false, 0);
    if (!view)
        return;
    QItemSelectionModel *selection = view->selectionModel();
    selection->select(QModelIndex(), QItemSelectionModel::Clear);
    view->setUpdatesEnabled(false);
    QItemSelection accumulated;
    for (const QModelIndex &index : qAsConst(foundIndices)) {
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        view->selectRow(index.row());
        // Depending on the view's selection mode, selectRow can replace the rows selected for
        // earlier hits. The union is therefore collected here and applied after the loop, while
        // disabled updates keep the intermediate selections off the screen.
        accumulated.merge(selection->selection(), QItemSelectionModel::Select);
    }
    view->setUpdatesEnabled(true);
    selection->select(accumulated, QItemSelectionModel::Select | QItemSelectionModel::Current);
    view->setFocus(Qt::OtherFocusReason);
}

void TableViewSearch::handleFoundIndex()
{
    if (searchRunning)
        return;
    emit showProgressbar(false, false, 0);
    emit stopAutoscroll();
    if (foundIndices.isEmpty()) {
        emit searchResult(NotFound);
        return;
    }
    std::sort(foundIndices.begin(), foundIndices.end());
    // The first hit is the fallback for a scan that wrapped: with currentRow 5 and a single hit in
    // row 2, the loop finds no match and row 2 is shown.
    QModelIndex target = foundIndices.first();
    for (const QModelIndex &index : qAsConst(foundIndices)) {
        if (index.row() >= currentRow) {
            target = index;
            break;
        }
    }
    if (!view)
        return;
    view->scrollTo(target, QAbstractItemView::PositionAtBottom);
    view->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex TableViewSearch::foundIndexAfterRow(int row)
{
    if (foundIndices.isEmpty())
        return QModelIndex();
    // Relies on ascending rows, which a full scan from row 0 yields. For hits in rows 2, 7 and 9,
    // row 7 gives 9, while row 9 emits Wrapped and gives 2.
    for (const QModelIndex &index : qAsConst(foundIndices)) {
        if (index.row() > row)
            return index;
    }
    emit searchResult(Wrapped);
    return foundIndices.first();
}

bool TableViewSearch::jumpToNextIndex()
{
    const QModelIndex next = foundIndexAfterRow(currentRow);
    // Returning false makes searchSingleOccurrence fall through to a new scan.
    if (!next.isValid() || !view)
        return false;
    view->scrollTo(next, QAbstractItemView::PositionAtBottom);
    view->selectionModel()->select(next, QItemSelectionModel::Select | QItemSelectionModel::Current
                                             | QItemSelectionModel::Rows);
    return true;
}

void TableViewSearch::resetSearch()
{
    lastSearchText = QString();
    // The hits are plain QModelIndex values, not persistent ones, so they must not be kept across
    // changes to the model's structure.
    foundIndices.clear();
    currentRow = 0;
    searchRunning = false;
}

void TableViewSearch::checkShowProgressBar()
{
    if (!searchRunning)
        return;
    emit showProgressbar(true, false, -1);
    emit newProgress(0);
}
