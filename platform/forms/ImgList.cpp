#include "forms/ImgList.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace zforms {

QImage FindPictureResource(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    for (const char *extension : {".bmp", ".png"}) {
        const QString path = QStringLiteral(":/pictures/") + name + QLatin1String(extension);
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

}  // namespace zforms

TImageList::TImageList(QObject *parent) : QObject(parent) {}

TImageList::~TImageList() = default;

void TImageList::SetWidth(int width)
{
    if (width == width_ || width <= 0)
        return;
    width_ = width;
    Clear();
}

void TImageList::SetHeight(int height)
{
    if (height == height_ || height <= 0)
        return;
    height_ = height;
    Clear();
}

QPixmap TImageList::Image(int index) const
{
    return index >= 0 && index < images_.size() ? images_.at(index) : QPixmap();
}

int TImageList::Add(const QPixmap &image)
{
    QPixmap sized(width_, height_);
    sized.fill(Qt::transparent);
    {
        QPainter p(&sized);
        p.drawPixmap(0, 0, image);
    }
    images_.append(sized);
    emit Changed();
    return int(images_.size()) - 1;
}

int TImageList::AddMasked(const QImage &picture, TColor mask)
{
    const int first = int(images_.size());
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mask | 0xff000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xff000000u) == key && qAlpha(line[x]) == 255)
                line[x] = 0;
    }
    for (int x = 0; x + width_ <= image.width(); x += width_)
        images_.append(QPixmap::fromImage(image.copy(x, 0, width_, image.height())));
    emit Changed();
    return first;
}

void TImageList::Clear()
{
    if (images_.isEmpty())
        return;
    images_.clear();
    emit Changed();
}

bool TImageList::ResourceLoad(TResType type, const QString &name, TColor mask)
{
    if (type != rtBitmap)
        return false;
    const QImage picture = zforms::FindPictureResource(name);
    if (picture.isNull() || picture.width() < width_)
        return false;
    images_.clear();
    height_ = picture.height();
    AddMasked(picture, mask);
    return true;
}
