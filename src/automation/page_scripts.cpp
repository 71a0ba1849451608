/*
 * Holds the JavaScript that gathers a page's controls, writes into them, reports what is still
 * empty, undoes a fill and recognises a filled form, and joins the pieces into whole scripts. A
 * gather leaves its elements in the global __quillornFill, which the apply script takes and
 * deletes, so writes need a fresh gather in the same script world. __quillornWatch lasts across
 * fills and remembers the controls gathered and written. __quillornLastFill holds the states
 * before and after, which undo reads. The form test and the prelude return a boolean, the other
 * scripts JSON text.
 */
#include "automation/page_scripts.h"

namespace quillorn {
namespace {

// Strings from the page may hold lone UTF-16 surrogates, which JSON cannot
// carry to the program; they become U+FFFD.
constexpr std::string_view kWellFormed = R"js(
  var wellFormed = typeof String.prototype.toWellFormed === 'function'
    ? function (s) { return s.toWellFormed(); }
    : function (s) {
        return s.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
                         '\uFFFD');
      };
)js";

// What a control holds, for telling whether a fill or the user changed it: a
// list's choice of options, else its value.
constexpr std::string_view kControlState = R"js(
  function isList(element) {
    return element.localName === 'select' && element.options !== undefined;
  }
  function isHtmlInput(element) {
    return element.localName === 'input' && element.namespaceURI === 'http://www.w3.org/1999/xhtml';
  }
  function controlState(element) {
    if (!isList(element)) return String(element.value);
    var options = element.options, n = options.length, chosen = new Array(n);
    for (var j = 0; j < n; j++) chosen[j] = options[j].selected === true;
    return chosen;
  }
  function sameState(a, b) {
    if (typeof a === 'string' || typeof b === 'string') return a === b;
    if (a.length !== b.length) return false;
    for (var j = 0; j < a.length; j++) {
      if (a[j] !== b[j]) return false;
    }
    return true;
  }
)js";

// Opens a function, so that the helpers joined after it stay out of the global scope; what a later
// script needs is put on globalThis by name. The strict mode directive counts only at the head of
// the function, and the function is closed and called at the end of kGatherBody, so the order of
// the pieces is fixed.
constexpr std::string_view kGatherHead = "(function () {\n  'use strict';";

