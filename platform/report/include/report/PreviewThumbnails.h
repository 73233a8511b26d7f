#pragma once
// The side panel of the preview: a small picture of each page with its
// number, the current page framed; a click goes to the page. Pictures are
// drawn only for the thumbnails in view and one screenful more.

#include "report/PreviewRenderer.h"

#include <QAbstractScrollArea>
#include <memory>

class PreviewThumbnails : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewThumbnails(QWidget *parent = nullptr);
    ~PreviewThumbnails() override;

    void SetRenderer(PreviewRenderer *renderer);
    void SetStore(std::shared_ptr<const PageStore> store);
    // Frames the page and scrolls its thumbnail into view.
    void SetCurrentPage(int page);
    int CurrentPage() const { return current_; }
    // The pages whose thumbnails are in view, first and last.
    std::pair<int, int> VisibleRange() const;
    // Where a page's thumbnail is, in the viewport's coordinates.
    QRect ThumbnailRect(int page) const;
    QSize sizeHint() const override;

signals:
    void PageClicked(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int cellHeight() const;
    QSize boxSize() const;
    qreal scaleOf(int page) const;
    void updateScrollBar();
    void updateWants();
    void thumbnailRendered(int kind, int page);

    std::shared_ptr<const PageStore> store_;
    PreviewRenderer *renderer_ = nullptr;
    int current_ = 0;
    qreal aspect_ = 279.4 / 215.9;
};
