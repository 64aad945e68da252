// Table view search: single hits with wrap-around, all hits, stepping
// through stored hits, and the result and indicator signals.
#include "tableviewsearch.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// Searches a small item model through a real QTableView and reads the outcome from the view's
// selection and from signal spies. Each test builds its own Fixture, sets a starting selection,
// calls the search and compares the selected rows with the expected ones, or checks which results
// were emitted. The metatype declaration lets SearchResult values travel through QVariant, which
// is how the spies store them.
Q_DECLARE_METATYPE(TableViewSearch::SearchResult)

namespace {

// Rows whose searchable text is "row<n>", except the rows given with a text.
struct Fixture
{
    // The order of the members matters: search takes the address of view, and the spies take the
    // address of search. The model is attached only in the constructor body, so search is created
    // on a view that has no model yet.
    QStandardItemModel model;
    QTableView view;
    TableViewSearch search{&view};
    QSignalSpy results{&search, &TableViewSearch::searchResult};
    QSignalSpy indicator{&search, &TableViewSearch::showProgressbar};
    QSignalSpy autoscroll{&search, &TableViewSearch::stopAutoscroll};

    Fixture(int rows, const QMap<int, QString> &texts)
        : model(rows, 2)
    {
        for (int row = 0; row < rows; ++row) {
            // The display text is "r0", "r1" and so on, different from the text under SearchRole,
            // so the expected hits can come only from that role.
            model.setItem(row, 0, new QStandardItem(QStringLiteral("r%1").arg(row)));
            // A row missing from texts falls back to its default: with hits347, row 3 holds
            // "xABCx" and row 2 holds "row2".
            model.setData(model.index(row, 0), texts.value(row, QStringLiteral("row%1").arg(row)),
                          TableViewSearch::SearchRole);
        }
        view.setModel(&model);
    }
    // QItemSelectionModel::selectedRows() returns a row only when all its columns are selected, so
    // a hit counts here only if both columns are. The rows are sorted because the selection model
    // promises no order.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : view.selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void selectRow(int row) { view.selectRow(row); }
    QList<TableViewSearch::SearchResult> resultList() const
    {
        QList<TableViewSearch::SearchResult> list;
        for (const QList<QVariant> &args : results)
            list << args.first().value<TableViewSearch::SearchResult>();
        return list;
    }
};

// The hits differ in case and in position within the text, so a search for "abc" finds all three
// only if it ignores case and matches substrings.
const QMap<int, QString> hits347{{3, "xABCx"}, {4, "abc"}, {7, "the abc row"}};

} // namespace

class TestTableViewSearch : public QObject
{
    Q_OBJECT

private slots:
    // Must run before the first Fixture, because a spy can record an argument only if its type is
    // registered.
    void initTestCase() { qRegisterMetaType<TableViewSearch::SearchResult>(); }
    void emptyText();
    void singleSearchWraps_data();
    void singleSearchWraps();
    void singleSearchWithoutHit();
    void allOccurrences();
    void steppingThroughStoredHits();
    void emptyModel();
    void resetForgetsHits();
};

void TestTableViewSearch::emptyText()
{
    Fixture f(5, {});
    f.selectRow(2);
    f.search.searchSingleOccurrence(QString());
    f.search.searchAllOccurrence(QString());
    // One NotFound for each of the two calls. The selection stays on row 2 and the indicator is
    // not signalled at all.
    QCOMPARE(f.resultList(), (QList<TableViewSearch::SearchResult>{TableViewSearch::NotFound, TableViewSearch::NotFound}));
    QCOMPARE(f.selectedRows(), QList<int>{2});
    QCOMPARE(f.indicator.size(), 0);
}

void TestTableViewSearch::singleSearchWraps_data()
{
    QTest::addColumn<int>("selected"); // -1: no selection
    QTest::addColumn<int>("found");
    QTest::newRow("no selection starts at row 0") << -1 << 2;
    QTest::newRow("after the selection") << 1 << 2;
    // Going forward from row 6 of 8 the rows are 7, 0, 1 and 2, so the hit in row 2 is reached
    // only by wrapping.
    QTest::newRow("wraps past the last row") << 6 << 2;
    QTest::newRow("selected hit is skipped, next one found") << 2 << 6;
}

