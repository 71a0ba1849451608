// Controls that arrive after the load (built by page scripts, swapped in by a
// single-page form, in a frame that loads later) are filled by the same
// rules, from the values that filled the page at its load, once each. The
// page's watchers (see GatherScript), and WebKit when form controls join a
// form, tell of changes; a burst of them is filled in one batch once it calms
// down: 100 ms after the last change, and never more than 500 ms after the
// first.
#pragma once

#include <glib.h>

#include "automation/extension/page_registry.h"

namespace quillorn {

inline constexpr gint64 kCalmMicroseconds = 100'000;
inline constexpr gint64 kLongestWaitMicroseconds = 500'000;

// When the late fill of a burst whose first change was at `first` and last at
// `last` is due (monotonic microseconds).
gint64 LateFillDue(gint64 first, gint64 last);

// The page's document changed: once it has had its fill, a late fill is due
// when the burst calms down.
void ScheduleLateFill(PageEntry& entry);

}  // namespace quillorn
