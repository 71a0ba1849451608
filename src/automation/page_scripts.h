// The two scripts that read and fill a page in the web process. Both are
// evaluated, as they are, in the main frame's context of the program's own
// isolated script world: page scripts can neither see nor change them, and
// the DOM objects they touch are that world's pristine ones. Each script is an
// expression whose value is a JSON string.
//
// One fill is: evaluate GatherScript(); hand its string to PlanFill
// (fill_plan.h); evaluate ApplyScript(plan.writes_json); hand its string to
// FinishFill. Nothing may run in that world between the two scripts: the
// gather script leaves the elements it found in the world's global
// `__quillornFill`, and the apply script takes them from there and removes it.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Walks the top-level document's fields, lists and frames in document order,
// then the documents of its frames (IFRAME and FRAME) that the script can
// reach and whose origin is the top-level page's, recursively, each document
// once, in depth-first order: a frame's documents come right after the
// document that holds the frame. Never enters a frame of another origin. Its
// value is the gathered JSON that page_snapshot.h describes.
//
// A field or list is gathered once in the life of its document: the fills
// that follow the first leave out every control gathered before (wherever the
// page has moved it), so that nothing the user typed, and nothing the page
// set, is written twice. Where the world's global holds a function
// `__quillornChanged` at a document's first gather, the walked documents are
// watched from then on for added nodes, and each frame for a document it
// loads; either calls that function, once until the next gather.
const std::string& GatherScript();

// Makes the writes of `writes_json` (see WritesJson in fill_plan.h) on the
// gathered elements, in order. After each value write it dispatches bubbling
// "input" and "change" events on the field, so that page scripts notice the
// value; on a list it dispatches nothing, since a list's change handler may
// submit or navigate. A write that throws ends it there. Its value:
//   {"applied": K}                  all K writes made
//   {"applied": K, "error": "..."}  write K (from 0) failed; the K before it stay
std::string ApplyScript(std::string_view writes_json);

// Whether the form that the expression `form` names is one the user is
// submitting after a fill wrote into at least one of its controls on this
// page, and that it has not named before in the life of its document: its
// value is a boolean, and a form it names true it remembers. Evaluated in the
// form's document's context of the program's world, with the user's
// activation (a click or a key shortly before) telling a user's submission
// from one a page script makes alone.
std::string FilledFormScript(std::string_view form);

}  // namespace quillorn
