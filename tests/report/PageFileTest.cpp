/*
 * Checks that a page store turned into bytes and read back gives the same pages, and that damaged
 * bytes are refused with a message telling why. The round trips take their stores from
 * ReportFixture; the damage cases each alter one small file, built afresh by goodFile, at byte
 * offsets held in the constants beside it. Those offsets follow from what goodFile stores, so its
 * contents and the constants have to change together. Damaged bytes are read through refusal,
 * which turns a thrown EReportError into text the tests can compare.
 */
#include "ReportFixture.h"

#include "report/PageFile.h"
#include "report/PageRenderer.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The message of the error reading the bytes raises; empty when none.
std::string refusal(const QByteArray &bytes)
{
    // Only EReportError is caught: an exception of another type leaves the function and fails the
    // test, so the type of the error is checked along with its text.
    try {
        PageStoreFromBytes(bytes);
    } catch (const EReportError &e) {
        return e.Message().toStdString();
    }
    return {};
}

void setU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    // Four bytes are written through the raw pointer, so at + 4 must not pass the end of the
    // array. The file holds its counts and lengths high byte first.
    qToBigEndian(value, bytes.data() + at);
}

TEST(PageFile, ReadBackAndWrittenAgainGivesTheSameBytesAndPages)
{
    const PageStore store = ReportFixture::LevelReport(3, 12);
    const QByteArray bytes = PageFileBytes(store);
    const PageStore back = PageStoreFromBytes(bytes);
    // Equal bytes alone would not show a value that the writer leaves out, since both sides would
    // lack it; the comparisons below look at the stores themselves.
    EXPECT_EQ(PageFileBytes(back), bytes);

    EXPECT_EQ(back.title, store.title);
    ASSERT_EQ(back.PageCount(), store.PageCount());
    ASSERT_EQ(back.Styles().size(), store.Styles().size());
    for (size_t s = 0; s < store.Styles().size(); ++s) {
        EXPECT_TRUE(back.Style(uint32_t(s)).SameAs(store.Style(uint32_t(s))));
        EXPECT_EQ(back.Style(uint32_t(s)).ascent, store.Style(uint32_t(s)).ascent);
    }
    ASSERT_EQ(back.Pictures().size(), 1u);
    // QImage counts images of different formats as unequal, so both are brought to one format and
    // just the pixels are compared.
    EXPECT_EQ(back.Picture(0).image.convertToFormat(QImage::Format_RGB32),
              store.Picture(0).image.convertToFormat(QImage::Format_RGB32));
    for (int p = 0; p < store.PageCount(); ++p) {
        const Page &a = store.PageAt(p), &b = back.PageAt(p);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.texts, b.texts);
        ASSERT_EQ(a.items.size(), b.items.size());
        for (size_t i = 0; i < a.items.size(); ++i) {
            EXPECT_EQ(a.items[i].kind, b.items[i].kind);
            EXPECT_EQ(a.items[i].box, b.items[i].box);
            EXPECT_EQ(a.items[i].ref, b.items[i].ref);
            EXPECT_EQ(a.items[i].extent, b.items[i].extent);
            EXPECT_EQ(a.TextOf(a.items[i]), b.TextOf(b.items[i]));
        }
        EXPECT_EQ(RenderPage(back, p, 4), RenderPage(store, p, 4)) << "page " << p + 1;
    }
}

TEST(PageFile, SavedToAFileAndLoaded)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("niveles.qrp"));
    const PageStore store = ReportFixture::LevelReport(2, 5);
    SavePageFile(store, name);
    const PageStore back = LoadPageFile(name);
    EXPECT_EQ(PageFileBytes(back), PageFileBytes(store));
    try {
        LoadPageFile(dir.filePath(QStringLiteral("none.qrp")));
        FAIL() << "loaded a file that does not exist";
    } catch (const EReportError &e) {
        EXPECT_NE(e.Message().indexOf(QStringLiteral("none.qrp")), -1) << e.Message().toStdString();
    }
}

// Every shorter piece of a good file is refused as truncated or damaged.
TEST(PageFile, EveryTruncationIsRefused)
{
    const QByteArray bytes = PageFileBytes(ReportFixture::LevelReport(1, 3));
    // Reads once for each length from 0 to one byte short of the whole, so a larger report would
    // slow this test quickly.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(refusal(bytes.left(size)).empty()) << "read " << size << " of " << bytes.size() << " bytes";
}

