// The panel's texts, rating, transport buttons and the small helpers the view's files share.
#include "ui/nowplaying/panel.h"

#include <cmath>
#include <cstdio>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/core/time_text.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/notify.h"
#include "app/playback/station_skips.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_context.h"
#include "ui/banner.h"
#include "ui/nowplaying.h"
#include "ui/nowplaying/transport_rules.h"
#include "ui/widgets/plovan_album_art_load.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_volume_bar.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/widget_state.h"

namespace {

// Written only by nowplaying_show_rating_value, so hiding the buttons or emptying the queue leaves
// the old value here; -1 until a first rating is shown.
int rating_shown = -1;  // main thread

// The rating buttons' images in AppWidgets::rating_images.
enum RatingImage { kNoRatingEmpty, kNoRatingFilled, kStarEmpty, kStarFilled };

// Seconds of a duration written H:MM:SS or MM:SS; 0 for anything else.
int duration_seconds(const char *text) {
  int parts[3] = {};
  // sscanf returns how many fields it converted, and that count tells the two forms apart:
  // "1:02:03" gives 3 and 3723 seconds, "4:05" gives 2 and 245. Reading stops at the first
  // character that does not fit, so a fraction as in "0:03:20.500" is dropped and 200 comes back.
  int count = text != nullptr ? sscanf(text, "%d:%d:%d", &parts[0], &parts[1], &parts[2]) : 0;
  if (count == 3)
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
  if (count == 2)
    return parts[0] * 60 + parts[1];
  return 0;
}

// Shows a field of the description, or `unknown` when it has none.
void show_field(GtkWidget *label, const char *didl, gboolean (*get)(const char *, char **), const char *unknown) {
  // Starts NULL so that the g_free below is valid when the getter is never called or finds
  // nothing. An empty value counts as missing; `unknown` is a message id, not the text itself.
  char *value = nullptr;
  if (didl != nullptr && get(didl, &value) && value != nullptr && *value != '\0')
    panel_set_text(label, value);
  else
    panel_set_text(label, app_text(unknown));
  g_free(value);
}

void show_look(const ButtonLook &look, GtkWidget *button) {
  if (look.face != nullptr)
    panel_set_face(button, look.face);
  // Tests whether the optional is set, not its value: a set false must still reach the button and
  // disable it.
  if (look.sensitive)
    widget_set_sensitive(button, *look.sensitive);
}

}  // namespace

void panel_set_text(GtkWidget *label, const char *text) {
  if (label != nullptr)
    plovan_label_set_text(PLOVAN_LABEL(label), text != nullptr ? text : "");
}

void panel_set_face(GtkWidget *button, const char *skin_name) {
  if (button != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path(skin_name).c_str());
}

void panel_show_mute(AppWidgets *app, bool mute) {
  panel_set_face(app->mute_button, mute ? "plv_npl_mute_btn_on.png" : "plv_npl_mute_btn_off.png");
}

double panel_bar_value(GtkWidget *bar) {
  GtkAdjustment *adjustment = bar != nullptr ? plovan_volume_bar_get_adjustment(bar) : nullptr;
  return adjustment != nullptr ? gtk_adjustment_get_value(adjustment) : 0.0;
}

void panel_set_bar_value(GtkWidget *bar, double value) {
  GtkAdjustment *adjustment = bar != nullptr ? plovan_volume_bar_get_adjustment(bar) : nullptr;
  // GTK clamps the value to the adjustment's bounds, so a position past the known duration stops
  // at the end of the bar.
  if (adjustment != nullptr)
    gtk_adjustment_set_value(adjustment, value);
}

void nowplaying_call(AppWidgets *app, const char *member, std::initializer_list<BusArg> args) {
  if (app == nullptr || app->osso == nullptr)
    return;
  bus_call_send(osso_get_dbus_connection(app->osso), {kServiceName, kServicePath, kServiceInterface, member}, args);
}

