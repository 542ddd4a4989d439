/*
 * Converts between D-Bus message arguments and C++ values in both directions, using libdbus
 * iterators. Reading walks the top-level arguments and turns each into one text with a type
 * prefix; writing visits each variant and appends the matching D-Bus type. The two directions
 * share no state.
 */
#include "tests/support/peers/dbus_args.h"

#include <type_traits>

namespace tunelark::test {

namespace {

std::string describe_arg(DBusMessageIter *iter) {
  int type = dbus_message_iter_get_arg_type(iter);
  switch (type) {
    case DBUS_TYPE_STRING: {
      const char *text = nullptr;
      dbus_message_iter_get_basic(iter, &text);
      return std::string("s:") + text;
    }
    case DBUS_TYPE_INT32: {
      dbus_int32_t value = 0;
      dbus_message_iter_get_basic(iter, &value);
      return "i:" + std::to_string(value);
    }
    case DBUS_TYPE_BOOLEAN: {
      dbus_bool_t value = FALSE;
      dbus_message_iter_get_basic(iter, &value);
      return value ? "b:true" : "b:false";
    }
    case DBUS_TYPE_DOUBLE: {
      double value = 0;
      dbus_message_iter_get_basic(iter, &value);
      // std::to_string prints six decimals, so 0.25 becomes "d:0.250000" and smaller differences
      // are lost.
      return "d:" + std::to_string(value);
    }
    case DBUS_TYPE_ARRAY: {
      // The element type comes from the signature, so an empty string list still passes and gives
      // "as:[]".
      if (dbus_message_iter_get_element_type(iter) != DBUS_TYPE_STRING)
        return "?:a";
      std::string text = "as:[";
      DBusMessageIter item;
      dbus_message_iter_recurse(iter, &item);
      // Past the last element the type is DBUS_TYPE_INVALID, which ends the loop.
      for (bool first = true; dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING; first = false) {
        const char *value = nullptr;
        dbus_message_iter_get_basic(&item, &value);
        text += (first ? "" : ", ") + std::string(value);
        dbus_message_iter_next(&item);
      }
      return text + "]";
    }
    default:
      // Type codes are ASCII characters: a uint32 argument gives "?:u".
      return "?:" + std::string(1, static_cast<char>(type));
  }
}

}  // namespace

std::vector<std::string> describe_args(DBusMessage *message) {
  std::vector<std::string> args;
  DBusMessageIter iter;
  // False means no arguments; the do loop below needs a valid first one.
  if (!dbus_message_iter_init(message, &iter))
    return args;
  do {
    args.push_back(describe_arg(&iter));
  } while (dbus_message_iter_next(&iter));
  return args;
}

bool append_args(DBusMessage *message, const std::vector<DbusArg> &args) {
  DBusMessageIter iter;
  dbus_message_iter_init_append(message, &iter);
  for (const DbusArg &arg : args) {
    // Stops at the first failure, with the earlier arguments already in the message.
    bool appended = std::visit(
        [&](const auto &value) -> bool {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // libdbus takes the address of the value, for a string that of the char pointer.
            const char *text = value.c_str();
            return dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &text);
          } else if constexpr (std::is_same_v<T, int32_t>) {
            dbus_int32_t number = value;
            return dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &number);
          } else if constexpr (std::is_same_v<T, bool>) {
            // dbus_bool_t is wider than bool, so libdbus must not be given the bool's own address.
            dbus_bool_t flag = value;
            return dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &flag);
          } else {
            double number = value;
            return dbus_message_iter_append_basic(&iter, DBUS_TYPE_DOUBLE, &number);
          }
        },
        arg);
    if (!appended)
      return false;
  }
  return true;
}

}  // namespace tunelark::test
