// A GTK module that the whole-program tests load into `tunelark` (GTK_MODULES) to see and touch
// its windows from outside: it writes what the windows show to a report file, answers the
// platform's notes and taps a row of a list. The program itself knows nothing of it.
//
// Environment:
//   TUNELARK_PROBE_REPORT    the report file, rewritten whenever it changes:
//                              "mapped <real time in µs>"  once the first window is on screen
//                              "painted <real time in µs>"  once a list was first drawn (the
//                                first view's widgets are on screen)
//                              "loop <real time in µs>"  once the main loop has begun
//                                (gtk_main, not a dialog's loop), written at once: a quit that
//                                the loop's first dispatch serves comes before any poll
//                              "ended <real time in µs>"  once the program is done: main has
//                                returned (or exit was called), before the sanitizers' exit
//                                work (the leak scan), which the process's end still waits for
//                              "list <n> <rows>: <title>|<title>|..."  per list, in widget order
//                              "selected <n> <row>"  per list with a selected row (its first)
//                              "note <text>"  per note on screen
//                              "banner <text>"  per information banner on screen
//                              "volume <0..100>"  the first value bar's value (the volume)
//                              "view <x>"  where the viewport shows the canvas from
//                              "shown <text>"  per text label of the program's kit whose left
//                                edge is on screen, in widget order, painted there with
//                                whatever else changed with it
//                              "button <x>,<y> <0|1>"  per skinned button placed on a fixed
//                                layout (the canvas), where it is placed and whether it is
//                                sensitive: the now-playing stop button (963,386) is exactly
//                                while a track is shown playing
//                              "key <real time in µs>"  per key press that reached a window
//                              "stall <second> <µs>"  per second of real time (seconds since the
//                                epoch), the longest the main loop kept a 10 ms timer waiting, by
//                                the second in which the wait ended
//   TUNELARK_PROBE_NOTE      "button": a note's first button is clicked; "close": it is closed
//   TUNELARK_PROBE_TAP       titles of list rows, "|" between them, each tapped (selected, then
//                            pressed) once as it shows, in that order
//   TUNELARK_PROBE_MAP_INPUT input the X server is given as the first window is mapped, before
//                            the program has made its widgets: key names ("F7 Down") and taps
//                            ("tap:771,247", in the screen's pixels), in order
//   TUNELARK_PROBE_TYPE      texts, "|" between them, put once into the entries on screen of a
//                            dialog, in widget order, as soon as it shows that many
//   TUNELARK_PROBE_PRESS     labels of buttons, "|" between them, each pressed once as it shows
//                            sensitive, in that order (after the typing of the same poll)
//
// Threads: the main loop only; the poll takes the GDK lock as the program's own timers do.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"

namespace {

constexpr guint kPollMs = 50;
constexpr guint kTickMs = 10;

// Main thread only.
std::string report_path;
std::string note_answer;
std::vector<std::string> taps;  // the titles still to tap, next first
std::string map_input;
std::vector<std::string> typed_texts;  // emptied once typed
std::vector<std::string> presses;      // the labels still to press, next first
gint64 mapped_at = 0;
gint64 loop_at = 0;
gint64 painted_at = 0;
std::string last_report;
std::vector<gint64> keys;         // when key presses came
gint64 last_tick = 0;             // monotonic µs of the tick timer's last run
std::map<gint64, gint64> stalls;  // second of real time -> longest wait for a tick (µs)

void write_report(const std::string &report) {
  last_report = report;
  g_file_set_contents(report_path.c_str(), report.data(), static_cast<gssize>(report.size()), nullptr);
}

// The widgets under `widget` (itself included) of each type asked for, in widget order, in one
// walk: the poll runs 20 times a second in every whole-program test, and a walk per type, each
// container's children copied into a list, was most of an idle program's work.
struct Wanted {
  GType type;
  std::vector<GtkWidget *> *found;
};

void collect_each(GtkWidget *widget, const std::vector<Wanted> &wanted) {
  for (const Wanted &kind : wanted)
    if (kind.type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(widget, kind.type))
      kind.found->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    // The children that gtk_container_get_children gives, without copying them.
    gtk_container_foreach(
        GTK_CONTAINER(widget),
        [](GtkWidget *child, gpointer data) { collect_each(child, *static_cast<const std::vector<Wanted> *>(data)); },
        const_cast<std::vector<Wanted> *>(&wanted));
  }
}

void collect(GtkWidget *widget, std::vector<GtkWidget *> *found, GType type) {
  collect_each(widget, {{type, found}});
}

