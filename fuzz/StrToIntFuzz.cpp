// StrToInt and TryStrToInt against a reference written from their rules: an
// optional sign, then decimal digits within the 32-bit range, or $ or 0x and
// hexadecimal digits within 32 unsigned bits (the sign then negates the bits).

#include "FuzzSupport.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <optional>
#include <string>

namespace {

std::optional<int32_t> reference(const QString &text)
{
    std::u16string s(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    bool negative = false;
    if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.starts_with(u"$")) {
        base = 16;
        s.erase(0, 1);
    } else if (s.starts_with(u"0x") || s.starts_with(u"0X")) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty())
        return std::nullopt;
    // Leading zeros do not count towards the range.
    const size_t first = s.find_first_not_of(u'0');
    const std::u16string digits = first == std::u16string::npos ? std::u16string(u"0") : s.substr(first);
    for (char16_t c : s) {
        const bool decimal = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!decimal && !(base == 16 && hex))
            return std::nullopt;
    }
    if (digits.size() > (base == 16 ? 8u : 10u))
        return std::nullopt;
    const unsigned long long magnitude = std::stoull(std::string(digits.begin(), digits.end()), nullptr, base);
    if (base == 16)
        return int32_t(negative ? 0u - uint32_t(magnitude) : uint32_t(magnitude));
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return int32_t(negative ? -(long long)magnitude : (long long)magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText(data, size);
    const std::optional<int32_t> expected = reference(text);

    int32_t value = 0;
    const bool ok = TryStrToInt(text, value);
    FUZZ_CHECK(ok == expected.has_value(), QStringLiteral("TryStrToInt(\"%1\") answered %2").arg(text).arg(ok));
    if (ok)
        FUZZ_CHECK(value == *expected, QStringLiteral("\"%1\" read as %2, not %3").arg(text).arg(value).arg(*expected));

    bool raised = false;
    try {
        FUZZ_CHECK(StrToInt(text) == value, QStringLiteral("StrToInt(\"%1\") differs from TryStrToInt").arg(text));
    } catch (const EConvertError &e) {
        raised = true;
        FUZZ_CHECK(e.Message() == QStringLiteral("'%1' is not a valid integer value").arg(text), e.Message());
    }
    FUZZ_CHECK(raised == !ok, QStringLiteral("StrToInt(\"%1\") raised %2").arg(text).arg(raised));

    // A value written out reads back as itself.
    if (ok) {
        int32_t again = 0;
        FUZZ_CHECK(TryStrToInt(IntToStr(value), again) && again == value, IntToStr(value));
    }
    return 0;
}
