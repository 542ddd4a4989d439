// The call procedure every call function runs: mark, count, send, receive the response or a
// Fault, read trailing multi-referenced values, copy a primitive result, close.
#include <cstring>
#include <string>

#include "soap/common/envelope.h"
#include "soap/common/internal.h"
#include "soap/common/records.h"
#include "soap/common/settings.h"

namespace tunelark::soap {
namespace {

// Writes the whole request message; run once counting and once sending.
int write_message(struct soap *soap, const Unit &unit, int op, const void *request) {
  if (soap_envelope_begin_out(soap) || soap_putheader(soap) || soap_body_begin_out(soap) ||
      put_request(soap, unit, op, request) || soap_body_end_out(soap) || soap_envelope_end_out(soap)) {
    return soap->error;
  }
  return SOAP_OK;
}

// Receives the response (or a Fault) into `target` and closes; returns the call's status.
int receive(struct soap *soap, const Unit &unit, int op, void *target) {
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap)) {
    return soap_closesock(soap);
  }
  MessageNames names;
  message_names(unit, op, names);
  if (read_response(soap, unit, op, names.response, target, nullptr)) {
    get_independent(soap, &unit);
  }
  if (soap->error) {
    if (soap->error == SOAP_TAG_MISMATCH && soap->level == 2) {
      return receive_fault(soap);
    }
    return soap_closesock(soap);
  }
  // An error here stays in the context; closing returns it. Ending the receive resolves references.
  (void)(soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap));
  return soap_closesock(soap);
}

// Ends a failed call: a kept-alive connection may still hold the rest of the answer, so the next
// call must not read on from it. Closes the connection and keeps the call's status.
int drop_connection(struct soap *soap) {
  const int status = soap->error;
  close_connection(soap);
  return soap->error = status;
}

// Storage for a primitive result while the message is read; copied out only at the end.
union PrimitiveResult {
  char *text;
  xsd__boolean boolean;
  int number;
  LONG64 long_number;
  time_t time;
  xsd__base64Binary data;
};

// How far one exchange got before it failed.
struct Progress {
  bool connected = false;     // it had a connection: the request went out, or began to
  bool answer_began = false;  // a byte of an answer came
  // What the connection source saw (none without one): the client's own end stopped the request
  // before any byte of it was written, or the connection was lost.
  bool went_nowhere = false;
  bool lost = false;
};

// Asks the connection source what it saw of the exchange that failed; asking forgets it, so the
// next exchange on the context starts afresh.
void ask_source(struct soap *soap, Progress &progress) {
  if (ConnectionSource *source = connection_source(soap)) {
    progress.went_nowhere = source->ended_before_request(soap);
    progress.lost = source->connection_lost(soap);
  }
}

// Sends the request once and reads its answer into `result`: 0 or the error code. `progress`
// tells whether a connection was made (a failed connect, tunnel or handshake makes none),
// whether any byte of an answer came (the runtime counts the bytes it receives from the start
// of the answer) and what the connection source saw.
int exchange(struct soap *soap, const Unit &unit, int op, const char *endpoint, const char *action, const void *request,
             void *result, Progress &progress) {
  const Result &r = unit.operations[op].result;
  const bool record_result = r.kind == Kind::Record || r.kind == Kind::Array;
  const std::size_t result_size = record_result ? sizeof(void *) : value_size(&unit, r.kind, r.nested);
  progress = Progress{};
  // The runtime writes SOAP-ENV:encodingStyle on the Body element rather than on the request
  // element; the meaning is the same. "" selects the SOAP 1.1 encoding of the namespace table.
  soap->encodingStyle = "";
  soap_begin(soap);
  soap_serializeheader(soap);
  mark_request(soap, unit, op, request);
  if (soap_begin_count(soap)) {
    return soap->error;
  }
  if ((soap->mode & SOAP_IO_LENGTH) && write_message(soap, unit, op, request)) {
    return soap->error;
  }
  if (soap_end_count(soap)) {
    return soap->error;
  }
  const bool sent = !soap_connect(soap, endpoint, action);
  // A failed open leaves no socket; a failed write leaves its connection until it is dropped.
  progress.connected = soap_valid_socket(soap->socket);
  if (!sent || write_message(soap, unit, op, request) || soap_end_send(soap)) {
    soap_closesock(soap);
    ask_source(soap, progress);
    return drop_connection(soap);
  }
  // The result location is cleared once the request is out; a record or array result is read
  // straight into the caller's response record, a primitive one only copied at the end.
  PrimitiveResult primitive;
  std::memset(&primitive, 0, sizeof primitive);
  if (result) {
    std::memset(result, 0, result_size);
  }
  void *target = record_result && result ? result : &primitive;
  const int status = receive(soap, unit, op, target);
  progress.answer_began = soap->count > 0;
  if (status) {
    ask_source(soap, progress);
    drop_connection(soap);
  }
  if (result) {
    if (status) {
      // A failed read may leave a half-read result, or a pending reference in the first field.
      std::memset(result, 0, result_size);
    } else if (!record_result) {
      std::memcpy(result, &primitive, result_size);
    }
  }
  return status;
}

}  // namespace

