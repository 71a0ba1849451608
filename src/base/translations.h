// The program's texts in the user's language. The catalogues are built into
// the program folder's "locale" folder ("locale/de/LC_MESSAGES/quillorn.mo"),
// so a program folder carries its own translations wherever it is copied.
// What the program writes into its files never goes through them.
#pragma once

#include <glib.h>

#include <filesystem>
#include <string>

namespace quillorn {

// The gettext domain of every shown text.
inline constexpr char kTextDomain[] = "quillorn";

// Takes the user's locale from the environment and reads the shown texts
// from the catalogues under `locale_folder`, as UTF-8. A language with no
// catalogue keeps the texts as written in the sources.
void UseTranslations(const std::filesystem::path& locale_folder);

// printf into a string, for a translated format: a translation may take the
// arguments in another order ("%2$s … %1$s").
std::string Printf(const char* format, ...) G_GNUC_PRINTF(1, 2);

}  // namespace quillorn
