// One fill of a page in the web process: the gather script, the rules over
// its snapshot, and the apply script, in the program's own script world.
#pragma once

#include <webkit/webkit-web-process-extension.h>

#include "automation/extension/page_registry.h"
#include "automation/fill_report.h"
#include "automation/fill_values.h"

namespace quillorn {

// The script world of the fill: page scripts can neither see nor change it.
WebKitScriptWorld* FillWorld();

// Fills the controls of the page's document (and its same-origin frames)
// that no earlier fill of that document gathered, and watches the document
// for controls that arrive later (see GatherScript): they call
// ScheduleLateFill.
// Remembers the document it fills in `entry` (PageEntry::document).
FillReport FillPage(PageEntry& entry, const FillValues& values);

// Whether the main frame still shows the document that the page's fills were
// for: a document reopened by its own script (document.open) is the same
// one.
bool ShowsFilledDocument(const PageEntry& entry);

}  // namespace quillorn
