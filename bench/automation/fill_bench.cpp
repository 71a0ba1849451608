// Filling a loaded page: the time from the page's load finishing to the
// extension's report, next to one script in the page that applies the same
// rules to the same page. Pages of 1,000, 32,768 and 100,000 elements, each
// with a few hundred fields and lists; then a single-choice list of 10,000
// and 30,000 options that the category rule selects in whole. Medians of several runs; both figures
// are taken in this process and include the trip to the web process.
//
//   fill_bench [runs]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/shown_browser.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A page of `total` elements: nested blocks of text, with 300 fields named
// like a submission form's and 20 lists of 50 options spread through it.
std::string MakePage(int total) {
  static const char* kNames[] = {"site_title", "url",      "description", "keywords", "your_name",
                                 "email",      "password", "recip_url",   "comments", "phone"};
  std::string html = "<!DOCTYPE html><html><head><title>bench</title></head><body><form>";
  int made = 4;  // html, head, title, body, form less one
  int fields = 0, lists = 0;
  const int field_every = std::max(1, total / 320);
  for (int i = 0; made < total; ++i) {
    if (i % field_every == 0 && fields < 300) {
      html += "<input name=\"" + std::string(kNames[fields % 10]) + std::to_string(fields) + "\">";
      ++fields;
      ++made;
    } else if (i % field_every == 1 && lists < 20 && made + 52 < total) {
      html += "<select name=\"category" + std::to_string(lists) + "\">";
      for (int o = 0; o < 50; ++o) html += "<option>Option " + std::to_string(o) + "</option>";
      html += "</select>";
      ++lists;
      made += 51;
    } else {
      html += "<div><span>text</span></div>";
      made += 2;
    }
  }
  return html + "</form></body></html>";
}

// The same rules as the filler's, written as one script in the page.
const char* kInPageFill = R"js((() => {
  const v = {TITLE:'My Shop', URL:'http://shop.example/', DES:'Hand-made things.', KEY:'shop',
             NAME:'Ann', MAIL:'ann@shop.example', PASS:'', REC:'http://shop.example/links'};
  const has = (a, b) => a.length > 0 && a.includes(b);
  const all = document.getElementsByTagName('*');
  let written = 0;
  for (let i = 0; i < all.length; i++) {
    const e = all[i], tag = e.tagName.toUpperCase(), name = (e.getAttribute('name') || '').toUpperCase();
    if (tag === 'SELECT') {
      if (has(name, 'CAT') || has(name, 'AFF'))
        for (const o of e.options) if (has(o.text.toUpperCase(), '')) o.selected = true;
    } else if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'PASSWORD') {
      let value = null;
      if (['TIT','LINK_NAME','SITE_NAME','SITENAME','LINKNAME'].some(k => has(name, k))) value = v.TITLE;
      if (has(name, 'URL') || has(name, 'SITE_LINK')) value = v.URL;
      if (['DES','DSC','CONT'].some(k => has(name, k))) value = v.DES;
      if (has(name, 'KEY')) value = v.KEY;
      if (has(name, 'MAIL')) value = v.MAIL;
      if (has(name, 'PASS')) value = v.PASS;
      if (['REC','RLINK','BACK'].some(k => has(name, k)) && !(has(name, 'TEXT') && has(name, 'CODE'))) value = v.REC;
      if (has(name, 'NAME') && !['LINK_NAME','SITE_NAME','SITENAME','LINKNAME'].some(k => has(name, k))) value = v.NAME;
      if (value !== null) {
        e.value = value; written++;
        e.dispatchEvent(new Event('input', {bubbles: true}));
        e.dispatchEvent(new Event('change', {bubbles: true}));
      }
    }
  }
  return String(written);
})())js";

using quillorn::bench::Iterate;
using quillorn::bench::Median;

struct Bench {
  quillorn::bench::ShownBrowser shown;

  double ExtensionFill() {
    const double start = Now();
    shown.Fill(quillorn::bench::ShopValues());
    return Now() - start;
  }

  double InPageFill() {
    bool done = false;
    const double start = Now();
    double end = 0;
    struct Data {
      bool* done;
      double* end;
    } data{&done, &end};
    webkit_web_view_evaluate_javascript(
        shown.browser().view(), kInPageFill, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer p) {
          auto* d = static_cast<Data*>(p);
          *d->end = Now();
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value != nullptr) g_object_unref(value);
          *d->done = true;
        },
        &data);
    Iterate(done);
    return end - start;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Bench bench;

  std::printf("fill of a loaded page, median of %d runs (ms)\n", runs);
  std::printf("%10s %12s %12s %8s\n", "elements", "extension", "in-page", "ratio");
  for (int total : {1000, 32768, 100000}) {
    const std::string page = MakePage(total);
    std::vector<double> extension, in_page;
    for (int r = 0; r < runs; ++r) {
      bench.shown.LoadHtml(page);
      extension.push_back(bench.ExtensionFill());
      bench.shown.LoadHtml(page);
      in_page.push_back(bench.InPageFill());
    }
    const double e = Median(extension), p = Median(in_page);
    std::printf("%10d %12.1f %12.1f %8.2f\n", total, e, p, e / p);
  }

  // A single-choice category list whose every option the empty category
  // choice matches: the list keeps its last option selected.
  std::printf("\none single-choice category list, every option matching, median of %d runs (ms)\n",
              runs);
  std::printf("%10s %12s\n", "options", "extension");
  for (int options : {10000, 30000}) {
    std::string page = "<!DOCTYPE html><html><body><form><select name=\"category\">";
    for (int o = 0; o < options; ++o) page += "<option>Option " + std::to_string(o) + "</option>";
    page += "</select></form></body></html>";
    std::vector<double> extension;
    for (int r = 0; r < runs; ++r) {
      bench.shown.LoadHtml(page);
      extension.push_back(bench.ExtensionFill());
    }
    std::printf("%10d %12.1f\n", options, Median(extension));
  }
  return 0;
}
