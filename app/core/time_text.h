// Durations and positions as the screens show them: "MM:SS" below an hour, "H:MM:SS" above.
#pragma once

// Seconds of a duration text "H:MM:SS" or "MM:SS" (two-digit minutes and seconds); 0 for NULL
// or a text too short to hold the seconds. Any thread.
int time_string_to_seconds(const char *text);

// "%.2d:%.2d" or "%d:%.2d:%.2d" of `seconds`, with a leading "-" when negative; 100 hours or
// more read "99:59:59". New string (g_free). Any thread.
char *time_seconds_to_string(int seconds);
