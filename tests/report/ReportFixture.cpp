/*
 * Builds a report of the asked number of pages straight into a PageStore, without a database or a
 * report form, for tests that need known contents. LevelReport registers the styles and the logo
 * once, then writes each page from top to bottom: header, column heads, level lines and footer,
 * placed in millimetres from the margins. Texts go through Builder, which measures them and
 * settles their box. Numbers and names follow from page and line index alone and the date is
 * fixed, so the same arguments give the same report.
 */
#include "ReportFixture.h"

#include "report/ReportFonts.h"

#include <QImage>
#include <QPainter>

namespace {

TextStyle style(const char *family, int points, bool bold = false, bool italic = false)
{
    TextStyle s;
    s.family = QString::fromUtf8(family);
    // Sizes are kept in hundredths of a point: 8 points become 800.
    s.centiPoints = points * 100;
    s.bold = bold;
    s.italic = italic;
    s.background = qRgb(255, 255, 255);
    return s;
}

QImage logo()
{
    QImage image(120, 140, QImage::Format_RGB32);
    // The pixels of a new QImage are undefined, so the white ground has to come before the shapes.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(10, 10, 100, 100));
    p.setBrush(QColor(230, 160, 20));
    p.drawRect(QRect(35, 115, 50, 18));
    return image;
}

class Builder {
public:
    // Measuring uses the same store as writing, because a style is passed as the number that this
    // store's AddStyle gave. The store has to outlive the Builder, which holds a reference.
    explicit Builder(PageStore &store) : store_(store), measure_(store) {}

    // A text at (left, top) mm in its band's coordinates on the page.
    void Text(uint32_t s, double left, double top, double width, double height, const QString &text,
              TextAlign align = TextAlign::Left)
    {
        const Micro measured = measure_.Width(s, text);
        // A left-aligned text gets a box as wide as the text itself and the given width is
        // ignored; a right-aligned one needs the given width, as it is placed against the box's
        // far edge. So "1" aligned right in 19.58 mm keeps that box.
        const bool autoSize = align == TextAlign::Left;
        const Micro boxWidth = autoSize ? measured : MicroFromMm(width);
        store_.AddText({MicroFromMm(left), MicroFromMm(top), boxWidth, MicroFromMm(height)}, s, text, measured, align);
    }

private:
    PageStore &store_;
    TextMeasure measure_;
};

}  // namespace

