// Playback requests queued to the renderer's transport thread: the record, the nineteen codes and
// the table that gives each code its coalescing priority, its first argument's kind and its action.
// Requests are made and freed on any thread; the table is constant.
#pragma once

#include <glib.h>

#include <cstdint>

struct AppWidgets;
struct TunelarkMeteringInfo;

enum RendererRequestCode : int32_t {
  RENDERER_REQ_PLAY = 0,
  RENDERER_REQ_PLAY_SONG = 1,
  RENDERER_REQ_STOP = 2,
  RENDERER_REQ_PAUSE = 3,
  RENDERER_REQ_SEEK = 4,
  RENDERER_REQ_STOP_LOGOUT = 5,
  RENDERER_REQ_SWITCH_RENDERER = 6,
  RENDERER_REQ_SET_MEDIA = 7,
  RENDERER_REQ_LOAD_METADATA = 8,
  RENDERER_REQ_NEXT_INFO = 9,
  RENDERER_REQ_MUTE = 10,
  RENDERER_REQ_VOLUME = 11,
  RENDERER_REQ_RESERVED_12 = 12,
  RENDERER_REQ_RESERVED_13 = 13,
  RENDERER_REQ_RESERVED_14 = 14,
  RENDERER_REQ_RATE = 15,
  RENDERER_REQ_REPORT = 16,
  RENDERER_REQ_RESERVED_17 = 17,
  RENDERER_REQ_CLEAR_VIEW = 18,
};
inline constexpr int renderer_request_code_count = 19;

// One queued request. The queue owns it from renderer_enqueue on; renderer_request_free frees it
// with its texts and, for REPORT, its metering record.
struct RendererRequest {
  char *renderer;  // the target, NULL for this device; RATE: the track id
  RendererRequestCode code;
  intptr_t param1;  // a number, a text or the metering record, by code
  char *param2;
  char *param3;     // SET_MEDIA: the play queue's title of the item
  gboolean cached;  // LOAD_METADATA: the description came from the cache
};

// The arguments of a new request; texts are copied, `info` is taken over.
struct RendererArgs {
  const char *renderer = nullptr;
  intptr_t number = 0;                   // param1 of SEEK, MUTE, VOLUME, RATE
  const char *text1 = nullptr;           // param1 of SET_MEDIA, LOAD_METADATA, NEXT_INFO
  TunelarkMeteringInfo *info = nullptr;  // param1 of REPORT
  const char *text2 = nullptr;
  const char *text3 = nullptr;
  gboolean cached = FALSE;
};

// What a code's first argument holds.
enum class RendererParam { none, number, text, metering };

// One row of the code table.
struct RendererCode {
  RendererRequestCode code;
  const char *name;
  int priority;  // coalescing: see renderer_queue_coalesce
  RendererParam param1;
  void (*action)(AppWidgets *widgets, RendererRequest *request);  // NULL: nothing to do
};

// The row of `code`; NULL for a value outside the table.
const RendererCode *renderer_code(int code);

// A new request (zero-filled, arguments by the code's table row); NULL for an unknown code, in
// which case `args.info` is freed.
RendererRequest *renderer_request_new(RendererRequestCode code, const RendererArgs &args);
void renderer_request_free(RendererRequest *request);
// Requests made and not yet freed (a check for tests).
int renderer_request_live_count();
