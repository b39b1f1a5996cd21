// A slot machine's description: nothing may crash, and what is read must stay within its caps: at
// most 64 symbols, 0..500 copies of each on a reel, whole free-spin counts, a scratch card of nine
// cells, twelve wheel sectors, finite layout and par-sheet figures, and grids that evaluate to at
// most 13 lines.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/resources/PlistReader.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotLines.h"
#include "slots/SlotMachine.h"
#include "slots/SlotParSheet.h"
#include "slots/SlotSpinDistribution.h"
#include "slots/SpinBonusLayer.h"

namespace {

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG, and the
// fuzzer sees a broken rule as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression installs the silent log sink while the static is initialised, so that
  // happens once per process and not for each input.
  static const bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
  (void)quiet;
  engine::AutoreleasePool pool;
  engine::Value root;
  // Bytes that are no plist, or whose root is not a map, end here; everything below starts from
  // asValueMap().
  if (!engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), root, "fuzz") ||
      root.getType() != engine::Value::Type::Map) {
    return 0;
  }
  const SlotMachine machine = SlotMachine::fromValueMap(root.asValueMap());
  check(machine.getSymbols().size() <= SlotMachine::kMaxSymbols);
  bool playable = true;
  for (const SymbolMeta* symbol : machine.getSymbols()) {
    check(symbol->getMinimumCountToWin() >= 1 && symbol->getMinimumCountToWin() <= SymbolMeta::kNeverPays);
    // Reels are counted from 0 to 4, while getWinning below takes the number of matching symbols,
    // 1 to 5.
    for (int reel = 0; reel < 5; ++reel)
      check(symbol->count(reel) >= 0 && symbol->count(reel) <= SymbolMeta::kMaxCount);
    for (int n = 1; n <= 5; ++n) check(symbol->getWinning(n) >= 0);
  }
  for (int spins : machine.getFreeSpins()) check(spins >= 0);
  for (float figure :
       {machine.getFrameWidth(), machine.getFrameHeight(), machine.getSeparatorY(), machine.getSeparatorCenter()})
    check(std::isfinite(figure));
  // Five or more symbols on each of the five reels are needed before the odds are computed; one
  // shorter reel makes the machine unplayable and ends the run after the bonus checks.
  for (int reel = 0; reel < 5; ++reel) playable = playable && machine.reelLength(reel) >= 5;

  check(ScratchBonusLayer::cellsFor(machine.getBonusSettings()).size() == 9);
  int jackpot = 0;
  // jackpot is there because sectorsFor takes it; only the number of sectors is checked.
  check(SpinBonusLayer::sectorsFor(machine.getBonusSettings(), jackpot).size() == 12);
  check(std::isfinite(SlotParSheet::bonusMultiplier(machine)));
  if (!playable) return 0;
  const SlotParSheet::Exact exact = SlotParSheet::exact(machine, false);
  check(std::isfinite(exact.lineReturn) && exact.lineReturn >= 0);
  // The 1e-9 leaves room for rounding: a probability summed in floating point can end slightly
  // above 1.
  check(exact.freeSpinTrigger >= 0 && exact.freeSpinTrigger <= 1 + 1e-9);
  check(exact.bonusTrigger >= 0 && exact.bonusTrigger <= 1 + 1e-9);
  // The distribution's mean must agree with the par sheet. Expected values add up even when lines
  // share cells, so 13 lines return 13 times one line's return. The tolerance grows with the mean:
  // at m.w = 99 it is 1e-6 * 100 = 0.0001.
  if (machine.getSymbols().size() <= 8) {
    const SlotSpinDistribution::Moments m = SlotSpinDistribution::moments(machine);
    check(std::isfinite(m.w2) && m.w2 >= 0 && std::fabs(m.w - exact.lineReturn * 13) <= 1e-6 * (1 + m.w));
  }
  // If free spins can win further ones at the same mean rate f, a paid spin leads to 1 / (1 - f)
  // spins on average, which stays below 2 for f under 0.5 and has no bound as f nears 1.
  if (exact.freeSpinsPerSpin < 0.5) {
    const SlotParSheet::Simulated sim = SlotParSheet::simulate(machine, 64, 1);
    check(sim.spins == 64 && std::isfinite(sim.total));
  }
  return 0;
}
