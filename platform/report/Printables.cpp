#include "report/Printables.h"

#include "PrintContext.h"
#include "data/DB.h"
#include "report/Bands.h"

#include <cmath>

namespace {

TextAlign textAlignOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return TextAlign::Right;
    case taCenter:
        return TextAlign::Center;
    case taLeftJustify:
        break;
    }
    return TextAlign::Left;
}

// The open dataset's field, or nullptr when there is nothing to read.
TField *fieldOf(TDataSet *dataSet, const QString &name)
{
    if (!dataSet || name.isEmpty() || !dataSet->Active())
        return nullptr;
    return dataSet->FieldByName(name);
}

MicroRect boxOf(const TQRPrintable &p, Micro originX, Micro originY)
{
    return {originX + MicroFromMm(p.Left()), originY + MicroFromMm(p.Top()), MicroFromMm(p.Width()),
            MicroFromMm(p.Height())};
}

}  // namespace

TQRPrintable::TQRPrintable(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TComponent(owner), band_(band), left_(def.left), top_(def.top), width_(def.width), height_(def.height),
      enabled_(def.enabled), visible_(def.visible)
{
    SetName(def.name);
    if (band_)
        band_->printables_.push_back(this);
}

TQRPrintable::~TQRPrintable()
{
    if (band_)
        std::erase(band_->printables_, this);
}

TQRCustomLabel::TQRCustomLabel(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRPrintable(owner, band, def), font_(def.font), alignment_(def.alignment), autoSize_(def.autoSize),
      transparent_(def.transparent), color_(def.color)
{}

void TQRCustomLabel::Print(QRPrintContext &context, Micro originX, Micro originY)
{
    TextInto(context, text_);
    if (text_.isEmpty())
        return;
    if (printed_.run != context.Run() || printed_.font != font_ || printed_.transparent != transparent_
        || printed_.color != color_) {
        TextStyle style;
        style.family = font_.Name;
        style.centiPoints = int32_t(std::lround(font_.Size * 100));
        style.bold = font_.Style & fsBold;
        style.italic = font_.Style & fsItalic;
        style.underline = font_.Style & fsUnderline;
        style.strikeOut = font_.Style & fsStrikeOut;
        style.color = font_.Color;
        style.background = transparent_ ? qRgba(255, 255, 255, 0) : (color_ | 0xff000000u);
        printed_ = {context.Run(), font_, transparent_, color_, context.StyleOf(this, style), QString(), 0};
    }
    const uint32_t s = printed_.index;
    if (text_ != printed_.text) {
        printed_.width = context.Measure().Width(s, text_);
        std::swap(printed_.text, text_);  // each keeps its room for the next print
    }
    const QStringView text = printed_.text;
    const Micro width = printed_.width;

    MicroRect box = boxOf(*this, originX, originY);
    uint8_t flags = 0;
    if (autoSize_) {
        if (alignment_ == taRightJustify)
            box.x = box.Right() - width;
        else if (alignment_ == taCenter)
            box.x += (box.width - width) / 2;
        box.width = width;
    } else {
        flags = TextClip;
    }
    context.Store().AddText(box, s, text, width, textAlignOf(alignment_), flags);
}

TQRLabel::TQRLabel(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRCustomLabel(owner, band, def), caption_(def.caption)
{}

QString TQRLabel::Text(QRPrintContext &) const
{
    return caption_;
}

TQRDBText::TQRDBText(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRCustomLabel(owner, band, def), dataSet_(def.dataSet), dataField_(def.dataField)
{}

void TQRDBText::SetDataSet(TDataSet *dataSet)
{
    dataSet_ = dataSet;
    fieldsStamp_ = 0;
}

void TQRDBText::SetDataField(const QString &field)
{
    dataField_ = field;
    fieldsStamp_ = 0;
}

const TField *TQRDBText::field() const
{
    if (!dataSet_ || dataField_.isEmpty() || !dataSet_->Active())
        return nullptr;
    const uint64_t stamp = dataSet_->Fields().Stamp();
    if (stamp != fieldsStamp_) {
        field_ = dataSet_->FieldByName(dataField_);
        fieldsStamp_ = stamp;
    }
    return field_;
}

QString TQRDBText::Text(QRPrintContext &) const
{
    const TField *f = field();
    return f ? f->DisplayText() : QString();
}

void TQRDBText::TextInto(QRPrintContext &, QString &text) const
{
    if (const TField *f = field())
        f->DisplayText(text);
    else
        text = QString();
}

TQRDBImage::TQRDBImage(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRPrintable(owner, band, def), dataSet_(def.dataSet), dataField_(def.dataField), stretch_(def.stretch)
{}

void TQRDBImage::Print(QRPrintContext &context, Micro originX, Micro originY)
{
    const TField *field = fieldOf(dataSet_, dataField_);
    if (!field || field->IsNull())
        return;
    const int64_t picture = context.PictureOf(field->AsBytes());
    if (picture < 0)
        return;
    context.Store().AddPicture(boxOf(*this, originX, originY), uint32_t(picture),
                               stretch_ ? PictureFit::Stretch : PictureFit::Center);
}

TQRShape::TQRShape(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRPrintable(owner, band, def), shape_(def.shape), penWidth_(def.penWidth)
{}

void TQRShape::Print(QRPrintContext &context, Micro originX, Micro originY)
{
    // A pen is as wide as that many pixels of a 96 dpi screen.
    const Micro pen = Micro(std::lround(penWidth_ * 25400.0 / 96.0));
    const MicroRect box = boxOf(*this, originX, originY);
    switch (shape_) {
    case qrsHorLine: {
        const Micro y = box.y + box.height / 2;
        context.Store().AddLine(box.x, y, box.Right(), y, pen, penColor_);
        break;
    }
    }
}