// Each control is sent with its index in the list of matched elements, not its place among those
// sent. If element 0 is a frame and element 1 is already known, a new input after them goes out as
// index 2, and byIndex keeps it under 2 for the apply script. The count covers every matched
// element, so gaps in the indices are normal. A control becomes known before its name and type are
// read, whether or not a rule will match it. On an exception the count is cut to the failing
// index, and what was gathered before it is still returned beside the error.
constexpr std::string_view kGatherBody = R"js(
  function nameOf(element) {
    // The name attribute, which is what a form submits the field under.
    var name = element.getAttribute('name');
    return name === null ? '' : wellFormed(name);
  }
  // The tags that matter: the rules act on the first four, frames hold
  // further documents. The HTML parser matches tag names ASCII-case-
  // insensitively, as the selector does.
  var wanted = 'input,textarea,password,select,iframe,frame';
  // What the fills of this document have seen, in this world's global, which
  // goes with the document: a control gathered once is never gathered (so
  // never written) again, wherever the page moves it.
  var watch = globalThis.__quillornWatch;
  if (!watch) {
    watch = {known: new WeakSet(), written: new WeakSet(), frames: new WeakSet(), observer: null,
             changed: null};
    globalThis.__quillornWatch = watch;
    // With the program's hook in place, the walked documents are watched for
    // nodes that arrive later, and their frames for documents they load;
    // either calls the hook for the program to gather what is new. The
    // watcher does no more than that, and stops watching until the next
    // gather has walked the documents again: so a page that keeps changing
    // pays for one batch of changes between two gathers.
    var changed = globalThis.__quillornChanged;
    if (typeof changed === 'function') {
      watch.changed = changed;
      watch.observer = new MutationObserver(function () {
        watch.observer.disconnect();
        changed();
      });
    }
  }
  var origin = window.origin;
  var documents = [], found = [];
  var seen = new Set([document]), pending = [document];
  var record = null, i = 0, error = null;
  try {
    while (pending.length > 0) {
      var doc = pending.pop();
      var elements = [], byIndex = new Map(), frames = [];
      // The origin decides whether the document may be given the password;
      // this world's own window object reads it, which no page script changes.
      record = {count: 0, origin: doc.defaultView ? String(doc.defaultView.origin) : 'null',
                elements: elements};
      documents.push(record);
      found.push(byIndex);
      i = 0;
      if (watch.observer !== null) watch.observer.observe(doc, {childList: true, subtree: true});
      var all = doc.querySelectorAll(wanted);
      var count = all.length;
      record.count = count;
      for (; i < count; i++) {
        var element = all[i];
        var tag = element.tagName;
        // toUpperCase maps at least every character that the rules'
        // upper-casing maps into these tag names, so no element the rules act
        // on is missed; the rules decide again on the tag sent.
        var upper = tag.toUpperCase();
        if (upper === 'IFRAME' || upper === 'FRAME') {
          frames.push(element);
          if (watch.changed !== null && !watch.frames.has(element)) {
            // A frame that loads a document later has it gathered then.
            watch.frames.add(element);
            element.addEventListener('load', function () { watch.changed(); });
          }
          continue;
        }
        if (watch.known.has(element)) continue;
        watch.known.add(element);
        if (upper === 'INPUT' || upper === 'TEXTAREA' || upper === 'PASSWORD') {
          // An input's type as the page normalises it: lower case, and "text"
          // for a type it does not know.
          var type = upper === 'INPUT' ? String(element.type) : '';
          elements.push([i, tag, nameOf(element), type, element.hasAttribute('readonly')]);
          byIndex.set(i, element);
        } else if (upper === 'SELECT') {
          var name = nameOf(element), item = [i, tag, name];
          // Only a list that a list rule can match has its options read. No
          // character but c, a, t, f and their capitals upper-cases to C, A, T
          // or F, so this test misses no name whose upper case holds CAT or AFF.
          if (/cat|aff/i.test(name)) {
            var options = element.options, n = options.length, texts = new Array(n);
            for (var j = 0; j < n; j++) texts[j] = wellFormed(options[j].text);
            item.push(texts, element.multiple === true);
          }
          elements.push(item);
          byIndex.set(i, element);
        }
      }
      // Pushed in reverse, so the first frame's document is walked next.
      for (var k = frames.length - 1; k >= 0; k--) {
        var inner = null;
        try {
          // Null for a frame of another origin; the origin test also keeps
          // out frames that only document.domain makes reachable. Opaque
          // origins all read "null": there the engine's own test decides.
          var d = frames[k].contentDocument;
          if (d && !seen.has(d) && d.defaultView && d.defaultView.origin === origin) inner = d;
        } catch (e) {
          inner = null;
        }
        if (inner !== null) {
          seen.add(inner);
          pending.push(inner);
        }
      }
    }
  } catch (e) {
    // Element i of the last document could not be read: the walk ends there.
    if (record !== null) record.count = i;
    error = wellFormed(String(e));
  }
  globalThis.__quillornFill = found;
  var result = {documents: documents};
  if (error !== null) result.error = error;
  return JSON.stringify(result);
})()
)js";

// Opens a function whose one parameter receives the writes. It stays open here: kApplyBody ends
// the function and opens the call, the JSON text becomes the argument, and kApplyTail closes the
// call.
constexpr std::string_view kApplyHead = "(function (writes) {\n  'use strict';";

