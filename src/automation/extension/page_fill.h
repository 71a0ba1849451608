// One fill of a page in the web process: the gather script, the rules over
// its snapshot, and the apply script, in the program's own script world.
#pragma once

#include <webkit/webkit-web-process-extension.h>

#include "automation/extension/page_registry.h"
#include "automation/fill_message.h"
#include "automation/fill_report.h"
#include "automation/fill_values.h"

namespace quillorn {

// The script world of the fill: page scripts can neither see nor change it.
WebKitScriptWorld* FillWorld();

// Fills the controls of the page's document (and its same-origin frames)
// that no earlier fill of that document gathered, and watches the document
// for controls that arrive later (see GatherScript): they call
// ScheduleLateFill.
// Remembers the document it fills in `entry` (PageEntry::document). A fill
// that wrote anything ends with AfterFill.
FillReport FillPage(PageEntry& entry, const FillValues& values);

// What follows a fill: the report's count of required controls still empty,
// and the focus given to the first of them (see AfterFillScript).
void AfterFill(const PageEntry& entry, FillReport& report);

// "Fill Again": fills every control of the document, those filled before
// too, as a first fill does; "Undo Fill" can then undo only this one.
FillReport FillPageAgain(PageEntry& entry, const FillValues& values);

// "Undo Fill": puts back what the document's last fill (and the fills of
// controls that arrived after it) changed; see UndoFillScript.
UndoReport UndoLastFill(const PageEntry& entry, bool outside_text_boxes);

// Whether the main frame still shows the document that the page's fills were
// for: a document reopened by its own script (document.open) is the same
// one.
bool ShowsFilledDocument(const PageEntry& entry);

}  // namespace quillorn