PageStore ReportFixture::LevelReport(int pages, int lines)
{
    PageStore store;
    // The tests rely on this title: the window shows it, and the damaged page file is hit at an
    // offset counted from its 21 characters.
    store.title = QStringLiteral("Asociación de Niveles");
    const uint32_t company = store.AddStyle(style("Times New Roman", 11, true));
    const uint32_t title = store.AddStyle(style("Times New Roman", 9, true));
    const uint32_t small = store.AddStyle(style("Times New Roman", 8, true));
    const uint32_t arial7 = store.AddStyle(style("Arial", 7));
    const uint32_t arial8 = store.AddStyle(style("Arial", 8));
    const uint32_t courierBold = store.AddStyle(style("Courier", 8, true));
    const uint32_t courier = store.AddStyle(style("Courier", 8));
    const uint32_t footer = store.AddStyle(style("Courier New", 8));
    const uint32_t maker = store.AddStyle(style("Courier New", 8, false, true));
    const uint32_t picture = store.AddPicture(logo(), MicroFromMm(19.0), MicroFromMm(22.2));
    Builder b(store);

    const double left = 10.0, top = 10.0;
    for (int p = 0; p < pages; ++p) {
        store.BeginPage(MicroFromMm(279.4), MicroFromMm(215.9));
        // Page header.
        store.AddPicture({MicroFromMm(left + 0.53), MicroFromMm(top + 0.26), MicroFromMm(28.84), MicroFromMm(22.75)},
                         picture);
        b.Text(company, left + 30.16, top + 3.70, 140.76, 7.94, QStringLiteral("Trovalia Demostración S.A."));
        b.Text(title, left + 29.63, top + 13.49, 18.26, 4.23, QStringLiteral("Asociación de Niveles"));
        b.Text(small, left + 30.16, top + 17.99, 31.49, 3.70, QStringLiteral("Árbol CC: Centros de costo"));
        b.Text(small, left + 146.31, top + 13.49, 6.09, 3.70, QStringLiteral("NIT:"));
        b.Text(small, left + 153.99, top + 13.49, 14.82, 3.70, QStringLiteral("900.123.456-7"));
        b.Text(arial7, left + 174.89, top + 1.32, 8.47, 3.44, QStringLiteral("Página:"));
        b.Text(arial7, left + 183.89, top + 1.32, 8.73, 3.44, QString::number(p + 1));
        b.Text(arial7, left + 174.89, top + 5.29, 7.94, 3.44, QStringLiteral("Fecha:"));
        b.Text(arial7, left + 183.89, top + 5.29, 7.14, 3.44, QStringLiteral("14/03/2025"));
        b.Text(arial7, left + 174.89, top + 9.26, 6.35, 3.44, QStringLiteral("Hora:"));
        b.Text(arial7, left + 183.89, top + 9.26, 7.14, 3.44, QStringLiteral("10:42:07"));
        // Column header.
        const double heads = top + 24.61;
        store.AddLine(MicroFromMm(left), MicroFromMm(heads + 0.26), MicroFromMm(left + 195.79),
                      MicroFromMm(heads + 0.26), MicroFromMm(0.79), qRgb(0, 0, 0));
        store.AddLine(MicroFromMm(left), MicroFromMm(heads + 9.53), MicroFromMm(left + 195.79),
                      MicroFromMm(heads + 9.53), MicroFromMm(0.79), qRgb(0, 0, 0));
        b.Text(arial8, left + 2.65, heads + 3.44, 5.56, 3.97, QStringLiteral("NIV."));
        b.Text(arial8, left + 11.11, heads + 3.44, 10.85, 3.97, QStringLiteral("CODIGO"));
        b.Text(arial8, left + 68.26, heads + 3.44, 14.55, 3.97, QStringLiteral("DEFINICION"));
        b.Text(arial8, left + 140.23, heads + 3.44, 16.93, 3.97, QStringLiteral("SECUENCIAL"));
        b.Text(arial8, left + 163.51, heads + 3.44, 31.22, 3.97, QStringLiteral("SECUENCIAL ANTERIOR"));
        // Detail: the tree line on the first page, then level lines.
        double y = heads + 13.23;
        if (p == 0) {
            b.Text(courierBold, left + 2.12, y + 1.32, 17.20, 3.97, QStringLiteral("ARBOL :"));
            b.Text(courierBold, left + 24.34, y + 1.32, 19.58, 3.97, QStringLiteral("1"), TextAlign::Right);
            b.Text(courierBold, left + 46.57, y + 1.32, 19.58, 3.97, QStringLiteral("CENTROS DE COSTO"));
            y += 6.61;
        }
        for (int l = 0; l < lines; ++l) {
            // Levels run 1, 2, 3, 4 and start over, while node counts on across pages: with 30
            // lines, page 2 begins at 31.
            const int level = 1 + l % 4;
            const int node = p * lines + l + 1;
            b.Text(courier, left + 2.12, y + 0.26, 3.18, 3.97, QString::number(level));
            b.Text(courier, left + 8.47, y + 0.26, 17.20, 3.97, QString::number(10 * level + l % 7));
            // Each level is indented by 4.233 mm, so level 3 starts 8.466 mm right of level 1. The
            // text is unique in the report, which lets a search test know its page.
            b.Text(courier, left + 29.63 + 4.233 * (level - 1), y + 0.26, 17.20, 3.97,
                   QStringLiteral("NIVEL %1-%2").arg(p + 1).arg(l + 1));
            b.Text(courier, left + 132.56, y + 0.26, 149.75 - 132.56, 3.97, QString::number(node), TextAlign::Right);
            // Level 1 has no predecessor and shows 0; the others show the line before, so node 6,
            // at level 2, shows 5.
            b.Text(courier, left + 165.10, y + 0.26, 182.30 - 165.10, 3.97, QString::number(level == 1 ? 0 : node - 1),
                   TextAlign::Right);
            // Nothing here breaks a page, so the caller's lines must fit: 30 lines take 135 mm and
            // end at 189.45 mm on page 1, above the footer at 196.9 mm.
            y += 4.50;
        }
        if (p == pages - 1) {
            b.Text(arial8, left + 113.77, y + 1.32, 50.01, 4.50, QStringLiteral("Número de Registros de Detalle:"));
            b.Text(arial8, left + 166.16, y + 1.32, 20.64, 4.50, QStringLiteral("1"));
        }
        // Page footer.
        const double foot = 215.9 - top - 10.85 + 1.85;
        b.Text(footer, left + 9.53, foot, 13.23, 3.97, QStringLiteral("Zembal:"));
        b.Text(footer, left + 23.81, foot, 16.93, 3.97, QStringLiteral("GNOSGAR"));
        b.Text(footer, left + 51.06, foot, 15.08, 3.97, QStringLiteral("Usuario:"));
        b.Text(footer, left + 67.20, foot, 26.19, 3.97, QStringLiteral("ADMIN"));
        b.Text(footer, left + 108.48, foot, 31.75, 3.97, QStringLiteral("Zembal By Velmora"));
        b.Text(maker, left + 163.25, foot, 22.49, 4.23, QStringLiteral("Trovalia"));
        store.EndPage();
    }
    return store;
}
