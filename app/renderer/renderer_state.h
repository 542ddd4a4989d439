// The renderer's play state, told on D-Bus as "stopped", "playing" and "paused".
#pragma once

enum RendererState : int {
  RENDERER_STOPPED = 0,
  RENDERER_PLAYING = 1,
  RENDERER_PAUSED = 2,
};