// The texts of the labels under `widget`, buttons' own labels left out.
void label_texts(GtkWidget *widget, std::string *text) {
  if (GTK_IS_BUTTON(widget))
    return;
  if (GTK_IS_LABEL(widget)) {
    *text += (text->empty() ? "" : " ") + std::string(gtk_label_get_text(GTK_LABEL(widget)));
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_foreach(
        GTK_CONTAINER(widget), [](GtkWidget *child, gpointer data) { label_texts(child, static_cast<std::string *>(data)); },
        text);
  }
}

std::vector<std::string> row_titles(GtkTreeModel *model) {
  std::vector<std::string> titles;
  GtkTreeIter iter;
  if (model == nullptr || gtk_tree_model_get_n_columns(model) < 1 ||
      gtk_tree_model_get_column_type(model, 0) != G_TYPE_STRING)
    return titles;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    gchar *title = nullptr;
    gtk_tree_model_get(model, &iter, 0, &title, -1);
    titles.push_back(title != nullptr ? title : "");
    g_free(title);
  }
  return titles;
}

// The first value bar's value: the volume bar, placed before the position bar. The probe cannot
// call the program's functions: it reads the bar's adjustment as the widget kit lays it out.
struct ValueBar {
  GtkDrawingArea parent;
  GdkPixbuf *bar, *knob;
  GtkAdjustment *adjustment;
};

// Gives the X server the input of TUNELARK_PROBE_MAP_INPUT.
void send_map_input() {
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  gchar **items = g_strsplit(map_input.c_str(), " ", -1);
  for (gchar **item = items; *item != nullptr; ++item) {
    int x = 0, y = 0;
    if (sscanf(*item, "tap:%d,%d", &x, &y) == 2) {
      XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
    } else if (**item != '\0') {
      KeyCode code = XKeysymToKeycode(display, XStringToKeysym(*item));
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
  }
  g_strfreev(items);
  XFlush(display);
}

// Selects the row, then presses on it as a finger would.
void tap(GtkTreeView *view, int row) {
  GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
  GdkRectangle area;
  gtk_tree_view_get_cell_area(view, path, nullptr, &area);
  gtk_tree_path_free(path);
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(view)));
  event->button.send_event = TRUE;
  event->button.x = area.x + area.width / 2.0;
  event->button.y = area.y + area.height / 2.0;
  event->button.button = 1;
  gtk_widget_event(GTK_WIDGET(view), event);
  gdk_event_free(event);
}

void answer_note(GtkWidget *note) {
  if (g_object_get_data(G_OBJECT(note), "probe-answered") != nullptr || note_answer.empty())
    return;
  g_object_set_data(G_OBJECT(note), "probe-answered", GINT_TO_POINTER(1));
  if (note_answer == "close") {
    gtk_dialog_response(GTK_DIALOG(note), GTK_RESPONSE_DELETE_EVENT);
    return;
  }
  std::vector<GtkWidget *> buttons;
  collect(GTK_DIALOG(note)->action_area, &buttons, GTK_TYPE_BUTTON);
  if (!buttons.empty())
    gtk_button_clicked(GTK_BUTTON(buttons.front()));
}

// The text of a button's label: a GTK button's, or the program's own skinned button's (found by
// its type's name; its label is a Pango layout in its instance record).
std::string button_label(GtkWidget *button) {
  if (GTK_IS_BUTTON(button)) {
    const gchar *label = gtk_button_get_label(GTK_BUTTON(button));
    return label != nullptr ? label : "";
  }
  GType skinned = g_type_from_name("PlovanButton");
  if (skinned == 0 || !G_TYPE_CHECK_INSTANCE_TYPE(button, skinned))
    return "";
  PangoLayout *layout = reinterpret_cast<PlovanButton *>(button)->label;
  return layout != nullptr ? pango_layout_get_text(layout) : "";
}

// The text of the program's own label (its layout's, read from its instance record).
std::string label_text(GtkWidget *label) {
  PangoLayout *layout = reinterpret_cast<PlovanLabel *>(label)->layout;
  return layout != nullptr ? pango_layout_get_text(layout) : "";
}

// Whether `widget`, mapped, has its left edge on the screen that its toplevel `window` covers.
bool on_screen(GtkWidget *widget, GtkWidget *window) {
  int x = 0, y = 0;
  return GTK_WIDGET_MAPPED(widget) && gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y) && x >= 0 &&
         x < window->allocation.width && y >= 0 && y < window->allocation.height;
}

