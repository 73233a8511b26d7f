#pragma once
// The one-pixel outline of a page or a thumbnail, drawn as four fills: a
// solid fill is copied into the window at once, where a line of more than a
// few dozen rows goes to the raster engine's threads and back.

#include <QColor>
#include <QPainter>
#include <QRect>

inline void DrawFrame(QPainter &painter, const QRect &r, const QColor &colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
}
