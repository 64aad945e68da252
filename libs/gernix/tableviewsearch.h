#ifndef TABLEVIEWSEARCH_H
#define TABLEVIEWSEARCH_H

#include "gernix_global.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QTableView;

// Searches the rows of a table view's model for a text (the searchable text
// of a row is the data of its column 0 under the role 0x12345) and shows the
// hits through the view's selection: the next single hit, or all hits.
class GERNIX_EXPORT TableViewSearch : public QObject
{
    Q_OBJECT

public:
    enum SearchResult { NotFound = 0, Wrapped = 1 };
    Q_ENUM(SearchResult)

    // Item data role that carries a row's searchable text.
    static constexpr int SearchRole = 0x12345;

    explicit TableViewSearch(QTableView *view, QObject *parent = nullptr);

    void searchAllOccurrence(const QString &text);
    void searchSingleOccurrence(const QString &text);
    void searchThroughRows(const QString &text, qint32 startRow, quint8 step, bool findAll);
    void handleFoundIndices();
    QModelIndex foundIndexAfterRow(int row);
    bool jumpToNextIndex();
    void resetSearch();

signals:
    void showProgressbar(bool show, bool showProgress, int maximum);
    void newProgress(uchar progress);
    void searchResult(TableViewSearch::SearchResult searchResult);
    void stopAutoscroll();

private slots:
    void checkShowProgressBar();
    void handleFoundIndex();

private:
    void startProgressTimer();

    QPointer<QTableView> view;
    QString lastSearchText;
    bool searchRunning = false;
    QList<QModelIndex> foundIndices;
    int currentRow = 0;
    int lastFoundRow = -1;
};

#endif // TABLEVIEWSEARCH_H
