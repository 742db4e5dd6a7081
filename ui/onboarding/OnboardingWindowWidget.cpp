#include "OnboardingWindowWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>

#include "OnboardingView.h"
#include "onboarding/OnboardingFlow.h"

namespace quorvel {
namespace {

std::optional<OnboardingFlow::Key> flowKey(int key) {
    switch (key) {
        case Qt::Key_Left: return OnboardingFlow::Key::left;
        case Qt::Key_Right: return OnboardingFlow::Key::right;
        case Qt::Key_Return:
        case Qt::Key_Enter: return OnboardingFlow::Key::returnKey;
        default: return std::nullopt;
    }
}

}  // namespace

OnboardingWindowWidget::OnboardingWindowWidget(OnboardingEnvironment environment, bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      environment_(environment),
      translucent_(translucent) {
    setObjectName("onboarding-window");
    setWindowTitle("Welcome to Quorvel");
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    if (!translucent_) {
        // Without a compositor the clear margin would be drawn black: the window is cut to the card.
        QPainterPath card;
        card.addRoundedRect(QRectF(cardRect()), 12, 12);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
}

QRect OnboardingWindowWidget::cardRect() const {
    return QRect((kWidth - OnboardingView::kWidth) / 2, (kHeight - OnboardingView::kHeight) / 2, OnboardingView::kWidth,
                 OnboardingView::kHeight);
}

void OnboardingWindowWidget::showFlow(std::shared_ptr<OnboardingFlow> flow) {
    if (view_) {
        view_->hide();
        view_->deleteLater();
    }
    view_ = new OnboardingView(environment_, std::move(flow), this);
    view_->setGeometry(cardRect());
    view_->show();
}

void OnboardingWindowWidget::keyPressEvent(QKeyEvent* event) {
    const std::optional<OnboardingFlow::Key> key = flowKey(event->key());
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!key || !plain || !view_) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A text field keeps Return: typing a prompt never moves the flow on.
    QWidget* focus = focusWidget();
    if (*key == OnboardingFlow::Key::returnKey &&
        (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr)) {
        return;
    }
    if (!view_->flow().handleKey(*key)) QWidget::keyPressEvent(event);
}

void OnboardingWindowWidget::closeEvent(QCloseEvent* event) {
    // Closed by the user through the window manager during the flow: the same way out as
    // "Skip", so the program starts rather than waiting for a window that is gone. Quitting
    // closes every window too, but not spontaneously: the flow stays unfinished, to start
    // again at the next launch.
    if (event->spontaneous() && view_ && !view_->flow().isFinished()) view_->flow().skip();
    QWidget::closeEvent(event);
}

// The window moves itself rather than handing the drag to the window manager, which
// would wait for a release that, in a quick click, has already come and gone.
void OnboardingWindowWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - pos();
}

void OnboardingWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
}

void OnboardingWindowWidget::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

}  // namespace quorvel
