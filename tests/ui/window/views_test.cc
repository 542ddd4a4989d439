// The slides between the views: the viewport's steps, the states the strip buttons take when a
// slide arrives, and going back.
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/widgets/plovan_button.h"

namespace window_test {
namespace {

using namespace gtk_test;

// The images face() can recognise, searched in this order; a button showing one that is not listed
// reads as "other". SetUp gives each its own colour before the widgets are made.
const char *const faces[] = {"plv_adt_btn.png",      "plv_adt_btn_dim.png",   "plv_lib_btn.png",
                             "plv_npl_btn_sens.png", "plv_npl_btn_ins.png",   "plv_album_button.png",
                             "plv_album_ins_button.png", "plv_artist_button.png"};

class Views : public WindowTest {
 protected:
  void SetUp() override {
    // Makes skin_ and app_, which the lines below use, so it has to run first.
    WindowTest::SetUp();
    for (const char *face : faces)
      skin_->add(face);
    build();
    GtkAdjustment *adjustment = gtk_viewport_get_hadjustment(GTK_VIEWPORT(app_->viewport));
    // Connected after build() has settled, so values_ starts empty and holds nothing from the
    // building. The handler gets a plain pointer to the member, which outlives the window because
    // TearDown frees that first.
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(+[](GtkAdjustment *a, std::vector<double> *seen) {
                       seen->push_back(gtk_adjustment_get_value(a));
                     }),
                     &values_);
  }

 public:
  // The skin file a button shows, told by its colour.
  std::string face(GtkWidget *button) {
    GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
    if (image == nullptr)
      return "none";
    // One pixel is enough, since ProbeSkin fills each image with a single flat colour. The alpha
    // byte after these three is not compared.
    const guchar *p = gdk_pixbuf_get_pixels(image);
    for (const char *name : faces)
      if (skin_->colour(name) == Rgb{p[0], p[1], p[2]})
        return name;
    return "other";
  }
  static bool drawing(GtkWidget *button) { return PLOVAN_BUTTON(button)->draw_enabled != 0; }
  // Reads the widget's own flag; a parent that is insensitive does not show here.
  static bool sensitive(GtkWidget *widget) { return GTK_WIDGET_SENSITIVE(widget); }


 protected:
  // Each value the horizontal adjustment has reported since SetUp or the last clear(), in order.
  std::vector<double> values_;
};

TEST_F(Views, SlidesMoveInStepsOf100AndEndClampedAtTheStop) {
  interface_show_view_playing(app_, 100);
  // Checked before the loop runs: the view changes with the call, while the viewport still has to
  // travel.
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_PLAYING);
  finish_slides();
  // The fourth step would reach 400 and is cut to the stop at 356. On the way back the fourth
  // would reach -44 and is cut to 0.
  EXPECT_EQ(values_, (std::vector<double>{100, 200, 300, 356}));
  values_.clear();
  interface_show_view_browse(app_, -100);
  finish_slides();
  EXPECT_EQ(values_, (std::vector<double>{256, 156, 56, 0}));
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_BROWSE);
}

TEST_F(Views, ALongSlideTakesAStepPerTick) {
  interface_show_view_album(app_, 100);
  // A single source is pending at the start, although twelve steps lie ahead.
  EXPECT_EQ(interface_pending_sources(), 1);
  finish_slides();
  EXPECT_EQ(view_x(), 1109);
  ASSERT_EQ(values_.size(), 12u);  // 100 .. 1100, then the stop
  EXPECT_EQ(values_[10], 1100);
}

// What each view's arrival leaves, with or without play-queue rows and a browse row to add.
struct Arrival {
  const char *name;
  std::function<void(AppWidgets *)> go;
  // The total the play queue should hold at this arrival, not the number to add. It may not fall
  // from one entry to the next, because add_rows() cannot take rows away.
  int rows;
  gboolean browse_has_items;
  // The lambdas capture nothing and get the fixture as a Views pointer. That is why face() is
  // public: a test body belongs to a derived class and could not reach a protected member through
  // such a pointer.
  std::function<void(AppWidgets *, Views *)> check;
};

