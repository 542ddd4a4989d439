/*
 * Turns the play queue's rows into the saved text and back, without touching GTK or GConf. Writing
 * mends or drops whatever would upset the line count, because each row must take exactly three
 * non-empty lines. Reading takes the first line as the saved index and the rest in groups of
 * three, then renumbers the index for the rows that `keep` lets through.
 */
#include "app/playlist/playlist_content.h"

#include <cstdlib>

namespace {

bool is_line_break(char c) {
  return c == '\n' || c == '\r';
}

bool has_line_break(const std::string &text) {
  for (char c : text) {
    if (is_line_break(c)) {
      return true;
    }
  }
  return false;
}

// The decimal number at the start of `token`; 0 when it starts with anything else.
int leading_number(const std::string &token) {
  // The limit is tested before a digit is added, so the largest result is 1000000009, which still
  // fits an int.
  int value = 0;
  for (char c : token) {
    if (c < '0' || c > '9' || value > 100000000) {
      break;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// The non-empty lines of `text`.
std::vector<std::string> tokens_of(const char *text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char *p = text; *p != '\0'; p++) {
    if (*p == '\n') {
      if (!token.empty()) {
        tokens.push_back(std::move(token));
        token.clear();
      }
    } else {
      token += *p;
    }
  }
  if (!token.empty()) {
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

std::string playlist_content_write(const std::vector<PlaylistRow> &rows, int current) {
  std::string body;
  int written = 0;
  int saved_current = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    const PlaylistRow &row = rows[i];
    if (row.id.empty() || has_line_break(row.id)) {
      continue;
    }
    std::string title = row.title.empty() ? " " : row.title;
    for (char &c : title) {
      if (is_line_break(c)) {
        c = ' ';
      }
    }
    if (static_cast<int>(i) == current) {
      // With three rows where row 1 has no id and row 2 is current, 1 is saved.
      saved_current = written;
    }
    body += "\n" + std::to_string(row.kind) + "\n" + title + "\n" + row.id;
    written++;
  }
  if (written == 0) {
    return "";
  }
  return std::to_string(saved_current) + body;
}

PlaylistContent playlist_content_read(const char *text, bool (*keep)(int kind)) {
  PlaylistContent content;
  if (text == nullptr) {
    return content;
  }
  std::vector<std::string> tokens = tokens_of(text);
  if (tokens.empty()) {
    return content;
  }
  // The saved index counts the written rows, the skipped ones too.
  int saved = leading_number(tokens[0]);
  int written = 0;
  // Leftover lines short of a full row are ignored. `written` also advances on `continue`, so it
  // keeps matching the saved index.
  for (size_t i = 1; i + 2 < tokens.size(); i += 3, written++) {
    int kind = leading_number(tokens[i]);
    if (!keep(kind)) {
      continue;
    }
    if (written == saved) {
      // With 2 saved and only row 0 refused, the current row becomes 1.
      content.current = static_cast<int>(content.rows.size());
      content.current_saved = true;
    }
    content.rows.push_back({kind, tokens[i + 1], tokens[i + 2]});
  }
  return content;
}
