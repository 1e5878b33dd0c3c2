// FiredRows: how often each table row fired on an input, read from the
// explanations of its responses (each "Row" of the steps of the spell and of
// its episodes), with the first spell each fired for. A worker counts its
// batches and the command sums them in input order through the text form.
#ifndef TALVIK_HOST_REPORT_FIRED_ROWS_H_
#define TALVIK_HOST_REPORT_FIRED_ROWS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace talvik::host {

struct FiredRow {
  uint64_t count = 0;
  std::string firstSpell;  // the Id of the first spell it fired for
};

class FiredRows {
 public:
  // Counts the rows an explained response names; false when it is not JSON.
  bool countResponse(std::string_view response);

  const std::map<std::string, FiredRow, std::less<>>& rows() const { return rows_; }

  // Texts of several counts one after the other decode as their sum.
  std::string encode() const;
  bool decode(std::string_view text);

 private:
  void fired(std::string_view row, std::string_view spell, uint64_t count = 1);

  std::map<std::string, FiredRow, std::less<>> rows_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_FIRED_ROWS_H_
