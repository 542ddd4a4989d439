#include "ui/nowplaying/transport_rules.h"

#include "app/core/item_kind.h"

namespace {

// A face by whether the button can act.
const char *face(bool sensitive, const char *on, const char *off) {
  return sensitive ? on : off;
}

constexpr const char *kRewOn = "plv_rew_btn_sens.png", *kRewOff = "plv_rew_btn_ins.png";
constexpr const char *kPlayOn = "plv_play_btn_sens.png", *kPlayOff = "plv_play_btn_ins.png";
constexpr const char *kPauseOn = "plv_pause_btn_sens.png", *kPauseOff = "plv_pause_btn_ins.png";
constexpr const char *kFwdOn = "plv_fwd_btn_sens.png", *kFwdOff = "plv_fwd_btn_ins.png";
constexpr const char *kStopOn = "plv_stop_btn_sens.png", *kStopOff = "plv_stop_btn_ins.png";

}  // namespace

// The steps run in order; a later step overrides what an earlier one set.
TransportLook nowplaying_transport_rules(const TransportInput &in) {
  TransportLook look;
  const bool q = in.queue_has_rows;
  const bool artist_station = in.kind == ITEM_KIND_ARTIST_STATION;
  const bool playing = in.state == RENDERER_PLAYING;

  // 1. Playing: pause, unless an artist station, which cannot be paused.
  if (playing) {
    if (artist_station)
      look.play = {kPlayOff, false};
    else if (q)
      look.play.face = kPauseOn;
    else
      look.play = {kPauseOff, false};
  }

  // 2. Not playing: everything follows the queue.
  if (!playing) {
    if (!artist_station)
      look.rewind.face = face(q, kRewOn, kRewOff);
    const bool can_play = q && in.play_enabled;
    look.play = {face(can_play, kPlayOn, kPlayOff), can_play};
    look.forward = {face(q, kFwdOn, kFwdOff), q};
    look.rewind.sensitive = q;
    look.position_sensitive = q;
  }

  // 3. A service item cannot be sought; a station may run out of skips.
  if (stunelark_kind_is_service_item(in.kind)) {
    look.position_sensitive = false;
    const bool answer_press = !q && in.skip_pressed;
    if (in.skip_allowed) {
      look.forward = {face(q, kFwdOn, kFwdOff), q};
      if (answer_press)
        look.banner = "plovan_no_more_channels";
    } else {
      look.forward = {kFwdOff, false};
      if (answer_press)
        look.banner = "plovan_skip_banned";
      look.skip_disabled = true;
    }
    look.skip_pressed_done = answer_press;
  }

  // 4. Rewind: never for an artist station.
  look.rewind = artist_station ? ButtonLook{kRewOff, false} : ButtonLook{face(q, kRewOn, kRewOff), q};

  // 5. Stop only while playing something.
  const bool can_stop = playing && q;
  look.stop = {face(can_stop, kStopOn, kStopOff), can_stop};
  return look;
}
