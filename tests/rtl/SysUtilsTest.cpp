#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "ZWideString.h"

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

TEST(StrToInt, AcceptsAndRefuses)
{
    struct Case { const char16_t *text; bool ok; int32_t value; };
    const Case cases[] = {
        {u"800", true, 800},        {u"-5", true, -5},          {u"+7", true, 7},
        {u"$1F", true, 31},         {u"0x1F", true, 31},        {u"0X1f", true, 31},
        {u"-$10", true, -16},       {u"2147483647", true, 2147483647},
        {u"-2147483648", true, INT32_MIN}, {u"$FFFFFFFF", true, -1},
        {u"2147483648", false, 0},  {u"abc", false, 0},         {u"", false, 0},
        {u" 1", false, 0},          {u"1 ", false, 0},          {u"1,000", false, 0},
        {u"12a", false, 0},         {u"-", false, 0},           {u"$", false, 0},
        {u"0x", false, 0},          {u"$100000000", false, 0},
    };
    for (const Case &c : cases) {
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
}

TEST(IntToStr, WritesWhatQStringNumberWrites)
{
    const int64_t values[] = {0, 7, -7, 10, 99, -100, 2147483647, -2147483648LL,
                              std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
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

TEST(CommaText, ReadsItemsAsThePlatformDoes)
{
    struct Case { const char *text; QStringList items; };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"Uno, Dos", {"Uno", "Dos"}},
        {"Menu Principal", {"Menu", "Principal"}},
        {"\"Menu Principal\",Otro", {"Menu Principal", "Otro"}},
        {"a,", {"a", ""}},
        {"a,,b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"  a  ,  b  ", {"a", "b"}},
        {"\"unclosed, x", {"unclosed, x"}},
        {",", {"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(list.Items(), c.items);
    }
}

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
