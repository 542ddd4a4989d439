// A SOAP context for tests, made like the client's (UTF-8 strings) and wired to an in-memory
// transport, freed with everything it allocated.
#pragma once

#include <memory>
#include <string>

#include <stdsoap2.h>

#include "tests/support/memory/memory_transport.h"

namespace tunelark::test {

// Owns a context with a namespace table and its in-memory transport.
class SoapContext {
 public:
  explicit SoapContext(const struct Namespace *table)
      : soap_(soap_new1(SOAP_C_UTFSTRING)), transport_(std::make_unique<MemoryTransport>(soap_)) {
    soap_set_namespaces(soap_, table);
  }
  ~SoapContext() {
    transport_.reset();
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
  }
  SoapContext(const SoapContext &) = delete;
  SoapContext &operator=(const SoapContext &) = delete;

  struct soap *get() const {
    return soap_;
  }
  operator struct soap *() const { return soap_; }
  MemoryTransport &transport() { return *transport_; }

 private:
  struct soap *soap_;
  std::unique_ptr<MemoryTransport> transport_;
};

// A SOAP 1.1 envelope around a Body text, declaring the prefixes a test uses on the wire.
inline std::string envelope(const std::string &body, const std::string &extra_namespaces = "",
                            const std::string &header = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " +
         extra_namespaces + ">" + header +
         "<soapenv:Body soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + body +
         "</soapenv:Body></soapenv:Envelope>";
}

}  // namespace tunelark::test