// A file of one style and one page holding one text.
QByteArray goodFile()
{
    // The title stays empty, which leaves just its four-byte length in the file.
    PageStore store;
    TextStyle style;
    style.family = QStringLiteral("Arial");
    store.AddStyle(style);
    store.BeginPage(215900, 279400);
    store.AddText({1000, 1000, 5000, 4000}, 0, u"x", 1000);
    store.EndPage();
    return PageFileBytes(store);
}

// Where the parts of goodFile() lie: header 8, title 4, style count 4, the
// style (4 + 2 * 5 "Arial" + 25), picture count 4, page count 4, the
// page's size 8, its characters 4 + 2, its item count 4, the item.
constexpr qsizetype styleCount = 12, pictureCount = styleCount + 4 + 4 + 10 + 25;
// Traced: the picture count lies at 12 + 4 + 4 + 10 + 25 = 55, the page count at 59, the item
// count at 59 + 18 = 77 and the item at 81; its 36 bytes end the file at 117.
constexpr qsizetype pageCount = pictureCount + 4, items = pageCount + 4 + 8 + 4 + 2, item = items + 4;

// Guards the offsets above: if goodFile came to hold more or less, the size would no longer be 81
// + 36, and the damages below would strike other bytes than their names say.
TEST(PageFile, TheUndamagedFileIsReadAndLaidOutAsTheDamagesAssume)
{
    const QByteArray good = goodFile();
    EXPECT_TRUE(refusal(good).empty());
    EXPECT_EQ(item + 36, good.size());
}

struct DamageCase {
    const char *name;
    std::function<void(QByteArray &)> damage;
    // A part of the message is enough. An accepted file gives an empty message, in which no such
    // part is found, so the case fails then too.
    const char *says;
};

class PageFileDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PageFileDamaged, IsRefusedWithItsReason)
{
    const DamageCase &c = GetParam();
    QByteArray bytes = goodFile();
    c.damage(bytes);
    const std::string message = refusal(bytes);
    EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": \"" << message << "\"";
}

// Each damage changes one thing, so that the check it names is the one that answers. An item count
// of 2 with 36 bytes left promises a second item that is not there; a character offset of 1 points
// past the page's single character; 0x7FFFFFFF thousandths of a millimetre is over two kilometres.
// The length of the page's characters lies 12 bytes after the page count, behind the count itself
// and the page's size.
INSTANTIATE_TEST_SUITE_P(
    PageFile, PageFileDamaged,
    ::testing::Values(
        DamageCase{"Empty", [](QByteArray &b) { b.clear(); }, "not a report page file"},
        DamageCase{"AnotherFile", [](QByteArray &b) { b = "PK\x03\x04 not a page file at all"; },
                   "not a report page file"},
        DamageCase{"ANewerFormat", [](QByteArray &b) { b[5] = 2; }, "newer version"},
        DamageCase{"Format0", [](QByteArray &b) { b[5] = 0; }, "not a report page file"},
        DamageCase{"MoreStylesThanBytes", [](QByteArray &b) { setU32(b, styleCount, 0x10000000); },
                   "truncated or damaged"},
        DamageCase{"MorePagesThanBytes", [](QByteArray &b) { setU32(b, pageCount, 0xFFFFFFFF); },
                   "truncated or damaged"},
        DamageCase{"MoreItemsThanBytes", [](QByteArray &b) { setU32(b, items, 2); }, "truncated or damaged"},
        DamageCase{"ATextLongerThanTheFile", [](QByteArray &b) { setU32(b, pageCount + 12, 0x7FFFFFFF); },
                   "ends within a text"},
        DamageCase{"AnItemOfNoKind", [](QByteArray &b) { b[item] = 9; }, "unknown kind"},
        DamageCase{"ATextOfNoStyle", [](QByteArray &b) { setU32(b, item + 4, 3); }, "style 3"},
        DamageCase{"CharactersOutsideThePages", [](QByteArray &b) { setU32(b, item + 28, 1); },
                   "outside the page's characters"},
        DamageCase{"APageOfNoWidth", [](QByteArray &b) { setU32(b, pageCount + 4, 0); }, "outside its range"},
        DamageCase{"APositionPastTenMetres", [](QByteArray &b) { setU32(b, item + 8, 0x7FFFFFFF); },
                   "outside its range"},
        DamageCase{"MoreThanThePages", [](QByteArray &b) { b.append('\0'); }, "more than its pages"}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

}  // namespace
