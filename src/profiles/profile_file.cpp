#include "profiles/profile_file.h"

#include <glib.h>

#include "base/text_file.h"
#include "profiles/profile_name.h"

namespace quillorn {

namespace {

std::string WriteFailureReason(const GError* error) {
  if (error->domain == G_FILE_ERROR) {
    switch (error->code) {
      case G_FILE_ERROR_NOENT:
      case G_FILE_ERROR_NOTDIR:
        return "The profile folder is missing.";
      case G_FILE_ERROR_ACCES:
      case G_FILE_ERROR_PERM:
      case G_FILE_ERROR_ROFS:
        return "The profile folder cannot be written to.";
      case G_FILE_ERROR_NOSPC:
        return "The disk is full.";
      case G_FILE_ERROR_NAMETOOLONG:
        return "The profile title is too long for a file name.";
      case G_FILE_ERROR_ISDIR:
        return "A folder with the profile's file name is in the way.";
      default:
        break;
    }
  }
  return std::string("The profile could not be saved: ") + error->message;
}

}  // namespace

RawProfileValues ReadProfileFile(const std::filesystem::path& folder, std::string_view name) {
  if (ProfileNameProblem(name)) return {};
  LineReader reader;
  if (!reader.Open(ProfileFilePath(folder, name))) return {};
  ProfileLineParser parser;
  std::string line;
  while (reader.Next(line)) parser.Feed(line);
  return parser.Values();
}

ProfileFileResult WriteProfileFile(const std::filesystem::path& folder, const SiteProfile& profile,
                                   const FormChoices& choices) {
  return WriteProfileFileAs(folder, profile.Title, profile, choices);
}

ProfileFileResult WriteProfileFileAs(const std::filesystem::path& folder, std::string_view name,
                                     const SiteProfile& profile, const FormChoices& choices) {
  if (auto problem = ProfileNameProblem(name)) return {false, *problem};
  const std::string bytes = FormatProfileFile(profile, choices);
  const std::filesystem::path path = ProfileFilePath(folder, name);
  // A temporary file beside the target, renamed over it once complete; GLib
  // removes the temporary file when anything fails.
  const int mode = 0666;
  GError* error = nullptr;
  if (!g_file_set_contents_full(
          path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_ONLY_EXISTING),
          mode, &error)) {
    ProfileFileResult result{false, WriteFailureReason(error)};
    g_error_free(error);
    return result;
  }
  return {true, {}};
}

}  // namespace quillorn
