#include "checks/listing_page.h"

#include <glib.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "base/browser_address.h"
#include "base/same_site.h"
#include "checks/html_tree.h"
#include "checks/listing_state.h"

namespace quillorn {

namespace {

// Bounds on what one page may make the reading do or hold.
constexpr std::size_t kMaxSearchLinks = 3;
constexpr std::size_t kMaxResultLinks = 5;
constexpr std::size_t kMaxForms = 200;        // forms weighed on one page
constexpr std::size_t kMaxFields = 100;       // controls a usable form sends
constexpr std::size_t kMaxText = 8192;        // bytes of an address, name or value kept
constexpr std::size_t kMaxTextNodes = 100;    // nodes walked for one element's text
constexpr std::size_t kMaxFormNodes = 20000;  // nodes walked for one form's lists
constexpr std::size_t kMaxWordsText = 400;    // bytes of a link's or button's text read
constexpr std::size_t kMaxLinks = 20000;      // links weighed on one page
constexpr std::size_t kWallTextLimit = 2000;  // visible text of a page a captcha walls
constexpr std::size_t kWallLinkLimit = 3;     // and its links

// Page titles of bot checks. "access denied", "forbidden" and "one more step"
// only count beside a bot service's own marker.
constexpr std::string_view kWallTitles[] = {
    "just a moment",           "attention required", "checking your browser",  "ddos-guard",
    "verifying you are human", "human verification", "sucuri website firewall"};
constexpr std::string_view kDeniedTitles[] = {"access denied", "403 forbidden", "forbidden",
                                              "one more step"};
constexpr std::string_view kBotServiceMarkers[] = {"cloudflare", "cf-ray",     "incapsula",
                                                   "sucuri",     "ddos-guard", "perimeterx"};
// Markers of a challenge or captcha; a page holding one is a wall only when it
// holds little else.
constexpr std::string_view kCaptchaMarkers[] = {
    "cf-chl",           "challenge-platform",  "cf-turnstile",
    "g-recaptcha",      "h-captcha",           "hcaptcha.com/1/api.js",
    "recaptcha/api.js", "_incapsula_resource", "captcha-delivery.com"};

// Words of a form that is no search: a login, a newsletter, a submission, a
// message. Read with '-', '_' and spaces taken out ("add-url" is "addurl").
constexpr std::string_view kDenyWords[] = {
    "login",      "logon",       "signin",      "signup",      "register",   "subscribe",
    "newsletter", "mailinglist", "submitlink",  "submitsite",  "submiturl",  "addurl",
    "addlink",    "addsite",     "suggestlink", "suggestsite", "suggesturl", "password"};
// Parts of a text box's name that tell it takes no query: a form whose only
// box is one of these is no search unless it says so.
constexpr std::string_view kDenyBoxNames[] = {"mail", "user", "login", "pass", "phone"};

// Names and labels that read as the query box, in lower case with every
// character other than a letter or digit left out ("Search Text:" reads
// "searchtext").
constexpr std::string_view kQueryNames[] = {
    "q",           "query",        "search",      "keyword",   "keywords",
    "phrase",      "term",         "terms",       "what",      "s",
    "k",           "kw",           "sq",          "find",      "searchtext",
    "searchquery", "searchterm",   "searchterms", "searchfor", "searchword",
    "searchwords", "searchstring", "querystring"};
// Parts of a name or label that make it read as the query box.
constexpr std::string_view kQueryParts[] = {"search", "query", "keyword"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// `text` in lower case with runs of white space one space, trimmed.
std::string Collapsed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsSpace(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += Lower(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// `text` in lower case with every run of characters other than letters and
// digits one space, trimmed: "Search_Text:" reads "search text".
std::string Words(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (IsAlnum(c) || static_cast<unsigned char>(c) >= 0x80) {
      out += Lower(c);
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// `text` in lower case without '-', '_' and white space.
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '-' && c != '_' && !IsSpace(c)) out += Lower(c);
  }
  return out;
}

std::string WithoutFragment(std::string_view address) {
  return std::string(address.substr(0, address.find('#')));
}

bool IsWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

// The address up to its query: scheme, host, port and path.
std::string_view PathPart(std::string_view address) {
  return address.substr(0, address.find_first_of("?#"));
}

// The (decoded) names and values of an address's query.
std::vector<std::pair<std::string, std::string>> QueryPairs(std::string_view address) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return pairs;
  std::string_view query = address.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty() && pairs.size() < 100) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    pairs.emplace_back(
        PercentDecoded(pair.substr(0, equals), true),
        equals == std::string_view::npos ? "" : PercentDecoded(pair.substr(equals + 1), true));
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return pairs;
}

// Whether `text` holds `host` as a name of its own or of a subdomain
// ("www.site.example"), not inside a longer name ("mysite.example" and
// "site.example.org" are other hosts).
bool HoldsHost(std::string_view text, std::string_view host) {
  if (host.empty()) return false;
  const auto name_char = [](char c) {
    return IsAlnum(c) || c == '-' || static_cast<unsigned char>(c) >= 0x80;
  };
  for (std::size_t at = text.find(host); at != std::string_view::npos;
       at = text.find(host, at + 1)) {
    const std::size_t end = at + host.size();
    const bool starts = at == 0 || !name_char(text[at - 1]);
    const bool ends = end == text.size() ||
                      (!name_char(text[end]) &&
                       !(text[end] == '.' && end + 1 < text.size() && name_char(text[end + 1])));
    if (starts && ends) return true;
  }
  return false;
}

// Whether a name or label reads as the box that takes the query: 3 for a name
// of the list, 2 for another attribute of the list, 1 for one that holds a
// part of the list, 0 for none.
int QueryScore(std::string_view text, bool is_name) {
  std::string words = Words(text);
  std::erase(words, ' ');
  if (words.empty()) return 0;
  for (std::string_view name : kQueryNames) {
    if (words == name) return is_name ? 3 : 2;
  }
  for (std::string_view part : kQueryParts) {
    if (Contains(words, part)) return 1;
  }
  return 0;
}

// libxml2's nodes, read.

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsScriptOrStyle(const xmlNode* node) {
  return IsElement(node, "script") || IsElement(node, "style") || IsElement(node, "noscript");
}

// The text of `node`'s subtree (scripts and styles left out), at most `limit`
// bytes of it and a bounded walk.
std::string TextOf(xmlNode* node, std::size_t limit = kMaxWordsText) {
  std::string text;
  std::size_t walked = 0;
  for (xmlNode* at = node->children; at != nullptr && walked < kMaxTextNodes;
       at = NextInOrder(at, node, !IsScriptOrStyle(at))) {
    ++walked;
    if ((at->type == XML_TEXT_NODE || at->type == XML_CDATA_SECTION_NODE) &&
        at->content != nullptr) {
      text += reinterpret_cast<const char*>(at->content);
      if (text.size() >= limit) {
        text.resize(limit);
        break;
      }
    }
  }
  return text;
}

// A control of a form, as read from the page.
struct Control {
  xmlNode* node = nullptr;
  std::string kind;  // "input" type in lower case, "select", "button", "textarea"
  std::string name;
};

struct FormOnPage {
  xmlNode* node = nullptr;
  std::vector<Control> controls;
  bool too_many = false;
};

struct Anchor {
  xmlNode* node = nullptr;
  std::string href;
};

// What one walk over the page collects.
struct PageParts {
  std::string base_href;
  bool has_base = false;
  std::string title;
  std::vector<FormOnPage> forms;
  std::vector<Anchor> anchors;
  std::unordered_map<std::string, std::string> labels;  // id -> text of its <label for>
  std::size_t link_count = 0;
  std::size_t visible_text = 0;
};

constexpr std::string_view kKnownInputTypes[] = {
    "text",   "search", "url",    "tel",    "email",  "password",      "date",  "month",
    "week",   "time",   "number", "range",  "color",  "checkbox",      "radio", "file",
    "submit", "image",  "reset",  "button", "hidden", "datetime-local"};

// An input's type as the browser reads it: unknown and missing types are text.
std::string InputType(xmlNode* node) {
  const std::string type = LowerCase(Attribute(node, "type"));
  for (std::string_view known : kKnownInputTypes) {
    if (type == known) return type;
  }
  return "text";
}

PageParts WalkPage(xmlDoc* doc) {
  PageParts parts;
  xmlNode* root = reinterpret_cast<xmlNode*>(doc);
  std::vector<std::size_t> open_forms;  // indexes into parts.forms, innermost last
  std::vector<xmlNode*> open_form_nodes;
  xmlNode* node = root->children;
  while (node != nullptr) {
    bool enter = true;
    if (node->type == XML_TEXT_NODE && node->content != nullptr) {
      if (parts.visible_text <= kWallTextLimit) {
        for (const xmlChar* c = node->content; *c != 0; ++c) {
          if (!IsSpace(static_cast<char>(*c))) ++parts.visible_text;
        }
      }
    } else if (node->type == XML_ELEMENT_NODE && node->name != nullptr) {
      if (IsScriptOrStyle(node)) {
        enter = false;
      } else if (IsElement(node, "title")) {
        if (parts.title.empty()) parts.title = TextOf(node);
        enter = false;
      } else if (IsElement(node, "base")) {
        if (!parts.has_base && HasAttribute(node, "href")) {
          parts.has_base = true;
          parts.base_href = Attribute(node, "href");
        }
      } else if (IsElement(node, "a")) {
        if (HasAttribute(node, "href")) {
          ++parts.link_count;
          if (parts.anchors.size() < kMaxLinks) {
            parts.anchors.push_back({node, Attribute(node, "href")});
          }
        }
      } else if (IsElement(node, "label")) {
        const std::string target = Attribute(node, "for");
        if (!target.empty() && parts.labels.size() < 1000)
          parts.labels.emplace(target, TextOf(node));
      } else if (IsElement(node, "form")) {
        if (parts.forms.size() < kMaxForms) {
          parts.forms.push_back({node, {}, false});
          open_forms.push_back(parts.forms.size() - 1);
          open_form_nodes.push_back(node);
        }
      } else if (!open_forms.empty()) {
        Control control;
        if (IsElement(node, "input")) {
          control.kind = InputType(node);
        } else if (IsElement(node, "select")) {
          control.kind = "select";
          enter = false;
        } else if (IsElement(node, "textarea")) {
          control.kind = "textarea";
          enter = false;
        } else if (IsElement(node, "button")) {
          control.kind = "button";
        }
        if (!control.kind.empty()) {
          control.node = node;
          control.name = Attribute(node, "name");
          FormOnPage& form = parts.forms[open_forms.back()];
          if (form.controls.size() < kMaxFields * 4) {
            form.controls.push_back(std::move(control));
          } else {
            form.too_many = true;
          }
        }
      }
    }
    if (enter && node->children != nullptr) {
      node = node->children;
      continue;
    }
    // Leave `node` and each parent whose last child it was.
    while (node != nullptr && node != root) {
      if (!open_form_nodes.empty() && open_form_nodes.back() == node) {
        open_form_nodes.pop_back();
        open_forms.pop_back();
      }
      if (node->next != nullptr) {
        node = node->next;
        break;
      }
      node = node->parent;
    }
    if (node == root) break;
  }
  return parts;
}

// The words a form says of itself: its role, id, class, name, action and
// aria-label, and its submit button's value and text.
std::string FormWords(const FormOnPage& form) {
  std::string words;
  for (const char* attribute : {"role", "id", "class", "name", "action", "aria-label"}) {
    words += Attribute(form.node, attribute);
    words += ' ';
  }
  for (const Control& control : form.controls) {
    if (control.kind == "submit" || control.kind == "image") {
      words += Attribute(control.node, "value") + ' ' + Attribute(control.node, "alt") + ' ';
      break;
    }
    if (control.kind == "button") {
      const std::string type = LowerCase(Attribute(control.node, "type"));
      if (!type.empty() && type != "submit") continue;
      words += Attribute(control.node, "value") + ' ' + TextOf(control.node) + ' ' +
               Attribute(control.node, "aria-label") + ' ';
      break;
    }
  }
  return LowerCase(words);
}

bool IsTextBox(const Control& control) {
  return control.kind == "text" || control.kind == "search";
}

// The text of an option as its value: white space stripped and collapsed.
std::string OptionValue(xmlNode* option) {
  if (HasAttribute(option, "value")) return Attribute(option, "value");
  std::string value;
  for (char c : TextOf(option, kMaxText)) {
    if (!IsSpace(c)) {
      value += c;
    } else if (!value.empty() && value.back() != ' ') {
      value += ' ';
    }
  }
  if (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The values a list sends, as a browser reads its options: a single choice
// sends its (last) selected option, or its first that is not disabled; a
// multiple choice sends each selected option. Each node walked takes one of
// `budget`, the form's.
std::vector<std::string> SelectValues(xmlNode* select, std::size_t& budget) {
  const bool multiple = HasAttribute(select, "multiple");
  xmlNode* first = nullptr;
  std::vector<xmlNode*> selected;
  for (xmlNode* at = select->children; at != nullptr && budget > 0; --budget) {
    const bool option = IsElement(at, "option");
    if (option && !HasAttribute(at, "disabled")) {
      if (first == nullptr) first = at;
      if (HasAttribute(at, "selected")) {
        if (!multiple) selected.clear();
        if (selected.size() < kMaxFields) selected.push_back(at);
      }
    }
    at = NextInOrder(at, select, !option);
  }
  if (selected.empty() && !multiple && first != nullptr) selected.push_back(first);
  std::vector<std::string> values;
  for (xmlNode* option : selected) values.push_back(OptionValue(option));
  return values;
}

// The text of the label a control stands in, if it stands in one (a few
// levels up at most).
std::string EnclosingLabelText(xmlNode* control) {
  xmlNode* at = control->parent;
  for (int level = 0; level < 4 && at != nullptr; ++level, at = at->parent) {
    if (IsElement(at, "label")) return TextOf(at);
    if (IsElement(at, "form")) break;
  }
  return {};
}

struct Candidate {
  SearchForm form;
  bool says_search = false;
};

// The form as a search form, or nothing when it is none (or only a bare one
// when `bare_wanted` is false).
std::optional<Candidate> ReadForm(const FormOnPage& form, const PageParts& parts,
                                  const std::string& page, const std::string& base,
                                  bool bare_wanted) {
  if (form.too_many) return std::nullopt;
  // As a browser reads the method: "post", "dialog" (which sends nothing), and
  // GET for every other value.
  const std::string method = LowerCase(Attribute(form.node, "method"));
  if (method == "dialog") return std::nullopt;
  const bool post = method == "post";
  const std::string words = FormWords(form);
  const std::string squeezed = Squeezed(words);
  for (std::string_view deny : kDenyWords) {
    if (Contains(squeezed, deny)) return std::nullopt;
  }
  const bool says_search = Contains(words, "search");
  if (!says_search && !bare_wanted) return std::nullopt;

  std::vector<std::size_t> boxes;  // indexes into form.controls
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const Control& control = form.controls[i];
    if (control.kind == "password" || control.kind == "email" || control.kind == "file" ||
        control.kind == "textarea") {
      return std::nullopt;
    }
    if (IsTextBox(control) && !control.name.empty() && !HasAttribute(control.node, "disabled")) {
      boxes.push_back(i);
    }
  }
  if (boxes.empty()) return std::nullopt;
  if (!says_search) {
    if (post || boxes.size() != 1) return std::nullopt;
    const Control& box = form.controls[boxes.front()];
    const std::string box_words = Squeezed(box.name + ' ' + Attribute(box.node, "id") + ' ' +
                                           Attribute(box.node, "placeholder"));
    for (std::string_view deny : kDenyBoxNames) {
      if (Contains(box_words, deny)) return std::nullopt;
    }
  }

  std::size_t query_box = boxes.front();
  if (boxes.size() > 1) {
    int best = 0;
    for (std::size_t i : boxes) {
      xmlNode* node = form.controls[i].node;
      int score = QueryScore(form.controls[i].name, true);
      const std::string id = Attribute(node, "id");
      score = std::max(score, QueryScore(id, false));
      if (!id.empty()) {
        const auto label = parts.labels.find(id);
        if (label != parts.labels.end()) score = std::max(score, QueryScore(label->second, false));
      }
      score = std::max(score, QueryScore(EnclosingLabelText(node), false));
      score = std::max(score, QueryScore(Attribute(node, "aria-label"), false));
      score = std::max(score, QueryScore(Attribute(node, "placeholder"), false));
      score = std::max(score, QueryScore(Attribute(node, "title"), false));
      if (score > best) {
        best = score;
        query_box = i;
      }
    }
    if (best == 0) return std::nullopt;
  }

  Candidate candidate;
  candidate.says_search = says_search;
  SearchForm& search = candidate.form;
  search.post = post;
  const std::string action = Attribute(form.node, "action");
  // An empty action sends the form to the page itself, whatever its base.
  search.action = WithoutFragment(action.find_first_not_of(" \t\n\r\f") == std::string::npos
                                      ? page
                                      : BrowserAddressFrom(base, action));
  if (!IsWebAddress(search.action) || !SameSite(search.action, page) ||
      search.action.size() > kMaxText) {
    return std::nullopt;
  }

  std::size_t option_budget = kMaxFormNodes;
  bool submitter_seen = false;
  bool query_placed = false;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    if (search.fields.size() > kMaxFields) return std::nullopt;
    const Control& control = form.controls[i];
    const bool disabled = HasAttribute(control.node, "disabled");
    const bool is_submit =
        control.kind == "submit" || control.kind == "image" ||
        (control.kind == "button" && (Attribute(control.node, "type").empty() ||
                                      LowerCase(Attribute(control.node, "type")) == "submit"));
    if (is_submit) {
      if (submitter_seen || disabled) continue;
      submitter_seen = true;
      if (control.name.empty()) continue;
      if (control.kind == "image") {
        search.fields.emplace_back(control.name + ".x", "0");
        search.fields.emplace_back(control.name + ".y", "0");
      } else {
        search.fields.emplace_back(control.name, Attribute(control.node, "value"));
      }
      continue;
    }
    if (control.name.empty() || disabled) continue;
    if (i == query_box) {
      search.query_field = search.fields.size();
      search.fields.emplace_back(control.name, "");
      query_placed = true;
    } else if (IsTextBox(control)) {
      search.fields.emplace_back(control.name, "");
    } else if (control.kind == "checkbox" || control.kind == "radio") {
      if (!HasAttribute(control.node, "checked")) continue;
      const std::string value =
          HasAttribute(control.node, "value") ? Attribute(control.node, "value") : "on";
      search.fields.emplace_back(control.name, value);
    } else if (control.kind == "select") {
      for (std::string& value : SelectValues(control.node, option_budget)) {
        search.fields.emplace_back(control.name, std::move(value));
      }
    } else if (control.kind == "button" || control.kind == "reset") {
      continue;  // buttons that do not send
    } else {
      // Hidden fields and the other boxes, with the value the page gives them.
      search.fields.emplace_back(control.name, Attribute(control.node, "value"));
    }
  }
  if (!query_placed || search.fields.size() > kMaxFields) return std::nullopt;
  for (const auto& [name, value] : search.fields) {
    if (name.size() > kMaxText || value.size() > kMaxText) return std::nullopt;
  }
  return candidate;
}

// The site of the profile, read once for every link.
struct SiteNames {
  std::string host;     // without "www."
  std::string address;  // collapsed, lower case
  std::string title;    // collapsed, lower case; empty when too short to tell
};

SiteNames NamesOf(const ListingQuery& query) {
  SiteNames names;
  if (auto host = BrowserHost(query.site_address)) {
    names.host = *host;
    if (names.host.starts_with("www.")) names.host.erase(0, 4);
  }
  names.address = Collapsed(query.site_address);
  names.title = Collapsed(query.site_title);
  if (Words(names.title).size() < 3) names.title.clear();
  return names;
}

// Whether a link's text or title names the site.
bool NamesSite(const std::string& text, const SiteNames& site) {
  const std::string collapsed = Collapsed(text);
  if (collapsed.empty()) return false;
  if (HoldsHost(collapsed, site.host)) return true;
  if (!site.address.empty() && Contains(collapsed, site.address)) return true;
  return !site.title.empty() && Contains(collapsed, site.title);
}

// Whether a link's address holds the site's host, its escapes decoded.
bool AddressHoldsHost(std::string_view address, const SiteNames& site) {
  std::string decoded = LowerCase(address);
  for (int round = 0; round < 3 && Contains(decoded, "%"); ++round) {
    decoded = PercentDecoded(decoded, true);
  }
  return HoldsHost(decoded, site.host);
}

// Whether a link leads to the search form's own page: its action's path, with
// nothing in its query but the form's own fields ("index.php?a=search" is the
// search, "index.php?a=detail&id=7" is not).
bool IsSearchPage(std::string_view address, const std::optional<SearchForm>& form) {
  if (!form || PathPart(address) != PathPart(form->action)) return false;
  for (const auto& pair : QueryPairs(address)) {
    const bool the_forms =
        std::any_of(form->fields.begin(), form->fields.end(),
                    [&](const auto& field) { return field.first == pair.first; });
    if (!the_forms) return false;
  }
  return true;
}

// Whether a reference may lead to another host than its base's, as the
// browser reads it (browser_address.h): it has a scheme, or starts with two
// slashes or backslashes once spaces before it and tabs and line breaks in it
// are dropped.
bool MayLeaveHost(std::string_view reference) {
  if (Contains(reference, ":")) return true;
  std::size_t slashes = 0;
  bool started = false;
  for (char c : reference) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (!started && static_cast<unsigned char>(c) <= 0x20) continue;
    started = true;
    if (c != '/' && c != '\\') break;
    if (++slashes == 2) return true;
  }
  return false;
}

// Whether a link asks a search: its query gives a parameter that takes a
// query (by name, or the page's search form's query box) a value.
bool AsksSearch(std::string_view address, const std::optional<SearchForm>& form) {
  for (const auto& [name, value] : QueryPairs(address)) {
    if (value.empty()) continue;
    if (QueryScore(name, true) > 0) return true;
    if (form && name == form->fields[form->query_field].first) return true;
  }
  return false;
}

}  // namespace

