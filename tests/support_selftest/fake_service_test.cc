// The fake service over plain HTTP: capture, choice of response, framing and faults.

#include "tests/support/fake_service.h"
#include "tests/support_selftest/test_clients.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A request envelope whose Body holds `element`, with a namespace declared for its prefix.
std::string request_for(const std::string &element) {
  // The declaration has to fit the element's form: "ns1:getTrack" gives the prefix "ns1" and so
  // xmlns:ns1="urn:service", while a bare "getGenres" has no colon, gets an empty prefix and
  // declares the default namespace with plain xmlns.
  const auto colon = element.find(':');
  const std::string prefix = colon == std::string::npos ? "" : element.substr(0, colon);
  const std::string xmlns = prefix.empty() ? " xmlns" : " xmlns:" + prefix;
  // The Header carries an element of its own ahead of the Body, so code that took the first nested
  // element it met would report "session" and not the operation.
  return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<e:Header><h:session xmlns:h=\"urn:h\">1</h:session></e:Header><e:Body><" +
         element + xmlns + "=\"urn:service\"><id>7</id></" + element + "></e:Body></e:Envelope>";
}

FetchOptions post(const std::string &body) {
  return FetchOptions{.post = body};
}

// Each test gets a new service and a new client, so request and connection counts start from zero.
// Fetches through `client` within one test can share a kept-open connection, which the connection
// counts rely on; a test that needs a second connection makes another CurlClient. As the later
// member, `client` is destroyed before the service.
class FakeServiceTest : public ::testing::Test {
 protected:
  FakeService service;
  CurlClient client;
};

TEST_F(FakeServiceTest, CapturesRequestLineHeadersAndBody) {
  const std::string body = request_for("ns1:getTrack");
  FetchOptions options = post(body);
  // The value is a pair of quote characters, which must arrive as they are. It is looked up below
  // as "soapaction", so the lookup has to ignore case.
  options.headers = {"SOAPAction: \"\""};
  client.fetch(service.url("/metadata/services/Metadata"), options);

  ASSERT_TRUE(service.wait_for_requests(1, 5s));
  const HttpRequest request = service.requests().at(0);
  EXPECT_EQ(request.request_line, "POST /metadata/services/Metadata HTTP/1.1");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/metadata/services/Metadata");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.header("soapaction"), "\"\"");
  EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(request.header("Content-Length"), std::to_string(body.size()));
  // A field that was not sent gives nullopt, which keeps it apart from one sent with an empty
  // value.
  EXPECT_EQ(request.header("X-Absent"), std::nullopt);
  EXPECT_EQ(request.body, body);
  EXPECT_EQ(request.soap_operation(), "getTrack");
  EXPECT_EQ(request.connection, 1u);
}

TEST_F(FakeServiceTest, AnswersByTheFirstBodyElementWhateverItsPrefix) {
  service.on_operation("getGenres", soap_response("<r:getGenresResponse xmlns:r=\"urn:r\"/>"));
  // A function in place of a fixed response is given the request, so the answer can depend on it:
  // posted to /b, it returns "artist for /b".
  service.on_operation("getArtist",
                       [](const HttpRequest &request) { return HttpResponse{.body = "artist for " + request.path()}; });

  EXPECT_THAT(client.fetch(service.url("/a"), post(request_for("m:getGenres"))).body,
              HasSubstr("<r:getGenresResponse"));
  EXPECT_THAT(client.fetch(service.url("/a"), post(request_for("getGenres"))).body, HasSubstr("<r:getGenresResponse"));
  const FetchResult computed = client.fetch(service.url("/b"), post(request_for("x:getArtist")));
  EXPECT_EQ(computed.status, 200);
  EXPECT_EQ(computed.body, "artist for /b");
}

TEST_F(FakeServiceTest, UnmatchedRequestGetsSoapFaultUntilADefaultIsSet) {
  // An operation is registered, but not the one asked for, so the fault below comes from a failed
  // match and not from a service with nothing set up.
  service.on_operation("getGenres", soap_response(""));
  const FetchResult fault = client.fetch(service.url(), post(request_for("getAlbum")));
  // A fault is a complete HTTP exchange: the transfer succeeds for libcurl and only the status,
  // 500, tells of the error.
  EXPECT_EQ(fault.code, CURLE_OK);
  EXPECT_EQ(fault.status, 500);
  EXPECT_THAT(fault.body, HasSubstr("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"));
  EXPECT_THAT(fault.body, HasSubstr("getAlbum"));

  // The default takes the place of the built-in fault from the next request on; the same getAlbum
  // request now gets the 404.
  service.set_default(HttpResponse{.status = 404, .content_type = "text/plain", .body = "none"});
  const FetchResult fallback = client.fetch(service.url(), post(request_for("getAlbum")));
  EXPECT_EQ(fallback.status, 404);
  EXPECT_EQ(fallback.body, "none");
  EXPECT_THAT(fallback.headers, HasSubstr("Content-Type: text/plain\r\n"));
}