int nowplaying_get_volume(AppWidgets *app) {
  // Rounded: a value stored as volume / 100 may read back a hair below it (0.58 * 100 < 58).
  return app != nullptr ? static_cast<int>(std::lround(panel_bar_value(app->volume_bar) * 100)) : 0;
}

void nowplaying_show_rating(AppWidgets *app, gboolean show) {
  if (app == nullptr)
    return;
  for (GtkWidget *button : app->rating_buttons)
    widget_set_shown(button, show);
  widget_set_shown(app->rate_label, show);
}

int nowplaying_rating_shown() {
  return rating_shown;
}

// Leaves the duration label, the art and the stored rating alone; nowplaying_show_media resets the
// first two itself when the queue is empty.
void nowplaying_clear_labels(AppWidgets *app) {
  if (app == nullptr)
    return;
  nowplaying_show_rating(app, FALSE);
  widget_set_shown(app->add_track_button, false);
  widget_set_shown(app->add_album_button, false);
  for (GtkWidget *label : {app->title_label, app->album_label, app->artist_label})
    panel_set_text(label, "");
}

void nowplaying_set_duration_label(AppWidgets *app, const char *didl) {
  if (app == nullptr)
    return;
  char *duration = nullptr;
  // The result can be ignored: without the attribute `duration` stays NULL, which duration_seconds
  // turns into 0.
  if (didl != nullptr)
    didl_get_attribute(didl, "res", "duration", &duration);
  char *text = time_seconds_to_string(duration_seconds(duration));
  panel_set_text(app->duration_label, text != nullptr ? text : "00:00");
  g_free(text);
  g_free(duration);
}

void nowplaying_show_media(AppWidgets *app, const char *didl) {
  // An empty queue wins over the description: a post that still carries an item shows nothing once
  // the last row is gone.
  if (playlist_get_count() == 0) {
    art_follow_item(app, nullptr);
    nowplaying_clear_labels(app);
    // Needed although art_follow_item can do the same: that returns early when no item was being
    // followed, and would then leave the art as it was.
    nowplaying_art_default(app);
    nowplaying_set_duration_label(app, nullptr);
    notify_playlist_data(app->osso, app->playlist_loaded.load());
    return;
  }
  const int kind = didl != nullptr ? didl_get_kind(didl) : ITEM_KIND_NONE;
  const bool service_item = stunelark_kind_is_service_item(kind);
  const bool media = kind == ITEM_KIND_AUDIO || service_item;

  char *album_id = nullptr;
  // The album id serves only as a test that the service knows the item's album. The getter runs
  // for service items alone, and the text is freed at once because only the flag is used further
  // down.
  const bool in_catalogue = service_item && didl_get_album_id(didl, &album_id) && album_id != nullptr && *album_id;
  g_free(album_id);
  // The rating buttons are only ever hidden here. They come back in nowplaying_show_rating_value,
  // once there is a rating to draw on them.
  if (!in_catalogue)
    nowplaying_show_rating(app, FALSE);
  widget_set_shown(app->add_track_button, in_catalogue);
  widget_set_shown(app->add_album_button, in_catalogue);

  if (media) {
    // Each field falls back separately, so a track with a title but no album keeps its title
    // beside the unknown-album text.
    show_field(app->title_label, didl, didl_get_title, "plovan_unknown_media");
    show_field(app->album_label, didl, didl_get_album, "plovan_unknown_album");
    show_field(app->artist_label, didl, didl_get_artist, "plovan_unknown_artist");
  } else if (didl != nullptr) {
    show_field(app->title_label, didl, didl_get_title, "plovan_unknown_media");
    panel_set_text(app->album_label, app_text("plovan_unknown_media"));
    panel_set_text(app->artist_label, app_text("plovan_unknown_media"));
  } else {
    for (GtkWidget *label : {app->title_label, app->album_label, app->artist_label})
      panel_set_text(label, "");
  }

  const bool station = kind == ITEM_KIND_ARTIST_STATION || kind == ITEM_KIND_CHANNEL;
  // Nothing here enables rewind again for an ordinary item; nowplaying_show_buttons does, as the
  // transport rules set its face and sensitivity on each run.
  if (station) {
    widget_set_sensitive(app->rewind_button, false);
    panel_set_face(app->rewind_button, "plv_rew_btn_ins.png");
  }
  // Sent for ordinary items too, so that a track following a station reports rewind as available
  // again.
  notify_rew_all(app->osso, !station);

  nowplaying_set_duration_label(app, didl);

  // After the texts: the art paints at once, and the window's pending paint (the new title's)
  // with it, so the title and its item's art change in one frame.
  art_follow_item(app, didl);
  char *art = nullptr;
  if (media) {
    if (app->art_zoomed)
      nowplaying_art_thumbnail(app);
    // 155 is the thumbnail's side, kThumbSide in art.cc; the two must change together. An item
    // without a picture address gets the default art.
    if (didl_get_album_art_uri(didl, &art) && art != nullptr && *art != '\0')
      plovan_album_art_load_uri(app->nowplaying_art, art, 155, 155, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, FALSE,
                                app->osso);
    else
      nowplaying_art_default(app);
  } else {
    nowplaying_art_thumbnail(app);
    nowplaying_art_default(app);
  }
  g_free(art);
  applet_send_metadata(app->osso);
}

