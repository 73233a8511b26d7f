#include "rtl/SysUtils.h"
#include "ZWideString.h"
#include "rtl/Classes.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Trim, CutsEveryCodeUpTo32AtBothEnds)
{
    EXPECT_EQ(Trim(QString::fromUtf16(u"\t\r\n  a b\x01 \x1f")), QStringLiteral("a b"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Trim(QString::fromUtf16(u"\u00a0x\u00a0")), QString::fromUtf16(u"\u00a0x\u00a0"));
}

TEST(UpperCase, ChangesAsciiLettersOnly)
{
    EXPECT_EQ(UpperCase(QString::fromUtf16(u"andes ñá Zz")), QString::fromUtf16(u"ANDES ñá ZZ"));
}

TEST(Pos, CountsFromOneAndFindsNoEmptyText)
{
    EXPECT_EQ(Pos(QStringLiteral("ja"), QStringLiteral("Caja")), 3);
    EXPECT_EQ(Pos(QStringLiteral("CA"), QStringLiteral("Caja")), 0);
    EXPECT_EQ(Pos(QString(), QStringLiteral("Caja")), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QString()), 0);
}

namespace {

struct StrToIntCase {
    const char *name;
    const char16_t *text;
    bool ok;
    int32_t value;
};

class StrToIntTable : public ::testing::TestWithParam<StrToIntCase> {};

const StrToIntCase strToIntCases[] = {
    {"Decimal", u"800", true, 800},
    {"Negative", u"-5", true, -5},
    {"PlusSign", u"+7", true, 7},
    {"DollarHex", u"$1F", true, 31},
    {"ZeroXHex", u"0x1F", true, 31},
    {"ZeroXUpperMixedCase", u"0X1f", true, 31},
    {"NegativeDollarHex", u"-$10", true, -16},
    {"Largest", u"2147483647", true, 2147483647},
    {"Smallest", u"-2147483648", true, INT32_MIN},
    {"HexAllBitsIsMinusOne", u"$FFFFFFFF", true, -1},
    {"PastLargest", u"2147483648", false, 0},
    {"Letters", u"abc", false, 0},
    {"Empty", u"", false, 0},
    {"LeadingBlank", u" 1", false, 0},
    {"TrailingBlank", u"1 ", false, 0},
    {"ThousandsSeparator", u"1,000", false, 0},
    {"TrailingLetter", u"12a", false, 0},
    {"SignOnly", u"-", false, 0},
    {"DollarOnly", u"$", false, 0},
    {"ZeroXOnly", u"0x", false, 0},
    {"HexPastThirtyTwoBits", u"$100000000", false, 0},
};

}  // namespace

TEST_P(StrToIntTable, AcceptsAndRefuses)
{
    const StrToIntCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(text, v), c.ok);
    if (c.ok) {
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToInt(text), c.value);
    } else {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StrToInt, StrToIntTable, ::testing::ValuesIn(strToIntCases),
                         [](const ::testing::TestParamInfo<StrToIntCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(IntToStr, WritesWhatQStringNumberWrites)
{
    const int64_t values[] = {0,
                              7,
                              -7,
                              10,
                              99,
                              -100,
                              2147483647,
                              -2147483648LL,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    QString text = QStringLiteral("0123456789012345678901234");
    const QString shared = text;
    for (int64_t v : values) {
        EXPECT_EQ(IntToStr(v), QString::number(v));
        IntToStr(v, text);
        EXPECT_EQ(text, QString::number(v));
    }
    EXPECT_EQ(shared, "0123456789012345678901234");
}

TEST(Split, HonoursTheMaximumCount)
{
    EXPECT_EQ(Split(QStringLiteral("V;F;G"), QStringLiteral(";"), 2), (QStringList{"V", "F;G"}));
    EXPECT_EQ(Split(QStringLiteral("V;"), QStringLiteral(";"), 2), (QStringList{"V", ""}));
    EXPECT_EQ(Split(QStringLiteral("V"), QStringLiteral(";"), 2), (QStringList{"V"}));
    EXPECT_EQ(Split(QStringLiteral("a;b;c"), QStringLiteral(";")), (QStringList{"a", "b", "c"}));
}

namespace {

struct CommaTextCase {
    const char *name;
    const char *text;
    QStringList items;
};

class CommaTextTable : public ::testing::TestWithParam<CommaTextCase> {};

}  // namespace

TEST_P(CommaTextTable, ReadsItemsAsThePlatformDoes)
{
    const CommaTextCase &c = GetParam();
    SCOPED_TRACE(c.text);
    TStringList list;
    list.SetCommaText(QString::fromUtf8(c.text));
    EXPECT_EQ(list.Items(), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    CommaText, CommaTextTable,
    ::testing::Values(CommaTextCase{"Empty", "", {}}, CommaTextCase{"Blanks", "   ", {}},
                      CommaTextCase{"CommaAndBlank", "Uno, Dos", {"Uno", "Dos"}},
                      CommaTextCase{"BlankSeparates", "Menu Principal", {"Menu", "Principal"}},
                      CommaTextCase{"QuotesKeepABlank", "\"Menu Principal\",Otro", {"Menu Principal", "Otro"}},
                      CommaTextCase{"TrailingComma", "a,", {"a", ""}},
                      CommaTextCase{"EmptyBetweenCommas", "a,,b", {"a", "", "b"}},
                      CommaTextCase{"DoubledQuote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      CommaTextCase{"BlanksAroundItems", "  a  ,  b  ", {"a", "b"}},
                      CommaTextCase{"UnclosedQuote", "\"unclosed, x", {"unclosed, x"}},
                      CommaTextCase{"CommaOnly", ",", {"", ""}}),
    [](const ::testing::TestParamInfo<CommaTextCase> &info) { return std::string(info.param.name); });

TEST(StringList, IndexOutsideRaises)
{
    TStringList list(QStringList{"a"});
    EXPECT_THROW(list[1], EListError);
    EXPECT_EQ(list.Value(5), QString());
}

TEST(WideStrings, BstrCarriesItsByteLength)
{
    BSTR b = SysAllocStringLen(u"abc", 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    uint32_t bytes;
    memcpy(&bytes, reinterpret_cast<char *>(b) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(b[3], u'\0');
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(WideStrings, ReferenceCountedStringLivesWhileReferenced)
{
    ZWideString s = ZWideStringNew(u"800", 3);
    ZWideStringAddRef(s);
    ZWideStringRelease(s);
    EXPECT_EQ(QString::fromUtf16(ZWideStringData(s)), QStringLiteral("800"));
    EXPECT_EQ(ZWideStringLength(s), 3u);
    ZWideStringRelease(s);
}
