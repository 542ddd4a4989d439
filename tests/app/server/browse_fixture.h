// A browse store in an application record, with helpers to add nodes and read what arrived.
#pragma once

#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "app/server/browse_view.h"
#include "app/server/server.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/ui/harness/gtk_harness.h"

namespace browse_test {

// One row as the store holds it.
struct Row {
  std::string title;
  int kind;
  std::string id;
  friend bool operator==(const Row &, const Row &) = default;
};

inline void PrintTo(const Row &row, std::ostream *out) {
  *out << "{\"" << row.title << "\", " << row.kind << ", \"" << row.id << "\"}";
}

// The texts of the information banners shown since the log was last cleared.
inline std::vector<std::string> information_banners() {
  std::vector<std::string> texts;
  for (const auto &entry : hildon_banner_log()) {
    if (entry.event == HildonBannerEvent::information)
      texts.push_back(entry.text);
  }
  return texts;
}

class BrowseStoreTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override {
    app_.browse_store = server_store_new();
    hildon_banner_log_clear();
  }

  void TearDown() override {
    gtk_test::spin();
    for (GtkWidget *banner : hildon_banner_open())
      gtk_widget_destroy(banner);
    if (app_.browse_store != nullptr)
      g_object_unref(app_.browse_store);
    app_.browse_store = nullptr;
    gtk_test::GtkTest::TearDown();
  }

  // Appends a row under `parent` (NULL: at the top) and returns its path (gtk_tree_path_free).
  GtkTreePath *add_node(GtkTreePath *parent, const char *title, int kind, const char *id, const char *server = nullptr,
                        const char *udn = nullptr, int total = 0) {
    GtkTreeModel *store = GTK_TREE_MODEL(app_.browse_store);
    GtkTreeIter parent_iter, iter;
    if (parent != nullptr)
      gtk_tree_model_get_iter(store, &parent_iter, parent);
    gtk_tree_store_append(app_.browse_store, &iter, parent != nullptr ? &parent_iter : nullptr);
    gtk_tree_store_set(app_.browse_store, &iter, SERVER_COL_TITLE, title, SERVER_COL_KIND, kind, SERVER_COL_ID, id,
                       SERVER_COL_SERVER, server, SERVER_COL_UDN, udn, SERVER_COL_TOTAL, total, -1);
    return gtk_tree_model_get_path(store, &iter);
  }

  // The children of the row at `path` (NULL: the top rows).
  std::vector<Row> children(GtkTreePath *path) {
    GtkTreeModel *store = GTK_TREE_MODEL(app_.browse_store);
    GtkTreeIter parent, child;
    std::vector<Row> rows;
    if (path != nullptr && !gtk_tree_model_get_iter(store, &parent, path))
      return rows;
    for (gboolean more = gtk_tree_model_iter_children(store, &child, path != nullptr ? &parent : nullptr); more;
         more = gtk_tree_model_iter_next(store, &child)) {
      BrowseRow row(store, &child);
      rows.push_back({row.title != nullptr ? row.title : "", row.kind, row.id != nullptr ? row.id : ""});
    }
    return rows;
  }

  AppWidgets app_;
};

}  // namespace browse_test
