/*
 * Loads monochrome SVG symbols from the :/symbols resource, renders them to premultiplied images
 * and recolours them, handing them out as images, painted squares or icons. renderer() keeps one
 * QSvgRenderer per known name for the program's life and warns once per unknown name. image()
 * renders and tints, caching each result in QPixmapCache under its name, size and colour. paint()
 * and SymbolIconEngine both go through image(), so every drawing path shares that cache.
 */
#include "SymbolCatalogue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <map>
#include <memory>
#include <set>

#include "Design.h"
#include "foundation/LogService.h"

namespace quorvel::symbols {

namespace {

QString pathOf(const QString& name) { return QStringLiteral(":/symbols/%1.svg").arg(name); }

// Renderers are made once per symbol and kept; the views draw the same few symbols over and over.
QSvgRenderer* renderer(const QString& name) {
    static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    static std::set<QString> reported;
    // Only names whose file exists are kept, so an unknown name is checked against the resource on
    // every call but warned about once through reported.
    if (const auto found = renderers.find(name); found != renderers.end()) return found->second.get();
    if (!QFile::exists(pathOf(name))) {
        if (reported.insert(name).second) {
            logWarning("Unknown symbol image '" + name.toStdString() + "': nothing is drawn", LogCategory::ui);
        }
        return nullptr;
    }
    auto made = std::make_unique<QSvgRenderer>(pathOf(name));
    return renderers.emplace(name, std::move(made)).first->second.get();
}

// Black ink becomes `color`; white cut-outs and the empty background become transparent.
void tint(QImage& image, const QColor& color) {
    const QRgb ink = color.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Premultiplied: white has its colour channels equal to its alpha, black has them at 0.
            const int coverage = qAlpha(pixel) - (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
            // Coverage scales the ink's own alpha, so a translucent colour stays translucent;
            // negative coverage is clamped to 0.
            const int alpha = qAlpha(ink) * std::max(coverage, 0) / 255;
            // Written back premultiplied, matching the image's format.
            line[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), alpha));
        }
    }
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, std::optional<design::Tone> color) : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        symbols::paint(*painter, rect, name_, colorFor(mode));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return QPixmap::fromImage(image(name_, size, colorFor(mode)));
    }
    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("QuorvelSymbol"); }
    QString iconName() override { return name_; }
    // The icon counts as null whenever its name has no file in the set.
    bool isNull() override { return !contains(name_); }

private:
    // The disabled and selected modes take the palette's colours even when a tone was given; only
    // the other modes use the tone, taken at paint time.
    QColor colorFor(QIcon::Mode mode) const {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled) return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (mode == QIcon::Selected) return palette.color(QPalette::HighlightedText);
        return color_ ? color_->now() : palette.color(QPalette::WindowText);
    }

    QString name_;
    std::optional<design::Tone> color_;
};

}  // namespace

bool contains(const QString& name) { return QFile::exists(pathOf(name)); }

QStringList names() {
    QStringList result;
    // Each name is a file name with its four-character ".svg" ending chopped off.
    for (const QString& file : QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        result << file.chopped(4);
    }
    result.sort();
    return result;
}

QImage image(const QString& name, QSize size, const QColor& color) {
    QSvgRenderer* svg = renderer(name);
    // Unknown names and empty sizes give a null image, which paint() treats as nothing to draw.
    if (!svg || size.isEmpty()) return {};
    // The key holds the colour's rgba, so each tint of a symbol at each size is cached apart.
    const QString key =
        QStringLiteral("symbol:%1:%2x%3:%4").arg(name).arg(size.width()).arg(size.height()).arg(color.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached.toImage();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished with the image before tint()
        // rewrites the pixels.
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    tint(result, color);
    QPixmapCache::insert(key, QPixmap::fromImage(result));
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    // A square in the middle of the rectangle, rendered at the painter's device pixel ratio.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded up so the image has at least as many device pixels as the square covers: a 15-pixel
    // side at ratio 1.5 is 22.5 and becomes 23.
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    const QImage tinted = image(name, QSize(pixels, pixels), color);
    if (tinted.isNull()) return;
    // Smooth scaling fits the device-pixel image into the logical square; save and restore keep
    // that hint off the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, tinted);
    painter.restore();
}

QIcon icon(const QString& name, std::optional<design::Tone> color) {
    renderer(name);  // an unknown name is reported when the icon is made, not at every paint
    return QIcon(new SymbolIconEngine(name, color));
}

// 1.2 times the text's point size, converted to pixels: 15-point text gets design::pixels(18).
int sizeForText(double points) { return design::pixels(points * 1.2); }

}  // namespace quorvel::symbols
