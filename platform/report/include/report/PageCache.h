#pragma once
// Rendered pictures of pages within a byte budget. When a picture does not
// fit, the pictures of the pages farthest from the pages in view go first;
// only pages farther from the view than the new picture's make room for it,
// so pages in view never push each other out.

#include <QImage>
#include <QRect>
#include <cstddef>
#include <map>

struct RenderedPage {
    int page = -1;
    qreal pixelsPerMm = 0;  // device pixels to a millimetre of the page
    QRect region;           // the part of the page drawn, in those pixels
    QImage image;

    size_t Bytes() const { return size_t(image.sizeInBytes()); }
};

class PageCache {
public:
    explicit PageCache(size_t budget) : budget_(budget) {}

    const RenderedPage *Find(int page) const;
    // Keeps the picture in place of the page's earlier one, making room as
    // above with pages first..last in view; false when it is not kept.
    bool Insert(RenderedPage picture, int first, int last);
    // True when Insert would keep a picture of that many bytes.
    bool Fits(int page, size_t bytes, int first, int last) const;
    // Makes room for a picture of the page of that many bytes as Insert
    // would, and hands back a dropped image of that size to draw into (a
    // null image when none was dropped).
    QImage MakeRoom(int page, QSize size, size_t bytes, int first, int last);
    void Clear();

    size_t Bytes() const { return bytes_; }
    size_t Budget() const { return budget_; }
    // A smaller budget drops what no longer fits, farthest from the view first.
    void SetBudget(size_t budget, int first, int last);
    int Count() const { return int(entries_.size()); }

private:
    // Drops pictures farthest from the view first, none within keepWithin of
    // it; a dropped image of the size `reuse` is kept in reused.
    void trim(size_t room, int first, int last, int keepWithin, QSize reuse = {}, QImage *reused = nullptr);

    size_t budget_;
    size_t bytes_ = 0;
    std::map<int, RenderedPage> entries_;  // by page
};

// How far a page lies from the pages first..last, 0 inside them.
int DistanceFromView(int page, int first, int last);
