#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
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

} // namespace

QString ReportFonts::Face(const QString &family)
{
    const QString trimmed = family.trimmed();
    for (const FaceOf &f : kFaces)
        if (f.family.compare(trimmed, Qt::CaseInsensitive) == 0)
            return f.face.toString();
    if (!trimmed.isEmpty() && QFontDatabase::hasFamily(trimmed))
        return trimmed;
    return kDefaultFace.toString();
}

Micro ReportFonts::EmOf(const TextStyle &style)
{
    // 1 pt = 25400 / 72 micrometres.
    return roundMicro(style.centiPoints * 254.0 / 72.0);
}

QFont ReportFonts::Font(const TextStyle &style)
{
    QFont font(Face(style.family));
    font.setPixelSize(std::max<Micro>(1, EmOf(style)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

FontMetricsMicro ReportFonts::Metrics(const TextStyle &style)
{
    const QFontMetricsF metrics(Font(style));
    return {EmOf(style), roundMicro(metrics.ascent()), roundMicro(metrics.descent())};
}

Micro ReportFonts::TextWidth(const TextStyle &style, QStringView text)
{
    return roundMicro(QFontMetricsF(Font(style)).horizontalAdvance(text.toString()));
}

const QFontMetricsF &TextMeasure::MetricsOf(uint32_t style)
{
    if (metrics_.size() <= style)
        metrics_.resize(style + 1);
    if (!metrics_[style])
        metrics_[style] = std::make_unique<QFontMetricsF>(ReportFonts::Font(store_.Style(style)));
    return *metrics_[style];
}

Micro TextMeasure::Width(uint32_t style, QStringView text)
{
    return roundMicro(MetricsOf(style).horizontalAdvance(text.toString()));
}
