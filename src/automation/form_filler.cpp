/*
 * Walks a page model document by document and turns the rule tests into writes and selections. The
 * tag of an element decides its kind and its upper-cased name decides the rules: lists go to
 * SelectMatchingOptions, while fields must pass the type and password tests before the field rules
 * run. A Position is kept up to date along the walk, so that a failing page call can be reported
 * with its place. Writes and selections are counted after they succeed, so the report of a walk
 * that ended early leaves out the step that failed.
 */
#include "automation/form_filler.h"

#include <optional>
#include <string>

#include "automation/fill_rules.h"
#include "automation/fill_text.h"
#include "base/display_text.h"
#include "base/same_site.h"

namespace quillorn {
namespace {

// Where the walk is, so that a failure can say so.
struct Position {
  bool in_document = false;
  bool at_element = false;
  std::size_t document = 0;
  std::size_t element = 0;

  // The narrowest known place wins. Before the first document the result is empty, and the failure
  // message stands alone.
  std::string Describe() const {
    if (at_element) return ElementPlace(document, element);
    if (in_document) return "document " + std::to_string(document) + ": ";
    return {};
  }
};

// Selects the options of the list whose text holds `upper_keyword`. In a
// single-choice list each selection drops the one before, so only the last of
// them is made: the list ends as if each had been, and a list of thousands of
// options costs one selection, not thousands of the engine's deselections.
void SelectMatchingOptions(PageModel& page, std::size_t document, std::size_t element,
                           bool multiple, const std::string& upper_keyword, FillReport& report) {
  const std::size_t count = page.OptionCount(document, element);
  std::optional<std::size_t> last;
  for (std::size_t option = 0; option < count; ++option) {
    // With an empty keyword and the option texts "A", "" and "B", a multiple list gets options 0
    // and 2 selected, a single-choice list just option 2.
    if (!Contains(UpperCase(page.OptionText(document, element, option)), upper_keyword)) continue;
    if (!multiple) {
      last = option;
      continue;
    }
    page.SelectOption(document, element, option);
    ++report.options_selected;
  }
  if (last) {
    page.SelectOption(document, element, *last);
    ++report.options_selected;
  }
}

}  // namespace

bool PasswordMayGoTo(std::string_view origin, const FillValues& values) {
  // An empty PasswordSite ends the test before SameSite is asked, so the answer does not depend on
  // how that compares an empty address.
  return !values.PasswordSite.empty() && SameSite(origin, values.PasswordSite);
}

FillReport FillFormFields(PageModel& page, const FillValues& values) {
  FillReport report;
  const std::string category = UpperCase(values.CategoryOption);
  const std::string aff = UpperCase(values.AffOption);
  Position at;
  try {
    const std::size_t documents = page.DocumentCount();
    for (std::size_t d = 0; d < documents; ++d) {
      // Reset before the document's own calls, so that a failure in Origin or ElementCount is not
      // blamed on the last element of the document before.
      at = Position{};
      at.in_document = true;
      at.document = d;
      ++report.documents;
      const bool password_here = PasswordMayGoTo(page.Origin(d), values);
      const std::size_t elements = page.ElementCount(d);
      for (std::size_t e = 0; e < elements; ++e) {
        at.at_element = true;
        at.element = e;
        ++report.elements_visited;
        const ElementKind kind = KindOfTag(UpperCase(page.TagName(d, e)));
        if (kind == ElementKind::kOther) continue;
        const std::string name = UpperCase(page.Name(d, e));
        if (kind == ElementKind::kList) {
          const bool category_rule = CategoryListRuleHolds(name);
          const bool aff_rule = AffListRuleHolds(name);
          // Any page call may fail and end the walk, so a list that no rule matches is asked
          // nothing more.
          if (!category_rule && !aff_rule) continue;
          const bool multiple = page.MultipleChoice(d, e);
          if (category_rule) SelectMatchingOptions(page, d, e, multiple, category, report);
          // Runs second: in a single-choice list whose name holds both CAT and AFF, an AffOption
          // match replaces the category's choice, and two selections are counted.
          if (aff_rule) SelectMatchingOptions(page, d, e, multiple, aff, report);
          continue;
        }
        if (!FieldTakesText(page.Traits(d, e), name)) continue;
        if (!password_here && FieldAsksForPassword(name)) {
          ++report.passwords_withheld;
          continue;
        }
        // A field named LINK_URL_DESC meets rules 2 and 3: Url is written, then Description over
        // it, and values_written goes up by two.
        for (int rule = 1; rule <= kFieldRuleCount; ++rule) {
          if (!FieldRuleHolds(rule, name)) continue;
          page.WriteValue(d, e, FieldRuleValue(rule, values));
          ++report.values_written;
        }
      }
    }
  } catch (const PageModelError& error) {
    report.ended_early = true;
    report.failure = at.Describe() + DisplayText(error.what());
  }
  return report;
}

}  // namespace quillorn
