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

constexpr std::string_view kGatherHead = "(function () {\n  'use strict';";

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

constexpr std::string_view kApplyHead = "(function (writes) {\n  'use strict';";

constexpr std::string_view kApplyBody = R"js(
  var found = globalThis.__quillornFill;
  delete globalThis.__quillornFill;
  // The controls written into, for telling later whether a form the user
  // submits is one the program filled.
  var written = globalThis.__quillornWatch ? globalThis.__quillornWatch.written : new WeakSet();
  var applied = 0;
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
        // A plain assignment reaches the element's own value setter: a setter
        // that a page script (a framework's value tracker) puts on the page's
        // wrapper of the element is not on this world's wrapper. So such a
        // tracker keeps the old value and sees the change at "input".
        element.value = w[2];
        written.add(element);
        element.dispatchEvent(new Event('input', {bubbles: true}));
        element.dispatchEvent(new Event('change', {bubbles: true}));
      } else {
        var option = element.options[w[2]];
        if (!option) throw new Error('list ' + w[1] + ' has no option ' + w[2]);
        option.selected = true;
        written.add(element);
      }
    }
    return JSON.stringify({applied: applied});
  } catch (e) {
    return JSON.stringify({applied: applied, error: wellFormed(String(e))});
  }
})()js";

constexpr std::string_view kApplyTail = ")\n";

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

}  // namespace

const std::string& GatherScript() {
  static const std::string script =
      std::string(kGatherHead) + std::string(kWellFormed) + std::string(kGatherBody);
  return script;
}

std::string FilledFormScript(std::string_view form) {
  std::string script(kFilledFormBody);
  script += '(';
  script += form;
  script += ')';
  return script;
}

std::string ApplyScript(std::string_view writes_json) {
  // JSON is a JavaScript expression, so the writes go in as the argument.
  std::string script(kApplyHead);
  script += kWellFormed;
  script += kApplyBody;
  script += writes_json;
  script += kApplyTail;
  return script;
}

}  // namespace quillorn
