/*
 * Turns script text into a flat list of commands in a single pass. parse strips the comment from a
 * line, splits it with words() and finds its row in kGrammar, which says how many numbers and what
 * text must follow; conditions() then breaks up the text of commands that test the scene. Blocks
 * become jump indices into the list, so whoever runs it needs no nesting of its own. The first
 * error ends parsing with a message and no script.
 */
#include "platform/desktop/SessionScript.h"

#include <charconv>
#include <cmath>

namespace {

// The words are views into line, not copies; callers rely on this when they span from one word to
// a later one by pointer to keep the spacing between. Treating \r as a blank lets files with CRLF
// line ends through.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave start at the end of the line; without this test they would add an
    // empty word and upset the argument count.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool number(std::string_view text, float& out) {
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole word must be used up, so "12px" fails, and isfinite turns away the "inf" and "nan"
  // that from_chars accepts.
  return status == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

struct Grammar {
  std::string_view name;
  SessionScript::Command::Kind kind;
  size_t numbers;  // leading numeric arguments
  bool text;       // one word after them
  bool rest;      // the text is the rest of the line
};

// A row may ask for at most five numbers, the size of n in parse; drag uses them all. A row with
// rest set needs text set as well, or its required word is not counted.
constexpr Grammar kGrammar[] = {
    {"tap", SessionScript::Command::Kind::Tap, 2, false, false},
    {"drag", SessionScript::Command::Kind::Drag, 5, false, false},
    {"wait", SessionScript::Command::Kind::Wait, 1, false, false},
    {"key", SessionScript::Command::Kind::Key, 0, true, false},
    {"shot", SessionScript::Command::Kind::Shot, 0, true, false},
    {"expect-node", SessionScript::Command::Kind::ExpectNode, 0, true, false},
    {"wait-node", SessionScript::Command::Kind::WaitNode, 1, true, false},
    {"tap-node", SessionScript::Command::Kind::TapNode, 0, true, false},
    {"wait-text", SessionScript::Command::Kind::WaitText, 1, true, true},
    {"tap-text", SessionScript::Command::Kind::TapText, 0, true, true},
    {"background", SessionScript::Command::Kind::Background, 0, false, false},
    {"foreground", SessionScript::Command::Kind::Foreground, 0, false, false},
    {"wait-any", SessionScript::Command::Kind::WaitAny, 1, true, true},
    {"if", SessionScript::Command::Kind::If, 0, true, true},
    {"else", SessionScript::Command::Kind::Else, 0, false, false},
    {"end", SessionScript::Command::Kind::End, 0, false, false},
    {"while", SessionScript::Command::Kind::While, 1, true, true},
};

// "node NAME | enabled NAME | text SOME TEXT": nothing, with `error` set, unless every alternative
// is one of the three forms.
std::optional<std::vector<SessionScript::Condition>> conditions(std::string_view text, std::string& error) {
  using Condition = SessionScript::Condition;
  std::vector<Condition> out;
  while (true) {
    // The split comes before the words are read, so a text cannot contain a bar, and a bar with
    // nothing after it fails as an empty condition.
    const size_t bar = text.find('|');
    const std::vector<std::string_view> parts = words(text.substr(0, bar));
    Condition condition;
    if (parts.size() >= 2 && parts[0] == "text") {
      condition.kind = Condition::Kind::Text;
      // Runs from the second word to the end of the last, so the spacing inside the text stays as
      // written.
      condition.what = std::string(parts[1].data(),
                                   static_cast<size_t>(parts.back().data() + parts.back().size() - parts[1].data()));
    } else if (parts.size() == 2 && (parts[0] == "node" || parts[0] == "enabled")) {
      condition.kind = parts[0] == "node" ? Condition::Kind::Node : Condition::Kind::Enabled;
      condition.what = std::string(parts[1]);
    } else {
      std::string written;
      for (std::string_view part : parts) written += (written.empty() ? "" : " ") + std::string(part);
      error = "\"" + written + "\" is not a condition (node NAME, enabled NAME or text TEXT)";
      return std::nullopt;
    }
    out.push_back(std::move(condition));
    if (bar == std::string_view::npos) return out;
    text = text.substr(bar + 1);
  }
}

}  // namespace

