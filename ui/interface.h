// The main window (library ui_window): its building, skin and freeing, the views it slides
// between, its keys, its topmost state and its own handlers.
//
// Threads: everything here runs on the main thread. Handlers run from GTK's event dispatch with
// the GDK lock held; the slide's idle and ticks and the page-fill timeouts take it themselves.
// Each function does nothing (or returns FALSE) for a NULL record unless it says otherwise.
#pragma once

#include <gtk/gtk.h>

struct AppWidgets;
struct HildonProgram;

// Building and freeing.

// Builds the window and every widget into the record, connects the handlers and applies the
// skin. FALSE for a NULL record, without a HildonProgram, or when a widget cannot be made (the
// fields made so far stay set).
gboolean interface_create_widgets(AppWidgets *widgets);
// Starts decoding the first view's skin images on a thread of their own (ui/widgets/
// skin_images.h), for interface_create_widgets to find them ready; skin_prefetch_stop ends it.
void interface_prefetch_first_view();
// The window alone, with its viewport and empty canvas (done once; interface_create_widgets
// makes it when it is not there yet). FALSE for a NULL record or without a HildonProgram.
gboolean interface_create_frame(AppWidgets *widgets);
// Sets every skin background again. FALSE only for a NULL record.
gboolean interface_apply_skin(AppWidgets *widgets);
// Stops the window's timers, releases the rating images, destroys the main window and frees the
// record. NULL is accepted. Under the GDK lock.
void interface_free(AppWidgets *widgets);
// The play queue's long-press menu position: off screen with a banner for an empty queue, else
// kept clear of the right and bottom edges.
void interface_playlist_menu_position(GtkMenu *menu, gint *x, gint *y, gboolean *push_in, gpointer data);
// The main window's "event": a fully obscured window closes an open main menu. FALSE.
gboolean interface_topmost_process_gdk_event(GtkWidget *widget, GdkEvent *event, AppWidgets *widgets);
// The artist page's "scroll-child": redraws `scroll_bar`; the scrolled window's own handler scrolls.
gboolean interface_artist_scroll_child(GtkScrolledWindow *scrolled, GtkScrollType scroll, gboolean horizontal,
                                       GtkWidget *scroll_bar);

// Views. The slide starters take a step of 100 (rightwards) or -100 (leftwards); each adds its
// own 100 ms tick, and every running tick moves the viewport toward the one current_view.

void interface_show_view_browse(AppWidgets *widgets, int step);  // from an idle callback
void interface_show_view_playing(AppWidgets *widgets, int step);
void interface_show_view_album(AppWidgets *widgets, int step);
void interface_show_view_artist(AppWidgets *widgets, int step);
// Start-up: starts the slide to the browse view at once (not from an idle), giving the browse
// list the focus; the slide's end gives the strip buttons their state. Main thread, with the GDK
// lock held.
void interface_init_view(AppWidgets *widgets);
// Back to the browse view through every view between.
void interface_go_back(AppWidgets *widgets);
// The slide's 100 ms tick; TRUE while the slide goes on. Takes the GDK lock.
gboolean interface_slide_tick(gpointer widgets);
// Slide ticks and page-fill timeouts not yet finished (tests).
int interface_pending_sources();

// Keys.

// "key-press-event" of the main window and the four lists; TRUE when the key was handled.
gboolean interface_key_press(GtkWidget *widget, GdkEventKey *event, AppWidgets *widgets);
// One volume step of 10, kept within 0..100. TRUE.
gboolean interface_volume_up(AppWidgets *widgets);
gboolean interface_volume_down(AppWidgets *widgets);

// Tree-view utilities.

// Whether a top-level row of `model` holds `text` in string column `column`; `iter` then names
// the first such row. FALSE for a NULL model or text.
gboolean tree_model_find_string(GtkTreeModel *model, const gchar *text, gint column, GtkTreeIter *iter);
// The selected row's path (the caller frees it), or NULL.
GtkTreePath *tree_view_get_selected_path(GtkTreeView *view);
// Moves the selection one row down (`down` 1) or up and keeps it in sight; with nothing selected
// it selects the first row.
void tree_view_move_selection(GtkTreeView *view, gint down);

// Topmost state and theme.

