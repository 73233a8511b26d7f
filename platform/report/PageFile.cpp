#include "report/PageFile.h"

#include "report/SaveFile.h"
#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <vector>

namespace {

constexpr quint32 kMagic = 0x5A515250;  // "ZQRP"
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// Ranges of what a page holds: ten metres of paper, a font of 1000 points, a
// picture of 16384 pixels a side and 64 million pixels.
constexpr qint32 kMaxLength = 10'000'000;
constexpr qint32 kMaxCentiPoints = 100'000;
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

// The fewest bytes each entry of a list takes in the file.
constexpr qint64 kStyleBytes = 4 + 4 + 1 + 4 + 4 + 3 * 4;
constexpr qint64 kPictureBytes = 2 * 4 + 4;
constexpr qint64 kPageBytes = 2 * 4 + 4 + 4;
constexpr qint64 kItemBytes = 4 + 4 + 5 * 4 + 2 * 4;

enum StyleFlag : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

QDataStream &operator<<(QDataStream &out, const MicroRect &r)
{
    return out << r.x << r.y << r.width << r.height;
}

void writeString(QDataStream &out, const QString &text)
{
    std::vector<char16_t> units(size_t(text.size()));
    qToBigEndian<char16_t>(text.constData(), text.size(), units.data());
    out << quint32(text.size());
    out.writeRawData(reinterpret_cast<const char *>(units.data()), int(units.size() * 2));
}

void writeBytes(QDataStream &out, const QByteArray &bytes)
{
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

class Reader {
public:
    explicit Reader(QIODevice &in) : in_(in), stream_(&in)
    {
        stream_.setVersion(kStreamVersion);
        stream_.setByteOrder(QDataStream::BigEndian);
    }

    [[noreturn]] void Refuse(const QString &what) { throw EReportError(what); }

    template <class T>
    T Read()
    {
        T value{};
        stream_ >> value;
        Check();
        return value;
    }
    // A count of UTF-16 code units, then the units.
    QString ReadString()
    {
        const quint32 length = Read<quint32>();
        if (qint64(length) * 2 > in_.bytesAvailable())
            Refuse(QStringLiteral("The file ends within a text: it is truncated or damaged"));
        QString value(qsizetype(length), Qt::Uninitialized);
        ReadRaw(value.data(), qint64(length) * 2);
        qFromBigEndian<char16_t>(value.constData(), length, value.data());
        return value;
    }
    // A count of bytes, then the bytes.
    QByteArray ReadBytes()
    {
        const quint32 length = Read<quint32>();
        if (qint64(length) > in_.bytesAvailable())
            Refuse(QStringLiteral("The file ends within a picture: it is truncated or damaged"));
        QByteArray value(qsizetype(length), Qt::Uninitialized);
        ReadRaw(value.data(), length);
        return value;
    }
    qint32 ReadLength(const char *what, qint32 min, qint32 max)
    {
        const qint32 v = Read<qint32>();
        if (v < min || v > max)
            Refuse(QStringLiteral("The %1 %2 lies outside its range").arg(QLatin1String(what)).arg(v));
        return v;
    }
    // A count of entries of at least `bytes` each, which must fit in what is left.
    quint32 ReadCount(const char *what, qint64 bytes)
    {
        const quint32 count = Read<quint32>();
        if (qint64(count) * bytes > in_.bytesAvailable())
            Refuse(QStringLiteral("The file is shorter than its %1 %2 need: it is truncated or damaged")
                       .arg(count)
                       .arg(QLatin1String(what)));
        return count;
    }
    bool AtEnd() const { return stream_.atEnd(); }

private:
    void ReadRaw(void *to, qint64 bytes)
    {
        if (stream_.readRawData(static_cast<char *>(to), int(bytes)) != bytes)
            Refuse(QStringLiteral("The file ends too early: it is truncated"));
    }
    void Check()
    {
        if (stream_.status() == QDataStream::ReadPastEnd)
            Refuse(QStringLiteral("The file ends too early: it is truncated"));
        if (stream_.status() != QDataStream::Ok)
            Refuse(QStringLiteral("The file is damaged"));
    }

    QIODevice &in_;
    QDataStream stream_;
};

QByteArray pngOf(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw EReportError(QStringLiteral("A picture could not be written: %1").arg(writer.errorString()));
    return bytes;
}

QImage imageOf(Reader &reader, const QByteArray &png)
{
    if (png.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader image(&buffer, "png");
    const QSize size = image.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
        || qint64(size.width()) * size.height() > kMaxPicturePixels)
        reader.Refuse(QStringLiteral("A picture of the file is damaged or too large"));
    QImage result = image.read();
    if (result.isNull() || result.size() != size)
        reader.Refuse(QStringLiteral("A picture of the file is damaged: %1").arg(image.errorString()));
    return result;
}

}  // namespace

void WritePageFile(const PageStore &pages, QIODevice &out)
{
    QDataStream s(&out);
    s.setVersion(kStreamVersion);
    s.setByteOrder(QDataStream::BigEndian);
    s << kMagic << kPageFileVersion << quint16(0);
    writeString(s, pages.title);

    s << quint32(pages.Styles().size());
    for (const TextStyle &style : pages.Styles()) {
        const quint8 flags = (style.bold ? Bold : 0) | (style.italic ? Italic : 0) | (style.underline ? Underline : 0)
                             | (style.strikeOut ? StrikeOut : 0);
        writeString(s, style.family);
        s << style.centiPoints << flags << quint32(style.color) << quint32(style.background) << style.em << style.ascent
          << style.descent;
    }
    s << quint32(pages.Pictures().size());
    for (const PagePicture &picture : pages.Pictures()) {
        s << picture.width << picture.height;
        writeBytes(s, pngOf(picture.image));
    }

    s << quint32(pages.PageCount());
    for (const Page &page : pages.Pages()) {
        s << page.width << page.height;
        writeString(s, page.texts);
        s << quint32(page.items.size());
        for (const PageItem &item : page.items)
            s << quint8(item.kind) << item.align << item.flags << item.reserved << item.ref << item.box << item.extent
              << item.textOffset << item.textLength;
    }
    if (s.status() != QDataStream::Ok)
        throw EReportError(QStringLiteral("The pages could not be written: %1").arg(out.errorString()));
}

PageStore ReadPageFile(QIODevice &in)
{
    Reader r(in);
    if (in.bytesAvailable() < 8 || r.Read<quint32>() != kMagic)
        r.Refuse(QStringLiteral("This is not a report page file"));
    const quint16 version = r.Read<quint16>();
    if (version > kPageFileVersion)
        r.Refuse(QStringLiteral("The file was written in page file format %1 by a newer version of the program; "
                                "this one reads format %2 and older")
                     .arg(version)
                     .arg(kPageFileVersion));
    if (version == 0)
        r.Refuse(QStringLiteral("This is not a report page file"));
    r.Read<quint16>();  // flags, none yet
    QString title = r.ReadString();

    std::vector<TextStyle> styles(r.ReadCount("styles", kStyleBytes));
    for (TextStyle &style : styles) {
        style.family = r.ReadString();
        style.centiPoints = r.ReadLength("font size", 1, kMaxCentiPoints);
        const quint8 flags = r.Read<quint8>();
        if (flags & ~(Bold | Italic | Underline | StrikeOut))
            r.Refuse(QStringLiteral("A text style has unknown settings"));
        style.bold = flags & Bold;
        style.italic = flags & Italic;
        style.underline = flags & Underline;
        style.strikeOut = flags & StrikeOut;
        style.color = r.Read<quint32>();
        style.background = r.Read<quint32>();
        style.em = r.ReadLength("font size", 0, kMaxLength);
        style.ascent = r.ReadLength("font ascent", 0, kMaxLength);
        style.descent = r.ReadLength("font descent", 0, kMaxLength);
    }

    std::vector<PagePicture> pictures(r.ReadCount("pictures", kPictureBytes));
    for (PagePicture &picture : pictures) {
        picture.width = r.ReadLength("picture width", 0, kMaxLength);
        picture.height = r.ReadLength("picture height", 0, kMaxLength);
        picture.image = imageOf(r, r.ReadBytes());
    }

    std::vector<Page> pages(r.ReadCount("pages", kPageBytes));
    for (Page &page : pages) {
        page.width = r.ReadLength("page width", 1, kMaxLength);
        page.height = r.ReadLength("page height", 1, kMaxLength);
        page.texts = r.ReadString();
        page.items.resize(r.ReadCount("items", kItemBytes));
        for (PageItem &item : page.items) {
            const quint8 kind = r.Read<quint8>();
            if (kind > PageItem::Picture)
                r.Refuse(QStringLiteral("An item of unknown kind %1").arg(kind));
            item.kind = PageItem::Kind(kind);
            item.align = r.Read<quint8>();
            item.flags = r.Read<quint8>();
            item.reserved = r.Read<quint8>();
            item.ref = r.Read<quint32>();
            item.box.x = r.ReadLength("position", -kMaxLength, kMaxLength);
            item.box.y = r.ReadLength("position", -kMaxLength, kMaxLength);
            item.box.width = r.ReadLength("width", -kMaxLength, kMaxLength);
            item.box.height = r.ReadLength("height", -kMaxLength, kMaxLength);
            item.extent = r.ReadLength("width", 0, kMaxLength);
            item.textOffset = r.Read<quint32>();
            item.textLength = r.Read<quint32>();
        }
    }
    if (!r.AtEnd())
        r.Refuse(QStringLiteral("The file holds more than its pages: it is damaged"));
    return PageStore::FromParts(std::move(title), std::move(styles), std::move(pictures), std::move(pages));
}

QByteArray PageFileBytes(const PageStore &pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WritePageFile(pages, buffer);
    return bytes;
}

PageStore PageStoreFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadPageFile(buffer);
}

void SavePageFile(const PageStore &pages, const QString &fileName)
{
    SaveFileWhole(fileName, [&](QIODevice &out) { WritePageFile(pages, out); });
}

PageStore LoadPageFile(const QString &fileName)
{
    QFile file(fileName);
    const auto refuse = [&](const QString &why) {
        throw EReportError(
            QStringLiteral("The file \"%1\" cannot be opened: %2").arg(QDir::toNativeSeparators(fileName), why));
    };
    if (!file.open(QIODevice::ReadOnly))
        refuse(file.errorString());
    try {
        return ReadPageFile(file);
    } catch (const EReportError &e) {
        refuse(e.Message());
    }
    return {};
}
