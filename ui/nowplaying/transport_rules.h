// What the transport buttons show for a renderer state: a pure function of the state and what
// the panel knows, applied by the buttons' idle.
#pragma once

#include <optional>

#include "app/renderer/renderer_state.h"

// What decides the buttons.
struct TransportInput {
  RendererState state = RENDERER_STOPPED;
  bool queue_has_rows = false;
  int kind = 0;  // the current item's kind
  bool skip_allowed = true;  // a station may skip another track
  bool play_enabled = true;
  bool skip_pressed = false;  // the next button was pressed and its outcome not yet shown
};

// One button: its face (a skin image name, NULL: unchanged) and sensitivity (unset: unchanged).
struct ButtonLook {
  const char *face = nullptr;
  std::optional<bool> sensitive;
};

struct TransportLook {
  ButtonLook rewind, play, forward, stop;
  std::optional<bool> position_sensitive;
  const char *banner = nullptr;     // message id of a banner to show, NULL for none
  bool skip_pressed_done = false;   // the press has had its answer: clear skip_pressed
  bool skip_disabled = false;       // tell the applet and the remote that skipping is off
};

TransportLook nowplaying_transport_rules(const TransportInput &input);
