#pragma once

// Start-up latency, reported on standard error when SONAVI_TIMINGS is set
// in the environment: from the program's start to the first simulation
// tick, and from the first tick to the first spectrum column on screen.
// Nothing is measured or printed otherwise.

namespace sonavi::ui::startup_timings {

void NoteProgramStart();
void NoteFirstTick();
// Reports once, when the first spectral strip has been painted.
void NoteFirstSpectrumColumn();
// A press on a textbook link that queued a command, and the main step that
// hands that command to the dispatcher: each such delay is reported.
void NoteLinkPress();
void NoteLinkDispatch();

}  // namespace sonavi::ui::startup_timings
