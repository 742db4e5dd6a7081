/*
 * Draws widgets offscreen and saves them as PNG screenshots, once in the light and once in the
 * dark appearance. `save` runs both appearances and asks the factory for a new widget each time.
 * When switching, it first renders that widget in the opposite appearance and then changes the
 * style. It then hands the widget to `rendered` and writes the result to the file that
 * `screenshotPath` names. `rendered` shows the widget without putting it on screen and sizes it.
 * It then paints the widget at a device pixel ratio of 2 onto a backdrop coloured for the current
 * appearance.
 */
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "Design.h"
#include "QtAppearance.h"

namespace quorvel {

namespace {

// Logical pixels of backdrop left around the widget on each side, so edges and shadows stay
// visible.
constexpr int kBackdropMargin = 24;

Appearance::Style styleOf(bool dark) { return dark ? Appearance::Style::dark : Appearance::Style::light; }

// Each widget is made (and shown, when `switched`) in the other appearance first.
QStringList save(const QString& name, const WidgetFactory& make, bool switched) {
    QStringList written;
    QtAppearance appearance;
    for (const bool dark : {false, true}) {
        appearance.setStyle(styleOf(switched ? !dark : dark));
        const std::unique_ptr<QWidget> widget = make();
        if (switched) {
            // Showing and drawing the widget in the opposite appearance first means the following
            // style change reaches a widget that is already laid out.
            rendered(*widget);
            appearance.setStyle(styleOf(dark));
        }
        const QString path = screenshotPath(name + (dark ? "-dark" : "-light"));
        EXPECT_TRUE(rendered(*widget).save(path)) << path.toStdString();
        written << path;
    }
    // Puts the appearance back to the system setting so later tests do not inherit the last style
    // set here.
    appearance.setStyle(Appearance::Style::system);
    return written;
}

}  // namespace

QString screenshotPath(const QString& name) {
    const QDir directory(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    directory.mkpath(QStringLiteral("."));
    return directory.filePath(name + ".png");
}

QImage rendered(QWidget& widget) {
    const bool dark = design::isDarkAppearance();
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.adjustSize();
    QApplication::processEvents();
    // For a widget of 200 by 100 this gives 248 by 148 logical pixels, which is 496 by 296 image
    // pixels at the doubled scale.
    const QSize size = widget.size() + QSize(2 * kBackdropMargin, 2 * kBackdropMargin);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);  // at twice the scale, as on a HiDPI screen
    image.setDevicePixelRatio(2);
    image.fill(dark ? QColor(58, 60, 66) : QColor(214, 218, 224));
    QPainter painter(&image);
    widget.render(&painter, QPoint(kBackdropMargin, kBackdropMargin), QRegion(), QWidget::DrawChildren);
    return image;
}

QStringList saveScreenshots(const QString& name, const WidgetFactory& make) { return save(name, make, false); }

QStringList saveScreenshotsAfterSwitch(const QString& name, const WidgetFactory& make) {
    return save(name, make, true);
}

}  // namespace quorvel
