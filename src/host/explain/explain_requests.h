// ExplainRequests: the requests of an input to explain, one after the other:
// one JSON request (which may span lines), JSON lines (a request a line), or
// a CSV extract (a header, then rows; consecutive rows with one spell key
// make one request, as talvik group reads them); every one of them, or the
// one that a line number or a spell's Id picks.
#ifndef TALVIK_HOST_EXPLAIN_EXPLAIN_REQUESTS_H_
#define TALVIK_HOST_EXPLAIN_EXPLAIN_REQUESTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

// Which requests of the input to explain: every one, or the one with a line
// in the input (1-based; a JSON request spanning lines, or a CSV spell, holds
// each of its lines) or a spell Id (the first of that Id).
struct RequestChoice {
  size_t line = 0;  // 0: any line
  std::string id;   // empty: any Id
};

struct RequestToExplain {
  size_t firstLine = 0;  // the lines of the input it was read from
  size_t lastLine = 0;
  std::string id;       // its spell's Id, when it has one
  std::string mode;     // its grouping method, when it names one
  std::string request;  // the JSON request; empty when it could not be read
  std::string problem;  // why it could not be read
};

class ExplainRequests {
 public:
  // Reads `text`; `defaultMode` is the grouping method of a CSV spell without
  // a "Group" cell. False, with `error` set, when the input holds no request,
  // its CSV header cannot be used, or the choice picks none. A request that
  // cannot be read (a CSV spell with a row that cannot) is kept with its
  // problem, and the others are read on.
  bool read(std::string_view text, const std::string& defaultMode, const RequestChoice& choice,
            std::string& error);

  const std::vector<RequestToExplain>& requests() const { return requests_; }
  // Remarks on the columns of a CSV header (ignored, unknown).
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  struct Line {
    size_t number;
    std::string text;
  };
  void readJson(const std::vector<Line>& lines, std::string_view text);
  bool readCsv(const std::vector<Line>& lines, const std::string& defaultMode, std::string& error);
  bool keepChosen(const RequestChoice& choice, std::string& error);

  std::vector<RequestToExplain> requests_;
  std::vector<std::string> notes_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_EXPLAIN_REQUESTS_H_
