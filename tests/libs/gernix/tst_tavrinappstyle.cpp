// Application style: style hints, own drawing of splitter grips, header
// empty areas and suppressed dock-widget parts, item-view rectangles.
#include "tavrinappstyle.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

namespace {

// Paints single style elements into small images filled with a marker colour, then compares
// pixels, and checks hints and rectangles against the base style. The tests fill in the style
// options by hand, so no window has to be shown. A fresh style on top of Fusion is created before
// each test, and its baseStyle() supplies the reference values. A pixel that still has the marker
// colour counts as not painted.
const QColor untouched(255, 0, 255);

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(untouched);
    return image;
}

// The comparison is exact, so even a faint blend over the marker colour counts as drawing.
bool allUntouched(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != untouched)
                return false;
    return true;
}

} // namespace

class TestTavrinAppStyle : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and each data row, so no style state carries
    // over between rows.
    void init() { style = std::make_unique<TavrinAppStyle>(QStyleFactory::create("Fusion"), "Fusion"); }
    void namedStyle();
    void styleHints();
    void splitterGrips_data();
    void splitterGrips();
    void tinySplitterDrawsNothing();
    void dockWidgetPartsDrawNothing();
    void headerUsesWindowGradient();
    void itemViewRectangles_data();
    void itemViewRectangles();
    void toolButtonMenuIndicators_data();
    void toolButtonMenuIndicators();

private:
    std::unique_ptr<TavrinAppStyle> style;
};

void TestTavrinAppStyle::namedStyle()
{
    // The name comes back in lower case. For "NoSuchStyle" it is empty although a working Fusion
    // style was passed in, so it depends on the name argument and not on the style object alone.
    QCOMPARE(style->getDefaultStyleName(), QStringLiteral("fusion"));
    TavrinAppStyle unknown(QStyleFactory::create("Fusion"), "NoSuchStyle");
    QCOMPARE(unknown.getDefaultStyleName(), QString());
    QCOMPARE(TavrinAppStyle::lightShade(), QColor(255, 255, 255));
    QCOMPARE(TavrinAppStyle::darkShade(), QColor(0, 0, 0));
}

void TestTavrinAppStyle::styleHints()
{
    QStyle *base = style->baseStyle();
    QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);

    QWidget fast, slow, plain;
    fast.setProperty("fastTooltip", true);
    slow.setProperty("fastTooltip", false);
    const int baseDelay = base->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &plain);
    // With a base delay of 0 the check for the fast widget would pass without the property having
    // any effect.
    QVERIFY(baseDelay != 0);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &fast), 0);
    // A property set to false acts like a missing one: both give the base delay, and so does a
    // call without a widget.
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &slow), baseDelay);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &plain), baseDelay);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), base->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
}

void TestTavrinAppStyle::splitterGrips_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("bar between side-by-side widgets") << true;
    QTest::newRow("bar between stacked widgets") << false;
}

void TestTavrinAppStyle::splitterGrips()
{
    QFETCH(bool, horizontal);
    // A 7-pixel bar, 201 pixels long: centre (3, 100) or (100, 3).
    const QSize size = horizontal ? QSize(7, 201) : QSize(201, 7);
    QImage image = canvas(size.width(), size.height());
    QStyleOption option;
    option.rect = QRect(QPoint(0, 0), size);
    // State_Horizontal stands for widgets placed side by side, so the bar between them is upright:
    // 7 pixels wide and 201 high.
    option.state = horizontal ? QStyle::State_Horizontal : QStyle::State_None;
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        style->drawControl(QStyle::CE_Splitter, &option, &painter);
    }
    // Along the bar: grip offsets -32 ... 32 in steps of 8 from the centre.
    auto at = [&](int across, int along) {
        // Swaps the axes for the lying bar, so both cases can be written as across and along:
        // at(2, 68) reads x 2, y 68 in the upright bar and x 68, y 2 in the lying one.
        return horizontal ? image.pixelColor(across, along) : image.pixelColor(along, across);
    };
    const QColor white(255, 255, 255), black(0, 0, 0);
    // Nine grips, starting at 68, 76 and so on up to 132 along the bar.
    for (int offset = -32; offset <= 32; offset += 8) {
        const int g = 100 + offset;
        if (horizontal) {
            // In the upright bar a grip starts at 4 across: dark at 4 and light at 5 on its first
            // line, with 3 and 6 left unpainted.
            QCOMPARE(at(4, g), black);
            QCOMPARE(at(4, g + 1), black);
            QCOMPARE(at(4, g + 2), white);
            QCOMPARE(at(5, g), white);
            QCOMPARE(at(5, g + 2), white);
            QCOMPARE(at(3, g), untouched);
            QCOMPARE(at(6, g), untouched);
        } else {
            // The lying bar is not a mirror image of the upright one. Its light part lies at 2 and
            // 3 across and the dark part at 4, which ends one pixel earlier along the bar.
            QCOMPARE(at(2, g), white);
            QCOMPARE(at(3, g + 2), white);
            QCOMPARE(at(4, g), black);
            QCOMPARE(at(4, g + 1), black);
            QCOMPARE(at(4, g + 2), untouched);
            QCOMPARE(at(1, g), untouched);
        }
    }
    // One more step of 8 in either direction would start a grip at 140 or at 60.
    QCOMPARE(at(3, 100 + 40), untouched); // nothing beyond the ninth grip
    QCOMPARE(at(3, 100 - 40), untouched);
}