// Types the texts into a dialog's entries on screen, once there are as many as texts.
void type_into(GtkWidget *dialog) {
  if (typed_texts.empty() || !GTK_IS_DIALOG(dialog))
    return;
  std::vector<GtkWidget *> entries;
  collect(dialog, &entries, GTK_TYPE_ENTRY);
  std::erase_if(entries, [](GtkWidget *entry) { return !GTK_WIDGET_MAPPED(entry); });
  if (entries.size() < typed_texts.size())
    return;
  for (size_t i = 0; i < typed_texts.size(); ++i)
    gtk_entry_set_text(GTK_ENTRY(entries[i]), typed_texts[i].c_str());
  typed_texts.clear();
}

// Presses the next button to press when `window` shows it sensitive; whether it did.
bool press_in(GtkWidget *window) {
  if (presses.empty())
    return false;
  std::vector<GtkWidget *> widgets;
  collect(window, &widgets, GTK_TYPE_WIDGET);
  for (GtkWidget *widget : widgets) {
    if (GTK_WIDGET_MAPPED(widget) && GTK_WIDGET_IS_SENSITIVE(widget) && button_label(widget) == presses.front()) {
      presses.erase(presses.begin());
      g_signal_emit_by_name(widget, "clicked");
      return true;
    }
  }
  return false;
}

gboolean poll(gpointer) {
  gdk_threads_enter();
  // The report says what the screen shows: the redraws that the windows' changes queued (run at
  // a lower priority than this timer) are painted, and the X server has drawn them, before the
  // report is written. A test that reads the report and then the screen never finds a label's
  // new text beside pixels older than it.
  gdk_window_process_all_updates();
  gdk_flush();
  std::string report;
  if (mapped_at != 0)
    report += "mapped " + std::to_string(mapped_at) + "\n";
  if (painted_at != 0)
    report += "painted " + std::to_string(painted_at) + "\n";
  if (loop_at != 0)
    report += "loop " + std::to_string(loop_at) + "\n";
  for (gint64 key : keys)
    report += "key " + std::to_string(key) + "\n";
  for (const auto &[second, longest] : stalls)
    report += "stall " + std::to_string(second) + " " + std::to_string(longest) + "\n";
  GList *toplevels = gtk_window_list_toplevels();
  std::vector<GtkWidget *> notes;
  int list = 0;
  for (GList *item = toplevels; item != nullptr; item = item->next) {
    auto *window = GTK_WIDGET(item->data);
    if (!GTK_WIDGET_VISIBLE(window))
      continue;
    if (strcmp(G_OBJECT_TYPE_NAME(window), "HildonBanner") == 0) {
      std::string text;
      label_texts(window, &text);
      report += "banner " + text + "\n";
      continue;
    }
    if (strcmp(G_OBJECT_TYPE_NAME(window), "HildonNote") == 0) {
      std::string text;
      label_texts(window, &text);
      report += "note " + text + "\n";
      notes.push_back(window);
      continue;
    }
    std::vector<GtkWidget *> viewports, bars, labels, buttons, views;
    collect_each(window, {{GTK_TYPE_VIEWPORT, &viewports},
                          {g_type_from_name("PlovanVolumeBar"), &bars},
                          {g_type_from_name("PlovanLabel"), &labels},
                          {g_type_from_name("PlovanButton"), &buttons},
                          {GTK_TYPE_TREE_VIEW, &views}});
    if (!viewports.empty()) {
      GtkAdjustment *shown = gtk_viewport_get_hadjustment(GTK_VIEWPORT(viewports.front()));
      report += "view " + std::to_string(std::lround(gtk_adjustment_get_value(shown))) + "\n";
    }
    GtkAdjustment *volume = bars.empty() ? nullptr : reinterpret_cast<ValueBar *>(bars.front())->adjustment;
    if (volume != nullptr)
      report += "volume " + std::to_string(std::lround(gtk_adjustment_get_value(volume) * 100)) + "\n";
    for (GtkWidget *label : labels)
      if (on_screen(label, window))
        report += "shown " + label_text(label) + "\n";
    for (GtkWidget *button : buttons) {
      GtkWidget *parent = gtk_widget_get_parent(button);
      if (!GTK_IS_FIXED(parent))
        continue;
      gint x = 0, y = 0;
      gtk_container_child_get(GTK_CONTAINER(parent), button, "x", &x, "y", &y, nullptr);
      report += "button " + std::to_string(x) + "," + std::to_string(y) + " " +
                (GTK_WIDGET_IS_SENSITIVE(button) ? "1" : "0") + "\n";
    }
    for (GtkWidget *view : views) {
      std::vector<std::string> titles = row_titles(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
      std::string line = "list " + std::to_string(list++) + " " + std::to_string(titles.size()) + ":";
      for (size_t row = 0; row < titles.size(); ++row) {
        line += (row == 0 ? " " : "|") + titles[row];
        if (!taps.empty() && titles[row] == taps.front() && GTK_WIDGET_REALIZED(view)) {
          taps.erase(taps.begin());
          tap(GTK_TREE_VIEW(view), static_cast<int>(row));
        }
      }
      report += line + "\n";
      GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), nullptr);
      if (rows != nullptr)
        report += "selected " + std::to_string(list - 1) + " " +
                  std::to_string(gtk_tree_path_get_indices(static_cast<GtkTreePath *>(rows->data))[0]) + "\n";
      g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    }
  }
  // Typed and pressed last among the windows' work: a press may end the nested loop that runs
  // this timer, as a note's answer does.
  std::vector<GtkWidget *> dialogs;
  for (GList *item = toplevels; item != nullptr; item = item->next)
    if (GTK_WIDGET_VISIBLE(item->data) && GTK_IS_DIALOG(item->data) &&
        strcmp(G_OBJECT_TYPE_NAME(item->data), "HildonNote") != 0)
      dialogs.push_back(GTK_WIDGET(item->data));
  g_list_free(toplevels);
  if (report != last_report)
    write_report(report);
  // Answered last: a note's answer may end the nested loop that runs this timer.
  for (GtkWidget *note : notes)
    answer_note(note);
  for (GtkWidget *dialog : dialogs) {
    type_into(dialog);
    if (press_in(dialog))
      break;
  }
  gdk_threads_leave();
  return TRUE;
}

