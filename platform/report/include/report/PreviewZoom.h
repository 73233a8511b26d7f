#pragma once
// The zoom of the preview: the whole page, the page's width, or a percentage
// of the page's actual size, in steps.

enum TQRZoomState {
    qrZoomToFit,    // the whole page in the window, as the window's size changes
    qrZoomToWidth,  // the page's width across the window, as the window's size changes
    qrZoomOther,    // a percentage of the actual size
};

namespace PreviewZoom {

constexpr int kMinPercent = 10;
constexpr int kMaxPercent = 400;

// The next step of the zoom above (steps > 0) or below (steps < 0) percent,
// `steps` times, within kMinPercent..kMaxPercent.
int Step(int percent, int steps);
int Clamp(int percent);

}  // namespace PreviewZoom
