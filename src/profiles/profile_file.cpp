/*
 * Reads, writes and puts back profile files addressed by folder and name. Each entry point has the
 * name checked by ProfileNameProblem before a path is built from it; WriteProfileFile gets that
 * check by going through WriteProfileFileAs. Saving and restoring share WriteBytes, so both
 * replace a file in the same way and give the same reasons. To undo a save, a caller takes
 * ReadProfileBytes before writing and hands the result to RestoreProfileFile.
 */
#include "profiles/profile_file.h"

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <cerrno>

#include "base/text_file.h"
#include "base/translations.h"
#include "profiles/profile_name.h"

namespace quillorn {

namespace {

// GLib numbers error codes per domain, so the code is compared only once the domain is known to be
// G_FILE_ERROR. Other domains and codes get GLib's own message.
std::string WriteFailureReason(const GError* error) {
  if (error->domain == G_FILE_ERROR) {
    switch (error->code) {
      case G_FILE_ERROR_NOENT:
      case G_FILE_ERROR_NOTDIR:
        return _("The profile folder is missing.");
      case G_FILE_ERROR_ACCES:
      case G_FILE_ERROR_PERM:
      case G_FILE_ERROR_ROFS:
        return _("The profile folder cannot be written to.");
      case G_FILE_ERROR_NOSPC:
        return _("The disk is full.");
      case G_FILE_ERROR_NAMETOOLONG:
        return _("The profile title is too long for a file name.");
      case G_FILE_ERROR_ISDIR:
        return _("A folder with the profile's file name is in the way.");
      default:
        break;
    }
  }
  return Printf(_("The profile could not be saved: %s"), error->message);
}

// A temporary file beside the target, renamed over it once complete; GLib
// removes the temporary file when anything fails.
ProfileFileResult WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The umask is taken off this, as with open(): under umask 022 a new file gets 0644.
  const int mode = 0666;
  GError* error = nullptr;
  if (!g_file_set_contents_full(
          WrittenPath(path).c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_ONLY_EXISTING),
          mode, &error)) {
    ProfileFileResult result{false, WriteFailureReason(error)};
    g_error_free(error);
    return result;
  }
  return {true, {}};
}

}  // namespace

RawProfileValues ReadProfileFile(const std::filesystem::path& folder, std::string_view name) {
  if (ProfileNameProblem(name)) return {};
  LineReader reader;
  if (!reader.Open(ProfileFilePath(folder, name))) return {};
  ProfileLineParser parser;
  std::string line;
  while (reader.Next(line)) parser.Feed(line);
  // Text after the last closing line is not among these, as only a closing line stores a value.
  return parser.Values();
}

ProfileFileResult WriteProfileFile(const std::filesystem::path& folder, const SiteProfile& profile,
                                   const FormChoices& choices, FilePassword password) {
  return WriteProfileFileAs(folder, profile.Title, profile, choices, password);
}

ProfileFileResult WriteProfileFileAs(const std::filesystem::path& folder, std::string_view name,
                                     const SiteProfile& profile, const FormChoices& choices,
                                     FilePassword password) {
  if (auto problem = ProfileNameProblem(name)) return {false, *problem};
  return WriteBytes(ProfileFilePath(folder, name), FormatProfileFile(profile, choices, password));
}

std::optional<std::string> ReadProfileBytes(const std::filesystem::path& folder,
                                            std::string_view name) {
  if (ProfileNameProblem(name)) return std::nullopt;
  gchar* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(ProfileFilePath(folder, name).c_str(), &bytes, &length, nullptr)) {
    return std::nullopt;
  }
  // Built with the length, so a zero byte in the file does not cut the copy short.
  std::string held(bytes, length);
  g_free(bytes);
  return held;
}

ProfileFileResult RestoreProfileFile(const std::filesystem::path& folder, std::string_view name,
                                     const std::optional<std::string>& bytes) {
  if (auto problem = ProfileNameProblem(name)) return {false, *problem};
  const std::filesystem::path path = ProfileFilePath(folder, name);
  // An empty string still counts as bytes and writes an empty file; only nullopt leads to the
  // removal.
  if (bytes) return WriteBytes(path, *bytes);
  if (g_unlink(path.c_str()) != 0) {
    // Saved at once, because the translation and formatting calls below may change errno.
    const int saved = errno;
    // A file that is already missing is the wanted result, so ENOENT counts as success.
    if (saved != ENOENT) {
      return {false, Printf(_("The profile's file could not be removed: %s."), g_strerror(saved))};
    }
  }
  return {true, {}};
}

}  // namespace quillorn
