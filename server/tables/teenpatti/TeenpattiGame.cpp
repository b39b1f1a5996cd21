/*
 * Fills one GameRules value for Teen Patti with plain settings and three callables; the two
 * factories build a new dealer or bot on each call and hand its ownership to the caller.
 */
#include "server/tables/teenpatti/TeenpattiGame.h"

#include "server/tables/teenpatti/TeenpattiBot.h"
#include "server/tables/teenpatti/TeenpattiDealer.h"
#include "server/tables/teenpatti/Variant.h"

namespace quorvin::server::tables {

GameRules teenpattiGame() {
  GameRules rules;
  rules.name = "teenpatti";
  // A count, not a highest number: 8 admits variants 0 to 7.
  rules.variants = teenpatti::kVariantCount;
  rules.variantField = VariantField::Teenpatti;
  rules.defaultStake = 100;
  // The boot deals a player in.
  rules.minimumBalance = [](int64_t stake) { return stake; };
  rules.makeDealer = [](DealerContext& table) { return std::make_unique<teenpatti::TeenpattiDealer>(table); };
  rules.makeBot = [] { return std::make_unique<teenpatti::TeenpattiBot>(); };
  return rules;
}

}  // namespace quorvin::server::tables
