/*
 * Feeds printable keys pressed in a list to a TypeAhead and moves to the entry it picks, through
 * the callbacks in TypeAheadList. Other keys are left to the list.
 */
#include "widgets/type_ahead_keys.h"

#include <memory>

#include <glib.h>

#include "base/type_ahead.h"

namespace quillorn {

Glib::RefPtr<Gtk::EventControllerKey> AddTypeAhead(Gtk::Widget& list, TypeAheadList entries) {
  auto keys = Gtk::EventControllerKey::create();
  // Held by the handler, so one TypeAhead serves the list from key to key.
  auto typing = std::make_shared<TypeAhead>();
  keys->signal_key_pressed().connect(
      [typing, entries = std::move(entries)](guint keyval, guint, Gdk::ModifierType state) {
        const auto combos = Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK |
                            Gdk::ModifierType::SUPER_MASK | Gdk::ModifierType::META_MASK;
        if ((state & combos) != Gdk::ModifierType{}) return false;
        const gunichar typed = gdk_keyval_to_unicode(keyval);
        // Space stays the list's own key (it selects the entry with the focus).
        if (typed == 0 || !g_unichar_isgraph(typed)) return false;
        const int current = entries.current();
        const int index =
            typing->Type(typed, g_get_monotonic_time(), entries.count(), current, entries.label);
        if (index >= 0 && index != current) entries.move(index);
        // Claims the key even when the entry stays the same, so the character sets off nothing
        // else.
        return true;
      },
      false);
  list.add_controller(keys);
  return keys;
}

}  // namespace quillorn
