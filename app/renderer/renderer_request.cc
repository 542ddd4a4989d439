/*
 * Builds, frees and counts the transport thread's requests, driven by one constant table indexed
 * by code. renderer_request_new reads a code's row to decide what param1 holds, and
 * renderer_request_free reads the same row to release it, so a request's code must not change in
 * between. A metering record handed in is either stored in the request or freed at once.
 */
#include "app/renderer/renderer_request.h"

#include <atomic>
#include <iterator>

#include "app/renderer/renderer_actions.h"
#include "client/session.h"

namespace {

using P = RendererParam;

// Every code, in code order.
constexpr RendererCode codes[] = {
    {RENDERER_REQ_PLAY, "PLAY", 4, P::none, renderer_action_play},
    {RENDERER_REQ_PLAY_SONG, "PLAY_SONG", 5, P::none, renderer_action_play_song},
    {RENDERER_REQ_STOP, "STOP", 3, P::none, renderer_action_stop},
    {RENDERER_REQ_PAUSE, "PAUSE", 6, P::none, renderer_action_pause},
    {RENDERER_REQ_SEEK, "SEEK", 6, P::number, renderer_action_seek},
    {RENDERER_REQ_STOP_LOGOUT, "STOP_LOGOUT", 2, P::none, renderer_action_stop_logout},
    {RENDERER_REQ_SWITCH_RENDERER, "SWITCH_RENDERER", -2, P::none, nullptr},
    {RENDERER_REQ_SET_MEDIA, "SET_MEDIA", 3, P::text, renderer_action_set_media},
    {RENDERER_REQ_LOAD_METADATA, "LOAD_METADATA", 3, P::text, renderer_action_load_metadata},
    {RENDERER_REQ_NEXT_INFO, "NEXT_INFO", 7, P::text, nullptr},
    {RENDERER_REQ_MUTE, "MUTE", 0, P::number, renderer_action_mute},
    {RENDERER_REQ_VOLUME, "VOLUME", 0, P::number, renderer_action_volume},
    {RENDERER_REQ_RESERVED_12, "RESERVED_12", 0, P::none, nullptr},
    {RENDERER_REQ_RESERVED_13, "RESERVED_13", -2, P::none, nullptr},
    {RENDERER_REQ_RESERVED_14, "RESERVED_14", -2, P::none, nullptr},
    {RENDERER_REQ_RATE, "RATE", -1, P::number, renderer_action_rate},
    {RENDERER_REQ_REPORT, "REPORT", -1, P::metering, renderer_action_report},
    {RENDERER_REQ_RESERVED_17, "RESERVED_17", 0, P::none, nullptr},
    {RENDERER_REQ_CLEAR_VIEW, "CLEAR_VIEW", 1, P::none, renderer_action_clear_view},
};
// renderer_code checks its bounds against the count, not the table, so a missing row would let it
// read past the end.
static_assert(std::size(codes) == renderer_request_code_count);

// Rows are found by index, so one out of place would give a request another code's priority,
// argument kind and action; the assertion below stops the build instead.
constexpr bool in_code_order() {
  for (int i = 0; i < renderer_request_code_count; i++) {
    if (codes[i].code != i) {
      return false;
    }
  }
  return true;
}
static_assert(in_code_order());

// Atomic because requests are made and freed on different threads.
std::atomic<int> live_requests{0};

}  // namespace

const RendererCode *renderer_code(int code) {
  return code >= 0 && code < renderer_request_code_count ? &codes[code] : nullptr;
}

RendererRequest *renderer_request_new(RendererRequestCode code, const RendererArgs &args) {
  const RendererCode *row = renderer_code(code);
  if (row == nullptr) {
    tunelark_metering_info_free(args.info);
    return nullptr;
  }
  auto *request = g_new0(RendererRequest, 1);
  request->renderer = g_strdup(args.renderer);
  request->code = code;
  switch (row->param1) {
    case P::number:
      request->param1 = args.number;
      break;
    case P::text:
      request->param1 = reinterpret_cast<intptr_t>(g_strdup(args.text1));
      break;
    case P::metering:
      request->param1 = reinterpret_cast<intptr_t>(args.info);
      break;
    case P::none:
      break;
  }
  // The caller has given the record up, so one passed with a code that does not store it would
  // leak.
  if (row->param1 != P::metering) {
    tunelark_metering_info_free(args.info);
  }
  // Copies let the caller free its own texts as soon as this returns; g_strdup turns NULL into
  // NULL, so absent ones stay absent.
  request->param2 = g_strdup(args.text2);
  request->param3 = g_strdup(args.text3);
  request->cached = args.cached;
  live_requests++;
  return request;
}

void renderer_request_free(RendererRequest *request) {
  if (request == nullptr) {
    return;
  }
  const RendererCode *row = renderer_code(request->code);
  // Only these two kinds own memory through param1; for a number it is a plain integer and must
  // not reach g_free.
  if (row != nullptr && row->param1 == P::text) {
    g_free(reinterpret_cast<char *>(request->param1));
  } else if (row != nullptr && row->param1 == P::metering) {
    tunelark_metering_info_free(reinterpret_cast<TunelarkMeteringInfo *>(request->param1));
  }
  g_free(request->renderer);
  g_free(request->param2);
  g_free(request->param3);
  g_free(request);
  live_requests--;
}

int renderer_request_live_count() {
  return live_requests.load();
}
