// TableSetQuery: the table set a request's URL asks for. Its query
// is nothing or "tables=NAME". The library's own reading of a query drops what
// it does not know, so that "?Tables=next", "?tables=" or "?tables=next=x"
// were all answered from the default set as if no set had been asked for;
// here anything but one plain ?tables=NAME is a problem to refuse.
#ifndef TALVIK_SERVER_TABLE_SET_QUERY_H_
#define TALVIK_SERVER_TABLE_SET_QUERY_H_

#include <string>
#include <string_view>

namespace talvik::server {

struct TableSetQuery {
  std::string name;     // percent-decoded; empty: none asked for (the default)
  std::string problem;  // what is wrong with the query; empty when nothing is
};

// `target` is the request's target as sent: the path and any query.
TableSetQuery ParseTableSetQuery(std::string_view target);

// The sets a pricing request's URL asks for: its query is nothing,
// "tables=NAME", "tariffs=NAME" or both, each once, and held to the same
// rules.
struct PriceQuery {
  std::string tables;   // empty: the default table set
  std::string tariffs;  // empty: none asked for
  std::string problem;
};

PriceQuery ParsePriceQuery(std::string_view target);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_TABLE_SET_QUERY_H_
