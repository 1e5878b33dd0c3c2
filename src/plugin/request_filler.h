// RequestFiller: fills a GroupingRequest and its SpellRecord as RapidJSON's
// reader reports the request text, event by event: no document is built. It
// keeps a frame for each open container it reads from (at most five deep); a
// container it ignores is only counted, so nesting of any depth costs no memory
// beyond the reader's own stack. Given a bound on the containers nested in one
// it ignores, it stops the read at one nested deeper (tooDeep()), for a reader
// that recurses. The text is read in place, so every name and value it is given
// stays valid for the whole read; a member name read into a record is hashed
// once, when its key is read. Defined in its header so that the reader's calls
// into it are inlined.
#ifndef TALVIK_PLUGIN_REQUEST_FILLER_H_
#define TALVIK_PLUGIN_REQUEST_FILLER_H_

#include <rapidjson/reader.h>

#include <limits>
#include <string>
#include <string_view>

#include "model/item_name.h"
#include "model/record_allocator.h"
#include "model/records.h"
#include "plugin/reader_stack_memory.h"
#include "plugin/request_reader.h"

namespace talvik {

class RequestFiller : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RequestFiller> {
 public:
  RequestFiller(GroupingRequest& request, SpellRecord& spell, long nestingBound = kUnbounded)
      : request_(request), spell_(spell), nestingBound_(nestingBound) {}

  static constexpr long kUnbounded = std::numeric_limits<long>::max();

  // True when the root was an object holding "Group".
  bool understood() const { return rootWasObject_ && seenGroup_; }
  // True when the read stopped at a container nested deeper than the bound.
  bool tooDeep() const { return tooDeep_; }

