/*
 * Puts up the application's main window for a test, drives it through the main loop and takes it
 * down again. SetUp makes an empty skin and a fresh record; a test adds its images and then calls
 * build(), which needs both. The helpers that move, fill or press the window run the loop before
 * they return, so their effects can be checked at once. TearDown stops the transport before it
 * frees the models, and removes the skin after the window.
 */
#include "tests/ui/window/window_fixture.h"

#include <glib/gstdio.h>

#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/support/app/fake_calls.h"
#include "ui/interface.h"
#include "ui/widgets/skin_images.h"

namespace window_test {

using namespace gtk_test;

Rgb ProbeSkin::add(const std::string &name) {
  auto found = colours_.find(name);
  if (found != colours_.end())
    return found->second;
  // Red counts the images up; green and blue keep them away from black, white and greys.
  int n = static_cast<int>(colours_.size()) + 1;
  // The first image gets {3, 47, 189}. Green stays within 40 to 199 and blue within 81 to 200,
  // while red repeats only after 256 images, so up to that number the colours are distinct.
  Rgb colour{(n * 3) % 256, 40 + (n * 7) % 160, 200 - (n * 11) % 120};
  dir_.add(name, 8, 8, Rgba{colour.r, colour.g, colour.b, 255});
  colours_[name] = colour;
  return colour;
}

Rgb ProbeSkin::colour(const std::string &name) const {
  return colours_.at(name);
}

void ProbeSkin::remove(const std::string &name) {
  // Only the file goes; the name keeps its colour in colours_.
  g_unlink(dir_.path(name).c_str());
}

bool focused(GtkWidget *widget) {
  return widget != nullptr && gtk_widget_is_focus(widget);
}

int selected_row(GtkWidget *view) {
  GtkTreePath *path = tree_view_get_selected_path(GTK_TREE_VIEW(view));
  if (path == nullptr)
    return -1;
  // The first index is the top-level row. The array belongs to the path, so it is read before the
  // path is freed.
  int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

std::vector<std::string> banner_texts() {
  std::vector<std::string> texts;
  for (const HildonBannerLogEntry &entry : hildon_banner_log())
    if (entry.event == HildonBannerEvent::information)
      texts.push_back(entry.text);
  return texts;
}

void WindowTest::SetUp() {
  tunelark::test::fake_reset();
  skin_ = std::make_unique<ProbeSkin>();
  app_ = new AppWidgets();
}

void WindowTest::build() {
  // In the program's order: the first view's images decoded meanwhile, the window on screen,
  // then its widgets made into it.
  interface_prefetch_first_view();
  ASSERT_TRUE(interface_create_frame(app_));
  interface_show_frame(app_);
  ASSERT_TRUE(interface_create_widgets(app_));
  ASSERT_TRUE(playlist_model_create(app_));
  ASSERT_TRUE(renderer_model_create(app_));
  ASSERT_TRUE(renderer_transport_start(app_));
  renderer_transport_pause();  // requests stay queued where the tests can read them
  gtk_widget_show_all(app_->main_window);
  skin_prefetch_stop();
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(app_->main_window); }));
  pointer_park();
  settle();
}

void WindowTest::TearDown() {
  // A test that never called build() has no window, and so no transport or models to end.
  if (app_->main_window != nullptr) {
    renderer_transport_stop();
    spin();
    playlist_model_free(app_);
    renderer_model_free(app_);
  }
  // These calls take no record: the state is shared by the whole process and would carry over into
  // the next test.
  renderer_set_media(nullptr);
  renderer_set_state_value(RENDERER_STOPPED);
  interface_free(app_);
  spin();
  skin_.reset();
  tunelark::test::fake_reset();
  GtkTest::TearDown();
}

void WindowTest::look_at(InterfaceView view) {
  // Indexed by the view's enum value; these are the stops at which the real slides end.
  constexpr double stops[] = {0, 356, 1109, 1863};
  app_->current_view = view;
  gtk_adjustment_set_value(gtk_viewport_get_hadjustment(GTK_VIEWPORT(app_->viewport)), stops[view]);
  settle();
}

double WindowTest::view_x() const {
  return gtk_adjustment_get_value(gtk_viewport_get_hadjustment(GTK_VIEWPORT(app_->viewport)));
}

void WindowTest::finish_slides() {
  EXPECT_TRUE(spin_until([] { return interface_pending_sources() == 0; }, 15000));
  settle();
}

void WindowTest::add_rows(int count) {
  // Titles start again at "Track 1" with each call, and a count of zero or less adds nothing.
  for (int i = 0; i < count; ++i) {
    std::string title = "Track " + std::to_string(i + 1);
    playlist_add_item(app_, title.c_str(), "TunelarkOnline", "Tra.x", 72, FALSE);
  }
  spin();
}

void WindowTest::tap(GtkWidget *widget, int x, int y) {
  pointer_move(widget, x, y);
  pointer_button(1, true);
  pointer_button(1, false);
  g_usleep(200 * 1000);  // past the button's deaf time
  settle();
}

}  // namespace window_test
