#pragma once

#include "server/tables/TableDealer.h"

#include <map>
#include <string>

namespace quorvin::server::tables {

// The games that have tables, by name.
class GameCatalog {
 public:
  // Every game whose dealer is built in: each server/tables/<game>/<Game>Game.h declares
  // `GameRules <game>Game();`, and StandardGames.cpp adds it.
  static GameCatalog standard();

  void add(GameRules rules) { games_[rules.name] = std::move(rules); }
  const GameRules* find(const std::string& name) const;
  bool empty() const { return games_.empty(); }

 private:
  std::map<std::string, GameRules> games_;
};

}  // namespace quorvin::server::tables
