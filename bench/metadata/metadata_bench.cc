// Decoding of large metadata responses: a paged list of 1000 tracks and one of 1000 albums, read
// through the call functions from memory, beside libxml2's bare parse of the same bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include "soap/metadata/metadata.h"
#include "tests/support/memory/soap_context.h"

namespace {

// The builder, the requested range, the size check and the per-record figures share this count, so
// a change here keeps them consistent.
constexpr int kRecords = 1000;

// The bodies also use the prefixes xsi and soapenc, which are not declared here.
const char *const kNamespaces =
    "xmlns:m=\"urn:tunelarkdirectmetadata\" xmlns:ct=\"http://types.tunelark.invalid/common\" "
    "xmlns:pl=\"http://types.tunelark.invalid/sublist\"";

// A response holding a paged list of kRecords items made by `item`.
template <class Item>
std::string paged_response(const std::string &op, const std::string &list, const std::string &field,
                           const std::string &item_type, Item item) {
  // The list starts at 0 and its rangeSize equals its fullArraySize, so one response carries the
  // whole list. For tracks the array type reads ct:LiteTrackMetadata[1000].
  std::string body = "<m:" + op + "Response><" + op + "Return xsi:type=\"pl:" + list + "\"><fullArraySize>" +
                     std::to_string(kRecords) + "</fullArraySize><rangeSize>" + std::to_string(kRecords) +
                     "</rangeSize><rangeStart>0</rangeStart><" + field +
                     " xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ct:" + item_type + "[" +
                     std::to_string(kRecords) + "]\">";
  // The index goes to item as text, "0" to "999", so records differ in their ids and names.
  for (int i = 0; i < kRecords; ++i)
    body += "<item>" + item(std::to_string(i)) + "</item>";
  body += "</" + field + "></" + op + "Return></m:" + op + "Response>";
  return tunelark::test::envelope(body, kNamespaces);
}

const std::string &tracks_response() {
  // Built at the first call and kept for the life of the process, so both parsers read the same
  // bytes and later calls return the finished string.
  static const std::string xml =
      paged_response("getTopTracks", "LiteTrackMetadataList", "tracks", "LiteTrackMetadata", [](const std::string &i) {
        // For i = "7" this gives albumId al7, artistId ar7 and trackId t7. The price is a nested
        // element, so each record also makes the decoder go one level deeper.
        return "<albumId>al" + i + "</albumId><artistId>ar" + i +
               "</artistId><discIndex>1</discIndex>"
               "<displayAlbumName>Album " +
               i + "</displayAlbumName><displayArtistName>Artist " + i +
               "</displayArtistName><genreId>g1</genreId><name>Track " + i +
               "</name>"
               "<playbackSeconds>215</playbackSeconds><price><amount>0.99</amount><currencyCode>EUR</currencyCode>"
               "</price><rightFlags>17</rightFlags><trackId>t" +
               i + "</trackId><trackIndex>3</trackIndex>";
      });
  return xml;
}

const std::string &albums_response() {
  // Kept like the track response: one build, then the same string for both parsers.
  static const std::string xml =
      paged_response("getTopAlbums", "LiteAlbumMetadataList", "albums", "LiteAlbumMetadata", [](const std::string &i) {
        return "<albumArt162x162Url>http://img.invalid/" + i + ".jpg</albumArt162x162Url><albumId>al" + i +
               "</albumId><albumType>1</albumType><compilation>false</compilation><displayName>Album " + i +
               "</displayName><name>Album " + i + "</name><primaryArtistDisplayName>Artist " + i +
               "</primaryArtistDisplayName><primaryArtistId>ar" + i +
               "</primaryArtistId><primaryStyle>Rock"
               "</primaryStyle><releaseYear>1999</releaseYear><rightFlags>17</rightFlags><shortcut>album-" +
               i + "</shortcut>";
      });
  return xml;
}

// One whole call answered from memory with `xml`; the result is freed with the context's data.
template <class Call, class Response, class List, class Items>
void decode(tunelark::test::SoapContext &soap, const std::string &xml, const Call &call, List *Response::*result,
            Items *List::*items) {
  // The answer has to be in place before the call, which reads it from the transport instead of a
  // network.
  soap.transport().respond(xml);
  Response response;
  // A nonzero return is a failed call. The list pointer is tested before its items are reached,
  // and the count must be exactly 1000, so a decode that drops records cannot pass as a fast one.
  if (call(soap, nullptr, nullptr, 0, kRecords, "c", 0, "k", &response) || !(response.*result) ||
      ((response.*result)->*items)->__size != kRecords) {
    std::abort();
  }
  // One context serves every iteration, so without this each decoded list would pile up in it. The
  // pointers in response are invalid afterwards.
  soap_end(soap);
}

void decode_tracks(tunelark::test::SoapContext &soap) {
  // The two member pointers tell decode() where this response keeps its list and the list its
  // items; the template types follow from them.
  decode(soap, tracks_response(), soap_call_TunelarkDirectMetadata__getTopTracks,
         &TunelarkDirectMetadata__getTopTracksResponse::getTopTracksReturn, &LiteTrackMetadataList::tracks);
}

void decode_albums(tunelark::test::SoapContext &soap) {
  decode(soap, albums_response(), soap_call_TunelarkDirectMetadata__getTopAlbums,
         &TunelarkDirectMetadata__getTopAlbumsResponse::getTopAlbumsReturn, &LiteAlbumMetadataList::albums);
}

void libxml_parse(const std::string &xml) {
  // The parse builds a full document tree, and freeing it below is part of the measured time, as
  // soap_end() is for the decoder. XML_PARSE_NONET forbids network access, and the file name
  // serves only as a label.
  xmlDoc *doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "bench.xml", nullptr, XML_PARSE_NONET);
  if (!doc)
    std::abort();
  xmlFreeDoc(doc);
}

