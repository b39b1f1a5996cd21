#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/ScrollViewDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
}  // namespace engine

// A vertically scrolling list of equally tall rows, slot 0 at the top: separators under every row
// but the last, a highlight (a tinted bar or a marker sprite) on the selected row, a text for an
// empty list and a tap callback. Fill it with reset() and then addItem() for each row; the highlight
// settings take effect at the next reset.
class QVListLayer : public engine::ScrollView, public engine::ScrollViewDelegate {
 public:
  static constexpr int kEmptyMessageTag = 212;
  static constexpr const char* kFont = "fonts/din_32.fnt";

  // (row index, row node, tap point in the row's own space) → whether the tap selects the row.
  using ItemClickedCallback = std::function<bool(int index, engine::Node* row, const engine::Vec2& point)>;

  static QVListLayer* create(const engine::Size& viewSize);

  using engine::ScrollView::init;
  bool init(const engine::Size& viewSize);

  void reset(int slots, float rowHeight);
  void addItem(engine::Node* row);
  // Null for an index that was not added.
  engine::Node* getItem(int index) const;
  int getItemCount() const { return static_cast<int>(rows_.size()); }
  // An index at or beyond the slot count changes nothing; a negative one moves the highlight out of
  // view.
  void selectItem(int index);
  int getSelectedItemIndex() const { return selectedIndex_; }

  void setItemSelectColor(const engine::Color4B& color);
  void setItemSelectSprite(const std::string& frame, int zOrder, const engine::Vec2& offset);
  void setDrawLine(bool drawLines) { drawLines_ = drawLines; }
  void setEmptyMessage(const std::string& message) { emptyMessage_ = message; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setItemOffset(const engine::Vec2& offset) { rowOffset_ = offset; }

  int getSlotCount() const { return slots_; }
  float getRowHeight() const { return rowHeight_; }
  engine::Sprite* getHighlight() const { return highlight_.get(); }
  bool hasScrolled() const { return scrolled_; }

  ItemClickedCallback itemClickedCallback;

  void scrollViewDidScroll(engine::ScrollView* view) override;
  void onEnter() override;
  void onExit() override;

 private:
  void addEmptyMessage();
  bool insideView(const engine::Vec2& worldPoint) const;
  bool tapBegan(engine::Touch* touch);
  void tapEnded(engine::Touch* touch);

  int slots_ = 0;
  float rowHeight_ = 64;
  std::vector<engine::RefPtr<engine::Node>> rows_;
  int selectedIndex_ = 0;
  engine::RefPtr<engine::Sprite> highlight_;
  std::string highlightFrame_ = "patch.png";
  bool useColor_ = true;
  engine::Color4B highlightColor_{200, 200, 200, 50};
  int highlightZOrder_ = 0;
  engine::Vec2 highlightOffset_;
  engine::Vec2 rowOffset_;
  bool drawLines_ = true;
  bool enabled_ = true;
  std::string emptyMessage_;
  bool scrolled_ = false;
  engine::RefPtr<engine::EventListenerTouchOneByOne> tapListener_;
};
