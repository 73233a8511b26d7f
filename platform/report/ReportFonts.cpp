#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <bitset>
#include <cmath>
#include <memory>

namespace {

struct FaceOf {
    QStringView family;
    QStringView face;
};

// Metric-compatible faces of fonts-liberation.
const FaceOf kFaces[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Helvetica", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Times", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},
};
const QStringView kDefaultFace = u"Liberation Sans";

Micro roundMicro(qreal v)
{
    return Micro(std::lround(v));
}

}  // namespace

QString ReportFonts::MappedFace(const QString &family)
{
    const QString trimmed = family.trimmed();
    for (const FaceOf &f : kFaces)
        if (f.family.compare(trimmed, Qt::CaseInsensitive) == 0)
            return f.face.toString();
    return {};
}

QString ReportFonts::Face(const QString &family)
{
    if (QString mapped = MappedFace(family); !mapped.isEmpty())
        return mapped;
    const QString trimmed = family.trimmed();
    if (!trimmed.isEmpty() && QFontDatabase::hasFamily(trimmed))
        return trimmed;
    return kDefaultFace.toString();
}

Micro ReportFonts::EmOf(const TextStyle &style)
{
    // 1 pt = 25400 / 72 micrometres.
    return roundMicro(style.centiPoints * 254.0 / 72.0);
}

namespace {

// The pixel size of a style's font: a sixteenth of its em in micrometres,
// which keeps the rounding of each advance below a fifth of a micrometre.
int pixelSizeOf(const TextStyle &style)
{
    return std::max(1, int(std::lround(ReportFonts::EmOf(style) / 16.0)));
}

}  // namespace

qreal ReportFonts::MicrosPerPixel(const TextStyle &style)
{
    return qreal(std::max<Micro>(1, EmOf(style))) / pixelSizeOf(style);
}

QFont ReportFonts::Font(const TextStyle &style)
{
    QFont font(Face(style.family));
    font.setPixelSize(pixelSizeOf(style));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

Micro ReportFonts::TextWidth(const TextStyle &style, QStringView text)
{
    return roundMicro(QFontMetricsF(Font(style)).horizontalAdvance(text.toString()) * MicrosPerPixel(style));
}

namespace {

// Texts remembered per style; past that many the memory starts again.
constexpr qsizetype kRememberedTexts = 4096;

}  // namespace

struct MeasuredFace {
    MeasuredFace(const QFont &font, qreal scale) : font(font), metrics(font), scale(scale)
    {
        if (!QFontInfo(font).fixedPitch())
            return;
        pitch = metrics.horizontalAdvance(QLatin1Char('0'));
        // The soft hyphen shows only where a line breaks: in a text it has no width.
        for (char16_t c = 0x20; c < 0x100; ++c)
            if (c < 0x7f || (c >= 0xa0 && c != 0xad))
                uniform[c] = metrics.horizontalAdvance(QChar(c)) == pitch;
    }

    bool Uniform(QStringView text) const
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x100 || !uniform[c.unicode()])
                return false;
        return true;
    }

    QFont font;
    QFontMetricsF metrics;
    qreal scale;               // micrometres a pixel
    qreal pitch = 0;           // fixed pitch faces only
    std::bitset<256> uniform;  // the Latin-1 characters of exactly that advance
    QHash<QString, Micro> widths;
};

namespace {

// The face of a style, one per font and scale for the life of the thread:
// never freed, since a font must not outlive the application, which may end
// before the thread does.
MeasuredFace &measuredFace(const TextStyle &style)
{
    thread_local auto *const faces = new std::vector<MeasuredFace *>;
    const QFont font = ReportFonts::Font(style);
    const qreal scale = ReportFonts::MicrosPerPixel(style);
    for (MeasuredFace *face : *faces)
        if (face->font == font && face->scale == scale)
            return *face;
    faces->push_back(new MeasuredFace(font, scale));
    return *faces->back();
}

}  // namespace

FontMetricsMicro ReportFonts::Metrics(const TextStyle &style)
{
    const MeasuredFace &face = measuredFace(style);
    return {EmOf(style), roundMicro(face.metrics.ascent() * face.scale),
            roundMicro(face.metrics.descent() * face.scale)};
}

TextMeasure::TextMeasure(const PageStore &store) : store_(store) {}

TextMeasure::~TextMeasure() = default;

MeasuredFace &TextMeasure::faceOf(uint32_t style)
{
    if (faces_.size() <= style)
        faces_.resize(style + 1);
    if (!faces_[style])
        faces_[style] = &measuredFace(store_.Style(style));
    return *faces_[style];
}

Micro TextMeasure::Width(uint32_t style, QStringView text)
{
    MeasuredFace &face = faceOf(style);
    if (face.pitch > 0 && face.Uniform(text))
        return roundMicro(text.size() * face.pitch * face.scale);
    QString key = text.toString();
    if (const auto it = face.widths.constFind(key); it != face.widths.cend())
        return *it;
    const Micro width = roundMicro(face.metrics.horizontalAdvance(key) * face.scale);
    if (face.widths.size() >= kRememberedTexts)
        face.widths.clear();
    face.widths.insert(std::move(key), width);
    return width;
}
