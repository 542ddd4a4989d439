// The saved play queue's text, both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/playlist/playlist_content.h"

namespace {

// Stands in for the program's test of which kinds it can restore; the reader gets it as an
// argument. Kinds 72, 75 and 76 used below pass, while 2 and 3 are dropped.
bool service_item(int kind) {
  return kind >= 70 && kind <= 77;
}

// Flattens the rows so that one comparison covers kind, title, id and order, and a failure shows
// the whole list. No rows give the empty string.
std::string rows_text(const PlaylistContent &content) {
  std::string text;
  for (const PlaylistRow &row : content.rows) {
    text += "(" + std::to_string(row.kind) + "|" + row.title + "|" + row.id + ")";
  }
  return text;
}

struct ReadCase {
  const char *name;
  const char *text;
  // Expected index among the restored rows, which can be lower than the one saved in the text.
  int current;
  std::string rows;
};

void PrintTo(const ReadCase &c, std::ostream *out) {
  *out << c.name;
}

class ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, Restores) {
  PlaylistContent content = playlist_content_read(GetParam().text, service_item);
  EXPECT_EQ(content.current, GetParam().current);
  EXPECT_EQ(rows_text(content), GetParam().rows);
}

// The saved index is checked against the rows in the text and then lowered by the dropped rows
// before it. In other_kind_skipped, 3 names the last of four saved rows; the clip before it is
// dropped, so 2 is left. An index that is unreadable, out of range or names a dropped row gives 0.
const ReadCase read_cases[] = {
    {"index_not_below_rows_reads_0", "2\n72\nA\nTra.1\n72\nB\nTra.2", 0, "(72|A|Tra.1)(72|B|Tra.2)"},
    {"index_kept", "1\n72\nA\nTra.1\n76\nB\nSta.2", 1, "(72|A|Tra.1)(76|B|Sta.2)"},
    // Rows of kinds the program cannot restore are skipped; the index still counts them.
    {"other_kind_skipped", "3\n72\nA\nt1\n3\na clip\nclip id\n72\nB\nt2\n72\nC\nt3", 2,
     "(72|A|t1)(72|B|t2)(72|C|t3)"},
    {"local_song_first", "2\n2\nsong\nfile:///a.mp3\n72\nA\nt1\n72\nB\nt2", 1, "(72|A|t1)(72|B|t2)"},
    {"skipped_row_was_current", "1\n72\nA\nt1\n3\na clip\nclip id\n72\nB\nt2", 0, "(72|A|t1)(72|B|t2)"},
    {"blank_lines_ignored", "0\n\n72\n\ntitle\nid", 0, "(72|title|id)"},
    {"empty_text", "", 0, ""},
    {"incomplete_row_ends_restore", "0\n72\nA\nt1\n72\nB", 0, "(72|A|t1)"},
    {"index_not_a_number", "x\n72\nA\nt1", 0, "(72|A|t1)"},
    {"negative_index", "-1\n72\nA\nt1", 0, "(72|A|t1)"},
    {"huge_index", "99999999999999999999\n72\nA\nt1", 0, "(72|A|t1)"},
};

INSTANTIATE_TEST_SUITE_P(Examples, ReadTest, testing::ValuesIn(read_cases),
                         [](const testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

TEST(Write, EmptyQueueIsTheEmptyText) {
  EXPECT_EQ(playlist_content_write({}, -1), "");
}

// The writer does not filter by kind: row 3 is written although service_item would refuse it on
// reading. No line break follows the last id.
TEST(Write, Format) {
  EXPECT_EQ(playlist_content_write({{72, "A", "Tra.1"}, {3, "clip", "c1"}}, 1), "1\n72\nA\nTra.1\n3\nclip\nc1");
}

TEST(RoundTrip, NonAsciiTitles) {
  std::vector<PlaylistRow> rows = {{72, "Café del Mar — ĳ", "Tra.1"}, {76, "Łódź €", "Sta.9"}, {75, "日本語", "Tra.3"}};
  PlaylistContent content = playlist_content_read(playlist_content_write(rows, 2).c_str(), service_item);
  EXPECT_EQ(content.current, 2);
  // Stops here on a wrong count, since the loop would index past the restored rows.
  ASSERT_EQ(content.rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); i++) {
    EXPECT_EQ(content.rows[i].title, rows[i].title);
    EXPECT_EQ(content.rows[i].id, rows[i].id);
    EXPECT_EQ(content.rows[i].kind, rows[i].kind);
  }
}

// Titles and ids that the reader could not split back: every row after them used to shift.
TEST(RoundTrip, LineBreaksAndEmptyTexts) {
  std::vector<PlaylistRow> rows = {
      {72, "two\nlines", "Tra.1"},  // line break in a title: a blank instead
      {72, "", "Tra.2"},            // empty title: one blank
      {72, "bad id", "Tra.3\nx"},   // id with a line break: left out
      {72, "no id", ""},            // empty id: left out
      {72, "last\r\n", "Tra.5"},
  };
  // Index 4 names "last"; two rows before it are left out, so 2 is saved. An empty title has to
  // become a blank because the reader ignores empty lines and would take the id for the title.
  std::string text = playlist_content_write(rows, 4);
  PlaylistContent content = playlist_content_read(text.c_str(), service_item);
  EXPECT_EQ(rows_text(content), "(72|two lines|Tra.1)(72| |Tra.2)(72|last  |Tra.5)");
  EXPECT_EQ(content.current, 2) << "the index counts the written rows";
  // Row 2 is "bad id", which is not written, so no saved index can name it.
  EXPECT_EQ(playlist_content_read(playlist_content_write(rows, 2).c_str(), service_item).current, 0)
      << "a current row left out saves 0";
}

}  // namespace
