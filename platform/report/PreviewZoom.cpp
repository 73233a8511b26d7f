#include "report/PreviewZoom.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kSteps[] = {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};

}  // namespace

int PreviewZoom::Clamp(int percent)
{
    return std::clamp(percent, kMinPercent, kMaxPercent);
}

int PreviewZoom::Step(int percent, int steps)
{
    percent = Clamp(percent);
    for (; steps > 0; --steps) {
        const int *next = std::upper_bound(std::begin(kSteps), std::end(kSteps), percent);
        percent = next == std::end(kSteps) ? kMaxPercent : *next;
    }
    for (; steps < 0; ++steps) {
        const int *next = std::lower_bound(std::begin(kSteps), std::end(kSteps), percent);
        percent = next == std::begin(kSteps) ? kMinPercent : *(next - 1);
    }
    return percent;
}
