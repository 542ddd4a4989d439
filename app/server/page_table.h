// What one page of a catalogue node holds, by the node's kind: the fixed rows posted first, the
// one service call whose list follows, the kind of the rows it gives, whether later pages are
// asked for, and what an empty answer shows. The builder (browse_builder.h) walks this table.
#pragma once

#include <cstdint>
#include <span>

#include "app/core/item_kind.h"
#include "client/metadata_records.h"
#include "client/tunelark.h"

using ListCallNone = TunelarkMetadataList *(*)(TunelarkClient *);
using ListCallId = TunelarkMetadataList *(*)(TunelarkClient *, const char *id);
using ListCallRange = TunelarkMetadataList *(*)(TunelarkClient *, int start, int end);
using ListCallIdRange = TunelarkMetadataList *(*)(TunelarkClient *, const char *id, int start, int end);

// One list call of the client by its shape; at most one member is set (none: no call).
struct PageCall {
  ListCallNone none = nullptr;
  ListCallId id = nullptr;
  ListCallRange range = nullptr;
  ListCallIdRange id_range = nullptr;

  constexpr bool empty() const { return !none && !id && !range && !id_range; }
};

constexpr PageCall page_call(ListCallNone call) { return {.none = call}; }
constexpr PageCall page_call(ListCallId call) { return {.id = call}; }
constexpr PageCall page_call(ListCallRange call) { return {.range = call}; }
constexpr PageCall page_call(ListCallIdRange call) { return {.id_range = call}; }

// Whether a node is built once (at offset 0) or page by page.
enum class PageWhen : uint8_t { first_page, paged };

// What a null or empty list does besides yielding no rows.
enum class EmptyList : uint8_t {
  silent,
  banner,             // "plovan_contents_not_available"
  banner_first_page,  // the banner at offset 0 only
  refresh,            // no banner; the node's kind is built again at its next opening
};

// Kinds whose page needs steps of its own besides the fixed rows and the list.
enum class PageSteps : uint8_t {
  plain,
  service_root,  // then restores the signed-in account's play queue
  search,        // the pending search instead of a list call
  all_artists,   // one range row per alphabet index position
  artist_range,  // the range is read from the node's id
  artist,        // the artist's station joins the fixed rows, third
};

// A fixed row: a message id as title, and the row's kind.
struct FixedRow {
  const char *title;
  ItemKind kind;
};

struct PageRow {
  ItemKind kind;
  PageWhen when;
  std::span<const FixedRow> fixed;
  PageCall call;
  ItemKind child;  // kind of the list's rows
  EmptyList empty;
  PageSteps steps;
};

// The row of `kind`, or nullptr for a kind that builds nothing (items, the search rows and the
// kinds outside the catalogue). Any thread.
const PageRow *page_row(int kind);

// Every row, in kind order (for tests).
std::span<const PageRow> page_rows();
