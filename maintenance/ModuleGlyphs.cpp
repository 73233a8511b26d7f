/*
 * Builds a button image by drawing one line shape twice with QPainter, first in the glyph's own
 * colour and then in grey, 16 pixels further right. The shape's coordinates are written once, for
 * the left cell, and a shift of the painter's origin reuses them for the right one.
 */
#include "ModuleGlyphs.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ModuleGlyph(TModuleGlyph glyph)
{
    // A new enumerator needs a case in both switches: without one here the colour stays an invalid
    // QColor, and without one below no shape is drawn.
    QColor colour;
    switch (glyph) {
    case TModuleGlyph::Accept:
        colour = QColor(0, 128, 0);
        break;
    case TModuleGlyph::Cancel:
        colour = QColor(192, 0, 0);
        break;
    case TModuleGlyph::Search:
        colour = QColor(0, 0, 128);
        break;
    case TModuleGlyph::Close:
        colour = QColor(128, 64, 0);
        break;
    }
    QPixmap pixmap(32, 16);
    // No shape touches pixel (0, 15), so it keeps this fill.
    pixmap.fill(QColor(128, 128, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QColor &c : {colour, QColor(128, 128, 128)}) {
        p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (glyph) {
        case TModuleGlyph::Accept: {
            QPainterPath check;
            check.moveTo(3, 8.5);
            check.lineTo(6.5, 12);
            check.lineTo(13, 4);
            p.drawPath(check);
            break;
        }
        case TModuleGlyph::Cancel:
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case TModuleGlyph::Search:
            p.setPen(QPen(c, 1.8));
            p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(13.5, 13.5));
            break;
        case TModuleGlyph::Close:
            p.setPen(QPen(c, 1.5));
            p.drawRect(QRectF(2.5, 1.5, 8, 13));
            p.setBrush(c);
            p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(7.5, 3.5), QPointF(7.5, 15), QPointF(2.5, 14.5)}));
            // The brush outlives the pass: left set, it would fill the grey door frame with the
            // first colour.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(10, 8), QPointF(14.5, 8));
            p.drawPolyline(QPolygonF({QPointF(12.5, 6), QPointF(14.5, 8), QPointF(12.5, 10)}));
            break;
        }
        // Moves the origin for the second pass: the check mark's start at (3, 8.5) then lands at
        // (19, 8.5).
        p.translate(16, 0);
    }
    return pixmap;
}
