/*
 * Joins the directory list, the embedded browser, the form fill and three logs into one window.
 * The constructor wires the signals, and Load then reads the data. Choosing an entry goes to the
 * navigator; a finished page leads to SendFill, whose reply ends in OnFilled, as does a late-fill
 * message from the page, while a submitted form ends in RecordSubmission. The submission, listing
 * and check logs are held in memory beside their files, and the list's marks are looked up in them
 * by index, so code that changes a log must also refresh the marks.
 */
#include "app/main_window.h"

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <glib/gi18n.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>

#include <memory>
#include <unordered_map>

#include "app/about_box.h"
#include "app/startup.h"
#include "automation/fill_message.h"
#include "automation/fill_note_text.h"
#include "base/display_text.h"
#include "checks/check_directories_dialog.h"
#include "checks/check_targets.h"
#include "checks/submissions_window.h"
#include "directories/add_links_dialog.h"
#include "directories/added_links_file.h"
#include "directories/directory_labels.h"
#include "profiles/profile_file.h"
#include "profiles/profile_list_dialog.h"
#include "profiles/profile_store.h"
#include "profiles/profile_unwrap.h"
#include "records/record_date.h"
#include "records/submission_target.h"
#include "widgets/accessible_label.h"
#include "widgets/modal.h"

