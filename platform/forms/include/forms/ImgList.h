#pragma once
// Image lists, and the process's named picture resources.
//
// A named picture resource is a Qt resource ":/pictures/<name>.bmp" or
// ":/pictures/<name>.png", so any library loaded into the process can supply
// one by compiling it into its resources.

#include "forms/Controls.h"

#include <QObject>
#include <QPixmap>
#include <QVector>

enum TResType { rtBitmap };

namespace zforms {
// The picture resource of that name; a null image when there is none.
QImage FindPictureResource(const QString &name);
}  // namespace zforms

// Images of one size, by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject *parent = nullptr);
    ~TImageList() override;

    int Width() const { return width_; }
    void SetWidth(int width);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Count() const { return int(images_.size()); }
    // The image at index; a null pixmap outside the list.
    QPixmap Image(int index) const;
    // Adds a picture (cut or padded to the list's size); returns its index.
    int Add(const QPixmap &image);
    // Adds the images a picture holds side by side, each the list's width, with
    // mask's pixels transparent; returns the index of the first.
    int AddMasked(const QImage &picture, TColor mask);
    void Clear();

    // Replaces the images with those of a named picture resource, cut into
    // images of the list's width, mask's pixels transparent; the list's height
    // becomes the picture's. False, and the list unchanged, when there is no
    // such resource.
    bool ResourceLoad(TResType type, const QString &name, TColor mask);

signals:
    // The images changed.
    void Changed();

private:
    int width_ = 16;
    int height_ = 16;
    QVector<QPixmap> images_;
};
