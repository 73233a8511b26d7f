#pragma once
// The glyphs of the module's own buttons, drawn at run time: two 16 by 16
// images side by side (normal, disabled: NumGlyphs 2) on olive, the
// transparent colour of the bottom-left pixel.

#include <QPixmap>

enum class TModuleGlyph {
    Accept,  // a green check mark
    Cancel,  // a red cross
    Search,  // a magnifying glass
    Close,   // an open door
};

QPixmap ModuleGlyph(TModuleGlyph glyph);
