#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "slots/SymbolMeta.h"

// One winning payline: which line, how many reels the run covers (1..5) and the symbol it pays.
class LineResult : public engine::Ref {
 public:
  static LineResult* create();
  bool init() { return true; }

  ~LineResult() override = default;
  virtual int getLine() const { return line_; }
  virtual void setLine(int line) { line_ = line; }
  virtual int getCount() const { return count_; }
  virtual void setCount(int count) { count_ = count; }
  void setSymbol(SymbolMeta* symbol) { symbol_ = symbol; }
  SymbolMeta* getSymbol() const { return symbol_.get(); }

 private:
  int line_ = -1;
  int count_ = 0;
  engine::RefPtr<SymbolMeta> symbol_;
};
