#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <utility>

#include "common/Signal.h"

namespace quorvel {

// What every onboarding page is built on: the presentation model it draws, and a column
// without margins or spacing that the page fills from top to bottom.
template <typename Model>
class OnboardingPageView : public QWidget {
public:
    Model& model() { return model_; }

protected:
    template <typename... ModelArguments>
    OnboardingPageView(QWidget* parent, const char* objectName, ModelArguments&&... modelArguments)
        : QWidget(parent), model_(std::forward<ModelArguments>(modelArguments)...), column_(new QVBoxLayout(this)) {
        setObjectName(objectName);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }

    // Last in the page's constructor, once its widgets stand: draws the page now and again
    // after every change of the model.
    void followModel() {
        modelChanged_ = model_.changed.connect([this] { refresh(); });
        refresh();
    }

    // Brings the widgets up to the model's state.
    virtual void refresh() = 0;

    Model model_;
    QVBoxLayout* const column_;

private:
    Connection modelChanged_;
};

}  // namespace quorvel
