#pragma once
// The faces that stand for the fonts a report names, and text measured in
// micrometres.
//
// A report names Windows families (Arial, Times New Roman, Courier New,
// Courier, MS Sans Serif); each maps, here and only here, to an installed
// metric-compatible face. Text is measured and painted with one QFont of that
// face without hinting, whose pixel size is a sixteenth of the style's em in
// micrometres, scaled by MicrosPerPixel to the em: its advances are the face's
// design advances, so a width measured once holds at any scale the page is
// drawn at (96 dpi on screen, 600 dpi on a printer, PDF). (A font of the em's
// thousands of pixels would measure the same, but costs a PDF writer much more
// to draw.)

#include "report/PageStore.h"

#include <QFont>
#include <QStringView>
#include <memory>
#include <vector>

struct FontMetricsMicro {
    Micro em = 0;
    Micro ascent = 0;
    Micro descent = 0;
};

namespace ReportFonts {

// The installed face for a family a report names ("Arial" -> "Liberation Sans").
QString Face(const QString &family);
// The metric-compatible face that stands for a Windows family, empty for a
// family of no such face; needs no font database.
QString MappedFace(const QString &family);
// The style's em: its point size in micrometres.
Micro EmOf(const TextStyle &style);
// The font that measures and paints the style; its pixels are MicrosPerPixel
// micrometres.
QFont Font(const TextStyle &style);
qreal MicrosPerPixel(const TextStyle &style);
FontMetricsMicro Metrics(const TextStyle &style);
// The width of a text in the style, in micrometres.
Micro TextWidth(const TextStyle &style, QStringView text);

}  // namespace ReportFonts

// A font as measured, with the widths it has measured.
struct MeasuredFace;

// Measures texts in the styles of one store. The widths are those of
// ReportFonts::TextWidth, found faster: in a fixed pitch face a text of
// characters that all have the pitch's advance is that many advances wide;
// other texts are measured once and remembered. The faces, with the widths
// they remember, are kept for the thread, one per font, for every store.
class TextMeasure {
public:
    explicit TextMeasure(const PageStore &store);
    ~TextMeasure();
    Micro Width(uint32_t style, QStringView text);

private:
    MeasuredFace &faceOf(uint32_t style);

    const PageStore &store_;
    std::vector<MeasuredFace *> faces_;  // by style, kept for the thread
};