// "notify::is-topmost" of the program.
void interface_topmost_changed(HildonProgram *program, GParamSpec *property, AppWidgets *widgets);
void interface_topmost_acquire(AppWidgets *widgets);
void interface_topmost_lose(AppWidgets *widgets);
// "style-set" of sublist_scrollbar: the theme changed, the skin is applied again when topmost.
void interface_style_set(GtkWidget *widget, GtkStyle *previous, AppWidgets *widgets);
// "insensitive-press" of forward_button: says why the next button does nothing.
void interface_next_insensitive_press(GtkWidget *widget, gpointer data);

// The window's own handlers.

// Strip buttons: each slides to its neighbour view; the album and artist ones ask for their page
// to be filled 1500 ms later.
void interface_adt_button_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_playing_button_clicked(GtkWidget *button, AppWidgets *widgets);
// "insensitive-press" of the now-playing strip: "not available", except before the sign-in's saved
// queue has been restored, when the tap is kept for the restore (at most 5 s, then it is answered
// as a tap then would be).
void interface_playing_insensitive_press(GtkWidget *button, AppWidgets *widgets);
// The sign-in's first page and saved queue are in (the queue with rows or without): the input kept
// for them acts now, once: Up/Down on the browse list, and a tap on the strip as a tap would, if
// the browse view is still shown.
void interface_queue_restored(AppWidgets *widgets);
void interface_album_button_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_button_clicked(GtkWidget *button, AppWidgets *widgets);
// One-shot timeouts that post the album and artist page fills. FALSE.
gboolean interface_album_data_timeout(gpointer widgets);
gboolean interface_artist_data_timeout(gpointer widgets);
// Whether the album page's fill was still due (its timeout or the idle it posted pending), which
// it no longer is: the caller fills the page now.
bool interface_take_due_album_fill(AppWidgets *widgets);

// The skins of the artist strip for the page shown in views 2 and 3.
enum class PageSkin { pages, review, sublist };
// Sets artist_button_bottom's and artist_button's skin, and artist_right_frame's too when
// `with_frame` (leaving the review leaves the frame as it is).
void interface_page_skin(AppWidgets *widgets, PageSkin state, bool with_frame);
// The sub-list's skin state.
void interface_artist_list_frame(AppWidgets *widgets);
// Puts the review page back in its parking place and the album page in view (review_shown 0).
void interface_review_put_back(AppWidgets *widgets);
// Puts the sub-list page back in its parking place and the artist page in view (sublist_shown 0).
void interface_sublist_put_back(AppWidgets *widgets);
// "button-press-event"/"button-release-event" of the artist page's buttons: shows the image
// file `file` on the button. FALSE, so the event goes on.
gboolean interface_button_image_swap(GtkWidget *button, GdkEventButton *event, const gchar *file);

// Every minimize button's "clicked": iconifies the main window.
void interface_minimize_clicked(GtkWidget *button, AppWidgets *widgets);
// Every close button's "clicked" and the main menu's close item: asks, and quits on Yes. TRUE.
gboolean interface_exit_clicked(GtkWidget *widget, AppWidgets *widgets);
// The window manager's close: asks as the close buttons do. Always TRUE (the window goes only
// with the exit sequence).
gboolean interface_delete_event(GtkWidget *widget, GdkEvent *event, AppWidgets *widgets);
// Quits without asking: every dialog running gives way (quit_request.h), the transport thread
// takes no more requests, the sub-list fill stops, the member is signed out, the applet and the
// remote are told, the main loop ends.
void interface_quit(AppWidgets *widgets);
// Hides what only a later state shows: the rating widgets, the library and add buttons.
void interface_hide_startup_widgets(AppWidgets *widgets);
// Shows the built window, hides what only a later state shows and waits (at most a second) until
// the window is mapped and painted, handling only the X events that map and paint it (input and
// the close request wait for the main loop): nothing else in the program runs meanwhile. Main thread, holding the GDK lock, before the main loop.
void interface_show_first_view(AppWidgets *widgets);
// Shows the window made by interface_create_frame, empty in the skin's backdrop colour, and waits
// as interface_show_first_view does until it is mapped: the program is on screen while its widgets
// are still being made. Main thread, holding the GDK lock, before the main loop.
void interface_show_frame(AppWidgets *widgets);
