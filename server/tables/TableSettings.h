#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvin::server::tables {

// How the tables run. The defaults are a real floor's; tests set the times to 0.
struct TableSettings {
  double roundStartDelay = 3;   // seconds from a full enough table (or a round's end) to the next round
  double resultPause = 3;       // seconds a game that asks for it keeps its result shown before ROUND_OVER
  double botThinkTime = 1.5;    // a bot's mean think time in seconds (each move takes 0.5 to 1.5 times it)
  // Multiplies every bot's think time, the framework's and a game's own (Rummy's): demos and load
  // runs play whole rounds in seconds. A human's turn time is never scaled.
  double botThinkScale = 1;
  static constexpr double kMinBotThinkScale = 0.01;
  static constexpr double kMaxBotThinkScale = 10;
  double reconnectGrace = 60;   // seconds a disconnected player's seat is kept for him
  double ticketLifetime = 120;  // seconds a ticket may wait for its first connection
  int maxMissedTurns = 3;       // turns run out in a row before a KICK
  int botFill = 3;              // a table with fewer than two humans gets bots up to this many players
  size_t maxNameBytes = 64;     // longer names and avatars are refused at the door
  size_t maxChatBytes = 160;    // chat lines are cut to this
  int threads = 1;              // threads running the tables
  std::vector<std::string> botNames = {"Aarav", "Priya", "Rohan", "Meera", "Kabir", "Ananya", "Vikram", "Isha",
                                       "Arjun", "Sana", "Dev", "Tara"};
  // Built-in faces of the avatar sheet.
  std::vector<std::string> botAvatars = {"guy_1.jpg", "guy_2.jpg", "guy_3.jpg", "guy_4.jpg",  "guy_5.jpg",  "guy_6.jpg",
                                         "guy_7.jpg", "guy_8.jpg", "guy_9.jpg", "guy_10.jpg", "guy_11.jpg", "guy_12.jpg"};
};

}  // namespace quorvin::server::tables
