// The main window over the real browse list, play queue, renderer, own D-Bus service and pages,
// with the build's skin and message catalogue, and the shared test service answering the
// catalogue's calls and serving pictures. The playback control and the sign-in are recording
// fakes; the browser is a recording launcher.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "tests/support/app/app_service.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {

// A service track as the renderer describes it; empty fields are left out of the record.
struct TrackFixture {
  std::string id = "Tra.1", name = "Harbour Lights";
  std::string artist = "The Quays", artist_id = "ar1", artist_shortcut = "thequays";
  std::string album = "Low Tide", album_id = "al1", album_shortcut = "lowtide";
};

// A track of another album by another artist, for when the queue has moved on.
inline TrackFixture other_track() {
  TrackFixture track;
  track.id = "Tra.9";
  track.name = "Blue Hour";
  track.artist = "Cobalt Sky";
  track.artist_id = "ar9";
  track.album = "Live at the Pier";
  track.album_id = "al9";
  return track;
}

class WindowPagesTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Tears the window down as the program's exit does (the test's end does it otherwise).
  void free_window();

  // Every text the window's labels show, in widget order, and whether one of them is `text`.
  std::vector<std::string> texts();
  bool shows(const std::string &text);
  static std::string label(GtkWidget *label);

  // Makes `track` the renderer's current item (a service track, kind 72).
  void play(const TrackFixture &track);
  // Answers a catalogue operation with `result` (see response_body).
  void answer(const std::string &operation, const std::string &result);
  int calls(const std::string &operation) const;
  // How many GET requests for `path` arrived.
  int gets(const std::string &path);
  // Serves a flat `width` x `height` PNG at `path`; its address.
  std::string serve_image(const std::string &path, int width, int height, guint32 rgba = 0x3c5adcff);
  // Serves `body` as it stands at `path`, optionally after `delay_ms`; its address.
  std::string serve(const std::string &path, const std::string &body, int delay_ms = 0);

  // A button-1 press in the middle of `row` of the list `view`, as the list's window reports it.
  static GdkEventButton press_on_row(GtkWidget *view, int row);

  // Where `page` stands on the window's canvas.
  int page_x(GtkWidget *page);

  // Waits until the calls and pictures asked of the worker of `owner` (the album page, the review
  // page, the artist picture, the sub-list) so far have landed, with the pictures their answers
  // asked for.
  void wait_for_worker(GtkWidget *owner);

  // Slides to `view` as the strip buttons do and waits until the slide and page timeouts ended.
  void finish_slides();
  void save(const char *name);

  AppTestService service_;
  AppWidgets *app_ = nullptr;
};

// `text` escaped for a hand-written catalogue answer.
std::string escaped(const std::string &text);

// A PNG of one colour.
std::string png_bytes(int width, int height, guint32 rgba);

}  // namespace tunelark::test
