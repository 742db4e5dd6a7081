#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "QtAppearance.h"

namespace quorvel {

namespace {

constexpr int kBackdropMargin = 24;

QImage render(QWidget& widget, bool dark) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.adjustSize();
    QApplication::processEvents();
    const QSize size = widget.size() + QSize(2 * kBackdropMargin, 2 * kBackdropMargin);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);  // at twice the scale, as on a HiDPI screen
    image.setDevicePixelRatio(2);
    image.fill(dark ? QColor(58, 60, 66) : QColor(214, 218, 224));
    QPainter painter(&image);
    widget.render(&painter, QPoint(kBackdropMargin, kBackdropMargin), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

QStringList saveScreenshots(const QString& name, const WidgetFactory& make) {
    const QDir directory(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    directory.mkpath(QStringLiteral("."));
    QStringList written;
    QtAppearance appearance;
    for (const bool dark : {false, true}) {
        appearance.setStyle(dark ? Appearance::Style::dark : Appearance::Style::light);
        const std::unique_ptr<QWidget> widget = make();
        const QString path = directory.filePath(name + (dark ? "-dark.png" : "-light.png"));
        EXPECT_TRUE(render(*widget, dark).save(path)) << path.toStdString();
        written << path;
    }
    appearance.setStyle(Appearance::Style::system);
    return written;
}

}  // namespace quorvel
