/*
 * Pairs of calls measure a delay: the first stores a steady-clock time, the second prints the
 * difference to stderr, or nothing if the first never came. The state is unlocked globals, so
 * calls belong on one thread.
 */
#include "app/startup_timings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace sonavi::ui::startup_timings {
namespace {

using Clock = std::chrono::steady_clock;

bool Enabled() {
  // Read once, at the first call; unset, empty or starting with 0 means off.
  static const bool enabled = [] {
    const char* value = std::getenv("SONAVI_TIMINGS");
    return value != nullptr && *value != '\0' && *value != '0';
  }();
  return enabled;
}

std::optional<Clock::time_point> g_start;
std::optional<Clock::time_point> g_firstTick;
bool g_reported = false;

long long Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

void NoteProgramStart() {
  if (Enabled() && !g_start) g_start = Clock::now();
}

void NoteFirstTick() {
  // The view calls this on every tick; the stored time keeps later ones out.
  if (!Enabled() || g_firstTick) return;
  g_firstTick = Clock::now();
  if (g_start)
    std::fprintf(stderr, "sonavi: first tick %lld ms after start\n", Milliseconds(*g_start, *g_firstTick));
}

void NoteFirstSpectrumColumn() {
  // A column before the first tick leaves g_reported false, so a later one still reports.
  if (!Enabled() || g_reported || !g_firstTick) return;
  g_reported = true;
  std::fprintf(stderr, "sonavi: first spectrum column on screen %lld ms after the first tick\n",
               Milliseconds(*g_firstTick, Clock::now()));
}

namespace {
std::optional<Clock::time_point> g_linkPress;
}  // namespace

void NoteLinkPress() {
  // A second press before dispatch replaces the first.
  if (Enabled()) g_linkPress = Clock::now();
}

void NoteLinkDispatch() {
  if (!Enabled() || !g_linkPress) return;
  const long long micros =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *g_linkPress).count();
  g_linkPress.reset();
  // Zero padding matters: 12005 microseconds print as 12.005, not 12.5.
  std::fprintf(stderr, "sonavi: textbook link press to dispatch %lld.%03lld ms\n", micros / 1000,
               micros % 1000);
}

}  // namespace sonavi::ui::startup_timings
