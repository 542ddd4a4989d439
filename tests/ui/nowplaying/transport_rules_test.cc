// The transport buttons' rules as a table over state, queue, kind, skips, play_enabled and a
// pending press; the rows were worked out from the rules' five steps by hand.
#include "ui/nowplaying/transport_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/item_kind.h"

namespace {

// A button as the table writes it: face ("-" unchanged) and sensitivity ('+', '-', '?' unchanged).
std::string describe(const ButtonLook &look) {
  std::string face = look.face != nullptr ? look.face : "-";
  return face + (look.sensitive ? (*look.sensitive ? " +" : " -") : " ?");
}

constexpr RendererState P = RENDERER_PLAYING, S = RENDERER_STOPPED, Z = RENDERER_PAUSED;

TEST(TransportRules, Table) {
  struct Row {
    RendererState state;
    bool queue;
    int kind;
    bool skip_allowed, play_enabled, skip_pressed;
    const char *rewind, *play, *forward, *stop;
    char position;  // '+', '-', '?'
    const char *banner;
    bool skip_disabled;
  } rows[] = {
      // Audio: playing shows pause; stopped or paused follows the queue.
      {P, true, ITEM_KIND_AUDIO, true, true, false, "plv_rew_btn_sens.png +", "plv_pause_btn_sens.png ?", "- ?",
       "plv_stop_btn_sens.png +", '?', nullptr, false},
      {P, false, ITEM_KIND_AUDIO, true, true, false, "plv_rew_btn_ins.png -", "plv_pause_btn_ins.png -", "- ?",
       "plv_stop_btn_ins.png -", '?', nullptr, false},
      {S, true, ITEM_KIND_AUDIO, true, true, false, "plv_rew_btn_sens.png +", "plv_play_btn_sens.png +",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_ins.png -", '+', nullptr, false},
      {Z, true, ITEM_KIND_AUDIO, true, false, false, "plv_rew_btn_sens.png +", "plv_play_btn_ins.png -",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_ins.png -", '+', nullptr, false},
      {S, false, ITEM_KIND_AUDIO, true, true, true, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_ins.png -", "plv_stop_btn_ins.png -", '-', nullptr, false},
      // A service track cannot be sought.
      {P, true, ITEM_KIND_TRACK, true, true, false, "plv_rew_btn_sens.png +", "plv_pause_btn_sens.png ?",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_sens.png +", '-', nullptr, false},
      {S, true, ITEM_KIND_TRACK, true, true, false, "plv_rew_btn_sens.png +", "plv_play_btn_sens.png +",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_ins.png -", '-', nullptr, false},
      // An artist station: no pause, no rewind.
      {P, true, ITEM_KIND_ARTIST_STATION, true, true, false, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_sens.png +", '-', nullptr, false},
      {S, true, ITEM_KIND_ARTIST_STATION, true, true, false, "plv_rew_btn_ins.png -", "plv_play_btn_sens.png +",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_ins.png -", '-', nullptr, false},
      // Skips used up: forward off, the applet and remote are told.
      {P, true, ITEM_KIND_ARTIST_STATION, false, true, false, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_ins.png -", "plv_stop_btn_sens.png +", '-', nullptr, true},
      {S, false, ITEM_KIND_ARTIST_STATION, false, true, true, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_ins.png -", "plv_stop_btn_ins.png -", '-', "plovan_skip_banned", true},
      {S, false, ITEM_KIND_ARTIST_STATION, true, true, true, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_ins.png -", "plv_stop_btn_ins.png -", '-', "plovan_no_more_channels", false},
      // A channel may be rewound and paused like a track.
      {P, true, ITEM_KIND_CHANNEL, true, true, false, "plv_rew_btn_sens.png +", "plv_pause_btn_sens.png ?",
       "plv_fwd_btn_sens.png +", "plv_stop_btn_sens.png +", '-', nullptr, false},
      {S, false, ITEM_KIND_CHANNEL, false, true, false, "plv_rew_btn_ins.png -", "plv_play_btn_ins.png -",
       "plv_fwd_btn_ins.png -", "plv_stop_btn_ins.png -", '-', nullptr, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state << " queue " << r.queue << " kind " << r.kind << " skip "
                                    << r.skip_allowed << " play " << r.play_enabled << " pressed " << r.skip_pressed);
    TransportLook look =
        nowplaying_transport_rules({r.state, r.queue, r.kind, r.skip_allowed, r.play_enabled, r.skip_pressed});
    EXPECT_EQ(describe(look.rewind), r.rewind);
    EXPECT_EQ(describe(look.play), r.play);
    EXPECT_EQ(describe(look.forward), r.forward);
    EXPECT_EQ(describe(look.stop), r.stop);
    EXPECT_EQ(look.position_sensitive ? (*look.position_sensitive ? '+' : '-') : '?', r.position);
    EXPECT_STREQ(look.banner, r.banner);
    EXPECT_EQ(look.skip_pressed_done, r.banner != nullptr);
    EXPECT_EQ(look.skip_disabled, r.skip_disabled);
  }
}

}  // namespace
