#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "slots/SymbolMeta.h"

namespace engine {
class Sprite;
}

// One copy of a symbol on a reel: its picture, fitted into the cell and centred, never stretched
// out of proportion. Anchored at its centre.
class Symbol : public engine::Node {
 public:
  static Symbol* create(SymbolMeta* meta);

  using engine::Node::init;
  bool init(SymbolMeta* meta) { return initWithMeta(meta); }
  bool initWithMeta(SymbolMeta* meta);

  SymbolMeta* getMeta() const { return meta_.get(); }
  engine::Sprite* getSprite() const { return sprite_.get(); }
  virtual void setSize(const engine::Size& size);

 private:
  engine::RefPtr<SymbolMeta> meta_;
  engine::RefPtr<engine::Sprite> sprite_;
};