namespace quillorn {

// Members are built in the order the class declares them: find_bar_ takes the browser's view, and
// navigator_ takes the list and the browser, so each must stay declared after what it takes.
MainWindow::MainWindow(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics,
                       DesktopBrowser& desktop)
    : files_(files),
      state_(state),
      diagnostics_(diagnostics),
      desktop_(desktop),
      browser_(files),
      navigator_(state, directory_list_, browser_) {
  set_title("Quillorn");
  set_icon_name("quillorn");
  set_resizable(true);
  // Closing hides the window; main() ends the program when it is hidden, and
  // the window object lives until then.
  set_hide_on_close(true);

  next_button_.set_name("next-button");
  add_links_button_.set_name("add-links-button");
  progress_bar_.set_name("progress-bar");
  next_button_.add_css_class("compact");
  add_links_button_.add_css_class("compact");
  SetAccessibleLabel(progress_bar_, _("Page load progress"));

  // The page is the overlay's main child; the find bar and the note float over it and take no room
  // from it.
  browser_area_.set_child(browser_.widget());
  browser_area_.add_overlay(find_bar_);
  browser_area_.add_overlay(fill_note_);
  area_ = std::make_unique<ControlArea>(browser_area_, directory_list_, progress_bar_, next_button_,
                                        add_links_button_);
  // Expanding both ways gives the area all the room the menu bar leaves.
  area_->set_vexpand(true);
  area_->set_hexpand(true);
  // Creates menu_bar_, which the next line dereferences.
  BuildMenus();
  content_.append(*menu_bar_);
  content_.append(*area_);
  set_child(content_);

  directory_list_.set_on_selected([this](int index) { navigator_.OnSelected(index); });
  // The three mark sources answer from the logs in memory and from the active profile, so a change
  // in either shows once RefreshMarks has run.
  directory_list_.set_mark_source([this](int index) { return SubmittedOn(index); });
  directory_list_.set_warning_source([this](int index) { return CheckWarningOf(index); });
  directory_list_.set_listing_source([this](int index) { return ListingOf(index); });
  directory_list_.set_on_remove([this](int index) { AskToRemoveEntry(index); },
                                [](int index) { return AddedLinkLine(index).has_value(); });
  next_button_.signal_clicked().connect([this] { navigator_.Next(); });
  add_links_button_.signal_clicked().connect(sigc::mem_fun(*this, &MainWindow::OnAddLinksClicked));
  browser_.signal_progress_change().connect(sigc::mem_fun(*this, &MainWindow::OnProgressChange));
  browser_.signal_document_complete().connect(sigc::mem_fun(*this, &MainWindow::FillFormFields));
  browser_.signal_page_message().connect(sigc::mem_fun(*this, &MainWindow::OnPageMessage));
  browser_.set_fill_items(
      [this](PageMenuItem item) {
        if (item == PageMenuItem::kFillAgain) FillAgain();
        // The menu item passes false: it undoes the fill even while a text box of the page has the
        // focus.
        if (item == PageMenuItem::kUndoFill) UndoFill(false);
      },
      [this] { return fill_undoable_; });
  // The keys are taken before the page sees them, as a browser takes them.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  // A true result ends the key's way here; on false it goes on to the widget with the focus.
  keys->signal_key_pressed().connect(
      [this](guint keyval, guint, Gdk::ModifierType state) { return OnBrowserKey(keyval, state); },
      false);
  add_controller(keys);
  auto buttons = Gtk::GestureClick::create();
  // Zero makes the gesture take every button; the default is the primary one, and the back and
  // forward buttons would not arrive.
  buttons->set_button(0);
  buttons->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  // The gesture is captured as a plain pointer: a counted reference inside its own handler would
  // keep it alive for good. The widget it is added to owns it.
  buttons->signal_pressed().connect([this, gesture = buttons.get()](int, double, double) {
    if (OnBrowserButton(gesture->get_current_button())) {
      // A claimed press is not passed on to the page.
      gesture->set_state(Gtk::EventSequenceState::CLAIMED);
    }
  });
  browser_.widget().add_controller(buttons);
  // Runs ahead of the default handler; the false result lets that handler go on and hide the
  // window.
  signal_close_request().connect(
      [this] {
        StopCheck();
        return false;
      },
      false);
}

MainWindow::~MainWindow() {
  // Also needed here, as the window can be destroyed without a close request.
  StopCheck();
  // Without this, a hide signal during the reset below would run LoadListingMarks on a window that
  // is being torn down.
  submissions_hidden_.disconnect();
  submissions_window_.reset();
  // The area holds references to the members above; let it go first.
  content_.remove(*area_);
  area_.reset();
}

// The list must be filled before it can be marked. LoadCheckMarks stays last because it refreshes
// every kind of mark, so the submissions and listings read just before it show as well.
void MainWindow::Load() {
  RunStartup(files_, state_, browser_, directory_list_, diagnostics_);
  submissions_.Load(files_.Submissions());
  listings_.Load(files_.Listings());
  LoadCheckMarks();
}

// A menu item finds its action by name: "win.exit" is the action "exit" added to this window
// below. A name changed in one place must be changed in the other, or the item is greyed out.
void MainWindow::BuildMenus() {
  auto bar = Gio::Menu::create();
  auto file = Gio::Menu::create();
  // Two sections: a separator between them.
  auto checks = Gio::Menu::create();
  checks->append(_("Submissions..."), "win.submissions");
  checks->append(_("Check Directories..."), "win.check-directories");
  file->append_section(checks);
  auto exit = Gio::Menu::create();
  exit->append(_("Exit"), "win.exit");
  file->append_section(exit);
  bar->append_submenu(_("File"), file);
  auto information = Gio::Menu::create();
  information->append(_("Select..."), "win.select-profile");
  bar->append_submenu(_("Information"), information);
  auto help = Gio::Menu::create();
  help->append(_("Online Help"), "win.online-help");
  help->append(_("Home Page"), "win.home-page");
  help->append(_("About"), "win.about");
  bar->append_submenu(_("Help"), help);
  menu_bar_ = std::make_unique<Gtk::PopoverMenuBar>(bar);
  SetAccessibleLabel(*menu_bar_, _("Main menu"));

  add_action("submissions", sigc::mem_fun(*this, &MainWindow::OnSubmissions));
  add_action("check-directories", sigc::mem_fun(*this, &MainWindow::OnCheckDirectories));
  add_action("exit", sigc::mem_fun(*this, &MainWindow::OnExit));
  add_action("select-profile", sigc::mem_fun(*this, &MainWindow::OnSelectProfile));
  add_action("online-help", sigc::mem_fun(*this, &MainWindow::OnOnlineHelp));
  add_action("home-page", sigc::mem_fun(*this, &MainWindow::OnHomePage));
  add_action("about", sigc::mem_fun(*this, &MainWindow::OnAbout));
}

// Goes through the close request, so a running check is stopped just as with the close box.
void MainWindow::OnExit() { close(); }

void MainWindow::OnSelectProfile() {
  // Another profile may be active now: its submissions are marked.
  ShowModal(std::make_unique<ProfileListDialog>(files_.ProfileFolder(), state_), *this,
            [this] { directory_list_.RefreshMarks(); });
}

void MainWindow::OnOnlineHelp() { desktop_.Open(*this, MakerOnlineHelpPage()); }

void MainWindow::OnHomePage() { desktop_.Open(*this, MakerHomePage()); }

void MainWindow::OnAbout() { ShowModal(std::make_unique<AboutBox>(desktop_), *this); }

void MainWindow::OnAddLinksClicked() {
  ShowModal(std::make_unique<AddLinksDialog>(files_.AddedLinks()), *this,
            [this] { RebuildDirectoryList(); });
}

void MainWindow::RebuildDirectoryList() {
  // The labels as start-up lists them, gathered apart: the list changes only
  // from the first label that differs, so the current entry and the place the
  // user scrolled to stay.
  DirectoryLabels labels;
  // The built-in labels go in ahead of the added ones, so the added links form one run at the end,
  // which RemoveEntry counts on.
  AddBuiltInLabels(labels);
  AppendAddedLinks(files_.AddedLinks(), state_.Directories, labels, diagnostics_);
  directory_list_.Replace(labels.Take());
  // Entries may have come or moved, so their warnings are looked up afresh and the other marks
  // with them.
  LoadCheckMarks();
}

// An index past the end, or one of a built-in label, ends here without a question.
void MainWindow::AskToRemoveEntry(int index) {
  if (index >= directory_list_.Count() || !AddedLinkLine(index)) return;
  // Copied, because the answer comes later; RemoveEntry compares the entry with this full text,
  // while the form made for display below serves the question alone.
  const std::string label = directory_list_.Text(index);
  const std::string shown = DisplayLine(label, 200);
  const Glib::ustring question =
      label.empty() ? Glib::ustring(_("Remove the blank entry from the directory list?"))
                    : Glib::ustring::compose(_("Remove \"%1\" from the directory list?"), shown);
  AskQuestion(*this, question,
              Glib::ustring::compose(_("Its line is taken out of \"%1\"."),
                                     DisplayText(files_.AddedLinks().filename().string())),
              [this, index, label](bool confirmed) {
                if (confirmed) RemoveEntry(index, label);
              });
}

// Changes the file first and the list only when that has worked, so a failure leaves the two in
// step.
void MainWindow::RemoveEntry(int index, const std::string& label) {
  // The question was modal: the list is as it was asked about.
  if (index >= directory_list_.Count() || directory_list_.Text(index) != label) return;
  std::vector<std::string> listed;
  for (int i = index - static_cast<int>(*AddedLinkLine(index)); i <= index; ++i) {
    listed.push_back(directory_list_.Text(i));
  }
  // Given the labels as listed, so that a file changed in the meantime is noticed and reported as
  // kChanged.
  const RemoveLinkResult removed = RemoveListedLine(files_.AddedLinks(), listed);
  if (!removed) {
    const std::string file = files_.AddedLinks().string();
    const Glib::ustring detail =
        removed.failure == RemoveLinkResult::Failure::kChanged
            ? Glib::ustring::compose(_("%1 has changed since the list was read: the entry's "
                                       "line is no longer where it was. The file is as it is."),
                                     DisplayText(file))
        : removed.failure == RemoveLinkResult::Failure::kUnreadable
            ? Glib::ustring::compose(_("Reading %1 failed: %2. The file is as it was."),
                                     DisplayText(file), DisplayText(removed.error))
            : Glib::ustring::compose(_("Writing %1 failed: %2. The file is as it was."),
                                     DisplayText(file), DisplayText(removed.error));
    ShowError(*this, _("The entry could not be removed."), detail);
    return;
  }
  directory_list_.Remove(index);
  // Told after the list has changed: `index` is where the entry was, and may now hold the one that
  // followed it.
  navigator_.OnRemoved(index);
}

// Fills the gaps in a copy, so check_options_ keeps what was set and the browser's agent is asked
// for anew each time.
SiteCheckOptions MainWindow::RequestOptions() {
  SiteCheckOptions options = check_options_;
  if (options.user_agent.empty()) {
    const char* agent =
        webkit_settings_get_user_agent(webkit_web_view_get_settings(browser_.view()));
    // A std::string must not be assigned a null pointer.
    if (agent != nullptr) options.user_agent = agent;
  }
  if (options.page_reader.empty()) options.page_reader = files_.PageReader();
  return options;
}

void MainWindow::OnCheckDirectories() {
  auto dialog = std::make_unique<CheckDirectoriesDialog>(
      CheckTargets(state_.Directories, directory_list_), files_.Checked(), RequestOptions());
  // A plain pointer, taken before ownership moves to ShowModal. The closing function clears it, so
  // that StopCheck cannot reach a dialog that is gone.
  check_dialog_ = dialog.get();
  ShowModal(std::move(dialog), *this, [this] {
    check_dialog_ = nullptr;
    LoadCheckMarks();
  });
}

// Runs on a close request and again in the destructor; each half does nothing when its window is
// not open.
void MainWindow::StopCheck() {
  if (check_dialog_ != nullptr) check_dialog_->Stop();
  if (submissions_window_) submissions_window_->close();
}

void MainWindow::OnSubmissions() {
  if (submissions_window_) {
    submissions_window_->present();
    return;
  }
  // The list's labels by address, the first entry's where several share one.
  auto labels = std::make_shared<std::unordered_map<std::string, std::string>>();
  for (int i = 0; i < directory_list_.Count(); ++i) {
    std::string address = EntryAddress(state_.Directories, directory_list_, i);
    // try_emplace leaves an address that is already there alone, which keeps the first entry's
    // label. Entries without an address are left out.
    if (!address.empty()) labels->try_emplace(std::move(address), directory_list_.Text(i));
  }
  SubmissionsSetup setup;
  setup.submitted = files_.Submissions();
  setup.checked = files_.Checked();
  setup.listings = files_.Listings();
  // Left empty while no profile is chosen, whatever title the state still holds.
  setup.active_title = state_.ProfileChosen ? state_.ActiveProfile.Title : std::string();
  // Copies of this function share the one map. It holds the labels as they were when the window
  // opened; an unknown address gives an empty label.
  setup.label_of = [labels](std::string_view address) {
    const auto found = labels->find(std::string(address));
    return found != labels->end() ? found->second : std::string();
  };
  // Captures a copy of the folder and nothing of this window. The profile files are read at each
  // call, so profiles edited while the window is open are seen as they are then.
  setup.profile_sites = [folder = files_.ProfileFolder()] {
    std::map<std::string, ListingSite> sites;
    for (const std::string& name : ListProfileNames(folder)) {
      // A new profile for each file, so that no value carries over from the file before.
      SiteProfile profile;
      ApplyRawValues(ReadProfileFile(folder, name), profile);
      // Sites are keyed by title: a profile without one is skipped, and of two files with the same
      // title the first listed gives the address.
      if (!profile.Title.empty())
        sites.try_emplace(profile.Title, ListingSite{profile.Url, profile.Title});
    }
    return sites;
  };
  setup.make_current = [this](const std::string& address) { MakeDirectoryCurrent(address); };
  setup.listings_written = [this] { LoadListingMarks(); };
  setup.options = RequestOptions();
  submissions_window_ = std::make_unique<SubmissionsWindow>(std::move(setup));
  submissions_window_->set_transient_for(*this);
  // Closing then hides the window instead of destroying it, which leads to the handler below.
  submissions_window_->set_hide_on_close(true);
  // Runs when the window closes. Giving up the pointer at once lets OnSubmissions open a new
  // window even before the idle step has deleted this one.
  submissions_hidden_ = submissions_window_->signal_hide().connect([this] {
    submissions_hidden_.disconnect();
    LoadListingMarks();
    // Deleted once its own signal is over.
    Glib::signal_idle().connect_once([window = submissions_window_.release()] { delete window; });
  });
  submissions_window_->present();
}

bool MainWindow::MakeDirectoryCurrent(const std::string& address) {
  // Addresses are worked out again for each entry, so the search follows the list as it is now,
  // not as it was when the "Submissions" window opened.
  for (int i = 0; i < directory_list_.Count(); ++i) {
    if (EntryAddress(state_.Directories, directory_list_, i) == address) {
      directory_list_.MakeCurrent(i);
      return true;
    }
  }
  return false;
}

void MainWindow::LoadListingMarks() {
  // Begins with an empty log, so that no record from an earlier reading stays after it has gone
  // from the file.
  listings_ = ListingsLog();
  listings_.Load(files_.Listings());
  directory_list_.RefreshMarks();
}

ListingMark MainWindow::ListingOf(int index) const {
  // An index outside the list gives an empty mark, as do an entry without a directory and one
  // without a record.
  if (index < 0 || index >= directory_list_.Count()) return {};
  const std::string directory =
      SubmissionDirectory(state_.Directories, state_, directory_list_.Text(index));
  if (directory.empty()) return {};
  // Looked up by title and directory together: the same entry can be marked under one profile and
  // bare under another.
  const ListingRecord* record = listings_.Find(state_.ActiveProfile.Title, directory);
  if (record == nullptr) return {};
  switch (record->state.kind) {
    case ListingKind::kListed:
      return {ListingMarkKind::kListed, record->verified};
    case ListingKind::kLost:
      return {ListingMarkKind::kLost, record->verified};
    // A record in some other state gets no mark, though it exists.
    default:
      return {};
  }
}

void MainWindow::LoadCheckMarks() {
  // A fresh log, for the same reason as in LoadListingMarks.
  checked_ = CheckedLog();
  checked_.Load(files_.Checked());
  directory_list_.RefreshMarks();
}

std::string MainWindow::CheckWarningOf(int index) const {
  if (index < 0 || index >= directory_list_.Count()) return {};
  // Looked up by address alone, so a warning does not change with the active profile, and entries
  // that share an address share it.
  const CheckedRecord* record =
      checked_.Latest(EntryAddress(state_.Directories, directory_list_, index));
  return record != nullptr ? CheckMarkText(*record) : std::string();
}

// The bar takes a fraction from 0 to 1, which progress_ works out from the two numbers.
void MainWindow::OnProgressChange(int32_t progress, int32_t progress_max) {
  progress_.SetMaximum(progress_max);
  progress_.SetValue(progress);
  progress_bar_.set_fraction(progress_.Fraction());
  progress_bar_.queue_draw();
}

bool MainWindow::OnBrowserKey(guint keyval, Gdk::ModifierType state) {
  Gtk::Widget* focus = get_focus();
  // A widget is not its own ancestor, hence the separate comparison; with no focus at all the
  // answer is no.
  const auto within = [focus](Gtk::Widget& area) {
    return focus != nullptr && (focus == &area || focus->is_ancestor(area));
  };
  // The find bar sits in the overlay beside the browser's widget, not inside it, so keys typed
  // there are left to it, Escape among them.
  if (!within(browser_.widget()) && !within(directory_list_)) return false;
  // Keeps three modifiers and drops the rest, such as Caps Lock and Num Lock, which would
  // otherwise make the exact comparisons below fail.
  const auto mods = state & (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK |
                             Gdk::ModifierType::SHIFT_MASK);
  const bool alt = mods == Gdk::ModifierType::ALT_MASK;
  // Ctrl+plus is typed with Shift on most layouts; Shift does not matter there.
  const bool ctrl = (mods & ~Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::CONTROL_MASK;
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      // As in a browser, also in a text box of the page.
      if (!alt) return false;
      browser_.GoBack();
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (!alt) return false;
      browser_.GoForward();
      return true;
    case GDK_KEY_F5:
      if (mods != Gdk::ModifierType{}) return false;
      browser_.Reload();
      return true;
    // Both cases of a letter are listed because Caps Lock or Shift changes the key value; the
    // modifiers alone decide which command it is.
    case GDK_KEY_r:
    case GDK_KEY_R:
      if (mods != Gdk::ModifierType::CONTROL_MASK) return false;
      browser_.Reload();
      return true;
    case GDK_KEY_Escape:
      // Only a load is stopped; otherwise the page has its Escape.
      if (mods != Gdk::ModifierType{} || !browser_.IsLoading()) return false;
      browser_.Stop();
      return true;
    case GDK_KEY_plus:
    // Plus shares its key with the equals sign on many layouts, so Ctrl with the unshifted key
    // zooms in too.
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      if (!ctrl) return false;
      browser_.ZoomIn();
      return true;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      if (!ctrl) return false;
      browser_.ZoomOut();
      return true;
    case GDK_KEY_f:
    case GDK_KEY_F:
      // Tested ahead of plain Ctrl, since the exact comparison below turns Ctrl+Shift away.
      if (mods == (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::SHIFT_MASK)) {
        FillAgain();
        return true;
      }
      if (mods != Gdk::ModifierType::CONTROL_MASK) return false;
      find_bar_.Open();
      return true;
    case GDK_KEY_z:
    case GDK_KEY_Z:
      if (mods != (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::SHIFT_MASK)) return false;
      // In a text box of the page the key is the text's Redo, which the
      // extension tells of; in the list it undoes the page's fill.
      UndoFill(within(browser_.widget()));
      return true;
    // The keypad's 0 key sends KP_Insert when Num Lock is off.
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      if (!ctrl) return false;
      browser_.ResetZoom();
      return true;
    default:
      return false;
  }
}

// A true result makes the caller claim the press, so the page does not get it as well.
bool MainWindow::OnBrowserButton(unsigned button) {
  // Buttons 8 and 9 are the mouse's back and forward buttons.
  if (button == 8) {
    browser_.GoBack();
    return true;
  }
  if (button == 9) {
    browser_.GoForward();
    return true;
  }
  return false;
}

FillValues MainWindow::CurrentFillValues() {
  const FormChoices& choices = state_.ActiveChoices;
  // The password goes in here first and is taken out again below unless a site is found for it.
  FillValues values{
      state_.ActiveProfile, choices.Password, {}, choices.CategoryOption, choices.AffOption};
  // The password goes only to the site of the directory made current last;
  // to any other page it is not even sent.
  const int current = state_.CurrentIndex;
  // With no current entry, or an index the list no longer reaches, PasswordSite stays empty and so
  // the password is cleared.
  if (current >= 0 && current < directory_list_.Count()) {
    values.PasswordSite =
        PasswordSiteFor(state_.Directories, directory_list_.Text(current), browser_.CurrentUri());
  }
  if (values.PasswordSite.empty()) values.Password.clear();
  return values;
}

void MainWindow::FillFormFields() { SendFill(kFillMessage); }

// Sends the same values as the fill after loading; the different message name is what tells the
// page to fill again.
void MainWindow::FillAgain() {
  if (browser_.IsLoading()) return;  // the page that loads is filled when it has
  SendFill(kFillAgainMessage);
}

void MainWindow::SendFill(const char* message) {
  // The values are taken now, while the reply comes later: a profile chosen in between does not
  // change what was sent.
  browser_.SendToPage(message, FillValuesToVariant(CurrentFillValues()), [this](GVariant* reply) {
    FillReport report;
    // No reply and a reply that cannot be read are treated alike: both become a report that ended
    // early, so OnFilled still runs and its signal is sent.
    if (auto answered = reply != nullptr ? FillReportFromVariant(reply) : std::nullopt) {
      report = *answered;
    } else {
      report.ended_early = true;
      report.failure = "the page gave no answer";
    }
    OnFilled(report, false);
  });
}

void MainWindow::OnFilled(const FillReport& report, bool late) {
  if (late) {
    // A late fill adds to the page's fill, so it can turn the flag on but not off. If the first
    // fill changed 3 boxes and a late one 0, the flag stays true; a new fill that changes 0 sets
    // it to false.
    fill_undoable_ = fill_undoable_ || report.boxes_changed > 0;
  } else {
    fill_undoable_ = report.boxes_changed > 0;
  }
  if (FillDeservesNote(report, late)) {
    // The note is given a profile title only while a profile is chosen.
    fill_note_.Show(FillNoteText(
        report, state_.ProfileChosen ? std::optional(state_.ActiveProfile.Title) : std::nullopt));
  }
  (late ? late_filled_ : filled_).emit(report);
}

void MainWindow::UndoFill(bool outside_text_boxes) {
  browser_.SendToPage(
      kUndoFillMessage, g_variant_new("(b)", outside_text_boxes), [this](GVariant* reply) {
        // A missing or unreadable reply counts as a default report, so the code below has one to
        // work with either way.
        const UndoReport report =
            reply != nullptr ? UndoReportFromVariant(reply).value_or(UndoReport{}) : UndoReport{};
        if (report.in_text_box) {
          // The key the page's text box would have had.
          webkit_web_view_execute_editing_command(browser_.view(), WEBKIT_EDITING_COMMAND_REDO);
        } else {
          // Cleared only on this path: after a text box's Redo the fill has not been undone and
          // can still be.
          fill_undoable_ = false;
        }
        undone_.emit(report);
      });
}

void MainWindow::OnPageMessage(const std::string& name, GVariant* parameters) {
  // A late report that cannot be read is dropped, unlike a missing reply in SendFill, as nobody
  // waits for this one.
  if (name == kLateFillMessage) {
    if (auto report = FillReportFromVariant(parameters)) OnFilled(*report, true);
  } else if (name == kSubmittedMessage && parameters != nullptr &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    const char* page = nullptr;
    // "&s" borrows the text from `parameters` without copying it, so there is nothing to free. The
    // type was checked above because g_variant_get needs a format that matches.
    g_variant_get(parameters, "(&s)", &page);
    RecordSubmission(page);
  }
}

void MainWindow::RecordSubmission(const std::string& page_address) {
  const int current = state_.CurrentIndex;
  // Without a current entry there is no directory to record the submission for.
  if (current < 0 || current >= directory_list_.Count()) return;
  const std::optional<SubmissionRecord> record = SubmissionRecordFor(
      state_.Directories, state_, directory_list_.Text(current), page_address, LocalDate());
  // One line a day for a profile and a directory, however often it is sent.
  if (!record || submissions_.Contains(*record)) return;
  // Written to the file before the log in memory learns of it. After a failure Contains still says
  // no, so the next submission of the form tries again.
  const AppendResult appended = AppendSubmission(files_.Submissions(), *record);
  if (!appended) {
    // One message at a time: failures while it is open are told by it.
    if (record_failure_shown_) return;
    record_failure_shown_ = true;
    ShowError(*this, _("The submission could not be recorded."),
              Glib::ustring::compose(
                  appended.file_as_before
                      ? _("Writing %1 failed: %2. The file is as it was.")
                      : _("Writing %1 failed: %2. Part of the line may be in the file, and could "
                          "not be taken back."),
                  DisplayText(files_.Submissions().string()), DisplayText(appended.error)),
              [this] { record_failure_shown_ = false; });
    return;
  }
  // Keeps the log in step with the file without reading it again; the entry's mark then comes from
  // SubmittedOn.
  submissions_.Add(*record);
  directory_list_.RefreshMarks();
}

std::optional<std::string> MainWindow::SubmittedOn(int index) const {
  if (index < 0 || index >= directory_list_.Count()) return std::nullopt;
  // Turns the label into its directory the same way as ListingOf does, so both marks of an entry
  // speak of one directory.
  const std::string directory =
      SubmissionDirectory(state_.Directories, state_, directory_list_.Text(index));
  if (directory.empty()) return std::nullopt;
  return submissions_.LatestSubmission(state_.ActiveProfile.Title, directory);
}

}  // namespace quillorn
