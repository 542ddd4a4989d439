// How long the engine takes to decode a response holding an array of 1000 LiteTrackMetadata
// records, next to libxml2 parsing the same bytes into a tree. Prints both and their ratio.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include <stdsoap2.h>

#include "soap/common/codec.h"
#include "soap/common/common_types.h"
#include "soap/common/settings.h"

namespace {

using namespace tunelark::soap;

// A unit with one operation returning an array of LiteTrackMetadata.
struct ArrayOfLiteTrackMetadata {
  LiteTrackMetadata **__ptr;
  int __size;
};
struct getLiteTracksResponse {
  ArrayOfLiteTrackMetadata *getLiteTracksReturn;
};

// These are positions in records[] below, so the two orders must stay the same: the Money record
// stands at 0 and LiteTrackMetadata at 1. The array type, the probes and the price inside a track
// refer to records by these numbers.
enum { kMoney, kLiteTrackMetadata };
constexpr RecordType records[] = {
    money_record("b2:Money"),
    lite_track_metadata_record<kMoney>("b2:LiteTrackMetadata"),
};
constexpr ArrayType arrays[] = {{"b2:LiteTrackMetadata", ItemKind::Record, kLiteTrackMetadata}};
// The single parameter is a string at offset 0, which is why the operation gives sizeof(char *) as
// its size. The benchmark only decodes responses, so no request is ever built from it.
constexpr Field no_params[] = {{"developerKey", Kind::String, 0}};
constexpr Operation operations[] = {{"getLiteTracks", no_params, sizeof(char *), {Kind::Array, 0}}};
constexpr Probe dispatch[] = {probe_record(kLiteTrackMetadata), probe_record(kMoney), probe_array(0),
                              probe_value(Kind::String)};
constexpr NamespaceRow rows[] = {{"b2", Uri::CommonTypes}, {"b", Uri::Fixed, "urn:bench"}};

// The 2 must equal the number of entries in rows; a row added there needs a larger table here.
struct Namespace bench_namespaces[namespace_table_size(2)];
const NamespaceTableRegistration registration{bench_namespaces, rows};
const Unit unit = {"b", Host::Catalogue, "/bench", records, arrays, operations, dispatch, true, bench_namespaces};

// The response: 1000 tracks with every field set, in the service's usual form.
std::string make_response() {
  // The prefixes differ from the unit's own (ns1 for b, ns2 for b2), which is fine because
  // namespaces are matched by URI. So urn:bench must be spelled here as in rows.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<soapenv:Body><ns1:getLiteTracksResponse soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
      "xmlns:ns1=\"urn:bench\"><getLiteTracksReturn xsi:type=\"soapenc:Array\" "
      "soapenc:arrayType=\"ns2:LiteTrackMetadata[1000]\" xmlns:ns2=\"" +
      tunelark_soap_uris().common_types + "\">";
  // The count must agree with the arrayType [1000] above and with the check in decode().
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    // Values vary with i: track 250 gets 120 + 250 % 200 = 170 seconds and index 250 % 20 + 1 =
    // 11. The &amp; makes both parsers resolve an entity, and rightFlags does not fit in 32 bits.
    xml += "<item xsi:type=\"ns2:LiteTrackMetadata\"><albumId xsi:type=\"xsd:string\">Al." + n +
           "</albumId><artistId xsi:type=\"xsd:string\">Ar." + n +
           "</artistId><discIndex xsi:type=\"xsd:int\">1</discIndex><displayAlbumName xsi:type=\"xsd:string\">Album "
           "&amp; Title " +
           n + "</displayAlbumName><displayArtistName xsi:type=\"xsd:string\">Artist " + n +
           "</displayArtistName><genreId xsi:type=\"xsd:string\">g.115</genreId><name xsi:type=\"xsd:string\">Track "
           "name " +
           n + "</name><playbackSeconds xsi:type=\"xsd:int\">" + std::to_string(120 + i % 200) +
           "</playbackSeconds><price xsi:type=\"ns2:Money\"><amount xsi:type=\"xsd:string\">0.99</amount>"
           "<currencyCode xsi:type=\"xsd:string\">USD</currencyCode></price><rightFlags xsi:type=\"xsd:long\">"
           "1099511627776</rightFlags><trackId xsi:type=\"xsd:string\">Tra." +
           n + "</trackId><trackIndex xsi:type=\"xsd:int\">" + std::to_string(i % 20 + 1) + "</trackIndex></item>";
  }
  xml += "</getLiteTracksReturn></ns1:getLiteTracksResponse></soapenv:Body></soapenv:Envelope>";
  return xml;
}

