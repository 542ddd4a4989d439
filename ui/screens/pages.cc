// The stores of the album and artist pages; the pages themselves come with their own screens.
#include "ui/pages.h"

#include "app/core/app_record.h"

namespace {

// Creates and releases the two tree stores kept in the record. The create functions pass their
// result through made, which gives 1 for a store, or logs the text and gives 0. They overwrite the
// field, so an existing store has to be destroyed first or its reference is lost.
int made(GtkTreeStore *store, const char *what) {
  if (store != nullptr)
    return 1;
  g_warning("%s", what);
  return 0;
}

void destroy(GtkTreeStore **store) {
  if (*store == nullptr)
    return;
  // Emptied first, because the unref drops only the record's reference and a view may still hold
  // the store.
  gtk_tree_store_clear(*store);
  g_object_unref(*store);
  *store = nullptr;
}

}  // namespace

int album_view_create_model(AppWidgets *app) {
  if (app == nullptr)
    return made(nullptr, "album_view_create_model: widgets != NULL");
  app->album_view_model = gtk_tree_store_new(1, G_TYPE_STRING);
  return made(app->album_view_model, "album_view_create_model: widgets->album_view_model != NULL");
}

int artist_view2_create_model(AppWidgets *app) {
  if (app == nullptr)
    return made(nullptr, "artist_view2_create_model: widgets != NULL");
  app->artist_view2_model = gtk_tree_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  return made(app->artist_view2_model, "artist_view2_create_model: widgets->artist_view2_model != NULL");
}

void album_view_destroy_model(AppWidgets *app) {
  if (app != nullptr)
    destroy(&app->album_view_model);
}

void artist_view2_destroy_model(AppWidgets *app) {
  if (app != nullptr)
    destroy(&app->artist_view2_model);
}