TEST_F(FakeServiceTest, ServesDownloadsByPathAndThroughAProxyRequest) {
  // The length is given because the data holds NUL bytes: built from the pointer alone, the string
  // would end after the first 4 of its 11 bytes, and the comparisons would miss a body cut short
  // there.
  const std::string image("\xff\xd8\xff\xe0\0\x10JFIF\0", 11);
  service.on_get("/art/1.jpg", HttpResponse{.content_type = "image/jpeg", .body = image});

  const FetchResult direct = client.fetch(service.url("/art/1.jpg"));
  EXPECT_EQ(direct.status, 200);
  EXPECT_EQ(direct.body, image);
  EXPECT_EQ(client.fetch(service.url("/art/2.jpg")).status, 500);

  // Sent to a proxy, the request carries the absolute URI.
  const FetchResult proxied = client.fetch("http://images.example/art/1.jpg", FetchOptions{.proxy = service.url()});
  // The client connects to the proxy, so images.example is never looked up. The service matches on
  // the path alone, and the response registered for /art/1.jpg answers the absolute URI too.
  EXPECT_EQ(proxied.body, image);
  const HttpRequest request = service.requests().back();
  EXPECT_EQ(request.target, "http://images.example/art/1.jpg");
  EXPECT_EQ(request.path(), "/art/1.jpg");
  EXPECT_EQ(request.header("Host"), "images.example");
}

TEST_F(FakeServiceTest, KeepsTheConnectionOpenForTheNextRequest) {
  service.set_default(soap_response(""));
  client.fetch(service.url(), post(request_for("a")));
  client.fetch(service.url(), post(request_for("b")));
  client.fetch(service.url(), post(request_for("c")));

  // Three posts through one client share one connection. Connections are numbered from 1, so the
  // third request still reports 1.
  EXPECT_EQ(service.connection_count(), 1u);
  const std::vector<HttpRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].connection, 1u);
  EXPECT_EQ(requests[2].soap_operation(), "c");
}

// Whether this machine has an IPv6 loopback address to listen on.
bool has_ipv6_loopback() {
  // The port stays 0, which lets the kernel pick a free one: a port already in use cannot make the
  // probe fail. A machine without IPv6 may fail at socket() already, and then bind is not tried.
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  if (fd >= 0)
    ::close(fd);
  return bound;
}

TEST_F(FakeServiceTest, AnswersOnBothLoopbackAddresses) {
  service.set_default(HttpResponse{.body = "here"});
  EXPECT_EQ(client.fetch(service.url("/", "127.0.0.1")).body, "here");
  // The skip comes after the IPv4 check, so that half is tested on every machine.
  if (!has_ipv6_loopback())
    GTEST_SKIP() << "no IPv6 loopback address";
  EXPECT_EQ(client.fetch(service.url("/", "[::1]")).body, "here");
}

TEST_F(FakeServiceTest, ServesConnectionsConcurrently) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The handler holds its connection until the promise is kept. It captures its own copy of the
  // shared future, so it does not depend on the local variable.
  service.on_operation("slow", [released](const HttpRequest &) {
    released.wait();
    return HttpResponse{.body = "slow"};
  });
  service.on_operation("quick", HttpResponse{.body = "quick"});

  // The slow request blocks its caller, so it runs on another thread and with a client of its own;
  // the fixture's client stays free for the quick one.
  std::future<FetchResult> slow =
      std::async(std::launch::async, [&] { return CurlClient().fetch(service.url(), post(request_for("slow"))); });
  // Without this wait the quick request could be answered before the slow one had even arrived,
  // and the test would pass on a service that takes one connection at a time.
  ASSERT_TRUE(service.wait_for_requests(1, 5s));
  // The first connection is still waiting for its answer.
  EXPECT_EQ(client.fetch(service.url(), post(request_for("quick"))).body, "quick");
  // This must come before slow.get(), which would otherwise wait for an answer that is itself
  // waiting for the promise.
  release.set_value();
  EXPECT_EQ(slow.get().body, "slow");
  EXPECT_EQ(service.connection_count(), 2u);
}

