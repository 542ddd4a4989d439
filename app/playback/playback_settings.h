// The volume and remote settings in GConf, and saving what is unsaved when the platform asks
// (library tunelark_app_playback). Main thread: GConf is used there only.
#pragma once

typedef struct _GConfClient GConfClient;
struct AppWidgets;
struct osso_hw_state_t;

// The volume before any is stored.
inline constexpr int kDefaultVolume = 30;

// Start-up: the stored volume (else the platform's master volume, else 30) and the remote option
// (off until set); the volume is then applied and shown.
void settings_load(AppWidgets *widgets, GConfClient *client);
// Writes the volume and the remote option.
void settings_save(AppWidgets *widgets, GConfClient *client);
// Asks for one settings_save from the main loop soon; several asks make one write. Any thread.
void settings_save_later(AppWidgets *widgets);

// The device-state callback: on a save-unsaved-data indication, saves the play queue, its modes
// and the settings.
void hw_state_save_cb(osso_hw_state_t *state, void *widgets);
