// Fuzz target: the plan of a fill, made from what the gather script returned.
//
// The input up to its first NUL byte is the gathered JSON; the bytes after
// it, cut at further NUL bytes, are the values to write (the seven profile
// fields, the password, and the category and affiliate keywords). Whatever
// the text, PlanFill must not throw; its writes go out as ASCII JSON that
// reads back as the same writes, each value made valid UTF-8; the report
// counts the writes and says why in valid UTF-8; and the fill's report, once
// the page made the first K writes, counts those K.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "automation/fill_plan.h"
#include "automation/fill_values.h"
#include "base/display_text.h"

namespace {

using nlohmann::json;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fill_plan: %s\n", what);
    std::abort();
  }
}

bool ValidUtf8(const std::string& text) {
  try {
    (void)json(text).dump();
  } catch (const json::type_error&) {
    return false;
  }
  return true;
}

// Snapshots that count more elements than this in all are left out: the walk
// reaches every element a document counts, one at a time, so a count in the
// billions takes minutes and one in the millions slows the fuzzing down. A
// real snapshot's counts are the sizes of the page's documents.
constexpr std::uint64_t kMostElements = 1 << 16;

bool CountsTooMany(std::string_view text) {
  const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!root.is_object() || !root.contains("documents") || !root["documents"].is_array()) {
    return false;
  }
  std::uint64_t total = 0;
  for (const json& doc : root["documents"]) {
    if (!doc.is_object() || !doc.contains("count") || !doc["count"].is_number_unsigned()) continue;
    total += std::min<std::uint64_t>(doc["count"].get<std::uint64_t>(), kMostElements + 1);
    if (total > kMostElements) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view gathered = input.substr(0, nul);
  if (CountsTooMany(gathered)) return -1;  // -1: not added to the corpus

  quillorn::FillValues values;
  std::string* fields[] = {&values.ActiveProfile.Title,
                           &values.ActiveProfile.Url,
                           &values.ActiveProfile.Description,
                           &values.ActiveProfile.Keywords,
                           &values.ActiveProfile.OwnerName,
                           &values.ActiveProfile.OwnerEmail,
                           &values.ActiveProfile.ReciprocalUrl,
                           &values.Password,
                           &values.CategoryOption,
                           &values.AffOption};
  size_t begin = nul == std::string_view::npos ? size + 1 : nul + 1;
  for (std::string* field : fields) {
    if (begin > size) break;
    size_t end = input.find('\0', begin);
    if (end == std::string_view::npos) end = size;
    *field = input.substr(begin, end - begin);
    begin = end + 1;
  }

  const quillorn::FillPlan plan = quillorn::PlanFill(gathered, values);

  for (char c : plan.writes_json) {
    Check(static_cast<unsigned char>(c) < 0x80, "the writes are not ASCII");
  }
  const json writes = json::parse(plan.writes_json, nullptr, /*allow_exceptions=*/false);
  Check(writes.is_array() && writes.size() == plan.writes.size(),
        "the writes do not read back as one item a write");
  size_t values_written = 0;
  for (size_t k = 0; k < plan.writes.size(); ++k) {
    const quillorn::PageWrite& w = plan.writes[k];
    const json& item = writes[k];
    Check(item.is_array() && item.size() == 3 && item[0] == w.document && item[1] == w.element,
          "a write reads back at another place");
    if (w.option) {
      Check(item[2].is_number_unsigned() && item[2] == *w.option, "a selection reads back changed");
    } else {
      ++values_written;
      Check(item[2].is_string() && item[2].get<std::string>() == quillorn::DisplayText(w.value),
            "a value reads back changed");
    }
  }
  const quillorn::FillReport& report = plan.report;
  Check(report.values_written == values_written &&
            report.options_selected == plan.writes.size() - values_written,
        "the report does not count the writes");
  Check(ValidUtf8(report.failure), "the failure is not valid UTF-8");

  const size_t made = size > 0 ? data[size - 1] % (plan.writes.size() + 1) : 0;
  const quillorn::FillReport finished =
      quillorn::FinishFill(plan, "{\"applied\":" + std::to_string(made) + "}");
  if (made == plan.writes.size()) {
    Check(finished == report, "a fill whose writes were all made reports otherwise");
  } else {
    Check(finished.ended_early && finished.values_written + finished.options_selected == made,
          "a fill that stopped part-way does not count the writes made");
  }
  return 0;
}
