#pragma once

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <functional>
#include <vector>

namespace quorvel {

// One run of text a painter drew: its characters and the box it took, from its baseline
// position, its advance width and the font's ascent and descent.
struct DrawnText {
    QString text;
    QRectF box;
};

// A screen that keeps the text drawn on it and draws nothing else. It measures like an
// image of the same size, so text is laid out as on screen.
class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : image_(size, QImage::Format_ARGB32_Premultiplied) {}

    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<DrawnText>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return image_.width();
            case PdmHeight: return image_.height();
            case PdmWidthMM: return image_.widthMM();
            case PdmHeightMM: return image_.heightMM();
            case PdmNumColors: return image_.colorCount();
            case PdmDepth: return image_.depth();
            case PdmDpiX: return image_.logicalDpiX();
            case PdmDpiY: return image_.logicalDpiY();
            case PdmPhysicalDpiX: return image_.physicalDpiX();
            case PdmPhysicalDpiY: return image_.physicalDpiY();
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine final : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& position, const QTextItem& item) override {
            const QPointF origin = painter()->transform().map(position);
            texts.push_back({item.text(), QRectF(origin.x(), origin.y() - item.ascent(), item.width(),
                                                 item.ascent() + item.descent())});
        }
        Type type() const override { return User; }

        std::vector<DrawnText> texts;
    };

    QImage image_;
    mutable Engine engine_;
};

// The text that `paint` draws on a screen of `size`, in the order it is drawn.
inline std::vector<DrawnText> drawnTexts(QSize size, const std::function<void(QPainter&)>& paint) {
    TextRecordingDevice device(size);
    {
        QPainter painter(&device);
        paint(painter);
    }
    return device.texts();
}

}  // namespace quorvel
