/*
 * Points gettext at the program's catalogues and formats translated texts into strings.
 */
#include "base/translations.h"

#include <clocale>
#include <cstdarg>

#include <glib/gi18n.h>

namespace quillorn {

void UseTranslations(const std::filesystem::path& locale_folder) {
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, locale_folder.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  textdomain(kTextDomain);
}

std::string Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  gchar* text = g_strdup_vprintf(format, arguments);
  va_end(arguments);
  // Copied before g_free, because the result must outlive the buffer that g_strdup_vprintf
  // allocated.
  std::string result = text;
  g_free(text);
  return result;
}

}  // namespace quillorn
