// Reading a directory's page for a listing (libxml2's HTML parser): the
// search form it offers, the links that lead to a search, and the links to
// the profile's site or to the directory's own page of it. Page readers
// (page_reader_main.cpp) read the pages; the verification (listing_verify.h)
// makes the requests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillorn {

// Whose listing is looked for.
struct ListingQuery {
  std::string site_address;  // the profile's site address
  std::string site_title;    // the profile's title
};

// A form that searches the directory. A form whose role, id, class, name,
// action or button says "search", or a GET form with a single text box; a
// POST form only when it says "search". Never any other form (a newsletter,
// a login, a submission).
struct SearchForm {
  bool post = false;
  std::string action;  // the absolute address the form is sent to
  // Every control sent, in page order, with the value the page gives it
  // (hidden fields and choices as they are; other text boxes empty).
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t query_field = 0;  // the text box that takes the query

  bool operator==(const SearchForm&) const = default;
};

// A link to the profile's site.
struct ListingLink {
  std::string address;  // absolute
  std::string rel;      // RelWords of its rel attribute

  bool operator==(const ListingLink&) const = default;
};

// What a page offers the verification.
struct ListingReading {
  std::optional<SearchForm> search_form;
  // Links on the directory's site whose text, title or address says
  // "search" (at most three), for a front page without a search form.
  std::vector<std::string> search_links;
  // The first <a href> on the profile's site (SameSite), if any.
  std::optional<ListingLink> listing;
  // Links on the directory's site whose text or title names the profile's
  // site (its address or title) or whose address holds the site's host, with
  // their rel words: the directory's page of a result, or its redirect to the
  // site (at most five; never the search form's own address).
  std::vector<ListingLink> result_links;
  // The page is a bot check or captcha wall rather than the directory's.
  bool challenge = false;

  bool operator==(const ListingReading&) const = default;
};

// Reads the page `html` at `page_address`. The work is bounded on any page:
// the first 20,000 links and 200 forms are weighed, a form of more than 100
// fields, or with a name, value or action longer than 8 KiB, is not used.
ListingReading ReadListingPage(std::string_view html, std::string_view page_address,
                               const ListingQuery& query);

// A request of the directory's search.
struct SearchRequest {
  bool post = false;
  std::string address;  // for GET, with the form's fields as its query
  std::string body;     // for POST, application/x-www-form-urlencoded
};
// The request that sends `query` in the form's query box.
SearchRequest MakeSearchRequest(const SearchForm& form, std::string_view query);

// A page reader's answer: the reading as text and back (a reading survives
// the round trip whatever bytes its strings hold).
std::string FormatListingReading(const ListingReading& reading);
std::optional<ListingReading> ParseListingReading(std::string_view text);

// The page reader's listing mode (`quillorn-page-reader SECONDS listing`,
// page_reader_main.cpp), one page after another on the same pipes.
//   request: the page's address, the site's address and the site's title,
//            each a line (its '%' written %25 and its LF %0A), then a line
//            with the length of the HTML in bytes, then the HTML
//   answer:  a line with the length in bytes of the reading's text
//            (FormatListingReading), then the text
// The request of the page `html` at `page_address`.
std::string ListingReaderRequest(std::string_view page_address, const ListingQuery& query,
                                 std::string_view html);
// A line of a request as the reader reads it back: %0A (or %0a) is LF, %25
// is '%', and every other byte is itself.
std::string ListingReaderLine(std::string_view line);
// The answer that carries `reading`.
std::string ListingReaderAnswerText(const ListingReading& reading);
// How many bytes of `received` (what the reader wrote so far) the answer
// takes: 0 while its length line is not yet whole, the whole answer's size
// once it is; nothing when the length line is malformed.
std::optional<std::size_t> ListingAnswerSize(std::string_view received);
// The reading in a whole answer (the first ListingAnswerSize bytes); nothing
// when it is malformed.
std::optional<ListingReading> ListingReaderAnswer(std::string_view answer);

}  // namespace quillorn
