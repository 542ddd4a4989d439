// Field types of a plain aggregate (a request record), found at compile time, so that a call
// function's parameter list can be derived from its request record alone.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace tunelark::soap::detail {

// Converts to any field type; used only in unevaluated aggregate initialisations.
struct AnyField {
  template <class T>
  operator T() const noexcept;
};

// Number of fields of aggregate T.
template <class T, class... A>
consteval std::size_t field_count() {
  if constexpr (requires { T{A{}..., AnyField{}}; }) {
    return field_count<T, A..., AnyField>();
  } else {
    return sizeof...(A);
  }
}

template <class... M>
std::tuple<std::remove_cvref_t<M>...> tuple_of(const M &...);

// std::tuple of the field types of aggregate T (up to 20 fields).
template <class T>
auto field_tuple(const T &t) {
  constexpr std::size_t n = field_count<T>();
  static_assert(n >= 1 && n <= 20, "request records hold 1 to 20 fields");
  if constexpr (n == 1) {
    const auto &[a] = t;
    return tuple_of(a);
  } else if constexpr (n == 2) {
    const auto &[a, b] = t;
    return tuple_of(a, b);
  } else if constexpr (n == 3) {
    const auto &[a, b, c] = t;
    return tuple_of(a, b, c);
  } else if constexpr (n == 4) {
    const auto &[a, b, c, d] = t;
    return tuple_of(a, b, c, d);
  } else if constexpr (n == 5) {
    const auto &[a, b, c, d, e] = t;
    return tuple_of(a, b, c, d, e);
  } else if constexpr (n == 6) {
    const auto &[a, b, c, d, e, f] = t;
    return tuple_of(a, b, c, d, e, f);
  } else if constexpr (n == 7) {
    const auto &[a, b, c, d, e, f, g] = t;
    return tuple_of(a, b, c, d, e, f, g);
  } else if constexpr (n == 8) {
    const auto &[a, b, c, d, e, f, g, h] = t;
    return tuple_of(a, b, c, d, e, f, g, h);
  } else if constexpr (n == 9) {
    const auto &[a, b, c, d, e, f, g, h, i] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i);
  } else if constexpr (n == 10) {
    const auto &[a, b, c, d, e, f, g, h, i, j] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j);
  } else if constexpr (n == 11) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k);
  } else if constexpr (n == 12) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l);
  } else if constexpr (n == 13) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m);
  } else if constexpr (n == 14) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o);
  } else if constexpr (n == 15) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p);
  } else if constexpr (n == 16) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q);
  } else if constexpr (n == 17) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r);
  } else if constexpr (n == 18) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s);
  } else if constexpr (n == 19) {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s, u] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s, u);
  } else {
    const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s, u, v] = t;
    return tuple_of(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s, u, v);
  }
}

template <class T>
using field_types_t = decltype(field_tuple(std::declval<const T &>()));

// A call function takes a text parameter as const char*; the request record holds char*.
template <class F>
using param_t = std::conditional_t<std::is_same_v<F, char *>, const char *, F>;

template <class F>
F to_field(param_t<F> value) {
  if constexpr (std::is_same_v<F, char *>) {
    return const_cast<char *>(value);  // never written through: the request is only serialised
  } else {
    return value;
  }
}

}  // namespace tunelark::soap::detail
