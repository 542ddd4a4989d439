// Recording fake of tunelark_app_renderer: the requests that networking and sign-in queue.
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"

using tunelark::test::fake_record;
using tunelark::test::fake_result;

// Nothing is queued; a test can set the result to FALSE to play a refused request.
gboolean renderer_request_stop(AppWidgets *) {
  fake_record("renderer_request_stop");
  return fake_result("renderer_request_stop", TRUE);
}

gboolean renderer_request_clear_view(AppWidgets *) {
  fake_record("renderer_request_clear_view");
  return fake_result("renderer_request_clear_view", TRUE);
}

// Returns nothing, so a test can only check that it was called or hook it.
void renderer_transport_send_reports() {
  fake_record("renderer_transport_send_reports");
}
