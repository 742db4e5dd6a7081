#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// A short message with a symbol on a dark, translucent rounded card, shown over a view (the
// palette's sort-mode toast). At most 380 points wide, the message cut after two lines; its
// sizes do not follow the font-size setting. When it comes and goes it fades and slides
// down from above unless animations are off. The host places it and decides when it shows.
class ToastView final : public QWidget {
public:
    explicit ToastView(QWidget* parent = nullptr);

    void setContent(const QString& icon, const QString& message);
    const QString& icon() const { return icon_; }
    const QString& message() const { return message_; }

    // Shows or hides the toast, with the ease-out transition when `animated`.
    void setShown(bool shown, bool animated);
    bool isShown() const { return shown_; }

    // The widest the toast gets; it takes the width it is offered up to this.
    static int maximumToastWidth();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString displayedMessage(int textWidth) const;
    int textWidthFor(int width) const;

    QString icon_;
    QString message_;
    bool shown_ = false;
    qreal reveal_ = 0;  // 0 hidden, 1 fully shown
    QVariantAnimation* transition_;
};

}  // namespace quorvel
