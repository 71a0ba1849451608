/*
 * Turns a widget into its X window and runs xdotool through the shell to click or type there. Both
 * calls block until xdotool exits, so success means the input was sent; the application handles it
 * when its main loop runs next.
 */
#include "support/pointer_click.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace quillorn::testing {

bool DisplayIsX11() { return GDK_IS_X11_DISPLAY(gdk_display_get_default()); }

bool ClickAt(GtkWidget* widget, double x, double y, std::string* error, int button) {
  if (!DisplayIsX11()) {
    *error = "the display is not an X server";
    return false;
  }
  GtkNative* native = gtk_widget_get_native(widget);
  graphene_point_t in_widget{static_cast<float>(x), static_cast<float>(y)}, in_native{};
  if (native == nullptr ||
      !gtk_widget_compute_point(widget, GTK_WIDGET(native), &in_widget, &in_native)) {
    *error = "the widget is not shown in a window";
    return false;
  }
  double surface_x = 0, surface_y = 0;
  // The surface may be larger than the window's content, for instance by its shadow, so the offset
  // is added: x 10.5 with an offset of 14 gives 24.5, sent as 24.
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);
  const unsigned long xid = gdk_x11_surface_get_xid(gtk_native_get_surface(native));
  const std::string command = "xdotool mousemove --window " + std::to_string(xid) + " " +
                              std::to_string(static_cast<int>(in_native.x + surface_x)) + " " +
                              std::to_string(static_cast<int>(in_native.y + surface_y)) +
                              " click " + std::to_string(button);
  if (std::system(command.c_str()) != 0) {
    *error = "failed: " + command;
    return false;
  }
  return true;
}

bool PressKeys(GtkWidget* widget, const std::string& keys, std::string* error) {
  if (!DisplayIsX11()) {
    *error = "the display is not an X server";
    return false;
  }
  GtkNative* native = gtk_widget_get_native(widget);
  if (native == nullptr) {
    *error = "the widget is not shown in a window";
    return false;
  }
  const unsigned long xid = gdk_x11_surface_get_xid(gtk_native_get_surface(native));
  // The shell splits keys at spaces, so "alt+Left Escape" becomes two key arguments. With --sync
  // xdotool waits for the focus before it types.
  const std::string command =
      "xdotool windowfocus --sync " + std::to_string(xid) + " key --delay 20 " + keys;
  if (std::system(command.c_str()) != 0) {
    *error = "failed: " + command;
    return false;
  }
  return true;
}

}  // namespace quillorn::testing
