#include "platform/hildon/hildon_number_editor.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_libs_text.h"

G_DEFINE_TYPE(HildonNumberEditor, hildon_number_editor, GTK_TYPE_HBOX)

namespace {

// Shows the value in the field.
void show_value(HildonNumberEditor *editor) {
  gchar *text = g_strdup_printf("%d", editor->value);
  gtk_entry_set_text(GTK_ENTRY(editor->entry), text);
  g_free(text);
}

// Tells the member which limit a value ran into.
void range_banner(HildonNumberEditor *editor, bool above) {
  hildon_banner_show_information(GTK_WIDGET(editor), nullptr,
                                 hildon_libs_format(above ? "ckct_ib_maximum_value" : "ckct_ib_minimum_value",
                                                    above ? editor->max : editor->min)
                                     .c_str());
}

// The number in the field, or nothing when its text is no number.
std::optional<long> typed_number(HildonNumberEditor *editor) {
  const gchar *text = gtk_entry_get_text(GTK_ENTRY(editor->entry));
  char *end = nullptr;
  errno = 0;
  long typed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0)
    return std::nullopt;
  return typed;
}

// Takes the typed text into the value: a number outside the range is held to it with the range
// banner; anything else that is no number brings the last value back.
void commit_text(HildonNumberEditor *editor) {
  std::optional<long> typed = typed_number(editor);
  if (typed && *typed < editor->min) {
    range_banner(editor, false);
    editor->value = editor->min;
  } else if (typed && *typed > editor->max) {
    range_banner(editor, true);
    editor->value = editor->max;
  } else if (typed) {
    editor->value = static_cast<gint>(*typed);
  }
  show_value(editor);
}

gboolean on_focus_out(GtkWidget *, GdkEventFocus *, HildonNumberEditor *editor) {
  commit_text(editor);
  return FALSE;
}

void on_activate(GtkEntry *, HildonNumberEditor *editor) {
  commit_text(editor);
}

// The minus and plus buttons step by one within the range.
void step(HildonNumberEditor *editor, gint delta) {
  commit_text(editor);
  gint next = editor->value + delta;
  if (next < editor->min || next > editor->max) {
    range_banner(editor, next > editor->max);
    return;
  }
  editor->value = next;
  show_value(editor);
}

void on_minus(GtkButton *, HildonNumberEditor *editor) {
  step(editor, -1);
}

void on_plus(GtkButton *, HildonNumberEditor *editor) {
  step(editor, 1);
}

// Focus given to the editor goes to its field.
void grab_focus(GtkWidget *widget) {
  gtk_widget_grab_focus(HILDON_NUMBER_EDITOR(widget)->entry);
}

}  // namespace

static void hildon_number_editor_class_init(HildonNumberEditorClass *klass) {
  GTK_WIDGET_CLASS(klass)->grab_focus = grab_focus;
}

static void hildon_number_editor_init(HildonNumberEditor *editor) {
  editor->minus = gtk_button_new_with_label("-");
  editor->entry = gtk_entry_new();
  editor->plus = gtk_button_new_with_label("+");
  // The buttons are for taps; the keyboard stays in the field.
  GTK_WIDGET_UNSET_FLAGS(editor->minus, GTK_CAN_FOCUS);
  GTK_WIDGET_UNSET_FLAGS(editor->plus, GTK_CAN_FOCUS);
  gtk_entry_set_width_chars(GTK_ENTRY(editor->entry), 4);
  gtk_entry_set_alignment(GTK_ENTRY(editor->entry), 1.0);
  gtk_box_pack_start(GTK_BOX(editor), editor->minus, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(editor), editor->entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(editor), editor->plus, FALSE, FALSE, 0);
  g_signal_connect(editor->entry, "focus-out-event", G_CALLBACK(on_focus_out), editor);
  g_signal_connect(editor->entry, "activate", G_CALLBACK(on_activate), editor);
  g_signal_connect(editor->minus, "clicked", G_CALLBACK(on_minus), editor);
  g_signal_connect(editor->plus, "clicked", G_CALLBACK(on_plus), editor);
}

GtkWidget *hildon_number_editor_new(gint min, gint max) {
  auto *editor = HILDON_NUMBER_EDITOR(g_object_new(HILDON_TYPE_NUMBER_EDITOR, nullptr));
  editor->min = MIN(min, max);
  editor->max = MAX(min, max);
  editor->value = editor->min;
  show_value(editor);
  return GTK_WIDGET(editor);
}

gint hildon_number_editor_get_value(HildonNumberEditor *editor) {
  if (editor == nullptr)
    return 0;
  std::optional<long> typed = typed_number(editor);
  if (!typed)
    return editor->value;
  return static_cast<gint>(CLAMP(*typed, static_cast<long>(editor->min), static_cast<long>(editor->max)));
}

void hildon_number_editor_set_value(HildonNumberEditor *editor, gint value) {
  if (editor == nullptr)
    return;
  editor->value = CLAMP(value, editor->min, editor->max);
  show_value(editor);
}
