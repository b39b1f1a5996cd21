#pragma once

#include <vector>

#include "engine/base/Vec2.h"
#include "table/TPSeat.h"

// The Rummy rack: the local player's hand across the whole width of the window in groups, with
// tap-to-select and drag and drop between groups while selection is allowed. The spacing shrinks
// to fit the window; a card dragged above the lift height leaves its group until it comes down.
class TPCardsSeat : public TPSeat {
 public:
  static constexpr float kGroupGap = 100;
  static constexpr float kRackHeight = 200;

  struct Spot {
    int group = 0;
    int index = 0;
    bool operator==(const Spot&) const = default;
  };

  static TPCardsSeat* create(float yShift);
  using TPSeat::init;
  bool init(float yShift);

  void setChipsLayout(TPChipsLayout layout) override;
  void arrangeCards(float seconds) override;
  TPCardStyle getCardStyle() const override { return TPCardStyle::Big; }
  engine::Vec2 getCardsCenter() const override;

  void computeSpacings();
  float xForSpot(int group, int index) const;
  void searchForward(float x, int* group, int* index) const;
  void searchBackward(float x, int* group, int* index) const;

  float getSpacing() const { return spacing_; }
  float getLeftX() const { return leftX_; }
  float getLiftHeight() const { return liftHeight_; }
  float getYShift() const { return yShift_; }
  TPCard* getDraggedCard() const { return drag_.card.get(); }

 protected:
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  struct Drag {
    engine::RefPtr<TPCard> card;
    Spot spot;
    Spot start;
    size_t startGroups = 0;  // groups when the drag began: fewer later means the card's own went
    engine::Vec2 fingerStart;
    engine::Vec2 cardStart;
    float movement = 0;  // sum of the squared steps
    bool lifted = false;
  };

  void buildBackground();
  bool spotCovers(int group, int index, float x) const;
  void insertDragged(const Spot& spot);
  void takeOutDragged();
  void returnDraggedToStart();
  Spot spotOf(const TPCard* card) const;
  void endDrag();

  float yShift_ = 0;
  float spacing_ = 30;
  float leftX_ = 0;
  float liftHeight_ = 0;
  Drag drag_;
};
