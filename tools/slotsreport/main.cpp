// quorvin-slots-report MACHINE [--spins N] [--seed S] [--no-big-win] [--resources DIR]
// Prints the par sheet of a slot machine: the exact figures from its strip counts and the same
// figures from N simulated spins through the game's own evaluation. --no-big-win leaves out the exact
// big-win frequency, which takes seconds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "slots/SlotMachine.h"
#include "slots/SlotParSheet.h"

// Exit codes: 0 when the figures agree or no simulation was asked for, 1 when the machine has no
// symbols, 2 for wrong arguments, and 3 when the simulation falls outside an interval.
int main(int argc, char** argv) {
  std::string machineName, resources = "build/Resources";
  unsigned long long spins = 10'000'000;
  unsigned seed = 20261224;
  bool noBigWin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--spins" && i + 1 < argc) {
      // Text that isn't a number reads as 0, which switches the simulation off just as "--spins 0"
      // does.
      spins = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--no-big-win") {
      noBigWin = true;
    } else if (arg == "--resources" && i + 1 < argc) {
      resources = argv[++i];
    } else if (machineName.empty() && arg[0] != '-') {
      machineName = arg;
    } else {
      std::fprintf(stderr,
                   "usage: quorvin-slots-report MACHINE [--spins N] [--seed S] [--no-big-win] [--resources DIR]\n");
      return 2;
    }
  }
  if (!SlotMachine::isPlainName(machineName)) {
    std::fprintf(stderr, "quorvin-slots-report: a machine name is letters, digits and underscores\n");
    return 2;
  }
  // The resource root has to be set before the machine is loaded, since its description is looked
  // up under it.
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(resources);
  engine::AutoreleasePool pool;
  const SlotMachine machine = SlotMachine::load(machineName);
  // An empty symbol list is taken as the sign that loading gave nothing usable, and the message
  // names the file and folder to check.
  if (machine.getSymbols().empty()) {
    std::fprintf(stderr, "quorvin-slots-report: no symbols in %s under %s\n",
                 SlotMachine::descriptionPath(machineName).c_str(), resources.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  SlotParSheet::Exact exact = SlotParSheet::exact(machine);
  // The clock is read between the stages so that the slow big-win figure is timed apart from the
  // rest of the exact sheet.
  const auto sheetEnd = std::chrono::steady_clock::now();
  if (!noBigWin) exact.bigWinFrequency = SlotParSheet::bigWinFrequency(machine);
  const auto exactEnd = std::chrono::steady_clock::now();
  SlotParSheet::Simulated simulated;
  if (spins > 0) simulated = SlotParSheet::simulate(machine, spins, seed);
  const auto end = std::chrono::steady_clock::now();
  // With 0 spins the null pointer tells format that there are no simulated figures to print.
  std::fputs(SlotParSheet::format(machineName, machine, exact, spins > 0 ? &simulated : nullptr).c_str(), stdout);
  const double sheetMs = std::chrono::duration<double, std::milli>(sheetEnd - start).count();
  const double bigWinMs = std::chrono::duration<double, std::milli>(exactEnd - sheetEnd).count();
  const double simSeconds = std::chrono::duration<double>(end - exactEnd).count();
  std::printf("exact computation: %.0f ms, and %.0f ms for the big-win frequency; simulation: %.1f s\n", sheetMs,
              bigWinMs, simSeconds);
  if (spins > 0) {
    const double gap = std::fabs(simulated.total - exact.total);
    std::printf("agreement: |simulated - exact| = %.4f %% %s the 99 %% interval (± %.4f %%)\n", gap * 100,
                gap <= simulated.confidence95 / 1.96 * 2.576 ? "within" : "OUTSIDE",
                simulated.confidence95 / 1.96 * 2.576 * 100);
    bool agree = gap <= simulated.confidence95 / 1.96 * 2.576;
    // NaN marks a frequency that wasn't computed, and the comparison is then left out.
    if (!std::isnan(exact.bigWinFrequency)) {
      // Every evaluated grid is an independent draw; the paid spins alone bound their number below.
      const double p = exact.bigWinFrequency, bigGap = std::fabs(simulated.bigWinFrequency - p);
      // The standard error of a proportion. With p = 0.01 and ten million spins the interval is
      // about 0.0081 %. Counting fewer draws than were made only widens it, so the test errs
      // towards agreement.
      const double interval = 2.576 * std::sqrt(p * (1 - p) / double(simulated.spins));
      std::printf("big-win agreement: |simulated - exact| = %.4f %% %s the 99 %% interval (± %.4f %%)\n", bigGap * 100,
                  bigGap <= interval ? "within" : "OUTSIDE", interval * 100);
      // Both tests have to pass for exit code 0.
      agree = agree && bigGap <= interval;
    }
    return agree ? 0 : 3;
  }
  return 0;
}
