#pragma once
// What a band prints: labels, data texts, data images and shapes.
//
// A printable is placed in its band in millimetres from the band's top left
// corner. Texts print on one line in their font: an auto-size text is as wide
// as its text (a right-aligned one keeps the right edge of its box, a centred
// one its centre); a fixed one keeps its box, aligned in it and cut at its
// edges. An opaque text fills its box with its colour first. A printable
// prints when it is both Enabled and Visible.
//
// Printables are declared as data, one TQRPrintableDef each; every member has
// a default, so a designated initializer names only what it sets:
//   {.name = "QRLblNIT", .left = 116.68, .top = 4.76, .width = 6.09,
//    .height = 3.70, .font = {"Times New Roman", 8, fsBold}, .caption = "NIT:"}

#include "data/DB.h"
#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/ExtCtrls.h"
#include "report/PageStore.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class TQRCustomBand;
class QRPrintContext;

enum TFontStyle : uint8_t { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
using TFontStyles = uint8_t;

// The colour of window text, as printed.
inline constexpr TColor clWindowText = clBlack;

struct TQRFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;  // points
    TFontStyles Style = 0;
    TColor Color = clBlack;

    bool operator==(const TQRFont &) const = default;
};

enum TQRSysDataType { qrsReportTitle, qrsPageNumber, qrsDate, qrsTime, qrsDetailCount };
enum TQRShapeType { qrsHorLine };

struct TQRPrintableDef {
    QString name{};
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    TQRFont font{};
    TAlignment alignment = taLeftJustify;
    bool autoSize = true;
    bool transparent = false;
    TColor color = clWhite;  // the background of an opaque text
    bool enabled = true;
    bool visible = true;
    // Labels.
    QString caption{};
    // Data texts and data images: the field named dataField of dataSet's
    // current row, read when the band prints.
    TDataSet *dataSet = nullptr;
    QString dataField{};
    // System data.
    TQRSysDataType data = qrsReportTitle;
    // Data images: centred in the frame at their own size, or stretched to it.
    bool stretch = false;
    // Shapes: the pen's width in screen pixels (96 to the inch).
    TQRShapeType shape = qrsHorLine;
    int penWidth = 1;
};

class TQRPrintable : public TComponent {
public:
    // Owned by owner (the report form), printed by band.
    TQRPrintable(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);
    ~TQRPrintable() override;

    TQRCustomBand *Band() const { return band_; }

    double Left() const { return left_; }
    void SetLeft(double mm) { left_ = mm; }
    double Top() const { return top_; }
    void SetTop(double mm) { top_ = mm; }
    double Width() const { return width_; }
    void SetWidth(double mm) { width_ = mm; }
    double Height() const { return height_; }
    void SetHeight(double mm) { height_ = mm; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Adds what the printable shows to the page being built, its band's top
    // left corner at origin. Raises what reading its data raises.
    virtual void Print(QRPrintContext &context, Micro originX, Micro originY) = 0;

private:
    friend class TQRCustomBand;
    TQRCustomBand *band_;
    double left_;
    double top_;
    double width_;
    double height_;
    bool enabled_;
    bool visible_;
};

// A printable of one line of text.
class TQRCustomLabel : public TQRPrintable {
public:
    TQRCustomLabel(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    const TQRFont &Font() const { return font_; }
    TQRFont &Font() { return font_; }
    void SetFont(const TQRFont &font) { font_ = font; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on) { autoSize_ = on; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    // The text it prints now.
    virtual QString Text(QRPrintContext &context) const = 0;
    // Text into text, whose room a printable may reuse.
    virtual void TextInto(QRPrintContext &context, QString &text) const { text = Text(context); }
    void Print(QRPrintContext &context, Micro originX, Micro originY) override;

private:
    TQRFont font_;
    TAlignment alignment_;
    bool autoSize_;
    bool transparent_;
    TColor color_;
    // The store's style that the last print of a run made, kept while the
    // run, the font and the background stay, and the last text measured in
    // it.
    struct PrintedStyle {
        uint64_t run = 0;
        TQRFont font;
        bool transparent = false;
        TColor color = 0;
        uint32_t index = 0;
        QString text;
        Micro width = 0;
    } printed_;
    QString text_;  // the text of this print
};

class TQRLabel : public TQRCustomLabel {
public:
    TQRLabel(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }
    QString Text(QRPrintContext &context) const override;

private:
    QString caption_;
};

// The display text of a field of a dataset's current row; nothing without a
// dataset, a field name or an open dataset. A field the dataset does not
// have raises.
class TQRDBText : public TQRCustomLabel {
public:
    TQRDBText(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);
    const QString &DataField() const { return dataField_; }
    void SetDataField(const QString &field);
    QString Text(QRPrintContext &context) const override;
    void TextInto(QRPrintContext &context, QString &text) const override;

private:
    const TField *field() const;

    QPointer<TDataSet> dataSet_;
    QString dataField_;
    // The field found by name, while the dataset's fields keep this stamp.
    mutable TField *field_ = nullptr;
    mutable uint64_t fieldsStamp_ = 0;
};

// A picture held by a field of a dataset's current row (PNG, BMP, JPEG, ...);
// nothing when the field is null or holds no picture. Unless stretched to its
// frame, a picture is centred in it at its own size (its pixels at its
// resolution, 96 to the inch when it carries none) and cut at its edges.
class TQRDBImage : public TQRPrintable {
public:
    TQRDBImage(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    const QString &DataField() const { return dataField_; }
    void SetDataField(const QString &field) { dataField_ = field; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; }

    void Print(QRPrintContext &context, Micro originX, Micro originY) override;

private:
    QPointer<TDataSet> dataSet_;
    QString dataField_;
    bool stretch_;
};

// A line across the middle of its box.
class TQRShape : public TQRPrintable {
public:
    TQRShape(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    TQRShapeType Shape() const { return shape_; }
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width) { penWidth_ = width; }
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor color) { penColor_ = color; }

    void Print(QRPrintContext &context, Micro originX, Micro originY) override;

private:
    TQRShapeType shape_;
    int penWidth_;
    TColor penColor_ = clBlack;
};