// A write is a triple of document, element index and value: a string goes into a field, a number
// selects that option of a list. The gathered map is deleted first, so a second run with writes
// but no new gather fails. If the third write throws, applied is 2. The changes are recorded after
// the catch, so a fill that failed halfway can still be undone. The state is saved before a
// control's first write alone: a box holding "" that gets "A" and then "B" yields one record, from
// "" to "B". A write that leaves the state as it was adds no record.
constexpr std::string_view kApplyBody = R"js(
  var found = globalThis.__quillornFill;
  delete globalThis.__quillornFill;
  // The controls written into, for telling later whether a form the user
  // submits is one the program filled.
  var written = globalThis.__quillornWatch ? globalThis.__quillornWatch.written : new WeakSet();
  // The engine's own autofill, which the extension lends this world: it sets
  // an input's value as a browser's autofill does, so that the page sees the
  // box as filled by the browser (":autofill") until the user changes it.
  var autoFill = typeof globalThis.__quillornAutoFill === 'function'
    ? globalThis.__quillornAutoFill : null;
  // Each control this fill writes, with what it held before its first write.
  var before = new Map();
  var applied = 0, error = null;
  try {
    if (writes.length > 0 && !found) throw new Error('the page was not gathered');
    for (; applied < writes.length; applied++) {
      var w = writes[applied];
      var byIndex = found[w[0]];
      var element = byIndex === undefined ? undefined : byIndex.get(w[1]);
      if (element === undefined) {
        throw new Error('element ' + w[1] + ' of document ' + w[0] + ' was not gathered');
      }
      if (typeof w[2] === 'string') {
        if (!before.has(element)) before.set(element, controlState(element));
        if (autoFill !== null && isHtmlInput(element) && w[2] !== '' &&
            w[2].indexOf('\0') < 0 && w[2] !== element.value) {
          // Sets the value past any setter a page script put on the element,
          // as the assignment below does, and fires "input" and "change".
          autoFill(element, w[2]);
        } else {
          // A plain assignment reaches the element's own value setter: a
          // setter that a page script (a framework's value tracker) puts on
          // the page's wrapper of the element is not on this world's wrapper.
          // So such a tracker keeps the old value and sees the change at
          // "input".
          element.value = w[2];
          element.dispatchEvent(new Event('input', {bubbles: true}));
          element.dispatchEvent(new Event('change', {bubbles: true}));
        }
        written.add(element);
      } else {
        var option = element.options[w[2]];
        if (!option) throw new Error('list ' + w[1] + ' has no option ' + w[2]);
        if (!before.has(element)) before.set(element, controlState(element));
        option.selected = true;
        written.add(element);
      }
    }
  } catch (e) {
    error = wellFormed(String(e));
  }
  // The controls the fill changed, kept for "Undo Fill" with what each held
  // before and after; a fill of controls that arrived later adds to the
  // record of the fill before it, which goes with the document.
  var changed = 0;
  var record = globalThis.__quillornLastFill;
  if (!Array.isArray(record)) record = globalThis.__quillornLastFill = [];
  before.forEach(function (was, element) {
    var now = controlState(element);
    if (sameState(was, now)) return;
    changed++;
    record.push([element, was, now]);
  });
  var result = {applied: applied, changed: changed};
  if (error !== null) result.error = error;
  return JSON.stringify(result);
})()js";

// The last parenthesis before the closing delimiter of kApplyBody belongs to the raw string, so
// that text ends in an open call. This closes it after the writes.
constexpr std::string_view kApplyTail = ")\n";

// A function without its call; FilledFormScript adds the argument. The form is marked as reported
// only once a written control is found in it. So neither a submission by script nor one sent
// before the fill uses up the single report, and a later one by the user can still return true.
// Where the engine has no navigator.userActivation, that test is passed over. The marks sit in a
// WeakSet on the top document's watch, so they keep no removed form alive. Any exception, such as
// a refused access to the top window, gives false, as do the ordinary reasons not to report.
constexpr std::string_view kFilledFormBody = R"js((function (form) {
  'use strict';
  try {
    // The record of writes is in the top document's global of this world; a
    // form in a frame of another origin cannot reach it, and was never filled.
    var watch = window.top.__quillornWatch;
    if (!watch || !watch.written) return false;
    // A submission the user made: a script that submits on its own, with no
    // click or key of the user's shortly before, is not one.
    var activation = navigator.userActivation;
    if (activation && !activation.isActive) return false;
    // Each form is told of once in the life of its document, however often
    // it is sent.
    if (!watch.reported) watch.reported = new WeakSet();
    if (watch.reported.has(form)) return false;
    var elements = form.elements;
    for (var i = 0; i < elements.length; i++) {
      if (watch.written.has(elements[i])) {
        watch.reported.add(form);
        return true;
      }
    }
    return false;
  } catch (e) {
    return false;
  }
}))js";

