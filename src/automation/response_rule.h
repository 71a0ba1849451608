// Which responses the embedded browser takes. A page is only ever shown,
// never saved: a response of a type the view cannot show, or one its server
// sends as an attachment, is refused rather than downloaded.
#pragma once

#include <string_view>

namespace quillorn {

// Whether a Content-Disposition value asks for the response to be saved: any
// disposition type but "inline" (letter case aside), as the engine reads it.
// A value that starts with no type ("", "; filename=a", "filename=a") asks
// nothing.
bool IsAttachment(std::string_view content_disposition);

// Whether the view may show a response: its type is one the view shows and it
// is no attachment.
bool ViewShowsResponse(bool type_shown, std::string_view content_disposition);

}  // namespace quillorn