std::optional<SessionScript> SessionScript::parse(std::string_view text, std::string& error) {
  if (text.size() > kMaxBytes) {
    error = "the script is larger than " + std::to_string(kMaxBytes) + " bytes";
    return std::nullopt;
  }
  SessionScript script;
  // A stack of indices, innermost block last. Indices stay good when the command list grows, where
  // pointers might not.
  std::vector<size_t> openBlocks;  // the if or else commands still waiting for their end
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so messages match the line in the script.
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A # starts a comment even inside a text: "tap-text Level #3" looks for "Level".
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> parts = words(line);
    if (parts.empty()) continue;
    const auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
      return std::nullopt;
    };
    const Grammar* grammar = nullptr;
    for (const Grammar& g : kGrammar) {
      if (g.name == parts[0]) grammar = &g;
    }
    if (!grammar) return fail("unknown command \"" + std::string(parts[0]) + "\"");
    // "wait-text 5 Game over" wants 2 arguments, a number and a word, and has 3, which fits
    // because its row takes the rest; "wait 5 6" is refused.
    const size_t wanted = grammar->numbers + (grammar->text ? 1 : 0);
    const bool countFits = grammar->rest ? parts.size() - 1 >= wanted : parts.size() - 1 == wanted;
    if (!countFits) {
      return fail(std::string(grammar->name) + " takes " + (grammar->rest ? "at least " : "") +
                  std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s"));
    }
    float n[5] = {};
    for (size_t i = 0; i < grammar->numbers; ++i) {
      if (!number(parts[1 + i], n[i])) return fail("\"" + std::string(parts[1 + i]) + "\" is not a number");
    }
    Command command;
    command.kind = grammar->kind;
    command.line = lineNumber;
    switch (command.kind) {
      case Command::Kind::Tap:
        command.from = command.to = engine::Vec2(n[0], n[1]);
        break;
      case Command::Kind::Drag:
        command.from = engine::Vec2(n[0], n[1]);
        command.to = engine::Vec2(n[2], n[3]);
        command.seconds = n[4];
        break;
      case Command::Kind::Wait:
      case Command::Kind::WaitNode:
      case Command::Kind::WaitText:
      case Command::Kind::WaitAny:
        command.seconds = n[0];
        break;
      case Command::Kind::While:
        if (!(n[0] >= 1 && n[0] <= kMaxPasses && n[0] == std::floor(n[0]))) {
          return fail("a while's passes are a whole number from 1 to " + std::to_string(kMaxPasses));
        }
        // The range and whole-number test comes first, so this cast loses nothing; 2.5 has already
        // been refused.
        command.passes = static_cast<int>(n[0]);
        break;
      default:
        break;
    }
    if (command.seconds < 0) return fail("a time cannot be negative");
    if (grammar->rest) {
      // From the first word of the text to the end of the line, as written.
      const std::string_view& first = parts[1 + grammar->numbers];
      const std::string_view& last = parts.back();
      command.text = std::string(first.data(), static_cast<size_t>(last.data() + last.size() - first.data()));
    } else if (grammar->text) {
      command.text = std::string(parts.back());
    }
    using Kind = Command::Kind;
    if (command.kind == Kind::WaitAny || command.kind == Kind::If || command.kind == Kind::While) {
      std::string what;
      auto parsed = conditions(command.text, what);
      if (!parsed) return fail(what);
      command.conditions = std::move(*parsed);
    }
    // A false if or while goes on past its else or end, an else's lines go on past the end, and a
    // while's end goes back to the while.
    const size_t index = script.commands.size();
    if (command.kind == Kind::Else || command.kind == Kind::End) {
      if (openBlocks.empty()) return fail(std::string(grammar->name) + " without an if or while");
      Command& open = script.commands[openBlocks.back()];
      if (command.kind == Kind::Else && open.kind != Kind::If) {
        return fail(open.kind == Kind::Else ? "a second else" : "an else in a while");
      }
      open.jump = index + 1;
      // With an if at 0, else at 2 and end at 4, the else sends a false if to 3, and the end sends
      // the else to 5. With a while at 0 and its end at 2, a finished while goes to 3 and the end
      // back to 0. An else's own jump set here is provisional until its end replaces it.
      command.jump = open.kind == Kind::While ? openBlocks.back() : index + 1;
      // Popped before an else is pushed, so the else takes its if's place and the coming end
      // closes the else.
      openBlocks.pop_back();
    }
    if (command.kind == Kind::If || command.kind == Kind::Else || command.kind == Kind::While) {
      openBlocks.push_back(index);
    }
    script.commands.push_back(std::move(command));
  }
  if (!openBlocks.empty()) {
    // The innermost open block is the one reported, as it was opened last.
    const Command& open = script.commands[openBlocks.back()];
    const char* name = open.kind == Command::Kind::If ? "if" : open.kind == Command::Kind::Else ? "else" : "while";
    error = "line " + std::to_string(open.line) + ": " + name + " without an end";
    return std::nullopt;
  }
  return script;
}