// After a fill: the required controls still empty in the documents a fill
// walks, and the focus on the first of them, or on a captcha's answer box,
// that can take it.
constexpr std::string_view kAfterFillBody = R"js(
  var origin = window.origin;
  var pending = [document], seen = new Set([document]);
  var requiredEmpty = 0, wanting = [];
  // Each group of radio buttons counts once: a name in its form or document.
  var groups = new Map();
  function firstOfGroup(element) {
    var owner = element.form || element.ownerDocument;
    var names = groups.get(owner);
    if (!names) groups.set(owner, names = new Set());
    if (names.has(element.name)) return false;
    names.add(element.name);
    return true;
  }
  function isCaptchaBox(element) {
    // The box where the user types a captcha's answer: never a token the page
    // keeps in a hidden field.
    var type = String(element.type);
    return isHtmlInput(element) && /captcha/i.test(element.name) && element.value === '' &&
        !element.disabled && !element.readOnly &&
        (type === 'text' || type === 'search' || type === 'tel' || type === 'number');
  }
  for (var n = 0; n < pending.length; n++) {
    var all = pending[n].querySelectorAll('input,select,textarea,iframe,frame');
    for (var i = 0; i < all.length; i++) {
      var element = all[i], tag = element.localName;
      if (tag === 'iframe' || tag === 'frame') {
        var inner = null;
        try {
          var d = element.contentDocument;
          if (d && !seen.has(d) && d.defaultView && d.defaultView.origin === origin) inner = d;
        } catch (e) {
          inner = null;
        }
        if (inner !== null) {
          seen.add(inner);
          pending.push(inner);
        }
        continue;
      }
      // The engine's own test of a required control without a value: an
      // unchecked box, a list on its empty choice, a radio group with none.
      var missing = element.required === true && element.validity !== undefined &&
          element.validity.valueMissing === true;
      if (missing && (element.type !== 'radio' || firstOfGroup(element))) requiredEmpty++;
      if (missing || isCaptchaBox(element)) wanting.push(element);
    }
  }
  // The focus moves unless the user has moved it: the user has used the page
  // and something of it has the focus.
  var active = document.activeElement;
  var used = navigator.userActivation ? navigator.userActivation.hasBeenActive : false;
  if (!(used && active && active !== document.body && active !== document.documentElement)) {
    for (var k = 0; k < wanting.length; k++) {
      // A control that cannot take the focus (hidden, switched off) is passed
      // over; the one that takes it is scrolled into view, whether or not the
      // view has the keyboard focus.
      wanting[k].focus({preventScroll: true});
      if (wanting[k].ownerDocument.activeElement === wanting[k]) {
        wanting[k].scrollIntoView({block: 'center', inline: 'nearest'});
        break;
      }
    }
  }
  return JSON.stringify({required_empty: requiredEmpty});
})()
)js";

// UndoFillScript supplies the head that declares outsideTextBoxes. The early returns come before
// the record is deleted, so an undo declined because of the focus can be asked for again. After
// that the record is gone, and a second undo restores nothing. Going backwards matters: with the
// records "" to "x" and "x" to "y" for one box, "y" matches the later record and becomes "x",
// which matches the earlier one and becomes "". Forwards, the first comparison would fail and the
// box would end at "x". If retyping does not give the exact old value, the plain assignment
// follows.
constexpr std::string_view kUndoFillBody = R"js(
  if (outsideTextBoxes) {
    // Into the frames of the page's origin; the focus in a frame that cannot
    // be entered counts as in a text box, which keeps its keys.
    var active = document.activeElement;
    while (active && (active.localName === 'iframe' || active.localName === 'frame')) {
      var inner = null;
      try {
        inner = active.contentDocument;
      } catch (e) {
        inner = null;
      }
      if (!inner) return JSON.stringify({in_text_box: true, restored: 0, kept: 0});
      active = inner.activeElement;
    }
    if (active && active.matches(':read-write')) {
      return JSON.stringify({in_text_box: true, restored: 0, kept: 0});
    }
  }
  // A box the engine marked as autofilled keeps the mark through a value set
  // by script: it is typed back as the user would, through the editor, which
  // ends the mark, and the focus then goes back where it was.
  var focused = document.activeElement, moved = false;
  function retype(element, was) {
    if (!element.matches(':autofill')) return false;
    element.focus({preventScroll: true});
    var doc = element.ownerDocument;
    if (doc.activeElement !== element) return false;
    moved = true;
    element.select();
    if (was === '') {
      doc.execCommand('delete', false);
    } else {
      doc.execCommand('insertText', false, was);
    }
    return element.value === was;
  }
  var record = globalThis.__quillornLastFill;
  delete globalThis.__quillornLastFill;
  var restored = 0, kept = 0;
  if (Array.isArray(record)) {
    // Last written first, so that a control written twice ends as it began.
    for (var i = record.length - 1; i >= 0; i--) {
      var element = record[i][0], was = record[i][1], filled = record[i][2];
      // A control the user (or the page) changed since keeps what it holds.
      if (!sameState(controlState(element), filled)) {
        kept++;
        continue;
      }
      if (typeof was === 'string') {
        if (!retype(element, was)) {
          element.value = was;
          element.dispatchEvent(new Event('input', {bubbles: true}));
          element.dispatchEvent(new Event('change', {bubbles: true}));
        }
      } else {
        for (var j = 0; j < was.length; j++) element.options[j].selected = was[j];
      }
      restored++;
    }
  }
  if (moved) {
    if (focused && focused !== document.body && focused !== document.documentElement) {
      focused.focus({preventScroll: true});
    } else if (document.activeElement) {
      document.activeElement.blur();
    }
  }
  return JSON.stringify({in_text_box: false, restored: restored, kept: kept});
}))js";

