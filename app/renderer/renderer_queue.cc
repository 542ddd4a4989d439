/*
 * Drops the pending requests that a new one supersedes, freeing each as it is removed; the
 * priorities in the code table decide which go.
 */
#include "app/renderer/renderer_queue.h"

#include <algorithm>

namespace {

bool makes_pointless(const RendererRequest *incoming, int p, const RendererRequest *pending) {
  if (pending->code == incoming->code) {
    return true;
  }
  // SET_MEDIA (3) removes a pending PLAY (4) but leaves a pending STOP (3), so a stop queued first
  // still runs.
  if (p == 0 || incoming->code == RENDERER_REQ_LOAD_METADATA) {
    return false;
  }
  const RendererCode *row = renderer_code(pending->code);
  return row != nullptr && p < row->priority;
}

}  // namespace

void renderer_queue_coalesce(std::deque<RendererRequest *> &pending, const RendererRequest *incoming) {
  const RendererCode *row = renderer_code(incoming->code);
  if (row == nullptr || row->priority < 0) {
    return;
  }
  int p = row->priority;
  auto end = std::remove_if(pending.begin(), pending.end(), [&](RendererRequest *request) {
    if (!makes_pointless(incoming, p, request)) {
      return false;
    }
    renderer_request_free(request);
    return true;
  });
  pending.erase(end, pending.end());
}