// The main loop begins (gtk_main runs this before its first dispatch): its line of its own now.
gboolean on_main_loop(gpointer) {
  loop_at = g_get_real_time();
  write_report(last_report + "loop " + std::to_string(loop_at) + "\n");
  return FALSE;
}

// How long the main loop kept this timer waiting beyond its interval's start.
gboolean tick(gpointer) {
  gint64 now = g_get_monotonic_time();
  if (last_tick != 0) {
    gint64 &longest = stalls[g_get_real_time() / G_USEC_PER_SEC];
    longest = std::max(longest, now - last_tick);
  }
  last_tick = now;
  return TRUE;
}

gint on_key(GtkWidget *, GdkEventKey *event, gpointer) {
  if (event->type == GDK_KEY_PRESS)
    keys.push_back(g_get_real_time());
  return FALSE;
}

// Any window's first map: the moment the program is on screen.
gboolean on_map(GSignalInvocationHint *, guint, const GValue *params, gpointer) {
  auto *widget = GTK_WIDGET(g_value_get_object(&params[0]));
  if (mapped_at == 0 && GTK_IS_WINDOW(widget)) {
    mapped_at = g_get_real_time();
    if (!map_input.empty())
      send_map_input();
  }
  return mapped_at == 0;
}

// A list's first drawing: the first view is painted.
gboolean on_expose(GSignalInvocationHint *, guint, const GValue *params, gpointer) {
  if (painted_at == 0 && GTK_IS_TREE_VIEW(g_value_get_object(&params[0])))
    painted_at = g_get_real_time();
  return painted_at == 0;
}

// Registered after the sanitizer runtime's own exit handler (the leak check), so it runs first.
void report_end() {
  write_report(last_report + "ended " + std::to_string(g_get_real_time()) + "\n");
}

std::string env(const char *name) {
  const char *value = g_getenv(name);
  return value != nullptr ? value : "";
}

// The texts between "|" of `list`; none for an empty one.
std::vector<std::string> split(const std::string &list) {
  std::vector<std::string> texts;
  if (list.empty())
    return texts;
  gchar **parts = g_strsplit(list.c_str(), "|", -1);
  for (gchar **part = parts; *part != nullptr; ++part)
    texts.emplace_back(*part);
  g_strfreev(parts);
  return texts;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint *, gchar ***) {
  report_path = env("TUNELARK_PROBE_REPORT");
  note_answer = env("TUNELARK_PROBE_NOTE");
  taps = split(env("TUNELARK_PROBE_TAP"));
  typed_texts = split(env("TUNELARK_PROBE_TYPE"));
  presses = split(env("TUNELARK_PROBE_PRESS"));
  map_input = env("TUNELARK_PROBE_MAP_INPUT");
  if (report_path.empty())
    return;
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, on_map, nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("expose-event", GTK_TYPE_WIDGET), 0, on_expose, nullptr, nullptr);
  gtk_init_add(on_main_loop, nullptr);
  g_timeout_add(kPollMs, poll, nullptr);
  g_timeout_add_full(G_PRIORITY_HIGH, kTickMs, tick, nullptr, nullptr);
  gtk_key_snooper_install(on_key, nullptr);
  atexit(report_end);
}
