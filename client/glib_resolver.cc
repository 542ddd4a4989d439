// GLib's default resolver, answered from the kept names.
#include "client/glib_resolver.h"

#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <string>
#include <type_traits>

#include "client/host_lookup.h"

namespace {

// The families a lookup's flags ask for: GLib's own connect asks IPv4 and IPv6 apart, and goes on
// with the first answered.
TunelarkHostLookup::Families families_of(GResolverNameLookupFlags flags) {
  if (flags & G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY)
    return TunelarkHostLookup::Families::ipv4;
  if (flags & G_RESOLVER_NAME_LOOKUP_FLAGS_IPV6_ONLY)
    return TunelarkHostLookup::Families::ipv6;
  return TunelarkHostLookup::Families::both;
}

// A name lookup's question and its lookup of the kept names, kept by the lookup's task.
struct Question {
  Question(const gchar *name, GResolverNameLookupFlags flags) : host(name), lookup(name, families_of(flags)) {}
  std::string host;
  TunelarkHostLookup lookup;
};

}  // namespace

struct TunelarkKeptResolver {
  GResolver parent;
  GResolver *previous;  // the default it replaced, which does every other lookup; owned
};

struct TunelarkKeptResolverClass {
  GResolverClass parent_class;
};

G_DEFINE_TYPE(TunelarkKeptResolver, tunelark_kept_resolver, G_TYPE_RESOLVER)

namespace {

// Waits for the question's answer until `cancellable` is cancelled; whether it came.
bool wait_for_answer(Question &question, GCancellable *cancellable) {
  GPollFD cancel{-1, 0, 0};
  const bool watched = cancellable != nullptr && g_cancellable_make_pollfd(cancellable, &cancel);
  // No bound of its own: the lookup's owner cancels it (a pipeline that stops, a request's end).
  const bool answered = question.lookup.wait(std::chrono::hours(24), watched ? cancel.fd : -1);
  if (watched)
    g_cancellable_release_fd(cancellable);
  return answered;
}

// GLib's error for getaddrinfo's, as GLib's own resolver tells them: a temporary failure stays one.
GResolverError error_of(int error) {
  switch (error) {
    case EAI_AGAIN:
      return G_RESOLVER_ERROR_TEMPORARY_FAILURE;
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
    case EAI_FAIL:
      return G_RESOLVER_ERROR_NOT_FOUND;
    default:
      return G_RESOLVER_ERROR_INTERNAL;
  }
}

// The lookup's addresses, in the order it gives them; NULL with `error` set when there are none.
GList *addresses_of(Question &question, GError **error) {
  const TunelarkAddresses addresses = question.lookup.addresses();
  GList *found = nullptr;
  for (const addrinfo *address = addresses.get(); address != nullptr; address = address->ai_next) {
    GSocketAddress *socket_address = g_socket_address_new_from_native(address->ai_addr, address->ai_addrlen);
    if (G_IS_INET_SOCKET_ADDRESS(socket_address))
      found =
          g_list_prepend(found, g_object_ref(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(socket_address))));
    if (socket_address != nullptr)
      g_object_unref(socket_address);
  }
  if (found == nullptr)
    g_set_error(error, G_RESOLVER_ERROR, error_of(question.lookup.error()), "No address for “%s”",
                question.host.c_str());
  return g_list_reverse(found);
}

GList *answer(Question &question, GCancellable *cancellable, GError **error) {
  if (!wait_for_answer(question, cancellable)) {
    if (!g_cancellable_set_error_if_cancelled(cancellable, error))
      g_set_error(error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, "No answer for “%s”",
                  question.host.c_str());
    return nullptr;
  }
  return addresses_of(question, error);
}

GList *lookup_by_name_with_flags(GResolver *, const gchar *host, GResolverNameLookupFlags flags,
                                 GCancellable *cancellable, GError **error) {
  Question question(host, flags);
  return answer(question, cancellable, error);
}

GList *lookup_by_name(GResolver *resolver, const gchar *host, GCancellable *cancellable, GError **error) {
  return lookup_by_name_with_flags(resolver, host, G_RESOLVER_NAME_LOOKUP_FLAGS_DEFAULT, cancellable, error);
}

void free_addresses(gpointer addresses) {
  g_resolver_free_addresses(static_cast<GList *>(addresses));
}

// The task's answer, given from a thread of GLib's pool while the resolution is under way.
void answer_in_thread(GTask *task, gpointer, gpointer data, GCancellable *cancellable) {
  GError *error = nullptr;
  GList *found = answer(*static_cast<Question *>(data), cancellable, &error);
  if (found == nullptr)
    g_task_return_error(task, error);
  else
    g_task_return_pointer(task, found, free_addresses);
}