// Before a fill asked for again: every control may be written again, and
// the record of the fill before is dropped.
constexpr std::string_view kFillAgainPrelude = R"js((function () {
  'use strict';
  var watch = globalThis.__quillornWatch;
  if (watch) watch.known = new WeakSet();
  delete globalThis.__quillornLastFill;
  return true;
})())js";

}  // namespace

// The text depends on no argument, so it is built on the first call and the reference stays valid
// until the program ends. The script reads the live documents, not the record of a fill, so each
// run tells what is empty at that moment. A required radio group of three buttons with none chosen
// adds one to required_empty, not three.
const std::string& AfterFillScript() {
  // kControlState is joined in for isHtmlInput, which the captcha test calls.
  static const std::string script =
      "(function () {\n  'use strict';" + std::string(kControlState) + std::string(kAfterFillBody);
  return script;
}

// Returned by value, because the argument becomes part of the text. With true, the script does
// nothing while the focus is in editable text and reports in_text_box instead, so the caller can
// leave the key to that text box. With false, it undoes wherever the focus is.
std::string UndoFillScript(bool outside_text_boxes) {
  std::string script = "(function (outsideTextBoxes) {\n  'use strict';";
  // Undo compares a control's present state with one that the apply script recorded. Both scripts
  // must therefore share these functions: a change to the form of a state in one alone would make
  // controls look changed by the user, and undo would keep them.
  script += kControlState;
  script += kUndoFillBody;
  // The body ends as a function in parentheses, and this is its call.
  script += outside_text_boxes ? "(true)" : "(false)";
  return script;
}

// Without this, the next gather would pass over every control it already knows and there would be
// nothing to write. Just that set is replaced: the set of written controls stays, so a form filled
// earlier is still recognised, and so do the observer and the set of frames, so no frame gets a
// second load listener. With the old record dropped, undo goes back to the state just before the
// new fill, not to that before the first. In a document not yet gathered there is no watch, and
// the script does no harm.
const std::string& FillAgainPrelude() {
  static const std::string script(kFillAgainPrelude);
  return script;
}

// kWellFormed has to stand before the body: it assigns a function to a variable, which is
// undefined until that line has run. The functions in kControlState are declarations and would
// work from any place in the function.
const std::string& GatherScript() {
  static const std::string script =
      std::string(kGatherHead) + std::string(kWellFormed) + std::string(kGatherBody);
  return script;
}

// The argument goes into the script as source text, not as a quoted string. It must be a
// JavaScript expression that gives the form element where the script runs: for "f" the script ends
// in a call with f as its argument.
std::string FilledFormScript(std::string_view form) {
  std::string script(kFilledFormBody);
  script += '(';
  script += form;
  script += ')';
  return script;
}

// The text must be one complete JSON array. For [[0,3,"Ann"],[0,5,2]] the script writes Ann into
// element 3 of document 0 and selects option 2 of the list at element 5. For [] it needs no gather
// and reports applied and changed as 0.
std::string ApplyScript(std::string_view writes_json) {
  // JSON is a JavaScript expression, so the writes go in as the argument.
  std::string script(kApplyHead);
  // The apply script needs this for its error text, which may quote strings from the page.
  script += kWellFormed;
  // Supplies the states that decide which controls count as changed, and the test for HTML inputs
  // that the autofill path requires.
  script += kControlState;
  script += kApplyBody;
  script += writes_json;
  script += kApplyTail;
  return script;
}

}  // namespace quillorn