void TestTableViewSearch::singleSearchWraps()
{
    QFETCH(int, selected);
    QFETCH(int, found);
    Fixture f(8, {{2, "needle"}, {6, "NEEDLE"}});
    if (selected >= 0)
        f.selectRow(selected);
    f.search.searchSingleOccurrence("needle");
    QCOMPARE(f.selectedRows(), QList<int>{found});
    // A hit is shown by the selection alone. Even the wrapping row reports nothing here, unlike a
    // step through stored hits, which reports Wrapped.
    QVERIFY(f.results.isEmpty());
    QCOMPARE(f.indicator.last(), (QList<QVariant>{false, false, 0}));
    QCOMPARE(f.autoscroll.size(), 1);
}

void TestTableViewSearch::singleSearchWithoutHit()
{
    Fixture f(6, {});
    f.selectRow(3);
    f.search.searchSingleOccurrence("absent");
    QCOMPARE(f.resultList(), QList<TableViewSearch::SearchResult>{TableViewSearch::NotFound});
    QCOMPARE(f.indicator.last(), (QList<QVariant>{false, false, 0}));
    QCOMPARE(f.selectedRows(), QList<int>{3});
}

void TestTableViewSearch::allOccurrences()
{
    Fixture f(10, hits347);
    f.search.searchAllOccurrence("abc");
    QCOMPARE(f.selectedRows(), (QList<int>{3, 4, 7}));
    QVERIFY(f.results.isEmpty());

    // The same text again re-selects the stored hits without reading the model.
    f.view.clearSelection();
    // Row 5 now matches too, but the stored hits for "abc" do not include it, so the next call
    // still gives 3, 4 and 7.
    f.model.setData(f.model.index(5, 0), "abc too", TableViewSearch::SearchRole);
    f.search.searchAllOccurrence("abc");
    QCOMPARE(f.selectedRows(), (QList<int>{3, 4, 7}));

    // Another text searches again.
    f.search.searchAllOccurrence("ABC");
    // "ABC" differs from the stored text only in case, yet that is enough to read the model again,
    // and row 5 joins the hits.
    QCOMPARE(f.selectedRows(), (QList<int>{3, 4, 5, 7}));
}

void TestTableViewSearch::steppingThroughStoredHits()
{
    Fixture f(10, hits347);
    f.search.searchAllOccurrence("abc");
    f.view.selectionModel()->clearSelection();
    f.selectRow(3);
    f.search.searchSingleOccurrence("abc");
    // Stepping from row 3 selects row 7 and leaves row 4 unselected. Only these two rows are
    // checked, so row 3 may stay selected or not.
    QVERIFY(f.selectedRows().contains(7));
    QVERIFY(!f.selectedRows().contains(4));
    QVERIFY(f.results.isEmpty());

    f.view.selectionModel()->clearSelection();
    f.selectRow(7);
    f.search.searchSingleOccurrence("abc");
    // Row 7 is the last stored hit, so the step goes round to row 3 and says so with Wrapped.
    QCOMPARE(f.resultList(), QList<TableViewSearch::SearchResult>{TableViewSearch::Wrapped});
    QVERIFY(f.selectedRows().contains(3));
}

void TestTableViewSearch::emptyModel()
{
    Fixture f(0, {});
    f.search.searchSingleOccurrence("x");
    QCOMPARE(f.resultList(), QList<TableViewSearch::SearchResult>{TableViewSearch::NotFound});
    // Drops the NotFound of the single search, so that the check below sees only the search for
    // all hits, which stays silent on an empty model.
    f.results.clear();
    f.search.searchAllOccurrence("x");
    QVERIFY(f.results.isEmpty());
    QVERIFY(f.selectedRows().isEmpty());
}

void TestTableViewSearch::resetForgetsHits()
{
    Fixture f(10, hits347);
    f.search.searchAllOccurrence("abc");
    // Shows that hits are stored before the reset; otherwise the invalid index below would prove
    // nothing.
    QCOMPARE(f.search.foundIndexAfterRow(3).row(), 4);
    f.search.resetSearch();
    QVERIFY(!f.search.foundIndexAfterRow(3).isValid());
    QVERIFY(!f.search.jumpToNextIndex());
}

QTEST_MAIN(TestTableViewSearch)
#include "tst_tableviewsearch.moc"
