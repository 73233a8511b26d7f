#include "report/ExportHtml.h"

#include "EncodedWriter.h"
#include "report/ReportFonts.h"
#include "report/TextLines.h"

namespace {

QString mm(qint64 micro)
{
    return QString::number(micro / 1000.0, 'f', 2) + QStringLiteral("mm");
}

QString color(QRgb rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0'));
}

// Text content or an attribute value: markup characters as entities, control
// characters as blanks.
QString escaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            result += u"&amp;";
            break;
        case u'<':
            result += u"&lt;";
            break;
        case u'>':
            result += u"&gt;";
            break;
        case u'"':
            result += u"&quot;";
            break;
        case u'\'':
            result += u"&#39;";
            break;
        default:
            result += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u' ') : c;
        }
    }
    return result;
}

// A family name as a CSS string: only the characters a font name needs.
QString family(const QString &name)
{
    QString result;
    for (QChar c : name)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
            result += c;
    return QChar(u'\'') + result.trimmed() + QChar(u'\'');
}

QString fontOf(const TextStyle &style)
{
    QString families = family(style.family);
    const QString face = ReportFonts::MappedFace(style.family);
    if (!face.isEmpty())
        families += QStringLiteral(", ") + family(face);
    const QString generic = face.contains(u"Mono")    ? QStringLiteral("monospace")
                            : face.contains(u"Serif") ? QStringLiteral("serif")
                                                      : QStringLiteral("sans-serif");
    QString decoration;
    if (style.underline)
        decoration += u" underline";
    if (style.strikeOut)
        decoration += u" line-through";
    return QStringLiteral("font: %1%2%3pt %4, %5; line-height: %6; color: %7; background: %8;%9")
        .arg(style.italic ? QStringLiteral("italic ") : QString(), style.bold ? QStringLiteral("bold ") : QString(),
             QString::number(style.centiPoints / 100.0, 'g', 6), families, generic,
             mm(qint64(style.ascent) + style.descent), color(style.color),
             style.Opaque() ? color(style.background) : QStringLiteral("transparent"),
             decoration.isEmpty() ? QString() : QStringLiteral(" text-decoration:") + decoration + QChar(u';'));
}

}  // namespace

void WriteHtml(const PageStore &pages, QIODevice &out, QStringConverter::Encoding encoding)
{
    EncodedWriter w(out, encoding);
    w << u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\""
      << QString::fromLatin1(QStringConverter::nameForEncoding(encoding)) << u"\"/>\n<title>" << escaped(pages.title)
      << u"</title>\n<style>\n"
      << u"body { background: #808080; margin: 0; padding: 4mm 0; }\n"
      << u".page { position: relative; overflow: hidden; background: #ffffff; margin: 0 auto 4mm auto; }\n"
      << u".page div { position: absolute; white-space: pre; }\n"
      << u".r { text-align: right; }\n.c { text-align: center; }\n.k { overflow: hidden; }\n";
    for (size_t s = 0; s < pages.Styles().size(); ++s)
        w << u".s" << QString::number(s) << u" { " << fontOf(pages.Styles()[s]) << u" }\n";
    w << u"</style>\n</head>\n<body>\n";
    for (int p = 0; p < pages.PageCount(); ++p) {
        const Page &page = pages.PageAt(p);
        w << u"<div class=\"page\" id=\"page" << QString::number(p + 1) << u"\" style=\"width: " << mm(page.width)
          << u"; height: " << mm(page.height) << u";\">\n";
        for (const TextLine &line : TextLinesOf(pages, p))
            for (uint32_t i : line.items) {
                const PageItem &item = page.items[i];
                // A right-aligned text keeps its right edge and a centred one
                // its centre, whatever width a browser's face gives it.
                const bool clip = item.flags & TextClip;
                QString classes = QChar(u's') + QString::number(item.ref);
                if (item.Align() == TextAlign::Right)
                    classes += u" r";
                else if (item.Align() == TextAlign::Center)
                    classes += u" c";
                if (clip)
                    classes += u" k";
                QString place = item.Align() == TextAlign::Right
                                    ? QStringLiteral("right: ") + mm(qint64(page.width) - item.box.Right())
                                    : QStringLiteral("left: ") + mm(item.box.x);
                place +=
                    QStringLiteral("; top: ") + mm(item.box.y) + QStringLiteral("; height: ") + mm(item.box.height);
                if (clip || item.Align() == TextAlign::Center)
                    place += QStringLiteral("; width: ") + mm(item.box.width);
                w << u"<div class=\"" << classes << u"\" style=\"" << place << u";\">" << escaped(page.TextOf(item))
                  << u"</div>\n";
            }
        w << u"</div>\n";
    }
    w << u"</body>\n</html>\n";
}