ListingReading ReadListingPage(std::string_view html, std::string_view page_address,
                               const ListingQuery& query) {
  ListingReading reading;
  xmlDoc* doc = ParseHtml(html);
  if (doc == nullptr) return reading;
  const PageParts parts = WalkPage(doc);

  // The bot check: a wall's title, or a captcha with little else on the page.
  const std::string title = Collapsed(parts.title);
  std::string lower_page;
  const auto page_holds = [&](std::string_view marker) {
    if (lower_page.empty()) lower_page = LowerCase(html);
    return Contains(lower_page, marker);
  };
  for (std::string_view wall : kWallTitles) {
    if (title.starts_with(wall)) reading.challenge = true;
  }
  for (std::string_view denied : kDeniedTitles) {
    if (!reading.challenge && title.starts_with(denied)) {
      for (std::string_view service : kBotServiceMarkers) {
        if (page_holds(service)) reading.challenge = true;
      }
    }
  }
  if (!reading.challenge && parts.link_count <= kWallLinkLimit &&
      parts.visible_text <= kWallTextLimit) {
    for (std::string_view marker : kCaptchaMarkers) {
      if (page_holds(marker)) reading.challenge = true;
    }
  }

  const std::string page = WithoutFragment(BrowserAddress(page_address));
  if (!IsWebAddress(page)) {
    xmlFreeDoc(doc);
    return reading;
  }
  std::string base = page;
  if (parts.has_base) {
    const std::string based = BrowserAddressFrom(page, parts.base_href);
    if (IsWebAddress(based)) base = based;
  }

  // The search form: the first that says "search", else the first bare one.
  std::optional<SearchForm> bare;
  for (const FormOnPage& form : parts.forms) {
    std::optional<Candidate> candidate = ReadForm(form, parts, page, base, !bare);
    if (!candidate) continue;
    if (candidate->says_search) {
      reading.search_form = std::move(candidate->form);
      break;
    }
    if (!bare) bare = std::move(candidate->form);
  }
  if (!reading.search_form) reading.search_form = std::move(bare);

  const SiteNames site = NamesOf(query);
  // Which site each host is on, asked once a host.
  std::unordered_map<std::string, std::pair<bool, bool>> sites;  // host -> (profile's, page's)
  const auto site_of = [&](const std::string& address) -> std::pair<bool, bool> {
    const std::optional<std::string> host = BrowserHost(address);
    if (!host) return {false, false};
    auto known = sites.find(*host);
    if (known == sites.end()) {
      known = sites
                  .emplace(*host, std::make_pair(SameSite(address, query.site_address),
                                                 SameSite(address, page)))
                  .first;
    }
    return known->second;
  };

  // A relative link stays on the base's host, so it can be the listing only
  // when the base is on the profile's site.
  const bool base_on_profile_site = site_of(base).first;

  for (const Anchor& anchor : parts.anchors) {
    const bool want_listing =
        !reading.listing && (base_on_profile_site || MayLeaveHost(anchor.href));
    const bool want_search = reading.search_links.size() < kMaxSearchLinks;
    const bool want_result = reading.result_links.size() < kMaxResultLinks;
    if (reading.listing && !want_search && !want_result) break;

    // What can be told without resolving the address.
    std::string words;
    bool says_search = false;
    bool names_site = false;
    if (want_search || want_result) {
      words = TextOf(anchor.node) + ' ' + Attribute(anchor.node, "title");
      says_search = want_search && (Contains(LowerCase(words), "search") ||
                                    Contains(LowerCase(anchor.href), "search"));
      names_site = want_result && (NamesSite(words, site) || AddressHoldsHost(anchor.href, site));
    }
    if (!want_listing && !says_search && !names_site) continue;

    const std::string address = WithoutFragment(BrowserAddressFrom(base, anchor.href));
    if (!IsWebAddress(address) || address.size() > kMaxText) continue;
    const auto [on_profile_site, on_page_site] = site_of(address);
    if (want_listing && on_profile_site) {
      reading.listing = ListingLink{address, RelWords(Attribute(anchor.node, "rel"))};
    }
    if (!on_page_site || address == page) continue;
    if (says_search && std::find(reading.search_links.begin(), reading.search_links.end(),
                                 address) == reading.search_links.end()) {
      reading.search_links.push_back(address);
    }
    if (names_site && !on_profile_site && !AsksSearch(address, reading.search_form) &&
        !IsSearchPage(address, reading.search_form) &&
        std::none_of(reading.result_links.begin(), reading.result_links.end(),
                     [&](const ListingLink& link) { return link.address == address; })) {
      reading.result_links.push_back({address, RelWords(Attribute(anchor.node, "rel"))});
    }
  }
  xmlFreeDoc(doc);
  return reading;
}

