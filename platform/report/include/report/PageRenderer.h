#pragma once
// Draws a page of a page store. This is the one paint path of the reports:
// the preview, printing and every picture of a page go through it.

#include "report/PageStore.h"

class QPainter;

// How a page's texts are drawn: as their characters, or, in a picture too
// small to read them (a thumbnail), as bars in their places that cost no
// laying out of characters.
enum class PageTexts { Characters, Bars };

// Paints page `index` of `store` with the page's top left corner at the
// painter's origin, `pixelsPerMm` device pixels to a millimetre. Paints the
// items only, on white paper: the caller fills the paper when it needs to (a
// white text background over nothing painted before it is left out).
void PaintPage(QPainter &painter, const PageStore &store, int index, qreal pixelsPerMm,
               PageTexts texts = PageTexts::Characters);

// The page drawn into a new image of `pixelsPerMm` on white paper.
QImage RenderPage(const PageStore &store, int index, qreal pixelsPerMm, PageTexts texts = PageTexts::Characters);
