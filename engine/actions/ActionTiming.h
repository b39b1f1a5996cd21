#pragma once

namespace engine {

// Elapsed times are sums of float frame steps; an action or a part of a sequence due at t seconds
// ends on the frame whose sum comes within this much of t.
inline constexpr double kActionTimeTolerance = 1e-5;

}  // namespace engine
