// How batches and their results travel between the command and its worker
// processes: each as one frame, a 64-bit length followed by the fields. The
// bulk of a frame (a batch's text, a result's output) travels in a shared
// slot when the frame is given one it fits in, else in the frame itself.
#ifndef TALVIK_HOST_BATCH_BATCH_WIRE_H_
#define TALVIK_HOST_BATCH_BATCH_WIRE_H_

#include <string>
#include <string_view>

#include "host/batch/batch.h"
#include "host/batch/shared_slots.h"

namespace talvik::host {

// A slot of `slots` for a frame's bulk; none when `slots` is null or `index` -1.
struct FrameSlot {
  const SharedSlots* slots = nullptr;
  int index = -1;
};

// Append one whole frame (length included) to `out`. A batch frame names its
// slot, so that the worker answers in it.
void AppendBatchFrame(const Batch& batch, std::string& out, FrameSlot slot = {});
void AppendResultFrame(const BatchResult& result, std::string& out, FrameSlot slot = {});

// The length of the frame at the start of `bytes`, with its length field, or
// 0 while it has not fully arrived.
size_t CompleteFrameSize(std::string_view bytes);

// From a whole frame; false when it is not one, or names a slot that is not
// one of `slots`. A batch frame's slot is set in `slot`.
bool DecodeBatchFrame(std::string_view frame, Batch& batch, FrameSlot* slot = nullptr);
bool DecodeResultFrame(std::string_view frame, BatchResult& result, FrameSlot slot = {});

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_WIRE_H_
