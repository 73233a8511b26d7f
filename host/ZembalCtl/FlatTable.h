#pragma once
// FlatTable: a hash table of 32-bit integer keys (the key-to-node map of TZMDBTree).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zembalctl {

// Integer keys to values: open addressing in one array, with linear probing
// that keeps each key no farther from its home slot than the keys it passed
// (so a search for an absent key stops as soon as it meets a key closer to
// home). A slot is in use when it carries the current stamp, so adding a key
// allocates nothing and forgetting them all costs nothing.
template <class V>
class FlatTable {
public:
    V *find(int32_t key)
    {
        if (count_ == 0)
            return nullptr;
        const size_t mask = table_.size() - 1;
        const size_t h = home(key);
        for (size_t d = 0;; ++d) {
            Slot &s = table_[(h + d) & mask];
            if (s.stamp != stamp_ || distance(s.key, (h + d) & mask) < d)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }

    // The value of key; a key not there yet gets value (added true).
    V &insert(int32_t key, const V &value, bool &added)
    {
        if ((count_ + 1) * 8 > table_.size() * 7)
            reserve(count_ + 1);
        const size_t mask = table_.size() - 1;
        const size_t h = home(key);
        size_t d = 0;
        for (;; ++d) {
            Slot &s = table_[(h + d) & mask];
            if (s.stamp != stamp_ || distance(s.key, (h + d) & mask) < d)
                break;
            if (s.key == key) {
                added = false;
                return s.value;
            }
        }
        // The new key takes this slot; the keys from here on move one slot
        // down until a free one.
        const size_t at = (h + d) & mask;
        Slot carried{key, stamp_, value};
        for (size_t i = at;; i = (i + 1) & mask) {
            Slot &s = table_[i];
            if (s.stamp != stamp_) {
                s = std::move(carried);
                break;
            }
            std::swap(s, carried);
        }
        ++count_;
        added = true;
        return table_[at].value;
    }

    // Room for n keys, the table at most seven eighths full (the keys stay near home).
    void reserve(size_t n)
    {
        size_t size = 16;
        while (size * 7 < n * 8)
            size *= 2;
        if (size <= table_.size())
            return;
        std::vector<Slot> old = std::move(table_);
        table_.assign(size, Slot{});
        const uint32_t used = stamp_;
        stamp_ = 1;
        count_ = 0;
        bool added = false;
        for (const Slot &s : old)
            if (s.stamp == used)
                insert(s.key, s.value, added);
    }

    void clear()
    {
        count_ = 0;
        if (++stamp_ == 0) {
            std::fill(table_.begin(), table_.end(), Slot{});
            stamp_ = 1;
        }
    }

    size_t size() const { return count_; }

private:
    struct Slot {
        int32_t key = 0;
        uint32_t stamp = 0;
        V value{};
    };

    // Node numbers run mostly one after another: neighbouring keys get
    // neighbouring slots; the high bits are folded in for wider patterns.
    size_t home(int32_t key) const
    {
        const uint32_t k = uint32_t(key);
        return size_t(k ^ (k >> 16)) & (table_.size() - 1);
    }
    size_t distance(int32_t key, size_t slot) const { return (slot - home(key)) & (table_.size() - 1); }

    std::vector<Slot> table_;
    size_t count_ = 0;
    uint32_t stamp_ = 1;
};

}  // namespace zembalctl
