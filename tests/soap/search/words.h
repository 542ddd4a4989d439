// A string array over texts that the test owns, as the client passes its search words.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "soap/common/records.h"

namespace tunelark::soap::search::test {

class Words {
 public:
  Words(std::initializer_list<const char *> words) : texts_(words.begin(), words.end()) {
    items_.reserve(texts_.size() + 1);  // a non-null item pointer even with no words
    for (std::string &text : texts_) {
      items_.push_back(text.data());
    }
    array_ = {items_.data(), static_cast<int>(items_.size())};
  }
  Words(const Words &) = delete;
  Words &operator=(const Words &) = delete;

  ArrayOf_xsd__string *get() { return &array_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char *> items_;
  ArrayOf_xsd__string array_{};
};

}  // namespace tunelark::soap::search::test
