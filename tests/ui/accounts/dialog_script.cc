/*
 * Works a modal dialog from inside its own main loop, where the test itself is blocked until the
 * dialog returns. DialogScript sets a repeating timer; each tick looks up the shown dialog and
 * hands it to the next step, which finds widgets and taps them with the helpers here. The script
 * must therefore exist before the dialog is run and outlive that run.
 */
#include "tests/ui/accounts/dialog_script.h"

#include <gtest/gtest.h>

#include "app/core/app_text.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/ui/harness/gtk_harness.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"

namespace tunelark::test {

namespace {

constexpr guint kTickMs = 40;
// 5000 / 40 gives 125 ticks.
constexpr int kGiveUpTicks = 5000 / kTickMs;

struct Search {
  GType type;
  std::vector<GtkWidget *> *found;
};

// Adds a widget before its children, and goes on into a match, so nested matches are found too.
// forall also visits a container's internal children, which foreach would miss.
void collect(GtkWidget *widget, gpointer data) {
  auto *search = static_cast<Search *>(data);
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, search->type))
    search->found->push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), collect, search);
}

}  // namespace

// With several modal dialogs mapped, the last in GTK's list is returned. The list is the caller's
// to free, the windows are not.
GtkWidget *shown_dialog() {
  GList *windows = gtk_window_list_toplevels();
  GtkWidget *shown = nullptr;
  for (GList *item = windows; item != nullptr; item = item->next) {
    auto *window = GTK_WIDGET(item->data);
    if (GTK_IS_DIALOG(window) && GTK_WIDGET_MAPPED(window) && gtk_window_get_modal(GTK_WINDOW(window)))
      shown = window;
  }
  g_list_free(windows);
  return shown;
}

std::vector<GtkWidget *> find_all(GtkWidget *root, GType type) {
  std::vector<GtkWidget *> found;
  Search search{type, &found};
  if (root != nullptr)
    collect(root, &search);
  return found;
}

GtkWidget *find_button(GtkWidget *root, const char *text_id) {
  for (GtkWidget *widget : find_all(root, PLOVAN_TYPE_BUTTON)) {
    PangoLayout *label = PLOVAN_BUTTON(widget)->label;
    // Compares translated text, so it holds in any locale, but two buttons with the same wording
    // give the first.
    if (label != nullptr && g_strcmp0(pango_layout_get_text(label), app_text(text_id)) == 0)
      return widget;
  }
  return nullptr;
}

void tap(GtkWidget *widget) {
  gtk_test::spin_until([&] { return !PLOVAN_BUTTON(widget)->debouncing; }, 1000);
  gtk_test::pointer_move(widget, widget->allocation.width / 2, widget->allocation.height / 2);
  gtk_test::pointer_button(1, true);
  gtk_test::pointer_button(1, false);
  // Moves the pointer off the widget so that it does not stay hovered for later steps.
  gtk_test::pointer_park();
}

GtkWidget *busy_sign(GtkWidget *wizard) {
  std::vector<GtkWidget *> found = find_all(wizard, PLOVAN_TYPE_ANIMATION);
  return found.empty() ? nullptr : found.front();
}

// Call it once the check has started: a sign that is not visible yet counts as an answer already
// given.
bool wait_for_check(GtkWidget *wizard) {
  GtkWidget *busy = busy_sign(wizard);
  if (busy == nullptr || !gtk_test::spin_until([busy] { return !GTK_WIDGET_VISIBLE(busy); }))
    return false;
  gtk_test::spin();  // the answer's banners
  return true;
}

std::vector<std::string> information_banners() {
  std::vector<std::string> shown;
  for (const HildonBannerLogEntry &entry : hildon_banner_log())
    if (entry.event == HildonBannerEvent::information)
      shown.push_back(entry.text);
  return shown;
}

DialogScript::DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  source_ = gdk_threads_add_timeout(kTickMs, tick, this);
}

// The timer holds a bare pointer to this object, so it has to go before the object does.
DialogScript::~DialogScript() {
  if (source_ != 0)
    g_source_remove(source_);
  EXPECT_EQ(next_, steps_.size()) << "steps left undone";
}

// Always returns TRUE, so the source lives until the destructor removes it. Ticks without a dialog
// use up neither steps nor the idle allowance.
gboolean DialogScript::tick(gpointer data) {
  auto *script = static_cast<DialogScript *>(data);
  GtkWidget *dialog = shown_dialog();
  if (dialog == nullptr)
    return TRUE;
  if (script->next_ < script->steps_.size()) {
    // Sizes and positions settled first, for taps and screenshots.
    gtk_test::settle();
    // The index moves on before the step runs. GLib does not dispatch a source inside its own
    // callback, so a step that spins the main loop cannot start the next one.
    script->steps_[script->next_++](dialog);
    return TRUE;
  }
  if (++script->idle_ticks_ < kGiveUpTicks)
    return TRUE;
  ADD_FAILURE() << "the dialog still runs after the last step";
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  // A dialog that survives the response gets another full wait, then a second failure and
  // response.
  script->idle_ticks_ = 0;
  return TRUE;
}

}  // namespace tunelark::test
