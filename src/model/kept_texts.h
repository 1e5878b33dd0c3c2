// KeptTexts: texts kept for as long as their owner lives (the words of a
// trace's notes on codes), side by side in blocks, so that keeping one seldom
// takes memory of its own and a view of one stays valid as more are kept.
// Many codes share the words of their note: a text equal to one of the last
// few kept is kept once.
#ifndef TALVIK_MODEL_KEPT_TEXTS_H_
#define TALVIK_MODEL_KEPT_TEXTS_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace talvik {

class KeptTexts {
 public:
  // The kept copy of `text`; empty for an empty text.
  std::string_view keep(std::string_view text);

 private:
  static constexpr size_t kFirstBlockSize = 256;
  static constexpr size_t kBlockSize = 4096;
  static constexpr size_t kRecent = 8;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;  // of the last block
  size_t size_ = 0;
  std::array<std::string_view, kRecent> recent_;
  size_t nextRecent_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_KEPT_TEXTS_H_