namespace {

// Appends `text` as a form encodes it (application/x-www-form-urlencoded): a
// space as '+', as browsers send it, and every byte but letters, digits and
// "-._~" percent-escaped.
void AppendFormEncoded(std::string& out, std::string_view text) {
  char* escaped =
      g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
  // '%' itself was escaped, so each "%20" is a space.
  for (const char* c = escaped; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == '2' && c[2] == '0') {
      out += '+';
      c += 2;
    } else {
      out += *c;
    }
  }
  g_free(escaped);
}

}  // namespace

SearchRequest MakeSearchRequest(const SearchForm& form, std::string_view query) {
  std::string encoded;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (i > 0) encoded += '&';
    AppendFormEncoded(encoded, form.fields[i].first);
    encoded += '=';
    AppendFormEncoded(encoded, i == form.query_field ? query : form.fields[i].second);
  }

  SearchRequest request;
  request.post = form.post;
  const std::string action = WithoutFragment(form.action);
  if (form.post) {
    request.address = action;
    request.body = std::move(encoded);
  } else {
    request.address = action.substr(0, action.find('?')) + '?' + encoded;
  }
  return request;
}

// The reading as text: a first line naming the format, then one line a
// finding, its parts TAB-separated and each string with '%', TAB, CR, LF and
// NUL written as %25, %09, %0D, %0A, %00, and a last line "end".
//   challenge <0|1>
//   form <get|post> <action> <query field's index>    at most one
//   field <name> <value>                              after the form, each
//   search-link <address>                             at most three
//   listing <address> <rel>                           at most one
//   result-link <address>                             at most five

