// The links to the service's web pages, the rating stars and the plus buttons, in the real window
// over the shared test service; the browser is a recording launcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "platform/osso/osso_rpc.h"
#include "tests/ui/nowplaying/banners.h"
#include "tests/ui/pages/pages_fixture.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/pages.h"
#include "ui/window_handlers.h"

namespace tunelark::test {
namespace {

using gtk_test::settle;
using gtk_test::spin_until;

constexpr const char *kSite = "https://www.tunelark.test/";

class Links : public WindowPagesTest {
 protected:
  void add_row(const std::string &name, const std::string &path, int link) {
    GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 120, 120);
    gdk_pixbuf_fill(image, 0x3c5adcff);
    GtkTreeIter iter;
    gtk_tree_store_append(app_->artist_view2_model, &iter, nullptr);
    gtk_tree_store_set(app_->artist_view2_model, &iter, ARTIST_VIEW2_COL_IMAGE, image, ARTIST_VIEW2_COL_NAME,
                       name.c_str(), ARTIST_VIEW2_COL_PATH, path.c_str(), ARTIST_VIEW2_COL_LINK, link, -1);
    g_object_unref(image);
  }
  void select_row(int row) {
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->sublist_view)), path);
    gtk_tree_path_free(path);
  }
  gboolean press_row(int row) {
    GdkEventButton event = press_on_row(app_->sublist_view, row);
    return artist_view2_tree_press_event(app_->sublist_view, &event, app_);
  }
  // The addresses the browser was asked to open since the last look.
  std::vector<std::string> opened() {
    std::vector<std::string> addresses = osso_browser_log();
    osso_browser_log_clear();
    return addresses;
  }
  int pending_rates() {
    std::vector<RendererRequestCode> codes = renderer_transport_pending();
    return static_cast<int>(std::count(codes.begin(), codes.end(), RENDERER_REQ_RATE));
  }
};

TEST_F(Links, SubListRowsOpenTheirAlbumOrArtistPageWhole) {
  play(TrackFixture{});
  interface_show_view_artist(app_, 100);
  finish_slides();
  const std::string long_path(300, 'p');
  add_row("Low Tide", "lowtide", ARTIST_VIEW2_LINK_ALBUM);
  add_row("Cove Singers", "covesingers", ARTIST_VIEW2_LINK_ARTIST);
  add_row("Far Away", long_path, ARTIST_VIEW2_LINK_ARTIST);
  settle();
  struct Case {
    int row;
    std::string address;
  };
  const Case cases[] = {
      {0, std::string(kSite) + "thequays/lowtide"},
      {1, std::string(kSite) + "covesingers"},
      {2, std::string(kSite) + long_path},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    select_row(c.row);
    artist_view2_rocker_select(app_);
    EXPECT_EQ(opened(), std::vector<std::string>{c.address});
    EXPECT_TRUE(press_row(c.row));
    EXPECT_EQ(opened(), std::vector<std::string>{c.address});
  }
  // A press on a row not selected leaves it to the list, which selects it.
  EXPECT_FALSE(press_row(0));
  EXPECT_TRUE(opened().empty());

  // An album row needs the artist's address, which an item without shortcut lacks.
  TrackFixture nameless;
  nameless.artist_shortcut = "";
  play(nameless);
  select_row(0);
  artist_view2_rocker_select(app_);
  EXPECT_TRUE(opened().empty());
}

// The Website button and an album row open the pages of the artist the artist page was filled
// for, though the current item has moved on to another artist; an artist without an address of
// its own opens nothing rather than the current item's.
TEST_F(Links, TheArtistPagesLinksAreOfTheArtistItShows) {
  add_row("Low Tide", "lowtide", ARTIST_VIEW2_LINK_ALBUM);
  TrackFixture elsewhere = other_track();
  elsewhere.artist_shortcut = "cobaltsky";
  TrackFixture without_address;
  without_address.artist_id = "ar5";
  without_address.artist_shortcut = "";
  struct Case {
    const char *name;
    TrackFixture filled_for;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"an artist with an address",
       TrackFixture{},
       {std::string(kSite) + "thequays", std::string(kSite) + "thequays/lowtide"}},
      {"an artist without one", without_address, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    play(c.filled_for);
    g_idle_add(artist_view2_set_data_idle, app_);
    settle();
    wait_for_worker(app_->artist_image);
    play(elsewhere);
    g_signal_emit_by_name(app_->artist_website_button, "clicked");
    select_row(0);
    artist_view2_rocker_select(app_);
    EXPECT_EQ(opened(), c.opened);
  }
}

