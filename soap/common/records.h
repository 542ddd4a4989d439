// Records shared by several service units, and the primitive value records of the wire.
// All are standard-layout plain structs allocated in a SOAP context's memory: the runtime
// copies forward-referenced values byte by byte.
#pragma once

#include <cstdint>
#include <ctime>
#include <type_traits>

// xsd:boolean: an int holding 0 (false) or 1 (true).
typedef int xsd__boolean;

// xsd:base64Binary: bytes plus three attachment strings (null for inline data).
struct xsd__base64Binary {
  unsigned char *__ptr;
  int __size;
  char *id;
  char *type;
  char *options;
};

// SOAP-encoded array of xsd:string (the ids and names parameters of several services).
struct ArrayOf_xsd__string {
  char **__ptr;
  int __size;
};

// Price of a track: common-types namespace, one record type in every unit that carries it.
struct Money {
  char *amount;
  char *currencyCode;
};

// Short description of one catalogue track: common-types namespace, shared by the metadata,
// library, search and playback units. Fields in wire order.
struct LiteTrackMetadata {
  char *albumId;
  char *artistId;
  int *discIndex;
  char *displayAlbumName;
  char *displayArtistName;
  char *genreId;
  char *name;
  int *playbackSeconds;
  Money *price;
  std::int64_t *rightFlags;
  char *trackId;
  int *trackIndex;
};

static_assert(std::is_standard_layout_v<xsd__base64Binary> && std::is_standard_layout_v<ArrayOf_xsd__string>);
static_assert(std::is_standard_layout_v<Money> && std::is_standard_layout_v<LiteTrackMetadata>);

// SOAP Header: no fields. The runtime declares the struct; its size must be non-zero.
struct SOAP_ENV__Header {
  char dummy_;
};

// SOAP 1.2 fault code with its nested subcode.
struct SOAP_ENV__Code {
  char *SOAP_ENV__Value;
  struct SOAP_ENV__Code *SOAP_ENV__Subcode;
};

// SOAP 1.2 fault reason.
struct SOAP_ENV__Reason {
  char *SOAP_ENV__Text;
};

// Fault detail: one recognised value (int, byte, string or QName, by __type) and one literal child.
struct SOAP_ENV__Detail {
  int __type;
  void *fault;
  char *__any;
};

// SOAP Fault: SOAP 1.1 fields first, then SOAP 1.2's.
struct SOAP_ENV__Fault {
  char *faultcode;
  char *faultstring;
  char *faultactor;
  struct SOAP_ENV__Detail *detail;
  struct SOAP_ENV__Code *SOAP_ENV__Code;
  struct SOAP_ENV__Reason *SOAP_ENV__Reason;
  char *SOAP_ENV__Node;
  char *SOAP_ENV__Role;
  struct SOAP_ENV__Detail *SOAP_ENV__Detail;
};
