// The export formats run without a display: this suite has no Qt application.
#include "report/ExportCsv.h"
#include "report/ExportFilters.h"
#include "report/ExportHtml.h"
#include "report/ExportText.h"
#include "report/SaveFile.h"
#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Courier 8 advances 0.6 em (1693 micrometres) a character.
constexpr Micro kCourier = 1693;
constexpr Micro kLine = 3970;

TextStyle style(const char *family, bool bold = false)
{
    TextStyle s;
    s.family = QString::fromUtf8(family);
    s.centiPoints = 800;
    s.bold = bold;
    s.background = qRgb(255, 255, 255);
    s.em = 2822;
    s.ascent = 2540;
    s.descent = 600;
    return s;
}

class PageMaker {
public:
    PageMaker() { page_.width = 279400, page_.height = 215900; }

    void Text(Micro x, Micro y, QString text, TextAlign align = TextAlign::Left, Micro boxWidth = 0, uint32_t s = 0,
              Micro perChar = kCourier)
    {
        PageItem item;
        item.kind = PageItem::Text;
        item.ref = s;
        item.align = uint8_t(align);
        item.extent = Micro(text.size()) * perChar;
        const Micro width = boxWidth ? boxWidth : item.extent;
        item.box = {align == TextAlign::Left ? x : x - width, y, width, kLine};
        item.textOffset = uint32_t(page_.texts.size());
        item.textLength = uint32_t(text.size());
        page_.texts += text;
        page_.items.push_back(item);
    }
    void Line(Micro x1, Micro y, Micro x2)
    {
        PageItem item;
        item.kind = PageItem::Line;
        item.box = {x1, y, x2 - x1, 0};
        item.extent = 790;
        page_.items.push_back(item);
    }
    Page Take() { return std::move(page_); }

private:
    Page page_;
};

// A level line as the report prints it: level, code, name indented by level,
// node and parent right-aligned at their columns' right edges.
void level(PageMaker &m, Micro y, int level, const QString &code, const QString &name, int node, int parent)
{
    m.Text(12120, y, QString::number(level));
    if (!code.isEmpty())
        m.Text(18470, y, code);
    m.Text(39630 + 4233 * (level - 1), y, name);
    m.Text(159750, y, QString::number(node), TextAlign::Right, 17190);
    m.Text(192300, y, QString::number(parent), TextAlign::Right, 17200);
}

// Two pages of the level report with what the formats must get right: right
// alignment, a line without its code, texts holding a comma, a quote, a line
// break and markup, accents, and texts a little off their line's height.
PageStore fixture()
{
    std::vector<Page> pages;
    PageMaker one;
    one.Text(20000, 10000, QStringLiteral("Asociación <Niveles> & \"Árbol\" 'CC'"), TextAlign::Left, 0, 1, 1500);
    one.Text(250000, 10000, QStringLiteral("Página: 1"), TextAlign::Right, 30000, 1, 1500);
    one.Line(10000, 17000, 205790);
    one.Text(12120, 19000, QStringLiteral("NIV."));
    one.Text(18470, 19000, QStringLiteral("CODIGO"));
    one.Text(39630, 19000, QStringLiteral("DEFINICION"));
    one.Text(159750, 19000, QStringLiteral("SECUENCIAL"), TextAlign::Right, 17190);
    Micro y = 25000;
    level(one, y, 1, QStringLiteral("10"), QStringLiteral("ACTIVO"), 1, 0);
    level(one, y += 4500, 2, {}, QStringLiteral("CAJA, BANCOS"), 2, 1);
    level(one, y += 4500, 3, QStringLiteral("30"), QStringLiteral("SALDO \"INICIAL\""), 3, 2);
    level(one, y += 4500, 2, QStringLiteral("21"), QStringLiteral("DOS\nLINEAS"), 4, 1);
    y += 4500;
    // Shifted down by a quarter of its height: still on the line; by two
    // thirds: a line of its own.
    one.Text(12120, y, QStringLiteral("1"));
    one.Text(39630, y + 1000, QStringLiteral("PASIVO"));
    one.Text(159750, y + 2600, QStringLiteral("5"), TextAlign::Right, 17190);
    pages.push_back(one.Take());

    PageMaker two;
    two.Text(250000, 10000, QStringLiteral("Página: 2"), TextAlign::Right, 30000, 1, 1500);
    level(two, 25000, 1, QStringLiteral("12"), QStringLiteral("PATRIMONIO"), 6, 0);
    two.Text(20000, 200000, QStringLiteral("Zembal By Velmora"));
    pages.push_back(two.Take());

    return PageStore::FromParts(QStringLiteral("Asociación de Niveles <CC>"), {style("Courier"), style("Arial", true)},
                                {}, std::move(pages));
}

