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
//   background, foreground      the application leaves or comes back to the screen
// Blank lines and text after # are ignored.
struct SessionScript {
  static constexpr size_t kMaxBytes = size_t{256} << 10;

  struct Command {
    enum class Kind { Tap, Drag, Wait, Key, Shot, ExpectNode, WaitNode, Background, Foreground };
    Kind kind = Kind::Wait;
    engine::Vec2 from;
    engine::Vec2 to;
    float seconds = 0;
    std::string text;  // key name, file or node name
    int line = 0;
  };

  std::vector<Command> commands;

  // Nothing, with `error` naming the line and what is wrong with it, when the text is not a script.
  static std::optional<SessionScript> parse(std::string_view text, std::string& error);
};