// The arrivals share one window and run in table order, so each starts at the stop and with the
// button states the one before left. Moving an entry changes what its checks prove.
TEST_F(Views, EachArrivalSetsTheStripButtonsOfItsNeighbours) {
  // clang-format off
  const std::vector<Arrival> arrivals = {
      {"browse, empty", [](AppWidgets *a) { interface_show_view_browse(a, -100); }, 0, FALSE, [](AppWidgets *a, Views *t) {
         EXPECT_EQ(t->face(a->add_button), "plv_adt_btn_dim.png");
         EXPECT_FALSE(sensitive(a->add_button));
         EXPECT_EQ(t->face(a->playing_button), "plv_npl_btn_ins.png");
         EXPECT_FALSE(sensitive(a->playing_button));
         EXPECT_TRUE(sensitive(a->close_button) && drawing(a->close_button));
         // Denying the "or" demands that both are off, whereas the line above demands that both
         // are on.
         EXPECT_FALSE(sensitive(a->playlist_menu_button) || drawing(a->playlist_menu_button));
         EXPECT_TRUE(focused(a->browse_view));
       }},
      {"playing, empty", [](AppWidgets *a) { interface_show_view_playing(a, 100); }, 0, FALSE, [](AppWidgets *a, Views *t) {
         EXPECT_FALSE(GTK_WIDGET_VISIBLE(a->album_menu_button));
         EXPECT_FALSE(sensitive(a->playing_button));
         EXPECT_TRUE(sensitive(a->add_button));
         // The same widget had the dim face in the browse view; here it wears another image and is
         // sensitive even with an empty queue.
         EXPECT_EQ(t->face(a->add_button), "plv_lib_btn.png");
         EXPECT_EQ(t->face(a->album_button), "plv_album_ins_button.png");
         EXPECT_FALSE(sensitive(a->album_button));
         EXPECT_TRUE(drawing(a->nowplaying_close_button));
         EXPECT_FALSE(sensitive(a->close_button) || drawing(a->close_button));
         EXPECT_TRUE(sensitive(a->playlist_menu_button) && drawing(a->playlist_menu_button));
         EXPECT_TRUE(focused(a->playlist_view));
       }},
      {"browse, rows", [](AppWidgets *a) { interface_show_view_browse(a, -100); }, 2, TRUE, [](AppWidgets *a, Views *t) {
         // With two rows queued and browse_has_items set, both buttons turn from the insensitive
         // faces of the first arrival to the sensitive ones.
         EXPECT_EQ(t->face(a->add_button), "plv_adt_btn.png");
         EXPECT_TRUE(sensitive(a->add_button));
         EXPECT_EQ(t->face(a->playing_button), "plv_npl_btn_sens.png");
         EXPECT_TRUE(sensitive(a->playing_button));
       }},
      {"playing, rows", [](AppWidgets *a) { interface_show_view_playing(a, 100); }, 2, FALSE, [](AppWidgets *a, Views *t) {
         EXPECT_EQ(t->face(a->album_button), "plv_album_button.png");
         EXPECT_TRUE(sensitive(a->album_button));
       }},
      {"album", [](AppWidgets *a) { interface_show_view_album(a, 100); }, 2, FALSE, [](AppWidgets *a, Views *t) {
         EXPECT_TRUE(GTK_WIDGET_VISIBLE(a->album_menu_button));
         // Faces move between widgets: this is the image playing_button wore in the browse view,
         // so a face alone does not tell which button it is on.
         EXPECT_EQ(t->face(a->album_button), "plv_npl_btn_sens.png");
         EXPECT_EQ(t->face(a->artist_button), "plv_artist_button.png");
         EXPECT_TRUE(drawing(a->album_minimize_button) && drawing(a->album_close_button));
         EXPECT_FALSE(GTK_WIDGET_VISIBLE(a->artist_menu_button));
         // The playing arrival switched this drawing on, so the check shows that the album arrival
         // switches it off again.
         EXPECT_FALSE(drawing(a->nowplaying_close_button));
       }},
      {"artist", [](AppWidgets *a) { interface_show_view_artist(a, 100); }, 2, FALSE, [](AppWidgets *a, Views *t) {
         EXPECT_TRUE(GTK_WIDGET_VISIBLE(a->artist_menu_button) && drawing(a->artist_menu_button));
         EXPECT_EQ(t->face(a->artist_button), "plv_album_button.png");
         EXPECT_FALSE(drawing(a->album_minimize_button) || drawing(a->album_close_button));
       }},
  };
  // clang-format on
  int rows = 0;
  for (const Arrival &arrival : arrivals) {
    SCOPED_TRACE(arrival.name);
    // Adds only the difference: 0, 0, 2, 0, 0 and 0 rows over the six entries.
    add_rows(arrival.rows - rows);
    rows = arrival.rows;
    // Set before the slide starts, so that it holds from the departure to the arrival.
    app_->browse_has_items = arrival.browse_has_items;
    arrival.go(app_);
    finish_slides();
    arrival.check(app_, this);
  }
}

TEST_F(Views, GoingBackFromTheArtistViewEndsAtTheStartWithNoTimerLeft) {
  add_rows(1);
  interface_show_view_artist(app_, 100);
  finish_slides();
  // Stops the test here if the artist stop was not reached, since going back would then prove
  // nothing.
  ASSERT_EQ(view_x(), 1863);
  interface_go_back(app_);
  finish_slides();
  // One call leads from 1863 all the way to 0, not just to the album stop at 1109.
  EXPECT_EQ(view_x(), 0);
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_BROWSE);
  EXPECT_EQ(interface_pending_sources(), 0);
  // From the start there is nowhere to go back to; a missing record does nothing.
  interface_go_back(app_);
  interface_go_back(nullptr);
  interface_init_view(nullptr);
  EXPECT_EQ(interface_pending_sources(), 0);
}

// The window goes while two slides are under way (tear-down then spins the main loop).
TEST_F(Views, FreeingTheWindowStopsTheSlidesUnderWay) {
  interface_show_view_artist(app_, 100);
  interface_show_view_browse(app_, -100);
  // The second slide does not replace the first, so both sources are pending. They are left
  // running on purpose: TearDown frees the window and then spins, when a source still alive would
  // act on a freed record.
  EXPECT_EQ(interface_pending_sources(), 2);
}

}  // namespace
}  // namespace window_test
