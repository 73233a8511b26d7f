#pragma once
// A scroll bar whose new value repaints only the slider's old and new
// places: the preview's bars move on every page turn, and painting a whole
// bar costs about as much as the rest of the window's changes.

#include <QRect>
#include <QScrollBar>

class PreviewScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit PreviewScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect sliderRect() const;
    bool atEnd() const;

    QRect painted_;  // where the slider is on screen
    bool paintedAtEnd_ = true;
};
