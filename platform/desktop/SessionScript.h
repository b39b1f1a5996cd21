#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vec2.h"

// A session script: one command a line, coordinates in design units, times in seconds.
//   tap X Y                     press and release at a point
//   drag X1 Y1 X2 Y2 SECONDS    press, move in a straight line over that time, release
//   wait SECONDS                let the session run
//   key NAME                    a key press (escape, back)
//   shot FILE                   a PNG of the next frame drawn
//   expect-node NAME            fails the run unless a visible node of that name is on screen
//   wait-node SECONDS NAME      waits until a visible node of that name is on screen; fails the run
//                               when it has not come after that many seconds of real time (a
//                               server's answer takes real time, even when frames are --fast)
//   tap-node NAME               taps the middle of the first visible node of that name whose middle
//                               is on screen, wherever the layout has put it; fails the run if none is
//   wait-text SECONDS TEXT...   as wait-node, for a visible label whose text holds TEXT (the rest of
//                               the line, spaces and all)
//   tap-text TEXT...            taps the middle of the first visible label on screen whose text is
//                               exactly TEXT (a button's caption); fails the run if none is
//   background, foreground      the application leaves or comes back to the screen
//   wait-any SECONDS COND | ...  as wait-node, until the first of the conditions holds; a condition is
//                               `node NAME` (a visible node), `enabled NAME` (a visible node that
//                               takes taps: no disabled menu item on its way up) or `text TEXT` (a
//                               visible label holding TEXT)
//   if COND | ...               runs the lines up to its `else` or `end` only when one of the
//   else                        conditions holds now, the lines between `else` and `end` otherwise;
//   end                         blocks nest. A round whose course the server's bots choose plays
//                               either way.
//   while PASSES COND | ...     runs the lines up to its `end` again while one of the conditions
//                               holds when it is reached, PASSES times at most (1 to 10000); each
//                               pass takes a frame at least
// Blank lines and text after # are ignored.
struct SessionScript {
  static constexpr size_t kMaxBytes = size_t{256} << 10;
  static constexpr int kMaxPasses = 10000;

  struct Condition {
    enum class Kind { Node, Enabled, Text };
    Kind kind = Kind::Node;
    std::string what;  // the node's name or the label's text

    bool operator==(const Condition&) const = default;
  };

  struct Command {
    enum class Kind {
      Tap,
      Drag,
      Wait,
      Key,
      Shot,
      ExpectNode,
      WaitNode,
      TapNode,
      WaitText,
      TapText,
      Background,
      Foreground,
      WaitAny,
      If,
      Else,
      End,
      While
    };
    Kind kind = Kind::Wait;
    engine::Vec2 from;
    engine::Vec2 to;
    float seconds = 0;
    std::string text;  // key name, file, node name or label text; a condition's text as written
    int line = 0;
    std::vector<Condition> conditions;  // of wait-any, if and while
    int passes = 0;                     // a while's most
    size_t jump = 0;  // if, while: where a false condition goes on; else: past its end; end: the next line or its while
  };

  std::vector<Command> commands;

  // Nothing, with `error` naming the line and what is wrong with it, when the text is not a script.
  static std::optional<SessionScript> parse(std::string_view text, std::string& error);
};
