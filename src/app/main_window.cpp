#include "app/main_window.h"

#include <giomm/menu.h>

#include "app/about_box.h"
#include "app/accessible_label.h"
#include "app/modal.h"
#include "app/startup.h"
#include "automation/fill_message.h"
#include "directories/add_links_dialog.h"
#include "profiles/profile_list_dialog.h"

namespace quillorn {

Form1::Form1(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics,
             DesktopBrowser& desktop)
    : WebBrowser1(files),
      files_(files),
      state_(state),
      diagnostics_(diagnostics),
      desktop_(desktop),
      navigator_(state, List1, WebBrowser1) {
  set_title("Quillorn");
  set_icon_name("quillorn");
  set_resizable(true);
  // Closing hides the window; main() ends the program when it is hidden, and
  // the window object lives until then.
  set_hide_on_close(true);

  Command1.set_name("Command1");
  Command2.set_name("Command2");
  ProgressBar1.set_name("ProgressBar1");
  Command1.add_css_class("compact");
  Command2.add_css_class("compact");
  SetAccessibleLabel(ProgressBar1, "Page load progress");

  area_ =
      std::make_unique<ControlArea>(WebBrowser1.widget(), List1, ProgressBar1, Command1, Command2);
  area_->set_vexpand(true);
  area_->set_hexpand(true);
  BuildMenus();
  content_.append(*menu_bar_);
  content_.append(*area_);
  set_child(content_);

  List1.set_on_selected([this](int index) { navigator_.OnSelected(index); });
  Command1.signal_clicked().connect([this] { navigator_.Next(); });
  Command2.signal_clicked().connect(sigc::mem_fun(*this, &Form1::Command2_Click));
  WebBrowser1.signal_progress_change().connect(sigc::mem_fun(*this, &Form1::OnProgressChange));
  WebBrowser1.signal_document_complete().connect(sigc::mem_fun(*this, &Form1::FillFormFields));
}

Form1::~Form1() {
  // The area holds references to the members above; let it go first.
  content_.remove(*area_);
  area_.reset();
}

void Form1::Load() { RunStartup(files_, state_, WebBrowser1, List1, diagnostics_); }

void Form1::BuildMenus() {
  auto bar = Gio::Menu::create();
  auto file = Gio::Menu::create();
  file->append("Exit", "win.mnuFileExit");
  bar->append_submenu("File", file);
  auto config = Gio::Menu::create();
  config->append("Select...", "win.mnuConDetail");
  bar->append_submenu("Information", config);
  auto help = Gio::Menu::create();
  help->append("Online Help", "win.mnuHelpOnline");
  help->append("Home Page", "win.mnuHelpWeb");
  help->append("About", "win.mnuRunAbout");
  bar->append_submenu("Help", help);
  menu_bar_ = std::make_unique<Gtk::PopoverMenuBar>(bar);

  add_action("mnuFileExit", sigc::mem_fun(*this, &Form1::mnuFileExit_Click));
  add_action("mnuConDetail", sigc::mem_fun(*this, &Form1::mnuConDetail_Click));
  add_action("mnuHelpOnline", sigc::mem_fun(*this, &Form1::mnuHelpOnline_Click));
  add_action("mnuHelpWeb", sigc::mem_fun(*this, &Form1::mnuHelpWeb_Click));
  add_action("mnuRunAbout", sigc::mem_fun(*this, &Form1::mnuRunAbout_Click));
}

void Form1::mnuFileExit_Click() { close(); }

void Form1::mnuConDetail_Click() { ShowModal(std::make_unique<Form2>(files_, state_), *this); }

void Form1::mnuHelpOnline_Click() { desktop_.Open(*this, MakerOnlineHelpPage()); }

void Form1::mnuHelpWeb_Click() { desktop_.Open(*this, MakerHomePage()); }

void Form1::mnuRunAbout_Click() { ShowModal(std::make_unique<frmF2>(desktop_), *this); }

void Form1::Command2_Click() {
  ShowModal(std::make_unique<Form3>(files_.AddedLinks()), *this, [this] {
    List1.Clear();
    AddBuiltInLabels(List1);
    AppendAddedLinks(files_, state_, List1, diagnostics_);
  });
}

void Form1::OnProgressChange(int32_t progress, int32_t progress_max) {
  progress_.SetMaximum(progress_max);
  progress_.SetValue(progress);
  ProgressBar1.set_fraction(progress_.Fraction());
  ProgressBar1.queue_draw();
}

void Form1::FillFormFields() {
  FillValues values{state_.ActiveProfile, state_.Password, state_.CategoryOption, state_.AffOption};
  WebBrowser1.SendToPage("quillorn.fill", FillValuesToVariant(values), [this](GVariant* reply) {
    FillReport report;
    if (auto answered = reply != nullptr ? FillReportFromVariant(reply) : std::nullopt) {
      report = *answered;
    } else {
      report.ended_early = true;
      report.failure = "the page gave no answer";
    }
    filled_.emit(report);
  });
}

}  // namespace quillorn