namespace {

constexpr std::string_view kReadingHeader = "quillorn-listing-reading 2";

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\t':
        out += "%09";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      case '\0':
        out += "%00";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A string of the text read back; nothing for a byte or an escape that
// Escaped would not write, so that every reading has one text.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\0') return std::nullopt;
    if (c != '%') {
      out += c;
      continue;
    }
    const std::string_view escape = text.substr(i, 3);
    if (escape == "%25") {
      out += '%';
    } else if (escape == "%09") {
      out += '\t';
    } else if (escape == "%0D") {
      out += '\r';
    } else if (escape == "%0A") {
      out += '\n';
    } else if (escape == "%00") {
      out += '\0';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return out;
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t tab = line.find('\t');
    parts.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return parts;
    line = line.substr(tab + 1);
  }
}

}  // namespace

std::string FormatListingReading(const ListingReading& reading) {
  std::string text(kReadingHeader);
  text += '\n';
  text += reading.challenge ? "challenge\t1\n" : "challenge\t0\n";
  if (reading.search_form) {
    const SearchForm& form = *reading.search_form;
    text += "form\t";
    text += form.post ? "post\t" : "get\t";
    text += Escaped(form.action) + '\t' + std::to_string(form.query_field) + '\n';
    for (const auto& [name, value] : form.fields) {
      text += "field\t" + Escaped(name) + '\t' + Escaped(value) + '\n';
    }
  }
  for (const std::string& link : reading.search_links)
    text += "search-link\t" + Escaped(link) + '\n';
  if (reading.listing) {
    text += "listing\t" + Escaped(reading.listing->address) + '\t' + Escaped(reading.listing->rel) +
            '\n';
  }
  for (const ListingLink& link : reading.result_links)
    text += "result-link\t" + Escaped(link.address) + '\t' + Escaped(link.rel) + '\n';
  text += "end\n";
  return text;
}

