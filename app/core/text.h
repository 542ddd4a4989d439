// Small text helpers for service texts.
#pragma once

// The number of newline characters in `text` (0 for NULL).
int text_count_lines(const char *text);

// A copy of `text` without markup: every character from a '<' to the next '>' is dropped, and
// so is a '>' outside such a span. New string (g_free), NULL for NULL. Any thread.
char *text_strip_markup(const char *text);
