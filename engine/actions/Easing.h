/*
 * Stateless curves that ActionEase.h binds as template arguments: those taking only t fit
 * EaseCurve, those with a rate fit EaseRateCurve.
 */
#pragma once

#include <cmath>

// The easing curves: each maps progress t in [0, 1] to eased progress, with f(0) = 0 and f(1) = 1,
// by the standard formulas.
namespace engine::easing {

inline float linear(float t) {
  return t;
}
inline float in(float t, float rate) {
  return std::pow(t, rate);
}
inline float out(float t, float rate) {
  // The inverse of in() for the same rate, which must not be 0.
  return std::pow(t, 1 / rate);
}
inline float inOut(float t, float rate) {
  // Doubling gives each half its own curve: with rate 2, t = 0.75 becomes 1.5 and yields 1 - 0.5 *
  // 0.25 = 0.875.
  t *= 2;
  return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}
inline float quadraticIn(float t) {
  return t * t;
}
inline float quadraticOut(float t) {
  return -t * (t - 2);
}
inline float quadraticInOut(float t) {
  return t < 0.5f ? 2 * t * t : -2 * t * t + 4 * t - 1;
}
inline float exponentialIn(float t) {
  // The power alone would give 2^-10, about 0.001, at t = 0.
  return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
inline float exponentialOut(float t) {
  return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
inline float exponentialInOut(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
}
inline float sineIn(float t) {
  return 1 - std::cos(t * static_cast<float>(M_PI) / 2);
}
inline float sineOut(float t) {
  return std::sin(t * static_cast<float>(M_PI) / 2);
}
inline float sineInOut(float t) {
  return -0.5f * (std::cos(static_cast<float>(M_PI) * t) - 1);
}
inline float backIn(float t) {
  constexpr float overshoot = 1.70158f;
  // Dips below 0 before rising: t = 0.5 gives about -0.088.
  return t * t * ((overshoot + 1) * t - overshoot);
}
inline float backOut(float t) {
  constexpr float overshoot = 1.70158f;
  // Shifted to [-1, 0], this mirrors backIn() and passes 1 before settling: t = 0.5 gives about
  // 1.088.
  t -= 1;
  return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

}  // namespace engine::easing