TEST_F(Links, TheNowPlayingLabelsLinkOnlyAServiceItemsAlbumAndArtist) {
  play(TrackFixture{});
  g_signal_emit_by_name(app_->title_label, "clicked");
  g_signal_emit_by_name(app_->album_label, "clicked");
  g_signal_emit_by_name(app_->artist_label, "clicked");
  g_signal_emit_by_name(app_->artist_website_button, "clicked");
  EXPECT_EQ(opened(), (std::vector<std::string>{std::string(kSite) + "thequays/lowtide",
                                                std::string(kSite) + "thequays", std::string(kSite) + "thequays"}));

  // An item without album address: the album label does nothing.
  TrackFixture single;
  single.album_shortcut = "";
  play(single);
  g_signal_emit_by_name(app_->album_label, "clicked");
  EXPECT_TRUE(opened().empty());

  // Not a service item: neither label links.
  renderer_set_media(
      "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
      "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"><item id=\"f1\"><upnp:class>object.item.audioItem"
      "</upnp:class><upnp:albumURI>https://www.tunelark.test/elsewhere</upnp:albumURI></item></DIDL-Lite>");
  g_signal_emit_by_name(app_->album_label, "clicked");
  g_signal_emit_by_name(app_->artist_label, "clicked");
  EXPECT_TRUE(opened().empty());
}

TEST_F(Links, AStarRatesTheTrackAndTheShownStarClearsTheRating) {
  playlist_add_item(app_, "Harbour Lights", "TunelarkOnline", "Tra.1", 72, FALSE);
  play(TrackFixture{});
  nowplaying_set_rating(app_, 3);
  settle();  // the panel shows ratings from the main loop
  g_signal_emit_by_name(app_->rating_buttons[3], "clicked");
  settle();
  EXPECT_EQ(nowplaying_rating_shown(), -1);
  g_signal_emit_by_name(app_->rating_buttons[5], "clicked");
  settle();
  EXPECT_EQ(nowplaying_rating_shown(), 5);
  g_signal_emit_by_name(app_->rating_buttons[0], "clicked");
  settle();
  EXPECT_EQ(nowplaying_rating_shown(), 0);
  EXPECT_EQ(pending_rates(), 3);

  // An item without track id cannot be rated: nothing changes.
  TrackFixture anonymous;
  anonymous.id = "";
  play(anonymous);
  g_signal_emit_by_name(app_->rating_buttons[2], "clicked");
  settle();
  EXPECT_EQ(nowplaying_rating_shown(), 0);
  EXPECT_EQ(pending_rates(), 3);
}

TEST_F(Links, ThePlusButtonsAddTheTrackOrItsAlbumToTheLibrary) {
  play(TrackFixture{});
  g_signal_emit_by_name(app_->add_track_button, "clicked");
  g_signal_emit_by_name(app_->add_album_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return service_.count("addAlbumToLibrary") == 1; }));
  EXPECT_NE(service_.sent("addTrackToLibrary").find("trackId=Tra.1 "), std::string::npos)
      << service_.sent("addTrackToLibrary");
  EXPECT_NE(service_.sent("addAlbumToLibrary").find("albumId=al1 "), std::string::npos)
      << service_.sent("addAlbumToLibrary");
  EXPECT_EQ(information_banners(),
            (std::vector<std::string>{"Adding track to your library", "Adding album to your library"}));

  // Without an album id, or for an item not of the service, nothing is asked.
  hildon_banner_log_clear();
  TrackFixture single;
  single.album_id = "";
  play(single);
  g_signal_emit_by_name(app_->add_album_button, "clicked");
  renderer_set_media(
      "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
      "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"><item id=\"f1\"><upnp:class>"
      "object.item.audioItem</upnp:class></item></DIDL-Lite>");
  g_signal_emit_by_name(app_->add_track_button, "clicked");
  settle();
  EXPECT_TRUE(information_banners().empty());
  EXPECT_EQ(service_.count("addTrackToLibrary"), 1);
  EXPECT_EQ(service_.count("addAlbumToLibrary"), 1);
}

}  // namespace
}  // namespace tunelark::test
