/*
 * Plain storage for style values: each setter overwrites one field and its getter hands back a
 * copy, with no clamping, no notice to a reader and no link between the fields.
 */
#include "ui/QVSnackbarConfig.h"

engine::Color3B QVSnackbarConfig::getBgColor() const {
  return bgColor_;
}
void QVSnackbarConfig::setBgColor(const engine::Color3B& color) {
  bgColor_ = color;
}
engine::Color3B QVSnackbarConfig::getTextColor() const {
  return textColor_;
}
void QVSnackbarConfig::setTextColor(const engine::Color3B& color) {
  textColor_ = color;
}
bool QVSnackbarConfig::getLeft() const {
  return left_;
}
void QVSnackbarConfig::setLeft(bool left) {
  left_ = left;
}
bool QVSnackbarConfig::getSmall() const {
  return small_;
}
void QVSnackbarConfig::setSmall(bool small) {
  small_ = small;
}
float QVSnackbarConfig::getYPercent() const {
  return yPercent_;
}
// Any number is kept as given, so one outside 0 to 100 comes back unchanged.
void QVSnackbarConfig::setYPercent(float percent) {
  yPercent_ = percent;
}
float QVSnackbarConfig::getDuration() const {
  return duration_;
}
void QVSnackbarConfig::setDuration(float seconds) {
  duration_ = seconds;
}
