/*
 * Builds the onboarding's small widgets and styles: labels, key caps, symbols, boxes and buttons.
 * Each colour is applied through a lambda handed to design::setStyleSheetFollowingAppearance or
 * followAppearance. The lambda reads its Tone's current colour each time it runs, which lets the
 * look follow the appearance. SymbolBadge paints itself at a scale about its centre and reserves
 * room for its largest scale. FlowButton passes ← and → on to its parent and draws its own focus
 * ring in place of the style's marker.
 */
#include "OnboardingStyle.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cmath>

#include "Design.h"
#include "QtAppearance.h"
#include "SymbolCatalogue.h"

namespace quorvel::onboarding {

// Pairs a dynamic colour with an alpha; an alpha of 1 keeps the colour opaque.
Tone color(const DesignTokens::DynamicColor& color, double alpha) { return Tone(color, alpha); }

QLabel* text(const QString& content, double points, const Tone& color, DesignTokens::FontWeight weight,
             bool centredAndWrapped) {
    auto* label = new QLabel(content);
    label->setFont(design::font(points, weight));
    setTextColor(*label, color);
    if (centredAndWrapped) {
        // Aligning to the top keeps wrapped lines starting at the same height, however many lines
        // the text takes.
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    return label;
}

void setTextColor(QLabel& label, const Tone& color) {
    // The Tone is captured by value, so the lambda does not depend on the caller's object.
    design::setStyleSheetFollowingAppearance(
        label, [color] { return QStringLiteral("color: %1;").arg(design::styleSheetColor(color.now())); });
}

void styleKeyCap(QLabel& label, const Tone& fill, int radius, const QString& padding) {
    design::setStyleSheetFollowingAppearance(label, [fill, radius, padding] {
        // `padding` goes in as CSS text, so it can give one value or separate vertical and
        // horizontal ones.
        return QStringLiteral("color: white; background: %1; border-radius: %2px; padding: %3;")
            .arg(design::styleSheetColor(fill.now()))
            .arg(radius)
            .arg(padding);
    });
}

QLabel* symbol(const QString& name, int side, const Tone& color) {
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    showSymbol(*label, name, side, color);
    return label;
}

void showSymbol(QLabel& label, const QString& name, int side, const Tone& color) {
    design::followAppearance(label, [&label, name, side, color] {
        const qreal ratio = label.devicePixelRatioF();
        // The image is rendered at `side` times the device pixel ratio and then marked with that
        // ratio. At ratio 2, a 24-point symbol is drawn from a 48×48 image into 24×24 logical
        // pixels, which keeps it sharp.
        QPixmap pixmap = QPixmap::fromImage(symbols::image(name, QSize(side, side) * ratio, color.now()));
        pixmap.setDevicePixelRatio(ratio);
        label.setPixmap(pixmap);
    });
}

SymbolBadge::SymbolBadge(QString name, int side, int symbolSide, qreal radius, Tone fill, Tone tint, qreal reach)
    : name_(std::move(name)),
      side_(side),
      symbolSide_(symbolSide),
      radius_(radius),
      fill_(fill),
      tint_(tint),
      reach_(std::max<qreal>(reach, 1)) {
    // Reach is at least 1, so the widget is never smaller than the badge. Side 40 at reach 1.2
    // gives a 48-pixel square, and room() is 4 on each side.
    const int room = static_cast<int>(std::ceil(side * reach_));
    setFixedSize(room, room);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolBadge::setColors(Tone fill, Tone tint) {
    fill_ = fill;
    tint_ = tint;
    update();
}

void SymbolBadge::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    update();
}

void SymbolBadge::setScale(qreal scale) {
    scale_ = scale;
    update();
}

void SymbolBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge is drawn around the origin after moving the origin to the centre and scaling, so
    // it grows in place.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_.now());
    painter.drawRoundedRect(QRectF(-side_ / 2.0, -side_ / 2.0, side_, side_), radius_, radius_);
    // With empty text the symbol is painted. Otherwise the text is set at 0.65 of symbolSide and
    // centred in the full square: symbolSide 20 gives a 13-point font.
    if (text_.isEmpty()) {
        symbols::paint(painter, QRectF(-symbolSide_ / 2.0, -symbolSide_ / 2.0, symbolSide_, symbolSide_), name_,
                       tint_.now());
        return;
    }
    painter.setPen(tint_.now());
    painter.setFont(design::font(symbolSide_ * 0.65, DesignTokens::FontWeight::semibold));
    painter.drawText(QRectF(-side_ / 2.0, -side_ / 2.0, side_, side_), Qt::AlignCenter, text_);
}

QWidget* styledBox(const char* objectName, const Tone& background, int radius) {
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    // The `#name` selector keeps the background and radius on this box alone, so children do not
    // inherit them.
    design::setStyleSheetFollowingAppearance(*box, [name = QString::fromLatin1(objectName), background, radius] {
        return QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
            .arg(name, design::styleSheetColor(background.now()))
            .arg(radius);
    });
    return box;
}

FlowButton::FlowButton(const QString& title) : QPushButton(title), focusRing_(DesignTokens::accentColor) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFocusRingRadius(*this, kCornerRadius);
}

void FlowButton::setFocusRingColor(Tone color) {
    focusRing_ = color;
    update();
}

void FlowButton::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is ignored, so keypad arrows count as plain. Any other modifier sends
    // the key to the button's default handling.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : 0) {
        case Qt::Key_Left:
        // An ignored key travels on to the parent, which is where ← and → reach the window.
        case Qt::Key_Right: event->ignore(); return;
        default: QPushButton::keyPressEvent(event);
    }
}

void FlowButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style would mark the focus with a box behind the title: the rings show it.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
    // The ring shows only while the button has the focus and the window's last focus change came
    // from the keyboard.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRing_.now(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 1-pixel inset keeps the 2-pixel pen inside the button's rect, so the ring is not
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
}

FlowButton* button(const QString& title, const char* objectName) {
    auto* result = new FlowButton(title);
    result->setObjectName(objectName);
    return result;
}

void styleFilled(QPushButton& button, const Tone& fill, double points) {
    // A FlowButton filled with the accent gets a white ring, which shows against the fill; a plain
    // QPushButton is left as it is.
    if (auto* flowButton = dynamic_cast<FlowButton*>(&button)) flowButton->setFocusRingColor(Qt::white);
    button.setFont(design::font(points, DesignTokens::FontWeight::medium));
    design::setStyleSheetFollowingAppearance(button, [fill] {
        const QColor now = fill.now();
        return QStringLiteral(
                   "QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                   " padding: 7px 18px; }"
                   "QPushButton:pressed { background: %2; }"
                   "QPushButton:disabled { color: rgba(255, 255, 255, 0.7); background: %3; }")
            .arg(design::styleSheetColor(now), design::styleSheetColor(now.darker(115)),
                 design::styleSheetColor(design::withAlpha(now, 0.4)));
    });
}

void stylePlain(QPushButton& button, const Tone& color, double points) {
    button.setFont(design::font(points));
    design::setStyleSheetFollowingAppearance(button, [color] {
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px; }")
            .arg(design::styleSheetColor(color.now()));
    });
}

}  // namespace quorvel::onboarding
