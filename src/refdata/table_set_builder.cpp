/*
 * Collects the plain text of each table, either from one file or from a folder of chapters, and
 * hands it to the table writer for enciphering. Chapters are checked and normalised record by
 * record while they are joined, whereas a single file passes through unchecked. Problems in the
 * sources are thrown as errors that name the file and, for a malformed record, the line it starts
 * on. All texts are in memory before the first output is written.
 */
#include "refdata/table_set_builder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "refdata/table_writer.h"

namespace talvik {
namespace fs = std::filesystem;
namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) throw TableBuildError(path.string() + ": cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TableBuildError(path.string() + ": cannot be read");
  return text;
}

// Appends the records of one chapter, after its header line, to `out`.
// Records are split as the reader splits them: a line feed outside quotes
// ends one, a separator outside quotes starts a new field.
void AppendChapter(const fs::path& path, const TableLayout& layout, std::string& out) {
  const std::string text = ReadFile(path);
  size_t at = text.find('\n');
  if (at == std::string::npos) return;  // a header and nothing else
  ++at;
  int line = 2;
  while (at < text.size()) {
    const size_t start = at;
    const int startLine = line;
    bool inQuote = false;
    int32_t fields = 1;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
      // The record a,"b,c",d counts 3 fields, because the comma between the quotes is skipped.
      if (c == '"') {
        inQuote = !inQuote;
      } else if (c == '\n') {
        // Counted inside quotes too, so that the line numbers in later messages stay right after a
        // field that spans lines.
        ++line;
        if (!inQuote) break;
      } else if (c == ',' && !inQuote) {
        ++fields;
      }
    }
    // An unclosed quote swallows the text up to the end of the file, so the message gives the line
    // where the record began.
    if (inQuote) {
      throw TableBuildError(path.string() + ":" + std::to_string(startLine) +
                            ": a quote is never closed");
    }
    size_t end = at;
    if (at < text.size()) ++at;  // past the line feed
    // Only a carriage return right before the end of the record goes; one inside the record is
    // kept. This must come before the blank line test, or a line holding only a carriage return
    // would pass as a record of one field.
    if (end > start && text[end - 1] == '\r') --end;
    if (end == start) continue;  // a blank line would end the table
    if (!layout.accepts(fields)) {
      throw TableBuildError(path.string() + ":" + std::to_string(startLine) + ": " +
                            std::to_string(fields) + " fields, but " + std::string(layout.name) +
                            " records have " + std::to_string(layout.fieldCount) +
                            (layout.moreFieldsAllowed ? " or more" : ""));
    }
    // The record is copied raw, quotes included, because the reader parses them again. The line
    // feed is added even when the chapter ends without one, which keeps the next chapter's first
    // record apart.
    out.append(text, start, end - start);
    out.push_back('\n');
  }
}

std::string ReadChapters(const fs::path& folder, const TableLayout& layout) {
  std::vector<fs::path> chapters;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().extension() == ".csv" && entry->is_regular_file()) {
      chapters.push_back(entry->path());
    }
  }
  // An error while opening or advancing ends the loop like a normal finish, so it has to be tested
  // before the list is used.
  if (error) throw TableBuildError(folder.string() + ": cannot be listed: " + error.message());
  if (chapters.empty()) throw TableBuildError(folder.string() + ": holds no .csv chapter");
  // Directory order is unspecified, so sorting makes the output repeatable. Names compare as text:
  // "10.csv" comes before "2.csv".
  std::sort(chapters.begin(), chapters.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  std::string text;
  // The reader drops the first line of such a table, and without this header that would be the
  // first record.
  if (layout.skipsFirstLine) {
    text.append(layout.header);
    text.push_back('\n');
  }
  for (const fs::path& chapter : chapters) AppendChapter(chapter, layout, text);
  return text;
}

}  // namespace

std::string ReadTableSource(const fs::path& sourceDir, const TableLayout& layout) {
  const fs::path file = sourceDir / (std::string(layout.name) + ".csv");
  const fs::path folder = sourceDir / std::string(layout.name);
  const bool hasFile = fs::exists(file);
  const bool hasFolder = fs::is_directory(folder);
  if (hasFile && hasFolder) {
    throw TableBuildError(std::string(layout.name) + ": both " + file.string() + " and " +
                          folder.string() + " exist; keep one");
  }
  if (hasFile) return ReadFile(file);
  if (hasFolder) return ReadChapters(folder, layout);
  throw TableBuildError(std::string(layout.name) + ": neither " + file.string() + " nor " +
                        folder.string() + "/ exists");
}

void BuildTableSet(const fs::path& sourceDir, const fs::path& outDir, std::string_view key) {
  std::array<std::string, kTableLayouts.size()> texts;
  for (size_t i = 0; i < kTableLayouts.size(); ++i) {
    // Reading every source first means that a bad one throws before the output folder is created
    // or a table in it replaced.
    texts[i] = ReadTableSource(sourceDir, kTableLayouts[i]);
  }
  std::error_code error;
  fs::create_directories(outDir, error);
  if (error) throw TableBuildError(outDir.string() + ": cannot be created: " + error.message());
  for (size_t i = 0; i < kTableLayouts.size(); ++i) {
    const fs::path out = outDir / std::string(kTableLayouts[i].fileName);
    if (!WriteTableFile(out.string(), texts[i], key)) {
      throw TableBuildError(out.string() + ": cannot be written");
    }
  }
}

}  // namespace talvik
