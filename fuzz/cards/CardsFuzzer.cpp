// Card lists and grouped hands as the table servers send them: reading never crashes, and what is
// read writes back to a text that reads to the same cards, group for group.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "table/Card.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkSameCards(const CardList& a, const CardList& b) {
  check(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) check(a[i]->spec() == b[i]->spec() && a[i]->isWild() == b[i]->isWild());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargestText = 64 * 1024;
  if (size > kLargestText) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::AutoreleasePool pool;

  const CardList cards = Card::readList(text);
  const std::string listText = Card::writeList(cards);
  checkSameCards(cards, Card::readList(listText));
  check(Card::writeList(Card::readList(listText)) == listText);

  const std::vector<CardList> groups = Card::readGroups(text);
  const std::string groupsText = Card::writeGroups(groups);
  const std::vector<CardList> again = Card::readGroups(groupsText);
  check(again.size() == groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    check(!groups[i].empty());
    checkSameCards(groups[i], again[i]);
  }
  check(Card::writeGroups(again) == groupsText);
  return 0;
}