// `state` is the one that was posted, while the queue, kind and skip flags are read now, when the
// idle runs. Collecting them in one record lets nowplaying_transport_rules decide without touching
// widgets or globals; this function then carries out its answer.
void nowplaying_show_buttons(AppWidgets *app, RendererState state) {
  TransportInput input;
  input.state = state;
  input.queue_has_rows = playlist_get_count() > 0;
  input.kind = renderer_get_kind();
  input.skip_allowed = stunelark_is_skip_enabled();
  input.play_enabled = app->play_enabled;
  input.skip_pressed = app->skip_pressed;
  const TransportLook look = nowplaying_transport_rules(input);
  show_look(look.rewind, app->rewind_button);
  show_look(look.play, app->play_button);
  show_look(look.forward, app->forward_button);
  show_look(look.stop, app->stop_button);
  if (look.position_sensitive)
    widget_set_sensitive(app->position_bar, *look.position_sensitive);
  if (look.banner != nullptr)
    banner_show_information(app_text(look.banner));
  // Cleared only once the press has been answered, so one press of next gives one banner. While
  // the queue still has rows the flag stays set for a later update.
  if (look.skip_pressed_done)
    app->skip_pressed = FALSE;
  if (look.skip_disabled)
    notify_skip_all(app->osso, FALSE);
}

// With an empty queue it returns before anything changes, so a rating that arrives late cannot
// bring back the buttons nowplaying_clear_labels hid.
void nowplaying_show_rating_value(AppWidgets *app, int rating) {
  if (playlist_get_count() == 0)
    return;
  for (int i = 0; i < 6; ++i) {
    GtkWidget *button = app->rating_buttons[i];
    // Button 0 means "no rating" and is filled only for 0; buttons 1 to 5 are stars filled up to
    // the rating. A rating of 3 fills stars 1 to 3 and leaves 4, 5 and button 0 empty; -1 leaves
    // all six empty.
    RatingImage image =
        i == 0 ? (rating == 0 ? kNoRatingFilled : kNoRatingEmpty) : (i <= rating ? kStarFilled : kStarEmpty);
    // A missing image leaves the button's earlier picture in place; the button is still shown
    // below.
    if (button != nullptr && app->rating_images[image] != nullptr)
      plovan_button_set_pixbuf(PLOVAN_BUTTON(button), app->rating_images[image]);
  }
  nowplaying_show_rating(app, TRUE);
  rating_shown = rating;
}
