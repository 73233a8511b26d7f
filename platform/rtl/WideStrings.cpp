// BSTR and the reference-counted wide string, allocated in one place so that
// host and module free what the other allocated.

#include "ZWideString.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {

// The block is a 4-byte length in bytes, the text and a terminator; the caller gets the address of
// the text. A null s gives len zero characters to fill in.
BSTR SysAllocStringLen(const char16_t *s, uint32_t len)
{
    // Keeps the whole block, 6 bytes beyond the text, within 32 bits.
    if (len > (UINT32_MAX - 6) / 2)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(4 + size_t(len) * 2 + 2));
    if (!block)
        return nullptr;
    const uint32_t bytes = len * 2;
    std::memcpy(block, &bytes, 4);
    auto *text = reinterpret_cast<char16_t *>(block + 4);
    if (s)
        std::memcpy(text, s, size_t(len) * 2);
    else
        std::memset(text, 0, size_t(len) * 2);
    text[len] = 0;
    return text;
}

BSTR SysAllocString(const char16_t *s)
{
    if (!s)
        return nullptr;
    uint32_t n = 0;
    while (s[n])
        ++n;
    return SysAllocStringLen(s, n);
}

uint32_t SysStringLen(BSTR s)
{
    if (!s)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(s) - 4, 4);
    return bytes / 2;
}

void SysFreeString(BSTR s)
{
    // The allocation began at the length prefix, so that address is the one to free.
    if (s)
        std::free(reinterpret_cast<unsigned char *>(s) - 4);
}

struct ZWideStringRec {
    std::atomic<int> refs;
    uint32_t length;
    char16_t text[1];
};

ZWideString ZWideStringNew(const char16_t *s, uint32_t len)
{
    if (len > (UINT32_MAX - sizeof(ZWideStringRec)) / 2)
        return nullptr;
    // The record's own text[1] is the room for the terminator.
    void *mem = std::malloc(sizeof(ZWideStringRec) + size_t(len) * 2);
    if (!mem)
        return nullptr;
    // Starts with one reference, which the caller gives back through ZWideStringRelease.
    auto *rec = new (mem) ZWideStringRec{{1}, len, {0}};
    if (s && len)
        std::memcpy(rec->text, s, size_t(len) * 2);
    rec->text[len] = 0;
    return rec;
}

ZWideString ZWideStringAddRef(ZWideString s)
{
    if (s)
        s->refs.fetch_add(1, std::memory_order_relaxed);
    return s;
}

void ZWideStringRelease(ZWideString s)
{
    // Whoever drops the last reference frees the record; the ordering makes other threads' earlier
    // use of it finish first.
    if (s && s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        s->~ZWideStringRec();
        std::free(s);
    }
}

const char16_t *ZWideStringData(ZWideString s)
{
    return s ? s->text : u"";
}

uint32_t ZWideStringLength(ZWideString s)
{
    return s ? s->length : 0;
}
}
