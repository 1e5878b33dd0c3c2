// GroupingError: one finding of validation or grouping, appended to the record it
// concerns and written to the response as an error object.
#ifndef TALVIK_MODEL_GROUPING_ERROR_H_
#define TALVIK_MODEL_GROUPING_ERROR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace talvik {

// Codes into the fixed message table. kMessageCustom means the error's value is
// the message itself. A type of its own, so that it cannot change places with a
// section or an index; the names stay in this namespace.
enum class MessageCode : int32_t {
  kMessageNone = 0,
  kMessageCustom = 1,
  kMessageBlank = 2,
  kMessageInvalid = 3,
  kMessageUZ01 = 4,
  kMessageUZ02 = 5,
  kMessageNotUnique = 6,
  kMessageTooManyEpisodes = 7,
  kMessageAgeRises = 8,
  kMessageAgeFalls = 9,
  kMessageInconsistent = 10,
  kMessageUZ05 = 11,
  kMessageUZ06 = 12,
  kMessageUZ14 = 13,
  kMessageUZ11 = 14,
  kMessageUZ21 = 15,
  kMessageUZ13 = 16,
  kMessageUZ03 = 17,
  kMessageUZ04 = 18,
  kMessageUZ15 = 19,
};
using enum MessageCode;

// The level of the data item a finding is about.
enum class Section : int32_t {
  kSectionEpisode = 0,
  kSectionSpell = 1,
};
using enum Section;

struct GroupingError {
  // index becomes the decimal text of the integer.
  GroupingError(std::string_view field, std::string value, int32_t index, MessageCode messageCode,
                Section section);
  // index stays empty.
  GroupingError(std::string_view field, std::string value, MessageCode messageCode,
                Section section);
  // A free-text message: code kMessageCustom, section episode, empty index.
  GroupingError(std::string_view field, std::string message);

  std::string field;
  std::string value;
  std::string index;
  MessageCode messageCode;
  Section section;
};

// The text of a message code; empty for codes outside the table.
const std::string& MessageText(MessageCode messageCode);

// "episode" or "spell"; empty for any other value.
const std::string& SectionText(Section section);

}  // namespace talvik

#endif  // TALVIK_MODEL_GROUPING_ERROR_H_