void TestTavrinAppStyle::tinySplitterDrawsNothing()
{
    // One bar is a single pixel wide and the other a single pixel high, so each direction is
    // tested for being too thin.
    for (const QSize &size : {QSize(1, 100), QSize(100, 1)}) {
        QImage image = canvas(size.width(), size.height());
        QStyleOption option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = QStyle::State_Horizontal;
        QPainter painter(&image);
        style->drawControl(QStyle::CE_Splitter, &option, &painter);
        // The painter has to finish before the image is read, and it must not outlive the image,
        // which is declared earlier in the same loop pass.
        painter.end();
        QVERIFY(allUntouched(image));
    }
}

void TestTavrinAppStyle::dockWidgetPartsDrawNothing()
{
    QImage image = canvas(60, 30);
    QStyleOptionDockWidget option;
    option.rect = QRect(0, 0, 60, 30);
    // With a title set, a title bar that did get drawn would leave visible text in the image.
    option.title = "Dock";
    QPainter painter(&image);
    style->drawPrimitive(QStyle::PE_FrameDockWidget, &option, &painter);
    style->drawControl(QStyle::CE_DockWidgetTitle, &option, &painter);
    painter.end();
    QVERIFY(allUntouched(image));
}

void TestTavrinAppStyle::headerUsesWindowGradient()
{
    // Both stops have the same colour, so the fill is flat and one pixel can be compared exactly,
    // wherever the gradient starts or ends.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setColorAt(0, QColor(10, 200, 30));
    gradient.setColorAt(1, QColor(10, 200, 30));
    QHeaderView header(Qt::Horizontal);
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 20);
    option.palette.setBrush(QPalette::Window, QBrush(gradient));

    QImage image = canvas(40, 20);
    {
        QPainter painter(&image);
        style->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, &header);
    }
    QCOMPARE(image.pixelColor(20, 5), QColor(10, 200, 30));
    // Strong bottom line: black at alpha 80 over the fill.
    QVERIFY(image.pixelColor(20, 19).green() < 200);

    // Without a gradient the built-in stops run from the lighter button colour down.
    option.palette = QPalette(QColor(100, 100, 100));
    // A new canvas, so nothing of the gradient fill above can show through.
    image = canvas(40, 20);
    {
        QPainter painter(&image);
        style->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, &header);
    }
    QVERIFY(image.pixelColor(20, 1).red() > image.pixelColor(20, 17).red());
    // Row 18 lies just above the bottom line in row 19, so it shows the end of the gradient, which
    // is the plain button colour.
    QCOMPARE(image.pixelColor(20, 18), option.palette.button().color());
}

void TestTavrinAppStyle::itemViewRectangles_data()
{
    QTest::addColumn<QVariant>("layout");
    QTest::addColumn<bool>("adjusted");
    // The value 4 is binary 100 and has the tested bit set. The value 3 is binary 011 and has only
    // the two lower bits, so the rectangles must stay as the base style gives them.
    QTest::newRow("bit 4") << QVariant(4u) << true;
    QTest::newRow("other bits") << QVariant(3u) << false;
    QTest::newRow("no role") << QVariant() << false;
}