// Time per record, as a counter next to the time per call.
void per_record(benchmark::State &state) {
  // The rate is 1000 records times the iterations over the elapsed time, and kInvert turns it into
  // time per record: 2 ms per call is 500,000 records a second, shown as 2 us.
  state.counters["per_record"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TrackList(benchmark::State &state) {
  // Made outside the loop, so setting up the context is not timed.
  tunelark::test::SoapContext soap(TunelarkDirectMetadata_namespaces);
  for (auto _ : state)
    decode_tracks(soap);
  per_record(state);
}

void BM_AlbumList(benchmark::State &state) {
  tunelark::test::SoapContext soap(TunelarkDirectMetadata_namespaces);
  for (auto _ : state)
    decode_albums(soap);
  per_record(state);
}

void BM_LibxmlTrackList(benchmark::State &state) {
  for (auto _ : state)
    libxml_parse(tracks_response());
  per_record(state);
}

void BM_LibxmlAlbumList(benchmark::State &state) {
  for (auto _ : state)
    libxml_parse(albums_response());
  per_record(state);
}

// Each decode is registered next to the bare parse of the same response, so the two print on
// adjacent lines.
BENCHMARK(BM_TrackList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibxmlTrackList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlbumList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibxmlAlbumList)->Unit(benchmark::kMicrosecond);

// Mean seconds of `rounds` runs of `work`.
template <class Work>
double seconds_per_run(int rounds, Work work) {
  // The mean covers the whole loop: 50 rounds in 0.1 s give 0.002 s. rounds must be at least 1, as
  // it is the divisor.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i)
    work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Prints the ratio of each decode to libxml2's parse of the same bytes.
void print_ratios() {
  // Both decodes can share this context because each ends with soap_end().
  tunelark::test::SoapContext soap(TunelarkDirectMetadata_namespaces);
  constexpr int kRounds = 50;
  const double tracks = seconds_per_run(kRounds, [&] { decode_tracks(soap); });
  const double tracks_xml = seconds_per_run(kRounds, [] { libxml_parse(tracks_response()); });
  const double albums = seconds_per_run(kRounds, [&] { decode_albums(soap); });
  const double albums_xml = seconds_per_run(kRounds, [] { libxml_parse(albums_response()); });
  // A mean of 0.002 s becomes 0.002 / 1000 * 1e6 = 2 us per record; beside a bare parse of 0.0005
  // s the ratio is 4.
  std::printf("LiteTrackMetadataList: %.2f us per record, %.2fx libxml2's bare parse\n", tracks / kRecords * 1e6,
              tracks / tracks_xml);
  std::printf("LiteAlbumMetadataList: %.2f us per record, %.2fx libxml2's bare parse\n", albums / kRecords * 1e6,
              albums / albums_xml);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Runs outside the benchmark registry, so the ratios print whichever benchmarks the command line
  // selects.
  print_ratios();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