void close_connection(struct soap *soap) {
  soap->keep_alive = 0;
  if ((soap_valid_socket(soap->socket) || soap->ssl != nullptr) && soap->fclose != nullptr)
    soap->fclose(soap);
  soap->socket = SOAP_INVALID_SOCKET;
}

void set_connection_source(struct soap *soap, ConnectionSource *source) {
  soap->user = source;
}

ConnectionSource *connection_source(const struct soap *soap) {
  return static_cast<ConnectionSource *>(soap->user);
}

bool reuse_kept_connection(struct soap *soap, const char *endpoint) {
  std::string host = soap->host;
  int port = soap->port;
  soap_set_endpoint(soap, endpoint);
  if (!soap_valid_socket(soap->socket)) {
    ConnectionSource *source = connection_source(soap);
    if (source == nullptr || !source->attach_kept_connection(soap))
      return false;
    // An attached connection goes to the endpoint's own host and port.
    host = soap->host;
    port = soap->port;
    soap->keep_alive = -1;
  }
  const bool usable =
      soap->keep_alive && host == soap->host && port == soap->port && (!soap->fpoll || soap->fpoll(soap) == SOAP_OK);
  soap->error = SOAP_OK;
  if (!usable)
    close_connection(soap);
  return usable;
}

int call(struct soap *soap, const Unit &unit, int op, const char *endpoint, const char *action, const void *request,
         void *result) {
  std::string default_endpoint_text;
  if (!endpoint) {
    default_endpoint_text = default_endpoint(unit);
    endpoint = default_endpoint_text.c_str();
  }
  if (!action) {
    action = "";  // a null action would send no SOAPAction header at all
  }
  // A connection may be lost with the answer, unseen until a call fails on it: a kept one closed
  // or gone while it was idle, a new one that the server or a front resets as the answer comes.
  // When a call's connection, kept or new, was lost before any byte of an answer came (a reset,
  // an end of stream, a failed write, or a bound that ran out while the peer's TCP had not
  // acknowledged the whole request: a path that died unseen), and the operation only reads, it
  // goes out once more on a new connection; once in all, and never when its caller asks again
  // itself. A bound that ran out on a live connection that took the request is no such loss: the
  // server may still be working on it, and asking again would make the user wait twice and a
  // slow server answer twice. Nor is a failed connect, tunnel or handshake: no connection was
  // made, and asking again would only double the wait for a host that is down. A request that
  // the client's own end of its connection stopped before any byte of it went (a change of
  // network) went nowhere: it goes once more whatever it does. Any other failure stands: an
  // answer that began, or a change.
  const bool reused = reuse_kept_connection(soap, endpoint);
  Progress progress;
  const int status = exchange(soap, unit, op, endpoint, action, request, result, progress);
  if (status == SOAP_OK || progress.answer_began)
    return status;
  if (!progress.went_nowhere) {
    if (!progress.connected)
      return status;
    // Lost or silent, a kept connection's way is most likely gone for the others too.
    if (ConnectionSource *source = connection_source(soap); reused && source != nullptr)
      source->kept_connection_silent(soap);
    const Operation &operation = unit.operations[op];
    if (!progress.lost || !operation.only_reads || operation.asked_again_by_caller)
      return status;
  }
  return exchange(soap, unit, op, endpoint, action, request, result, progress);
}

}  // namespace tunelark::soap
