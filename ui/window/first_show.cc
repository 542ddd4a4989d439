// Putting the first view on screen before the rest of start-up: the window's own X events are
// handled here, before the main loop, so the bus and the idles wait as they always did.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <vector>

#include "app/core/app_record.h"
#include "ui/interface.h"

namespace {

// A window manager that never maps the window must not hold start-up.
constexpr gint64 kMapWaitUs = 1000 * 1000;

// What mapping and painting bring; input and the close request wait for the main loop, when
// start-up has finished.
bool shows(const GdkEvent *event) {
  switch (event->type) {
    case GDK_MAP:
    case GDK_CONFIGURE:
    case GDK_EXPOSE:
    case GDK_NO_EXPOSE:
    case GDK_VISIBILITY_NOTIFY:
    case GDK_WINDOW_STATE:
    case GDK_PROPERTY_NOTIFY:
      return true;
    default:
      return false;
  }
}

// Where a pointer event kept from before the window's widgets were made lands now: the deepest
// visible window under its point that takes that kind of event, as the X server would have chosen
// a moment later, and the point in that window's coordinates.
void land_where_shown(GdkEvent *event) {
  GdkWindow **target = nullptr;
  gdouble *x = nullptr, *y = nullptr;
  GdkEventMask wanted;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      target = &event->button.window, x = &event->button.x, y = &event->button.y;
      wanted = event->type == GDK_BUTTON_RELEASE ? GDK_BUTTON_RELEASE_MASK : GDK_BUTTON_PRESS_MASK;
      break;
    case GDK_SCROLL:
      target = &event->scroll.window, x = &event->scroll.x, y = &event->scroll.y;
      wanted = static_cast<GdkEventMask>(GDK_SCROLL_MASK | GDK_BUTTON_PRESS_MASK);
      break;
    default:
      return;
  }
  if (*target == nullptr)
    return;
  GdkWindow *found = *target;
  gdouble found_x = *x, found_y = *y;
  GdkWindow *window = *target;
  gdouble at_x = *x, at_y = *y;
  // Down through the children that show the point, topmost first.
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (GList *child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
      auto *candidate = GDK_WINDOW(child->data);
      gint left = 0, top = 0, width = 0, height = 0;
      gdk_window_get_position(candidate, &left, &top);
      gdk_drawable_get_size(candidate, &width, &height);
      if (!gdk_window_is_visible(candidate) || at_x < left || at_y < top || at_x >= left + width ||
          at_y >= top + height)
        continue;
      window = candidate;
      at_x -= left;
      at_y -= top;
      if (gdk_window_get_events(window) & wanted)
        found = window, found_x = at_x, found_y = at_y;
      deeper = true;
      break;
    }
  }
  if (found == *target)
    return;
  g_object_ref(found);
  g_object_unref(*target);
  *target = found;
  *x = found_x;
  *y = found_y;
}

// Set on the window once the X server has told it is mapped: GTK's own mapped state comes with
// the request, before the window is on screen.
constexpr char kOnScreen[] = "first-show-on-screen";

// Handles the events already sent that show the window and keeps the others in order; TRUE
// once the window is on screen.
gboolean handle_pending(GtkWidget *window, std::vector<GdkEvent *> &later) {
  while (GdkEvent *event = gdk_event_get()) {
    if (!shows(event)) {
      later.push_back(event);
      continue;
    }
    if (event->type == GDK_MAP && event->any.window == window->window)
      g_object_set_data(G_OBJECT(window), kOnScreen, GINT_TO_POINTER(1));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return GTK_WIDGET_MAPPED(window) && g_object_get_data(G_OBJECT(window), kOnScreen) != nullptr;
}

// Waits (at most kMapWaitUs) until `window` is on screen, handling only the events that show it.
bool wait_mapped(GtkWidget *window) {
  GdkDisplay *display = gtk_widget_get_display(window);
  struct pollfd x_connection = {ConnectionNumber(GDK_DISPLAY_XDISPLAY(display)), POLLIN, 0};
  gint64 give_up = g_get_monotonic_time() + kMapWaitUs;
  gdk_display_flush(display);
  std::vector<GdkEvent *> later;
  bool mapped = false;
  while (!(mapped = handle_pending(window, later))) {
    gint64 left = give_up - g_get_monotonic_time();
    if (left <= 0)
      break;
    poll(&x_connection, 1, static_cast<int>(left / 1000) + 1);
  }
  // The queue is empty now: put back in their order, they come before anything read later.
  for (GdkEvent *event : later) {
    land_where_shown(event);
    gdk_event_put(event);
    gdk_event_free(event);
  }
  return mapped;
}

}  // namespace

void interface_show_frame(AppWidgets *app) {
  if (app == nullptr || app->main_window == nullptr)
    return;
  gtk_widget_show(app->canvas);
  gtk_widget_show(app->window_fixed);
  gtk_widget_show(app->main_window);
  wait_mapped(app->main_window);
}

void interface_show_first_view(AppWidgets *app) {
  if (app == nullptr || app->main_window == nullptr)
    return;
  bool shown_before = GTK_WIDGET_MAPPED(app->main_window);
  gtk_widget_show_all(app->main_window);
  interface_hide_startup_widgets(app);
  // A window already on screen sizes what was added to it from the main loop's resize idle, where
  // the viewport, a resize container of its own, waits too: both now.
  if (shown_before) {
    gtk_container_check_resize(GTK_CONTAINER(app->viewport));
    gtk_container_check_resize(GTK_CONTAINER(app->main_window));
  }
  if (!wait_mapped(app->main_window))
    return;
  // Paints what the map exposed now rather than from the main loop's redraw idle.
  gdk_window_process_all_updates();
  gdk_display_flush(gtk_widget_get_display(app->main_window));
}
