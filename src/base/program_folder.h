// The program folder: the folder that holds the running executable. Every
// data file of the program lives in it.
#pragma once

#include <filesystem>

namespace quillorn {

// The folder of /proc/self/exe; the current folder if that cannot be read.
std::filesystem::path RunningProgramFolder();

// The paths of the program's files inside one program folder.
struct ProgramFiles {
  std::filesystem::path folder;

  std::filesystem::path DirectoryList() const { return folder / "dir.txt"; }
  std::filesystem::path AddedLinks() const { return folder / "addedlinks.txt"; }
  std::filesystem::path HelpPage() const { return folder / "quillornhelp.html"; }
  std::filesystem::path ProfileFolder() const { return folder / "Info"; }
  std::filesystem::path Submissions() const { return folder / "submitted.txt"; }
  std::filesystem::path Checked() const { return folder / "checked.txt"; }
  std::filesystem::path Listings() const { return folder / "listings.txt"; }
  std::filesystem::path WebExtensionFolder() const { return folder / "webext"; }
  // What the embedded browser keeps for the sites (local storage, media keys
  // and the like), and its caches.
  std::filesystem::path BrowserData() const { return folder / "Browser" / "data"; }
  std::filesystem::path BrowserCache() const { return folder / "Browser" / "cache"; }
  // Held by the copy of the program that runs on this folder.
  std::filesystem::path Lock() const { return folder / "quillorn.lock"; }
  std::filesystem::path PageReader() const { return folder / "quillorn-page-reader"; }
  // The translations of the shown texts, one folder per language.
  std::filesystem::path Locale() const { return folder / "locale"; }
};

}  // namespace quillorn
