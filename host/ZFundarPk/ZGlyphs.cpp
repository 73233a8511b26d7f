#include "ZGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kBlue(0x1f, 0x5f, 0x8b);
const QColor kPaper(0xfb, 0xfb, 0xf6);

// A triangle pointing left or right, its tip at x.
void triangle(QPainter &p, qreal x, bool right)
{
    const qreal w = 7;
    QPolygonF t;
    if (right)
        t << QPointF(x, 10) << QPointF(x - w, 4) << QPointF(x - w, 16);
    else
        t << QPointF(x, 10) << QPointF(x + w, 4) << QPointF(x + w, 16);
    p.drawPolygon(t);
}

void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xb5), 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

}  // namespace

QPixmap ZGlyphPixmap(ZGlyph glyph)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    switch (glyph) {
    case ZGlyph::First:
        p.drawRect(QRectF(4, 4, 2.5, 12));
        triangle(p, 7, false);
        break;
    case ZGlyph::Prior:
        triangle(p, 6, false);
        break;
    case ZGlyph::Next:
        triangle(p, 14, true);
        break;
    case ZGlyph::Last:
        triangle(p, 13, true);
        p.drawRect(QRectF(13.5, 4, 2.5, 12));
        break;
    case ZGlyph::Preview: {
        page(p, QRectF(2.5, 1.5, 11, 15));
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0xcf, 0xe6, 0xf7, 200));
        p.drawEllipse(QPointF(11.5, 10.5), 4, 4);
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x1c), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 13.5), QPointF(18, 17));
        break;
    }
    case ZGlyph::Print: {
        page(p, QRectF(5.5, 1.5, 9, 7));
        p.setPen(QPen(kInk, 1));
        QLinearGradient body(0, 7, 0, 15);
        body.setColorAt(0, QColor(0xd9, 0xde, 0xe4));
        body.setColorAt(1, QColor(0x8e, 0x99, 0xa6));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(1.5, 7.5, 17, 7.5), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 12.5, 9, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0xb3, 0x4a));
        p.drawEllipse(QPointF(15.5, 10), 1, 1);
        break;
    }
    case ZGlyph::Qbe: {
        QPolygonF funnel;
        funnel << QPointF(2, 3) << QPointF(18, 3) << QPointF(12, 10) << QPointF(12, 17) << QPointF(8, 15)
               << QPointF(8, 10);
        QLinearGradient fill(0, 3, 0, 17);
        fill.setColorAt(0, QColor(0xf2, 0xb8, 0x3a));
        fill.setColorAt(1, QColor(0xc4, 0x7a, 0x12));
        p.setPen(QPen(kInk, 1));
        p.setBrush(fill);
        p.drawPolygon(funnel);
        break;
    }
    case ZGlyph::Table: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 17, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(2, 3, 16, 3.5));
        p.setPen(QPen(QColor(0x7f, 0x8c, 0x99), 1));
        for (qreal y : {9.5, 12.5, 15.0})
            p.drawLine(QPointF(2, y), QPointF(18, y));
        for (qreal x : {7.5, 12.5})
            p.drawLine(QPointF(x, 6.5), QPointF(x, 17));
        break;
    }
    }
    return pixmap;
}

QPixmap ZembalLogo(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);

    QLinearGradient back(r.topLeft(), r.bottomRight());
    back.setColorAt(0, QColor(0x16, 0x3f, 0x63));
    back.setColorAt(1, QColor(0x2f, 0x7d, 0xb4));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(r, 6, 6);

    // A mark of three rising bars on the left.
    const qreal unit = r.height() / 8;
    const QColor bars[] = {QColor(0xf2, 0xb8, 0x3a), QColor(0x9f, 0xd3, 0x56), QColor(0xff, 0xff, 0xff)};
    for (int i = 0; i < 3; ++i) {
        const qreal h = unit * (2 + 1.5 * i);
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(r.left() + unit * (1 + 1.4 * i), r.bottom() - unit - h, unit, h), 1.5, 1.5);
    }

    const qreal textLeft = r.left() + unit * 5.6;
    QFont title(QStringLiteral("Liberation Sans"));
    title.setBold(true);
    title.setPixelSize(int(unit * 3.2));
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(textLeft, r.top() + unit * 0.6, r.right() - textLeft, unit * 4), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Zembal"));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(qMax(8, int(unit * 1.4)));
    p.setFont(line);
    p.setPen(QColor(0xdc, 0xe9, 0xf5));
    p.drawText(QRectF(textLeft, r.top() + unit * 4.7, r.right() - textLeft, unit * 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gestión Empresarial"));
    return pixmap;
}
