/*
 * Builds the one program folder that the tests of this binary use, and puts questions to the
 * running windows and web views. TestProgramFiles fills the folder on its first call and hands out
 * the same one afterwards; ResetProgramFolder goes through it, so neither needs a setup call.
 * Responsive and EvaluateInPage each start work that ends in a callback and wait with WaitUntil
 * for the flag it sets.
 */
#include "support/gui_support.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "directories/directory_list_file.h"
#include "support/temp_folder.h"

namespace quillorn::testing {

namespace fs = std::filesystem;

const ProgramFiles& TestProgramFiles() {
  static std::unique_ptr<TempFolder> folder;
  static ProgramFiles files;
  if (!folder) {
    folder = std::make_unique<TempFolder>();
    const fs::path built = QUILLORN_PROGRAM_DIR;
    fs::copy(built / "quillornhelp.html", folder->path() / "quillornhelp.html");
    fs::create_directory(folder->path() / "webext");
    fs::copy(built / "webext", folder->path() / "webext", fs::copy_options::recursive);
    fs::copy(built / "quillorn-page-reader", folder->path() / "quillorn-page-reader");
    files.folder = folder->path();
    // Exit handlers run in reverse order of registration, so this one runs before `folder`'s own
    // destructor, while the pointer is still valid.
    std::atexit([] { folder.reset(); });
  }
  return files;
}

void ResetProgramFolder(const std::vector<std::string>& addresses, const std::string& added_links) {
  const ProgramFiles& files = TestProgramFiles();
  std::string error;
  // Encoding comes before any write: a list that cannot be encoded throws and leaves the folder's
  // files as they were.
  auto bytes = EncodeDirectoryList(addresses, &error);
  if (!bytes) throw std::runtime_error(error);
  WriteFile(files.DirectoryList(), *bytes);
  WriteFile(files.AddedLinks(), added_links);
  fs::remove_all(files.ProfileFolder());
  fs::create_directory(files.ProfileFolder());
}

bool Responsive() {
  bool ran = false;
  // At idle priority the callback waits for busier sources, so a loop flooded with work counts as
  // unresponsive too.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &ran, nullptr);
  const bool answered = WaitUntil([&] { return ran; }, 2);
  // The pending source still points at the local `ran`, so it must go before this returns.
  if (!answered) g_idle_remove_by_data(&ran);
  return answered;
}

int VisibleWindows() {
  int shown = 0;
  GListModel* windows = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
    auto* window = static_cast<GtkWidget*>(g_list_model_get_item(windows, i));
    shown += gtk_widget_get_visible(window) ? 1 : 0;
    // The list model hands out a new reference for each item.
    g_object_unref(window);
  }
  return shown;
}

std::string EvaluateInPage(WebKitWebView* view, const std::string& script, double seconds,
                           const char* world) {
  struct Result {
    bool done = false;
    std::string text;
  };
  // Shared with the callback, which may come after a time-out has given up.
  auto result = std::make_shared<Result>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        // The callback owns the heap-allocated shared_ptr; this frees it on both the error and the
        // value path.
        std::unique_ptr<std::shared_ptr<Result>> holder(
            static_cast<std::shared_ptr<Result>*>(data));
        Result& r = **holder;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
        if (error != nullptr) {
          r.text = std::string("<error: ") + error->message + ">";
          g_error_free(error);
        } else {
          char* text = jsc_value_to_string(value);
          r.text = text;
          g_free(text);
          g_object_unref(value);
        }
        r.done = true;
      },
      new std::shared_ptr<Result>(result));
  if (!WaitUntil([&] { return result->done; }, seconds)) return "<error: timed out>";
  return result->text;
}

}  // namespace quillorn::testing
