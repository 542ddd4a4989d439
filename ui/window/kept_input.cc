// Input that would find nothing to act on before a sign-in's first page and saved queue are in.
// It waits for them (`interface_queue_restored`), at most kept_ms: without a network or an
// account nothing comes, and it then acts on what the window shows.
#include "ui/window/kept_input.h"

#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/window/window_timers.h"

namespace {

constexpr char kept_key[] = "kept-input";
constexpr guint kept_ms = 5000;
// More than a first page's rows: a held key's repeats go no further.
constexpr size_t most_steps = 256;

// What waits, kept on the main window (freed with it). Main thread.
struct KeptInput {
  bool tap = false;         // a tap on the now-playing strip
  std::vector<gint> steps;  // Up (0) and Down (1) for the browse list, in order
  guint bound = 0;          // the wait's window timeout while anything is kept, else 0
};

void free_kept(gpointer input) {
  delete static_cast<KeptInput *>(input);
}

// The window's kept input; made when `make` (NULL without a window).
KeptInput *kept(AppWidgets *app, bool make) {
  if (app == nullptr || app->main_window == nullptr)
    return nullptr;
  GObject *window = G_OBJECT(app->main_window);
  auto *input = static_cast<KeptInput *>(g_object_get_data(window, kept_key));
  if (input == nullptr && make) {
    input = new KeptInput;
    g_object_set_data_full(window, kept_key, input, free_kept);
  }
  return input;
}

gboolean bound_reached(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  gdk_threads_enter();
  if (KeptInput *input = kept(app, false))
    input->bound = 0;  // ends as this returns
  interface_queue_restored(app);
  gdk_threads_leave();
  return FALSE;
}

// The wait is bounded from the first input kept.
void start_bound(AppWidgets *app, KeptInput *input) {
  if (input->bound == 0)
    input->bound = window_timeout_add(kept_ms, bound_reached, app);
}

bool list_is_empty(GtkWidget *list) {
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
  GtkTreeIter first;
  return model == nullptr || !gtk_tree_model_get_iter_first(model, &first);
}

}  // namespace

bool window_keep_list_step(AppWidgets *app, gint down) {
  if (app == nullptr || app->browse_view == nullptr)
    return false;
  KeptInput *input = kept(app, false);
  // Once one is kept the others follow it, in their order.
  bool behind = input != nullptr && !input->steps.empty();
  if (!behind && (app->playlist_loaded || !list_is_empty(app->browse_view)))
    return false;
  if ((input = kept(app, true)) == nullptr)
    return false;
  if (input->steps.size() < most_steps)
    input->steps.push_back(down);
  start_bound(app, input);
  return true;
}

void interface_playing_insensitive_press(GtkWidget *button, AppWidgets *app) {
  if (app == nullptr || button == nullptr)
    return;
  // Before the sign-in's saved queue is back the strip has nothing to lead to yet, but it is not
  // "not available": the tap waits for the queue.
  if (!app->playlist_loaded) {
    if (KeptInput *input = kept(app, true)) {
      input->tap = true;
      start_bound(app, input);
      return;
    }
  }
  banner_show_information(app_text("plovan_not_available"));
}

void interface_queue_restored(AppWidgets *app) {
  KeptInput *input = kept(app, false);
  if (input == nullptr)
    return;
  // Answered once: the bound goes, or it would answer a later sign-in's input early.
  if (input->bound != 0)
    g_source_remove(std::exchange(input->bound, 0));
  std::vector<gint> steps = std::exchange(input->steps, {});
  bool tap = std::exchange(input->tap, false);
  // On the list they were pressed for, as they would have moved it now.
  for (gint down : steps)
    tree_view_move_selection(GTK_TREE_VIEW(app->browse_view), down);
  // As a tap now would: the now-playing view once the queue has rows, else not available. A user
  // who went on to another view meanwhile has left the tap behind.
  if (!tap || app->current_view != INTERFACE_VIEW_BROWSE)
    return;
  if (playlist_get_count() > 0)
    interface_playing_button_clicked(app->playing_button, app);
  else
    banner_show_information(app_text("plovan_not_available"));
}
