// Controls that arrive after the load:
//  (a) the time from a page script inserting a 10-field form into a loaded,
//      filled page to the last of its fields holding its value, measured in
//      the page (performance.now() at the insertion, and at the "input" event
//      that the fill fires on the last field);
//  (b) what watching costs a page: a script making 100,000 insertions of
//      ordinary elements, timed in the page up to the next task (so the
//      watchers' callbacks count), on a filled page that is watched, on one
//      whose watcher was stopped, and on one never filled, in turn, in one
//      run.
// Medians of several runs.
//
//   late_fill_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/shown_browser.h"

namespace {

using quillorn::bench::Iterate;
using quillorn::bench::Median;

constexpr const char* kPage =
    "<!DOCTYPE html><title>late</title><form><input name='site_title'></form>"
    "<div id='box'></div><div id='forms'></div>";

// Inserts a form of ten fields; its value is a promise of the milliseconds
// until the last of them holds its value.
constexpr const char* kInsertForm = R"js(
  return new Promise(resolve => {
    const names = ['site_title', 'url', 'description', 'keywords', 'your_name', 'email',
                   'recip_url', 'link_name', 'contact_email', 'backlink_url'];
    const form = document.createElement('form');
    for (const n of names) {
      const input = document.createElement('input');
      input.name = n + run;
      form.appendChild(input);
    }
    const fields = [...form.elements];
    const start = performance.now();
    form.addEventListener('input', () => {
      if (fields.every(f => f.value !== '')) resolve(performance.now() - start);
    });
    document.getElementById('forms').appendChild(form);
  });
)js";

// The fill's watcher stops: what is left is a page filled and not watched.
// (The benchmark reaches the fill's script world by its name.)
constexpr const char* kStopWatching = R"js(
  globalThis.__quillornWatch.observer.disconnect();
  return 0;
)js";

// 100,000 insertions of ordinary elements, timed up to the next task.
constexpr const char* kInsertMany = R"js(
  return new Promise(resolve => {
    const box = document.getElementById('box');
    const start = performance.now();
    for (let i = 0; i < 100000; i++) {
      const div = document.createElement('div');
      div.appendChild(document.createElement('span'));
      box.appendChild(div);
    }
    setTimeout(() => resolve(performance.now() - start), 0);
  });
)js";

struct Bench {
  quillorn::bench::ShownBrowser shown;

  void Load() { shown.LoadHtml(kPage); }
  void Fill() { shown.Fill(quillorn::bench::ShopValues()); }

  // Runs `body` as an async function in the page and gives its number.
  double Call(const char* body, int run, const char* world = nullptr) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "run", "i", run);
    struct Result {
      bool done = false;
      double value = -1;
    } result;
    webkit_web_view_call_async_javascript_function(
        shown.browser().view(), body, -1, g_variant_dict_end(&arguments), world, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
          auto* r = static_cast<Result*>(data);
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(source), async, nullptr);
          if (value != nullptr) {
            r->value = jsc_value_to_double(value);
            g_object_unref(value);
          }
          r->done = true;
        },
        &result);
    Iterate(result.done);
    return result.value;
  }

  void Pause(double seconds) {
    bool done = false;
    g_timeout_add(
        static_cast<guint>(seconds * 1000),
        [](gpointer d) -> gboolean {
          *static_cast<bool*>(d) = true;
          return G_SOURCE_REMOVE;
        },
        &done);
    Iterate(done);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  Bench bench;
  bench.Load();
  bench.Fill();
  std::vector<double> latency;
  for (int r = 0; r < runs; ++r) {
    latency.push_back(bench.Call(kInsertForm, r));
    bench.Pause(0.6);  // past the longest wait, so each run starts calm
  }
  std::printf(
      "a 10-field form inserted into a filled page, filled after (ms, median of %d): %.1f\n", runs,
      Median(latency));

  // Each run takes the three pages in a different order, and lets the last
  // page's garbage go before it times the next, so neither the order nor the
  // collector favours one of them.
  std::vector<double> watched, unwatched, never_filled;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 3; ++k) {
      bench.Load();
      bench.Pause(1.0);
      switch ((r + k) % 3) {
        case 0:
          bench.Fill();
          watched.push_back(bench.Call(kInsertMany, r));
          break;
        case 1:
          bench.Fill();
          bench.Call(kStopWatching, r, "quillorn-fill");
          unwatched.push_back(bench.Call(kInsertMany, r));
          break;
        default:
          never_filled.push_back(bench.Call(kInsertMany, r));
          break;
      }
    }
  }
  const double w = Median(watched), u = Median(unwatched), n = Median(never_filled);
  std::printf(
      "100,000 insertions (ms, median of %d): watched %.1f, filled and not watched %.1f "
      "(watching: %.2f times), never filled %.1f (filled and not watched: %.2f times)\n",
      runs, w, u, w / u, n, u / n);
  return 0;
}