QByteArray expected(const char *name)
{
    QFile file(QStringLiteral(ZEMBAL_EXPECTED_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

template <class Write>
QByteArray written(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

TEST(ExportText, TextsStandAtTheirColumnsAndLinesPagesApart)
{
    const QByteArray text = written([](QIODevice &out) { WriteText(fixture(), out, QStringConverter::Utf8); });
    EXPECT_EQ(text, expected("levels.txt"));
}

TEST(ExportCsv, TextsOfALayoutColumnShareAFieldQuotedWhereTheyMustBe)
{
    const QByteArray csv = written([](QIODevice &out) { WriteCsv(fixture(), out, u',', QStringConverter::Utf8); });
    EXPECT_EQ(csv, expected("levels.csv"));
}

TEST(ExportHtml, OneWellFormedDocumentWithEveryTextEscaped)
{
    const QByteArray html = written([](QIODevice &out) { WriteHtml(fixture(), out, QStringConverter::Utf8); });
    EXPECT_EQ(html, expected("levels.htm"));
    QXmlStreamReader xml(html);
    int pages = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.attributes().value(QStringLiteral("class")) == QStringLiteral("page"))
            ++pages;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_EQ(pages, 2);
}

TEST(ExportFilters, FormatsListInTheOrderTheirComponentsWereCreated)
{
    TComponent form;
    auto *text = new TQRTextFilter(&form);
    auto *html = new TQRHTMLFilter(&form);
    auto *csv = new TQRCSVFilter(&form);
    auto *secondText = new TQRTextFilter(&form);
    std::vector<QString> extensions;
    for (const TQRExportFilter *f : QRExportFilterLibrary().Filters())
        extensions.push_back(f->Extension());
    EXPECT_EQ(extensions, (std::vector<QString>{"TXT", "HTM", "CSV"}));
    EXPECT_EQ(QRExportFilterLibrary().FilterFor(QStringLiteral("htm")), html);
    EXPECT_EQ(QRExportFilterLibrary().FilterFor(QStringLiteral("Csv")), csv);
    EXPECT_EQ(QRExportFilterLibrary().FilterFor(QStringLiteral("pdf")), nullptr);

    // A second component of a format stands in once the first is gone.
    delete text;
    EXPECT_EQ(QRExportFilterLibrary().FilterFor(QStringLiteral("TXT")), secondText);
    EXPECT_EQ(QRExportFilterLibrary().Filters().size(), 3u);
    delete secondText;
    EXPECT_EQ(QRExportFilterLibrary().FilterFor(QStringLiteral("TXT")), nullptr);
}

TEST(ExportFilters, ComponentsRemoveTheirFormatsWhenFreed)
{
    {
        TComponent form;
        new TQRTextFilter(&form);
        new TQRHTMLFilter(&form);
        new TQRCSVFilter(&form);
        EXPECT_EQ(QRExportFilterLibrary().Filters().size(), 3u);
    }
    EXPECT_TRUE(QRExportFilterLibrary().Filters().empty());
}

TEST(ExportFilters, AFormatWritesItsFileWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("levels.csv"));
    TQRCSVFilter csv;
    csv.Export(fixture(), name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected("levels.csv"));
}

TEST(SaveFile, AFolderThatDoesNotExistGivesTheSystemsReason)
{
    QTemporaryDir dir;
    TQRTextFilter text;
    try {
        text.Export(fixture(), dir.filePath(QStringLiteral("missing/levels.txt")));
        FAIL() << "saved into a folder that does not exist";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("levels.txt"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No such file or directory"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SaveFile, AWriteThatFailsLeavesTheEarlierFileAsItWas)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("levels.txt"));
    SaveFileWhole(name, [](QIODevice &out) { out.write("good"); });
    EXPECT_THROW(SaveFileWhole(name,
                               [](QIODevice &out) {
                                   out.write("half of a ");
                                   throw EReportError(QStringLiteral("disk full"));
                               }),
                 EReportError);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("good"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("levels.txt")});
}

}  // namespace
