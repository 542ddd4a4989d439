// The saved play queue, "playlist_content": the current index in decimal, then per row
// "\n<kind>\n<title>\n<id>". Read back, the text splits at newlines and empty lines are skipped.
#pragma once

#include <string>
#include <vector>

struct PlaylistRow {
  int kind = 0;
  std::string title;
  std::string id;
};

// The text of `rows` with row `current` current. So that every row reads back as it was written,
// line breaks in a title become blanks, an empty title is written as one blank, and a row whose
// id is empty or holds a line break is left out; the saved index counts the written rows (0 when
// the current row was left out). No written row gives the empty text.
std::string playlist_content_write(const std::vector<PlaylistRow> &rows, int current);

// What a saved text restores: its complete rows but those whose kind `keep` refuses, and the
// index of the current row among them (0 when the saved one was refused or is not below the
// number of written rows).
struct PlaylistContent {
  int current = 0;
  bool current_saved = false;  // the saved index named one of the rows
  std::vector<PlaylistRow> rows;
};
PlaylistContent playlist_content_read(const char *text, bool (*keep)(int kind));
