// How batches and their results travel between the command and its worker
// processes: each as one frame, a 64-bit length followed by the fields.
#ifndef TALVIK_HOST_BATCH_BATCH_WIRE_H_
#define TALVIK_HOST_BATCH_BATCH_WIRE_H_

#include <string>
#include <string_view>

#include "host/batch/batch.h"

namespace talvik::host {

// Append one whole frame (length included) to `out`.
void AppendBatchFrame(const Batch& batch, std::string& out);
void AppendResultFrame(const BatchResult& result, std::string& out);

// The length of the frame at the start of `bytes`, with its length field, or
// 0 while it has not fully arrived.
size_t CompleteFrameSize(std::string_view bytes);

// From a whole frame; false when it is not one.
bool DecodeBatchFrame(std::string_view frame, Batch& batch);
bool DecodeResultFrame(std::string_view frame, BatchResult& result);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_WIRE_H_
