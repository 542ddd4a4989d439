// Destroying a widget while one of its timers is pending removes that timer: the button's
// debounce pause and the animation's frame timer would otherwise run on a freed widget.
#include "tests/ui/harness/gtk_harness.h"
#include "ui/skin/gif_writer.h"
#include "tests/ui/widgets/palette.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"

namespace {

using namespace gtk_test;

class DestroyTest : public GtkTest {
 protected:
  SkinDir skins;
};

TEST_F(DestroyTest, PendingTimersGoWithTheWidget) {
  struct Case {
    const char *widget;
    // Makes the widget, starts its timer and returns the timer's source id.
    guint (*start)(GtkWidget *window, SkinDir &skins);
  };
  const Case cases[] = {
      {"button",
       [](GtkWidget *window, SkinDir &skins) {
         GtkWidget *button = plovan_button_new();
         plovan_button_set_image_file(PLOVAN_BUTTON(button), skins.add("face.png", 20, 20, palette::red).c_str());
         gtk_container_add(GTK_CONTAINER(window), button);
         gtk_widget_show_all(window);
         settle();
         send_button(button, GDK_BUTTON_PRESS, 10, 10);
         send_button(button, GDK_BUTTON_RELEASE, 10, 10);
         return PLOVAN_BUTTON(button)->debounce_timer;
       }},
      {"animation",
       [](GtkWidget *window, SkinDir &skins) {
         GtkWidget *animation = plovan_animation_new();
         gtk_container_add(GTK_CONTAINER(window), animation);
         gtk_widget_show_all(window);
         settle();
         const std::string file = skins.path("spin.gif");
         // Two flat frames of 100 ms each: enough for the widget to start its frame timer.
         GifImage gif{20, 20, {{220, 30, 30}, {40, 60, 220}}, -1, {}};
         gif.frames.push_back({std::vector<uint8_t>(20 * 20, 0), 10});
         gif.frames.push_back({std::vector<uint8_t>(20 * 20, 1), 10});
         gif_write(file, gif);
         plovan_animation_set_file(animation, file.c_str());
         return PLOVAN_ANIMATION(animation)->frame_timer;
       }},
  };
  for (const Case &c : cases) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 60, 60);
    const guint timer = c.start(window, skins);
    ASSERT_NE(timer, 0u) << c.widget;
    ASSERT_NE(g_main_context_find_source_by_id(nullptr, timer), nullptr) << c.widget;
    gtk_widget_destroy(window);
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, timer), nullptr) << c.widget;
    // Past both intervals: a timer left behind would run on the freed widget.
    spin_until([] { return false; }, 300);
  }
}

}  // namespace
