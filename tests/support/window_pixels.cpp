/*
 * Measures how well text stands out by rendering a window to RGB bytes and comparing the colours
 * in the box that a widget fills. DrawWindow comes first; its pixels serve both TextContrasts,
 * which walks the widget tree through Collect, and DrawnContrast, which takes one widget. Both
 * find the area with BoxIn and rate it with StrongestContrast. Boxes come from the live widgets
 * but colours from the earlier picture, so the layout must not change in between.
 */
#include "support/window_pixels.h"

#include <map>

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/text.h>
#include <gtkmm/textview.h>

#include "base/contrast.h"
#include "support/main_loop.h"

namespace quillorn::testing {

namespace {

// In whole pixels; right and bottom lie just outside the box, so its width is right - left.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// `widget`'s box in the window's pixels, cut to the window and to every
// ancestor that clips (a scrolled list shows only part of its rows).
bool BoxIn(Gtk::Window& window, Gtk::Widget& widget, const WindowPixels& pixels, Box& box) {
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(widget.gobj(), GTK_WIDGET(window.gobj()), &bounds)) return false;
  double left = bounds.origin.x, top = bounds.origin.y;
  double right = left + bounds.size.width, bottom = top + bounds.size.height;
  for (Gtk::Widget* up = widget.get_parent(); up != nullptr && up != &window;
       up = up->get_parent()) {
    if (up->get_overflow() != Gtk::Overflow::HIDDEN && !GTK_IS_VIEWPORT(up->gobj()) &&
        !GTK_IS_LIST_VIEW(up->gobj()) && !GTK_IS_COLUMN_VIEW(up->gobj()) &&
        !GTK_IS_SCROLLED_WINDOW(up->gobj())) {
      continue;
    }
    graphene_rect_t clip;
    if (!gtk_widget_compute_bounds(up->gobj(), GTK_WIDGET(window.gobj()), &clip)) continue;
    left = std::max<double>(left, clip.origin.x);
    top = std::max<double>(top, clip.origin.y);
    right = std::min<double>(right, clip.origin.x + clip.size.width);
    bottom = std::min<double>(bottom, clip.origin.y + clip.size.height);
  }
  // Edges round to the nearest pixel (10.4 to 10, 10.6 to 11) and stay inside the picture, so that
  // StrongestContrast can index without checks of its own.
  box = {std::max(0, static_cast<int>(left + 0.5)), std::max(0, static_cast<int>(top + 0.5)),
         std::min(pixels.width, static_cast<int>(right + 0.5)),
         std::min(pixels.height, static_cast<int>(bottom + 0.5))};
  // This also turns away a widget scrolled wholly out of view, whose clipped right edge lies left
  // of its left edge.
  return box.right - box.left >= 3 && box.bottom - box.top >= 3;
}

Rgb At(const WindowPixels& pixels, int x, int y) {
  // Three bytes a pixel: in a picture 100 wide, x 5 and y 2 start at (2 * 100 + 5) * 3 = 615.
  const unsigned char* p = &pixels.rgb[(static_cast<std::size_t>(y) * pixels.width + x) * 3];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

double StrongestContrast(const WindowPixels& pixels, const Box& box) {
  std::map<unsigned, int> counts;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const unsigned char* p = &pixels.rgb[(static_cast<std::size_t>(y) * pixels.width + x) * 3];
      ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
    }
  }
  unsigned commonest = 0;
  int most = -1;
  for (const auto& [colour, count] : counts) {
    // The map runs in rising order of colour and only a larger count wins, so of two equally
    // common colours the lower number is the background: black before white.
    if (count > most) most = count, commonest = colour;
  }
  const Rgb background{((commonest >> 16) & 0xff) / 255.0, ((commonest >> 8) & 0xff) / 255.0,
                       (commonest & 0xff) / 255.0};
  // 1 is the ratio of a colour with itself, and so the answer for a box of one colour.
  double strongest = 1;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      strongest = std::max(strongest, ContrastRatio(At(pixels, x, y), background));
    }
  }
  return strongest;
}

std::string TextOf(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
  if (auto* text = dynamic_cast<Gtk::Text*>(&widget)) return text->get_text();
  if (auto* view = dynamic_cast<Gtk::TextView*>(&widget)) {
    auto buffer = view->get_buffer();
    return buffer->get_text(buffer->begin(), buffer->end(), true);
  }
  // Collect measures nothing for an empty text but still visits the widget's children.
  return {};
}

