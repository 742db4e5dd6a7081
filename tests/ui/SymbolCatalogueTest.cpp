/*
 * Checks the symbol catalogue from outside: every name the views use must exist, draw at the asked
 * size with ink covering between 5% and 95% of its square, and the catalogue must hold exactly
 * those names. Further tests check that the tint colours the ink, including its alpha, while
 * cut-outs stay clear. An unknown name yields a null image and icon, paints nothing and is logged
 * once. Icons follow the application palette unless given their own colour. inkCoverage is the
 * shared measure, and SymbolSheet renders every symbol for a screenshot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "Design.h"
#include "Screenshot.h"
#include "SymbolCatalogue.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

// Every symbol the palette, the editor, the tray, the settings tabs and the onboarding pages draw.
const char* const kSymbolsInUse[] = {
    "arrow.clockwise",
    "arrow.down.circle",
    "arrow.up.circle.fill",
    "bolt.fill",
    "bubble.left.and.bubble.right",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.up.chevron.down",
    "circle.lefthalf.filled",
    "command",
    "cursorarrow.rays",
    "doc.text",
    "exclamationmark.triangle",
    "folder",
    "folder.fill",
    "gearshape",
    "hammer",
    "info.circle",
    "keyboard",
    "line.3.horizontal",
    "list.number",
    "lock.fill",
    "magnifyingglass",
    "menubar.rectangle",
    "pencil",
    "plus",
    "rectangle.and.text.magnifyingglass",
    "rectangle.grid.3x3",
    "rectangle.stack",
    "shield.lefthalf.filled",
    "sparkles",
    "stethoscope",
    "text.badge.xmark",
    "text.bubble",
    "text.quote",
    "textformat.size",
    "trash",
    "tray.2",
    "xmark.circle.fill",
};

// Share of the image's pixels with any ink.
double inkCoverage(const QImage& image) {
    // Any pixel with nonzero alpha counts, so faint anti-aliased edges count as ink too.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    }
    // For a 48×48 image the divisor is 2304, so the 5% floor below needs at least 116 inked
    // pixels.
    return double(inked) / (image.width() * image.height());
}

TEST(SymbolCatalogueTest, EverySymbolInUseDrawsSomethingWithinItsSquare) {
    QStringList expected;
    for (const char* name : kSymbolsInUse) {
        SCOPED_TRACE(name);
        expected << name;
        // ASSERT ends the test at the first unknown name; SCOPED_TRACE tells which name it was.
        ASSERT_TRUE(symbols::contains(name));
        const QImage image = symbols::image(name, QSize(48, 48), Qt::black);
        ASSERT_EQ(image.size(), QSize(48, 48));
        const double coverage = inkCoverage(image);
        EXPECT_GT(coverage, 0.05);
        EXPECT_LT(coverage, 0.95);
    }
    // names() must return its names sorted, with none extra and none repeated, to equal this list.
    expected.sort();
    EXPECT_EQ(symbols::names(), expected);  // no symbol that nothing uses
}

TEST(SymbolCatalogueTest, InkTakesTheTintAndCutOutsStayTransparent) {
    const QColor tint(10, 132, 255);
    const QImage image = symbols::image("xmark.circle.fill", QSize(48, 48), tint);
    // On the filled disc, away from the cross: the tint, fully opaque.
    const QColor disc = image.pixelColor(24, 6);
    EXPECT_EQ(disc.rgb(), tint.rgb());
    EXPECT_EQ(disc.alpha(), 255);
    // The middle of the cross is cut out of the disc; outside the disc nothing is drawn.
    EXPECT_EQ(image.pixelColor(24, 24).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);

    const QImage faint = symbols::image("plus", QSize(24, 24), QColor(0, 0, 0, 64));
    // The tint's alpha 64 must carry through to the ink rather than being drawn opaque; the lower
    // bound leaves room for slight blending at the centre.
    EXPECT_LE(faint.pixelColor(12, 12).alpha(), 64);
    EXPECT_GT(faint.pixelColor(12, 12).alpha(), 50);
}

TEST(SymbolCatalogueTest, AnUnknownNameDrawsNothingAndIsLoggedOnce) {
    TestEnvironment environment;
    EXPECT_FALSE(symbols::contains("no.such.symbol"));
    EXPECT_TRUE(symbols::image("no.such.symbol", QSize(16, 16), Qt::black).isNull());

    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    symbols::paint(painter, QRectF(0, 0, 32, 32), "no.such.symbol", Qt::black);
    const QIcon icon = symbols::icon("no.such.symbol");
    icon.paint(&painter, QRect(0, 0, 32, 32));
    // The painter must end before the canvas's pixels are read.
    painter.end();

    EXPECT_EQ(inkCoverage(canvas), 0);
    EXPECT_TRUE(icon.isNull());
    // The name was asked of image, paint and icon, yet only one log entry may mention it.
    EXPECT_EQ(environment.logEntriesContaining("no.such.symbol").size(), 1u);
}

TEST(SymbolCatalogueTest, IconsFollowThePaletteOrKeepTheirOwnColour) {
    const QIcon themed = symbols::icon("plus");
    const QIcon red = symbols::icon("plus", QColor(Qt::red));
    const QImage themedImage = themed.pixmap(QSize(24, 24)).toImage();
    const QImage redImage = red.pixmap(QSize(24, 24)).toImage();
    // An icon made without a colour takes WindowText from the application palette; in Disabled
    // mode it takes the disabled WindowText.
    EXPECT_EQ(themedImage.pixelColor(12, 12).rgb(), QApplication::palette().color(QPalette::WindowText).rgb());
    EXPECT_EQ(redImage.pixelColor(12, 12).rgb(), QColor(Qt::red).rgb());
    const QImage disabled = themed.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.pixelColor(12, 12).rgb(),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
}

// A sheet of every symbol at the sizes the views use, beside text, to review how they look.
class SymbolSheet final : public QWidget {
public:
    // Four 250-pixel columns; rows are the name count rounded up to a multiple of four, e.g. 41
    // names give 11 rows, 11 × 34 + 16 = 390 pixels high.
    SymbolSheet() { setFixedSize(4 * 250, (symbols::names().size() + 3) / 4 * 34 + 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setFont(design::font(12));
        const QStringList names = symbols::names();
        for (int i = 0; i < names.size(); ++i) {
            // i % 4 picks the column and i / 4 the row, 34 pixels apart.
            const QPoint origin(8 + i % 4 * 250, 8 + i / 4 * 34);
            const QColor ink = palette().color(QPalette::WindowText);
            // The 15-pixel symbol is moved down 5 pixels so it sits near the middle of the
            // 26-pixel row that the larger symbol and the name fill.
            symbols::paint(painter, QRectF(origin, QSizeF(15, 15)).translated(0, 5), names[i], ink);
            symbols::paint(painter, QRectF(origin + QPoint(22, 0), QSizeF(26, 26)), names[i],
                           design::color(DesignTokens::accentColor));
            painter.setPen(ink);
            painter.drawText(QRect(origin + QPoint(54, 0), QSize(190, 26)), Qt::AlignVCenter, names[i]);
        }
    }
};

TEST(SymbolCatalogueTest, Screenshot) {
    const QStringList files = saveScreenshots("symbols", [] { return std::make_unique<SymbolSheet>(); });
    EXPECT_EQ(files.size(), 2);
}

}  // namespace
}  // namespace quorvel