// A response framed each way, as seen on the wire and by a client.
struct FramingCase {
  const char *name;
  Framing framing;
  // Counts bytes of the body, not of its framing; nullopt sends the whole body. With 5, the
  // chunked form stops after "hell" and the "o" of the second chunk.
  std::optional<std::size_t> close_after;
  std::string wire_body;  // what follows the header fields
  bool complete;          // whether a client gets the whole body
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FramingCase; without it a failure would print the struct as raw bytes.
void PrintTo(const FramingCase &c, std::ostream *out) {
  *out << c.name;
}

class FramingTest : public ::testing::TestWithParam<FramingCase> {
 protected:
  FakeService service;
};

TEST_P(FramingTest, FramesTheBodyAndCutsItOffWhenAsked) {
  const FramingCase &c = GetParam();
  // A chunk size of 4 splits the 11 bytes into chunks of 4, 4 and 3, which the expected wire text
  // spells out. Framing by Content-Length leaves the size without effect.
  service.set_default(HttpResponse{.content_type = "text/plain",
                                   .body = "hello world",
                                   .framing = c.framing,
                                   .chunk_size = 4,
                                   .close_after = c.close_after});

  const std::string wire = raw_exchange(service.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto head_end = wire.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  // The 2 keeps the line end of the last header field, so the field is found even when it comes
  // last; the 4 below steps over the whole blank line to the body.
  EXPECT_THAT(wire.substr(0, head_end + 2),
              HasSubstr(c.framing == Framing::chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: 11\r\n"));
  EXPECT_EQ(wire.substr(head_end + 4), c.wire_body);

  const FetchResult fetched = CurlClient().fetch(service.url());
  // A body cut off must be an error to the client, not a short success, in either framing. The
  // bytes that came before the cut are still in the result.
  EXPECT_EQ(fetched.code == CURLE_OK, c.complete) << curl_easy_strerror(fetched.code);
  EXPECT_EQ(fetched.body, c.complete ? "hello world" : "hello");
}

INSTANTIATE_TEST_SUITE_P(
    Framings, FramingTest,
    ::testing::Values(FramingCase{"ContentLength", Framing::content_length, std::nullopt, "hello world", true},
                      FramingCase{"Chunked", Framing::chunked, std::nullopt,
                                  "4\r\nhell\r\n4\r\no wo\r\n3\r\nrld\r\n0\r\n\r\n", true},
                      FramingCase{"ContentLengthCutOff", Framing::content_length, 5, "hello", false},
                      FramingCase{"ChunkedCutOff", Framing::chunked, 5, "4\r\nhell\r\n4\r\no", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FakeServiceTest, DecodesChunkedRequestBodiesAndAnswersExpectContinue) {
  service.set_default(HttpResponse{.body = "done"});
  // Chunk sizes are hexadecimal: 9 bytes for "<E><Body>", then f, that is 15, for
  // "<a/></Body></E>". The extension after the semicolon and the trailer field after the last
  // chunk must be read past and stay out of the body.
  const std::string wire = raw_exchange(service.port(),
                                        "POST /s HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                        "Transfer-Encoding: chunked\r\n\r\n"
                                        "9;ext=1\r\n<E><Body>\r\nf\r\n<a/></Body></E>\r\n0\r\nTrailer: t\r\n\r\n");
  // The interim 100 response comes first and has no body; the final response follows on the same
  // connection.
  EXPECT_TRUE(wire.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << wire;
  EXPECT_TRUE(wire.ends_with("\r\n\r\ndone"));
  ASSERT_EQ(service.request_count(), 1u);
  EXPECT_EQ(service.requests()[0].body, "<E><Body><a/></Body></E>");
  EXPECT_EQ(service.requests()[0].soap_operation(), "a");
}

TEST_F(FakeServiceTest, DropsMalformedRequestsAndServesTheNextConnection) {
  service.set_default(HttpResponse{.body = "ok"});
  EXPECT_EQ(raw_exchange(service.port(), "nonsense\r\n\r\n"), "");
  // "12x" begins with digits but is not a number, so the request is refused whole rather than read
  // as 12 bytes. Refused requests get no answer and are not counted.
  EXPECT_EQ(raw_exchange(service.port(), "POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\nabc"), "");
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_EQ(client.fetch(service.url()).body, "ok");
}

TEST_F(FakeServiceTest, ServesGzipWhenAsked) {
  service.set_default(HttpResponse{.body = std::string(5000, 'a'), .gzip = true});
  const FetchResult fetched = client.fetch(service.url(), FetchOptions{.accept_gzip = true});
  // The header shows that the body travelled compressed; the client hands it over already decoded,
  // which is why it equals the original 5000 characters.
  EXPECT_THAT(fetched.headers, HasSubstr("Content-Encoding: gzip\r\n"));
  EXPECT_EQ(fetched.body, std::string(5000, 'a'));
}

TEST_F(FakeServiceTest, DelaysTheAnswerAndStopsWithoutWaitingItOut) {
  service.on_operation("slow", HttpResponse{.delay = 300ms});
  service.on_operation("stuck", HttpResponse{.delay = 1h});

  EXPECT_GE(client.fetch(service.url(), post(request_for("slow"))).seconds, 0.3);
  // The client gives up after 200 ms, but the request was recorded on arrival, before its delay
  // ran out, so the count below is 2.
  const FetchResult timed_out =
      CurlClient().fetch(service.url(), FetchOptions{.post = request_for("stuck"), .timeout_ms = 200});
  EXPECT_EQ(timed_out.code, CURLE_OPERATION_TIMEDOUT);
  service.stop();  // returns although a response is due only in an hour
  EXPECT_EQ(service.request_count(), 2u);
}

TEST_F(FakeServiceTest, ClosesWhenTheResponseSaysSo) {
  service.set_default(HttpResponse{.body = "x", .close_connection = true});
  client.fetch(service.url());
  // The same client has to connect again, since the first response closed its connection; kept
  // open, the count would be 1.
  const FetchResult second = client.fetch(service.url());
  EXPECT_THAT(second.headers, HasSubstr("Connection: close\r\n"));
  EXPECT_EQ(service.connection_count(), 2u);
}

// soap_body_element over envelopes written by hand.
struct BodyElementCase {
  const char *name;
  const char *xml;
  // The expected local name without its prefix; empty when no element is found.
  const char *element;
};

void PrintTo(const BodyElementCase &c, std::ostream *out) {
  *out << c.name;
}

class SoapBodyElementTest : public ::testing::TestWithParam<BodyElementCase> {};

TEST_P(SoapBodyElementTest, FindsTheFirstElementInsideTheBody) {
  EXPECT_EQ(soap_body_element(GetParam().xml), GetParam().element) << GetParam().xml;
}

// Only a Body directly inside the root element counts: one within the Header, or one that is
// itself the root, does not. The <after/> elements show that the search ends with the Body and
// does not run on to what follows it. Text that breaks off gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, SoapBodyElementTest,
    ::testing::Values(
        BodyElementCase{"Prefixed", "<S:Envelope><S:Body><ns1:login xmlns:ns1=\"u\"/></S:Body></S:Envelope>", "login"},
        BodyElementCase{"Unprefixed", "<Envelope><Body>\n  <login><a/></login></Body></Envelope>", "login"},
        BodyElementCase{"BodyInTheHeaderIgnored",
                        "<S:Envelope><S:Header><h:Body/><x/></S:Header><S:Body id=\"b\"><m:get/></S:Body>", "get"},
        BodyElementCase{"CommentsAndInstructionsSkipped",
                        "<?xml version=\"1.0\"?><!-- <S:Body> --><S:Envelope><S:Body><!-- <not:this/> -->"
                        "<?pi x?><m:get/></S:Body></S:Envelope>",
                        "get"},
        BodyElementCase{"BodyNotInAnEnvelope", "<S:Body><m:get/></S:Body>", ""},
        BodyElementCase{"EmptyBody", "<S:Envelope><S:Body></S:Body><after/></S:Envelope>", ""},
        BodyElementCase{"SelfClosingBody", "<S:Envelope><S:Body/><after/></S:Envelope>", ""},
        BodyElementCase{"NoBody", "<S:Envelope><S:Header><m:get/></S:Header></S:Envelope>", ""},
        BodyElementCase{"TruncatedTag", "<S:Envelope><S:Body><m:get", ""},
        BodyElementCase{"TruncatedComment", "<S:Envelope><S:Body><!-- unterminated", ""},
        BodyElementCase{"EmptyText", "", ""}, BodyElementCase{"Garbage", "<<<>>>", ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunelark::test
