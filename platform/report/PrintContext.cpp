#include "PrintContext.h"

#include <QImage>
#include <QLocale>
#include <algorithm>
#include <atomic>

namespace {

// Distinct pictures remembered by their bytes during one run.
constexpr size_t kKnownPictures = 16;

}  // namespace

QRPrintContext::QRPrintContext(PageStore &store, QString reportTitle, QDateTime startedAt)
    : store_(store), measure_(store), reportTitle_(std::move(reportTitle)), startedAt_(std::move(startedAt))
{
    static std::atomic<uint64_t> runs{0};
    run_ = ++runs;
}

const QString &QRPrintContext::StartedDate()
{
    if (startedDate_.isNull())
        startedDate_ = QLocale::system().toString(startedAt_.date(), QLocale::ShortFormat);
    return startedDate_;
}

const QString &QRPrintContext::StartedTime()
{
    if (startedTime_.isNull())
        startedTime_ = QLocale::system().toString(startedAt_.time(), QLocale::ShortFormat);
    return startedTime_;
}

uint32_t QRPrintContext::StyleOf(const TQRPrintable *printable, const TextStyle &style)
{
    auto it = styles_.find(printable);
    if (it != styles_.end() && it->second.style.SameAs(style))
        return it->second.index;
    const uint32_t index = store_.AddStyle(style);
    styles_[printable] = {style, index};
    return index;
}

int64_t QRPrintContext::PictureOf(const QByteArray &bytes)
{
    for (const KnownPicture &known : pictures_)
        if (known.bytes.isSharedWith(bytes) || known.bytes == bytes)
            return known.index;
    int64_t index = -1;
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull()) {
        // Dots per metre to micrometres (1e6 a metre). A resolution below 25
        // or above 25,400 dots an inch is no resolution a picture means: 96
        // then. No picture is longer than ten metres.
        const auto lengthOf = [](int pixels, int dotsPerMeter) {
            const double perMeter = dotsPerMeter >= 1000 && dotsPerMeter <= 1000000 ? dotsPerMeter : 96 / 0.0254;
            return Micro(std::min(pixels * 1e6 / perMeter, 1e7) + 0.5);
        };
        index = store_.AddPicture(image, lengthOf(image.width(), image.dotsPerMeterX()),
                                  lengthOf(image.height(), image.dotsPerMeterY()));
    }
    if (pictures_.size() == kKnownPictures)
        pictures_.erase(pictures_.begin());
    pictures_.push_back({bytes, index});
    return index;
}
