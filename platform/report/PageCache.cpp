#include "report/PageCache.h"

#include <algorithm>

int DistanceFromView(int page, int first, int last)
{
    if (page < first)
        return first - page;
    if (page > last)
        return page - last;
    return 0;
}

const RenderedPage *PageCache::Find(int page) const
{
    for (const RenderedPage &e : entries_)
        if (e.page == page)
            return &e;
    return nullptr;
}

void PageCache::trim(size_t room, int first, int last, int keepWithin, QSize reuse, QImage *reused)
{
    while (bytes_ + room > budget_ && !entries_.empty()) {
        auto farthest = std::max_element(entries_.begin(), entries_.end(), [&](const auto &a, const auto &b) {
            return DistanceFromView(a.page, first, last) < DistanceFromView(b.page, first, last);
        });
        if (DistanceFromView(farthest->page, first, last) <= keepWithin)
            return;
        bytes_ -= farthest->Bytes();
        if (reused && reused->isNull() && farthest->image.size() == reuse)
            *reused = std::move(farthest->image);
        entries_.erase(farthest);
    }
}

bool PageCache::Insert(RenderedPage picture, int first, int last)
{
    const auto old = std::find_if(entries_.begin(), entries_.end(), [&](const auto &e) { return e.page == picture.page; });
    if (old != entries_.end()) {
        bytes_ -= old->Bytes();
        entries_.erase(old);
    }
    const size_t bytes = picture.Bytes();
    if (bytes > budget_)
        return false;
    // Only pages farther from the view than this one make room for it.
    trim(bytes, first, last, DistanceFromView(picture.page, first, last));
    if (bytes_ + bytes > budget_)
        return false;
    bytes_ += bytes;
    entries_.push_back(std::move(picture));
    return true;
}

bool PageCache::Fits(int page, size_t bytes, int first, int last) const
{
    const int distance = DistanceFromView(page, first, last);
    size_t room = budget_;
    for (const RenderedPage &e : entries_)
        if (e.page != page && DistanceFromView(e.page, first, last) <= distance)
            room = room >= e.Bytes() ? room - e.Bytes() : 0;
    return bytes <= room;
}

QImage PageCache::MakeRoom(int page, QSize size, size_t bytes, int first, int last)
{
    QImage reused;
    const auto old = std::find_if(entries_.begin(), entries_.end(), [&](const auto &e) { return e.page == page; });
    if (old != entries_.end()) {
        bytes_ -= old->Bytes();
        if (old->image.size() == size)
            reused = std::move(old->image);
        entries_.erase(old);
    }
    trim(bytes, first, last, DistanceFromView(page, first, last), size, &reused);
    return reused;
}

void PageCache::Clear()
{
    entries_.clear();
    bytes_ = 0;
}

void PageCache::SetBudget(size_t budget, int first, int last)
{
    budget_ = budget;
    trim(0, first, last, -1);
}
