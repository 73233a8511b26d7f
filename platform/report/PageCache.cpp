#include "report/PageCache.h"

#include <iterator>
#include <utility>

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
    const auto found = entries_.find(page);
    return found == entries_.end() ? nullptr : &found->second;
}

void PageCache::trim(size_t room, int first, int last, int keepWithin, QSize reuse, QImage *reused)
{
    while (bytes_ + room > budget_ && !entries_.empty()) {
        // The farthest is the first page or the last; of two as far, the one
        // behind the view.
        const auto lowest = entries_.begin(), highest = std::prev(entries_.end());
        const int behind = DistanceFromView(lowest->first, first, last);
        const auto farthest = behind >= DistanceFromView(highest->first, first, last) ? lowest : highest;
        if (DistanceFromView(farthest->first, first, last) <= keepWithin)
            return;
        bytes_ -= farthest->second.Bytes();
        if (reused && reused->isNull() && farthest->second.image.size() == reuse)
            *reused = std::move(farthest->second.image);
        entries_.erase(farthest);
    }
}

bool PageCache::Insert(RenderedPage picture, int first, int last)
{
    if (const auto old = entries_.find(picture.page); old != entries_.end()) {
        bytes_ -= old->second.Bytes();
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
    const int page = picture.page;
    entries_.emplace(page, std::move(picture));
    return true;
}

bool PageCache::Fits(int page, size_t bytes, int first, int last) const
{
    // The pages at most as far from the view as this one keep their room.
    const int distance = DistanceFromView(page, first, last);
    size_t room = budget_;
    const auto end = entries_.upper_bound(last + distance);
    for (auto e = entries_.lower_bound(first - distance); e != end; ++e)
        if (e->first != page)
            room = room >= e->second.Bytes() ? room - e->second.Bytes() : 0;
    return bytes <= room;
}

QImage PageCache::MakeRoom(int page, QSize size, size_t bytes, int first, int last)
{
    QImage reused;
    if (const auto old = entries_.find(page); old != entries_.end()) {
        bytes_ -= old->second.Bytes();
        if (old->second.image.size() == size)
            reused = std::move(old->second.image);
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
