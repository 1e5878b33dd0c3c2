// The frames that carry batches to the worker processes and results back:
// every field survives the trip, a frame is whole only once all of it has
// arrived, and a damaged frame is refused rather than read past its end.
#include "host/batch/batch_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

Batch SampleBatch() {
  Batch batch;
  batch.sequence = 7;
  batch.firstLine = 1234567890123ull;
  batch.text = std::string("a,b\n\n", 5) + std::string("\0\xff\n", 3);
  batch.oversizedLines = {1234567890124ull, 5};
  batch.warnings = "line 3: is longer than 8388608 bytes\n";
  return batch;
}

BatchResult SampleResult() {
  BatchResult result;
  result.sequence = 9;
  result.output = std::string("{\"Id\":\"1\"}\n\0", 12);
  result.warnings = "line 4: not JSON\n";
  result.stats.records = 3;
  result.stats.errorRecords = 1;
  result.stats.warnings = 1;
  result.stats.unpaddedEpisodeIds = 2;
  result.stats.mode("EM") = ModeCounts{2, 1, 1, 0};
  result.stats.mode(kUnknownModeName).records = 1;
  return result;
}

TEST(BatchWireTest, BatchesAndResultsCrossWhole) {
  std::string wire;
  AppendBatchFrame(SampleBatch(), wire);
  AppendBatchFrame(Batch(), wire);  // an empty batch is a frame too
  const size_t first = CompleteFrameSize(wire);
  ASSERT_GT(first, 0u);
  Batch batch;
  ASSERT_TRUE(DecodeBatchFrame(std::string_view(wire).substr(0, first), batch));
  const Batch sample = SampleBatch();
  EXPECT_EQ(batch.sequence, sample.sequence);
  EXPECT_EQ(batch.firstLine, sample.firstLine);
  EXPECT_EQ(batch.text, sample.text);
  EXPECT_EQ(batch.oversizedLines, sample.oversizedLines);
  EXPECT_EQ(batch.warnings, sample.warnings);
  const std::string_view second = std::string_view(wire).substr(first);
  ASSERT_EQ(CompleteFrameSize(second), second.size());
  ASSERT_TRUE(DecodeBatchFrame(second, batch));
  EXPECT_EQ(batch.text, "");
  EXPECT_TRUE(batch.oversizedLines.empty());

  std::string reply;
  AppendResultFrame(SampleResult(), reply);
  ASSERT_EQ(CompleteFrameSize(reply), reply.size());
  BatchResult result;
  ASSERT_TRUE(DecodeResultFrame(reply, result));
  const BatchResult expected = SampleResult();
  EXPECT_EQ(result.sequence, expected.sequence);
  EXPECT_EQ(result.output, expected.output);
  EXPECT_EQ(result.warnings, expected.warnings);
  EXPECT_EQ(result.stats.encode(), expected.stats.encode());
  EXPECT_EQ(result.stats.mode("EM").successful, 1u);
  EXPECT_EQ(result.stats.unpaddedEpisodeIds, 2u);
}

TEST(BatchWireTest, AFrameIsCompleteOnlyWhenAllOfItArrived) {
  std::string wire;
  AppendResultFrame(SampleResult(), wire);
  for (size_t size = 0; size < wire.size(); ++size) {
    EXPECT_EQ(CompleteFrameSize(std::string_view(wire).substr(0, size)), 0u) << size;
  }
  EXPECT_EQ(CompleteFrameSize(wire + "next frame"), wire.size());
}

// Given a shared slot, the bulk travels in it and the frame carries only the
// rest; bulk too large for the slot travels in the frame all the same, and
// a frame naming a slot is refused by a reader without that slot.
TEST(BatchWireTest, BulkTravelsInTheSlotWhenItFits) {
  SharedSlots slots;
  std::string error;
  ASSERT_TRUE(slots.map(2, error)) << error;
  const int index = slots.take();
  ASSERT_GE(index, 0);
  const FrameSlot slot{&slots, index};
  for (const size_t size :
       {size_t{0}, size_t{100000}, SharedSlots::kInputBytes + 1, SharedSlots::kOutputBytes + 1}) {
    SCOPED_TRACE(size);
    Batch sample = SampleBatch();
    sample.text.assign(size, 'r');
    std::string wire;
    AppendBatchFrame(sample, wire, slot);
    // The text left out of a frame leaves it a few dozen bytes long.
    EXPECT_EQ(wire.size() < 1000, size <= SharedSlots::kInputBytes);
    Batch batch;
    FrameSlot named{&slots};
    ASSERT_TRUE(DecodeBatchFrame(wire, batch, &named));
    EXPECT_EQ(named.index, index);
    EXPECT_EQ(batch.text, sample.text);
    EXPECT_EQ(batch.warnings, sample.warnings);
    EXPECT_FALSE(DecodeBatchFrame(wire, batch));

    BatchResult answer = SampleResult();
    answer.output.assign(size, 'o');
    std::string reply;
    AppendResultFrame(answer, reply, slot);
    BatchResult result;
    ASSERT_TRUE(DecodeResultFrame(reply, result, slot));
    EXPECT_EQ(result.output, answer.output);
    EXPECT_EQ(result.stats.encode(), answer.stats.encode());
    EXPECT_EQ(reply.size() < 1000, size <= SharedSlots::kOutputBytes);
    EXPECT_EQ(DecodeResultFrame(reply, result), size > SharedSlots::kOutputBytes);
  }
  // A slot beyond those mapped is refused.
  std::string wire;
  AppendBatchFrame(SampleBatch(), wire, slot);
  SharedSlots unmapped;
  Batch batch;
  FrameSlot named{&unmapped};
  EXPECT_FALSE(DecodeBatchFrame(wire, batch, &named));
}

TEST(BatchWireTest, DamagedFramesAreRefused) {
  std::string batchFrame, resultFrame;
  AppendBatchFrame(SampleBatch(), batchFrame);
  AppendResultFrame(SampleResult(), resultFrame);
  Batch batch;
  BatchResult result;
  // Cut short with the length field still claiming the whole, or with a byte
  // too many: both are refused.
  for (size_t size = 0; size < batchFrame.size(); ++size) {
    EXPECT_FALSE(DecodeBatchFrame(std::string_view(batchFrame).substr(0, size), batch)) << size;
  }
  for (size_t size = 0; size < resultFrame.size(); ++size) {
    EXPECT_FALSE(DecodeResultFrame(std::string_view(resultFrame).substr(0, size), result)) << size;
  }
  EXPECT_FALSE(DecodeBatchFrame(batchFrame + "x", batch));
  EXPECT_FALSE(DecodeResultFrame(resultFrame + "x", result));
  // A count of oversized lines far beyond the frame is not read past its end.
  std::string huge = batchFrame;
  const uint64_t count = ~0ull;
  huge.replace(3 * sizeof(uint64_t), sizeof count, reinterpret_cast<const char*>(&count),
               sizeof count);
  EXPECT_FALSE(DecodeBatchFrame(huge, batch));
  // A result frame is no batch frame.
  EXPECT_FALSE(DecodeBatchFrame(resultFrame, batch));
}

}  // namespace
}  // namespace talvik::host
