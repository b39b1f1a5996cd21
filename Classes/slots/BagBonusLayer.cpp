/*
 * Plays a round in which one of five covered prizes is picked. The multipliers are shuffled in
 * init, so the outcome of each bag is settled before the first tap; table, bag and hidden prize
 * label share one index. A tap uncovers all five prizes, pays the picked one through the base
 * class and slides the layer away, and picked_ keeps that from happening twice.
 */
#include "slots/BagBonusLayer.h"

#include <algorithm>

#include "core/Utils.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"

BagBonusLayer* BagBonusLayer::create(uint64_t bet, const std::string& settings) {
  return engine::create<BagBonusLayer>(bet, settings);
}

bool BagBonusLayer::init(uint64_t bet, const std::string& settings) {
  if (!initBonus(bet)) return false;
  const std::vector<int> parsed = parseSettings(settings);
  std::vector<int> values(kDefaultMultipliers.begin(), kDefaultMultipliers.end());
  // Only a list of exactly five replaces the defaults, since the copy below fills a five-slot
  // array and a longer list would overrun it.
  if (parsed.size() == 5) values = parsed;
  shuffle(values, shuffleSeed());
  std::copy(values.begin(), values.end(), multipliers_.begin());

  const float W = window_.width, H = window_.height;
  if (engine::Sprite* background = engine::Sprite::create("slots/bonusbg.jpg")) {
    const engine::Size size = background->getContentSize();
    // The larger ratio makes the picture cover the window, with the excess hanging over. A 500 x
    // 400 picture in a 1000 x 600 window has ratios 2 and 1.5, so it is drawn at 1000 x 800.
    background->setScale(std::max(W / size.width, H / size.height));
    background->setPosition(W / 2, H / 2);
    addChild(background);
  }
  engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("bonus_title.png");
  float textTop = H - 155;
  if (title) {
    title->setAnchorPoint(engine::Vec2(0.5f, 1));
    title->setPosition(W / 2, H - 155);
    addChild(title);
    textTop = H - 155 - title->getContentSize().height;
  }
  engine::Label* text = engine::Label::createWithSystemFont("Select your Lucky Bag to win chips", "Cooper Black", 38);
  text->setAnchorPoint(engine::Vec2(0.5f, 1));
  text->setPosition(W / 2, textTop - 10);
  addChild(text);

  engine::Menu* menu = engine::Menu::create();
  // With the menu at the origin, bag positions are also layer positions, which lets the prize
  // labels reuse them.
  menu->setPosition(0, 0);
  for (int i = 0; i < 5; ++i) {
    tables_[i] = engine::Sprite::createWithSpriteFrameName("bonus_table.png");
    bags_[i] = engine::MenuItemImage::createWithSpriteFrameNames("bonus_bag.png", "bonus_bag.png",
                                                                 [this, i](engine::Ref* s) { bagClicked(s, i); });
    if (!tables_[i] || !bags_[i]) {
      engine::log(engine::LogLevel::Error, "BagBonusLayer: the bag or table picture is missing");
      return false;
    }
    bags_[i]->setName("bonus_bag");
    // Spreads the five centres evenly between 170 and W - 170: for W = 1140 they are 200 apart, at
    // 170, 370, 570, 770 and 970.
    const float x = 170 + i * (W - 340) / 4;
    tables_[i]->setAnchorPoint(engine::Vec2(0.5f, 0));
    tables_[i]->setPosition(x, -30);
    addChild(tables_[i]);
    const engine::Rect table = tables_[i]->getBoundingBox();
    bags_[i]->setPosition(table.getMidX() - 5, table.getMidY() - 25);
    menu->addChild(bags_[i]);
    prizes_[i] =
        engine::Label::createWithSystemFont(Utils::fullCurrency(double(prize(multipliers_[i]))), "Cooper Black", 50);
    prizes_[i]->setPosition(bags_[i]->getPositionX(), bags_[i]->getPositionY() - 10);
    // Large prizes are wider than a table: shrunk to their table so that neighbours never overlap.
    const float width = prizes_[i]->getContentSize().width;
    if (width > table.size.width) prizes_[i]->setScale(table.size.width / width);
    prizes_[i]->setVisible(false);
    addChild(prizes_[i], 2);
  }
  addChild(menu, 1);
  return true;
}

void BagBonusLayer::bagClicked(engine::Ref*, int index) {
  if (picked_ || index < 0 || index >= 5) return;
  picked_ = true;
  for (int i = 0; i < 5; ++i) {
    bags_[i]->setEnabled(false);
    if (i == index) {
      bags_[i]->setVisible(false);
      prizes_[i]->setVisible(true);
    } else {
      bags_[i]->runAction(engine::FadeOut::create(0.5f));
      // Made transparent before it is shown, or the prize would flash at full strength ahead of
      // the fade.
      prizes_[i]->setOpacity(0);
      prizes_[i]->setVisible(true);
      prizes_[i]->runAction(engine::FadeIn::create(0.5f));
    }
  }
  playEffect("sound/winner.mp3");
  // The same calculation that filled the label, so the payment equals the amount shown: multiplier
  // 5 on a bet of 200 pays 1000.
  const uint64_t amount = prize(multipliers_[index]);
  pay(amount);
  snackbar("YOU WIN " + Utils::fullCurrency(double(amount)) + " COINS");
  slideAway(2, false);
}
