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
// Blank lines and text after # are ignored.
struct SessionScript {
  static constexpr size_t kMaxBytes = size_t{256} << 10;

  struct Command {
    enum class Kind { Tap, Drag, Wait, Key, Shot, ExpectNode, WaitNode, TapNode, WaitText, TapText, Background, Foreground };
    Kind kind = Kind::Wait;
    engine::Vec2 from;
    engine::Vec2 to;
    float seconds = 0;
    std::string text;  // key name, file, node name or label text
    int line = 0;
  };

  std::vector<Command> commands;

  // Nothing, with `error` naming the line and what is wrong with it, when the text is not a script.
  static std::optional<SessionScript> parse(std::string_view text, std::string& error);
};
