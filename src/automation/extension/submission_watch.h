// Telling the main window when the user submits a form that the fill wrote
// into, so that it can record where the site was submitted. The program never
// submits anything itself.
#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace quillorn {

// Connected to the fill world's form manager of `page`: WebKit emits it when
// a form's submit event is about to fire, that is for a click on a submit
// button, the Enter key in a field, or a script asking for a submission (a
// script's plain form.submit() fires no submit event). Sends
// "quillorn.submitted" with the page's address when the form is one the fill
// wrote into and the user made the submission.
void OnWillSendSubmitEvent(WebKitWebFormManager* manager, JSCValue* form, WebKitFrame* source,
                           WebKitFrame* target, gpointer page);

}  // namespace quillorn
