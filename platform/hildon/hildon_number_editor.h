#pragma once

#include <gtk/gtk.h>

// The platform's number editor: a text field between a minus and a plus button that holds an
// integer within its range. A typed value outside the range is brought back into it (with the
// range banner) when the field is left or activated. The editor passes the keyboard focus to its
// field.

#define HILDON_TYPE_NUMBER_EDITOR (hildon_number_editor_get_type())
#define HILDON_NUMBER_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), HILDON_TYPE_NUMBER_EDITOR, HildonNumberEditor))
#define HILDON_IS_NUMBER_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), HILDON_TYPE_NUMBER_EDITOR))

struct HildonNumberEditor {
  GtkHBox parent;
  GtkWidget *entry;  // the typed value
  GtkWidget *minus;
  GtkWidget *plus;
  gint min;
  gint max;
  gint value;  // the last value within the range
};

struct HildonNumberEditorClass {
  GtkHBoxClass parent_class;
};

GType hildon_number_editor_get_type();

// A new editor for min..max (swapped when given the wrong way round), showing min.
GtkWidget *hildon_number_editor_new(gint min, gint max);
// The value shown, held to the range (a text that is no number gives the last valid value).
gint hildon_number_editor_get_value(HildonNumberEditor *editor);
// Shows `value`, held to the range.
void hildon_number_editor_set_value(HildonNumberEditor *editor, gint value);
