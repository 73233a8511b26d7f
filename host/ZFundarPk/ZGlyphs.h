#pragma once
// The pictures of the master form: the tool-bar glyphs and the product logo,
// drawn at run time so that the package carries no picture files.

#include <QPixmap>
#include <QSize>

enum class ZGlyph {
    First,
    Prior,
    Next,
    Last,
    Preview,  // a page under a magnifying glass
    Print,    // a printer
    Qbe,      // a funnel: query by example
    Table,    // a grid: the table view
};

// A 20 by 20 glyph on a transparent background (one image: NumGlyphs 1).
QPixmap ZGlyphPixmap(ZGlyph glyph);

// The product's logo, of the size given.
QPixmap ZembalLogo(QSize size);
