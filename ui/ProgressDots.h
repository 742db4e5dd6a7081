#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// A row of small dots marking the current page of a sequence (the onboarding steps, counted
// from 0). The current dot is in the accent colour and a little larger; the highlight moves
// to the next dot with a short spring-like animation. A current page outside the range
// leaves every dot plain.
class ProgressDots final : public QWidget {
public:
    ProgressDots(int currentPage, int totalPages, QWidget* parent = nullptr);

    void setCurrentPage(int page, bool animated = true);
    void setTotalPages(int pages);
    int currentPage() const { return currentPage_; }
    int totalPages() const { return totalPages_; }

    // How much dot `index` is highlighted now: 0 plain, 1 current.
    qreal highlight(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int currentPage_;
    int previousPage_ = -1;
    int totalPages_;
    qreal progress_ = 1;  // from the previous page's highlight (0) to the current one's (1)
    QVariantAnimation* animation_;
};

}  // namespace quorvel
