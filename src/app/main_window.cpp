#include "app/main_window.h"

#include "app/accessible_label.h"
#include "app/startup.h"

namespace quillorn {

Form1::Form1(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics)
    : WebBrowser1(files),
      files_(files),
      state_(state),
      diagnostics_(diagnostics),
      navigator_(state, List1, WebBrowser1) {
  set_title("Quillorn");
  set_icon_name("quillorn");
  set_resizable(true);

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
  content_.append(*area_);
  set_child(content_);

  List1.set_on_selected([this](int index) { navigator_.OnSelected(index); });
  Command1.signal_clicked().connect([this] { navigator_.Next(); });
  WebBrowser1.signal_document_complete().connect(sigc::mem_fun(*this, &Form1::OnDocumentComplete));
}

Form1::~Form1() {
  // The area holds references to the members above; let it go first.
  content_.remove(*area_);
  area_.reset();
}

void Form1::Load() { RunStartup(files_, state_, WebBrowser1, List1, diagnostics_); }

void Form1::OnDocumentComplete() {}

}  // namespace quillorn
