// Telling the main window when the user submits a form that the fill wrote
// into, so that it can record where the site was submitted. The program never
// submits anything itself.
#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace quillorn {

// Connected to the fill world's form manager of `page`: WebKit emits it when
// a form is about to be sent, once nothing can stop it any more: for a click
// on a submit button, the Enter key in a field, or a script's form.submit()
// or requestSubmit(); never for a submission the page cancels. Sends
// "quillorn.submitted" with the page's address when the form is one the fill
// wrote into, the user made the submission, and the form was not told of
// before in its document.
void OnWillSubmitForm(WebKitWebFormManager* manager, JSCValue* form, WebKitFrame* source,
                      WebKitFrame* target, gpointer page);

}  // namespace quillorn