  // Inlined into each reader the file instantiates, which the compiler
  // otherwise declines for one of them (the recursive reader's CountProcess
  // 1,464 M -> 1,485 M instructions on apc-generated without).
  [[gnu::always_inline]] bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    const std::string_view value(text, length);
    if (ignored_ > 0) return true;
    switch (top().kind) {
      case kRoot:
        if (key_ == "Group" && takeFirst(seenGroup_)) {
          request_.method.assign(value);
        } else {
          takeOtherRootMember();
        }
        break;
      case kStrings:
        top().list->emplace_back(value);
        break;
      case kRecord:
        top().record->items.insert_or_assign(recordKey_, value);
        break;
      case kTop:
      case kEpisodes:
        break;
    }
    return true;
  }

  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    if (ignored_ > 0) return true;
    key_ = std::string_view(text, length);
    if (top().kind == kRecord) recordKey_ = HashedItemName(key_);
    return true;
  }

  bool StartObject() {
    if (ignored_ > 0) return ignoreDeeper();
    switch (top().kind) {
      case kTop:
        rootWasObject_ = true;
        return push({kRoot, nullptr, nullptr});
      case kRoot:
        if (key_ == "Spell" && takeFirst(seenSpell_)) return push({kRecord, &spell_, nullptr});
        takeOtherRootMember();
        break;
      case kEpisodes:
        return push({kRecord, &spell_.episodes.emplace_back(), nullptr});
      case kStrings:
      case kRecord:
        break;
    }
    ++ignored_;
    return true;
  }

  bool StartArray() {
    if (ignored_ > 0) return ignoreDeeper();
    switch (top().kind) {
      case kRoot:
        if (key_ == "ExtraSpellItems" && takeFirst(seenExtraSpell_)) {
          return push({kStrings, nullptr, &request_.extraSpellItems});
        }
        if (key_ == "ExtraEpisodeItems" && takeFirst(seenExtraEpisode_)) {
          return push({kStrings, nullptr, &request_.extraEpisodeItems});
        }
        takeOtherRootMember();
        break;
      case kRecord:
        // Only the spell's own "Episodes..." arrays hold episodes; an episode's
        // is a list like any other.
        if (top().record == &spell_ && key_.starts_with(kEpisodesPrefix)) {
          return push({kEpisodes, nullptr, nullptr});
        }
        return push({kStrings, nullptr, &top().record->array(recordKey_)});
      case kTop:
      case kStrings:
      case kEpisodes:
        break;
    }
    ++ignored_;
    return true;
  }

  bool EndObject(rapidjson::SizeType /*members*/) { return end(); }
  bool EndArray(rapidjson::SizeType /*elements*/) { return end(); }

  // Numbers, booleans and null are skipped wherever they are, but a root member
  // of that type still counts as the first of its name.
  bool Default() {
    if (ignored_ == 0 && top().kind == kRoot) takeOtherRootMember();
    return true;
  }

 private:
  enum FrameKind { kTop, kRoot, kRecord, kEpisodes, kStrings };
  struct Frame {
    FrameKind kind;
    EpisodeRecord* record;  // kRecord
    StringList* list;       // kStrings
  };
  static constexpr int kMaxFrames = 6;
  static constexpr std::string_view kEpisodesPrefix = "Episodes";

  Frame& top() { return frames_[depth_]; }

  bool push(const Frame& frame) {
    frames_[++depth_] = frame;
    return true;
  }

  // A container inside one that is not read: counted; false, ending the read,
  // past the bound. Only such containers can nest deeper than the frames.
  bool ignoreDeeper() {
    if (++ignored_ > nestingBound_) {
      tooDeep_ = true;
      return false;
    }
    return true;
  }

  bool end() {
    if (ignored_ > 0) {
      --ignored_;
    } else {
      --depth_;
    }
    return true;
  }

  // Only the first member of each root name is read, as a lookup by name finds.
  static bool takeFirst(bool& seen) {
    if (seen) return false;
    seen = true;
    return true;
  }

  // A root member of a name read elsewhere, whose value is not of the type read:
  // its name is taken all the same, so a later member of that name is not read.
  void takeOtherRootMember() {
    if (key_ == "Group") {
      takeFirst(seenGroup_);
    } else if (key_ == "Spell") {
      takeFirst(seenSpell_);
    } else if (key_ == "ExtraSpellItems") {
      takeFirst(seenExtraSpell_);
    } else if (key_ == "ExtraEpisodeItems") {
      takeFirst(seenExtraEpisode_);
    }
  }

  GroupingRequest& request_;
  SpellRecord& spell_;
  std::string_view key_;  // the name of the member whose value comes next
  // key_ hashed, when the member is one of a record's
  HashedItemName recordKey_{std::string_view()};
  Frame frames_[kMaxFrames] = {{kTop, nullptr, nullptr}};
  int depth_ = 0;
  long ignored_ = 0;   // open containers inside one that is not read
  long nestingBound_;  // of ignored_
  bool tooDeep_ = false;
  bool rootWasObject_ = false;
  bool seenGroup_ = false;
  bool seenSpell_ = false;
  bool seenExtraSpell_ = false;
  bool seenExtraEpisode_ = false;
};

// One read of `text` into `handler` from a copy beside the records: the reader
// then unescapes each string where it stands instead of copying it byte by byte
// to a stack of its own, and hands over names that need no copy. False when the
// text is not one JSON value or the handler stopped the read.
template <unsigned kFlags>
bool ReadInPlace(const char* text, RequestFiller& handler) {
  std::basic_string<char, std::char_traits<char>, RecordAllocator<char>> copy(text);
  ReaderStackMemory stackMemory;
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackMemory> reader(
      &stackMemory);
  rapidjson::InsituStringStream stream(copy.data());
  return !reader.Parse<kFlags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
}

// ReadRequest by the reader that does not recurse, for a request nested deeper
// than the one that does takes; into an empty `request` and `spell`. In a file
// of its own, so that the compiler inlines the filler into the reader that
// recurses, the one nearly every request takes (CountProcess on apc-generated
// 1,464 M instructions, 1,485 M with both readers in one file).
bool ReadNestedRequest(const char* text, GroupingRequest& request, SpellRecord& spell);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_REQUEST_FILLER_H_
