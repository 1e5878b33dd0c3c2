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
    if (!number(size) || size > rest_.size()) return false;
    value.assign(rest_.data(), size);
    rest_.remove_prefix(size);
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
  const uint64_t length = out.size() - start - sizeof(uint64_t);
  std::memcpy(out.data() + start, &length, sizeof length);
}

}  // namespace

void AppendBatchFrame(const Batch& batch, std::string& out) {
  AppendFrame(out, [&] {
    PutNumber(out, batch.sequence);
    PutNumber(out, batch.firstLine);
    PutNumber(out, batch.oversizedLines.size());
    for (uint64_t line : batch.oversizedLines) PutNumber(out, line);
    PutText(out, batch.warnings);
    PutText(out, batch.text);
  });
}

void AppendResultFrame(const BatchResult& result, std::string& out) {
  AppendFrame(out, [&] {
    PutNumber(out, result.sequence);
    PutText(out, result.stats.encode());
    PutText(out, result.warnings);
    PutText(out, result.tally);
    PutText(out, result.output);
  });
}

size_t CompleteFrameSize(std::string_view bytes) {
  uint64_t length = 0;
  if (bytes.size() < sizeof length) return 0;
  std::memcpy(&length, bytes.data(), sizeof length);
  if (bytes.size() - sizeof length < length) return 0;
  return sizeof length + length;
}

bool DecodeBatchFrame(std::string_view frame, Batch& batch) {
  if (frame.size() < sizeof(uint64_t)) return false;
  FrameReader reader(frame.substr(sizeof(uint64_t)));
  uint64_t count = 0;
  if (!reader.number(batch.sequence) || !reader.number(batch.firstLine) || !reader.number(count)) {
    return false;
  }
  batch.oversizedLines.clear();
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t line = 0;
    if (!reader.number(line)) return false;
    batch.oversizedLines.push_back(line);
  }
  return reader.text(batch.warnings) && reader.text(batch.text) && reader.done();
}

bool DecodeResultFrame(std::string_view frame, BatchResult& result) {
  if (frame.size() < sizeof(uint64_t)) return false;
  FrameReader reader(frame.substr(sizeof(uint64_t)));
  std::string stats;
  return reader.number(result.sequence) && reader.text(stats) && result.stats.decode(stats) &&
         reader.text(result.warnings) && reader.text(result.tally) && reader.text(result.output) &&
         reader.done();
}

}  // namespace talvik::host
