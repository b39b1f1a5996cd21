/*
 * Gathers frame costs by screen and prints them as a table. record finds or adds the row for a
 * screen's name and appends the frame to it, with current_ remembering the row between calls. Each
 * frame's times are kept, because report works out its percentiles from the full set.
 */
#include "platform/desktop/FrameStats.h"

#include <cxxabi.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/Node.h"

std::string FrameStats::screenName(const engine::Node* scene) {
  if (!scene) return "(none)";
  const auto& children = scene->getChildren();
  // A scene without children is named after its own class.
  const engine::Node& node = children.empty() ? *scene : *children.front();
  const char* mangled = typeid(node).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free. If it fails, the mangled name
  // serves as the row's name.
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : mangled;
}

long FrameStats::peakResidentKiB() {
  rusage usage{};
  // Linux gives ru_maxrss in KiB. A failed call counts as 0, which cannot lower the maximum kept
  // in record.
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// Takes a copy because nth_element reorders it; the caller's samples stay in frame order.
float FrameStats::percentile(std::vector<float> samples, double q) {
  if (samples.empty()) return 0;
  // The 50th percentile of 5 samples: 2.5 rounds up to rank 3, index 2. The clamp keeps the rank
  // between 1 and the sample count.
  const auto rank = static_cast<size_t>(std::ceil(q / 100 * static_cast<double>(samples.size())));
  const size_t at = std::clamp<size_t>(rank, 1, samples.size()) - 1;
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

void FrameStats::record(const std::string& screen, float milliseconds, float stepMilliseconds, size_t drawCalls,
                        std::chrono::steady_clock::time_point now) {
  // The size test catches the first frame of all, when current_ is 0 but there is no row yet.
  if (current_ >= screens_.size() || screens_[current_].name != screen) {
    const auto found =
        std::find_if(screens_.begin(), screens_.end(), [&](const Screen& s) { return s.name == screen; });
    if (found == screens_.end()) {
      Screen added;
      added.name = screen;
      added.firstSeconds = std::chrono::duration<double>(now - start_).count();
      screens_.push_back(std::move(added));
      current_ = screens_.size() - 1;
    } else {
      current_ = static_cast<size_t>(found - screens_.begin());
    }
  }
  // Taken after any push_back, which may move the rows and leave an earlier reference dangling.
  Screen& row = screens_[current_];
  row.milliseconds.push_back(milliseconds);
  row.stepMilliseconds.push_back(stepMilliseconds);
  row.drawCalls += drawCalls;
  // The process's peak does not fall, so a row also carries what earlier screens reached.
  row.peakResidentKiB = std::max(row.peakResidentKiB, peakResidentKiB());
}

double FrameStats::firstSeconds(const std::string& screen) const {
  for (const Screen& s : screens_) {
    if (s.name == screen) return s.firstSeconds;
  }
  return -1;
}

std::string FrameStats::report(const std::string& renderer, int width, int height) const {
  std::string text = "# milliseconds a frame (the step and its drawing, GL finished); " + renderer + "; " +
                     std::to_string(width) + "x" + std::to_string(height) +
                     "\n# step: the frame before the GL was waited for; calls: draw calls a frame\n";
  char line[256];
  std::snprintf(line, sizeof line, "%-24s %9s %7s %7s %7s %7s %9s %7s %9s\n", "screen", "first_s", "frames", "p50_ms",
                "p99_ms", "max_ms", "step_p99", "calls", "peak_MiB");
  text += line;
  for (const Screen& s : screens_) {
    // No row is empty: record adds a row and its first sample in the same call, so there is a
    // longest frame and the division below has a count above zero.
    const float longest = *std::max_element(s.milliseconds.begin(), s.milliseconds.end());
    const double calls = static_cast<double>(s.drawCalls) / static_cast<double>(s.milliseconds.size());
    std::snprintf(line, sizeof line, "%-24s %9.2f %7zu %7.2f %7.2f %7.2f %9.2f %7.1f %9.1f\n", s.name.c_str(),
                  s.firstSeconds, s.milliseconds.size(), static_cast<double>(percentile(s.milliseconds, 50)),
                  static_cast<double>(percentile(s.milliseconds, 99)), static_cast<double>(longest),
                  static_cast<double>(percentile(s.stepMilliseconds, 99)), calls,
                  static_cast<double>(s.peakResidentKiB) / 1024);
    text += line;
  }
  std::snprintf(line, sizeof line, "peak resident memory: %.1f MiB\n", static_cast<double>(peakResidentKiB()) / 1024);
  text += line;
  return text;
}
