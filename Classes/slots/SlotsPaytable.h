#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/scene/LayerColor.h"
#include "slots/SymbolMeta.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Ref;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// The paged help popup of a machine: what each ordinary symbol pays (eight a page), a page on the
// bonus, scatter and wild symbols and a page with the 13 payline patterns.
class SlotsPaytable : public engine::LayerColor {
 public:
  static constexpr int kSymbolsPerPage = 8;
  static constexpr const char* kBonusText =
      "3 OR MORE BONUS SYMBOLS ANYWHERE ON AN ACTIVE PAYLINE ACTIVATES RANDOM BONUS ROUND";
  static constexpr const char* kScatterText =
      "AT LEAST 3 SCATTER SYMBOLS ANYWHERE ON THE REELS ACTIVATES FREE SPINS\n\n5 = 20 FREE SPINS \n4 = 10 FREE SPINS "
      "\n3 = 5 FREE SPINS";
  static constexpr const char* kWildText =
      "THE WILD SUBSTITUES ALL OTHER SYMBOLS ON THE REELS EXCEPT SCATTER AND BONUS";

  static SlotsPaytable* create(const std::string& machineName);
  using engine::LayerColor::init;
  bool init(const std::string& machineName);

  void selectPage(int page);
  void prevClicked(engine::Ref* sender);
  void nextClicked(engine::Ref* sender);
  void crossClicked(engine::Ref* sender);
  void showPatterns();
  void showWildBonusScatter();

  int getPage() const { return page_; }
  int pageCount() const { return symbolPages() + 2; }
  int symbolPages() const;
  // What the current page shows, for tests: the panel's content node.
  engine::Node* getContent() const { return content_.get(); }
  const engine::Vector<SymbolMeta*>& getOrdinary() const { return ordinary_; }

  void onEnter() override;
  void onExit() override;

 private:
  void showSymbols(int page);
  engine::Node* inset(float width, float height);

  std::string machineName_;
  std::string title_;
  engine::Vector<SymbolMeta*> ordinary_;
  engine::RefPtr<SymbolMeta> scatter_, bonus_, wild_;
  engine::RefPtr<engine::Scale9Sprite> panel_;
  engine::RefPtr<engine::Node> content_;
  std::vector<engine::RefPtr<engine::Sprite>> fullDots_;
  int page_ = 0;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
