// Fuzz target: a directory's page read for a listing, and the reading's text.
//
// Any bytes, read as a page (or, cut at 0x01, as the page's address, the
// site's address and title, and the page): the reading keeps to its bounds
// (three search links, five result links, a hundred fields, its query box
// among them, web addresses only, none twice), survives its text and the page
// reader's answer, and its form makes a request. The same bytes read as a
// reading's text: what parses writes back to the same bytes. The same bytes as the lines of a page
// reader's request read back as themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checks/listing_page.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "listing_page: %s\n", what);
    std::abort();
  }
}

bool IsWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

bool Distinct(std::vector<std::string> addresses) {
  std::sort(addresses.begin(), addresses.end());
  return std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end();
}

void CheckReading(const quillorn::ListingReading& reading) {
  Check(reading.search_links.size() <= 3, "more than three search links");
  Check(reading.result_links.size() <= 5, "more than five result links");
  Check(Distinct(reading.search_links), "a search link twice");
  std::vector<std::string> addresses;
  for (const quillorn::ListingLink& link : reading.result_links) addresses.push_back(link.address);
  const std::vector<std::string>& results = addresses;
  Check(Distinct(results), "a result link twice");
  for (const auto* links : {&reading.search_links, &results}) {
    for (const std::string& link : *links)
      Check(IsWebAddress(link), "a link that is no web address");
  }
  if (reading.listing) Check(IsWebAddress(reading.listing->address), "a listing off the web");
  if (const auto& form = reading.search_form) {
    Check(IsWebAddress(form->action), "a form sent off the web");
    Check(form->fields.size() <= 100, "a form of more than a hundred fields");
    Check(form->query_field < form->fields.size(), "a query box outside the form");
    const quillorn::SearchRequest request =
        quillorn::MakeSearchRequest(*form, "http://s.example/ q");
    Check(request.post == form->post, "a request by another method");
    Check(request.address.starts_with(form->action.substr(0, form->action.find('?'))),
          "a request to another address");
  }
  const std::string text = quillorn::FormatListingReading(reading);
  Check(quillorn::ParseListingReading(text) == reading, "a reading does not survive its text");
  Check(quillorn::ListingReaderAnswer(quillorn::ListingReaderAnswerText(reading)) == reading,
        "a reading does not survive the reader's answer");
}

std::vector<std::string_view> CutAt(std::string_view input, char cut, std::size_t parts) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < parts) {
    const std::size_t at = input.find(cut);
    if (at == std::string_view::npos) break;
    pieces.push_back(input.substr(0, at));
    input = input.substr(at + 1);
  }
  pieces.push_back(input);
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string_view> parts = CutAt(input, '\x01', 4);
  std::string page = "http://dir.example/index.php";
  quillorn::ListingQuery query{"http://site.example/", "Blue Kites"};
  std::string_view html = input;
  if (parts.size() == 4) {
    page = parts[0];
    query = {std::string(parts[1]), std::string(parts[2])};
    html = parts[3];
  }
  CheckReading(quillorn::ReadListingPage(html, page, query));

  if (const auto parsed = quillorn::ParseListingReading(input)) {
    Check(quillorn::FormatListingReading(*parsed) == input, "a reading's text is not its own");
  }

  // The request's three lines read back as they were sent.
  const std::string request = quillorn::ListingReaderRequest(page, query, html);
  const std::vector<std::string_view> lines = CutAt(request, '\n', 5);
  Check(lines.size() == 5, "a request of other lines");
  Check(quillorn::ListingReaderLine(lines[0]) == page, "the page's address changed on the way");
  Check(quillorn::ListingReaderLine(lines[1]) == query.site_address, "the site's address changed");
  Check(quillorn::ListingReaderLine(lines[2]) == query.site_title, "the site's title changed");
  Check(lines[3] == std::to_string(html.size()) && lines[4] == html, "the page changed on the way");
  return 0;
}
