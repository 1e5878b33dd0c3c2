#include "model/kept_texts.h"

#include <algorithm>

namespace talvik {

std::string_view KeptTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  for (const std::string_view kept : recent_) {
    if (kept == text) return kept;
  }
  if (text.size() > size_ - used_) {
    // Most records keep a few texts: the blocks grow from a small one. A text
    // longer than a block has one of its own.
    const size_t block = std::min(kFirstBlockSize << blocks_.size(), kBlockSize);
    size_ = std::max(text.size(), block);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
    used_ = 0;
  }
  char* const at = blocks_.back().get() + used_;
  std::copy(text.begin(), text.end(), at);
  used_ += text.size();
  const std::string_view kept(at, text.size());
  recent_[nextRecent_] = kept;
  nextRecent_ = (nextRecent_ + 1) % kRecent;
  return kept;
}

}  // namespace talvik
