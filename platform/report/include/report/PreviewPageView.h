#pragma once
// The pages of the preview one under another, at the zoom the window sets,
// drawn from the pictures that the preview's renderer keeps. It asks the
// renderer for the pages in view first, then the page on each side; a
// page at a zoom too large for one picture is drawn in parts around the view.
// While a page is being drawn at a new zoom, its earlier picture stands in,
// scaled.

#include "report/PreviewRenderer.h"
#include "report/PreviewZoom.h"

#include <QAbstractScrollArea>
#include <memory>
#include <optional>
#include <vector>

class PreviewPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget *parent = nullptr);
    ~PreviewPageView() override;

    void SetRenderer(PreviewRenderer *renderer);
    // The pages to show, from the first page.
    void SetStore(std::shared_ptr<const PageStore> store);

    TQRZoomState ZoomState() const { return zoomState_; }
    // The whole page or its width follows the window's size; qrZoomOther
    // keeps the zoom as it stands.
    void SetZoomState(TQRZoomState state);
    // The zoom as a percentage of the page's actual size.
    int ZoomPercent() const;
    // Keeps the point of the pages under anchor (the view's centre when
    // none) where it is.
    void SetZoomPercent(int percent, std::optional<QPoint> anchor = {});
    void ZoomBy(int steps, std::optional<QPoint> anchor = {});
    // Logical pixels to a millimetre.
    qreal PixelsPerMm() const { return pixelsPerMm_; }

    // The page in view (the one that shows the most of itself), from 0.
    int CurrentPage() const { return current_; }
    // Scrolls a page's top into view; a page outside the store goes to the
    // nearest one.
    void ShowPage(int page);
    // Highlights a box of a page (a search hit) and scrolls it into view.
    void ShowHit(int page, const MicroRect &box);
    void ClearHit();
    // Where a page is, in the viewport's coordinates.
    QRect PageRect(int page) const;

signals:
    void CurrentPageChanged(int page);
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal actualSize() const;  // pixels to a millimetre at 100 %
    qreal fitScale() const;
    void relayout(std::optional<QPoint> anchor);
    void updateScrollBars();
    std::pair<int, int> visibleRange() const;
    void updateCurrentFromScroll();
    void setCurrent(int page);
    void updateWants();
    void scrollTo(int x, int y);
    void pageRendered(int kind, int page);

    std::shared_ptr<const PageStore> store_;
    PreviewRenderer *renderer_ = nullptr;
    TQRZoomState zoomState_ = qrZoomToFit;
    qreal pixelsPerMm_ = 1;
    std::vector<int> tops_;  // each page's top in the content, and the content's height last
    std::vector<QSize> sizes_;
    int contentWidth_ = 0;
    int current_ = 0;
    bool navigating_ = false;
    struct Hit {
        int page;
        MicroRect box;
    };
    std::optional<Hit> hit_;
    int wheelDelta_ = 0;
};
