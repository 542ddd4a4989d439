/*
 * Keeps one process-wide object that derives a single flag, "is-topmost", from the active state of
 * the windows added to it. Each window's "is-active" notification triggers a fresh look at the
 * whole list, and the result passes through one setter that notifies only on a real change. Once
 * the test hook has set the flag, window activity is ignored for the rest of the process.
 */
#include "platform/hildon/hildon_program.h"

G_DEFINE_TYPE(HildonProgram, hildon_program, G_TYPE_OBJECT)

namespace {

// GObject property ids must be above zero, so PROP_0 only fills that place.
enum { PROP_0, PROP_IS_TOPMOST };

void set_topmost(HildonProgram *program, gboolean topmost) {
  // Any nonzero value becomes TRUE, so that the comparison below sees 2 and 1 as equal and sends
  // no needless notification.
  topmost = topmost ? TRUE : FALSE;
  if (program->topmost == topmost)
    return;
  program->topmost = topmost;
  g_object_notify(G_OBJECT(program), "is-topmost");
}

// The program is topmost while one of its windows is the active one.
void window_activity(GtkWindow *, GParamSpec *, HildonProgram *program) {
  if (program->forced)
    return;
  gboolean active = FALSE;
  for (GSList *node = program->windows; node != nullptr; node = node->next)
    active = active || gtk_window_is_active(GTK_WINDOW(node->data));
  set_topmost(program, active);
}

// The list holds plain pointers, so a destroyed window must leave it before the next activity scan
// reads it.
void window_gone(GtkWidget *window, HildonProgram *program) {
  program->windows = g_slist_remove(program->windows, window);
}

void get_property(GObject *object, guint id, GValue *value, GParamSpec *spec) {
  if (id == PROP_IS_TOPMOST)
    g_value_set_boolean(value, HILDON_PROGRAM(object)->topmost);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

}  // namespace

static void hildon_program_class_init(HildonProgramClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->get_property = get_property;
  g_object_class_install_property(
      object_class, PROP_IS_TOPMOST,
      g_param_spec_boolean("is-topmost", "Is topmost", "One of the program's windows is the one the user sees",
                           FALSE, G_PARAM_READABLE));
}

static void hildon_program_init(HildonProgram *program) {
  program->windows = nullptr;
  program->topmost = FALSE;
  program->forced = FALSE;
}

HildonProgram *hildon_program_get_instance() {
  static HildonProgram *instance = HILDON_PROGRAM(g_object_new(HILDON_TYPE_PROGRAM, nullptr));
  return instance;
}

void hildon_program_add_window(HildonProgram *program, GtkWidget *window) {
  // Adding a window twice would connect both handlers twice, hence the list lookup.
  if (program == nullptr || !GTK_IS_WINDOW(window) || g_slist_find(program->windows, window) != nullptr)
    return;
  program->windows = g_slist_prepend(program->windows, window);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(window_activity), program);
  g_signal_connect(window, "destroy", G_CALLBACK(window_gone), program);
}

gboolean hildon_program_get_is_topmost(HildonProgram *program) {
  return program != nullptr && program->topmost;
}

void hildon_program_set_topmost_for_test(gboolean topmost) {
  HildonProgram *program = hildon_program_get_instance();
  // Set first, so that a window event raised by the notification below cannot overwrite the forced
  // state.
  program->forced = TRUE;
  set_topmost(program, topmost);
}
