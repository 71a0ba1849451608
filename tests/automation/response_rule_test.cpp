#include "automation/response_rule.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(ViewShowsResponse, OnlyATypeTheViewShowsAndNoAttachment) {
  struct Case {
    bool type_shown;
    const char* disposition;
    bool shown;
  } cases[] = {
      {true, "", true},
      {false, "", false},  // an unknown binary type is not saved either
      {true, "attachment", false},
      {true, "attachment; filename=\"list.exe\"", false},
      {true, "ATTACHMENT;filename=a.zip", false},
      {true, "  Attachment ; filename*=UTF-8''a%20b.bin", false},
      {true, "download; filename=a.bin", false},  // an unknown type counts as an attachment
      {true, "inlinx", false},                    // as long as "inline", and another type
      {true, "inline2", false},
      {true, "inline", true},
      {true, "Inline; filename=page.html", true},
      {true, " INLINE ", true},
      {false, "inline", false},
      // No disposition type: nothing is asked, as the engine reads it.
      {true, "filename=a.bin", true},
      {true, "; filename=a.bin", true},
      {true, "\"attachment\"", true},
      {true, "   ", true},
      // No token either: a space or DEL inside is no type.
      {true, "attach ment", true},
      {true, "attach\x7f", true},
      {true, "\x01attachment", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewShowsResponse(c.type_shown, c.disposition), c.shown)
        << c.type_shown << " [" << c.disposition << "]";
  }
}

}  // namespace
}  // namespace quillorn