std::optional<ListingReading> ParseListingReading(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends in LF
    lines.push_back(text.substr(0, end));
    text = text.substr(end + 1);
    if (lines.size() > 3 + kMaxFields + kMaxSearchLinks + 1 + kMaxResultLinks + 1) {
      return std::nullopt;
    }
  }
  if (lines.size() < 3 || lines.front() != kReadingHeader || lines.back() != "end") {
    return std::nullopt;
  }
  ListingReading reading;
  // The order of the lines: challenge, form, fields, search links, listing,
  // result links.
  int stage = 0;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> parts = Split(lines[i]);
    std::vector<std::string> strings;
    for (std::size_t p = 1; p < parts.size(); ++p) {
      auto unescaped = Unescaped(parts[p]);
      if (!unescaped) return std::nullopt;
      strings.push_back(std::move(*unescaped));
    }
    const std::string_view kind = parts[0];
    if (kind == "challenge" && stage == 0 && strings.size() == 1 &&
        (strings[0] == "0" || strings[0] == "1")) {
      reading.challenge = strings[0] == "1";
      stage = 1;
    } else if (kind == "form" && stage == 1 && strings.size() == 3 &&
               (strings[0] == "get" || strings[0] == "post")) {
      SearchForm form;
      form.post = strings[0] == "post";
      form.action = std::move(strings[1]);
      const std::string& index = strings[2];
      const auto [end, error] =
          std::from_chars(index.data(), index.data() + index.size(), form.query_field);
      if (error != std::errc() || end != index.data() + index.size() || index.empty() ||
          (index.size() > 1 && index[0] == '0')) {
        return std::nullopt;
      }
      reading.search_form = std::move(form);
      stage = 2;
    } else if (kind == "field" && stage == 2 && strings.size() == 2) {
      if (reading.search_form->fields.size() >= kMaxFields) return std::nullopt;
      reading.search_form->fields.emplace_back(std::move(strings[0]), std::move(strings[1]));
    } else if (kind == "search-link" && stage >= 1 && stage <= 3 && strings.size() == 1 &&
               reading.search_links.size() < kMaxSearchLinks) {
      reading.search_links.push_back(std::move(strings[0]));
      stage = 3;
    } else if (kind == "listing" && stage >= 1 && stage <= 3 && strings.size() == 2) {
      reading.listing = ListingLink{std::move(strings[0]), std::move(strings[1])};
      stage = 4;
    } else if (kind == "result-link" && stage >= 1 && stage <= 5 && strings.size() == 2 &&
               reading.result_links.size() < kMaxResultLinks) {
      reading.result_links.push_back({std::move(strings[0]), std::move(strings[1])});
      stage = 5;
    } else {
      return std::nullopt;
    }
  }
  if (stage == 0) return std::nullopt;
  if (reading.search_form &&
      reading.search_form->query_field >= reading.search_form->fields.size()) {
    return std::nullopt;
  }
  return reading;
}

