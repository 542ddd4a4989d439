// Long reviews and biographies: texts of many sentences, and whether such a text can be read to
// its end in its scrolled page.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "tests/ui/harness/gtk_harness.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"

namespace tunelark::test {

// `count` numbered sentences of ordinary prose about a `subject`, one paragraph.
inline std::string sentences(int count, const std::string &subject) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "Sentence " + std::to_string(i) + " says that this " + subject +
            " keeps its promise, with warm voices, patient drums and a quiet, wide-open sky. ";
  return text;
}

// Scrolls a page's scroll bar to its end.
inline void scroll_to_end(GtkWidget *scroll_bar) {
  gtk_test::settle();
  GtkAdjustment *adjustment = plovan_scroll_bar_get_adjustment(scroll_bar);
  plovan_scroll_bar_set_value(scroll_bar,
                              gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment));
  gtk_test::settle();
}

// The label's last line, the one holding `last_words`, lies inside the label's allocation, and the
// label's end is in sight in its scrolled page (which `scroll_bar` moves).
inline void expect_whole_text_in_sight(GtkWidget *label, GtkWidget *scroll_bar, const std::string &last_words) {
  PangoLayout *layout = PLOVAN_LABEL(label)->layout;
  std::string text = pango_layout_get_text(layout);
  size_t at = text.rfind(last_words);
  ASSERT_NE(at, std::string::npos);
  PangoRectangle place;
  pango_layout_index_to_pos(layout, static_cast<int>(text.size()) - 1, &place);
  EXPECT_LE((place.y + place.height) / PANGO_SCALE, label->allocation.height) << "the text's end is cut";
  pango_layout_index_to_pos(layout, static_cast<int>(at), &place);
  EXPECT_LT(place.y / PANGO_SCALE, label->allocation.height) << "the last sentence is cut";
  GtkAdjustment *adjustment = plovan_scroll_bar_get_adjustment(scroll_bar);
  EXPECT_LE(label->allocation.y + label->allocation.height,
            gtk_adjustment_get_value(adjustment) + gtk_adjustment_get_page_size(adjustment))
      << "the label's end is out of sight";
}

}  // namespace tunelark::test
