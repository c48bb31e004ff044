#pragma once
// Window geometry is kept in twips; Qt places widgets in device-independent
// pixels. 15 twips to the pixel keeps the design's proportions at any scaling.

#include <QRect>

namespace kirsal::ui {

inline constexpr float kTwipsPerPixel = 15.0f;

inline int to_pixels(float twips) { return qRound(twips / kTwipsPerPixel); }
inline float to_twips(int pixels) { return static_cast<float>(pixels) * kTwipsPerPixel; }

inline QRect twips_rect(float left, float top, float width, float height) {
  return QRect(to_pixels(left), to_pixels(top), to_pixels(width), to_pixels(height));
}

}  // namespace kirsal::ui
