/*
 * Encodes batches and results as frames, a length followed by the payload, and decodes them again.
 * The small fields go into the frame itself; the bulk, a batch's text or a result's output, goes
 * into a shared slot when there is one with room for it. A writer and its decoder must handle the
 * fields in the same order, since nothing in a frame names them. A frame whose bulk lies in a slot
 * can be decoded only while that slot still holds those bytes.
 */
#include "host/batch/batch_wire.h"

#include <cstdint>
#include <cstring>

namespace talvik::host {

namespace {

// Both ends are the same program on the same machine: native byte order.
void PutNumber(std::string& out, uint64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out.append(text);
}

// How the bulk of a frame is written: in the frame, or its size alone with
// the bytes in the slot.
enum class BulkPlace : uint64_t { kInFrame = 0, kInSlot = 1 };

void PutBulk(std::string& out, std::string_view bulk, char* slotBytes, size_t room) {
  // Bulk larger than the slot travels in the frame, so the slot's size puts no limit on a batch or
  // result.
  if (slotBytes == nullptr || bulk.size() > room) {
    PutNumber(out, static_cast<uint64_t>(BulkPlace::kInFrame));
    PutText(out, bulk);
    return;
  }
  PutNumber(out, static_cast<uint64_t>(BulkPlace::kInSlot));
  PutNumber(out, bulk.size());
  std::memcpy(slotBytes, bulk.data(), bulk.size());
}

// False for a missing set of slots or an index outside it; the writers then put the bulk in the
// frame.
bool ValidSlot(FrameSlot slot) {
  return slot.slots != nullptr && slot.index >= 0 &&
         static_cast<size_t>(slot.index) < slot.slots->count();
}

// The slot number a frame carries when it has none.
constexpr uint64_t kNoSlot = UINT64_MAX;

// Takes fields off the front of a frame. A read that finds too few bytes left returns false, and
// the fields read before it keep their new values.
class FrameReader {
 public:
  explicit FrameReader(std::string_view frame) : rest_(frame) {}

  bool number(uint64_t& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  bool text(std::string& value) {
    uint64_t size = 0;
    // The size is compared with what is left before any byte is copied.
    if (!number(size) || size > rest_.size()) return false;
    value.assign(rest_.data(), size);
    rest_.remove_prefix(size);
    return true;
  }
  // The bulk, from the frame or from `slotBytes` (null: the frame has no
  // slot), which holds at most `room` bytes.
  bool bulk(std::string& value, const char* slotBytes, size_t room) {
    uint64_t place = 0;
    if (!number(place)) return false;
    if (place == static_cast<uint64_t>(BulkPlace::kInFrame)) return text(value);
    uint64_t size = 0;
    // A place other than the two known ones is refused. The size is checked against the slot's
    // room because these bytes lie outside the frame, whose own length says nothing about them.
    if (place != static_cast<uint64_t>(BulkPlace::kInSlot) || slotBytes == nullptr ||
        !number(size) || size > room) {
      return false;
    }
    value.assign(slotBytes, size);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Reserves the length field and fills it in once the payload is written.
template <typename Write>
void AppendFrame(std::string& out, Write write) {
  const size_t start = out.size();
  PutNumber(out, 0);
  write();
  // The length does not count its own field: a payload of 40 bytes gives 40 in a frame of 48.
  // Measuring from `start` allows earlier frames to stand in `out`, and data() is taken after the
  // write because appending may have moved the buffer.
  const uint64_t length = out.size() - start - sizeof(uint64_t);
  std::memcpy(out.data() + start, &length, sizeof length);
}

}  // namespace

void AppendBatchFrame(const Batch& batch, std::string& out, FrameSlot slot) {
  const bool valid = ValidSlot(slot);
  AppendFrame(out, [&] {
    PutNumber(out, batch.sequence);
    PutNumber(out, batch.firstLine);
    PutNumber(out, batch.oversizedLines.size());
    for (uint64_t line : batch.oversizedLines) PutNumber(out, line);
    PutText(out, batch.warnings);
    // A batch frame names its slot. A result frame does not, so its decoder has to be given the
    // slot by the caller.
    PutNumber(out, valid ? static_cast<uint64_t>(slot.index) : kNoSlot);
    PutBulk(out, batch.text, valid ? slot.slots->input(slot.index) : nullptr,
            SharedSlots::kInputBytes);
  });
}

void AppendResultFrame(const BatchResult& result, std::string& out, FrameSlot slot) {
  const bool valid = ValidSlot(slot);
  AppendFrame(out, [&] {
    PutNumber(out, result.sequence);
    PutText(out, result.stats.encode());
    PutText(out, result.warnings);
    PutText(out, result.tally);
    PutBulk(out, result.output, valid ? slot.slots->output(slot.index) : nullptr,
            SharedSlots::kOutputBytes);
  });
}

// Returns 0 while the frame is still incomplete. With a length of 12, 19 bytes give 0, and 20 or
// more give 20, whatever follows.
size_t CompleteFrameSize(std::string_view bytes) {
  uint64_t length = 0;
  if (bytes.size() < sizeof length) return 0;
  std::memcpy(&length, bytes.data(), sizeof length);
  // Subtracting from the size already checked avoids the overflow that adding to a huge length
  // could cause.
  if (bytes.size() - sizeof length < length) return 0;
  return sizeof length + length;
}

bool DecodeBatchFrame(std::string_view frame, Batch& batch, FrameSlot* slot) {
  if (frame.size() < sizeof(uint64_t)) return false;
  FrameReader reader(frame.substr(sizeof(uint64_t)));
  uint64_t count = 0;
  if (!reader.number(batch.sequence) || !reader.number(batch.firstLine) || !reader.number(count)) {
    return false;
  }
  batch.oversizedLines.clear();
  // A count larger than the frame can hold ends at the first number that is not there.
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t line = 0;
    if (!reader.number(line)) return false;
    batch.oversizedLines.push_back(line);
  }
  uint64_t index = kNoSlot;
  if (!reader.text(batch.warnings) || !reader.number(index)) return false;
  FrameSlot named;
  if (index != kNoSlot) {
    // A slot number is refused when the caller passes no slots, and one beyond int is refused
    // before the cast could change it.
    if (slot == nullptr || index > INT32_MAX) return false;
    named = {slot->slots, static_cast<int>(index)};
    if (!ValidSlot(named)) return false;
  }
  // Reported before the bulk is read, so `slot` is updated even when decoding then fails.
  if (slot != nullptr) slot->index = named.index;
  const char* slotBytes = ValidSlot(named) ? named.slots->input(named.index) : nullptr;
  return reader.bulk(batch.text, slotBytes, SharedSlots::kInputBytes) && reader.done();
}

bool DecodeResultFrame(std::string_view frame, BatchResult& result, FrameSlot slot) {
  if (frame.size() < sizeof(uint64_t)) return false;
  FrameReader reader(frame.substr(sizeof(uint64_t)));
  std::string stats;
  const char* slotBytes = ValidSlot(slot) ? slot.slots->output(slot.index) : nullptr;
  // The chain reads strictly from left to right and stops at the first failure, which can leave
  // `result` partly filled. Bytes left over at the end also make it fail.
  return reader.number(result.sequence) && reader.text(stats) && result.stats.decode(stats) &&
         reader.text(result.warnings) && reader.text(result.tally) &&
         reader.bulk(result.output, slotBytes, SharedSlots::kOutputBytes) && reader.done();
}

}  // namespace talvik::host
