// quorvin-load: a floor of scripted players against a running quorvin-server (see run.sh, which
// starts a fresh one). Prints the figures and exits 1 when a criterion failed, 2 on a bad command line.
#include "bench/load/LoadRun.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// The defaults quoted here are only text. The run takes its own from a default-constructed
// Options, so the two must be changed together.
constexpr const char* kUsage =
    "usage: quorvin-load --port N --database FILE [options]\n"
    "  --port N          the server's port on 127.0.0.1\n"
    "  --database FILE   the server's SQLite database, read at the end to reconcile the accounts\n"
    "  --server-pid PID  the server's process, whose resident memory is sampled every 10 s\n"
    "  --clients N       players (default 1000)\n"
    "  --tables N        tables, five players at most each, the games in turn (default 200)\n"
    "  --seconds S       how long they play (default 600)\n"
    "  --think S         a player's mean think time before a move (default 1)\n"
    "  --drain S         the longest wait for the last rounds to end (default 180)\n"
    "  --seed N          the players' choices (default 1)\n"
    "  --latency-limit MS  the p99 action-to-broadcast the run must stay under (default 20; 0: not judged)\n";

// Accepts the text only if the number uses up all of it: "10" passes, while "10s", an empty text,
// a leading plus sign or a number too large for the type is refused.
template <typename Number>
bool parse(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  quorvin::load::LoadRun::Options options;
  // Flags come in pairs with their values and in any order; when one is repeated, the last one
  // counts.
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Looked at before a value is demanded, so that help works as the last argument. Directly
    // after another flag it is taken as that flag's value.
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The last argument stands alone here, and whether it is known has not been checked yet, so
    // the message names both possibilities.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "quorvin-load: %s needs a value or is unknown\n%s", argv[i], kUsage);
      return 2;
    }
    // Steps past the value as well, which is why the error message below finds the flag at i - 1
    // and the value at i.
    const std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--port") {
      ok = parse(value, options.port);
    } else if (flag == "--database") {
      options.database = value;
    } else if (flag == "--server-pid") {
      ok = parse(value, options.serverPid);
    } else if (flag == "--clients") {
      // The range is tested only after a successful parse, so a default is never judged in place
      // of bad text.
      ok = parse(value, options.clients) && options.clients > 0;
    } else if (flag == "--tables") {
      ok = parse(value, options.tables) && options.tables > 0;
    } else if (flag == "--seconds") {
      ok = parse(value, options.seconds) && options.seconds > 0;
    } else if (flag == "--think") {
      // Zero is allowed here and for the latency limit, where it turns the judgement off; the
      // playing and drain times must be positive.
      ok = parse(value, options.thinkSeconds) && options.thinkSeconds >= 0;
    } else if (flag == "--drain") {
      ok = parse(value, options.drainSeconds) && options.drainSeconds > 0;
    } else if (flag == "--seed") {
      ok = parse(value, options.seed);
    } else if (flag == "--latency-limit") {
      ok = parse(value, options.latencyLimitMs) && options.latencyLimitMs >= 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "quorvin-load: bad %s %s\n%s", argv[i - 1], argv[i], kUsage);
      return 2;
    }
  }
  // Checked after the loop because clients and tables depend on each other and may come in either
  // order. Twelve players fit at three tables (12 against 15) but not at two (12 against 10).
  if (options.port == 0 || options.database.empty() || options.clients > 5 * options.tables) {
    std::fprintf(stderr, "quorvin-load: a port and a database are needed, and at most five players a table\n%s",
                 kUsage);
    return 2;
  }
  // A false result from the run becomes exit code 1, which keeps a failed criterion apart from the
  // 2 of a bad command line.
  return quorvin::load::LoadRun(options).run() ? 0 : 1;
}
