/*
 * Maps a hand's category to its display name; HighCard leaves the switch and shares the final
 * return with values outside the enum.
 */
#include "server/tables/teenpatti/HandValue.h"

namespace quorvin::server::teenpatti {

const char* categoryName(Category category) {
  switch (category) {
    case Category::Trail:
      return "TRAIL";
    case Category::PureSequence:
      return "PURE SEQUENCE";
    case Category::Sequence:
      return "SEQUENCE";
    case Category::Colour:
      return "COLOR";
    case Category::Pair:
      return "PAIR";
    case Category::HighCard:
      break;
  }
  return "HIGH CARD";
}

}  // namespace quorvin::server::teenpatti