// Built on the first call and kept until exit, so both benchmarks read identical bytes and an
// Input may hold a pointer to them.
const std::string &response() {
  static const std::string text = make_response();
  return text;
}

// Input for the context: the response bytes, read from memory.
struct Input {
  const std::string *text;
  std::size_t read;
};

// Hands out at most n bytes and moves the position on; with 10 bytes left and n = 4 the calls
// return 4, 4, 2 and then 0, which the engine takes as the end of input.
std::size_t receive(struct soap *soap, char *buffer, std::size_t n) {
  auto *in = static_cast<Input *>(soap->user);
  const std::size_t count = std::min(n, in->text->size() - in->read);
  std::memcpy(buffer, in->text->data() + in->read, count);
  in->read += count;
  return count;
}

// Receives the whole response message as the call procedure does, then releases it.
int decode(struct soap *soap, Input &input) {
  // Rewinds the input; otherwise the second iteration would find no bytes left.
  input.read = 0;
  getLiteTracksResponse result{};
  // The calls follow the nesting of the message, and the first failure ends the chain. The soap_
  // functions return nonzero on error while read_response returns true on success, hence its
  // negation.
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap) ||
      !read_response(soap, unit, 0, "b:getLiteTracksResponse", &result, nullptr) || get_independent(soap, &unit) ||
      soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap)) {
    return soap->error;
  }
  // Taken before soap_end, which releases the decoded data. A missing array counts as 0.
  const int count = result.getLiteTracksReturn ? result.getLiteTracksReturn->__size : 0;
  soap_end(soap);
  // A short or overlong array fails the run, so a partial decode is never timed as a good one.
  return count == 1000 ? SOAP_OK : SOAP_ERR;
}

void BM_EngineDecode(benchmark::State &state) {
  // One context serves all iterations, so its setup stays out of the timing. SOAP_ENC_XML means
  // plain XML with no HTTP header, as the response text has none.
  struct soap *soap = soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_XML);
  soap_set_namespaces(soap, bench_namespaces);
  Input input{&response(), 0};
  soap->user = &input;
  soap->frecv = receive;
  for (auto _ : state) {
    if (decode(soap, input) != SOAP_OK) {
      // SkipWithError does not leave the loop by itself, so the break is needed.
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response().size()));
  soap_free(soap);
}
BENCHMARK(BM_EngineDecode)->Unit(benchmark::kMicrosecond);

void BM_LibxmlParse(benchmark::State &state) {
  const std::string &text = response();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "response.xml", nullptr, 0);
    if (!doc) {
      state.SkipWithError("libxml2 failed");
      break;
    }
    // Freed inside the timed loop, because decode() also releases its data there; both figures
    // include the cleanup.
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LibxmlParse)->Unit(benchmark::kMicrosecond);

// Keeps the mean real time per iteration of each benchmark, to print their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // Aggregate rows and failed runs are passed over, so neither can replace a measured time.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // The time comes in the benchmark's own unit; both are registered with kMicrosecond, which
        // the "us" in print_ratio relies on.
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio() const {
    const auto engine = times_.find("BM_EngineDecode");
    const auto libxml = times_.find("BM_LibxmlParse");
    // Prints nothing unless both benchmarks gave a time, for instance when a filter picked just
    // one. Times of 300 and 200 give a ratio of 1.50.
    if (engine != times_.end() && libxml != times_.end() && libxml->second > 0) {
      std::printf("engine decode %.1f us, libxml2 parse %.1f us, ratio %.2f (aim: at most 2)\n", engine->second,
                  libxml->second, engine->second / libxml->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  xmlInitParser();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Must follow the run, during which ReportRuns collects the times.
  reporter.print_ratio();
  benchmark::Shutdown();
  xmlCleanupParser();
  return 0;
}