void TestTavrinAppStyle::itemViewRectangles()
{
    QFETCH(QVariant, layout);
    QFETCH(bool, adjusted);
    QStandardItemModel model(1, 1);
    auto *item = new QStandardItem("x");
    item->setCheckable(true);
    // An invalid variant leaves the role unset, which is a different case from a stored number
    // without the bit.
    if (layout.isValid())
        item->setData(layout, Qt::UserRole + 250);
    model.setItem(0, 0, item);

    QStyleOptionViewItem option;
    option.rect = QRect(50, 10, 200, 20);
    option.index = model.index(0, 0);
    // No delegate fills the option here. The check indicator feature has to be set by hand for the
    // base style to lay one out.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = "x";

    // The expected values are derived from the base style's rectangles, so the test does not
    // depend on the size of its indicator.
    const QRect baseCheck = style->baseStyle()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option);
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option);
    const QRect baseFocus = style->baseStyle()->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option);
    const QRect focus = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option);
    if (!adjusted) {
        QCOMPARE(check, baseCheck);
        QCOMPARE(focus, baseFocus);
        return;
    }
    // The indicator is centred in the item: 50 + 100 is the middle of a 200 pixel wide rectangle
    // starting at 50. An indicator 14 pixels wide would start at 143.
    QCOMPARE(check.left(), 50 + 100 - baseCheck.width() / 2);
    QCOMPARE(check.size(), baseCheck.size());
    QCOMPARE(check.top(), baseCheck.top());
    // The focus rectangle reaches left to 0, beyond the item's own left edge at 50, while its
    // right edge stays where the base style puts it.
    QCOMPARE(focus.left(), 0);
    QCOMPARE(focus.right(), baseFocus.right());
    QCOMPARE(focus.top(), baseFocus.top());
}

void TestTavrinAppStyle::toolButtonMenuIndicators_data()
{
    QTest::addColumn<int>("features");
    QTest::newRow("menu arrow in the corner") << int(QStyleOptionToolButton::HasMenu);
    QTest::newRow("menu button part") << int(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
}

// Draws a raised tool button with and without its menu and compares: the
// menu adds its indicator inside the expected area and changes nothing else.
void TestTavrinAppStyle::toolButtonMenuIndicators()
{
    QFETCH(int, features);
    const QRect rect(0, 0, 60, 40);
    // Returns the option along with the image, because the metric and rectangle queries below need
    // the same option that was drawn.
    auto render = [&](bool withMenu) {
        QStyleOptionToolButton option;
        option.rect = rect;
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        option.subControls = QStyle::SC_ToolButton;
        option.text = "Go";
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        if (withMenu) {
            option.features = QStyleOptionToolButton::ToolButtonFeatures(features);
            // Only the split button has a separate menu part; the corner arrow is drawn as part of
            // the button itself.
            if (features & QStyleOptionToolButton::MenuButtonPopup)
                option.subControls |= QStyle::SC_ToolButtonMenu;
        }
        QImage image = canvas(rect.width(), rect.height());
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
        painter.end();
        return std::make_pair(image, option);
    };
    const auto [plainImage, plainOption] = render(false);
    const auto [menuImage, menuOption] = render(true);

    QRect allowed;
    if (features & QStyleOptionToolButton::MenuButtonPopup) {
        const QRect menuArea = style->subControlRect(QStyle::CC_ToolButton, &menuOption, QStyle::SC_ToolButtonMenu, nullptr);
        // The button part shrinks to make room, so its label moves: only the
        // menu part's own area is checked for the indicator.
        allowed = QRect(QPoint(rect.width() - 1 - menuArea.width(), menuArea.top()),
                        QPoint(rect.width() - 1, menuArea.bottom()));
        // Compared with the marker colour and not with the plain image, since a moved label would
        // also show up as a difference.
        bool drawn = false;
        for (int y = allowed.top(); y <= allowed.bottom(); ++y)
            for (int x = allowed.left(); x <= allowed.right(); ++x)
                drawn = drawn || menuImage.pixelColor(x, y) != untouched;
        QVERIFY(drawn);
        // The pixel comparison below applies only to the corner arrow, where the label stays in
        // place.
        return;
    }
    // The corner area follows from the metric. The rectangle ends at 59, 39, so a metric of 12
    // would allow 52, 32 to 57, 37.
    const int mbi = style->pixelMetric(QStyle::PM_MenuButtonIndicator, &menuOption);
    allowed = QRect(QPoint(rect.right() + 5 - mbi, rect.bottom() + 5 - mbi), QPoint(rect.right() - 2, rect.bottom() - 2));
    int changed = 0;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            if (plainImage.pixelColor(x, y) == menuImage.pixelColor(x, y))
                continue;
            ++changed;
            QVERIFY2(allowed.contains(x, y), qPrintable(QStringLiteral("changed pixel %1,%2").arg(x).arg(y)));
        }
    }
    // The loop only rejects changes outside the area, so an indicator that was never drawn has to
    // be caught here.
    QVERIFY(changed > 0);
}

QTEST_MAIN(TestTavrinAppStyle)
#include "tst_tavrinappstyle.moc"