void lookup_by_name_with_flags_async(GResolver *resolver, const gchar *host, GResolverNameLookupFlags flags,
                                     GCancellable *cancellable, GAsyncReadyCallback callback, gpointer user_data) {
  GTask *task = g_task_new(resolver, cancellable, callback, user_data);
  g_task_set_source_tag(task, reinterpret_cast<gpointer>(lookup_by_name_with_flags_async));
  auto *question = new Question(host, flags);
  g_task_set_task_data(task, question, [](gpointer data) { delete static_cast<Question *>(data); });
  if (question->lookup.ready()) {
    answer_in_thread(task, nullptr, question, cancellable);
  } else {
    // A cancelled lookup returns at once and leaves the resolutions to their threads.
    g_task_set_return_on_cancel(task, TRUE);
    g_task_run_in_thread(task, answer_in_thread);
  }
  g_object_unref(task);
}

void lookup_by_name_async(GResolver *resolver, const gchar *host, GCancellable *cancellable,
                          GAsyncReadyCallback callback, gpointer user_data) {
  lookup_by_name_with_flags_async(resolver, host, G_RESOLVER_NAME_LOOKUP_FLAGS_DEFAULT, cancellable, callback,
                                  user_data);
}

GList *lookup_by_name_finish(GResolver *resolver, GAsyncResult *result, GError **error) {
  g_return_val_if_fail(g_task_is_valid(result, resolver), nullptr);
  return static_cast<GList *>(g_task_propagate_pointer(G_TASK(result), error));
}

// A lookup slot that calls the same slot of the default the resolver replaced. An asynchronous
// lookup's result comes from that resolver, whose own finish the forwarded finish calls.
template <typename Slot>
struct Forwarder;
template <typename Result, typename... Args>
struct Forwarder<Result (*)(GResolver *, Args...)> {
  template <Result (*GResolverClass::*slot)(GResolver *, Args...)>
  static Result to_previous(GResolver *resolver, Args... args) {
    GResolver *previous = reinterpret_cast<TunelarkKeptResolver *>(resolver)->previous;
    return (G_RESOLVER_GET_CLASS(previous)->*slot)(previous, args...);
  }
};

template <auto slot>
void forward(GResolverClass *klass) {
  using Slot = std::remove_reference_t<decltype(klass->*slot)>;
  klass->*slot = &Forwarder<Slot>::template to_previous<slot>;
}

}  // namespace

static void tunelark_kept_resolver_init(TunelarkKeptResolver *) {}

static void tunelark_kept_resolver_finalize(GObject *object) {
  g_clear_object(&reinterpret_cast<TunelarkKeptResolver *>(object)->previous);
  G_OBJECT_CLASS(tunelark_kept_resolver_parent_class)->finalize(object);
}

static void tunelark_kept_resolver_class_init(TunelarkKeptResolverClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = tunelark_kept_resolver_finalize;
  GResolverClass *resolver_class = G_RESOLVER_CLASS(klass);
  resolver_class->lookup_by_name = lookup_by_name;
  resolver_class->lookup_by_name_async = lookup_by_name_async;
  resolver_class->lookup_by_name_finish = lookup_by_name_finish;
  resolver_class->lookup_by_name_with_flags = lookup_by_name_with_flags;
  resolver_class->lookup_by_name_with_flags_async = lookup_by_name_with_flags_async;
  resolver_class->lookup_by_name_with_flags_finish = lookup_by_name_finish;
  forward<&GResolverClass::lookup_by_address>(resolver_class);
  forward<&GResolverClass::lookup_by_address_async>(resolver_class);
  forward<&GResolverClass::lookup_by_address_finish>(resolver_class);
  forward<&GResolverClass::lookup_service>(resolver_class);
  forward<&GResolverClass::lookup_service_async>(resolver_class);
  forward<&GResolverClass::lookup_service_finish>(resolver_class);
  forward<&GResolverClass::lookup_records>(resolver_class);
  forward<&GResolverClass::lookup_records_async>(resolver_class);
  forward<&GResolverClass::lookup_records_finish>(resolver_class);
}

void tunelark_glib_resolver_install() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    auto *resolver = static_cast<TunelarkKeptResolver *>(g_object_new(tunelark_kept_resolver_get_type(), nullptr));
    resolver->previous = g_resolver_get_default();
    g_resolver_set_default(G_RESOLVER(resolver));
    g_object_unref(resolver);
  });
}
