// Blowfish, the 64-bit block cipher that protects the reference-data tables,
// used block by block (ECB) with the tables' block layout: bytes 0..3 of a block
// are the left half and bytes 4..7 the right half, each a little-endian word.
// The published description and its test vectors use big-endian halves; the
// block routines agree with them once the bytes of each half are reversed.
#ifndef TALVIK_REFDATA_BLOWFISH_H_
#define TALVIK_REFDATA_BLOWFISH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvik {

class Blowfish {
 public:
  static constexpr size_t kBlockSize = 8;

  // The initial state (the digits of pi), before any key.
  Blowfish();

  // Runs the key schedule from the initial state, taking the key bytes
  // cyclically. False, with the state untouched, for an empty key.
  bool setKey(const uint8_t* key, size_t length);
  bool setKey(std::string_view key);

  // One block as two 32-bit halves, changed in place.
  void encipherBlock(uint32_t& left, uint32_t& right) const;
  void decipherBlock(uint32_t& left, uint32_t& right) const;

  // Whole 8-byte blocks of `input` into `output` (which may be the same
  // buffer). A partial last block is deciphered as a whole block filled up
  // with zero bytes, and only its `length % 8` bytes are written: no byte past
  // `length` is ever read or written.
  void decipherBuffer(const uint8_t* input, uint8_t* output, size_t length) const;
  void encipherBuffer(const uint8_t* input, uint8_t* output, size_t length) const;

 private:
  uint32_t f(uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
  }
  template <bool kEncipher, int kLanes>
  void transformBlocks(const uint8_t* input, uint8_t* output) const;
  template <bool kEncipher>
  void transformBuffer(const uint8_t* input, uint8_t* output, size_t length) const;

  uint32_t p_[18];
  uint32_t s_[4][256];
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_BLOWFISH_H_