namespace {

constexpr std::size_t kMaxAnswer = 16u << 20;

// A request's line: '%' and LF escaped.
std::string ReaderLineEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ListingReaderRequest(std::string_view page_address, const ListingQuery& query,
                                 std::string_view html) {
  std::string request =
      ReaderLineEscaped(page_address) + '\n' + ReaderLineEscaped(query.site_address) + '\n' +
      ReaderLineEscaped(query.site_title) + '\n' + std::to_string(html.size()) + '\n';
  request += html;
  return request;
}

std::string ListingReaderLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::string_view rest = line.substr(i, 3);
    if (rest == "%25") {
      out += '%';
      i += 2;
    } else if (rest == "%0A" || rest == "%0a") {
      out += '\n';
      i += 2;
    } else {
      out += line[i];
    }
  }
  return out;
}

std::string ListingReaderAnswerText(const ListingReading& reading) {
  const std::string text = FormatListingReading(reading);
  return std::to_string(text.size()) + '\n' + text;
}

std::optional<std::size_t> ListingAnswerSize(std::string_view received) {
  const std::size_t end = received.find('\n');
  constexpr std::size_t kMaxDigits = 9;
  if (end == std::string_view::npos) {
    if (received.size() > kMaxDigits) return std::nullopt;
    for (char c : received) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    return 0;
  }
  const std::string_view digits = received.substr(0, end);
  std::size_t length = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  if (error != std::errc() || at != digits.data() + digits.size() || digits.empty() ||
      digits.size() > kMaxDigits || length > kMaxAnswer) {
    return std::nullopt;
  }
  return end + 1 + length;
}

std::optional<ListingReading> ListingReaderAnswer(std::string_view answer) {
  const std::optional<std::size_t> size = ListingAnswerSize(answer);
  if (!size || *size == 0 || *size != answer.size()) return std::nullopt;
  return ParseListingReading(answer.substr(answer.find('\n') + 1));
}

}  // namespace quillorn