void Collect(Gtk::Window& window, Gtk::Widget& widget, const WindowPixels& pixels,
             std::vector<TextContrast>& found) {
  // Returning here leaves out the widget's whole subtree, not just its own text.
  if (!widget.get_visible() || !widget.get_mapped() || !widget.is_sensitive()) return;
  if (widget.get_opacity() > 0) {
    const std::string text = TextOf(widget);
    Box box;
    if (text.find_first_not_of(" \t\n") != std::string::npos &&
        BoxIn(window, widget, pixels, box)) {
      const char* kind = GTK_IS_LABEL(widget.gobj()) ? "label" : "text";
      found.push_back(
          {std::string(kind) + " \"" + text.substr(0, 40) + "\"", StrongestContrast(pixels, box)});
    }
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    Collect(window, *child, pixels, found);
  }
}

}  // namespace

WindowPixels DrawWindow(Gtk::Window& window, const std::filesystem::path& png) {
  WindowPixels pixels;
  const int width = window.get_width(), height = window.get_height();
  if (width <= 0 || height <= 0) return pixels;
  // The paintable shows what the window drew last: draw it anew, and wait
  // for the frame (a change of style reaches the window in the next one).
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  const gulong after_paint =
      clock == nullptr
          ? 0
          : g_signal_connect_swapped(clock, "after-paint",
                                     G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  window.queue_draw();
  if (clock != nullptr) {
    WaitUntil([&] { return painted; }, 10);
    // The handler writes to a local variable, so it must go before this function returns, whether
    // the frame came or the wait ran out.
    g_signal_handler_disconnect(clock, after_paint);
  }
  GdkPaintable* paintable = gtk_widget_paintable_new(GTK_WIDGET(window.gobj()));
  GskRenderNode* node = nullptr;
  // The node is null while there is nothing to draw. Each try uses up its own snapshot, and the
  // tries end at the first node, so only one is left to release.
  WaitUntil(
      [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, width, height);
        node = gtk_snapshot_free_to_node(snapshot);
        return node != nullptr;
      },
      10);
  g_object_unref(paintable);
  if (node == nullptr) return pixels;
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.gobj()));
  // The viewport has the window's size in widget units, so the picture has one pixel a unit and
  // BoxIn's coordinates fit it without scaling.
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
  gsk_render_node_unref(node);
  if (!png.empty()) {
    std::filesystem::create_directories(png.parent_path());
    gdk_texture_save_to_png(texture, png.c_str());
  }
  const int texture_width = gdk_texture_get_width(texture);
  const int texture_height = gdk_texture_get_height(texture);
  std::vector<unsigned char> bgra(static_cast<std::size_t>(texture_width) * texture_height * 4);
  gdk_texture_download(texture, bgra.data(), static_cast<gsize>(texture_width) * 4);
  g_object_unref(texture);
  pixels.width = texture_width;
  pixels.height = texture_height;
  pixels.rgb.resize(static_cast<std::size_t>(texture_width) * texture_height * 3);
  // Premultiplied B, G, R, A in memory; the window is opaque where it draws.
  for (std::size_t k = 0; k < static_cast<std::size_t>(texture_width) * texture_height; ++k) {
    pixels.rgb[k * 3] = bgra[k * 4 + 2];
    pixels.rgb[k * 3 + 1] = bgra[k * 4 + 1];
    pixels.rgb[k * 3 + 2] = bgra[k * 4];
  }
  return pixels;
}

std::vector<TextContrast> TextContrasts(Gtk::Window& window, const WindowPixels& pixels) {
  std::vector<TextContrast> found;
  if (pixels.empty() || window.get_child() == nullptr) return found;
  // The walk starts at the window's content, so a title bar set on the window is not measured.
  Collect(window, *window.get_child(), pixels, found);
  return found;
}

double DrawnContrast(Gtk::Window& window, Gtk::Widget& widget, const WindowPixels& pixels) {
  Box box;
  // A measured contrast is at least 1, so 0 tells the caller that there was nothing to measure.
  if (pixels.empty() || !BoxIn(window, widget, pixels, box)) return 0;
  return StrongestContrast(pixels, box);
}

}  // namespace quillorn::testing
