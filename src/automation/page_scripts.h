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
// gathered elements, in order. Each value write fires bubbling "input" and
// "change" events on the field, so that page scripts notice the value; on a
// list it dispatches nothing, since a list's change handler may submit or
// navigate. Where the world's global holds a function `__quillornAutoFill`
// (element, value), a write that changes an input's value to a non-empty one
// goes through it: the engine's autofill, which fires the same two events
// and marks the input as filled by the browser. A write that throws ends it
// there. Its value:
//   {"applied": K, "changed": C}                  all K writes made
//   {"applied": K, "changed": C, "error": "..."}  write K (from 0) failed; the
//                                                 K before it stay
// where C is the number of controls whose value or choice of options the
// writes changed. Those controls, with what each held before and after, are
// added to the document's record of its last fill (the world's global
// `__quillornLastFill`), which UndoFillScript takes.
std::string ApplyScript(std::string_view writes_json);

// Run after a fill in the main frame's context of the program's world: counts
// the controls the page requires that have no value (the engine's own test;
// a group of radio buttons counts once) in the documents a fill walks, and
// gives the focus to the first of them that takes it, or to an empty captcha
// answer box (an input whose name holds CAPTCHA) before it, scrolled into
// view; unless the user has used the page and something of it has the
// focus. Its value: {"required_empty": N}.
const std::string& AfterFillScript();

// Puts every control of the document's record of its last fill back to what
// it held before the fill (a list's choice of every option, a value with
// "input" and "change" fired as the fill fires them; an input that still
// wears the engine's autofill mark is typed back through the editor, as the
// user would, which ends the mark, and the focus goes back where it was),
// last written first, and drops the record; a control whose value or options differ from what
// the fill left keeps them. With `outside_text_boxes`, nothing is done while
// the page's focus is in a text box (an editable control or text, or a frame
// the script cannot enter). Its value:
//   {"in_text_box": B, "restored": R, "kept": K}
std::string UndoFillScript(bool outside_text_boxes);

// Evaluated before a fill asked for again: lets the next gather take every
// control again, those gathered before included, and drops the record of the
// last fill. Its value is true.
const std::string& FillAgainPrelude();

// Whether the form that the expression `form` names is one the user is
// submitting after a fill wrote into at least one of its controls on this
// page, and that it has not named before in the life of its document: its
// value is a boolean, and a form it names true it remembers. Evaluated in the
// form's document's context of the program's world, with the user's
// activation (a click or a key shortly before) telling a user's submission
// from one a page script makes alone.
std::string FilledFormScript(std::string_view form);

}  // namespace quillorn
