#pragma once

#include <gtk/gtk.h>

// The platform's application object: one per process, holding the program's windows and telling
// whether one of them is the window the user sees ("is-topmost", with notify). Main thread.
#define HILDON_TYPE_PROGRAM (hildon_program_get_type())
#define HILDON_PROGRAM(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), HILDON_TYPE_PROGRAM, HildonProgram))
#define HILDON_IS_PROGRAM(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), HILDON_TYPE_PROGRAM))

struct HildonProgram {
  GObject parent;
  GSList *windows;     // the windows added, not referenced (each removes itself when destroyed)
  gboolean topmost;    // "is-topmost"
  gboolean forced;     // a test set the state; the windows' activity no longer changes it
};

struct HildonProgramClass {
  GObjectClass parent_class;
};

GType hildon_program_get_type();
// The process's one program (made at the first call; the caller does not own it).
HildonProgram *hildon_program_get_instance();
// Adds a window: its active state ("is-active") becomes the program's topmost state.
void hildon_program_add_window(HildonProgram *program, GtkWidget *window);
gboolean hildon_program_get_is_topmost(HildonProgram *program);

// Test hook: sets "is-topmost" as the window manager would (notify when it changes) and stops
// following the windows' activity.
void hildon_program_set_topmost_for_test(gboolean topmost);
